/* Listboxes of the real class in a window, drawn under an X server with the
   pinned theme and read back from the screen: a hierarchical list of three
   depths built by its ExpandRow handler (disclosure triangles at 12 x depth
   + 4, a check-box column, a row picture, rows of 22 pixels from a small
   font, text areas indented past them); a flat list whose paint events are
   logged cell by cell (rows beyond the last included) with a right-aligned
   and a decimal-aligned column; a list of cell borders (a 2-pixel edge where
   thick meets thin, nothing on the left of column 0 or the top of row 0, the
   double and dotted kinds); the selection in insensitive and then in
   selected colours, a background handler answering False covered by the
   selection in a flat list and kept in a hierarchical one; the focus ring
   only in the flat list; RequiresSelection with rows from InitialValue; a
   Change handler that changes the selection; a handler installed on the
   instance after the window opened; and a list over a provider written here. */
#include "controls_image.h"

/* The object returned is released by ScreenPixel after a single read, so none is held between
   reads. */
extern struct Object* getSystemObject(void);
extern int systemPixel(struct Object* system, int x, int y);
extern void RuntimeSetFocus(struct Object* control);
/* Works on one object, unlike Handle, which ImageMain uses on the class that all six lists share. */
extern void RuntimeInstallInstanceEventHandler(struct Object* target, stringStorage* event, void* handler);
extern struct Object* newPicture(int width, int height, int depth);
extern struct Object* pictureGraphicsGetter(struct Object* p, int parameter);
extern void graphicsForeColorSetter(struct Object* g, int parameter, unsigned colour);
extern void RuntimeGraphicsFillRect(struct Object* g, int x, int y, int w, int h);
extern int graphicsWidthGetter(struct Object* g, int parameter);
extern int graphicsHeightGetter(struct Object* g, int parameter);
extern int RuntimeGraphicsStringWidth(struct Object* g, stringStorage* text);
extern void RuntimeListAddRow(struct Object* list, stringStorage* text);
extern void RuntimeListAddParent(struct Object* list, stringStorage* text);
extern stringStorage* listGetCell(struct Object* list, int row, int column);
extern void listSetCell(struct Object* list, int row, int column, stringStorage* text);
extern void listSetExpanded(struct Object* list, int row, int value);
extern void listSetCellBorderTop(struct Object* list, int row, int column, int kind);
extern void listSetCellBorderLeft(struct Object* list, int row, int column, int kind);
extern void listSetCellBorderBottom(struct Object* list, int row, int column, int kind);
extern void listSetCellBorderRight(struct Object* list, int row, int column, int kind);
extern void listSetRowPicture(struct Object* list, int row, struct Object* picture);
extern void listCellCheckSetter(struct Object* list, int row, int column, int value);
extern void listCellTypeSetter(struct Object* list, int row, int column, int type);
extern int listGetSelected(struct Object* list, int row);
extern void listSetSelected(struct Object* list, int row, int value);
extern int listCountGetter(struct Object* list, int parameter);
extern void listInvalidateCell(struct Object* list, int row, int column);
extern void listBind(struct Object* list, struct Object* provider);
extern void listAddLSNR(struct Object* list, struct Object* receiver);

VQ_STRING(kListbox, "Listbox");
VQ_STRING(kTestWindow, "TestWindow");
VQ_STRING(kListClass, "LoggingList");
VQ_STRING(kTitle, "Lists");
VQ_STRING(kH, "H");
VQ_STRING(kP, "P");
VQ_STRING(kB, "B");
VQ_STRING(kR, "R");
VQ_STRING(kC, "C");
VQ_STRING(kD, "D");
VQ_STRING(kA, "A");
VQ_STRING(kA1, "A1");
VQ_STRING(kA1a, "A1a");
VQ_STRING(kA2, "A2");
VQ_STRING(kLeaf, "B");
VQ_STRING(kOne, "1.5");
VQ_STRING(kTen, "10.25");
VQ_STRING(kOneInt, "1");
VQ_STRING(kTenInt, "10");
VQ_STRING(kRight, "right");
VQ_STRING(kTwoLines, "first\nsecond");
VQ_STRING(kX, "x");
VQ_STRING(kInitial, "a\tb\r\nc\td");
VQ_STRING(kRows, "r0\nr1\nr2");
VQ_STRING(kCollapseRow, "CollapseRow");
VQ_STRING(kReceiverInterface, "listSelectionNotificationReceiver");
VQ_STRING(kSelectionChanged, "listSelectionNotificationReceiver.selectionChanged%%");
VQ_STRING(kProviderInterface, "listDataProvider");
VQ_STRING(kTupleInterface, "tupleInterface");
/* These four strings become method signatures: interface and method name, then the result, then
   the parameters. GetRow's %o<tupleInterface>%i4 fits ProviderRow, which answers an object and
   takes an int. String and function have to change together. */
