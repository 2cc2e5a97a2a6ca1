/* The Listbox entry points of rows, selection, cells and headings called from
   an image, a table of (entry, index) cases run on a list in an open window
   (with its pane) and on one never placed in a window (no pane): the
   exception each raises is caught here by Guard and named, and the result each
   gives is printed. Then the 64-column limit of the headings, the debugger's
   encoded cell index, InsertRow clamping its index, ListIndex out of range and
   RequiresSelection, then ListColumn objects from Column(i), live and after
   the window closed, and a free-standing one assigned to a column. */
#include "controls_image.h"

/* RunOn and RunOnColumn pass RunCase as the method and a Running as its single argument. They take
   a result of 9000 as a raise; RunCase itself returns 1, so the two can't be confused. */
extern int Guard(void* method, void* argument);
extern void RuntimeListAddRow(struct Object* list, stringStorage* text);
extern void RuntimeListInsertRow(struct Object* list, int row, stringStorage* text, int indent);
extern stringStorage* RuntimeGetRow(struct Object* list, int row);
extern void RuntimeSetRow(struct Object* list, int row, stringStorage* text);
extern void RuntimeRemoveRow(struct Object* list, int row);
extern stringStorage* listGetCell(struct Object* list, int row, int column);
extern void listSetCell(struct Object* list, int row, int column, stringStorage* text);
extern int listGetExpanded(struct Object* list, int row);
extern void listSetExpanded(struct Object* list, int row, int value);
extern int listGetCellBold(struct Object* list, int row, int column);
extern void listSetCellBold(struct Object* list, int row, int column, int value);
extern int listGetCellBorderTop(struct Object* list, int row, int column);
extern int listGetCellBorderRight(struct Object* list, int row, int column);
extern void listSetCellBorderRight(struct Object* list, int row, int column, int kind);
extern int listCellAlignmentGetter(struct Object* list, int row, int column);
extern void listEditCell(struct Object* list, int row, int column);
extern stringStorage* listGetHeading(struct Object* list, int column);
extern void listSetHeading(struct Object* list, int column, stringStorage* text);
extern int listColumnTypeGetter(struct Object* list, int column);
extern int listColumnSortDirectionGetter(struct Object* list, int column);
extern void listColumnCountSetter(struct Object* list, int parameter, int count);
extern int listColumnCountGetter(struct Object* list, int parameter);
extern int listCountGetter(struct Object* list, int parameter);
extern int listLastIndexGetter(struct Object* list, int parameter);
extern int listSelectionGetter(struct Object* list, int parameter);
extern void listSelectionSetter(struct Object* list, int parameter, int row);
extern void listRequiresSelectionSetter(struct Object* list, int parameter, int value);
extern int listScrollPositionGetter(struct Object* list, int parameter);
extern void listScrollPositionSetter(struct Object* list, int parameter, int row);
/* One int carries both indexes, column x 2^24 + row, so the low 24 bits hold the row and the top
   byte the column. */
extern stringStorage* DebuggerCellTextGetter(struct Object* list, int encoded);
extern stringStorage* listColumnWidthsGetter(struct Object* list, int parameter);
extern void listColumnWidthsSetter(struct Object* list, int parameter, stringStorage* text);
extern struct Object* listColumnGetter(struct Object* list, int column);
extern void listColumnSetter(struct Object* list, int column, struct Object* value);
extern int listColUserResizableGetter(struct Object* column, int parameter);
extern void listColUserResizableSetter(struct Object* column, int parameter, int value);
/* The calls below use 0, 1 and 2 for which, here and in the actual-width accessors, so a column
   has three widths in two forms, text and pixels. */
extern stringStorage* listColWidthExpressionGetter(struct Object* column, int which);
extern void listColWidthExpressionSetter(struct Object* column, int which, stringStorage* text);
extern int listColWidthActualGetter(struct Object* column, int which);
extern void listColWidthActualSetter(struct Object* column, int which, int pixels);

