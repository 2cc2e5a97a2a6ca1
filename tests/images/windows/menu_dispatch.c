/* The road of a chosen menu item and the menu-enabling pass, with menu handlers
   on the application, a window and a focused control: the order of the
   handlers, what a True answer stops, when the enabling pass runs, auto-enable
   and EnableMenu, the front window's menu bar against the application's,
   RuntimeMenuReference, and the standard Quit item with and without an Action. */
#include "windows_image.h"

/* Builds one menu bar, shares it between the application and a window, and sends chosen items
   through the window's DispatchMenuItem. Handlers sit on three levels, the focused control, the
   window and the application, and are tied to items by name; some items also carry an Action of
   their own. Each handler prints a line and answers True or False, so the output shows how far an
   item travelled. The enabling pass is run once before there is a window and again with the window
   in front, since the set of reachable handlers differs. */
extern void ApplicationAddMenuHandler(struct Object* app, stringStorage* name, void* handler);
extern void AppMenuBarSetter(struct Object* app, int parameter, struct Object* value);
extern void ControlAddMenuHandler(struct Object* control, stringStorage* name, void* handler);
extern void RuntimeSetFocus(struct Object* control);
extern void RuntimeMenuItemTextSetter(struct Object* item, int parameter, stringStorage* value);
extern void RuntimeMenuItemNameSetter(struct Object* item, int parameter, stringStorage* value);
extern void RuntimeMenuItemIndexSetter(struct Object* item, int parameter, int value);
extern int RuntimeMenuItemEnabledGetter(struct Object* item, int parameter);
extern void RuntimeMenuItemEnabledSetter(struct Object* item, int parameter, int value);
extern void RuntimeMenuItemAutoEnableSetter(struct Object* item, int parameter, int value);
extern void RuntimeMenuItemAppend(struct Object* item, struct Object* child);
extern void enableMenuItems(void);
extern struct Object* RuntimeMenuReference(stringStorage* name);

VQ_STRING(kApplication, "Application");
VQ_STRING(kApp, "MenuApp");
VQ_STRING(kMenuItem, "MenuItem");
VQ_STRING(kMenuBar, "MenuBar");
VQ_STRING(kQuitMenuItem, "QuitMenuItem");
VQ_STRING(kStayItem, "StayQuitItem");
VQ_STRING(kActionItem, "ActionItem");
VQ_STRING(kFalseItem, "FalseItem");
VQ_STRING(kTestControl, "TestControl");
VQ_STRING(kTestWindow, "TestWindow");
VQ_STRING(kWindowClass, "MenuWindow");
VQ_STRING(kTitle, "Menus");
VQ_STRING(kFile, "File");
VQ_STRING(kCtl, "Ctl");
VQ_STRING(kBoth, "Both");
VQ_STRING(kAppOnly, "AppOnly");
VQ_STRING(kActionOnly, "ActionOnly");
VQ_STRING(kManual, "Manual");
VQ_STRING(kQuit, "Quit");
VQ_STRING(kField, "Field");

static struct Class* gWindowClass;
static struct Object* gApp;
/* Counted by the application's EnableMenuItems handler alone. It is set to 0 before a dispatch so
   that the number printed afterwards belongs to that dispatch. */
static int gEnablePasses;

/* One string serves as both the visible text and the name that handlers and RuntimeMenuReference
   look up. With a nil parent the item stays outside any menu. */
static struct Object* NewItem(struct Class* cls, stringStorage* name, struct Object* parent) {
  struct Object* item = RuntimeNewObject(cls);
  RuntimeMenuItemTextSetter(item, 0, name);
  RuntimeMenuItemNameSetter(item, 0, name);
  if (parent) RuntimeMenuItemAppend(parent, item);
  return item;
}

/* Answers False, so the same choice goes on to the window's handler for Ctl. The index argument is
   the item's Index, 3 here. */
static int ControlCtl(struct Object* c, int index) {
  printf("control handler Ctl(%d)\n", index);
  return 0;
}
static int WindowCtl(struct Object* w, int index) {
  printf("window handler Ctl(%d)\n", index);
  return 1;
}
/* Answers True to end the search at the window. The application has a handler for the same name,
   whose line would appear if the search went on. */
