/* Pictures drawn by compiled code through the Graphics class, read back in
   pixels: a new picture's properties, DrawPicture at full size, scaled, cropped
   by a negative source x and with a source outside the picture, white made
   transparent, a mask's grey as alpha, a clip's size and drawing through it,
   and the measuring members. */
#include "vqruntime.h"

extern int printf(const char* format, ...);
extern struct Object* newPicture(int width, int height, int depth);
extern int pictureWidthGetter(struct Object* p, int parameter);
extern int pictureHeightGetter(struct Object* p, int parameter);
extern struct Object* pictureGraphicsGetter(struct Object* p, int parameter);
extern struct Object* pictureMaskGetter(struct Object* p, int parameter);
extern int PictureDepthGetter(struct Object* p, int parameter);
extern int PictureHResGetter(struct Object* p, int parameter);
extern int PictureVResGetter(struct Object* p, int parameter);
extern int pictureImageCountGetter(struct Object* p, int parameter);
extern void pictureTransparentSetter(struct Object* p, int parameter, int value);
extern void graphicsForeColorSetter(struct Object* g, int parameter, unsigned colour);
extern int graphicsWidthGetter(struct Object* g, int parameter);
extern int graphicsHeightGetter(struct Object* g, int parameter);
extern unsigned graphicsPixelGetter(struct Object* g, int x, int y);
extern void graphicsPixelSetter(struct Object* g, int x, int y, unsigned colour);
extern void RuntimeGraphicsFillRect(struct Object* g, int x, int y, int w, int h);
extern void RuntimeGraphicsDrawPicture(struct Object* g, struct Object* p, int x, int y, int w1, int h1, int sx,
                                       int sy, int w2, int h2);
extern struct Object* RuntimeGraphicsClip(struct Object* g, int x, int y, int w, int h);
extern int RuntimeGraphicsStringWidth(struct Object* g, stringStorage* text);
extern void* RuntimeGraphicsHandleGetter(struct Object* g, int type);

/* Stands for a width or height the caller leaves out. Zero cannot serve, because w1 = 0 is a case
   of its own below. */
enum { kNotGiven = -10000 };

VQ_STRING(kEmpty, "");
VQ_STRING(kText, "Hello");

/* FillRect takes no colour, so the fore colour is set first; it stays set in g after the call. */
static void Fill(struct Object* g, int x, int y, int w, int h, unsigned colour) {
  graphicsForeColorSetter(g, 0, colour);
  RuntimeGraphicsFillRect(g, x, y, w, h);
}

/* A 4 x 4 source: red left half, blue right half; its pixel (3, 3) green. */
static struct Object* Source(void) {
  /* The caller owns the picture returned and must unlock it. The drawing stays in the picture when
     its Graphics is released. */
  struct Object* p = newPicture(4, 4, 32);
  struct Object* g = pictureGraphicsGetter(p, 0);
  Fill(g, 0, 0, 2, 4, 0xFF0000);
  Fill(g, 2, 0, 2, 4, 0x0000FF);
  /* Set after the blue fill, which covers (3, 3) too and would wipe it out. Row 3 now reads red,
     red, blue, green. */
  graphicsPixelSetter(g, 3, 3, 0x00FF00);
  RuntimeUnlockObject(g);
  return p;
}

/* Draws into a new black 20 x 20 picture and prints the row y from x0 to x1. */
static void Row(const char* what, struct Object* source, int x, int y, int w1, int h1, int sx, int sy, int w2,
                int h2, int row, int x0, int x1) {
  struct Object* target = newPicture(20, 20, 32);
  struct Object* g = pictureGraphicsGetter(target, 0);
  /* A new picture starts white, the same as some source pixels, so black is laid down first to
     show which pixels were left untouched. */
  Fill(g, 0, 0, 20, 20, 0x000000);
  RuntimeGraphicsDrawPicture(g, source, x, y, w1, h1, sx, sy, w2, h2);
  printf("%s, row %d:", what, row);
  /* x1 is included: 0 to 5 prints six pixels. */
  for (int i = x0; i <= x1; ++i) printf(" %06X", graphicsPixelGetter(g, i, row));
  printf("\n");
  RuntimeUnlockObject(g);
  RuntimeUnlockObject(target);
}

static void NewPictureProperties(void) {
  struct Object* p = newPicture(10, 20, 32);
  struct Object* g = pictureGraphicsGetter(p, 0);
  /* A second read of the same property, to compare the two pointers. Each read gives a reference
     that is unlocked on its own below. */
  struct Object* again = pictureGraphicsGetter(p, 0);
  printf("NewPicture(10, 20, 32): %d x %d, depth %d, resolution %d x %d, %d image\n", pictureWidthGetter(p, 0),
         pictureHeightGetter(p, 0), PictureDepthGetter(p, 0), PictureHResGetter(p, 0), PictureVResGetter(p, 0),
         pictureImageCountGetter(p, 0));
  printf("Graphics: %s, the same object twice: %s, %d x %d, starts %06X\n", g ? StringToCString(g->cls->name) : "nil",
         g == again ? "yes" : "no", graphicsWidthGetter(g, 0), graphicsHeightGetter(g, 0),
         graphicsPixelGetter(g, 9, 19));
  /* The width of "Hello" depends on the font, so only whether it is above zero is printed. */
  printf("StringWidth(\"\") = %d, StringWidth(\"Hello\") > 0: %s, Handle(HandleTypeHDC) = %d\n",
         RuntimeGraphicsStringWidth(g, VQ_STR(kEmpty)), RuntimeGraphicsStringWidth(g, VQ_STR(kText)) > 0 ? "yes" : "no",
         (int)(long)RuntimeGraphicsHandleGetter(g, 1));
  RuntimeUnlockObject(again);
  RuntimeUnlockObject(g);
  RuntimeUnlockObject(p);
}

