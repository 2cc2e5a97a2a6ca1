/* The Window class as compiled code drives it: a designed window whose
   CreateControls registers its controls and a container, the order of the
   creation, open and close events, CancelClose, the implicit instances,
   controls added while the program runs, position and size before the native
   window exists, the fields that only store, modal runs, the window entry
   points, DrawInto, the Graphics kept across a close, and MDIWindow. */
#include "windows_image.h"

/* Drives windows through their whole life and prints each event and state as it comes. ImageMain
   prepares the classes first, because the handlers take gProbe, gPaneClass and gTicker from
   globals, and then runs one function per subject. A modal run blocks its caller, so a timer is
   armed beforehand to close or hide the window held in gTarget. The answers to CancelClose also
   live in globals, and the value left by one function still holds in the next. */
extern void WindowAddControl(struct Object* w, stringStorage* name, struct Object* o);
extern struct Object* RuntimeGetImplicitWindow(stringStorage* name);
extern void RuntimeShowWindow(struct Object* w);
extern void RuntimeHideWindow(struct Object* w);
extern void RuntimeShowAsWindow(struct Object* w);
extern void RuntimeCloseWindow(struct Object* w);
extern void RuntimeShowModal(struct Object* w);
extern void RuntimeShowModalWithinWindow(struct Object* w, struct Object* parent);
extern struct Object* windowControl(struct Object* w, int index);
extern struct Object* WindowDockItemGetter(struct Object* w, int parameter);
extern struct Object* windowGraphicsGetter(struct Object* w, int parameter);
extern void formDrawInto(struct Object* w, struct Object* g, int x, int y, int asActive);
extern struct Object* newPicture(int width, int height, int depth);
extern struct Object* pictureGraphicsGetter(struct Object* picture, int parameter);
extern unsigned graphicsPixelGetter(struct Object* g, int x, int y);
extern void RuntimeGraphicsFillRect(struct Object* g, int x, int y, int width, int height);
extern struct Object* ControlParentGetter(struct Object* control, int parameter);
extern void timerModeSetter(struct Object* timer, int parameter, int value);
extern void timerPeriodSetter(struct Object* timer, int parameter, int value);
extern stringStorage* MDIWindowTitleGetter(struct Object* w, int parameter);
extern void MDIWindowTitleSetter(struct Object* w, int parameter, stringStorage* title);
extern int Guard(void* method, void* argument);

VQ_STRING(kWindow, "Window");
VQ_STRING(kContainerControl, "ContainerControl");
VQ_STRING(kTestControl, "TestControl");
VQ_STRING(kObject, "Object");
VQ_STRING(kTimer, "Timer");
VQ_STRING(kMDIWindow, "MDIWindow");
VQ_STRING(kDesigned, "Designed");
VQ_STRING(kPane, "Pane");
VQ_STRING(kImplicit, "Implicit");
VQ_STRING(kImplicitLower, "implicit");
VQ_STRING(kModal, "Modal");
VQ_STRING(kEarly, "Early");
VQ_STRING(kProbe, "Probe");
VQ_STRING(kTicker, "Ticker");
VQ_STRING(kButton, "Button");
VQ_STRING(kField, "Field");
VQ_STRING(kGroup, "Group");
VQ_STRING(kChild, "Child");
VQ_STRING(kInner, "Inner");
VQ_STRING(kHelper, "Helper");
VQ_STRING(kN, "N");
VQ_STRING(kTitle, "Designed window");
VQ_STRING(kAnyText, "any text");

static struct Class* gProbe;
static struct Class* gPaneClass;
static struct Class* gTicker;
static struct Object* gCaught;
static int gCancel;       /* what the window's CancelClose answers */
static int gPaneCancel;   /* what the container's CancelClose answers */
static struct Object* gTarget;  /* what the ticker acts on */
static int gTickAction;   /* 0 close, 1 hide, 2 show Modal and report */
/* Set at the very end of OnNestedTick and polled by ModalRuns. It is not cleared again, so it
   serves one nested run. */
