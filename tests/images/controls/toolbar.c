/* A toolbar of the real classes at the top of a window, driven by a user
   (xdotool, see drive_toolbar.sh); run once with the tool-item functions and
   once with the older toolbar interface (they hidden). Its items: a push
   button, a plain ToolItem (no widget), a toggle button appended pushed, a
   drop-down button with a menu, a flexible space and a last push button.
   After the first expose the control's Top and Left are 0 and its Height the
   toolbar's. Clicks fire Action with the item (a toggle's Pushed stored
   first); an entry of the drop-down menu fires DropDownMenuAction with the
   button and the MenuItem, also after the button's caption changed; removing
   the plain item and then the toggle leaves the others in order. */
#include "controls_image.h"

VQ_STRING(kToolbar, "Toolbar");
VQ_STRING(kToolItem, "ToolItem");
VQ_STRING(kToolButton, "ToolButton");
VQ_STRING(kMenuItem, "MenuItem");
VQ_STRING(kTestWindow, "TestWindow");
VQ_STRING(kToolbarClass, "LoggingToolbar");
VQ_STRING(kWindowClass, "ToolsWindow");
VQ_STRING(kTitle, "Tools");
VQ_STRING(kBar, "Bar");
VQ_STRING(kOne, "&One");
VQ_STRING(kTwo, "Two");
VQ_STRING(kColour, "Colour");
VQ_STRING(kPaint, "Paint");
VQ_STRING(kThree, "Three");
VQ_STRING(kRed, "Red");
VQ_STRING(kBlue, "Blue");
VQ_STRING(kTip, "the first");

extern void ToolbarAppendItem(struct Object* toolbar, struct Object* item);
extern int ToolbarItemCount(struct Object* toolbar);
extern struct Object* ToolbarGetItem(struct Object* toolbar, int index);
extern void ToolbarRemoveItem(struct Object* toolbar, int index);
extern void RuntimeMenuItemAppend(struct Object* item, struct Object* child);
extern stringStorage* RuntimeMenuItemTextGetter(struct Object* item, int parameter);
extern void RuntimeMenuItemTextSetter(struct Object* item, int parameter, stringStorage* value);

static struct Object* gWindow;
static struct Object* gBar;
static struct Object* gColour;

static const char* Caption(struct Object* item) {
  stringStorage* caption = FIELD(item, 48, stringStorage*);
  return RuntimeObjectIsa(item, RuntimeLookupClass(VQ_STR(kToolButton))) ? (caption ? VQ_TEXT(caption) : "")
                                                                           : "(item)";
}

static void PrintItems(void) {
  printf("items:");
  for (int i = 0; i < ToolbarItemCount(gBar); ++i) {
    struct Object* item = ToolbarGetItem(gBar, i);
    printf(" %s", Caption(item));
    RuntimeUnlockObject(item);
  }
  printf("\n");
  fflush(0);
}

static int gOneClicks;
static void OnAction(struct Object* bar, struct Object* item) {
  printf("Action %s pushed %d\n", Caption(item), Get(item, "Pushed"));
  fflush(0);
  if (Caption(item)[0] != '&') return;
  /* The first button's second click changes the drop-down's caption and
     removes the plain item and the toggle; its third closes the window. */
  if (++gOneClicks == 2) {
    SetText(gColour, "Caption", VQ_STR(kPaint));
    ToolbarRemoveItem(gBar, 1);
    ToolbarRemoveItem(gBar, 1);
    PrintItems();
  } else if (gOneClicks == 3) {
    CallMethod(gWindow, "Close");
  }
}
static void OnDropDown(struct Object* bar, struct Object* item, struct Object* hit) {
  stringStorage* text = RuntimeMenuItemTextGetter(hit, 0);
  printf("DropDownMenuAction %s %s\n", Caption(item), text ? VQ_TEXT(text) : "");
  fflush(0);
  RuntimeUnlockString(text);
}

static struct Object* NewButton(stringStorage* caption, int style) {
  struct Object* b = RuntimeNewObject(RuntimeLookupClass(VQ_STR(kToolButton)));
  SetText(b, "Caption", caption);
  Set(b, "Style", style);
  return b;
}

static void SetObject(struct Object* o, const char* name, struct Object* value) {
  struct Property* p = PropertyOf(o->cls, name);
  ((void (*)(struct Object*, int, struct Object*))p->setter)(o, p->parameter, value);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* bar = ControlSubclass(VQ_STR(kToolbar), VQ_STR(kToolbarClass), 0);
  Handle(bar, "Action", OnAction);
  Handle(bar, "DropDownMenuAction", OnDropDown);
  struct Class* window = VQSubclass(RuntimeLookupClass(VQ_STR(kTestWindow)), VQ_STR(kWindowClass));
  RuntimeRegisterAppObject(0);
  printf("instance sizes %d %d %d\n", RuntimeLookupClass(VQ_STR(kToolbar))->instanceSize,
         RuntimeLookupClass(VQ_STR(kToolItem))->instanceSize, RuntimeLookupClass(VQ_STR(kToolButton))->instanceSize);

  gWindow = NewTestWindow(window, VQ_STR(kTitle), 100, 100, 420, 200);
  gBar = NewControl(bar, VQ_STR(kBar), 10, 50, 300, 30);
  struct Object* items[6];
  items[0] = NewButton(VQ_STR(kOne), 0);
  SetText(items[0], "HelpTag", VQ_STR(kTip));
  items[1] = RuntimeNewObject(RuntimeLookupClass(VQ_STR(kToolItem)));
  items[2] = NewButton(VQ_STR(kTwo), 2);
  Set(items[2], "Pushed", 1);
  items[3] = gColour = NewButton(VQ_STR(kColour), 3);
  items[4] = NewButton(VQ_STR(kTwo), 6);
  SetText(items[4], "Caption", 0);
  items[5] = NewButton(VQ_STR(kThree), 0);
  for (int i = 0; i < 6; ++i) ToolbarAppendItem(gBar, items[i]);
  struct Object* menu = RuntimeNewObject(RuntimeLookupClass(VQ_STR(kMenuItem)));
  stringStorage* names[2] = {VQ_STR(kRed), VQ_STR(kBlue)};
  for (int i = 0; i < 2; ++i) {
    struct Object* entry = RuntimeNewObject(RuntimeLookupClass(VQ_STR(kMenuItem)));
    RuntimeMenuItemTextSetter(entry, 0, names[i]);
    RuntimeMenuItemAppend(menu, entry);
    RuntimeUnlockObject(entry);
  }
  AddControl(gWindow, gBar);
  CallMethod(gWindow, "Show");
  SetObject(gColour, "DropDownMenu", menu);
  DoEvents(30);
  printf("bounds: Top %d Left %d Height above 10: %d; LockLeft %d LockTop %d LockRight %d\n", Get(gBar, "Top"),
         Get(gBar, "Left"), Get(gBar, "Height") > 10, FIELD(gBar, 78, unsigned char), FIELD(gBar, 79, unsigned char),
         FIELD(gBar, 80, unsigned char));
  PrintItems();
  Say("shown");
  RuntimeRun();
  Say("quit");
  RuntimeUnlockObject(gBar);
  for (int i = 0; i < 6; ++i) RuntimeUnlockObject(items[i]);
  RuntimeUnlockObject(menu);
  RuntimeUnlockObject(gWindow);
  return RuntimeExit();
}
