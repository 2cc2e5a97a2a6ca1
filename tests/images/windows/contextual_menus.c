/* Contextual menus through embedded containers, driven by a user's right
   clicks (xdotool, see drive_contextual.sh). A window holds a Frame control
   with a Card container embedded in it, and a Side container embedded in the
   window itself; each container holds a Label. Every object's
   ConstructContextualMenu adds an item of its own and a separator, and its
   ContextualMenuAction answers True only for its own item, so the output
   shows which handlers ran in which order with which coordinates, which
   handler the chosen item reached, and that the trailing separator is gone.
   A key q closes the window and the application quits. */
#include "windows_image.h"

extern void WindowAddControl(struct Object* w, stringStorage* name, struct Object* o);
extern struct Object* WindowGetObject(struct Object* w, int index);
extern void EmbedWithin(struct Object* t, struct Object* w, int left, int top, int width, int height);
extern void EmbedWithinControl(struct Object* t, struct Object* control, int left, int top, int width, int height);
extern void RuntimeMenuItemTextSetter(struct Object* item, int parameter, stringStorage* value);
extern stringStorage* RuntimeMenuItemTextGetter(struct Object* item, int parameter);
extern void RuntimeMenuItemAppend(struct Object* item, struct Object* child);
extern struct Object* RuntimeMenuItemItem(struct Object* item, int index);
extern int RuntimeMenuItemCount(struct Object* item);

VQ_STRING(kWindow, "Window");
VQ_STRING(kContainerControl, "ContainerControl");
VQ_STRING(kTestControl, "TestControl");
VQ_STRING(kMenuItem, "MenuItem");
VQ_STRING(kHost, "Host");
VQ_STRING(kCard, "Card");
VQ_STRING(kSide, "Side");
VQ_STRING(kProbe, "Probe");
VQ_STRING(kFrame, "Frame");
VQ_STRING(kLabel, "Label");
VQ_STRING(kTitle, "Contextual");
VQ_STRING(kSeparator, "-");
VQ_STRING(kItemSuffix, " item");

static struct Class* gProbe;
static struct Class* gHostClass;
static struct Class* gMenuItem;
static struct Object* gBase;   /* the base menu of the click being built */
static int gLabelClicks;       /* clicks whose walk started at a Label */
static int gMenuPrinted;

static stringStorage* ClassString(struct Object* o) { return o->cls->name; }
static stringStorage* NameString(struct Object* c) { return FIELD(c, 60, stringStorage*); }

static void Append(struct Object* base, stringStorage* text) {
  struct Object* item = RuntimeNewObject(gMenuItem);
  RuntimeMenuItemTextSetter(item, 0, text);
  RuntimeMenuItemAppend(base, item);
  RuntimeUnlockObject(item);
}

/* Adds "<who> item" and a separator to the base menu. */
static void Fill(stringStorage* who, struct Object* base, int x, int y) {
  printf("%s ConstructContextualMenu %d,%d\n", VQ_TEXT(who), x, y);
  fflush(0);
  gBase = base;
  gMenuPrinted = 0;
  stringStorage* text = RuntimeAddString(who, VQ_STR(kItemSuffix));
  Append(base, text);
  RuntimeUnlockString(text);
  Append(base, VQ_STR(kSeparator));
}

/* The menu as shown, once per click, then whether the item is the handler's own. */
static int Offered(stringStorage* whoString, struct Object* item) {
  const char* who = VQ_TEXT(whoString);
  if (!gMenuPrinted++) {
    printf("menu:");
    for (int i = 0; i < RuntimeMenuItemCount(gBase); ++i) {
      struct Object* child = RuntimeMenuItemItem(gBase, i);
      stringStorage* text = RuntimeMenuItemTextGetter(child, 0);
      printf(" [%s]", VQ_TEXT(text));
      RuntimeUnlockString(text);
      RuntimeUnlockObject(child);
    }
    printf("\n");
  }
  stringStorage* text = RuntimeMenuItemTextGetter(item, 0);
  const char* t = VQ_TEXT(text);
  unsigned long n = strlen(who);
  int own = strncmp(t, who, n) == 0 && t[n] == ' ';
  printf("%s ContextualMenuAction %s answers %s\n", who, t, own ? "True" : "False");
  fflush(0);
  RuntimeUnlockString(text);
  return own;
}

