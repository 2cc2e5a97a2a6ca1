/* The radio button's action sources reached through the entry names
   vqaAddActionNotificationReceiver and vqaRemoveActionNotificationReceiver,
   as compiled code calls them: receivers added to a button's checked and
   unchecked parts hear the program's selections, and once removed hear
   nothing more. */
#include "controls_image.h"

/* Makes two radio buttons in one window and attaches a receiver to each of the two action parts of
   A, while B serves to take the selection away from A. The same pair of selections is made twice,
   with the receivers attached and then removed, and the printed lines show the difference. */
extern void vqaAddActionNotificationReceiver(struct Object* action, struct Object* receiver);
extern void vqaRemoveActionNotificationReceiver(struct Object* action, struct Object* receiver);
extern void radioValueSetter(struct Object* radio, int parameter, int value);

VQ_STRING(kRadioButton, "RadioButton");
VQ_STRING(kTestWindow, "TestWindow");
VQ_STRING(kTitle, "Radios");
VQ_STRING(kReceiverInterface, "actionNotificationReceiver");
VQ_STRING(kPerformAction, "actionNotificationReceiver.PerformAction%%");
VQ_STRING(kChecked, "getCheckedAction");
VQ_STRING(kUnchecked, "getUncheckedAction");
VQ_STRING(kA, "A");
VQ_STRING(kB, "B");

static void OnPerformAction(struct Object* r) {
  /* The number at offset 24 is set when the receiver is made and tells the two apart, as both
     share this handler. */
  printf("  %s receiver\n", FIELD(r, 24, int) ? "checked" : "unchecked");
  fflush(0);
}

/* Looks the method up by name in the radio's own class; the cast must match that method's
   parameters. */
static struct Object* Part(struct Object* radio, stringStorage* name) {
  return ((struct Object * (*)(struct Object*, stringStorage*)) MethodCode(radio->cls, "getBoundPart"))(radio, name);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* radio = RuntimeLookupClass(VQ_STR(kRadioButton));
  struct Class* receiverClass = ReceiverClass(VQ_STR(kReceiverInterface), VQ_STR(kPerformAction), OnPerformAction);
  RuntimeRegisterAppObject(0);
  struct Object* w = NewTestWindow(RuntimeLookupClass(VQ_STR(kTestWindow)), VQ_STR(kTitle), 100, 100, 200, 100);
  struct Object* a = NewControl(radio, VQ_STR(kA), 10, 10, 150, 24);
  struct Object* b = NewControl(radio, VQ_STR(kB), 10, 40, 150, 24);
  AddControl(w, a);
  AddControl(w, b);
  CallMethod(w, "Show");
  DoEvents(10);

  struct Object* parts[2] = {Part(a, VQ_STR(kChecked)), Part(a, VQ_STR(kUnchecked))};
  struct Object* receivers[2];
  for (int i = 0; i < 2; ++i) {
    receivers[i] = RuntimeNewObject(receiverClass);
    /* Index 0 is the checked part and gets 1, index 1 the unchecked part and gets 0. */
    FIELD(receivers[i], 24, int) = i == 0;
    vqaAddActionNotificationReceiver(parts[i], receivers[i]);
  }
  Say("A selected");
  radioValueSetter(a, 0, 1);
  Say("B selected");
  /* Selecting B unchecks A, which is what the unchecked receiver is waiting for. */
  radioValueSetter(b, 0, 1);
  for (int i = 0; i < 2; ++i) vqaRemoveActionNotificationReceiver(parts[i], receivers[i]);
  Say("receivers removed; A and then B selected");
  /* B is selected at this point, so choosing A is a real change again and silence means the
     removal worked. */
  radioValueSetter(a, 0, 1);
  radioValueSetter(b, 0, 1);

  CallMethod(w, "Close");
  DoEvents(10);
  for (int i = 0; i < 2; ++i) {
    RuntimeUnlockObject(parts[i]);
    RuntimeUnlockObject(receivers[i]);
  }
  RuntimeUnlockObject(a);
  RuntimeUnlockObject(b);
  RuntimeUnlockObject(w);
  Say("done");
  return RuntimeExit();
}