static int gNestedDone;

/* Takes over the caller's reference without adding one and releases the exception kept before. It
   is not static, so that code outside this file can call it. */
void KeepCaught(struct Object* e) {
  RuntimeUnlockObject(gCaught);
  gCaught = e;
}

static void Log(const char* what, struct Object* o) {
  printf("%s %s\n", ClassOf(o), what);
  /* Flushed line by line, so the last event is on record even if the next step ends the program. */
  fflush(0);
}

static struct Object* NewProbe(stringStorage* name, int left, int top, int width, int height) {
  return NewControl(gProbe, name, left, top, width, height);
}

/* Events of the controls. */
static void OnControlOpen(struct Object* c) { printf("Open %s\n", NameOf(c)); }
static void OnControlClose(struct Object* c) { printf("Close %s\n", NameOf(c)); }

/* Events of the designed window. */
static void OnLayout(struct Object* w) {
  Log("Layout", w);
  /* Designed, Pane and Modal share this handler, so the container is laid out at 360 x 240 as
     well. */
  SetWindowBounds(w, 0, 0, 360, 240);
  FIELD(w, 52, char) = 1; /* Visible */
  stringSetter(w, 92, VQ_STR(kTitle));
}
/* The order of the additions matters: later code takes control 0 to be the Button and control 2 to
   be the Group. */
static void OnCreateControls(struct Object* w) {
  Log("CreateControls", w);
  struct Object* button = NewProbe(VQ_STR(kButton), 10, 10, 80, 24);
  WindowAddControl(w, VQ_STR(kButton), button);
  RuntimeUnlockObject(button);
  struct Object* field = NewProbe(VQ_STR(kField), 10, 40, 80, 24);
  /* The Index is set before the control is registered, so the registration already sees Field as
     an element of a control array. */
  Set(field, "Index", 0);
  WindowAddControl(w, VQ_STR(kField), field);
  RuntimeUnlockObject(field);
  struct Object* group = NewProbe(VQ_STR(kGroup), 100, 10, 120, 100);
  WindowAddControl(w, VQ_STR(kGroup), group);
  RuntimeUnlockObject(group);
  /* A plain Object goes through the same call as the controls, as a designed window may hold
     objects that are not controls. */
  struct Object* helper = RuntimeNewObject(RuntimeLookupClass(VQ_STR(kObject)));
  WindowAddControl(w, VQ_STR(kHelper), helper);
  RuntimeUnlockObject(helper);
  /* Creating the pane runs its own CreateControls, so Inner is in place before the pane joins the
     window. */
  struct Object* pane = RuntimeNewObject(gPaneClass);
  Set(pane, "Left", 230);
  Set(pane, "Top", 10);
  WindowAddControl(w, VQ_STR(kPane), pane);
  RuntimeUnlockObject(pane);
}
static void OnAddMenuHandlers(struct Object* w, struct Object* source) {
  printf("%s AddMenuHandlers from %s\n", ClassOf(w), ClassOf(source));
}
static void OnSetupBindings(struct Object* w) { Log("SetupBindings", w); }
static void OnOpen(struct Object* w) { Log("Open", w); }
static void OnClose(struct Object* w) { Log("Close", w); }
/* A nonzero answer cancels the close and 0 allows it. The answer comes from gCancel, so a test can
   change it between two closes. */
static int OnCancelClose(struct Object* w, int quitting) {
  printf("%s CancelClose(%d) answers %d\n", ClassOf(w), quitting, gCancel);
  return gCancel;
}

