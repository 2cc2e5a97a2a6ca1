/* The font functions as compiled code calls them, bound by name: the count of
   families, entry 0 standing for the system font, the last family, and indexes
   outside the list raising OutOfBoundsException, caught by Guard. */
#include "vqruntime.h"

extern int printf(const char* format, ...);
extern int getFontCount(void);
extern stringStorage* getFontName(int index);
extern int StringLen(stringStorage* s);
extern int Guard(void* method, void* argument);

static struct Object* gCaught;

void KeepCaught(struct Object* e) {
  RuntimeUnlockObject(gCaught);
  gCaught = e;
}

static int FontAt(void* index) {
  stringStorage* name = getFontName((int)(long)index);
  RuntimeUnlockString(name);
  return 1;
}

static void Outside(const char* what, int index) {
  RuntimeUnlockObject(gCaught);
  gCaught = 0;
  int result = Guard(FontAt, (void*)(long)index);
  printf("%s: %s", what, result == 9000 ? "caught " : "returned");
  if (gCaught) printf("%s", StringToCString(gCaught->cls->name));
  printf("\n");
}

VQ_ENTRY int ImageMain(void) {
  int count = getFontCount();
  printf("families besides System: %s\n", count > 1 ? "yes" : "no");
  stringStorage* system = getFontName(0);
  printf("Font(0) = %s\n", StringToCString(system));
  stringStorage* last = getFontName(count - 1);
  printf("last family named: %s\n", StringLen(last) > 0 ? "yes" : "no");
  RuntimeUnlockString(last);
  RuntimeUnlockString(system);
  Outside("Font(FontCount)", count);
  Outside("Font(-1)", -1);
  RuntimeUnlockObject(gCaught);
  return 0;
}
