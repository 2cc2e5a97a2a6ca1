// The OLEContainer control, its native pane (an empty white container that
// never takes the focus) and the delegates that would fire its events.
#include "system/OLEContainer.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "graphics/context/Graphics.h"
#include "graphics/drawables/DrawablePane.h"
#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/EventHandlers.h"
#include "runtime/objects/GenericAccessors.h"
#include "system/OLEAutomation.h"
#include "windows/controls/ControlClasses.h"
#include "windows/panes/SubPane.h"
#include "windows/window/WindowEvents.h"

VQ_OLE_CONTAINER_INERT_ENTRIES(VQ_DEFINE_INERT_ENTRY)

namespace {

OLEContainerObject* AsContainer(RuntimeObject* o) { return reinterpret_cast<OLEContainerObject*>(o); }

// These values index gOLEContainerEvents, so both lists must keep the same order; kLostFocus is 3,
// the fourth entry.
enum OLEContainerEvent { kShowObject, kEventTriggered, kGotFocus, kLostFocus };

// Not const, because the hooks start as nullptr and have to be filled in before an event can fire.
// Handler reads them from this table.
EventDescriptor gOLEContainerEvents[] = {
    {0, "ShowObject", nullptr, nullptr, nullptr, 0},
    {0, "EventTriggered", "eventName as string, parameters() as variant", "variant", nullptr, 0},
    {0, "GotFocus", nullptr, nullptr, nullptr, 0},
    {0, "LostFocus", nullptr, nullptr, nullptr, 0},
};

// Gives nullptr for a nil object, for an event without a hook and when the lookup finds no
// handler, so callers need just one test.
void* Handler(RuntimeObject* object, const EventDescriptor& event) {
  return object && event.hook ? GetEventHandler(object, event.hook) : nullptr;
}

// The cast fixes the handler's signature to the object alone, so this suits only the events
// declared without parameters, not EventTriggered.
void FireSimple(RuntimeObject* control, OLEContainerEvent event) {
  if (void* code = Handler(control, gOLEContainerEvents[event])) reinterpret_cast<void (*)(RuntimeObject*)>(code)(control);
}

// Takes the descriptor as an argument so that the container and the OLEObject delegate can share
// it, each with its own hook. The cast must match the parameters in the event table. Without a
// handler the answer is nil.
RuntimeObject* FireEventTriggered(RuntimeObject* object, const EventDescriptor& event, stringStorage* name,
                                  RuntimeArray* parameters) {
  void* code = Handler(object, event);
  if (!code) return nullptr;
  return reinterpret_cast<RuntimeObject* (*)(RuntimeObject*, stringStorage*, RuntimeArray*)>(code)(object, name,
                                                                                                   parameters);
}

// The native pane: a container whose content object is never set here.
class OLEContainerPane : public ContainerPane {
 public:
  // The points are built with the vertical coordinate first, top before left. The pane takes over
  // the delegate and deletes it at its end, but does not own the control.
  OLEContainerPane(OLEContainerObject* control, SubPane* window, OLEContainerDelegate* delegate)
      : ContainerPane(window, control->control.tabPanelIndex,
                      VQ::Point{control->control.bounds.top, control->control.bounds.left},
                      VQ::Point{control->control.bounds.bottom, control->control.bounds.right}),
        mControl(control),
        mDelegate(delegate) {
    GtkWidget* widget = gtk_fixed_new();
    // A GtkFixed has no window of its own by default. This must be set before the widget is
    // realized, so it comes before the widget is attached.
    gtk_fixed_set_has_window(GTK_FIXED(widget), TRUE);
    SetWidget(widget);
    AttachWidgetToWindow(true);
    ConnectControlSignals(this, widget);
  }

  // Empties the text and lets the content object go.
  void Reset() {
    // Clearing the pointer after the release makes repeated calls harmless: Destroy may run first,
    // and the destructor calls this again.
    mText = string();
    RuntimeUnlockObject(mContent);
    mContent = nullptr;
  }

  // Returns the pointer without adding a reference; a caller that passes it on must lock it.
  RuntimeObject* Content() const { return mContent; }
  const string& Text() const { return mText; }

  // Empty overrides: a focus change that arrives here goes neither to the base class nor to the
  // delegate.
  void GotFocus() override {}
  void LostFocus() override {}
  // Only an active, visible and enabled object takes the focus: never here.
  bool AcceptsFocus() override { return mObjectActive && IsVisible() && IsEnabled(); }