/* Events of the container. */
static void OnPaneCreateControls(struct Object* p) {
  Log("CreateControls", p);
  /* Inner is the pane's first control; EntryPoints reads it back as control 0. */
  struct Object* inner = NewProbe(VQ_STR(kInner), 5, 5, 60, 20);
  WindowAddControl(p, VQ_STR(kInner), inner);
  RuntimeUnlockObject(inner);
}
static int OnPaneCancelClose(struct Object* p, int quitting) {
  printf("%s CancelClose(%d) answers %d\n", ClassOf(p), quitting, gPaneCancel);
  return gPaneCancel;
}

/* Valid indexes run from 0 to ControlCount - 1, so ControlCount itself is the first one out of
   range. The lines after the lookup are reached only if it raises nothing. */
static int ControlPastTheEnd(struct Object* w) {
  struct Object* c = windowControl(w, Get(w, "ControlCount"));
  RuntimeUnlockObject(c);
  return 0;
}

static void CreationAndClosing(struct Class* designed) {
  printf("-- creation\n");
  struct Object* w = NewDesigned(designed);
  printf("-- registered\n");
  PrintControlKeys("keys", w);
  printf("ControlCount %d, Control(0) %s, Control(3) %s\n", Get(w, "ControlCount"), NameOf(windowControl(w, 0)),
         NameOf(windowControl(w, 3)));
  /* Guard answers 9000 when the call raised an exception, and gCaught then holds the exception
     object. */
  int result = Guard(ControlPastTheEnd, w);
  printf("Control(ControlCount): %s %s\n", result == 9000 ? "caught" : "returned", gCaught ? ClassOf(gCaught) : "");
  RuntimeUnlockObject(gCaught);
  /* Cleared after the release, because KeepCaught releases whatever is still stored here. */
  gCaught = 0;
  RuntimeUnlockObject(windowControl(w, 0));
  RuntimeUnlockObject(windowControl(w, 3));

  printf("-- added while running\n");
  /* Both controls have the same name and neither is given an Index here, so the two values printed
     below come from the registration. */
  struct Object* n0 = NewProbe(VQ_STR(kN), 10, 120, 40, 20);
  struct Object* n1 = NewProbe(VQ_STR(kN), 60, 120, 40, 20);
  WindowAddControl(w, VQ_STR(kN), n0);
  WindowAddControl(w, VQ_STR(kN), n1);
  printf("N Indexes %d and %d\n", Get(n0, "Index"), Get(n1, "Index"));
  struct Object* group = windowControl(w, 2);
  struct Object* child = NewProbe(VQ_STR(kChild), 110, 20, 30, 20);
  FIELD(child, 48, struct Object*) = group; /* made inside the group, of the group's own class */
  WindowAddControl(w, VQ_STR(kChild), child);
  /* The getter can answer nil, which is why the name is read only after a test. */
  struct Object* parent = ControlParentGetter(child, 0);
  printf("Child made inside Group: its parent now %s\n", parent ? NameOf(parent) : "none");
  RuntimeUnlockObject(parent);
  RuntimeUnlockObject(group);
  PrintControlKeys("keys", w);

  printf("-- closing\n");
  gCancel = 0;
  /* The window itself agrees to close and only the container objects. That is enough to keep the
     window and its controls open. */
  gPaneCancel = 1;
  RuntimeCloseWindow(w);
  struct Object* button = windowControl(w, 0);
  /* The pointer at offset 60 is the native window, so a nonzero value there counts as open. */
  printf("after a cancelled close: open %d, Button has a pane %d\n", FIELD(w, 60, void*) != 0, Get(button, "HasPane"));
  /* Now both agree and the second call goes through. The reference to the Button is kept across
     it, so its pane can be asked for afterwards. */
  gPaneCancel = 0;
  RuntimeCloseWindow(w);
  printf("after the close: open %d, Button has a pane %d\n", FIELD(w, 60, void*) != 0, Get(button, "HasPane"));
  RuntimeUnlockObject(button);
  RuntimeUnlockObject(n0);
  RuntimeUnlockObject(n1);
  RuntimeUnlockObject(child);
  RuntimeUnlockObject(w);
}