VQ_STRING(kListbox, "Listbox");
VQ_STRING(kTestWindow, "TestWindow");
VQ_STRING(kListClass, "AccessedList");
VQ_STRING(kTitle, "Accessors");
VQ_STRING(kL, "L");
VQ_STRING(kN, "N");
VQ_STRING(kA, "a");
VQ_STRING(kB, "b");
VQ_STRING(kC, "c");
VQ_STRING(kNew, "new");
VQ_STRING(kLast, "last");
VQ_STRING(kSet, "set");
VQ_STRING(kHeads, "h0\th1");
VQ_STRING(kHead, "h");
VQ_STRING(kCell53, "five-three");
VQ_STRING(kWidths, "50 , 30%, *");
VQ_STRING(kM, "M");
VQ_STRING(kListColumn, "ListColumn");
VQ_STRING(kForty, "40");
VQ_STRING(kOneStar, "1*");
VQ_STRING(kSixty, "60");
VQ_STRING(kTen, "10");
VQ_STRING(kHundred, "100");

/* The exception of the latest raise, or null. RunOn and RunOnColumn empty it before the guarded
   call and read the class name from it afterwards; ImageMain releases the last one. */
static struct Object* gCaught;

/* Takes over the caller's reference without locking e again, and drops the one held before, so at
   most one exception is kept. The first call finds gCaught null. */
void KeepCaught(struct Object* e) {
  RuntimeUnlockObject(gCaught);
  gCaught = e;
}

/* Consumes its argument: the string is unlocked at the end, so a getter's result can be passed
   straight in and must not be used afterwards. Line breaks and tabs print as two-character
   escapes, which keeps one case on one output line. */
static void PrintText(stringStorage* s) {
  printf(" \"");
  /* A null string is walked as an empty one, so both print as a bare pair of quotes. */
  for (const char* t = s ? VQ_TEXT(s) : ""; *t; ++t) {
    if (*t == '\n') printf("\\n");
    else if (*t == '\r') printf("\\r");
    else if (*t == '\t') printf("\\t");
    else printf("%c", *t);
  }
  printf("\"");
  RuntimeUnlockString(s);
}

/* Each case's call: prints what it answers (a raise leaves before the print). */
static void ListGet(struct Object* l, int a, int b) { PrintText(RuntimeGetRow(l, a)); }
/* The case functions share one parameter shape so that Invoke can treat them alike; those that
   need a single index ignore b. */
static void ListSet(struct Object* l, int a, int b) { RuntimeSetRow(l, a, VQ_STR(kSet)); }
static void Remove(struct Object* l, int a, int b) { RuntimeRemoveRow(l, a); }
static void ExpandedGet(struct Object* l, int a, int b) { printf(" %d", listGetExpanded(l, a)); }
static void ExpandedSet(struct Object* l, int a, int b) { listSetExpanded(l, a, 1); }
static void CellGet(struct Object* l, int a, int b) { PrintText(listGetCell(l, a, b)); }
static void CellSet(struct Object* l, int a, int b) { listSetCell(l, a, b, VQ_STR(kSet)); }
/* A raise is delivered when the call returns to the image: each case makes one call that may raise. */
static void BoldSet(struct Object* l, int a, int b) { listSetCellBold(l, a, b, 1); }
/* Reads back in a case of its own what BoldSet wrote in an earlier one. The table sets cell (0,
   200), then reads columns 200 and 199, so a write that spilled to the neighbour would show. */
static void BoldGet(struct Object* l, int a, int b) { printf(" %d", listGetCellBold(l, a, b)); }
static void AlignmentGet(struct Object* l, int a, int b) { printf(" %d", listCellAlignmentGetter(l, a, b)); }
/* Writes border kind 4, so a later BorderRightGet on the same cell prints 4 if the value was
   stored. */
static void BorderRightSet(struct Object* l, int a, int b) { listSetCellBorderRight(l, a, b, 4); }
static void BorderRightGet(struct Object* l, int a, int b) { printf(" %d", listGetCellBorderRight(l, a, b)); }
static void BorderTopGet(struct Object* l, int a, int b) { printf(" %d", listGetCellBorderTop(l, a, b)); }
static void EditCell(struct Object* l, int a, int b) { listEditCell(l, a, b); }
static void HeadingGet(struct Object* l, int a, int b) { PrintText(listGetHeading(l, a)); }
static void HeadingSet(struct Object* l, int a, int b) { listSetHeading(l, a, VQ_STR(kHead)); }
static void ColumnTypeGet(struct Object* l, int a, int b) { printf(" %d", listColumnTypeGetter(l, a)); }
/* Here a is the encoded cell index, not a row, and it still goes through Resolve: R becomes the
   row count in column 0, the row just after the last. */
