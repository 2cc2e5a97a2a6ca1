/* Controls with panes in a window under an X server: Visible and Enabled pass
   to contained controls, positions reach the pane only when they change, a
   control array closes up, a container closes its contents first, refreshing,
   the default height, pane-backed properties, and closing the window with and
   without CancelClose. */
#include "windows_image.h"

extern void ControlClose(struct Object* control);
extern void RuntimeControlRefresh(struct Object* control, int erase);
extern void RuntimeControlRefreshRect(struct Object* control, int x, int y, int width, int height, int erase);
extern int RuntimeControlDefaultHeight(struct Object* control);
extern stringStorage* paneStringGetter(struct Object* o, int packed);

VQ_STRING(kTestControl, "TestControl");
VQ_STRING(kTestWindow, "TestWindow");
VQ_STRING(kProbe, "Probe");
VQ_STRING(kPanes, "PanesWindow");
VQ_STRING(kTitle, "Panes");
VQ_STRING(kGroup, "Group");
VQ_STRING(kA, "A");
VQ_STRING(kB, "B");
VQ_STRING(kC, "C");
VQ_STRING(kItem, "Item");
VQ_STRING(kFlat, "Flat");
VQ_STRING(kObjectText, "object text");

static struct Class* gWindowClass;
/* What OnCancelClose answers; nonzero keeps the window open, so it is set before each Close below. */
static int gCancel;

/* The value 0x80000000 at offset 64 marks a control outside any array and prints the bare name.
   Group gives "Close Group", while an Item with index 1 gives "Close Item(1)". */
static void OnControlClose(struct Object* c) {
  int index = FIELD(c, 64, int);
  if (index == (int)0x80000000)
    printf("Close %s\n", NameOf(c));
  else
    printf("Close %s(%d)\n", NameOf(c), index);
}
static void OnWindowClose(struct Object* w) { printf("Close window\n"); }
static int OnCancelClose(struct Object* w, int quitting) {
  printf("CancelClose(%d) answers %d\n", quitting, gCancel);
  return gCancel;
}

/* ControlKeys returns a string, so its code is fetched and cast to that signature instead of going
   through CallMethod, whose results are used as integers here. The string belongs to the caller
   and is unlocked even when it is null. */
static void PrintKeys(struct Object* w) {
  stringStorage* keys = ((stringStorage * (*)(struct Object*)) MethodCode(gWindowClass, "ControlKeys"))(w);
  printf("controls: %s\n", keys ? VQ_TEXT(keys) : "");
  RuntimeUnlockString(keys);
}

/* A negative index skips the setter and leaves the marker from creation in place. The index is set
   before AddControl, so the window receives the control with its place in the array known. The
   caller keeps the reference and unlocks it at the end. */
static struct Object* NewProbe(struct Class* cls, struct Object* w, stringStorage* name, int index, int left, int top,
                               int width, int height) {
  struct Object* o = NewControl(cls, name, left, top, width, height);
  if (index >= 0) Set(o, "Index", index);
  AddControl(w, o);
  return o;
}