static void Clips(void) {
  struct Object* p = newPicture(40, 40, 32);
  struct Object* g = pictureGraphicsGetter(p, 0);
  /* Asks for more than the picture has: from (10, 10) only 30 x 30 pixels are left of the 40 x 40. */
  struct Object* clip = RuntimeGraphicsClip(g, 10, 10, 50, 50);
  printf("Clip(10, 10, 50, 50) of 40 x 40: %d x %d\n", graphicsWidthGetter(clip, 0), graphicsHeightGetter(clip, 0));
  /* Starts before the clip's corner and runs past its far sides. The pixels are then read through
     g, not the clip: (9, 9) lies just outside the corner and shows whether the fill leaked. */
  Fill(clip, -5, -5, 100, 100, 0x336699);
  printf("filled through it: (9, 9) %06X (10, 10) %06X (39, 39) %06X\n", graphicsPixelGetter(g, 9, 9),
         graphicsPixelGetter(g, 10, 10), graphicsPixelGetter(g, 39, 39));
  RuntimeUnlockObject(clip);
  RuntimeUnlockObject(g);
  RuntimeUnlockObject(p);
}

/* A 3 x 1 picture of white, (254, 255, 255) and black. */
static void Transparency(void) {
  struct Object* p = newPicture(3, 1, 32);
  struct Object* g = pictureGraphicsGetter(p, 0);
  /* One step of red away from white, to show whether transparency takes near-white for white.
     Pixel 0 is never set and keeps the white a new picture starts with. */
  graphicsPixelSetter(g, 1, 0, 0xFEFFFF);
  graphicsPixelSetter(g, 2, 0, 0x000000);
  RuntimeUnlockObject(g);
  Row("opaque on black", p, 0, 0, kNotGiven, kNotGiven, 0, 0, kNotGiven, kNotGiven, 0, 0, 2);
  pictureTransparentSetter(p, 0, 1);
  Row("transparent on black", p, 0, 0, kNotGiven, kNotGiven, 0, 0, kNotGiven, kNotGiven, 0, 0, 2);
  /* 6 x 2 doubles the 3 x 1 picture, so each source pixel has two columns of the row, and row 1 is
     the second copy of the only source row. */
  Row("transparent, scaled twice", p, 0, 0, 6, 2, 0, 0, kNotGiven, kNotGiven, 1, 0, 5);
  /* Switched off again so that the mask alone decides what shows in the rows below. */
  pictureTransparentSetter(p, 0, 0);
  /* The first Mask read makes an opaque mask; grey 128 in it gives alpha 127. */
  struct Object* mask = pictureMaskGetter(p, 0);
  Row("with a new mask", p, 0, 0, kNotGiven, kNotGiven, 0, 0, kNotGiven, kNotGiven, 0, 0, 2);
  struct Object* mg = pictureGraphicsGetter(mask, 0);
  /* Grey 0x80 is 128, and 255 - 128 gives alpha 127, so the white pixel comes out at about half
     brightness on black. White in the mask gives alpha 0 and hides pixel 1; pixel 2 keeps the
     opaque value of the new mask. */
  graphicsPixelSetter(mg, 0, 0, 0x808080);
  graphicsPixelSetter(mg, 1, 0, 0xFFFFFF);
  /* The mask is not assigned back to p, so the change shows only if the getter gave the picture's
     own mask and not a copy. */
  Row("mask grey, white, black", p, 0, 0, kNotGiven, kNotGiven, 0, 0, kNotGiven, kNotGiven, 0, 0, 2);
  Row("the same scaled twice", p, 0, 0, 6, 2, 0, 0, kNotGiven, kNotGiven, 0, 0, 5);
  RuntimeUnlockObject(mg);
  RuntimeUnlockObject(mask);
  RuntimeUnlockObject(p);
}

VQ_ENTRY int ImageMain(void) {
  NewPictureProperties();
  struct Object* source = Source();
  /* Placed at (1, 1), source row 3 falls on target row 4: black, red, red, blue, green, black. Row
     5, printed next, is the first one below the picture. */
  Row("picture, x, y only", source, 1, 1, kNotGiven, kNotGiven, 0, 0, kNotGiven, kNotGiven, 4, 0, 5);
  Row("picture, x, y only", source, 1, 1, kNotGiven, kNotGiven, 0, 0, kNotGiven, kNotGiven, 5, 0, 5);
  /* 8 / 4 doubles each source pixel, so row 7 comes from source row 3: four red, two blue, two
     green, then black at x 8. */
  Row("w1 8, h1 8: the whole picture scaled", source, 0, 0, 8, 8, 0, 0, kNotGiven, kNotGiven, 7, 0, 8);
  /* Asks for source columns -2 to 1, of which only 0 and 1 exist, both red. At scale 8 / 4 = 2
     they belong at x 4 to 7, with black on either side. */
  Row("sx -2: cropped, moved right", source, 0, 0, 8, 4, -2, 0, 4, 4, 0, 0, 8);
  /* Source x 10 is past the picture's last column, 3, so there is nothing to copy. */
  Row("source outside the picture", source, 0, 0, 4, 4, 10, 0, 4, 4, 0, 0, 4);
  Row("w1 0 draws nothing", source, 0, 0, 0, 4, 0, 0, kNotGiven, kNotGiven, 0, 0, 2);
  RuntimeUnlockObject(source);
  Transparency();
  Clips();
  return 0;
}