/* Implicit instances. */
static void ImplicitInstances(struct Class* implicit) {
  printf("-- implicit instances\n");
  /* Looking the name up before any instance exists shows that the lookup alone creates none: nil
     is the expected answer. */
  struct Object* none = RuntimeGetImplicitWindow(VQ_STR(kImplicit));
  printf("first use: %s\n", none ? "an object" : "nil");
  struct Object* w = NewDesigned(implicit);
  /* The lower-case spelling checks that the name is found whatever its case. */
  struct Object* found = RuntimeGetImplicitWindow(VQ_STR(kImplicitLower));
  printf("after creation: %s\n", found == w ? "the new object" : "something else");
  RuntimeUnlockObject(found);
  RuntimeCloseWindow(w);
  /* The local reference still keeps the object alive at this point, so a nil answer is due to the
     close and not to the object's end. */
  found = RuntimeGetImplicitWindow(VQ_STR(kImplicit));
  printf("after its close: %s\n", found ? "an object" : "nil");
  RuntimeUnlockObject(w);
}

/* The ticker acts on the modal window, once. */
static void OnTick(struct Object* timer) {
  /* The timer is switched off before it acts, so it cannot fire again while the close or hide is
     under way. */
  timerModeSetter(timer, 0, 0);
  if (gTickAction == 0) {
    printf("tick: Close\n");
    RuntimeCloseWindow(gTarget);
  } else if (gTickAction == 1) {
    printf("tick: Hide\n");
    RuntimeHideWindow(gTarget);
  }
  fflush(0);
}

/* Reads nothing of the target yet: gTarget and gTickAction have to be right by the time the timer
   fires. The period is set before the mode that starts the timer. The caller owns the result and
   holds it until the modal run is over. */
static struct Object* Ticker(int milliseconds) {
  struct Object* t = RuntimeNewObject(gTicker);
  timerPeriodSetter(t, 0, milliseconds);
  timerModeSetter(t, 0, 1);
  return t;
}

/* A timer whose handler runs a modal window from inside the DoEvents below. */
static void OnNestedTick(struct Object* timer) {
  /* Switching off first is essential here: ShowModal below handles events inside this handler, and
     a timer still running could enter it a second time. */
  timerModeSetter(timer, 0, 0);
  gTickAction = 1;
  /* Armed before ShowModal, which does not return until the window is hidden. With the outer
     period of 50 and this one of 100, the run ends about 150 milliseconds after the outer timer
     started. */
  struct Object* hider = Ticker(100);
  printf("nested: ShowModal\n");
  RuntimeShowModal(gTarget);
  printf("nested: ShowModal returned, visible %d\n", Get(gTarget, "Visible"));
  RuntimeUnlockObject(hider);
  /* Set last, so the waiting loop ends only when the nested run has fully returned. */
  gNestedDone = 1;
}

