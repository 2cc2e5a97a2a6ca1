/* Edit fields of the real class in a window, typed into by a user (xdotool,
   see drive_edit_field.sh): a phone mask fills its hyphen and refuses a wrong
   key whole with ValidationError; a field with a number Format shows the
   formatted number once the focus leaves it and the typed text with its
   selection when it comes back; a KeyDown handler answering True keeps a key
   out of the text; and, on q, one field's text saved through a FolderItem and
   opened into another, while a missing file leaves the text alone. */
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

extern struct Object* getTemporaryFolderItem(void);
extern void FolderItemSaveStyledEditField(struct Object* item, struct Object* field);
extern void FolderItemOpenStyledEditField(struct Object* item, struct Object* field);
extern void FolderItemPathCtor(struct Object* item, stringStorage* path, int mode);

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
static int OnKeyDown(struct Object* o, stringStorage* key) {
  if (NameOf(o)[0] != 'K') return 0;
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
  CallMethod(gWindow, "Show");
  Say("shown");
  RuntimeRun();
  Say("quit");
  RuntimeUnlockObject(gM);
  RuntimeUnlockObject(f);
  RuntimeUnlockObject(k);
  RuntimeUnlockObject(gT);
  RuntimeUnlockObject(gWindow);
  return RuntimeExit();
}