VQ_STRING(kGetCount, "listDataProvider.GetCount%i4%");
VQ_STRING(kGetRow, "listDataProvider.GetRow%o<tupleInterface>%i4");
VQ_STRING(kFieldCount, "tupleInterface.FieldCount%i4%");
VQ_STRING(kGetIndString, "tupleInterface.getIndString%s%i4");

/* Offsets of the Listbox object's fields. */
enum {
  /* Byte offsets from the start of the object, used through FIELD to write properties without a
     setter. They hold for one object layout only; ImageMain prints the class's instance size, so a
     change in size shows in the output. */
  kHierarchical = 132,
  kUseFocusRing = 136,
  kSelectionType = 140,
  kColumnCount = 148,
  kGridH = 160,
  kGridV = 164,
  kRequiresSelection = 168,
  kInitialValue = 172,
  kDefaultRowHeight = 184,
  kTextSize = 200,
  /* One byte per column, so column 1 is at 208 + 1. The alignments start 64 bytes later, which
     leaves room for 64 columns. */
  kColumnTypes = 208,
  kColumnAlignments = 272,
  /* Two bytes per column, unlike the two tables before it, so the entry of column 1 is at 336 + 2. */
  kColumnAlignmentOffsets = 336,
};

/* Screen position of the window's content, added by Pixel to each coordinate. FindWindowContent
   must have run first, or Pixel reads relative to the screen's corner. */
static int gOriginX, gOriginY;
static struct Object* gLog;    /* the list whose paint events print */
static int gRedRow = -1;       /* the row whose background the handler paints red */
static int gWidthsOf[26][4];   /* column widths seen in row 0's background events, per list */
/* The first letter of a list's name is its index, H giving 7, so names must begin with different
   capital letters; any other first character would index outside the array. */
#define WIDTHS(list) gWidthsOf[NameOf(list)[0] - 'A']
/* Height from the latest background event of each list, whatever the row, so a height changed by
   DefaultRowHeight shows after one Redraw. */
static int gHeightOf[26];
#define HEIGHT(list) gHeightOf[NameOf(list)[0] - 'A']
/* Shared by all the lists: the last one to paint a cell leaves its width here. ImageMain therefore
   reads H's widths after redrawing H and before it works on another list. */
static int gAreaWidth[8][4];   /* text-area widths seen per row and column */
/* Set by whichever list painted last; ImageMain copies it into rowHeight right after H's redraw
   and uses the copy from then on. */
static int gRowHeight;

/* Masking to 24 bits drops whatever is above the colour, so results can be compared with constants
   such as 0xFFFFFF. */
static int ScreenPixel(int x, int y) {
  struct Object* system = getSystemObject();
  int pixel = systemPixel(system, x, y) & 0xFFFFFF;
  RuntimeUnlockObject(system);
  return pixel;
}
/* A pixel of the window's content. */
static int Pixel(int x, int y) { return ScreenPixel(gOriginX + x, gOriginY + y); }

static void FindWindowContent(void) {
  int screen = ScreenPixel(0, 0);
  /* The global is the loop variable, so the place where the scan stops is the result. The bound
     ends the scan at 1024 if no pixel differs. */
  for (gOriginX = 0; gOriginX < 1024 && ScreenPixel(gOriginX, 400) == screen; ++gOriginX) {
  }
  for (gOriginY = 0; gOriginY < 768 && ScreenPixel(300, gOriginY) == screen; ++gOriginY) {
  }
}

/* Records sizes for the measurements in ImageMain, logs the event for one chosen list, and paints
   the red row. It answers False in each case, even after painting, so the list goes on with its
   own drawing of the cell. */
static int OnBackground(struct Object* o, struct Object* g, int row, int column) {
  int w = graphicsWidthGetter(g, 0), h = graphicsHeightGetter(g, 0);
  if (o == gLog) printf("  background %s %d,%d %dx%d\n", NameOf(o), row, column, w, h);
  /* Only four columns have a slot, and row 0 is enough because ImageMain uses one width per column
     for all rows. */
  if (row == 0 && column < 4) WIDTHS(o)[column] = w;
  gRowHeight = h;
  HEIGHT(o) = h;
  /* Compares the row alone, not the list, so while gRedRow is set any list that repaints that row
     gets it red. */
  if (row == gRedRow) {
    graphicsForeColorSetter(g, 0, 0xFF0000);
    RuntimeGraphicsFillRect(g, 0, 0, w, h);
  }
  return 0;
}