static void ModalRuns(struct Class* modal) {
  printf("-- modal runs\n");
  gTarget = NewDesigned(modal);
  gTickAction = 0;
  /* The timer closes the window after about 100 milliseconds, so this first run should come back
     with the window no longer open. */
  struct Object* t = Ticker(100);
  RuntimeShowModal(gTarget);
  printf("ShowModal returned: open %d\n", FIELD(gTarget, 60, void*) != 0);
  RuntimeUnlockObject(t);
  /* Showing it again makes a new native window; Hide ends the run. */
  gTickAction = 1;
  t = Ticker(100);
  RuntimeShowModal(gTarget);
  /* Hiding ends the run but keeps the native window, so open and visible are expected to differ
     here: 1 and 0. */
  printf("ShowModal returned: open %d, visible %d\n", FIELD(gTarget, 60, void*) != 0, Get(gTarget, "Visible"));
  RuntimeUnlockObject(t);

  /* A second subclass of Timer, made under the same name. Its handler goes into its own event
     table, so gTicker keeps OnTick, which the nested handler needs for its hider. */
  struct Class* nestedTicker = VQSubclass(RuntimeLookupClass(VQ_STR(kTimer)), VQ_STR(kTicker));
  nestedTicker->events[0].vector = OnNestedTick;
  struct Object* nested = RuntimeNewObject(nestedTicker);
  timerPeriodSetter(nested, 0, 50);
  timerModeSetter(nested, 0, 1);
  /* The number of rounds is limited, so a nested run that never ends is reported as 0 and does not
     hang this loop. */
  for (int i = 0; i < 1000 && !gNestedDone; ++i) DoEvents(1);
  printf("nested run over: %d\n", gNestedDone);
  RuntimeUnlockObject(nested);

  /* No timer is armed for this call. With a nil parent it has to return by itself, or nothing here
     would end the run. */
  RuntimeShowModalWithinWindow(gTarget, 0);
  printf("ShowModalWithin(nil) returned at once: visible %d\n", Get(gTarget, "Visible"));
  RuntimeCloseWindow(gTarget);
  RuntimeUnlockObject(gTarget);
  gTarget = 0;
}

/* Entry points with nil, and on a container that has no native window. */
static void EntryPoints(void) {
  printf("-- entry points\n");
  /* Each call gets nil and has to return without effect; reaching the print below is the result. */
  RuntimeShowWindow(0);
  RuntimeHideWindow(0);
  RuntimeCloseWindow(0);
  RuntimeShowModal(0);
  printf("nil: nothing happened\n");
  struct Object* pane = RuntimeNewObject(gPaneClass);
  /* Borrowed from the pane and not released. A container without a native window passes Show and
     Hide on to this control, so its byte at offset 72 shows the effect. */
  struct Object* embedding = FIELD(pane, 180, struct Object*);
  RuntimeHideWindow(pane);
  printf("Hide: embedding control Visible %d\n", FIELD(embedding, 72, unsigned char));
  RuntimeShowWindow(pane);
  printf("Show: embedding control Visible %d\n", FIELD(embedding, 72, unsigned char));
  printf("Left %d and Top %d of a container never embedded\n", Get(pane, "Left"), Get(pane, "Top"));
  /* Gives the container a native window of its own, after which its controls can have panes. */
  RuntimeShowAsWindow(pane);
  printf("ShowAsWindow: native window %d, Inner has a pane %d\n", FIELD(pane, 60, void*) != 0,
         Get(windowControl(pane, 0), "HasPane"));
  RuntimeUnlockObject(windowControl(pane, 0));
  /* Goes through because CreationAndClosing left gPaneCancel at 0; with 1 the pane would refuse
     and stay open. */
  RuntimeCloseWindow(pane);
  RuntimeUnlockObject(pane);
}

/* Values read and set before the native window exists, from Layout. */
static void OnEarlyLayout(struct Object* w) {
  printf("-- before the native window\n");
  fflush(0);
  /* Layout runs before the native window is made, so these values can only be kept in the object.
     Reading them back at once checks that. */
  Set(w, "Left", 50);
  Set(w, "Top", 60);
  Set(w, "Width", 300);
  Set(w, "Height", 200);
  printf("Left %d Top %d Width %d Height %d\n", Get(w, "Left"), Get(w, "Top"), Get(w, "Width"), Get(w, "Height"));
  fflush(0);
  /* The three handles are read while there is nothing native behind them. Drawing reads Handle
     again after creation, for comparison. */
  printf("MacWindowPtr %d WinHWND %d Handle %d DockItem %s\n", Get(w, "MacWindowPtr"), Get(w, "WinHWND"),
         Get(w, "Handle"), WindowDockItemGetter(w, 0) ? "an object" : "nil");
  fflush(0);
  /* The colour also serves DrawInto later: it is what shows wherever the Paint handler draws
     nothing. */
  Set(w, "BackColor", 0x00FF00);
  Set(w, "HasBackColor", 1);
  printf("HasBackColor %d BackColor %06X\n", Get(w, "HasBackColor"), Get(w, "BackColor"));
  fflush(0);
  FIELD(w, 52, char) = 1;
}

