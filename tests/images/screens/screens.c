/* The Screen functions and accessors as compiled code calls them, bound by name:
   one screen, no second one, and each accessor answering the field compiled
   code would read at its byte offset. */
#include "vqruntime.h"

extern int printf(const char* format, ...);
extern int getScreenCount(void);
extern struct Object* getScreen(int index);
extern int screenLeftGetter(struct Object* screen, int parameter);
extern int screenTopGetter(struct Object* screen, int parameter);
extern int screenWidthGetter(struct Object* screen, int parameter);
extern int screenHeightGetter(struct Object* screen, int parameter);
extern int screenDepthGetter(struct Object* screen, int parameter);
extern int intGetter(struct Object* object, int offset);

static int Field(struct Object* o, int offset) { return *(int*)((char*)o + offset); }

VQ_ENTRY int ImageMain(void) {
  printf("ScreenCount = %d\n", getScreenCount());
  printf("Screen(1) is nil: %s\n", getScreen(1) ? "no" : "yes");
  struct Object* s = getScreen(0);
  printf("Screen(0) is a %s\n", StringToCString(s->cls->name));
  printf("Left %d at 28: %d\n", screenLeftGetter(s, 0), Field(s, 28));
  printf("Top %d at 32: %d\n", screenTopGetter(s, 0), Field(s, 32));
  printf("Width %d at 36: %d\n", screenWidthGetter(s, 0), Field(s, 36));
  printf("Height %d at 40: %d\n", screenHeightGetter(s, 0), Field(s, 40));
  printf("Depth %d at 44: %d\n", screenDepthGetter(s, 0), Field(s, 44));
  printf("Available %d %d %d %d\n", intGetter(s, 48), intGetter(s, 52), intGetter(s, 56), intGetter(s, 60));
  RuntimeUnlockObject(s);
  return 0;
}