static int WindowBoth(struct Object* w, int index) {
  Say("window handler Both answers True");
  return 1;
}
static int AppBoth(struct Object* app, int index) {
  Say("application handler Both");
  return 1;
}
/* Answers False although it handled the item, which keeps "a handler was found" apart from "a
   handler answered True" in the result of Dispatch. */
static int AppOnly(struct Object* app, int index) {
  Say("application handler AppOnly");
  return 0;
}
static int ActionFalse(struct Object* item) {
  Say("Action answers False");
  return 0;
}
static int ActionBoth(struct Object* item) {
  Say("Action of Both");
  return 1;
}
static int StayAction(struct Object* item) {
  Say("QuitMenuItem Action answers True");
  return 1;
}
/* Does by hand what the automatic enabling leaves undone for an item whose AutoEnable is off. */
static void EnableManual(struct Object* item) { RuntimeMenuItemEnabledSetter(item, 0, 1); }
/* Counts instead of printing, so a pass started from within a dispatch does not break up the
   handler lines. */
static void OnAppEnableMenuItems(struct Object* app) { ++gEnablePasses; }
static void OnWindowEnableMenuItems(struct Object* w) { Say("window EnableMenuItems"); }

/* The method is looked up in the class table by name and called through a cast pointer, so the
   cast has to match its real signature. */
static int Dispatch(struct Object* w, struct Object* item) {
  return ((int (*)(struct Object*, struct Object*))MethodCode(gWindowClass, "DispatchMenuItem"))(w, item);
}