static int OnText(struct Object* o, struct Object* g, int row, int column, int x, int y) {
  /* Recorded before the test of gLog, so the text areas of lists that aren't logged are measured
     too. The bounds match the array. */
  if (row < 8 && column < 4) gAreaWidth[row][column] = graphicsWidthGetter(g, 0);
  if (o != gLog) return 0;
  printf("  text %s %d,%d area %dx%d at x %d", NameOf(o), row, column, graphicsWidthGetter(g, 0),
         graphicsHeightGetter(g, 0), x);
  /* Adding the width of the digits before the point to x gives the place of the decimal separator.
     Rows 0 and 1 hold 1.5 and 10.25, so x differs between them while the printed sum should agree
     if the column is aligned. */
  if (NameOf(o)[0] == 'P' && column == 1)
    printf(", separator at %d", x + RuntimeGraphicsStringWidth(g, row == 0 ? VQ_STR(kOneInt) : VQ_STR(kTenInt)));
  /* The same idea for the right-aligned column: x plus the width of "right", the text of row 0,
     gives the text's right end. */
  if (NameOf(o)[0] == 'P' && column == 2) printf(", ends at %d", x + RuntimeGraphicsStringWidth(g, VQ_STR(kRight)));
  printf("\n");
  fflush(0);
  return 0;
}

static struct Object* gWindow;

/* Builds the tree on demand. A gets the parent A1 and the row A2, and A1 is expanded in between,
   so A1a is added under it. The expected order is A, A1, A1a, A2, B, which is what the depths 0,
   1, 2, 1, 0 in ImageMain assume. */
static void OnExpandRow(struct Object* o, int row) {
  stringStorage* name = listGetCell(o, row, 0);
  printf("ExpandRow %s %d \"%s\"\n", NameOf(o), row, VQ_TEXT(name));
  fflush(0);
  /* The length counts the terminating zero, which makes this an exact match: A1a differs from A1
     at the third character, and A1 from A at the second in the next test. */
  if (strncmp(VQ_TEXT(name), "A1", 3) == 0) {
    RuntimeListAddRow(o, VQ_STR(kA1a));
  } else if (strncmp(VQ_TEXT(name), "A", 2) == 0) {
    RuntimeListAddParent(o, VQ_STR(kA1));
    /* Counts on A1 standing directly below the row being expanded. It is done before A2 is added,
       while row + 1 is still easy to know. */
    listSetExpanded(o, row + 1, 1);
    RuntimeListAddRow(o, VQ_STR(kA2));
  }
  RuntimeUnlockString(name);
}

/* Prints the row count during the event. Compared with the count ImageMain prints after the
   collapse, it tells whether the child rows were still there when the handler ran. */
static void OnCollapseLate(struct Object* o, int row) {
  printf("CollapseRow %s %d with %d rows (installed on the instance)\n", NameOf(o), row, listCountGetter(o, 0));
  fflush(0);
}

/* Counts Change events from every list of the class, so ImageMain sets it back to 0 before the
   part that is about C alone. */
static int gChanges;
/* Selecting row 1 from inside the event can raise Change again before this call returns. The test
   on row 0 ends that: once the selection has moved to row 1, the nested call changes nothing.
   Counting first means nested events are included. */
static void OnChange(struct Object* o) {
  gChanges++;
  printf("Change %s, row 0 selected %d, row 1 selected %d\n", NameOf(o), listGetSelected(o, 0), listGetSelected(o, 1));
  fflush(0);
  if (NameOf(o)[0] == 'C' && listGetSelected(o, 0)) listSetSelected(o, 1, 1);
}

static void OnSelectionChanged(struct Object* receiver) { Say("receiver told selectionChanged"); }

/* The provider: five rows of two fields, "row <n>" and "<n * 10>". */
static int ProviderCount(struct Object* p) { return 5; }
/* Must be set before a list is bound to the provider, because ProviderRow creates its objects from
   it. */
static struct Class* gTupleClass;
/* Answers a new tuple for each request and passes the reference to the caller. The tuple keeps
   only its row number; the texts are made when a field is asked for. */
