/* The three functions that make and run a file dialog in one call, answered by
   a user (drive_file_dialogs.sh): a file typed into an open dialog, the name a
   save dialog proposes, a folder, and a cancelled open dialog. Each answer is
   printed as its path, or nil. */
#include "vqruntime.h"

extern int printf(const char* format, ...);
extern int fflush(void* stream);

extern struct Object* RuntimeGetOpenFolderItem(stringStorage* filter);
extern struct Object* RuntimeGetSaveFolderItem(stringStorage* filter, stringStorage* defaultName);
extern struct Object* RuntimeSelectFolder(void);
extern stringStorage* fileAbsolutePathGetter(struct Object* item, int parameter);

VQ_STRING(kSavedName, "saved.txt");

static void Say(const char* text) {
  printf("%s\n", text);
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
  Say("open");
  Answer("open", RuntimeGetOpenFolderItem(0));
  Say("save");
  Answer("save", RuntimeGetSaveFolderItem(0, VQ_STR(kSavedName)));
  Say("folder");
  Answer("folder", RuntimeSelectFolder());
  Say("cancel");
  Answer("cancel", RuntimeGetOpenFolderItem(0));
  return RuntimeExit();
}