static int ControlConstruct(struct Object* c, struct Object* base, int x, int y) {
  if (VQ_TEXT(NameString(c))[0] == 'L') ++gLabelClicks;
  Fill(NameString(c), base, x, y);
  return 0;
}
static int ControlAction(struct Object* c, struct Object* item) { return Offered(NameString(c), item); }

/* The Card's handler answers True on the second click on its Label: the walk stops there. */
static int WindowConstruct(struct Object* w, struct Object* base, int x, int y) {
  Fill(ClassString(w), base, x, y);
  return VQ_TEXT(ClassString(w))[0] == 'C' && gLabelClicks == 2;
}
static int WindowAction(struct Object* w, struct Object* item) { return Offered(ClassString(w), item); }

static int OnKeyDown(struct Object* w, stringStorage* key) {
  if (VQ_TEXT(key)[0] == 'q') CallMethod(w, "Close");
  return 1;
}

static struct Object* NewProbe(stringStorage* name, int left, int top, int width, int height) {
  return NewControl(gProbe, name, left, top, width, height);
}

/* The window 500 x 300 with the Frame at (20, 20). */
static void OnHostLayout(struct Object* w) {
  SetWindowBounds(w, 100, 100, 500, 300);
  stringSetter(w, 92, VQ_STR(kTitle));
  FIELD(w, 52, char) = 1;
}
static void OnHostCreateControls(struct Object* w) {
  struct Object* frame = NewProbe(VQ_STR(kFrame), 20, 20, 260, 220);
  WindowAddControl(w, VQ_STR(kFrame), frame);
  RuntimeUnlockObject(frame);
}

/* A container 200 x 120 holding a Label at (10, 10). */
static void OnContainerLayout(struct Object* t) { SetWindowBounds(t, 0, 0, 200, 120); }
static void OnContainerCreateControls(struct Object* t) {
  struct Object* label = NewProbe(VQ_STR(kLabel), 10, 10, 80, 30);
  WindowAddControl(t, VQ_STR(kLabel), label);
  RuntimeUnlockObject(label);
}

static struct Class* ContainerClass(struct Class* base, stringStorage* name) {
  struct Class* cls = VQSubclass(base, name);
  Handle(cls, "Layout", OnContainerLayout);
  Handle(cls, "CreateControls", OnContainerCreateControls);
  Handle(cls, "ConstructContextualMenu", WindowConstruct);
  Handle(cls, "ContextualMenuAction", WindowAction);
  return cls;
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  RuntimeRegisterAppObject(0);
  gMenuItem = RuntimeLookupClass(VQ_STR(kMenuItem));
  gProbe = VQSubclass(RuntimeLookupClass(VQ_STR(kTestControl)), VQ_STR(kProbe));
  Handle(gProbe, "ConstructContextualMenu", ControlConstruct);
  Handle(gProbe, "ContextualMenuAction", ControlAction);
  gHostClass = VQSubclass(RuntimeLookupClass(VQ_STR(kWindow)), VQ_STR(kHost));
  Handle(gHostClass, "Layout", OnHostLayout);
  Handle(gHostClass, "CreateControls", OnHostCreateControls);
  Handle(gHostClass, "ConstructContextualMenu", WindowConstruct);
  Handle(gHostClass, "ContextualMenuAction", WindowAction);
  Handle(gHostClass, "KeyDown", OnKeyDown);
  struct Class* container = RuntimeLookupClass(VQ_STR(kContainerControl));
  struct Class* card = ContainerClass(container, VQ_STR(kCard));
  struct Class* side = ContainerClass(container, VQ_STR(kSide));

  struct Object* w = NewDesigned(gHostClass);
  struct Object* frame = WindowGetObject(w, 0);
  /* The Card at (40, 40) in the window, its Label at (50, 50); the Side at (300, 40). */
  struct Object* c = RuntimeNewObject(card);
  EmbedWithinControl(c, frame, 20, 20, -1, -1);
  struct Object* s = RuntimeNewObject(side);
  EmbedWithin(s, w, 300, 40, -1, -1);
  Say("shown");
  RuntimeRun();
  Say("quit");
  RuntimeUnlockObject(s);
  RuntimeUnlockObject(c);
  RuntimeUnlockObject(frame);
  RuntimeUnlockObject(w);
  return RuntimeExit();
}