static void DebugText(struct Object* l, int a, int b) { PrintText(DebuggerCellTextGetter(l, a)); }
static void SortDirectionGet(struct Object* l, int a, int b) { printf(" %d", listColumnSortDirectionGetter(l, a)); }
/* Column(a) answers an object or nil; the object is let go at once. */
static void ColumnGet(struct Object* l, int a, int b) {
  struct Object* column = listColumnGetter(l, a);
  printf(" %s", column ? "ListColumn" : "nil");
  RuntimeUnlockObject(column);
}
static void ColumnSetNil(struct Object* l, int a, int b) { listColumnSetter(l, a, 0); }
/* On a ListColumn: its expression or actual width number b. */
static void ColExpressionGet(struct Object* c, int a, int b) { PrintText(listColWidthExpressionGetter(c, b)); }
/* The object comes in through the slot that holds the list in other cases; a is unused and b picks
   one of the three widths. */
static void ColActualGet(struct Object* c, int a, int b) { printf(" %d", listColWidthActualGetter(c, b)); }

/* Indexes relative to the list's size: R rows, C columns. */
enum { R = 1000, C = 2000 };

/* A new kind needs a branch in Invoke and a label in KindName. Without the first the case silently
   does nothing, and without the second it prints as "?". */
enum Kind {
  kListGet,
  kListSet,
  kRemove,
  kExpandedGet,
  kExpandedSet,
  kCellGet,
  kCellSet,
  kBoldSet,
  kBoldGet,
  kAlignmentGet,
  kBorderRightSet,
  kBorderRightGet,
  kBorderTopGet,
  kEditCell,
  kHeadingGet,
  kHeadingSet,
  kColumnTypeGet,
  kSortDirectionGet,
  kDebugText,
  kColumnGet,
  kColumnSetNil,
  kColExpressionGet,
  kColActualGet,
};

/* Turns a kind number into a direct call. l is a listbox except for the last two kinds, where
   RunOnColumn has put a ListColumn in its place. */
static void Invoke(int kind, struct Object* l, int a, int b) {
  switch (kind) {
    case kListGet: ListGet(l, a, b); break;
    case kListSet: ListSet(l, a, b); break;
    case kRemove: Remove(l, a, b); break;
    case kExpandedGet: ExpandedGet(l, a, b); break;
    case kExpandedSet: ExpandedSet(l, a, b); break;
    case kCellGet: CellGet(l, a, b); break;
    case kCellSet: CellSet(l, a, b); break;
    case kBoldSet: BoldSet(l, a, b); break;
    case kBoldGet: BoldGet(l, a, b); break;
    case kAlignmentGet: AlignmentGet(l, a, b); break;
    case kBorderRightSet: BorderRightSet(l, a, b); break;
    case kBorderRightGet: BorderRightGet(l, a, b); break;
    case kBorderTopGet: BorderTopGet(l, a, b); break;
    case kEditCell: EditCell(l, a, b); break;
    case kHeadingGet: HeadingGet(l, a, b); break;
    case kHeadingSet: HeadingSet(l, a, b); break;
    case kColumnTypeGet: ColumnTypeGet(l, a, b); break;
    case kSortDirectionGet: SortDirectionGet(l, a, b); break;
    case kDebugText: DebugText(l, a, b); break;
    case kColumnGet: ColumnGet(l, a, b); break;
    case kColumnSetNil: ColumnSetNil(l, a, b); break;
    case kColExpressionGet: ColExpressionGet(l, a, b); break;
    case kColActualGet: ColActualGet(l, a, b); break;
  }
}

/* The label printed in front of a result, kept apart from Invoke because RunOn prints it before
   the guarded call starts. */
