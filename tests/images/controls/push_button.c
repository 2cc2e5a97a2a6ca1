/* Push buttons of the real class in a window, driven by a user (xdotool, see
   drive_push_button.sh): a click tells the action receivers (newest first)
   before Action; Space on the focused button; a press released outside does
   nothing; a MouseDown answering True gets MouseUp at button coordinates and
   no Action; Return presses the first of two default buttons, Escape the
   cancel button, Alt+A the button whose caption marks A; Push acts on a
   disabled button; and a MouseDown handler that closes the window. A field of
   the subclass at 152 survives all of it. */
#include "controls_image.h"

VQ_STRING(kPushButton, "PushButton");
VQ_STRING(kTestWindow, "TestWindow");
VQ_STRING(kButtonClass, "LoggingButton");
VQ_STRING(kWindowClass, "ButtonsWindow");
VQ_STRING(kTitle, "Buttons");
VQ_STRING(kReceiverInterface, "actionNotificationReceiver");
VQ_STRING(kPerformAction, "actionNotificationReceiver.PerformAction%%");
VQ_STRING(kC, "C");
VQ_STRING(kM, "M");
VQ_STRING(kD1, "D1");
VQ_STRING(kD2, "D2");
VQ_STRING(kX, "X");
VQ_STRING(kS, "S");
VQ_STRING(kP, "P");
VQ_STRING(kQ, "Q");
VQ_STRING(kClick, "Click");
VQ_STRING(kSaveAs, "&&Save &As");

/* The subclass's own field, just after the built-in 152 bytes. */
#define TAG(o) FIELD(o, 152, int)

static struct Object* gWindow;
static int gActions;

static void OnAction(struct Object* b) {
  printf("Action %s #%d (tag %d)\n", NameOf(b), ++gActions, TAG(b));
  fflush(0);
}
static int OnMouseDown(struct Object* b, int x, int y) {
  const char* name = NameOf(b);
  if (name[0] == 'Q') {
    Say("MouseDown Q closes the window");
    CallMethod(gWindow, "Close");
    return 1;
  }
  if (name[0] != 'M') return 0;
  printf("MouseDown %s %d,%d\n", name, x, y);
  fflush(0);
  return 1;
}
static int OnMouseUp(struct Object* b, int x, int y) {
  printf("MouseUp %s %d,%d\n", NameOf(b), x, y);
  fflush(0);
  return 0;
}
static void OnPerformAction(struct Object* r) {
  printf("receiver %d\n", FIELD(r, 24, int));
  fflush(0);
}
static void OnWindowClose(struct Object* w) { Say("window Close"); }

static struct Object* NewButton(struct Class* cls, stringStorage* name, int left, int top, int tag) {
  struct Object* b = NewControl(cls, name, left, top, 100, 30);
  TAG(b) = tag;
  SetText(b, "Caption", name);
  return b;
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* button = ControlSubclass(VQ_STR(kPushButton), VQ_STR(kButtonClass), 4);
  printf("PushButton instance size %d\n", RuntimeLookupClass(VQ_STR(kPushButton))->instanceSize);
  Handle(button, "Action", OnAction);
  Handle(button, "MouseDown", OnMouseDown);
  Handle(button, "MouseUp", OnMouseUp);
  struct Class* window = VQSubclass(RuntimeLookupClass(VQ_STR(kTestWindow)), VQ_STR(kWindowClass));
  Handle(window, "Close", OnWindowClose);
  struct Class* receiverClass = ReceiverClass(VQ_STR(kReceiverInterface), VQ_STR(kPerformAction), OnPerformAction);
  RuntimeRegisterAppObject(0);

  gWindow = NewTestWindow(window, VQ_STR(kTitle), 100, 100, 400, 250);
  struct Object* buttons[8];
  int n = 0;
  struct Object* c = buttons[n++] = NewButton(button, VQ_STR(kC), 20, 20, 101);
  SetText(c, "Caption", VQ_STR(kClick));
  buttons[n++] = NewButton(button, VQ_STR(kM), 20, 70, 102);
  struct Object* d1 = buttons[n++] = NewButton(button, VQ_STR(kD1), 20, 120, 103);
  struct Object* d2 = buttons[n++] = NewButton(button, VQ_STR(kD2), 140, 120, 104);
  struct Object* x = buttons[n++] = NewButton(button, VQ_STR(kX), 140, 20, 105);
  struct Object* s = buttons[n++] = NewButton(button, VQ_STR(kS), 140, 70, 106);
  struct Object* p = buttons[n++] = NewButton(button, VQ_STR(kP), 260, 20, 107);
  buttons[n++] = NewButton(button, VQ_STR(kQ), 260, 170, 108);
  /* Set before the window opens: they take effect when the panes are made. */
  Set(d1, "Default", 1);
  Set(d2, "Default", 256);
  Set(x, "Cancel", 1);
  SetText(s, "Caption", VQ_STR(kSaveAs));
  Set(p, "Enabled", 0);
  printf("Default read back: %d %d\n", Get(d1, "Default"), Get(d2, "Default"));
  struct Object* receivers[2];
  for (int i = 0; i < 2; ++i) {
    receivers[i] = RuntimeNewObject(receiverClass);
    FIELD(receivers[i], 24, int) = i + 1;
    ((void (*)(struct Object*, struct Object*))MethodCode(button, "addActionNotificationReceiver"))(c, receivers[i]);
  }
  for (int i = 0; i < n; ++i) AddControl(gWindow, buttons[i]);
  CallMethod(gWindow, "Show");
  ((void (*)(struct Object*))MethodCode(button, "Push"))(p);
  Say("shown");
  RuntimeRun();
  Say("quit");
  for (int i = 0; i < n; ++i) RuntimeUnlockObject(buttons[i]);
  for (int i = 0; i < 2; ++i) RuntimeUnlockObject(receivers[i]);
  RuntimeUnlockObject(gWindow);
  return RuntimeExit();
}