  void SetBounds(const VQ::Rect& r, bool invalidate) override {
    // A move forces a repaint even if the caller asked for none: going from left 10 to left 20
    // sets invalidate to true. A change of size alone keeps the caller's choice. The test must
    // precede the base call, while Bounds() still gives the old place.
    if (r.left != Bounds().left || r.top != Bounds().top) invalidate = true;
    ContainerPane::SetBounds(r, invalidate);
  }

  void Draw(Graphics* g) override { DrawAll(g); }

  // A white rectangle of the pane's size at its place, through an offscreen
  // picture of its own.
  void DrawAll(Graphics* g) override {
    if (!g) return;
    const VQ::Rect& b = Bounds();
    // With left 10 and right 110 the width is 100. Empty or inverted bounds draw nothing.
    int width = b.right - b.left, height = b.bottom - b.top;
    if (width <= 0 || height <= 0) return;
    // Nothing is painted into the picture here, so its white is the content a new drawable starts
    // with.
    DrawablePane* white = NewDrawablePane(width, height, 32);
    if (!white) return;
    g->DrawDrawableAt(b.left, b.top, white, 0, 0, width, height, false);
    // The picture is made anew for each drawing and given back at once.
    white->Release();
  }

 private:
  // Private, so outside code cannot delete the pane through this type or make one on the stack; it
  // ends through the base class.
  ~OLEContainerPane() override {
    Reset();
    delete mDelegate;
  }

  OLEContainerObject* mControl;  // not counted
  OLEContainerDelegate* mDelegate;
  RuntimeObject* mContent = nullptr;  // an OLEObject, counted; never set on this platform
  string mText;
  bool mObjectActive = false;  // never set on this platform
};

// The cast is unchecked: the control must be an OLEContainer, whose pane CreatePaneWork made. A
// nil control or one without a pane gives nullptr.
OLEContainerPane* PaneOf(RuntimeObject* control) {
  return control ? static_cast<OLEContainerPane*>(AsControl(control)->pane) : nullptr;
}

// Answers 0 on every path. Without a pane or a program ID it changes nothing; otherwise it empties
// the pane and fills in a missing licence key.
__attribute__((noinline)) int32_t CreateObjectWork(RuntimeObject* control) {
  OLEContainerPane* pane = PaneOf(control);
  OLEContainerObject* c = AsContainer(control);
  // The pane test comes first because a nil control also has no pane, which stops the test before
  // c is read.
  if (!pane || !c->programID || c->programID->length == 0) return 0;
  pane->Reset();
  if (!c->licenseKey || c->licenseKey->length == 0) {
    // The key would come from the created object; the pane's text is empty, so it stays empty.
    stringStorage* text = pane->Text().Storage();
    // The pane's text keeps its own reference, so the control needs another. It is taken before
    // the old key's is dropped, in case both are the same storage.
    stringStorage::AddReference(text);
    stringStorage::RemoveReference(c->licenseKey);
    c->licenseKey = text;
  }
  return 0;
}

__attribute__((noinline)) int32_t CreatePaneWork(RuntimeObject* control) {
  ControlObject* c = AsControl(control);
  auto* window = static_cast<SubPane*>(c->nativeWindow);
  if (!window) return 0;
  // The pane must be stored in the control before CreateObjectWork runs, since that finds it
  // through the control. Without a native window no pane is made.
  c->pane = new OLEContainerPane(AsContainer(control), window, new RuntimeOLEContainerDelegate(control));
  // The parent is used only if its own pane already exists.
  if (c->initialParent && AsControl(c->initialParent)->pane) c->pane->SetParent(AsControl(c->initialParent)->pane);
  return CreateObjectWork(control);
}

}  // namespace

RuntimeObject* RuntimeOLEContainerDelegate::EventTriggered(stringStorage* eventName, RuntimeArray* parameters) {
  return FireEventTriggered(mControl, gOLEContainerEvents[kEventTriggered], eventName, parameters);
}
void RuntimeOLEContainerDelegate::ShowObject() { FireSimple(mControl, kShowObject); }
void RuntimeOLEContainerDelegate::GotFocus() { FireSimple(mControl, kGotFocus); }
void RuntimeOLEContainerDelegate::LostFocus() { FireSimple(mControl, kLostFocus); }

