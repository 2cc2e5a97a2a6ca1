/* Container windows embedded into a window, onto a page panel's pages, into
   another container and at design time: the page each lands on, the offsets
   of their controls in the outermost window, the Open events of nested
   containers, the width kept, the key of the embedding control, the
   properties that pass through to it, and closing the host. */
#include "windows_image.h"

/* Builds a host window with a page panel, puts Cards and a Shell into it in several ways and
   prints what the runtime answers after each step. The handlers do the building: creating an
   object of a subclass runs its CreateControls, which adds the children. ImageMain therefore has
   to fill gProbe and gCard before it creates the first object. The handlers print as they are
   called, so the order of the output lines is the order of the events. */
extern void WindowAddControl(struct Object* w, stringStorage* name, struct Object* o);
extern void RuntimeCloseWindow(struct Object* w);
extern struct Object* WindowGetObject(struct Object* w, int index);
extern void EmbedWithin(struct Object* t, struct Object* w, int left, int top, int width, int height);
extern void EmbedWithinPanel(struct Object* t, struct Object* panel, int page, int left, int top, int width,
                             int height);

VQ_STRING(kWindow, "Window");
VQ_STRING(kContainerControl, "ContainerControl");
VQ_STRING(kTestControl, "TestControl");
VQ_STRING(kPagePanel, "PagePanel");
VQ_STRING(kHost, "Host");
VQ_STRING(kCard, "Card");
VQ_STRING(kShell, "Shell");
VQ_STRING(kProbe, "Probe");
VQ_STRING(kLabel, "Label");
VQ_STRING(kPanel, "Panel");
VQ_STRING(kNested, "Nested");

/* A CreateControls handler receives only the object being built, so it takes the classes it
   instantiates from these globals. */
static struct Class* gProbe;
static struct Class* gCard;

static struct Object* NewProbe(stringStorage* name, int left, int top, int width, int height) {
  return NewControl(gProbe, name, left, top, width, height);
}

static void OnControlOpen(struct Object* c) { printf("Open %s\n", NameOf(c)); }
static void OnControlClose(struct Object* c) { printf("Close %s\n", NameOf(c)); }
static void OnOpen(struct Object* w) { printf("%s Open\n", ClassOf(w)); }
static void OnClose(struct Object* w) { printf("%s Close\n", ClassOf(w)); }
/* The answer 0 lets the close go on; a nonzero answer would cancel it. */
static int OnCancelClose(struct Object* w, int quitting) {
  printf("%s CancelClose\n", ClassOf(w));
  return 0;
}

static void OnHostLayout(struct Object* w) {
  SetWindowBounds(w, 0, 0, 400, 300);
  FIELD(w, 52, char) = 1;
}
static void OnHostCreateControls(struct Object* w) {
  /* The panel is the only control the host adds, so ImageMain finds it at index 0. */
  struct Object* panel = RuntimeNewObject(RuntimeLookupClass(VQ_STR(kPagePanel)));
  stringSetter(panel, 60, VQ_STR(kPanel));
  Set(panel, "Left", 20);
  Set(panel, "Top", 30);
  Set(panel, "Width", 300);
  Set(panel, "Height", 200);
  WindowAddControl(w, VQ_STR(kPanel), panel);
  RuntimeUnlockObject(panel);
}

/* A container 150 x 80 holding one label at (5, 5). */
static void OnCardLayout(struct Object* t) { SetWindowBounds(t, 0, 0, 150, 80); }
static void OnCardCreateControls(struct Object* t) {
  /* The label has to stay the first control of a Card: PrintLabelOf reads it back by index 0. */
  struct Object* label = NewProbe(VQ_STR(kLabel), 5, 5, 40, 20);
  WindowAddControl(t, VQ_STR(kLabel), label);
  RuntimeUnlockObject(label);
}

/* A container holding a Card from its design. */
static void OnShellLayout(struct Object* t) { SetWindowBounds(t, 0, 0, 200, 100); }
static void OnShellCreateControls(struct Object* t) {
  /* The Card's own CreateControls runs during this call, so its label is in place before the Card
     joins the Shell. */
  struct Object* card = RuntimeNewObject(gCard);
  WindowAddControl(t, VQ_STR(kNested), card);
  RuntimeUnlockObject(card);
}

