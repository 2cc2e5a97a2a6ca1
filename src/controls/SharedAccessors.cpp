// The property accessors that several control classes share: the text-style
// family of each text-bearing class (one line a class over its traits), the
// captions they read, and the fields of the edit field and progress bar that
// are only read or stored. The classes' own entry points live with each class.
#include "controls/FieldAccessors.h"
#include "controls/buttons/CheckBoxObject.h"
#include "controls/buttons/RadioButtonObject.h"
#include "controls/display/GroupBoxObject.h"
#include "controls/display/ProgressBarObject.h"
#include "controls/fields/EditFieldObject.h"
#include "controls/panels/TabPanelObject.h"

// Turns property reads and writes into plain access to object records, with templates supplying
// the shared code. Text styles go through one InstalledPaneTextStyle alias per class, which joins
// the record's style field to one of these operation pointers. The pointers start as null, and the
// aliases take their addresses, so an operation stored later is seen without changing an alias.
// The other accessors pick a field through a member pointer and ignore their second parameter.
PaneTextStyleOperation gCheckBoxPaneTextStyle = nullptr;
PaneTextStyleOperation gRadioButtonPaneTextStyle = nullptr;
PaneTextStyleOperation gGroupBoxPaneTextStyle = nullptr;
PaneTextStyleOperation gTabPanelPaneTextStyle = nullptr;
PaneTextStyleOperation gEditFieldPaneTextStyle = nullptr;

namespace {

using CheckBoxStyle = InstalledPaneTextStyle<CheckBoxObject, &CheckBoxObject::style, &gCheckBoxPaneTextStyle>;
using RadioButtonStyle = InstalledPaneTextStyle<RadioButtonObject, &RadioButtonObject::style, &gRadioButtonPaneTextStyle>;
using GroupBoxStyle = InstalledPaneTextStyle<GroupBoxObject, &GroupBoxObject::style, &gGroupBoxPaneTextStyle>;
using TabPanelStyle = InstalledPaneTextStyle<TabPanelObject, &TabPanelObject::style, &gTabPanelPaneTextStyle>;
using EditFieldStyle = InstalledPaneTextStyle<EditFieldObject, &EditFieldObject::style, &gEditFieldPaneTextStyle>;

using CheckBoxFields = ObjectFields<CheckBoxObject>;
using RadioButtonFields = ObjectFields<RadioButtonObject>;
using EditFields = ObjectFields<EditFieldObject>;
using ProgressBarFields = ObjectFields<ProgressBarObject>;

}  // namespace

extern "C" {

// The first argument is the prefix of the entry points' names, the second the alias that does the
// work. The tab panel takes the setters-only macro.
VQ_TEXT_STYLE_ENTRY_POINTS(checkBox, CheckBoxStyle)
VQ_TEXT_STYLE_ENTRY_POINTS(radio, RadioButtonStyle)
VQ_TEXT_STYLE_ENTRY_POINTS(group, GroupBoxStyle)
VQ_TEXT_STYLE_SETTERS(tabPanel, TabPanelStyle)
VQ_TEXT_STYLE_ENTRY_POINTS(edit, EditFieldStyle)

stringStorage* checkBoxTitleGetter(RuntimeObject* box, int32_t) {
  // The added reference keeps the text alive for the caller even if the box's caption is replaced
  // meanwhile.
  return CheckBoxFields::String<&CheckBoxObject::caption>(box);
}
stringStorage* radioTitleGetter(RuntimeObject* radio, int32_t) {
  return RadioButtonFields::String<&RadioButtonObject::caption>(radio);
}

int32_t editBorderGetter(RuntimeObject* field, int32_t) { return EditFields::Boolean<&EditFieldObject::border>(field); }
// Changes the record only; no pane is told here. A value of 256 is stored as 1, where a plain cast
// to the byte field would give 0.
void editBorderSetter(RuntimeObject* field, int32_t, int32_t value) {
  EditFields::SetBoolean<&EditFieldObject::border>(field, value);
}
int32_t editMultiLineGetter(RuntimeObject* field, int32_t) {
  return EditFields::Boolean<&EditFieldObject::multiLine>(field);
}
void editMultiLineSetter(RuntimeObject* field, int32_t, int32_t value) {
  EditFields::SetBoolean<&EditFieldObject::multiLine>(field, value);
}
// The property's ScrollBar is the verticalScrollBar field of the record.
int32_t editScrollBarGetter(RuntimeObject* field, int32_t) {
  return EditFields::Boolean<&EditFieldObject::verticalScrollBar>(field);
}
void editScrollBarSetter(RuntimeObject* field, int32_t, int32_t value) {
  EditFields::SetBoolean<&EditFieldObject::verticalScrollBar>(field, value);
}
int32_t editReadOnlyGetter(RuntimeObject* field, int32_t) { return EditFields::Boolean<&EditFieldObject::readOnly>(field); }
// A result of 0 can mean a stored 0 or a nil field object, so callers can't tell the two apart.
int32_t editLimitTextGetter(RuntimeObject* field, int32_t) {
  return EditFields::Integer<&EditFieldObject::limitText>(field);
}

// Answers the stored number as it is, without comparing it with maximum.
int32_t progressValueGetter(RuntimeObject* bar, int32_t) { return ProgressBarFields::Integer<&ProgressBarObject::value>(bar); }
int32_t progressMaximumGetter(RuntimeObject* bar, int32_t) {
  return ProgressBarFields::Integer<&ProgressBarObject::maximum>(bar);
}

}  // extern "C"