RuntimeObject* RuntimeOLEObjectDelegate::EventTriggered(stringStorage* eventName, RuntimeArray* parameters) {
  // The OLEObject's event table is local to another source, so a temporary descriptor is built
  // around the class's first hook. The const_cast only fits the field's type; the hook is not
  // written here. A null hook means no handler and a nil answer.
  const ObjectHook* hook = GetOLEObjectDefinition()->hooks;
  EventDescriptor event = {0, "EventTriggered", nullptr, nullptr, const_cast<ObjectHook*>(hook), 0};
  return FireEventTriggered(mObject, event, eventName, parameters);
}

extern "C" {

int32_t OLEContainerCreatePane(RuntimeObject* control) { return CreatePaneWork(control); }

// The second argument, the method's show parameter, has no effect.
int32_t OLEContainerCreateObject(RuntimeObject* control, int32_t) { return CreateObjectWork(control); }

// Empties the pane but keeps the program ID and licence key, so Create can be called again.
void OLEContainerDestroyObject(RuntimeObject* control) {
  if (OLEContainerPane* pane = PaneOf(control)) pane->Reset();
}

RuntimeObject* OLEContainerContentGetter(RuntimeObject* control, int32_t) {
  OLEContainerPane* pane = PaneOf(control);
  RuntimeObject* content = pane ? pane->Content() : nullptr;
  // The pane keeps its own reference, so the caller gets a separate one to release.
  RuntimeLockObject(content);
  return content;
}

// Releases the two strings that the control owns and clears the fields. The pane is not touched
// here.
void OLEContainerDestructor(RuntimeObject* control) {
  if (!control) return;
  OLEContainerObject* c = AsContainer(control);
  stringStorage::RemoveReference(c->programID);
  stringStorage::RemoveReference(c->licenseKey);
  c->programID = c->licenseKey = nullptr;
}

}  // extern "C"

ObjectDefinition* GetOLEContainerDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  // Content has no setter and is read-only. The other three are plain fields reached by offset.
  static PropertyDescriptor properties[] = {
      {0, "ProgramID", text, VQ_INERT_ACCESSOR(stringGetter), VQ_INERT_ACCESSOR(stringSetter),
       int32_t(offsetof(OLEContainerObject, programID)), 0},
      {0, "Content", &kOLEObjectClass, VQ_INERT_ACCESSOR(OLEContainerContentGetter), nullptr, nullptr, 0, 0},
      {0, "LicenseKey", text, VQ_INERT_ACCESSOR(stringGetter), VQ_INERT_ACCESSOR(stringSetter),
       int32_t(offsetof(OLEContainerObject, licenseKey)), 0},
      {0, "DesignMode", boolean, VQ_INERT_ACCESSOR(boolGetter), VQ_INERT_ACCESSOR(boolSetter),
       int32_t(offsetof(OLEContainerObject, designMode)), 0},
  };
  static ParameterRecord show[] = {{"show", boolean, 0, 1, 1, 0}};
  static MethodDescriptor methods[] = {
      {"Create", boolean, show, 1, VQ_FUNCTION_REF(OLEContainerCreateObject), FunctionRef(), kExtendsNone, 0, 0},
      {"Destroy", nullptr, nullptr, 0, VQ_FUNCTION_REF(OLEContainerDestroyObject), FunctionRef(), kExtendsNone, 0, 0},
      {"ShowPropertyPages", nullptr, nullptr, 0, VQ_FUNCTION_REF(OLEContainerShowPropertyPages), FunctionRef(),
       kExtendsNone, 0, 0},
      {"Show", nullptr, nullptr, 0, VQ_FUNCTION_REF(OLEContainerShow), FunctionRef(), kExtendsNone, 0, 0},
  };
  // Ties this class's pane creation to OLEContainerCreatePane, which also runs the work of Create
  // once the pane exists.
  static ClassFunctionDescriptor handlers[] = {{"CreatePane", VQ_FUNCTION_REF(OLEContainerCreatePane)}};
  // There is no constructor, so programID and licenseKey must be null in a new object: creation
  // and the destructor both read them.
  static const ClassDescription description = {
      {int32_t(sizeof(OLEContainerObject)), {}, VQ_FUNCTION_REF(OLEContainerDestructor), properties,
       CountOf(properties), methods, CountOf(methods)},
      "OLEContainer", GetRectControlDefinition, 0, false, gOLEContainerEvents, CountOf(gOLEContainerEvents), handlers,
      CountOf(handlers), nullptr, 0, nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}
