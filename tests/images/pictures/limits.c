/* Sizes from compiled code beyond the picture limits: NewPicture answers nil
   (no 16-bit sizes, no pixmap the X server would refuse), and packing a vector
   picture of any size answers nil instead of writing past a wrapped byte count.
   The program goes on and ends with status 0. */
#include "vqruntime.h"

extern int printf(const char* format, ...);
extern struct Object* newPicture(int width, int height, int depth);
extern int pictureWidthGetter(struct Object* p, int parameter);
extern int pictureHeightGetter(struct Object* p, int parameter);
extern stringStorage* PicturePacker(struct Object* p);

static void Made(int width, int height) {
  struct Object* p = newPicture(width, height, 32);
  if (p) {
    printf("NewPicture(%d, %d, 32): %d x %d\n", width, height, pictureWidthGetter(p, 0), pictureHeightGetter(p, 0));
    RuntimeUnlockObject(p);
  } else {
    printf("NewPicture(%d, %d, 32): nil\n", width, height);
  }
}

static void Packed(int width, int height) {
  struct Object* p = newPicture(width, height, 0);
  stringStorage* packed = PicturePacker(p);
  printf("PicturePacker(NewPicture(%d, %d, 0)): %s\n", width, height, packed ? "bytes" : "nil");
  if (packed) RuntimeUnlockString(packed);
  RuntimeUnlockObject(p);
}

VQ_ENTRY int ImageMain(void) {
  Made(40000, 10);
  Made(12000, 12000);
  Made(30000, 1);
  Made(20, 10);
  Packed(2000000000, 2000000000);
  Packed(20000, 20000);
  Packed(2, 1);
  return 0;
}
