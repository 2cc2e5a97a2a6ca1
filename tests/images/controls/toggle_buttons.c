/* Check boxes, radio buttons and a static text of the real classes in a
   window, driven by a user (xdotool, see drive_toggle_buttons.sh): a click,
   Space and Alt+mnemonic each toggle a check box once with the new Value
   already inside Action and tell its checked or unchecked receivers; a
   MouseDown answering True keeps a box from toggling; radio buttons are
   exclusive inside a group box and separately outside it, and separately per
   panel index; an arrow key selects the next button of a group with one
   Action; Tab stops only at a group's selected button; Alt+mnemonic of a
   static text fires its AcceleratorKey. */
#include "controls_image.h"

VQ_STRING(kCheckBox, "CheckBox");
VQ_STRING(kRadioButton, "RadioButton");
VQ_STRING(kGroupBox, "GroupBox");
VQ_STRING(kStaticText, "StaticText");
VQ_STRING(kTestWindow, "TestWindow");
VQ_STRING(kBoxClass, "LoggingCheckBox");
VQ_STRING(kRadioClass, "LoggingRadio");
VQ_STRING(kLabelClass, "LoggingLabel");
VQ_STRING(kWindowClass, "TogglesWindow");
VQ_STRING(kTitle, "Toggles");
VQ_STRING(kReceiverInterface, "actionNotificationReceiver");
VQ_STRING(kPerformAction, "actionNotificationReceiver.PerformAction%%");
VQ_STRING(kChecked, "getCheckedAction");
VQ_STRING(kUnchecked, "GETUNCHECKEDACTION");
VQ_STRING(kC, "C");
VQ_STRING(kK, "K");
VQ_STRING(kB, "B");
VQ_STRING(kG, "G");
VQ_STRING(kR1, "R1");
VQ_STRING(kR2, "R2");
VQ_STRING(kR3, "R3");
VQ_STRING(kS1, "S1");
VQ_STRING(kS2, "S2");
VQ_STRING(kP1, "P1");
VQ_STRING(kP2, "P2");
VQ_STRING(kL, "L");
VQ_STRING(kQ, "Q");
VQ_STRING(kKeep, "&Keep");
VQ_STRING(kLabel, "&Label");
VQ_STRING(kGroup, "Group");

static struct Object* gWindow;
static struct Object* gRadios[7];

static void PrintRadios(void) {
  printf("radios ");
  for (int i = 0; i < 7; ++i) printf("%d", Get(gRadios[i], "Value"));
  printf("\n");
  fflush(0);
}
static void OnBoxAction(struct Object* b) {
  printf("Action %s %d\n", NameOf(b), Get(b, "Value"));
  fflush(0);
}
static int OnBoxMouseDown(struct Object* b, int x, int y) {
  if (NameOf(b)[0] == 'Q') {
    CallMethod(gWindow, "Close");
    return 1;
  }
  if (NameOf(b)[0] != 'B') return 0;
  printf("MouseDown %s\n", NameOf(b));
  fflush(0);
  return 1;
}
static int OnBoxMouseUp(struct Object* b, int x, int y) {
  printf("MouseUp %s\n", NameOf(b));
  fflush(0);
  return 0;
}
static void OnRadioAction(struct Object* r) {
  printf("Action %s %d\n", NameOf(r), Get(r, "Value"));
  PrintRadios();
}
static void OnRadioGotFocus(struct Object* r) {
  printf("GotFocus %s\n", NameOf(r));
  fflush(0);
}
static void OnAcceleratorKey(struct Object* l) {
  printf("AcceleratorKey %s\n", NameOf(l));
  fflush(0);
}
static void OnPerformAction(struct Object* r) {
  printf("%s receiver\n", FIELD(r, 24, int) ? "checked" : "unchecked");
  fflush(0);
}

