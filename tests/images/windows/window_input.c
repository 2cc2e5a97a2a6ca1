/* A window with controls driven by a user (xdotool, see drive_input.sh): the
   pointer moving into a control and on into an overlapping one inside it, a
   click whose MouseDown answers True and then drags, a key typed as é, the
   window resized by the user, and a KeyDown handler that closes the window,
   after which the application quits by itself. Each event is printed once. */
#include "windows_image.h"

extern int ctlPosGetter(struct Object* control, int selector);

VQ_STRING(kTestControl, "TestControl");
VQ_STRING(kTestWindow, "TestWindow");
VQ_STRING(kProbe, "InputProbe");
VQ_STRING(kWindowClass, "InputWindow");
VQ_STRING(kTitle, "Input");
VQ_STRING(kA, "A");
VQ_STRING(kB, "B");
VQ_STRING(kR, "R");

static struct Class* gWindowClass;
static struct Object* gA;
static struct Object* gR;
static int gDragged, gResized;

static void OnEnter(struct Object* c) {
  printf("MouseEnter %s (A inside: %d)\n", NameOf(c), FIELD(gA, 75, unsigned char));
  fflush(0);
}
static int OnMouseDown(struct Object* w, int x, int y) {
  Say("window MouseDown");
  return 1;
}
static void OnMouseDrag(struct Object* w, int x, int y) {
  if (!gDragged++) Say("window MouseDrag");
}
static void OnMouseUp(struct Object* w, int x, int y) { Say("window MouseUp"); }
static void OnResizing(struct Object* w) { Say("window Resizing"); }
static void OnResized(struct Object* w) {
  if (gResized++) return;
  printf("window Resized: Width %d, R at Left %d\n", FIELD(w, 74, short) - FIELD(w, 70, short), ctlPosGetter(gR, 0));
  fflush(0);
}
static int OnKeyDown(struct Object* w, stringStorage* key) {
  const unsigned char* k = (const unsigned char*)VQ_TEXT(key);
  printf("window KeyDown:");
  for (int i = 0; k[i]; ++i) printf(" %02X", k[i]);
  printf("\n");
  fflush(0);
  if (k[0] == 'q') CallMethod(w, "Close");
  return 0;
}
static void OnClose(struct Object* w) { Say("window Close"); }

static struct Object* NewProbe(struct Class* cls, struct Object* w, stringStorage* name, int left, int top, int width,
                               int height) {
  struct Object* o = NewControl(cls, name, left, top, width, height);
  AddControl(w, o);
  return o;
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* probe = VQSubclass(RuntimeLookupClass(VQ_STR(kTestControl)), VQ_STR(kProbe));
  Handle(probe, "MouseEnter", OnEnter);
  gWindowClass = VQSubclass(RuntimeLookupClass(VQ_STR(kTestWindow)), VQ_STR(kWindowClass));
  Handle(gWindowClass, "MouseDown", OnMouseDown);
  Handle(gWindowClass, "MouseDrag", OnMouseDrag);
  Handle(gWindowClass, "MouseUp", OnMouseUp);
  Handle(gWindowClass, "Resizing", OnResizing);
  Handle(gWindowClass, "Resized", OnResized);
  Handle(gWindowClass, "KeyDown", OnKeyDown);
  Handle(gWindowClass, "Close", OnClose);
  RuntimeRegisterAppObject(0);

  struct Object* w = NewTestWindow(gWindowClass, VQ_STR(kTitle), 100, 100, 300, 200);
  gA = NewProbe(probe, w, VQ_STR(kA), 10, 10, 200, 150);
  struct Object* b = NewProbe(probe, w, VQ_STR(kB), 50, 50, 60, 40);
  gR = NewProbe(probe, w, VQ_STR(kR), 250, 10, 40, 20);
  Set(gR, "LockRight", 1);
  CallMethod(w, "Show");
  Say("shown");
  RuntimeRun();
  Say("quit");
  RuntimeUnlockObject(gA);
  RuntimeUnlockObject(b);
  RuntimeUnlockObject(gR);
  RuntimeUnlockObject(w);
  return RuntimeExit();
}