/* Fills the pixels from 10 to 29 in both directions. The pixel checks in Drawing are chosen around
   this square. */
static void OnPaintBlack(struct Object* w, struct Object* g) { RuntimeGraphicsFillRect(g, 10, 10, 20, 20); }

static void Drawing(struct Class* early) {
  struct Object* w = NewDesigned(early);
  printf("after creation: Handle set %d\n", Get(w, "Handle") != 0);
  fflush(0);
  /* Lets the new window handle its pending events before it is drawn into a picture. */
  for (int i = 0; i < 50; ++i) DoEvents(1);
  printf("-- DrawInto\n");
  fflush(0);
  struct Object* picture = newPicture(100, 100, 32);
  struct Object* g = pictureGraphicsGetter(picture, 0);
  formDrawInto(w, g, 0, 0, 0);
  /* The pixel (15, 15) lies inside the square from 10 to 29 and (60, 60) outside it, so the first
     shows the fill and the second the background. */
  printf("pixel (15, 15) %06X, (60, 60) %06X\n", graphicsPixelGetter(g, 15, 15), graphicsPixelGetter(g, 60, 60));
  fflush(0);
  RuntimeUnlockObject(g);
  RuntimeUnlockObject(picture);
  /* A fresh picture, so nothing from the first drawing can be mistaken for the second. */
  picture = newPicture(100, 100, 32);
  g = pictureGraphicsGetter(picture, 0);
  /* The offset moves the square to the pixels 30 to 49, so (35, 35) is inside it. The pixel (15,
     15) now lies above and left of the drawn window and should be untouched. */
  formDrawInto(w, g, 20, 20, 0);
  printf("drawn at (20, 20): pixel (15, 15) %06X, (35, 35) %06X\n", graphicsPixelGetter(g, 15, 15),
         graphicsPixelGetter(g, 35, 35));
  fflush(0);
  RuntimeUnlockObject(g);
  RuntimeUnlockObject(picture);

  printf("-- Graphics across a close\n");

  fflush(0);
  /* This reference is held until after the window has been reopened, which the comparison further
     down depends on. */
  struct Object* kept = windowGraphicsGetter(w, 0);
  struct Object* again = windowGraphicsGetter(w, 0);
  printf("read twice: %s\n", kept == again ? "the same object" : "two objects");
  fflush(0);
  RuntimeUnlockObject(again);
  RuntimeCloseWindow(w);
  /* The window behind this Graphics is gone; the call has to return without drawing. */
  RuntimeGraphicsFillRect(kept, 0, 0, 10, 10);
  printf("the kept Graphics drew nothing after the close\n");
  fflush(0);
  gTarget = w;
  /* Hide is chosen over Close so that the reopened native window is still there when its Graphics
     is read. */
  gTickAction = 1;
  struct Object* t = Ticker(300);
  RuntimeShowModal(w);
  RuntimeUnlockObject(t);
  /* Because the old object is still referenced, its address cannot have been reused, so a
     different pointer really means a new object. */
  struct Object* fresh = windowGraphicsGetter(w, 0);
  printf("after reopening: %s\n", fresh && fresh != kept ? "a new object" : "the old one");
  fflush(0);
  RuntimeUnlockObject(fresh);
  RuntimeUnlockObject(kept);
  RuntimeCloseWindow(w);
  RuntimeUnlockObject(w);
  gTarget = 0;
}

