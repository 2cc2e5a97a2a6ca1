// The PagePanel and TabPanel class definitions: their tables, in the order that
// fixes event indexes, property indexes and method order for compiled code.
#include <algorithm>

#include "controls/panels/TabPanelObject.h"
#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/GenericAccessors.h"
#include "windows/controls/ControlClasses.h"

namespace {

// Change has to stay in row 0, because FirePagePanelChange takes its hook from that row by number.
// A tab panel fires this same event: its class is derived from PagePanel and its own table has no
// Change.
EventDescriptor gPagePanelEvents[] = {
    {0, "Change", nullptr, nullptr, nullptr, 0},
};

// TabPanelEventHandler indexes this table with a TabPanelEvent, so the rows must keep the order of
// that enum: kTabPanelMouseDown is 2 and has to find MouseDown in row 2. The array takes its size
// from kTabPanelEventCount, so a row too many does not compile, but a missing one leaves a zeroed
// last row without any error.
EventDescriptor gTabPanelEvents[kTabPanelEventCount] = {
    {0, "GotFocus", nullptr, nullptr, nullptr, 0},
    {0, "LostFocus", nullptr, nullptr, nullptr, 0},
    {0, "MouseDown", "X As Integer, Y As Integer", "Boolean", nullptr, 0},
    {0, "MouseDrag", "X As Integer, Y As Integer", nullptr, nullptr, 0},
    {0, "MouseUp", "X As Integer, Y As Integer", nullptr, nullptr, 0},
};

// Fills two neighbouring fields of a property row at once, the address of the function and its
// name as text, so the two cannot drift apart.
#define ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function
// Fills the same two fields with null, so that the fields after them keep their places in a row
// without a getter.
#define NO_ACCESSOR nullptr, nullptr

// A method row; a macro so that the tables stay constant data (see VQ_CONSOLE_METHOD).
#define METHOD(name, result, parameters, count, ...)                                                    \
  (MethodDescriptor{name, result, parameters, count, VQ_FIRST_ARGUMENT(__VA_ARGS__, _),                \
                    VQ_SECOND_ARGUMENT(__VA_ARGS__, FunctionRef(), _), kExtendsNone, 0, 0})

constexpr int32_t kTabDesignFlags = 64, kStoredOnlyFlags = 128;

}  // namespace

// The tables are function statics because the description keeps pointers to them, which must stay
// valid after the return.
ObjectDefinition* GetPagePanelDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  // PanelCount is stored straight into the object's field but read through PagePanelCountGetter,
  // which asks the pane: it gives 0 while there is no pane, and the number of notebook tabs for a
  // tab panel.
  static PropertyDescriptor properties[] = {
      {0, "Enabled", boolean, ACCESSOR(controlEnabledGetter), ACCESSOR(controlEnabledSetter), 0, 0},
      {0, "Value", integer, ACCESSOR(PagePanelValueGetter), ACCESSOR(PagePanelValueSetter), 0, 0},
      {kStoredOnlyFlags, "PanelCount", integer, ACCESSOR(PagePanelCountGetter), ACCESSOR(intSetter),
       int32_t(offsetof(PagePanelObject, panelCount)), 0},
  };
  static ParameterRecord index[] = {{"Index", integer, 0, 0, 0, 0}};
  // Tab panels can be reached through these rows too, so each of the three functions tests for a
  // TabPanel and passes the call on to its tab counterpart.
  static MethodDescriptor methods[] = {
      METHOD("Append", nullptr, nullptr, 0, VQ_FUNCTION_REF(PagePanelAppendPage)),
      METHOD("Insert", nullptr, index, 1, VQ_FUNCTION_REF(PagePanelInsertPage)),
      METHOD("Remove", nullptr, index, 1, VQ_FUNCTION_REF(PagePanelRemovePage)),
  };
  // Creates the pane of both classes: the TabPanel description lists no handlers of its own, and
  // CreatePaneWork tells the two kinds of object apart.
  static ClassFunctionDescriptor handlers[] = {{"CreatePane", VQ_FUNCTION_REF(PagePanelCreatePane)}};
  // The instance size is the larger of the fixed 132 bytes and the real size of the struct: on
  // i386 both are equal, while wider pointers can make the struct larger, and an instance must
  // hold all its fields.
  static const ClassDescription description = {
      {std::max(kPagePanelInstanceSize, int32_t(sizeof(PagePanelObject))), {}, {}, properties, CountOf(properties),
       methods, CountOf(methods)},
      "PagePanel", GetRectControlDefinition, 0, false, gPagePanelEvents, CountOf(gPagePanelEvents), handlers,
      CountOf(handlers), nullptr, 0, nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}