static void PrintLabelOf(const char* what, struct Object* card) {
  /* WindowGetObject hands over a counted reference, which is released at the end. The position is
     read straight from the control's fields, horizontal at offset 84 and vertical at 82. */
  struct Object* label = WindowGetObject(card, 0);
  printf("%s: Label at (%d, %d), has a pane %d\n", what, FIELD(label, 84, short), FIELD(label, 82, short),
         Get(label, "HasPane"));
  RuntimeUnlockObject(label);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  RuntimeRegisterAppObject(0);
  struct Class* window = RuntimeLookupClass(VQ_STR(kWindow));
  struct Class* container = RuntimeLookupClass(VQ_STR(kContainerControl));
  gProbe = VQSubclass(RuntimeLookupClass(VQ_STR(kTestControl)), VQ_STR(kProbe));
  Handle(gProbe, "Open", OnControlOpen);
  Handle(gProbe, "Close", OnControlClose);

  struct Class* host = VQSubclass(window, VQ_STR(kHost));
  Handle(host, "Layout", OnHostLayout);
  Handle(host, "CreateControls", OnHostCreateControls);
  Handle(host, "Open", OnOpen);
  Handle(host, "Close", OnClose);
  Handle(host, "CancelClose", OnCancelClose);
  /* Neither Card nor Shell handles Close, so when the host closes they show up only through
     CancelClose and through the Close lines of their labels. */
  gCard = VQSubclass(container, VQ_STR(kCard));
  Handle(gCard, "Layout", OnCardLayout);
  Handle(gCard, "CreateControls", OnCardCreateControls);
  Handle(gCard, "Open", OnOpen);
  Handle(gCard, "CancelClose", OnCancelClose);
  struct Class* shell = VQSubclass(container, VQ_STR(kShell));
  Handle(shell, "Layout", OnShellLayout);
  Handle(shell, "CreateControls", OnShellCreateControls);
  Handle(shell, "Open", OnOpen);
  Handle(shell, "CancelClose", OnCancelClose);

  struct Object* w = NewDesigned(host);
  struct Object* panel = WindowGetObject(w, 0);
  /* Three pages, the third current: a page panel counts pages once it has its pane. */
  for (int i = 0; i < 3; ++i) ((void (*)(struct Object*))MethodCode(panel->cls, "Append"))(panel);
  /* Pages count from 0, so 2 is the third. It is selected before the embedding below, because page
     index -1 stands for the current page. */
  Set(panel, "Value", 2);

  printf("-- a page panel's pages\n");
  struct Object* first = RuntimeNewObject(gCard);
  /* Gives the baseline: before any embedding the label has just its design position, (5, 5). */
  PrintLabelOf("never embedded", first);
  /* Passing -1 for width and height keeps the Card's design size, 150 x 80. */
  EmbedWithinPanel(first, panel, 0, 10, 10, -1, -1);
  printf("page index 0: TabPanelIndex %d, Width %d, Height %d\n", Get(first, "TabPanelIndex"), Get(first, "Width"),
         Get(first, "Height"));
  PrintLabelOf("in the panel at (10, 10)", first);
  struct Object* current = RuntimeNewObject(gCard);
  /* Here 120 replaces the design width of 150, while -1 still keeps the height of 80. */
  EmbedWithinPanel(current, panel, -1, 0, 0, 120, -1);
  printf("page index -1 on page 2: TabPanelIndex %d, Width %d\n", Get(current, "TabPanelIndex"), Get(current, "Width"));
  PrintControlKeys("host keys", w);

  printf("-- nested offsets\n");
  struct Object* outer = RuntimeNewObject(gCard);
  EmbedWithin(outer, w, 5, 5, -1, -1);
  struct Object* inner = RuntimeNewObject(gCard);
  /* Both containers shift the label: 5 + 10 + 5 = 20 across and 5 + 20 + 5 = 30 down in the
     outermost window. */
  EmbedWithin(inner, outer, 10, 20, -1, -1);
  PrintLabelOf("embedded at (10, 20) in a container at (5, 5)", inner);

  printf("-- a container in a container\n");
  struct Object* s = RuntimeNewObject(shell);
  EmbedWithin(s, w, 0, 100, -1, -1);

  printf("-- pass-through properties\n");
  /* This pointer is borrowed from the container, so it is not released. */
  struct Object* e = FIELD(first, 180, struct Object*);
  Set(first, "LockLeft", 1);
  printf("LockLeft on the container: embedding control's byte 78 is %d\n", FIELD(e, 78, unsigned char));
  /* Writing to the embedding control directly, past the container, shows whether the container
     reads through to it (7) or keeps a value of its own. */
  FIELD(e, 68, int) = 7;
  printf("TabPanelIndex read through the container: %d\n", Get(first, "TabPanelIndex"));

  printf("-- closing the host\n");
  /* The references to the panel and the window are held until the close is over, so both objects
     outlive their Close events. */
  RuntimeCloseWindow(w);
  fflush(0);
  RuntimeUnlockObject(panel);
  RuntimeUnlockObject(w);
  return 0;
}