static struct Object* Part(struct Class* cls, struct Object* box, stringStorage* name) {
  return ((struct Object * (*)(struct Object*, stringStorage*)) MethodCode(cls, "getBoundPart"))(box, name);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* box = ControlSubclass(VQ_STR(kCheckBox), VQ_STR(kBoxClass), 4);
  Handle(box, "Action", OnBoxAction);
  Handle(box, "MouseDown", OnBoxMouseDown);
  Handle(box, "MouseUp", OnBoxMouseUp);
  struct Class* radio = ControlSubclass(VQ_STR(kRadioButton), VQ_STR(kRadioClass), 0);
  Handle(radio, "Action", OnRadioAction);
  Handle(radio, "GotFocus", OnRadioGotFocus);
  struct Class* label = ControlSubclass(VQ_STR(kStaticText), VQ_STR(kLabelClass), 0);
  Handle(label, "AcceleratorKey", OnAcceleratorKey);
  struct Class* window = VQSubclass(RuntimeLookupClass(VQ_STR(kTestWindow)), VQ_STR(kWindowClass));
  struct Class* receiverClass = ReceiverClass(VQ_STR(kReceiverInterface), VQ_STR(kPerformAction), OnPerformAction);
  RuntimeRegisterAppObject(0);
  printf("instance sizes %d %d\n", RuntimeLookupClass(VQ_STR(kCheckBox))->instanceSize,
         RuntimeLookupClass(VQ_STR(kRadioButton))->instanceSize);

  gWindow = NewTestWindow(window, VQ_STR(kTitle), 100, 100, 400, 300);
  struct Object* controls[16];
  int n = 0;
  struct Object* c = controls[n++] = NewControl(box, VQ_STR(kC), 20, 20, 150, 24);
  SetText(c, "Caption", VQ_STR(kC));
  struct Object* k = controls[n++] = NewControl(box, VQ_STR(kK), 20, 60, 150, 24);
  SetText(k, "Caption", VQ_STR(kKeep));
  struct Object* b = controls[n++] = NewControl(box, VQ_STR(kB), 20, 100, 150, 24);
  SetText(b, "Caption", VQ_STR(kB));
  struct Object* g = controls[n++] = NewControl(RuntimeLookupClass(VQ_STR(kGroupBox)), VQ_STR(kG), 200, 10, 180, 130);
  SetText(g, "Caption", VQ_STR(kGroup));
  stringStorage* names[7] = {VQ_STR(kR1), VQ_STR(kR2), VQ_STR(kR3), VQ_STR(kS1), VQ_STR(kS2), VQ_STR(kP1), VQ_STR(kP2)};
  int lefts[7] = {210, 210, 210, 20, 20, 200, 200}, tops[7] = {35, 65, 95, 150, 180, 160, 190};
  for (int i = 0; i < 7; ++i) {
    gRadios[i] = controls[n++] = NewControl(radio, names[i], lefts[i], tops[i], 150, 24);
    SetText(gRadios[i], "Caption", names[i]);
  }
  FIELD(gRadios[5], 68, int) = 1; /* the panel indexes of P1 and P2 */
  FIELD(gRadios[6], 68, int) = 2;
  struct Object* l = controls[n++] = NewControl(label, VQ_STR(kL), 20, 230, 150, 24);
  SetText(l, "Text", VQ_STR(kLabel));
  struct Object* q = controls[n++] = NewControl(box, VQ_STR(kQ), 250, 250, 100, 24);
  SetText(q, "Caption", VQ_STR(kQ));

  struct Object* parts[2] = {Part(box, c, VQ_STR(kChecked)), Part(box, c, VQ_STR(kUnchecked))};
  struct Object* receivers[2];
  for (int i = 0; i < 2; ++i) {
    receivers[i] = RuntimeNewObject(receiverClass);
    FIELD(receivers[i], 24, int) = i == 0;
    ((void (*)(struct Object*, struct Object*))MethodCode(parts[i]->cls, "addActionNotificationReceiver"))(
        parts[i], receivers[i]);
  }
  for (int i = 0; i < n; ++i) AddControl(gWindow, controls[i]);
  CallMethod(gWindow, "Show");
  PrintRadios();
  Say("shown");
  RuntimeRun();
  Say("quit");
  for (int i = 0; i < n; ++i) RuntimeUnlockObject(controls[i]);
  for (int i = 0; i < 2; ++i) {
    RuntimeUnlockObject(parts[i]);
    RuntimeUnlockObject(receivers[i]);
  }
  RuntimeUnlockObject(gWindow);
  return RuntimeExit();
}