ObjectDefinition* GetTabPanelDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  // TabDefinition and Facing are plain stores into the object. CreatePaneWork reads them when it
  // makes the pane. TextSize is read with shortGetter since the size takes two bytes: on i386 it
  // lies at 144 and bold follows at 146.
  static PropertyDescriptor properties[] = {
      {0, "Enabled", boolean, ACCESSOR(controlEnabledGetter), ACCESSOR(controlEnabledSetter), 0, 0},
      {kTabDesignFlags, "TabDefinition", text, NO_ACCESSOR, ACCESSOR(stringSetter),
       int32_t(offsetof(TabPanelObject, tabDefinition)), 0},
      {0, "Value", integer, ACCESSOR(tabPanelValueGetter), ACCESSOR(tabPanelValueSetter), 0, 0},
      {kStoredOnlyFlags, "Facing", integer, ACCESSOR(intGetter), ACCESSOR(intSetter),
       int32_t(offsetof(TabPanelObject, facing)), 0},
      {kStoredOnlyFlags, "SmallTabs", boolean, ACCESSOR(boolGetter), ACCESSOR(boolSetter),
       int32_t(offsetof(TabPanelObject, smallTabs)), 0},
      {0, "TextFont", text, ACCESSOR(stringGetter), ACCESSOR(tabPanelTextFontSetter),
       int32_t(offsetof(TabPanelObject, style.fontName)), 0},
      {0, "TextSize", integer, ACCESSOR(shortGetter), ACCESSOR(tabPanelTextSizeSetter),
       int32_t(offsetof(TabPanelObject, style.size)), 0},
      {0, "Bold", boolean, ACCESSOR(boolGetter), ACCESSOR(tabPanelBoldSetter), int32_t(offsetof(TabPanelObject, style.bold)),
       0},
      {0, "Italic", boolean, ACCESSOR(boolGetter), ACCESSOR(tabPanelItalicSetter),
       int32_t(offsetof(TabPanelObject, style.italic)), 0},
      {0, "Underline", boolean, ACCESSOR(boolGetter), ACCESSOR(tabPanelUnderlineSetter),
       int32_t(offsetof(TabPanelObject, style.underline)), 0},
  };
  static ParameterRecord index[] = {{"Index", integer, 0, 0, 0, 0}};
  static ParameterRecord name[] = {{"name", text, 0, 0, 0, 0}};
  static ParameterRecord insert[] = {{"index", integer, 0, 0, 0, 0}, {"name", text, 0, 0, 0, 0}};
  static ParameterRecord point[] = {{"x", integer, 0, 0, 0, 0}, {"y", integer, 0, 0, 0, 0}};
  // Caption names two functions, a getter and a setter, so it can be read and assigned by index.
  // Append and Insert take a caption here, unlike the PagePanel rows of the same name.
  static MethodDescriptor methods[] = {
      METHOD("Caption", text, index, 1, VQ_FUNCTION_REF(tabPanelCaptionGetter), VQ_FUNCTION_REF(tabPanelCaptionSetter)),
      METHOD("Append", nullptr, name, 1, VQ_FUNCTION_REF(TabPanelAppendTab)),
      METHOD("Insert", nullptr, insert, 2, VQ_FUNCTION_REF(TabPanelInsertTab)),
      METHOD("Remove", nullptr, index, 1, VQ_FUNCTION_REF(TabPanelRemoveTab)),
      METHOD("_TabClickedOn", integer, point, 2, VQ_FUNCTION_REF(TabPanelTabClickedOn)),
  };
  // The values must agree with the facing field and with the order of the sides in
  // TabPanel::SetFacing, where 2 is the right side and 3 the left.
  static ConstantDescriptor constants[] = {{0, "FacingNorth", 1, "0"},
                                           {0, "FacingSouth", 1, "1"},
                                           {0, "FacingEast", 1, "2"},
                                           {0, "FacingWest", 1, "3"}};
  // Only TabPanel names a destructor of its own here, since it adds two strings and a router that
  // must be released. Naming GetPagePanelDefinition as the base makes each tab panel a page panel
  // as well.
  static const ClassDescription description = {
      {std::max(kTabPanelInstanceSize, int32_t(sizeof(TabPanelObject))), {}, VQ_FUNCTION_REF(tabPanelDestructor),
       properties, CountOf(properties), methods, CountOf(methods)},
      "TabPanel", GetPagePanelDefinition, 0, false, gTabPanelEvents, CountOf(gTabPanelEvents), nullptr, 0, constants,
      CountOf(constants), nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}

#undef ACCESSOR
#undef NO_ACCESSOR

// Also true for a TabPanel, whose base class is PagePanel, so code that treats the two differently
// has to ask IsTabPanelObject first. The runtime class is looked up on the first call and kept.
bool IsPagePanelObject(RuntimeObject* o) {
  static RuntimeClass* cls = ObjectDefinition::GetRuntimeClass(GetPagePanelDefinition());
  return o && RuntimeObjectIsa(o, cls);
}

bool IsTabPanelObject(RuntimeObject* o) {
  static RuntimeClass* cls = ObjectDefinition::GetRuntimeClass(GetTabPanelDefinition());
  return o && RuntimeObjectIsa(o, cls);
}

// Does nothing when the object has no handler for Change.
void FirePagePanelChange(RuntimeObject* o) {
  if (auto handler = reinterpret_cast<void (*)(RuntimeObject*)>(GetEventHandler(o, gPagePanelEvents[0].hook)))
    handler(o);
}

// The result is untyped and may be null. The caller casts it to the signature in the event's row,
// such as two integers and a Boolean result for MouseDown. The event is not range checked.
void* TabPanelEventHandler(RuntimeObject* o, TabPanelEvent event) {
  return GetEventHandler(o, gTabPanelEvents[event].hook);
}
