// The GroupBox class: its definition and entry points.
#include <algorithm>

#include "controls/ClassTables.h"
#include "controls/display/GroupBoxObject.h"
#include "controls/display/GroupBoxPane.h"
#include "controls/display/PaneMouseEvents.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "windows/controls/ControlClasses.h"

namespace {

constexpr const char* kSource = "../Common/GroupBox";

// GroupBoxEventDescriptor indexes this table directly with a GroupBoxEvent and checks no range, so
// the entries must keep the order of that enum.
EventDescriptor gGroupBoxEvents[kGroupBoxEventCount] = {VQ_PANE_MOUSE_EVENTS};

// One use fills two neighbouring fields of a property entry: the function's address and its name
// as text, so groupCaptionGetter also yields "groupCaptionGetter".
#define ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function

// Gives nil for a nil object, for an object without a pane and for a pane of another type, so
// callers need just one test.
GroupBoxPane* PaneOf(RuntimeObject* o) { return o ? dynamic_cast<GroupBoxPane*>(AsControl(o)->pane) : nullptr; }

void ApplyStyle(SubPane* pane, const TextStyle& style) {
  if (GroupBoxPane* box = dynamic_cast<GroupBoxPane*>(pane)) box->SetTextStyle(style);
}

// Builds the pane from the values stored in the object. Setters called earlier found no pane and
// only stored, and this is where their values take effect.
__attribute__((noinline)) void CreatePaneWork(RuntimeObject* o) {
  if (!o) return;
  GroupBoxObject* b = AsGroupBox(o);
  ControlObject* c = &b->control;
  SubPane* window = static_cast<SubPane*>(c->nativeWindow);
  // Without a native window no pane is made, and the object goes on working from its stored
  // fields.
  if (!window) return;
  gGroupBoxPaneTextStyle = ApplyStyle;
  GroupBoxPane* pane =
      new GroupBoxPane(window, c->tabPanelIndex, c->bounds, string(b->caption), GetControlTextStyle(&b->style));
  // The pane is stored before the steps below, so code they run can already find it through
  // PaneOf.
  c->pane = pane;
  // The move happens only if the parent control already has its pane, so a parent's pane has to be
  // created before its children's; otherwise the box stays directly in the window.
  if (c->initialParent && AsControl(c->initialParent)->pane) pane->SetParent(AsControl(c->initialParent)->pane);
  pane->SetObject(o);
  pane->SetTextStyle(GetControlTextStyle(&b->style));
  // A box disabled in the designer starts disabled without telling its children.
  pane->SetEnabled(c->enabled != 0, false);
}

}  // namespace

ObjectDefinition* GetGroupBoxDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  // The property and handler tables are static because the description keeps pointers to them.
  static PropertyDescriptor properties[] = {
      {0, "Caption", text, ACCESSOR(groupCaptionGetter), ACCESSOR(groupCaptionSetter), 0, 0},
      VQ_TEXT_STYLE_PROPERTIES(group, text, integer, boolean),
  };
  static ClassFunctionDescriptor handlers[] = {{"CreatePane", VQ_FUNCTION_REF(GroupBoxCreatePane)}};
  // The object size is the larger of the fixed instance size and the real struct size, so an
  // instance has room for every field even where pointers are wider.
  static const ClassDescription description = {
      {std::max(kGroupBoxInstanceSize, int32_t(sizeof(GroupBoxObject))), {}, VQ_FUNCTION_REF(groupBoxDestructor),
       properties, CountOf(properties), nullptr, 0},
      "GroupBox", GetRectControlDefinition, 0, false, gGroupBoxEvents, CountOf(gGroupBoxEvents), handlers,
      CountOf(handlers), nullptr, 0, nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}

const EventDescriptor& GroupBoxEventDescriptor(GroupBoxEvent event) { return gGroupBoxEvents[event]; }

extern "C" {

void GroupBoxCreatePane(RuntimeObject* box) { CreatePaneWork(box); }

// Gives back the two string references the object holds, the font name and the caption, and clears
// both fields so that no stale pointer stays behind. The pane is not touched here.
void groupBoxDestructor(RuntimeObject* box) {
  if (!box) return;
  GroupBoxObject* b = AsGroupBox(box);
  stringStorage::RemoveReference(b->style.fontName);
  stringStorage::RemoveReference(b->caption);
  b->style.fontName = b->caption = nullptr;
}

stringStorage* groupCaptionGetter(RuntimeObject* box, int32_t) {
  if (!box) {
    ReportFailedAssertion(kSource, 322, "ctl");
    return nullptr;
  }
  // The returned string carries a reference of its own, which the caller has to release; the
  // object's reference stays with the object.
  stringStorage::AddReference(AsGroupBox(box)->caption);
  return AsGroupBox(box)->caption;
}

void groupCaptionSetter(RuntimeObject* box, int32_t, stringStorage* caption) {
  if (!box) {
    ReportFailedAssertion(kSource, 332, "ctl");
    return;
  }
  GroupBoxObject* b = AsGroupBox(box);
  // The new string is referenced before the old one is released. If the same string is assigned
  // and the object holds its last reference, the count goes 1, 2, 1; the other order would reach 0
  // and free the string about to be stored.
  stringStorage::AddReference(caption);
  stringStorage::RemoveReference(b->caption);
  b->caption = caption;
  // Without a pane the stored caption is enough, since CreatePaneWork reads it when the pane is
  // made.
  if (GroupBoxPane* pane = PaneOf(box)) pane->SetCaption(string(caption));
}

}  // extern "C"