static void States(const char* what, struct Object* g, struct Object* a, struct Object* b, const char* property) {
  printf("%s: Group %d, A %d, B %d\n", what, Get(g, property), Get(a, property), Get(b, property));
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  RuntimeRegisterAppObject(0);
  struct Class* probe = VQSubclass(RuntimeLookupClass(VQ_STR(kTestControl)), VQ_STR(kProbe));
  Handle(probe, "Close", OnControlClose);
  gWindowClass = VQSubclass(RuntimeLookupClass(VQ_STR(kTestWindow)), VQ_STR(kPanes));
  Handle(gWindowClass, "Close", OnWindowClose);
  Handle(gWindowClass, "CancelClose", OnCancelClose);

  struct Object* w = NewTestWindow(gWindowClass, VQ_STR(kTitle), 100, 100, 420, 300);
  struct Object* g = NewProbe(probe, w, VQ_STR(kGroup), -1, 10, 10, 200, 150);
  /* No parent is named for A and B. Across, A spans 20 to 70 and B 80 to 130, both inside Group's
     10 to 210, while the items and C start at 250, outside it. */
  struct Object* a = NewProbe(probe, w, VQ_STR(kA), -1, 20, 20, 50, 30);
  struct Object* b = NewProbe(probe, w, VQ_STR(kB), -1, 80, 20, 50, 30);
  struct Object* items[3];
  for (int i = 0; i < 3; ++i) items[i] = NewProbe(probe, w, VQ_STR(kItem), i, 250, 10 + 40 * i, 60, 30);
  struct Object* c = NewProbe(probe, w, VQ_STR(kC), -1, 250, 200, 60, 40);
  /* Built without NewProbe because WidgetKind is set before the control joins the window, and
     because it gets no bounds. It serves the default height check further down. */
  struct Object* flat = RuntimeNewObject(probe);
  Set(flat, "WidgetKind", 2);
  stringSetter(flat, 60, VQ_STR(kFlat));
  Set(flat, "Visible", 1);
  Set(flat, "Enabled", 1);
  AddControl(w, flat);
  stringSetter(c, PropertyOf(probe, "Text")->parameter, VQ_STR(kObjectText));
  int textField = PropertyOf(probe, "Text")->parameter;
  /* Before Show there is no pane, so the bare field offset is passed and the text must come from
     the object. */
  stringStorage* before = paneStringGetter(c, textField);
  printf("pane-backed text before the pane: %s\n", VQ_TEXT(before));
  RuntimeUnlockString(before);

  CallMethod(w, "Show");
  /* Runs events until C has been exposed once, but for at most 400 rounds, so a pane that never
     draws yields a wrong printout instead of a hang. */
  for (int i = 0; i < 400 && Get(c, "Exposes") == 0; ++i) DoEvents(1);
  printf("panes made: %d %d %d, window open %d\n", Get(g, "HasPane"), Get(a, "HasPane"), Get(c, "HasPane"),
         CallMethod(w, "IsOpen"));
  /* The object's field offset sits in the low 20 bits and the pane's text offset above them, so
     textField must stay below 1 << 20. */
  stringStorage* after = paneStringGetter(c, textField | (Get(c, "PaneTextOffset") << 20));
  printf("pane-backed text with the pane: %s\n", VQ_TEXT(after));
  RuntimeUnlockString(after);
  PrintKeys(w);

  /* B is disabled by itself before Group is, so the second reading shows whether B keeps its own
     state when Group is enabled again, while A follows Group. */
  Set(b, "Enabled", 0);
  Set(g, "Enabled", 0);
  States("Group disabled", g, a, b, "PaneEnabled");
  Set(g, "Enabled", 1);
  States("Group enabled again", g, a, b, "PaneEnabled");
  /* The same test with the roles swapped: A is hidden on its own and B follows Group. */
  Set(a, "Visible", 0);
  Set(g, "Visible", 0);
  States("Group hidden", g, a, b, "PaneVisible");
  Set(g, "Visible", 1);
  States("Group shown again", g, a, b, "PaneVisible");

  /* Both differences below count from this one reading, so the second is 1 only if setting the
     same width moved nothing. */
  int moves = Get(b, "PaneMoves");
  Set(b, "Width", Get(b, "Width"));
  printf("Width set to itself: %d pane moves\n", Get(b, "PaneMoves") - moves);
  Set(b, "Width", 70);
  printf("Width set to 70: %d pane move, Width %d\n", Get(b, "PaneMoves") - moves, Get(b, "Width"));

  /* Refresh checks Visible; RefreshRect does not. */
  FIELD(c, 72, unsigned char) = 0;
  /* Visible was cleared in the field itself, so its setter did not run and hide the pane. Both
     refresh checks compare against this count. */
  int exposes = Get(c, "Exposes");
  RuntimeControlRefresh(c, 1);
  printf("Refresh of an invisible control: %d exposes\n", Get(c, "Exposes") - exposes);
  RuntimeControlRefreshRect(c, 0, 0, 10, 10, 1);
  printf("RefreshRect of an invisible control: %s\n", Get(c, "Exposes") > exposes ? "drawn" : "not drawn");
  printf("_DefaultHeight of a drawing area %d high: %d\n", Get(c, "Height"), RuntimeControlDefaultHeight(c));
  printf("_DefaultHeight of a widget asking for no height: %d\n", RuntimeControlDefaultHeight(flat));

  /* Closing the middle item should move Item(2) down to index 1. The reference in items[1]
     outlives the close and is unlocked at the end. */
  ControlClose(items[1]);
  printf("Item(2) now has Index %d\n", FIELD(items[2], 64, int));
  PrintKeys(w);
  ControlClose(g);
  PrintKeys(w);

  gCancel = 1;
  int cancelled = CallMethod(w, "Close");
  printf("Close cancelled: %d, window open %d\n", cancelled, CallMethod(w, "IsOpen"));
  gCancel = 0;
  cancelled = CallMethod(w, "Close");
  printf("Close cancelled: %d, window open %d\n", cancelled, CallMethod(w, "IsOpen"));
  printf("C keeps no pane: %d\n", Get(c, "HasPane"));

  /* A sheet (Frame 8) without a Placement goes over its parent, the front
     window of the modal kinds: centred across it, 30 below its top. */
  struct Object* parent = RuntimeNewObject(gWindowClass);
  /* The parent must be a modal kind and already shown when the sheet opens, because the sheet
     looks for such a window in front. */
  FIELD(parent, 104, int) = 1;
  SetWindowBounds(parent, 0, 0, 400, 300);
  CallMethod(parent, "Show");
  struct Object* sheet = RuntimeNewObject(gWindowClass);
  FIELD(sheet, 104, int) = 8;
  SetWindowBounds(sheet, 0, 0, 200, 100);
  CallMethod(sheet, "Show");
  /* Half the sheet's width is 100 and half the parent's 200, so a centred sheet prints 0. With the
     parent's left at 0 and the sheet's at 100, that is 100 + 100 - (0 + 200). */
  printf("sheet: %d right of the parent's centre line, %d below its top, %d wide\n",
         FIELD(sheet, 70, short) + 100 - (FIELD(parent, 70, short) + 200), FIELD(sheet, 68, short) - FIELD(parent, 68, short),
         FIELD(sheet, 74, short) - FIELD(sheet, 70, short));
  /* gCancel is still 0, so CancelClose lets both windows close. */
  CallMethod(sheet, "Close");
  CallMethod(parent, "Close");
  RuntimeUnlockObject(sheet);
  RuntimeUnlockObject(parent);
  fflush(0);
  for (int i = 0; i < 3; ++i) RuntimeUnlockObject(items[i]);
  RuntimeUnlockObject(a);
  RuntimeUnlockObject(b);
  RuntimeUnlockObject(c);
  RuntimeUnlockObject(flat);
  RuntimeUnlockObject(g);
  RuntimeUnlockObject(w);
  return 0;
}
