/* A listbox of the real class in a window, clicked and typed at by a user
   (xdotool, see drive_listbox_editing.sh): column 0 editable, column 1 of
   check boxes. A click on an unselected row selects it and opens no editor;
   a second click after the double-click interval opens one; typing and Return give CellAction
   (the cell already holding the new text) before CellLostFocus; Escape keeps
   the old text with CellLostFocus alone; a CellKeyDown handler keeps Return
   in the editor; a check box toggles only inside its hot area; q closes. */
#include "controls_image.h"

VQ_STRING(kListbox, "Listbox");
VQ_STRING(kTestWindow, "TestWindow");
VQ_STRING(kListClass, "EditingList");
VQ_STRING(kTitle, "Cells");
VQ_STRING(kE, "E");
VQ_STRING(kA, "a");
VQ_STRING(kB, "b");
VQ_STRING(kC, "c");

extern void RuntimeListAddRow(struct Object* list, stringStorage* text);
extern stringStorage* listGetCell(struct Object* list, int row, int column);
extern int listCellCheckGetter(struct Object* list, int row, int column);

/* Offsets of the Listbox object's fields. */
enum { kColumnCount = 148, kDefaultRowHeight = 184, kColumnTypes = 208 };

static struct Object* gWindow;
static int gKeepReturn;

static void PrintCell(const char* event, struct Object* o, int row, int column) {
  stringStorage* s = listGetCell(o, row, column);
  printf("%s %d,%d \"%s\"\n", event, row, column, s ? VQ_TEXT(s) : "");
  RuntimeUnlockString(s);
  fflush(0);
}
static void OnCellAction(struct Object* o, int row, int column) {
  if (column == 1) {
    printf("CellAction %d,1 checked %d\n", row, listCellCheckGetter(o, row, 1));
    fflush(0);
    return;
  }
  PrintCell("CellAction", o, row, column);
}
static void OnCellLostFocus(struct Object* o, int row, int column) { PrintCell("CellLostFocus", o, row, column); }
static void OnCellGotFocus(struct Object* o, int row, int column) { PrintCell("CellGotFocus", o, row, column); }
static void OnChange(struct Object* o) { Say("Change"); }
static void OnDoubleClick(struct Object* o) { Say("DoubleClick"); }
static int OnCellKeyDown(struct Object* o, int row, int column, stringStorage* key) {
  if (VQ_TEXT(key)[0] == 'k') {
    gKeepReturn = 1;
    Say("CellKeyDown keeps k and Return from now on");
    return 1;
  }
  if (VQ_TEXT(key)[0] == '\r' && gKeepReturn) {
    gKeepReturn = 0;
    Say("CellKeyDown keeps Return");
    return 1;
  }
  return 0;
}
static int OnKeyDown(struct Object* o, stringStorage* key) {
  if (VQ_TEXT(key)[0] != 'q') return 0;
  CallMethod(gWindow, "Close");
  return 1;
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* listClass = ControlSubclass(VQ_STR(kListbox), VQ_STR(kListClass), 0);
  Handle(listClass, "CellAction", OnCellAction);
  Handle(listClass, "CellLostFocus", OnCellLostFocus);
  Handle(listClass, "CellGotFocus", OnCellGotFocus);
  Handle(listClass, "CellKeyDown", OnCellKeyDown);
  Handle(listClass, "Change", OnChange);
  Handle(listClass, "DoubleClick", OnDoubleClick);
  Handle(listClass, "KeyDown", OnKeyDown);
  RuntimeRegisterAppObject(0);
  gWindow = NewTestWindow(RuntimeLookupClass(VQ_STR(kTestWindow)), VQ_STR(kTitle), 100, 100, 260, 120);
  struct Object* e = NewControl(listClass, VQ_STR(kE), 10, 10, 240, 100);
  FIELD(e, kColumnCount, int) = 2;
  FIELD(e, kDefaultRowHeight, int) = 20;
  FIELD(e, kColumnTypes + 0, unsigned char) = 3; /* TypeEditable */
  FIELD(e, kColumnTypes + 1, unsigned char) = 2; /* TypeCheckbox */
  AddControl(gWindow, e);
  CallMethod(gWindow, "Show");
  /* Rows go to the pane, which the window built. */
  RuntimeListAddRow(e, VQ_STR(kA));
  RuntimeListAddRow(e, VQ_STR(kB));
  RuntimeListAddRow(e, VQ_STR(kC));
  Say("shown");
  RuntimeRun();
  Say("quit");
  RuntimeUnlockObject(e);
  RuntimeUnlockObject(gWindow);
  return RuntimeExit();
}
