/* A Listbox's pane built from the values stored before it existed, and the
   header shown and hidden again. Lists opened with a kept HeadingIndex are
   sorted by that column as they open (HeaderPressed fires), one without
   keeps its rows, one whose column count fell below the kept index opens
   without raising; RequiresSelection selects row 0 with no Change; a kept
   horizontal scroll position starts the bar, kept in its range as it is when
   set after opening; a kept column alignment is the pane's. Then HasHeading
   off and on again presses the sorted column again (sorting once more, in its
   own direction), and each header button keeps its column's direction. */
#include "controls_image.h"

extern void RuntimeListAddRow(struct Object* list, stringStorage* text);
extern stringStorage* listGetCell(struct Object* list, int row, int column);
extern void listSetCell(struct Object* list, int row, int column, stringStorage* text);
extern int listCountGetter(struct Object* list, int parameter);
extern int listSelectionGetter(struct Object* list, int parameter);
extern void listColumnCountSetter(struct Object* list, int parameter, int count);
extern void listColumnWidthsSetter(struct Object* list, int parameter, stringStorage* text);
extern int listSortedColumnGetter(struct Object* list, int parameter);
extern void listHeadingIndexSetter(struct Object* list, int parameter, int column);
extern int listColumnSortDirectionGetter(struct Object* list, int column);
extern void listColumnSortDirectionSetter(struct Object* list, int column, int direction);
extern int listColumnAlignmentGetter(struct Object* list, int column);
extern void listColumnAlignmentSetter(struct Object* list, int column, int alignment);
extern int listScrollPositionXGetter(struct Object* list, int parameter);
extern void listScrollPositionXSetter(struct Object* list, int parameter, int x);
extern void listHasHeadingSetter(struct Object* list, int parameter, int value);
extern int listGetHeadingHeight(struct Object* list, int parameter);

VQ_STRING(kListbox, "Listbox");
VQ_STRING(kTestWindow, "TestWindow");
VQ_STRING(kListClass, "SetupList");
VQ_STRING(kTitle, "Pane setup");
VQ_STRING(kS, "S");
VQ_STRING(kU, "U");
VQ_STRING(kK, "K");
VQ_STRING(kX, "X");
VQ_STRING(kY, "Y");
VQ_STRING(kH, "H");
VQ_STRING(kInitial, "b\t2\r\na\t3\r\nc\t1");
VQ_STRING(kWide, "200, 200, 200");
VQ_STRING(kA, "a");
VQ_STRING(kB, "b");
VQ_STRING(kC, "c");
VQ_STRING(kD, "d");
VQ_STRING(k0, "0");
VQ_STRING(k1, "1");
VQ_STRING(k2, "2");
VQ_STRING(k3, "3");

static int gChanges;

static int OnHeaderPressed(struct Object* list, int column) {
  printf("%s HeaderPressed %d\n", NameOf(list), column);
  fflush(0);
  return 0;
}

static void OnChange(struct Object* list) { ++gChanges; }

/* The list's rows by column 0, then what it is sorted by. */
static void PrintRows(struct Object* list) {
  printf("%s rows:", NameOf(list));
  for (int row = 0; row < listCountGetter(list, 0); row++) {
    stringStorage* s = listGetCell(list, row, 0);
    printf(" %s", VQ_TEXT(s));
    RuntimeUnlockString(s);
  }
  printf(", HeadingIndex %d\n", listSortedColumnGetter(list, 0));
  fflush(0);
}

static struct Object* NewList(struct Class* cls, stringStorage* name, int left, int columns) {
  struct Object* l = NewControl(cls, name, left, 10, 150, 90);
  listColumnCountSetter(l, 0, columns);
  return l;
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* listClass = ControlSubclass(VQ_STR(kListbox), VQ_STR(kListClass), 0);
  Handle(listClass, "HeaderPressed", OnHeaderPressed);
  Handle(listClass, "Change", OnChange);
  struct Class* window = RuntimeLookupClass(VQ_STR(kTestWindow));
  RuntimeRegisterAppObject(0);
  struct Object* w = NewTestWindow(window, VQ_STR(kTitle), 20, 20, 980, 300);

