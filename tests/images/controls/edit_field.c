/* Edit fields of the real class in a window, typed into by a user (xdotool,
   see drive_edit_field.sh): a phone mask fills its hyphen and refuses a wrong
   key whole with ValidationError; a field with a number Format shows the
   formatted number once the focus leaves it and the typed text with its
   selection when it comes back; a KeyDown handler answering True keeps a key
   out of the text; and, on q, one field's text saved through a FolderItem and
   opened into another, while a missing file leaves the text alone. The edit
   menu's items, named in lower case: enabled by the menu-enabling pass as the
   focused field's selection, clipboard and Password allow, and their commands
   chosen in the window (the driver reads and fills the clipboard with xclip). */
#include "controls_image.h"

VQ_STRING(kEditField, "EditField");
VQ_STRING(kTestWindow, "TestWindow");
VQ_STRING(kFieldClass, "LoggingField");
VQ_STRING(kTitle, "Fields");
VQ_STRING(kM, "M");
VQ_STRING(kF, "F");
VQ_STRING(kK, "K");
VQ_STRING(kT, "T");
VQ_STRING(kPhone, "###-####");
VQ_STRING(kAmount, "#,##0.00");
VQ_STRING(kBefore, "before");
VQ_STRING(kMissing, "/tmp/vq-edit-field-image-no-such-file");
VQ_STRING(kFolderItem, "FolderItem");
VQ_STRING(kMenuItem, "MenuItem");
VQ_STRING(kMenuBar, "MenuBar");
VQ_STRING(kEdit, "edit");
VQ_STRING(kCut, "editcut");
VQ_STRING(kCopy, "editcopy");
VQ_STRING(kPaste, "editpaste");
VQ_STRING(kClear, "editclear");
VQ_STRING(kSelectAll, "editselectall");

extern struct Object* getTemporaryFolderItem(void);
extern void FolderItemSaveStyledEditField(struct Object* item, struct Object* field);
extern void FolderItemOpenStyledEditField(struct Object* item, struct Object* field);
extern void FolderItemPathCtor(struct Object* item, stringStorage* path, int mode);
extern void RuntimeMenuItemTextSetter(struct Object* item, int parameter, stringStorage* value);
extern void RuntimeMenuItemNameSetter(struct Object* item, int parameter, stringStorage* value);
extern int RuntimeMenuItemEnabledGetter(struct Object* item, int parameter);
extern void RuntimeMenuItemAppend(struct Object* item, struct Object* child);
extern void enableMenuItems(void);

static struct Object* gWindow;
static struct Object* gM;
static struct Object* gT;

/* Prints a String property of the field (nil for the empty text), and lets it go. */
static void PrintString(struct Object* o, const char* property) {
  struct Property* p = PropertyOf(o->cls, property);
  stringStorage* s = ((stringStorage * (*)(struct Object*, int)) p->getter)(o, p->parameter);
  printf(" %s=\"%s\"", property, s ? VQ_TEXT(s) : "");
  RuntimeUnlockString(s);
}

static void OnTextChange(struct Object* o) {
  printf("TextChange %s", NameOf(o));
  PrintString(o, "Text");
  printf("\n");
  fflush(0);
}
static void OnValidationError(struct Object* o, stringStorage* text, int position) {
  printf("ValidationError %s \"%s\" at %d\n", NameOf(o), VQ_TEXT(text), position);
  fflush(0);
}
static struct Object* gF;

/* F's display as the focus goes to K: LostFocus fires before the format is applied. */
static void OnGotFocus(struct Object* o) {
  if (NameOf(o)[0] == 'K') {
    printf("K got the focus, F shows:");
    PrintString(gF, "Text");
    PrintString(gF, "FormattedText");
    printf("\n");
    fflush(0);
  }
  if (NameOf(o)[0] != 'F') return;
  printf("F got the focus:");
  PrintString(o, "Text");
  printf(" selection %d+%d\n", Get(o, "SelStart"), Get(o, "SelLength"));
  fflush(0);
}
static void SaveAndOpen(void) {
  struct Object* file = getTemporaryFolderItem();
  FolderItemSaveStyledEditField(file, gM);
  FolderItemOpenStyledEditField(file, gT);
  printf("T after opening M's file:");
  PrintString(gT, "Text");
  printf("\n");
  struct Object* missing = RuntimeNewObject(RuntimeLookupClass(VQ_STR(kFolderItem)));
  FolderItemPathCtor(missing, VQ_STR(kMissing), 0);
  FolderItemOpenStyledEditField(missing, gT);
  FolderItemOpenStyledEditField(file, 0);
  printf("T after a missing file and a nil field:");
  PrintString(gT, "Text");
  printf("\n");
  RuntimeUnlockObject(missing);
  RuntimeUnlockObject(file);
  fflush(0);
}
enum { kItems = 5 };
static struct Object* gItems[kItems];