static void MDIWindow(void) {
  printf("-- MDIWindow\n");
  struct Object* m = RuntimeNewObject(RuntimeLookupClass(VQ_STR(kMDIWindow)));
  MDIWindowTitleSetter(m, 0, VQ_STR(kAnyText));
  stringStorage* title = MDIWindowTitleGetter(m, 0);
  /* A nil string stands for the empty one, so it is tested before its text is read. */
  printf("Title \"%s\"\n", title ? VQ_TEXT(title) : "");
  Set(m, "Width", 300);
  Set(m, "Left", 50);
  printf("Left %d Width %d\n", Get(m, "Left"), Get(m, "Width"));
  /* Values outside the usual range: one is negative and 70000 does not fit into 16 bits, so the
     printed line shows whether they are clamped, cut or kept. MinHeight and Visible are not set
     here and show their defaults. */
  Set(m, "MinWidth", -5);
  Set(m, "MaxHeight", 70000);
  printf("MinWidth %d MaxHeight %d MinHeight %d Visible %d\n", Get(m, "MinWidth"), Get(m, "MaxHeight"),
         Get(m, "MinHeight"), Get(m, "Visible"));
  RuntimeUnlockObject(m);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  RuntimeRegisterAppObject(0);
  struct Class* window = RuntimeLookupClass(VQ_STR(kWindow));
  /* Printed from the class record before any subclass is made, so a change in the layout of the
     class shows up in the first lines. */
  printf("Window: %d properties, %d events, instance size %d\n", window->propertyCount, window->eventCount,
         window->instanceSize);
  struct Class* container = RuntimeLookupClass(VQ_STR(kContainerControl));
  printf("ContainerControl: %d properties, %d events\n", container->propertyCount, container->eventCount);

  gProbe = VQSubclass(RuntimeLookupClass(VQ_STR(kTestControl)), VQ_STR(kProbe));
  Handle(gProbe, "Open", OnControlOpen);
  Handle(gProbe, "Close", OnControlClose);
  gTicker = VQSubclass(RuntimeLookupClass(VQ_STR(kTimer)), VQ_STR(kTicker));
  /* The timer's event is set by its position in the table, slot 0, and not by name. */
  gTicker->events[0].vector = OnTick;

  gPaneClass = VQSubclass(container, VQ_STR(kPane));
  Handle(gPaneClass, "Layout", OnLayout);
  Handle(gPaneClass, "CreateControls", OnPaneCreateControls);
  Handle(gPaneClass, "AddMenuHandlers", OnAddMenuHandlers);
  Handle(gPaneClass, "Open", OnOpen);
  Handle(gPaneClass, "Close", OnClose);
  Handle(gPaneClass, "CancelClose", OnPaneCancelClose);

  struct Class* designed = VQSubclass(window, VQ_STR(kDesigned));
  Handle(designed, "Layout", OnLayout);
  Handle(designed, "CreateControls", OnCreateControls);
  Handle(designed, "AddMenuHandlers", OnAddMenuHandlers);
  Handle(designed, "SetupBindings", OnSetupBindings);
  Handle(designed, "Open", OnOpen);
  Handle(designed, "Close", OnClose);
  Handle(designed, "CancelClose", OnCancelClose);
  CreationAndClosing(designed);

  /* No handlers are attached, so this part depends only on the class name and the life of the
     instance. */
  ImplicitInstances(VQSubclass(window, VQ_STR(kImplicit)));

  /* Only Layout is handled. There is no CancelClose handler to refuse, so the timer's close always
     ends the modal run. */
  struct Class* modal = VQSubclass(window, VQ_STR(kModal));
  Handle(modal, "Layout", OnLayout);
  ModalRuns(modal);

  EntryPoints();

  /* Its Layout handler does the tests that need the time before the native window; its Paint
     handler supplies the square that Drawing looks for. */
  struct Class* early = VQSubclass(window, VQ_STR(kEarly));
  Handle(early, "Layout", OnEarlyLayout);
  Handle(early, "Paint", OnPaintBlack);
  Drawing(early);

  MDIWindow();
  fflush(0);
  return 0;
}