static const char* KindName(int kind) {
  switch (kind) {
    case kListGet: return "List get";
    case kListSet: return "List set";
    case kRemove: return "RemoveRow";
    case kExpandedGet: return "Expanded get";
    case kExpandedSet: return "Expanded set";
    case kCellGet: return "Cell";
    case kCellSet: return "Cell set";
    case kBoldSet: return "CellBold set";
    case kBoldGet: return "CellBold get";
    case kAlignmentGet: return "CellAlignment";
    case kBorderRightSet: return "CellBorderRight set";
    case kBorderRightGet: return "CellBorderRight get";
    case kBorderTopGet: return "CellBorderTop get";
    case kEditCell: return "EditCell";
    case kHeadingGet: return "Heading get";
    case kHeadingSet: return "Heading set";
    case kColumnTypeGet: return "ColumnType get";
    case kSortDirectionGet: return "ColumnSortDirection get";
    case kDebugText: return "_DebuggerListCellText";
    case kColumnGet: return "Column get";
    case kColumnSetNil: return "Column set nil";
    case kColExpressionGet: return "ListColumn expression";
    case kColActualGet: return "ListColumn actual width";
  }
  return "?";
}

/* Images relocate code only, so the table holds numbers: the kind of call and
   its two indexes (values within 10 of R or C count from the row or the
   column count). */
struct Case {
  /* What a means depends on the kind: a row for the cell and row kinds, a column for headings,
     types and Column, an encoded cell for kDebugText. b is then 0 where it has no use. */
  int kind, a, b;
};

/* Order matters, because the cases run from top to bottom on the same two lists and their effects
   stay: a set has to come before the get that reads it back. Plain numbers also differ in meaning
   between the lists. Row 2 exists in L, which starts with three rows, but lies past the end of N,
   which has one. */
static const struct Case kCases[] = {
    {kListGet, -1, 0},
    {kListGet, 2, 0},
    {kListGet, R, 0},
    {kListGet, -2, 0},
    {kListSet, -1, 0},
    {kListSet, R, 0},
    {kRemove, R, 0},
    {kRemove, -1, 0},
    {kExpandedGet, R, 0},
    {kExpandedSet, R, 0},
    {kExpandedSet, 0, 0},
    {kCellGet, 0, -1},
    {kCellGet, -1, 0},
    {kCellGet, 0, 255},
    {kCellGet, 0, 256},
    /* a whole row's text past the row after the last */
    {kCellSet, R + 1, -1},
    {kCellSet, 2147483647, -1},
    {kBoldSet, 0, 200},
    {kBoldGet, 0, 200},
    {kBoldGet, 0, 199},
    {kBoldSet, 0, 256},
    {kBoldSet, R, 0},
    {kAlignmentGet, 0, -1},
    {kBorderRightSet, 0, C},
    {kBorderRightGet, 0, C},
    {kBorderRightSet, 0, C + 1},
    {kBorderTopGet, 0, 0},
    {kBorderTopGet, R, 0},
    {kEditCell, 0, C},
    {kEditCell, R, 0},
    {kHeadingGet, -1, 0},
    {kHeadingGet, C, 0},
    {kHeadingGet, C + 1, 0},
    {kHeadingSet, -2, 0},
    {kColumnTypeGet, C - 1, 0},
    {kColumnTypeGet, C, 0},
    {kSortDirectionGet, C, 0},
    {kSortDirectionGet, -1, 0},
    /* column 255 of row 0, row ListCount, row 2^24 - 1 of a short list */
    {kDebugText, -16777216, 0},
    {kDebugText, R, 0},
    {kDebugText, 16777215, 0},
    {kColumnGet, 1, 0},
    {kColumnGet, -1, 0},
    {kColumnGet, C, 0},
    {kColumnGet, C + 1, 0},
    {kColumnGet, -2, 0},
    {kColumnSetNil, 1, 0},
    {kColumnSetNil, C + 1, 0},
};

/* Bundles what Invoke needs, since Guard passes on one pointer only. a and b are the resolved
   indexes; those inside c may still be relative to R or C. It lives on the caller's stack, which
   is enough because Guard returns before the caller does. */
struct Running {
  const struct Case* c;
  struct Object* list;
  int a, b;
};

/* The method run under Guard. Reaching the return means that nothing was raised, and any value but
   9000 would serve to say so. */
static int RunCase(struct Running* r) {
  Invoke(r->c->kind, r->list, r->a, r->b);
  return 1;
}

/* Turns a table value into a real index using the list's size at this moment. With 2 columns, C +
   1 gives 2 + 2001 - 2000 = 3; with 3 rows, R + 1 gives 4. Values from 990 to 1010 and 1990 to
   2010 are reserved by this scheme and can't be written as plain indexes; others pass through
   unchanged. */