static struct Object* ProviderRow(struct Object* p, int row) {
  struct Object* t = RuntimeNewObject(gTupleClass);
  /* Bytes 24 to 27 hold the row, which is why TwoMethodClass sets an instance size of 28. */
  FIELD(t, 24, int) = row;
  return t;
}
static int TupleFieldCount(struct Object* t) { return 2; }
/* One buffer for all fields, overwritten by each call of TupleField. */
static char gFieldText[32];
extern stringStorage* StringFromCString(const char* text);
/* Makes the text from the row number: for row 3, field 1 gives "row 3" and any other field number
   "30". */
static stringStorage* TupleField(struct Object* t, int field) {
  int row = FIELD(t, 24, int);
  if (field == 1) {
    gFieldText[0] = 'r', gFieldText[1] = 'o', gFieldText[2] = 'w', gFieldText[3] = ' ';
    /* One digit only, so this holds for rows 0 to 9; ProviderCount limits them to 0 to 4. */
    gFieldText[4] = (char)('0' + row);
    gFieldText[5] = 0;
  } else {
    /* Writing a zero after the digit multiplies by ten without arithmetic, so row 0 reads "00". */
    gFieldText[0] = (char)('0' + row), gFieldText[1] = '0', gFieldText[2] = 0;
  }
  return StringFromCString(gFieldText);
}

/* Makes a class that implements one interface with two methods, used for both the tuple and the
   provider. The table keeps the order of the arguments, and each signature must go with the
   function after it. */
static struct Class* TwoMethodClass(stringStorage* interfaceName, stringStorage* first, void* firstCode,
                                    stringStorage* second, void* secondCode) {
  struct Class* c = RuntimeNewClass(0, 0, 1, 0, 0, 0);
  c->instanceSize = 28;
  /* The size given here and methodCount below describe the same table and must stay equal. */
  struct Method* methods = RuntimeNewVtable(2);
  methods[0].code = firstCode;
  methods[0].signature = first;
  methods[1].code = secondCode;
  methods[1].signature = second;
  /* The interface is looked up by name, so the runtime's classes must have been initialised before
     this is called. */
  c->interfaces[0].interfaceClass = RuntimeLookupClass(interfaceName);
  c->interfaces[0].methodCount = 2;
  c->interfaces[0].methods = methods;
  c->interfaceCount = 1;
  return c;
}

/* The bounds of the pixels in the rectangle that are not the background. */
static void Ink(int left, int top, int right, int bottom, int background, int* x0, int* y0, int* x1, int* y1) {
  *x0 = *y0 = 9999;
  *x1 = *y1 = -1;
  /* The right and bottom edges are excluded. One differing pixel at (5, 7) gives 5, 7, 5, 7; with
     none, x1 stays -1, which the caller tests. Each step reads the screen, so the rectangles are
     kept small. */
  for (int y = top; y < bottom; y++)
    for (int x = left; x < right; x++)
      if (Pixel(x, y) != background) {
        if (x < *x0) *x0 = x;
        if (y < *y0) *y0 = y;
        if (x > *x1) *x1 = x;
        if (y > *y1) *y1 = y;
      }
}

/* Multiplying before adding makes the order of pixels count, so two swapped colours give another
   sum. The unsigned value wraps on overflow, which is harmless because sums are only compared with
   each other. */
static unsigned Checksum(int left, int top, int right, int bottom) {
  unsigned sum = 0;
  for (int y = top; y < bottom; y++)
    for (int x = left; x < right; x++) sum = sum * 31 + (unsigned)Pixel(x, y);
  return sum;
}

extern void RuntimeControlRefresh(struct Object* control, int erase);
/* Cell (-1, -1) stands for the whole list. The refresh and the events after it let the painting
   finish before the caller reads pixels or the sizes that the paint handlers recorded. */
static void Redraw(struct Object* list) {
  listInvalidateCell(list, -1, -1);
  RuntimeControlRefresh(list, 0);
  DoEvents(20);
}

/* A list of the class in the window, its fields set before its pane is built. */
static struct Object* NewList(struct Class* cls, stringStorage* name, int left, int top, int width, int height) {
  struct Object* l = NewControl(cls, name, left, top, width, height);
  return l;
}

/* Lists at these places of the window (left, top, width, height). */
enum { kHLeft = 10, kHTop = 10, kHWidth = 200, kHHeight = 150 };
/* The six rectangles don't overlap and fit the 440 x 340 window, so a pixel read inside one
   belongs to that list alone. Keep it so when moving one. */
