// The PushButton entry points: its router, the making of its pane from the
// stored values, the destructor, and the accessors that store first and
// forward to the pane only when it exists.
#include "controls/FieldAccessors.h"
#include "controls/TextStyleAccessors.h"
#include "controls/buttons/PushButtonObject.h"
#include "controls/buttons/RuntimeButtonRouter.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "windows/controls/PushButtonGTK.h"

namespace {

// Carries calls on a push button object to its stored fields and, once one exists, to its GTK
// pane. The extern "C" functions are thin wrappers over the workers in the unnamed namespace,
// which hold the null checks. Until CreatePane runs, the setters change only the object; pane
// creation then reads those fields back, so values set early are not lost.
constexpr const char* kSource = "PushButton.cpp";

using PushButtonFields = ObjectFields<PushButtonObject>;

// Gives null for a null object, for a button without a pane and for a pane of another type, so
// callers need one test only.
PushButton* PaneOf(RuntimeObject* o) { return o ? dynamic_cast<PushButton*>(AsControl(o)->pane) : nullptr; }

// Tells the text-style entry points below where the style is kept and how to reach the pane.
// ApplyToPane uses the pane unchecked, so HasPane must have returned true first.
struct PushButtonStyle {
  static ControlTextStyleBlock* Block(RuntimeObject* o) { return &AsPushButton(o)->style; }
  static bool HasPane(RuntimeObject* o) { return PaneOf(o) != nullptr; }
  static void ApplyToPane(RuntimeObject* o, const TextStyle& style) { PaneOf(o)->SetTextStyle(style); }
};

__attribute__((noinline)) void CreatePaneWork(RuntimeObject* o) {
  if (!o) {
    ReportFailedAssertion(kSource, __LINE__, "ctl");
    return;
  }
  PushButtonObject* b = AsPushButton(o);
  ControlObject* c = &b->control;
  SubPane* window = static_cast<SubPane*>(c->nativeWindow);
  // With no native window there is nothing to build in; the stored values stay for a later call.
  if (!window) return;
  // A window opened again builds a new pane over the same router.
  if (!b->router) b->router = new RuntimeButtonRouter(o);
  PushButtonGTK* pane = NewPushButtonGTK(b->router, GetControlTextStyle(&b->style), window, c->tabPanelIndex,
                                         c->bounds, string(b->caption));
  c->pane = pane;
  // Nests the pane only if the parent already has one, so a parent's pane must be made before its
  // children's.
  if (c->initialParent && AsControl(c->initialParent)->pane) pane->SetParent(AsControl(c->initialParent)->pane);
  // The marks and the hidden state are not among the constructor arguments, so they are applied to
  // the new pane here.
  pane->SetDefault(b->isDefault != 0);
  pane->SetCancel(b->isCancel != 0);
  if (!c->visible) pane->ApplyStateChange(kPaneHide);
}

__attribute__((noinline)) void DestructorWork(RuntimeObject* o) {
  if (!o) return;
  PushButtonObject* b = AsPushButton(o);
  ClearNotificationReceivers(&b->actionReceivers);
  stringStorage::RemoveReference(b->caption);
  b->caption = nullptr;
  stringStorage::RemoveReference(b->style.fontName);
  b->style.fontName = nullptr;
  // The router is null if CreatePane never made one, and deleting null does nothing.
  delete b->router;
  b->router = nullptr;
}

__attribute__((noinline)) void SetCaptionWork(RuntimeObject* o, stringStorage* caption) {
  if (!o) return;
  PushButtonObject* b = AsPushButton(o);
  // Adding before removing matters when the same string is assigned again: with a count of 1,
  // removing first could free it before it is stored.
  stringStorage::AddReference(caption);
  stringStorage::RemoveReference(b->caption);
  b->caption = caption;
  if (PushButton* pane = PaneOf(o)) pane->SetCaption(string(caption));
}

// Default and Cancel tell the pane first, then store.
__attribute__((noinline)) void SetMarkWork(RuntimeObject* o, uint8_t PushButtonObject::*mark,
                                           void (PushButton::*tell)(bool), int32_t value) {
  if (!o) return;
  // Any nonzero value counts as true: 5 reaches the pane as true and is stored as 1.
  if (PushButton* pane = PaneOf(o)) (pane->*tell)(value != 0);
  AsPushButton(o)->*mark = value ? 1 : 0;
}

__attribute__((noinline)) void ReceiversWork(RuntimeObject* o, RuntimeObject* receiver, bool add) {
  if (!o) return;
  if (add) AddNotificationReceiver(&AsPushButton(o)->actionReceivers, receiver);
  else RemoveNotificationReceiver(&AsPushButton(o)->actionReceivers, receiver);
}

// Nothing is stored, so a push before the pane exists has no effect and is not replayed later.
__attribute__((noinline)) void PushWork(RuntimeObject* o) {
  if (PushButton* pane = PaneOf(o)) pane->Push();
}

}  // namespace

extern "C" {

void PushButtonCreatePane(RuntimeObject* button) { CreatePaneWork(button); }
void PushButtonDestructor(RuntimeObject* button) { DestructorWork(button); }

stringStorage* pushButtonTitleGetter(RuntimeObject* button, int32_t) {
  return PushButtonFields::String<&PushButtonObject::caption>(button);
}
void pushButtonTitleSetter(RuntimeObject* button, int32_t, stringStorage* caption) { SetCaptionWork(button, caption); }

int32_t pushButtonDefaultGetter(RuntimeObject* button, int32_t) {
  return PushButtonFields::Boolean<&PushButtonObject::isDefault>(button);
}
void pushButtonDefaultSetter(RuntimeObject* button, int32_t, int32_t value) {
  SetMarkWork(button, &PushButtonObject::isDefault, &PushButton::SetDefault, value);
}
int32_t pushButtonCancelGetter(RuntimeObject* button, int32_t) {
  return PushButtonFields::Boolean<&PushButtonObject::isCancel>(button);
}
void pushButtonCancelSetter(RuntimeObject* button, int32_t, int32_t value) {
  SetMarkWork(button, &PushButtonObject::isCancel, &PushButton::SetCancel, value);
}

// Supplies the font, size, bold, italic and underline accessors declared in the header, working
// through PushButtonStyle.
VQ_TEXT_STYLE_ENTRY_POINTS(pushButton, PushButtonStyle)

void pbAddActionNotificationReceiver(RuntimeObject* button, RuntimeObject* receiver) {
  ReceiversWork(button, receiver, true);
}
void pbRemoveActionNotificationReceiver(RuntimeObject* button, RuntimeObject* receiver) {
  ReceiversWork(button, receiver, false);
}
void pushButtonPush(RuntimeObject* button) { PushWork(button); }

}  // extern "C"