static int Resolve(struct Object* list, int value) {
  if (value >= C - 10 && value <= C + 10) return listColumnCountGetter(list, 0) + value - C;
  if (value >= R - 10 && value <= R + 10) return listCountGetter(list, 0) + value - R;
  return value;
}

/* Runs one table case on one list and prints one line: list, call, resolved indexes, then the
   answer or the exception's class name. */
static void RunOn(struct Object* list, const struct Case* c) {
  /* The sizes are read here, before Guard, so the case's own effect on the row or column count
     can't change the indexes it is given. */
  struct Running r = {c, list, Resolve(list, c->a), Resolve(list, c->b)};
  /* Emptying gCaught first keeps an earlier case's exception from being named for this one; a
     raise that left nothing in it prints "?". */
  RuntimeUnlockObject(gCaught);
  gCaught = 0;
  /* Prints the resolved numbers, so {kListGet, R, 0} on a list of three rows reads as List get(3,
     0). */
  printf("%s %s(%d, %d):", NameOf(list), KindName(c->kind), r.a, r.b);
  int result = Guard(RunCase, &r);
  if (result == 9000) printf(" raised %s", gCaught ? VQ_TEXT(gCaught->cls->name) : "?");
  printf("\n");
  /* Flushing every stream after each case keeps the lines printed so far even if a later case ends
     the process. */
  fflush(0);
}

/* One guarded call on a ListColumn object, named by label. */
static void RunOnColumn(const char* label, struct Object* column, int kind, int b) {
  /* Builds a one-off case on the stack. b is used as it stands, without Resolve, since a column
     object has no row or column count to ask for. */
  struct Case c = {kind, 0, b};
  /* The column travels in the list field, and Invoke hands it on as its first argument. This works
     only for the two kinds that expect a ListColumn. */
  struct Running r = {&c, column, 0, b};
  RuntimeUnlockObject(gCaught);
  gCaught = 0;
  printf("%s %s(%d):", label, KindName(kind), b);
  int result = Guard(RunCase, &r);
  if (result == 9000) printf(" raised %s", gCaught ? VQ_TEXT(gCaught->cls->name) : "?");
  printf("\n");
  fflush(0);
}

/* Prints six lines, the three expressions and then the three actual widths, each under its own
   guard so that one raise doesn't hide the rest. ImageMain calls it on the same object at three
   points so the outputs can be compared. */
static void PrintColumnCopies(const char* label, struct Object* column) {
  for (int which = 0; which < 3; ++which) RunOnColumn(label, column, kColExpressionGet, which);
  for (int which = 0; which < 3; ++which) RunOnColumn(label, column, kColActualGet, which);
}

/* Prints column 0 of every row, then LastIndex, to show where an inserted row landed. The calls
   are unguarded because the loop stays below the row count, which is read again on each pass. */
static void PrintRows(struct Object* list) {
  printf("%s rows:", NameOf(list));
  for (int row = 0; row < listCountGetter(list, 0); row++) PrintText(listGetCell(list, row, 0));
  printf(" LastIndex %d\n", listLastIndexGetter(list, 0));
}

/* Builds the three lists, then runs the sections in order on shared state: rows and column counts
   left by one section are what the next starts from, so moving a section changes the expected
   output. */
VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* listClass = ControlSubclass(VQ_STR(kListbox), VQ_STR(kListClass), 0);
  struct Class* window = RuntimeLookupClass(VQ_STR(kTestWindow));
  RuntimeRegisterAppObject(0);
  struct Object* w = NewTestWindow(window, VQ_STR(kTitle), 100, 100, 300, 200);
  struct Object* l = NewControl(listClass, VQ_STR(kL), 10, 10, 200, 150);
  struct Object* n = NewControl(listClass, VQ_STR(kN), 10, 10, 200, 150);
  /* Both lists get two columns before any case runs, so C resolves to 2 on each and their lines
     differ only through the rows and the pane. */
  listColumnCountSetter(l, 0, 2);
  listColumnCountSetter(n, 0, 2);
  struct Object* m = NewControl(listClass, VQ_STR(kM), 220, 10, 70, 50);
  listColumnCountSetter(m, 0, 3);
  /* Three expressions for three columns, set while M has no pane. They are read back before and
     after M joins the window. */
  listColumnWidthsSetter(m, 0, VQ_STR(kWidths));
  AddControl(w, l);
  /* The window is shown and events are run before the cases start, so L is tested as an open
     control. */
  CallMethod(w, "Show");
  DoEvents(20);
  RuntimeListAddRow(l, VQ_STR(kA));
  RuntimeListAddRow(l, VQ_STR(kB));
  RuntimeListAddRow(l, VQ_STR(kC));
  /* N gets one row where L has three, so R resolves to 1 here and to 3 there. */
  RuntimeListAddRow(n, VQ_STR(kA));
  /* Column -1 with tab-separated text hands over both headings in one call; the Heading get case
     at -1 reads them back the same way. */
  listSetHeading(l, -1, VQ_STR(kHeads));
  printf("L %d rows, N %d rows, N LastIndex %d\n", listCountGetter(l, 0), listCountGetter(n, 0),
         listLastIndexGetter(n, 0));

  Say("-- index families, with and without a pane");
  for (unsigned i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
    /* Each case runs on L and then at once on N, which puts the two answers on neighbouring lines. */
    RunOn(l, &kCases[i]);
    RunOn(n, &kCases[i]);
  }

  Say("-- InsertRow clamps its index");
  /* The clamped row is expected at index 0, which is why the removal after the printout names row
     0 and brings back the earlier rows. */
  RuntimeListInsertRow(l, -5, VQ_STR(kNew), 0);
  PrintRows(l);
  RuntimeRemoveRow(l, 0);
  RuntimeListInsertRow(l, 1000, VQ_STR(kLast), 0);
  PrintRows(l);
  /* Relies on L holding three rows before the insert: 1000 is then clamped to index 3, and this
     takes that row away again. */
  RuntimeRemoveRow(l, 3);

  Say("-- the debugger's cell index, column x 2^24 + row");
  /* Cell (5, 3) needs a fourth column and a sixth row, hence four columns here and three more rows
     on top of the three already there. */
  listColumnCountSetter(l, 0, 4);
  RuntimeListAddRow(l, VQ_STR(kA));
  RuntimeListAddRow(l, VQ_STR(kB));
  RuntimeListAddRow(l, VQ_STR(kC));
  listSetCell(l, 5, 3, VQ_STR(kCell53));
  printf("debugger 3 x 2^24 + 5:");
  /* The index is 3 x 16777216 + 5 = 50331653, which still fits a positive int. From column 128 on
     the encoded value would need the sign bit. */
  PrintText(DebuggerCellTextGetter(l, 3 * 16777216 + 5));
  printf("\n");
  fflush(0);

  Say("-- 64 columns at most");
  /* Each count is read back after it is set, so the printed number is what the list kept and not
     what was asked for. */
  listColumnCountSetter(l, 0, 100);
  printf("ColumnCount 100 gives %d\n", listColumnCountGetter(l, 0));
  listColumnCountSetter(l, 0, 0);
  printf("ColumnCount 0 gives %d\n", listColumnCountGetter(l, 0));
  listColumnCountSetter(l, 0, -1);
  printf("ColumnCount -1 gives %d\n", listColumnCountGetter(l, 0));
  /* Repeats only the kinds whose index is a column, since the rows haven't changed. C now resolves
     from the count left by the -1 above, so the same table entries test a different edge. */
  for (unsigned i = 0; i < sizeof kCases / sizeof kCases[0]; ++i)
    if (kCases[i].kind == kHeadingGet || kCases[i].kind == kSortDirectionGet || kCases[i].kind == kColumnGet)
      RunOn(l, &kCases[i]);

  Say("-- column widths");
  /* The text holds three expressions, so four columns leave one without an entry, and the two
     columns set next leave one entry over. */
  listColumnCountSetter(l, 0, 4);
  listColumnWidthsSetter(l, 0, VQ_STR(kWidths));
  printf("4 columns:");
  PrintText(listColumnWidthsGetter(l, 0));
  listColumnCountSetter(l, 0, 2);
  listColumnWidthsSetter(l, 0, VQ_STR(kWidths));
  printf("\n2 columns:");
  PrintText(listColumnWidthsGetter(l, 0));
  printf("\nM before its pane:");
  PrintText(listColumnWidthsGetter(m, 0));
  printf("\nM with its pane:");
  /* M joins the window only now, between the two printouts, so any difference between them comes
     from its getting a pane. */
  AddControl(w, m);
  DoEvents(5);
  PrintText(listColumnWidthsGetter(m, 0));
  printf("\n");
  fflush(0);

  Say("-- ListColumn objects");
  /* This reference is kept to the end: the same object is read here, again after another column is
     assigned to its place, and once more after the window closes. */
  struct Object* c1 = listColumnGetter(l, 1);
  PrintColumnCopies("Column(1)", c1);
  /* Written through the column object and read back through the list's ColumnWidths, which shows
     whether the two share one setting. */
  listColWidthExpressionSetter(c1, 0, VQ_STR(kForty));
  printf("Column(1).WidthExpression = 40 gives ColumnWidths");
  PrintText(listColumnWidthsGetter(l, 0));
  printf("\n");
  /* Index -1 names no single column, so the two reads go through the guard. The set that follows
     is checked through the list's whole width text. */
  struct Object* all = listColumnGetter(l, -1);
  RunOnColumn("Column(-1)", all, kColExpressionGet, 0);
  RunOnColumn("Column(-1)", all, kColActualGet, 2);
  listColWidthExpressionSetter(all, 0, VQ_STR(kOneStar));
  printf("Column(-1).WidthExpression = 1* gives ColumnWidths");
  PrintText(listColumnWidthsGetter(l, 0));
  printf("\n");
  /* Created from its class and not obtained from a list, so it belongs to none. Its three
     expressions and three pixel widths are given matching numbers before it is assigned. */
  struct Object* f = RuntimeNewObject(RuntimeLookupClass(VQ_STR(kListColumn)));
  listColUserResizableSetter(f, 0, 1);
  listColWidthExpressionSetter(f, 0, VQ_STR(kSixty));
  listColWidthExpressionSetter(f, 1, VQ_STR(kTen));
  listColWidthExpressionSetter(f, 2, VQ_STR(kHundred));
  listColWidthActualSetter(f, 0, 60);
  listColWidthActualSetter(f, 1, 10);
  listColWidthActualSetter(f, 2, 100);
  listColumnSetter(l, 1, f);
  /* The pointer at byte 24 of the column is taken as its link to a list, null meaning none, so
     this depends on the object's layout. UserResizable is read through c1, fetched before the
     assignment, to see whether the value set on f reached it. */
  printf("free-standing column assigned to Column(1): still free-standing %d, UserResizable %d\n",
         *(struct Object**)((char*)f + 24) == 0, listColUserResizableGetter(c1, 0));
  PrintColumnCopies("Column(1) live", c1);
  fflush(0);

  Say("-- selection and scrolling");
  listSelectionSetter(l, 0, 2);
  printf("ListIndex 2 reads %d\n", listSelectionGetter(l, 0));
  /* Row 99 is far past the six rows added above. What it leaves as ListIndex is also the state in
     which RequiresSelection is switched on next. */
  listSelectionSetter(l, 0, 99);
  printf("ListIndex 99 reads %d\n", listSelectionGetter(l, 0));
  listRequiresSelectionSetter(l, 0, 1);
  printf("RequiresSelection gives ListIndex %d\n", listSelectionGetter(l, 0));
  listScrollPositionSetter(l, 0, -3);
  printf("ScrollPosition -3 reads %d\n", listScrollPositionGetter(l, 0));
  /* The same negative position on the list without a pane, to compare with L's answer. */
  listScrollPositionSetter(n, 0, -3);
  printf("N ScrollPosition -3 reads %d\n", listScrollPositionGetter(n, 0));
  printf("N ListIndex %d\n", listSelectionGetter(n, 0));
  fflush(0);

  /* Everything that needs an open window comes before this. The references held here keep the
     lists and column objects usable afterwards. */
  CallMethod(w, "Close");
  DoEvents(10);
  Say("closed");
  /* Without the pane the column object reads what it last fetched or set. */
  PrintColumnCopies("Column(1) after close", c1);
  /* Releases each reference obtained in this function once, and the last exception kept by the
     guarded calls. */
  RuntimeUnlockObject(c1);
  RuntimeUnlockObject(all);
  RuntimeUnlockObject(f);
  RuntimeUnlockObject(gCaught);
  RuntimeUnlockObject(l);
  RuntimeUnlockObject(n);
  RuntimeUnlockObject(m);
  RuntimeUnlockObject(w);
  return RuntimeExit();
}