enum { kPLeft = 220, kPTop = 10, kPWidth = 200, kPHeight = 90 };
enum { kBLeft = 220, kBTop = 120, kBWidth = 161, kBHeight = 70 };
enum { kRLeft = 10, kRTop = 170, kRWidth = 100, kRHeight = 60 };
enum { kCLeft = 120, kCTop = 200, kCWidth = 90, kCHeight = 60 };
enum { kDLeft = 220, kDTop = 200, kDWidth = 200, kDHeight = 120 };

/* Configures six lists before the window opens, then measures them section by section. Selection,
   focus, gRedRow and gLog carry over between sections, so the order of the steps is part of the
   test. */
VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* listClass = ControlSubclass(VQ_STR(kListbox), VQ_STR(kListClass), 0);
  printf("Listbox instance size %d\n", RuntimeLookupClass(VQ_STR(kListbox))->instanceSize);
  fflush(0);
  /* Handlers go on the class, so all six lists call them and the handlers tell the lists apart by
     name. */
  Handle(listClass, "CellBackgroundPaint", OnBackground);
  Handle(listClass, "CellTextPaint", OnText);
  Handle(listClass, "ExpandRow", OnExpandRow);
  Handle(listClass, "Change", OnChange);
  struct Class* window = RuntimeLookupClass(VQ_STR(kTestWindow));
  RuntimeRegisterAppObject(0);
  gWindow = NewTestWindow(window, VQ_STR(kTitle), 100, 100, 440, 340);

  /* H: hierarchical, column 1 of check boxes, rows from a small font. */
  struct Object* h = NewList(listClass, VQ_STR(kH), kHLeft, kHTop, kHWidth, kHHeight);
  /* Written straight into the object before AddControl, so the values are in place when the
     control joins the window. */
  FIELD(h, kHierarchical, char) = 1;
  FIELD(h, kColumnCount, int) = 2;
  FIELD(h, kColumnTypes + 1, unsigned char) = 2;
  FIELD(h, kDefaultRowHeight, int) = -1;
  /* A small size together with a default height of -1 leaves the row height to the list; it is
     measured later from the paint events and not assumed. */
  FIELD(h, kTextSize, short) = 6;
  AddControl(gWindow, h);
  /* P: flat, paint events logged; column 1 decimal-aligned, column 2 right-aligned. */
  struct Object* p = NewList(listClass, VQ_STR(kP), kPLeft, kPTop, kPWidth, kPHeight);
  FIELD(p, kColumnCount, int) = 3;
  /* Kind 4 is the decimal alignment and kind 3, set on column 2 below, the right alignment; column
     0 keeps its default. */
  FIELD(p, kColumnAlignments + 1, unsigned char) = 4;
  FIELD(p, kColumnAlignmentOffsets + 2 * 1, short) = -20; /* room for the decimals */
  FIELD(p, kColumnAlignments + 2, unsigned char) = 3;
  FIELD(p, kDefaultRowHeight, int) = 20;
  FIELD(p, kUseFocusRing, char) = 1;
  AddControl(gWindow, p);
  /* B: borders. */
  struct Object* b = NewList(listClass, VQ_STR(kB), kBLeft, kBTop, kBWidth, kBHeight);
  FIELD(b, kColumnCount, int) = 2;
  FIELD(b, kDefaultRowHeight, int) = 20;
  AddControl(gWindow, b);
  /* R: RequiresSelection with rows from InitialValue. */
  struct Object* r = NewList(listClass, VQ_STR(kR), kRLeft, kRTop, kRWidth, kRHeight);
  FIELD(r, kRequiresSelection, char) = 1;
  /* Two lines of two tab-separated cells, split by a carriage return and line feed, so R should
     open with two rows. */
  stringSetter(r, kInitialValue, VQ_STR(kInitial));
  AddControl(gWindow, r);
  /* C: a Change handler that selects another row. */
  struct Object* c = NewList(listClass, VQ_STR(kC), kCLeft, kCTop, kCWidth, kCHeight);
  /* Three rows separated by bare line feeds; OnChange needs at least rows 0 and 1 in this list. */
  stringSetter(c, kInitialValue, VQ_STR(kRows));
  AddControl(gWindow, c);
  /* D: rows from a provider. */
  struct Object* d = NewList(listClass, VQ_STR(kD), kDLeft, kDTop, kDWidth, kDHeight);
  FIELD(d, kDefaultRowHeight, int) = 20;
  AddControl(gWindow, d);

  CallMethod(gWindow, "Show");
  /* The window must be on the screen before FindWindowContent scans for it. */
  DoEvents(30);
  FindWindowContent();

  Say("-- construction");
  printf("R: %d rows, row 0 selected %d, Change fired %d times\n", listCountGetter(r, 0), listGetSelected(r, 0),
         gChanges);
  fflush(0);

  Say("-- hierarchy");
  RuntimeListAddParent(h, VQ_STR(kA));
  RuntimeListAddRow(h, VQ_STR(kLeaf));
  /* Expanding A sends ExpandRow, and OnExpandRow adds the rows beneath it; the two rows become
     five, listed by the loop that follows. */
  listSetExpanded(h, 0, 1);
  for (int row = 0; row < listCountGetter(h, 0); row++) {
    stringStorage* s = listGetCell(h, row, 0);
    printf("H row %d: %s\n", row, VQ_TEXT(s));
    RuntimeUnlockString(s);
  }
  /* Only row 0 is checked. Rows 0 and 1 are both measured further down, so a checked and an
     unchecked box can be compared. */
  listCellCheckSetter(h, 0, 1, 1);
  struct Object* picture = newPicture(8, 8, 32);
  struct Object* pg = pictureGraphicsGetter(picture, 0);
  graphicsForeColorSetter(pg, 0, 0x0000FF);
  RuntimeGraphicsFillRect(pg, 0, 0, 8, 8);
  RuntimeUnlockObject(pg);
  /* Row 4 is B, at depth 0 like row 0, so the picture's effect on the text area isn't mixed with a
     deeper indent. */
  listSetRowPicture(h, 4, picture);
  RuntimeUnlockObject(picture);
  /* Fills gRowHeight, the column widths and the text-area widths, on which all the measurements of
     H below depend. */
  Redraw(h);
  printf("H rows are %d pixels high; columns %d and %d wide\n", gRowHeight, WIDTHS(h)[0], WIDTHS(h)[1]);
  /* The list area starts one pixel inside the bounds. */
  int left = kHLeft + 1, top = kHTop + 1, rowHeight = gRowHeight;
  /* Left of each row's indent (12 x depth + 20) only the triangle may show. */
  static const int depths[5] = {0, 1, 2, 1, 0};
  for (int row = 0; row < 5; row++) {
    /* Depth 2 gives 12 x 2 + 20 = 44 pixels, and a triangle at that depth would start at 12 x 2 +
       4 = 28. Row 2 is A1a, added as a plain row, so nothing should be found there. */
    int x0, y0, x1, y1, indent = 12 * depths[row] + 20;
    Ink(left, top + row * rowHeight, left + indent, top + (row + 1) * rowHeight, 0xFFFFFF, &x0, &y0, &x1, &y1);
    /* Ink leaves x1 at -1 when every pixel was white; the other bounds mean nothing in that case. */
    if (x1 < 0) printf("H row %d: nothing left of the indent %d\n", row, indent);
    else printf("H row %d: ink left of the indent %d from x %d to %d, y %d to %d of the row\n", row, indent,
                x0 - left, x1 - left, y0 - top - row * rowHeight, y1 - top - row * rowHeight);
  }
  for (int row = 0; row < 2; row++) {
    /* The check boxes are in column 1, so its left edge is the list's left plus the width seen for
       column 0. Positions are printed relative to the cell. */
    int x0, y0, x1, y1, cell = left + WIDTHS(h)[0];
    Ink(cell, top + row * rowHeight, cell + 30, top + (row + 1) * rowHeight, 0xFFFFFF, &x0, &y0, &x1, &y1);
    printf("H check box of row %d: x %d to %d, y %d to %d of the cell\n", row, x0 - cell, x1 - cell,
           y0 - top - row * rowHeight, y1 - top - row * rowHeight);
  }
  printf("H text areas: row 0 %d of %d, row 2 %d of %d, row 4 (picture) %d, column 1 %d of %d\n", gAreaWidth[0][0],
         WIDTHS(h)[0], gAreaWidth[2][0], WIDTHS(h)[0], gAreaWidth[4][0], gAreaWidth[0][1], WIDTHS(h)[1]);
  printf("H picture pixel at x 28: %06X, at x 23: %06X\n", Pixel(left + 28, top + 4 * rowHeight + rowHeight / 2),
         Pixel(left + 23, top + 4 * rowHeight + rowHeight / 2));
  fflush(0);

  Say("-- paint events");
  RuntimeListAddRow(p, VQ_STR(kA));
  RuntimeListAddRow(p, VQ_STR(kLeaf));
  listSetCell(p, 0, 1, VQ_STR(kOne));
  listSetCell(p, 1, 1, VQ_STR(kTen));
  listSetCell(p, 0, 2, VQ_STR(kRight));
  listSetCell(p, 1, 0, VQ_STR(kTwoLines));
  /* Lets the repaints caused by the new rows and cells run before logging starts, so the log below
     holds the events of one redraw. */
  DoEvents(20);
  gLog = p;
  Redraw(p);
  gLog = 0;
  /* The field is written directly, without a setter, so the redraw that follows is what makes the
     new height visible. */
  FIELD(p, kDefaultRowHeight, int) = 30;
  Redraw(p);
  printf("P rows with DefaultRowHeight 30: %d pixels high;", HEIGHT(p));
  FIELD(p, kDefaultRowHeight, int) = -1;
  Redraw(p);
  printf(" with -1: %d\n", HEIGHT(p));
  /* Back to 20, because the pixel positions of the selection section assume rows of that height. */
  FIELD(p, kDefaultRowHeight, int) = 20;
  Redraw(p);
  fflush(0);

  Say("-- borders");
  for (int row = 0; row < 3; row++) RuntimeListAddRow(b, VQ_STR(kX));
  /* The bottom of row 0 and the top of row 1 are the same edge. Kind 4 on one side and kind 3 on
     the other make the thick and the thin border meet there. */
  listSetCellBorderBottom(b, 0, 0, 4);
  listSetCellBorderTop(b, 1, 0, 3);
  listSetCellBorderTop(b, 0, 1, 4);
  listSetCellBorderLeft(b, 1, 0, 4);
  listSetCellBorderRight(b, 2, 0, 5);
  listSetCellBorderBottom(b, 2, 1, 2);
  /* Kind 1 is the one expected to draw nothing, checked by the last line printed in this section. */
  listSetCellBorderRight(b, 0, 0, 1);
  Redraw(b);
  {
    int l = kBLeft + 1, t = kBTop + 1, w0 = WIDTHS(b)[0];
    int edge = t + 20, x = l + 10;
    printf("B thick over thin at y %d..%d: %06X %06X %06X %06X\n", edge - 2, edge + 1, Pixel(x, edge - 2),
           Pixel(x, edge - 1), Pixel(x, edge), Pixel(x, edge + 1));
    printf("B top of row 0 (column 1): %06X %06X\n", Pixel(l + w0 + 10, t), Pixel(l + w0 + 10, t + 1));
    printf("B left of column 0 (row 1): %06X\n", Pixel(l, t + 30));
    /* t + 50 is the middle of row 2, which spans 40 to 59. l + w0 - 1 is the last pixel of column
       0 and l + w0 the first of column 1, so the four reads cross the boundary. */
    printf("B double right of row 2 at x %d..%d: %06X %06X %06X %06X\n", l + w0 - 3, l + w0, Pixel(l + w0 - 3, t + 50),
           Pixel(l + w0 - 2, t + 50), Pixel(l + w0 - 1, t + 50), Pixel(l + w0, t + 50));
    /* t + 59 is the last line of row 2. Two neighbouring pixels are read because a dotted line
       alternates. */
    printf("B dotted bottom of row 2, column 1: %06X %06X\n", Pixel(l + w0 + 10, t + 59),
           Pixel(l + w0 + 11, t + 59));
    printf("B none right of row 0, column 0: %06X\n", Pixel(l + w0 - 1, t + 10));
  }
  fflush(0);

  Say("-- selection colours");
  listSetSelected(p, 0, 1);
  Redraw(p);
  /* Three pixels in from the corner of row 0, at (224, 14): clear of the row's edge, where the
     focus ring runs. */
  int px = kPLeft + 1 + 3, py = kPTop + 1 + 3;
  printf("P selected, unfocused: %06X\n", Pixel(px, py));
  RuntimeSetFocus(p);
  Redraw(p);
  printf("P selected, focused: %06X\n", Pixel(px, py));
  {
    /* The ring runs along the row's left edge: some pixel there differs from the row inside. */
    int ring = 0;
    for (int y = py; y < py + 14; y++) ring |= Pixel(kPLeft + 1, y) != Pixel(px, y);
    printf("P focus ring on row 0: %d\n", ring);
  }
  gRedRow = 0;
  Redraw(p);
  printf("P handler painting row 0 red, answering False: %06X\n", Pixel(px, py));
  /* H, hierarchical, takes the focus with no row selected: no ring. */
  Redraw(h);
  /* gRedRow is still 0 here, so H's row 0 is painted red both before and after the focus moves. It
     weighs equally in both sums, and only a change brought by the focus can make them differ. */
  unsigned hBefore = Checksum(kHLeft, kHTop, kHLeft + kHWidth, kHTop + kHHeight);
  RuntimeSetFocus(h);
  Redraw(h);
  printf("H gains the focus without a ring: %d\n",
         Checksum(kHLeft, kHTop, kHLeft + kHWidth, kHTop + kHHeight) == hBefore);
  listSetSelected(h, 4, 1);
  gRedRow = 4;
  Redraw(h);
  /* The point is 60 pixels in, past the indent and the row picture, and 3 pixels down in row 4. */
  printf("H handler painting row 4 red, answering False: %06X\n", Pixel(kHLeft + 1 + 60, kHTop + 1 + 4 * rowHeight + 3));
  /* Red painting is switched off and the focus given back to P first, so that the next pixel shows
     H's plain selection colour without the focus. */
  gRedRow = -1;
  RuntimeSetFocus(p);
  Redraw(h);
  printf("H row 4 selected, unfocused: %06X\n", Pixel(kHLeft + 1 + 60, kHTop + 1 + 4 * rowHeight + 3));
  fflush(0);

  Say("-- change");
  struct Class* receiverClass = ReceiverClass(VQ_STR(kReceiverInterface), VQ_STR(kSelectionChanged), OnSelectionChanged);
  struct Object* receiver = RuntimeNewObject(receiverClass);
  listAddLSNR(c, receiver);
  /* Drops the changes counted while the window was built and in the selection section, so the
     number printed is C's own. */
  gChanges = 0;
  /* OnChange answers this by selecting row 1. The states printed afterwards show which of the two
     selections won. */
  listSetSelected(c, 0, 1);
  DoEvents(5);
  printf("C: Change fired %d times; row 0 selected %d, row 1 selected %d\n", gChanges, listGetSelected(c, 0),
         listGetSelected(c, 1));
  RuntimeUnlockObject(receiver);
  /* Installed after the window opened and on H alone, so the collapse below shows whether a
     handler added this late is still called. */
  RuntimeInstallInstanceEventHandler(h, VQ_STR(kCollapseRow), (void*)OnCollapseLate);
  listSetExpanded(h, 0, 0);
  printf("H after collapsing row 0: %d rows\n", listCountGetter(h, 0));
  fflush(0);

  Say("-- provider");
  /* The tuple class comes before the provider is bound, since painting D asks for rows and
     ProviderRow creates them from this class. */
  gTupleClass = TwoMethodClass(VQ_STR(kTupleInterface), VQ_STR(kFieldCount), TupleFieldCount, VQ_STR(kGetIndString),
                               TupleField);
  gTupleClass->instanceSize = 28;
  struct Class* providerClass =
      TwoMethodClass(VQ_STR(kProviderInterface), VQ_STR(kGetCount), ProviderCount, VQ_STR(kGetRow), ProviderRow);
  struct Object* provider = RuntimeNewObject(providerClass);
  listBind(d, provider);
  /* Drops the local reference once D is bound; the provider isn't used by name after this. */
  RuntimeUnlockObject(provider);
  gLog = d;
  Redraw(d);
  gLog = 0;
  /* These three calls try to change a bound list. The row count and the text printed next show
     whether the provider's five rows still decide what it reads. */
  listSetCell(d, 0, 0, VQ_STR(kX));
  listCellCheckSetter(d, 0, 0, 1);
  RuntimeListAddRow(d, VQ_STR(kX));
  /* Row -1 and column -1 ask for the text of the whole list in one string, which is printed with
     its line breaks as they are. */
  stringStorage* all = listGetCell(d, -1, -1);
  printf("D: %d rows; after the setters cell 0,0 reads the provider's; the list reads:\n%s\n", listCountGetter(d, 0),
         VQ_TEXT(all));
  RuntimeUnlockString(all);
  fflush(0);

  CallMethod(gWindow, "Close");
  DoEvents(10);
  Say("closed");
  /* One release for each object made above, the lists first and then the window that held them. */
  RuntimeUnlockObject(h);
  RuntimeUnlockObject(p);
  RuntimeUnlockObject(b);
  RuntimeUnlockObject(r);
  RuntimeUnlockObject(c);
  RuntimeUnlockObject(d);
  RuntimeUnlockObject(gWindow);
  return RuntimeExit();
}