/* The enabling pass, then the items it enabled. */
static void PrintEnabled(const char* label) {
  enableMenuItems();
  printf("%s enabled:", label);
  for (int i = 0; i < kItems; ++i)
    if (RuntimeMenuItemEnabledGetter(gItems[i], 0)) printf(" %d", i);
  printf("\n");
  fflush(0);
}
/* Chooses the item in the window, as its menu or shortcut would. */
static void Choose(struct Object* k, int item) {
  int handled = ((int (*)(struct Object*, struct Object*))MethodCode(gWindow->cls, "DispatchMenuItem"))(gWindow, gItems[item]);
  printf("item %d chosen: %s;", item, handled ? "handled" : "not handled");
  PrintString(k, "Text");
  printf(" selection %d+%d\n", Get(k, "SelStart"), Get(k, "SelLength"));
  fflush(0);
}

static int OnKeyDown(struct Object* o, stringStorage* key) {
  if (NameOf(o)[0] != 'K') return 0;
  switch (VQ_TEXT(key)[0]) {
    case 'c':  /* one character of K selected, then Copy */
      Set(o, "SelStart", 0);
      Set(o, "SelLength", 1);
      PrintEnabled("selection");
      Choose(o, 1);
      Say("copied");
      return 1;
    case 'p':  /* the driver filled the clipboard */
      PrintEnabled("after xclip");
      Choose(o, 2);
      return 1;
    case 'w':  /* a password field keeps its text off the clipboard */
      Set(o, "Password", 1);
      Set(o, "SelStart", 0);
      Set(o, "SelLength", 2);
      PrintEnabled("password");
      Choose(o, 1);
      Choose(o, 0);
      Choose(o, 3);
      Choose(o, 4);
      Set(o, "Password", 0);
      return 1;
  }
  if (VQ_TEXT(key)[0] == 'x') {
    Say("KeyDown K keeps x");
    return 1;
  }
  if (VQ_TEXT(key)[0] == 'q') {
    SaveAndOpen();
    CallMethod(gWindow, "Close");
    return 1;
  }
  return 0;
}

static struct Object* NewField(struct Class* cls, stringStorage* name, int top) {
  struct Object* o = NewControl(cls, name, 20, top, 200, 26);
  Set(o, "Border", 1);
  Set(o, "BackColor", 0xFFFFFF);
  return o;
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* field = ControlSubclass(VQ_STR(kEditField), VQ_STR(kFieldClass), 0);
  printf("EditField instance size %d\n", RuntimeLookupClass(VQ_STR(kEditField))->instanceSize);
  Handle(field, "TextChange", OnTextChange);
  Handle(field, "ValidationError", OnValidationError);
  Handle(field, "GotFocus", OnGotFocus);
  Handle(field, "KeyDown", OnKeyDown);
  RuntimeRegisterAppObject(0);

  gWindow = NewTestWindow(RuntimeLookupClass(VQ_STR(kTestWindow)), VQ_STR(kTitle), 100, 100, 300, 220);
  gM = NewField(field, VQ_STR(kM), 20);
  struct Object* f = gF = NewField(field, VQ_STR(kF), 60);
  struct Object* k = NewField(field, VQ_STR(kK), 100);
  gT = NewField(field, VQ_STR(kT), 140);
  SetText(gM, "Mask", VQ_STR(kPhone));
  SetText(f, "Format", VQ_STR(kAmount));
  SetText(gT, "Text", VQ_STR(kBefore));
  AddControl(gWindow, gM);
  AddControl(gWindow, f);
  AddControl(gWindow, k);
  AddControl(gWindow, gT);
  /* The window's menu bar: an edit menu of the five items (0 cut, 1 copy,
     2 paste, 3 clear, 4 select all). */
  struct Class* itemClass = RuntimeLookupClass(VQ_STR(kMenuItem));
  struct Object* bar = RuntimeNewObject(RuntimeLookupClass(VQ_STR(kMenuBar)));
  struct Object* edit = RuntimeNewObject(itemClass);
  RuntimeMenuItemTextSetter(edit, 0, VQ_STR(kEdit));
  RuntimeMenuItemNameSetter(edit, 0, VQ_STR(kEdit));
  RuntimeMenuItemAppend(bar, edit);
  stringStorage* names[kItems] = {VQ_STR(kCut), VQ_STR(kCopy), VQ_STR(kPaste), VQ_STR(kClear), VQ_STR(kSelectAll)};
  for (int i = 0; i < kItems; ++i) {
    gItems[i] = RuntimeNewObject(itemClass);
    RuntimeMenuItemTextSetter(gItems[i], 0, names[i]);
    RuntimeMenuItemNameSetter(gItems[i], 0, names[i]);
    RuntimeMenuItemAppend(edit, gItems[i]);
  }
  FIELD(gWindow, 148, struct Object*) = bar; /* the window's MenuBar, holding the reference */
  CallMethod(gWindow, "Show");
  Say("shown");
  RuntimeRun();
  Say("quit");
  RuntimeUnlockObject(gM);
  RuntimeUnlockObject(f);
  RuntimeUnlockObject(k);
  RuntimeUnlockObject(gT);
  for (int i = 0; i < kItems; ++i) RuntimeUnlockObject(gItems[i]);
  RuntimeUnlockObject(edit);
  RuntimeUnlockObject(gWindow);
  return RuntimeExit();
}