  /* S: sorted by column 1 as it opens. U: kept unsorted, row 0 required. */
  struct Object* s = NewList(listClass, VQ_STR(kS), 10, 2);
  SetText(s, "InitialValue", VQ_STR(kInitial));
  listHeadingIndexSetter(s, 0, 1);
  struct Object* u = NewList(listClass, VQ_STR(kU), 170, 2);
  SetText(u, "InitialValue", VQ_STR(kInitial));
  listHeadingIndexSetter(u, 0, -1);
  Set(u, "RequiresSelection", 1);
  /* K: the kept index 1 is past the column count lowered afterwards. */
  struct Object* k = NewList(listClass, VQ_STR(kK), 330, 2);
  SetText(k, "InitialValue", VQ_STR(kInitial));
  listHeadingIndexSetter(k, 0, 1);
  listColumnCountSetter(k, 0, 1);
  /* X: scrolled far right and a right-aligned column 1 before it opens; Y: scrolled after. */
  struct Object* x = NewList(listClass, VQ_STR(kX), 490, 3);
  listHeadingIndexSetter(x, 0, -1);
  listColumnWidthsSetter(x, 0, VQ_STR(kWide));
  Set(x, "ScrollBarHorizontal", 1);
  listScrollPositionXSetter(x, 0, 10000);
  listColumnAlignmentSetter(x, 1, 3);
  struct Object* y = NewList(listClass, VQ_STR(kY), 650, 3);
  listHeadingIndexSetter(y, 0, -1);
  listColumnWidthsSetter(y, 0, VQ_STR(kWide));
  Set(y, "ScrollBarHorizontal", 1);
  /* H: a header, nothing sorted yet. */
  struct Object* h = NewList(listClass, VQ_STR(kH), 810, 2);
  listHeadingIndexSetter(h, 0, -1);
  Set(h, "HasHeading", 1);
  struct Object* lists[] = {s, u, k, x, y, h};
  for (int i = 0; i < 6; ++i) AddControl(w, lists[i]);

  Say("-- opening");
  CallMethod(w, "Show");
  DoEvents(20);
  Say("-- built from the stored values");
  PrintRows(s);
  PrintRows(u);
  printf("U ListIndex %d, Change fired %d times\n", listSelectionGetter(u, 0), gChanges);
  PrintRows(k);
  listScrollPositionXSetter(y, 0, 10000);
  printf("X ScrollPositionX %d, Y set after opening %d\n", listScrollPositionXGetter(x, 0),
         listScrollPositionXGetter(y, 0));
  printf("X ColumnAlignment(1) %d\n", listColumnAlignmentGetter(x, 1));
  fflush(0);

  Say("-- the header hidden and shown again");
  stringStorage* names[] = {VQ_STR(kB), VQ_STR(kA), VQ_STR(kC)};
  stringStorage* seconds[] = {VQ_STR(k2), VQ_STR(k1), VQ_STR(k3)};
  for (int i = 0; i < 3; ++i) {
    RuntimeListAddRow(h, names[i]);
    listSetCell(h, i, 1, seconds[i]);
  }
  Say("HasHeading again with nothing sorted");
  listHasHeadingSetter(h, 0, 1);
  PrintRows(h);
  Say("HeadingIndex 0");
  listHeadingIndexSetter(h, 0, 0);
  PrintRows(h);
  listColumnSortDirectionSetter(h, 0, -1);
  Say("SortDescending on column 0, then HasHeading off");
  listHasHeadingSetter(h, 0, 0);
  printf("header height %d\n", listGetHeadingHeight(h, 0));
  RuntimeListAddRow(h, VQ_STR(kD));
  listSetCell(h, 3, 1, VQ_STR(k0));
  PrintRows(h);
  Say("HasHeading on");
  listHasHeadingSetter(h, 0, 1);
  printf("header height above 0: %d\n", listGetHeadingHeight(h, 0) > 0);
  PrintRows(h);
  printf("ColumnSortDirection(0) %d\n", listColumnSortDirectionGetter(h, 0));
  Say("HeadingIndex 1, then 0 again: column 0's button kept its direction");
  listHeadingIndexSetter(h, 0, 1);
  PrintRows(h);
  listHeadingIndexSetter(h, 0, 0);
  PrintRows(h);
  printf("ColumnSortDirection(0) %d\n", listColumnSortDirectionGetter(h, 0));
  fflush(0);

  CallMethod(w, "Close");
  DoEvents(10);
  Say("closed");
  for (int i = 0; i < 6; ++i) RuntimeUnlockObject(lists[i]);
  RuntimeUnlockObject(w);
  return RuntimeExit();
}
