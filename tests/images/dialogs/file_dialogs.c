/* The functions that make and run a file dialog in one call, answered by a
   user (drive_file_dialogs.sh): a file typed into an open dialog, the name a
   save dialog proposes kept, a name typed into a save dialog with its folder,
   a folder, and a cancelled open dialog. Each answer is printed as its path,
   or nil; before each call the program says which dialog comes. */
#include "vqruntime.h"

extern int printf(const char* format, ...);
extern int fflush(void* stream);

extern struct Object* RuntimeGetOpenFolderItem(stringStorage* filter);
extern struct Object* RuntimeGetSaveFolderItem(stringStorage* filter, stringStorage* defaultName);
extern struct Object* RuntimeSelectFolder(void);
extern stringStorage* fileAbsolutePathGetter(struct Object* item, int parameter);

VQ_STRING(kSavedName, "saved.txt");
VQ_STRING(kNoType, "");

static void Ask(const char* what) {
  printf("%s\n", what);
  fflush(0);
}

static void Answer(const char* what, struct Object* item) {
  if (!item) {
    printf("%s: nil\n", what);
  } else {
    stringStorage* path = fileAbsolutePathGetter(item, 0);
    printf("%s: %s\n", what, VQ_TEXT(path));
    RuntimeUnlockString(path);
    RuntimeUnlockObject(item);
  }
  fflush(0);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  Ask("open");
  Answer("open", RuntimeGetOpenFolderItem(0));
  Ask("save as proposed");
  Answer("save as proposed", RuntimeGetSaveFolderItem(0, VQ_STR(kSavedName)));
  Ask("save as typed");
  Answer("save as typed", RuntimeGetSaveFolderItem(VQ_STR(kNoType), VQ_STR(kSavedName)));
  Ask("folder");
  Answer("folder", RuntimeSelectFolder());
  Ask("cancel");
  Answer("cancel", RuntimeGetOpenFolderItem(0));
  return RuntimeExit();
}
