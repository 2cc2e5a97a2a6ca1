/* A designed window with a Listbox, an EditField and a PushButton, driven from
   code one step at a time: rows added, then sorted; a text set in the field;
   the button pushed, whose Action adds the field's text to the list. */
#include "demo.h"

extern void WindowDefaultConstructor(struct Object* w);
extern void WindowAddControl(struct Object* w, stringStorage* name, struct Object* control);
extern int windowControlCountGetter(struct Object* w, int parameter);
extern void RuntimeCloseWindow(struct Object* w);
extern void RuntimeListAddRow(struct Object* list, stringStorage* text);
extern void RuntimeListResort(struct Object* list);
extern stringStorage* RuntimeGetRow(struct Object* list, int row);
extern int listCountGetter(struct Object* list, int parameter);
extern void pushButtonPush(struct Object* button);

VQ_STRING(kWindow, "Window");
VQ_STRING(kDemoWindow, "DemoWindow");
VQ_STRING(kListbox, "Listbox");
VQ_STRING(kEditField, "EditField");
VQ_STRING(kPushButton, "PushButton");
VQ_STRING(kAddButton, "AddButton");
VQ_STRING(kTitle, "Demo");
VQ_STRING(kList, "List");
VQ_STRING(kField, "Field");
VQ_STRING(kAdd, "Add");
VQ_STRING(kPear, "pear");
VQ_STRING(kFig, "fig");
VQ_STRING(kApple, "apple");
VQ_STRING(kCherry, "cherry");
VQ_STRING(kBanana, "banana");

static struct Object* gWindow;
static struct Object* gList;
static struct Object* gField;
static struct Object* gButton;
static int gOpen;

/* The list's rows, comma-separated, after the text. */
static void PrintRows(const char* text) {
  printf("%s", text);
  for (int row = 0; row < listCountGetter(gList, 0); ++row) {
    stringStorage* s = RuntimeGetRow(gList, row);
    printf("%s%s", row ? ", " : " ", StringToCString(s));
    RuntimeUnlockString(s);
  }
  printf(".\n");
  fflush(0);
}

/* The button's Action, as a person's click would run it too. */
static void OnAdd(struct Object* button) {
  stringStorage* text = Get(gField, "Text");
  RuntimeListAddRow(gList, text);
  RuntimeListResort(gList);
  printf("The PushButton, pushed from code, ran its Action: \"%s\" from the EditField joins the Listbox:",
         StringToCString(text));
  RuntimeUnlockString(text);
  PrintRows("");
}

static void OnLayout(struct Object* w) {
  Set(w, "Title", VQ_STR(kTitle));
  Set(w, "Width", NUMBER(320));
  Set(w, "Height", NUMBER(200));
  Set(w, "Visible", NUMBER(1)); /* it opens once made */
}

/* A control of the class, named, placed and sized, added to the window; the
   demo keeps a reference of its own. */
static struct Object* AddControl(struct Object* w, struct Class* cls, stringStorage* name, int left, int top, int width,
                                 int height) {
  struct Object* c = RuntimeNewObject(cls);
  Set(c, "Name", name);
  Set(c, "Visible", NUMBER(1));
  Set(c, "Enabled", NUMBER(1));
  Set(c, "Left", NUMBER(left));
  Set(c, "Top", NUMBER(top));
  Set(c, "Width", NUMBER(width));
  Set(c, "Height", NUMBER(height));
  WindowAddControl(w, name, c);
  return c;
}

/* The controls with the values their design gives them where the class's
   own start differs: rows as high as the text, a white field with a border. */
static void OnCreateControls(struct Object* w) {
  gList = AddControl(w, RuntimeLookupClass(VQ_STR(kListbox)), VQ_STR(kList), 20, 20, 160, 160);
  Set(gList, "DefaultRowHeight", NUMBER(-1));
  gField = AddControl(w, RuntimeLookupClass(VQ_STR(kEditField)), VQ_STR(kField), 200, 20, 100, 26);
  Set(gField, "BackColor", NUMBER(0xFFFFFF));
  Set(gField, "Border", NUMBER(1));
  struct Class* button = VQSubclass(RuntimeLookupClass(VQ_STR(kPushButton)), VQ_STR(kAddButton));
  Handle(button, "Action", OnAdd);
  gButton = AddControl(w, button, VQ_STR(kAdd), 200, 60, 100, 30);
  Set(gButton, "Caption", VQ_STR(kAdd));
}

static void OnOpen(struct Object* w) {
  gOpen = 1;
  printf("The window \"Demo\" opened with %d controls: a Listbox, an EditField and a PushButton.\n",
         windowControlCountGetter(w, 0));
  fflush(0);
}

static void OnClose(struct Object* w) {
  gOpen = 0;
  printf("The window closes.\n");
  fflush(0);
}

void OpenDemoWindow(void) {
  struct Class* window = VQSubclass(RuntimeLookupClass(VQ_STR(kWindow)), VQ_STR(kDemoWindow));
  Handle(window, "Layout", OnLayout);
  Handle(window, "CreateControls", OnCreateControls);
  Handle(window, "Open", OnOpen);
  Handle(window, "Close", OnClose);
  gWindow = RuntimeNewObject(window);
  WindowDefaultConstructor(gWindow);
}

void DriveControls(int step) {
  if (!gOpen) return;
  switch (step) {
    case 0:
      RuntimeListAddRow(gList, VQ_STR(kPear));
      RuntimeListAddRow(gList, VQ_STR(kFig));
      RuntimeListAddRow(gList, VQ_STR(kApple));
      RuntimeListAddRow(gList, VQ_STR(kCherry));
      PrintRows("Rows added to the Listbox from code:");
      break;
    case 1:
      Set(gList, "SortedColumn", NUMBER(0));
      RuntimeListResort(gList);
      PrintRows("The Listbox sorted by its first column:");
      break;
    case 2: {
      Set(gField, "Text", VQ_STR(kBanana));
      stringStorage* text = Get(gField, "Text");
      printf("The EditField's Text, set from code, reads back \"%s\".\n", StringToCString(text));
      fflush(0);
      RuntimeUnlockString(text);
      break;
    }
    default:
      pushButtonPush(gButton);
  }
}

void CloseDemoWindow(void) {
  if (gOpen) RuntimeCloseWindow(gWindow);
}

void ReleaseDemoWindow(void) {
  RuntimeUnlockObject(gButton);
  RuntimeUnlockObject(gField);
  RuntimeUnlockObject(gList);
  RuntimeUnlockObject(gWindow);
}
