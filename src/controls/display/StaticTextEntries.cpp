// The StaticText entry points: the making of its pane from the stored values,
// the destructor, and the setters, which store through the generic accessors
// and then tell the pane when it exists.
#include "controls/display/StaticTextGeneric.h"
#include "controls/display/StaticTextObject.h"
#include "runtime/objects/GenericAccessors.h"

namespace {

// Keeps a StaticText object and its pane in step. The object holds the lasting values, so setters
// work before a pane exists and CreatePaneWork later sends everything over. The style setters
// store one field and then resend the whole style, while the data setters also renew the pane's
// binding. Strings in the object are counted references, which StoreString replaces and
// DestructorWork gives up.
StaticTextGeneric* PaneOf(RuntimeObject* o) {
  return o ? dynamic_cast<StaticTextGeneric*>(AsControl(o)->pane) : nullptr;
}

// Reads the stored fields, so a setter must store its change before calling SendStyle.
TextStyle StyleOf(RuntimeObject* o) {
  const StaticTextStyleRecord& r = AsStaticText(o)->style;
  TextStyle style;
  style.fontName = string(r.fontName);
  style.bold = r.bold;
  style.italic = r.italic;
  style.underline = r.underline;
  style.size = r.size;
  return style;
}

// The new reference is taken before the old one is dropped. If the field already holds the same
// string with a count of 1, the count goes 1, 2, 1; the other order would reach 0 and free the
// string before it is stored again.
void StoreString(stringStorage** field, stringStorage* value) {
  stringStorage::AddReference(value);
  stringStorage::RemoveReference(*field);
  *field = value;
}

__attribute__((noinline)) void CreatePaneWork(RuntimeObject* o) {
  if (!o) return;
  StaticTextObject* s = AsStaticText(o);
  ControlObject* c = &s->control;
  SubPane* window = static_cast<SubPane*>(c->nativeWindow);
  if (!window) return;
  StaticTextGeneric* pane = new StaticTextGeneric(window, c->tabPanelIndex, c->bounds);
  c->pane = pane;
  // Without a parent pane at this moment the label stays directly in the window, so parents must
  // be created first.
  if (c->initialParent && AsControl(c->initialParent)->pane) pane->SetParent(AsControl(c->initialParent)->pane);
  // The object must be set before Bind, which passes it on. The style precedes the text because
  // SetText hands the current style to the label.
  pane->SetObject(o);
  pane->SetTextStyle(StyleOf(o));
  pane->SetText(string(s->text));
  pane->SetAlignment(s->alignment);
  pane->SetTextColor(s->color);
  // SetMultiLine applies the alignment again with the new wrap state, so it works with the
  // alignment set above.
  pane->SetMultiLine(s->multiLine == 1);
  pane->mDataSource = string(s->dataSource);
  pane->mDataControl = nullptr;
  // Binding comes last, when the pane already has its object and data source name.
  pane->Bind();
}

__attribute__((noinline)) void DestructorWork(RuntimeObject* o) {
  if (!o) return;
  StaticTextObject* s = AsStaticText(o);
  // Storing null drops the object's reference and leaves no pointer to a released string behind.
  for (stringStorage** field : {&s->text, &s->style.fontName, &s->dataSource, &s->dataField}) StoreString(field, nullptr);
}

// Shared by the Text and Caption properties and by setString.
__attribute__((noinline)) void SetTextWork(RuntimeObject* o, stringStorage* text) {
  if (!o) return;
  StoreString(&AsStaticText(o)->text, text);
  if (StaticTextGeneric* pane = PaneOf(o)) pane->SetText(string(text));
}

__attribute__((noinline)) void SendStyle(RuntimeObject* o) {
  if (StaticTextGeneric* pane = PaneOf(o)) pane->SetTextStyle(StyleOf(o));
}

__attribute__((noinline)) void SetDataSourceWork(RuntimeObject* o, stringStorage* name) {
  if (!o) return;
  StoreString(&AsStaticText(o)->dataSource, name);
  if (StaticTextGeneric* pane = PaneOf(o)) {
    // The old binding is undone while the pane still holds the old source name; only then is the
    // name replaced and the pane bound again.
    pane->Unbind();
    pane->mDataSource = string(name);
    pane->Bind();
  }
}

// Unbinds first, so that each change leaves one registration with the data control.
__attribute__((noinline)) void SetDataFieldWork(RuntimeObject* o, stringStorage* name) {
  if (!o) return;
  StoreString(&AsStaticText(o)->dataField, name);
  if (StaticTextGeneric* pane = PaneOf(o)) {
    pane->Unbind();
    pane->Bind();
  }
}

}  // namespace

extern "C" {

void StaticTextCreatePane(RuntimeObject* label) { CreatePaneWork(label); }
void StaticTextDestructor(RuntimeObject* label) { DestructorWork(label); }
void staticCaptionSetter(RuntimeObject* label, int32_t, stringStorage* text) { SetTextWork(label, text); }
void StaticTextSetString(RuntimeObject* label, stringStorage* text) { SetTextWork(label, text); }

void staticTextAlignSetter(RuntimeObject* label, int32_t offset, int32_t value) {
  if (!label) return;
  shortSetter(label, offset, value);
  // The pane gets the alignment as stored in the object, not the wider argument.
  if (StaticTextGeneric* pane = PaneOf(label)) pane->SetAlignment(AsStaticText(label)->alignment);
}
void staticTextColorSetter(RuntimeObject* label, int32_t offset, int32_t value) {
  if (!label) return;
  intSetter(label, offset, value);
  if (StaticTextGeneric* pane = PaneOf(label)) pane->SetTextColor(value);
}
void staticTextFontSetter(RuntimeObject* label, int32_t offset, stringStorage* value) {
  if (!label) return;
  stringSetter(label, offset, value);
  SendStyle(label);
}
void staticTextSizeSetter(RuntimeObject* label, int32_t offset, int32_t value) {
  if (!label) return;
  shortSetter(label, offset, value);
  SendStyle(label);
}
// The offset selects bold, italic or underline, so one function serves all three properties.
void staticAttributeSetter(RuntimeObject* label, int32_t offset, int32_t value) {
  if (!label) return;
  boolSetter(label, offset, value);
  SendStyle(label);
}
void StaticTextMultilineSetter(RuntimeObject* label, int32_t, int32_t value) {
  if (!label) return;
  // Only the low byte is kept, and just the value 1 turns wrapping on: 257 is stored as 1, while
  // 256 becomes 0 and leaves it off.
  AsStaticText(label)->multiLine = uint8_t(value);
  if (StaticTextGeneric* pane = PaneOf(label)) pane->SetMultiLine(uint8_t(value) == 1);
}
stringStorage* StaticTextDataSourceGetter(RuntimeObject* label, int32_t) {
  if (!label) return nullptr;
  // The caller receives a reference of its own, which it has to release; the object's reference
  // stays in the field.
  stringStorage::AddReference(AsStaticText(label)->dataSource);
  return AsStaticText(label)->dataSource;
}
void StaticTextDataSourceSetter(RuntimeObject* label, int32_t, stringStorage* name) { SetDataSourceWork(label, name); }
void StaticTextDataFieldSetter(RuntimeObject* label, int32_t, stringStorage* name) { SetDataFieldWork(label, name); }

}  // extern "C"