static void Enabled(const char* label, struct Object* item) {
  printf("%s enabled: %d\n", label, RuntimeMenuItemEnabledGetter(item, 0));
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* appClass = VQSubclass(RuntimeLookupClass(VQ_STR(kApplication)), VQ_STR(kApp));
  Handle(appClass, "EnableMenuItems", OnAppEnableMenuItems);
  struct Class* itemClass = RuntimeLookupClass(VQ_STR(kMenuItem));
  struct Class* actionClass = VQSubclass(itemClass, VQ_STR(kActionItem));
  Handle(actionClass, "Action", ActionBoth);
  struct Class* falseClass = VQSubclass(itemClass, VQ_STR(kFalseItem));
  Handle(falseClass, "Action", ActionFalse);
  struct Class* quitClass = RuntimeLookupClass(VQ_STR(kQuitMenuItem));
  struct Class* stayClass = VQSubclass(quitClass, VQ_STR(kStayItem));
  /* The subclass implements QuitMenuItem's own Action, the last event of its table. */
  stayClass->events[stayClass->eventCount - 1].vector = StayAction;
  /* The window's EnableMenuItems is handled as well, but it prints, so its lines show where in the
     output a pass ran. */
  gWindowClass = VQSubclass(RuntimeLookupClass(VQ_STR(kTestWindow)), VQ_STR(kWindowClass));
  Handle(gWindowClass, "EnableMenuItems", OnWindowEnableMenuItems);
  gApp = RuntimeNewObject(appClass);
  /* The application object has to be registered before the first enabling pass, which calls its
     EnableMenuItems handler and looks for its menu handlers. */
  RuntimeRegisterAppObject(gApp);
  ApplicationAddMenuHandler(gApp, VQ_STR(kBoth), AppBoth);
  ApplicationAddMenuHandler(gApp, VQ_STR(kAppOnly), AppOnly);

  struct Object* bar = RuntimeNewObject(RuntimeLookupClass(VQ_STR(kMenuBar)));
  struct Object* file = NewItem(itemClass, VQ_STR(kFile), bar);
  struct Object* ctl = NewItem(itemClass, VQ_STR(kCtl), file);
  /* A nonzero Index makes it visible that the handlers receive the item's own value: both should
     print Ctl(3). */
  RuntimeMenuItemIndexSetter(ctl, 0, 3);
  struct Object* both = NewItem(actionClass, VQ_STR(kBoth), file);
  struct Object* appOnly = NewItem(itemClass, VQ_STR(kAppOnly), file);
  struct Object* actionOnly = NewItem(falseClass, VQ_STR(kActionOnly), file);
  struct Object* manual = NewItem(itemClass, VQ_STR(kManual), file);
  RuntimeMenuItemAutoEnableSetter(manual, 0, 0);
  struct Object* stay = NewItem(stayClass, VQ_STR(kQuit), file);
  /* This item hangs on no menu. Dispatch is given the object itself, so it needs no place in the
     bar. */
  struct Object* quit = NewItem(quitClass, VQ_STR(kQuit), 0);

  /* No language window in front: the application's bar and its EnableMenuItems. */
  AppMenuBarSetter(gApp, 0, bar);
  printf("reference without window: %s\n", RuntimeMenuReference(VQ_STR(kBoth)) ? "item" : "nil");
  enableMenuItems();
  printf("application EnableMenuItems: %d\n", gEnablePasses);
  /* AppOnly has a handler on the application. Ctl has none yet, because its handlers are added to
     the window and the field further down, so the two lines compare an item with a handler and one
     without. */
  Enabled("AppOnly", appOnly);
  Enabled("Ctl", ctl);

  struct Object* w = NewTestWindow(gWindowClass, VQ_STR(kTitle), 100, 100, 300, 200);
  FIELD(w, 148, struct Object*) = bar;
  /* The store above writes the pointer straight into the window and counts nothing, so the
     window's reference to the bar is added by hand. */
  RuntimeLockObject(bar);
  struct Object* field = RuntimeNewObject(RuntimeLookupClass(VQ_STR(kTestControl)));
  stringSetter(field, 60, VQ_STR(kField));
  Set(field, "Visible", 1);
  Set(field, "Enabled", 1);
  Set(field, "WidgetKind", 1);
  Set(field, "Width", 80);
  Set(field, "Height", 30);
  AddControl(w, field);
  ((void (*)(struct Object*, stringStorage*, void*))MethodCode(gWindowClass, "AddMenuHandler"))(w, VQ_STR(kCtl),
                                                                                              WindowCtl);
  ((void (*)(struct Object*, stringStorage*, void*))MethodCode(gWindowClass, "AddMenuHandler"))(w, VQ_STR(kBoth),
                                                                                              WindowBoth);
  ControlAddMenuHandler(field, VQ_STR(kCtl), ControlCtl);
  CallMethod(w, "Show");
  DoEvents(20);
  /* The focus is set after Show and a round of events, when the field has a window on screen to
     take it. Without the focus its handler for Ctl would not be the first one asked. */
  RuntimeSetFocus(field);
  DoEvents(5);

  Say("-- the enabling pass with the window in front");
  gEnablePasses = 0;
  enableMenuItems();
  Enabled("File", file);
  Enabled("Ctl", ctl);
  Enabled("AppOnly", appOnly);
  Enabled("ActionOnly", actionOnly);
  Enabled("Manual", manual);
  /* The handler goes on the base MenuItem class for a single pass, so that Manual can be compared
     with and without it. It is taken off again below, before the dispatches start. */
  Handle(itemClass, "EnableMenu", EnableManual);
  enableMenuItems();
  Enabled("Manual with EnableMenu", manual);
  Handle(itemClass, "EnableMenu", 0);
  /* The reference is compared while it is still held and released afterwards. */
  struct Object* reference = RuntimeMenuReference(VQ_STR(kAppOnly));
  printf("reference in front window: %s\n", reference == appOnly ? "AppOnly" : "other");
  RuntimeUnlockObject(reference);

  Say("-- Ctl: the focused control first, with the Index");
  printf("found: %d\n", Dispatch(w, ctl));
  Say("-- Both: the window answers True");
  gEnablePasses = 0;
  int found = Dispatch(w, both);
  printf("found: %d, enabling passes: %d\n", found, gEnablePasses);
  Say("-- ActionOnly: Action answers False, nothing else");
  gEnablePasses = 0;
  found = Dispatch(w, actionOnly);
  printf("found: %d, enabling passes: %d\n", found, gEnablePasses);
  Say("-- AppOnly");
  printf("found: %d\n", Dispatch(w, appOnly));
  Say("-- Manual: no handler anywhere");
  /* Manual has no Action and no handler under its name on the control, the window or the
     application, so the search runs through to its end. */
  printf("found: %d\n", Dispatch(w, manual));
  Say("-- Quit items");
  /* StayAction answers True, which keeps the standard quitting from happening; the run goes on to
     the next item. */
  printf("found: %d\n", Dispatch(w, stay));
  Say("quitting");
  /* This one has no Action of its own, so the standard behaviour applies. The window's state is
     printed instead of the dispatch result. */
  Dispatch(w, quit);
  printf("window open after Quit: %d\n", CallMethod(w, "IsOpen"));
  return RuntimeExit();
}
