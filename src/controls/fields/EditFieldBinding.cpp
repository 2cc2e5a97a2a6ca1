// The edit field's data binding: to a data control of its window by name
// (DataSource, DataField), and to a data notifier through the binding
// interfaces, in both directions.
#include "controls/DataBoundControls.h"
#include "controls/fields/EditFieldPane.h"
#include "runtime/binding/BindingInterfaces.h"
#include "runtime/binding/InterfaceMethods.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/variants/Variant.h"
#include "windows/controls/ControlClasses.h"

namespace {

void StoreString(stringStorage** field, stringStorage* value) {
  stringStorage::AddReference(value);
  stringStorage::RemoveReference(*field);
  *field = value;
}

void UnbindPane(EditControl* pane) { UnbindDataAwarePane(pane, pane->Control(), kBoundEditField); }
void BindPane(EditControl* pane) { BindDataAwarePane(pane, pane->Control(), kBoundEditField); }

// The program replaced the pane's text without an event (a reload from the
// notifier, a file): the stored text follows, so that the next focus does not
// bring the old text back (nor the next focus loss push it to the notifier),
// and a field with a Format outside the focus shows the new text formatted.
void KeepStoredText(EditControl* pane) {
  RuntimeObject* field = pane->Control();
  if (!field || !ObjectIsA(field, GetEditFieldDefinition())) return;
  EditFieldObject* f = AsEditField(field);
  StoreString(&f->text, pane->GetText(kEncodingUTF8).Storage());
  if (f->router) f->router->ApplyFormat(pane);
}

void* NotifierMethod(RuntimeObject* notifier, ObjectDefinition* (*interfaceGetter)(), const char* name) {
  return notifier ? FindInterfaceMethod(notifier, interfaceGetter(), string(name)) : nullptr;
}

void TellReceiver(RuntimeObject* notifier, const char* method, RuntimeObject* field) {
  if (void* code = NotifierMethod(notifier, GetDataNotifierDefinition, method))
    reinterpret_cast<void (*)(RuntimeObject*, RuntimeObject*)>(code)(notifier, field);
}

}  // namespace

stringStorage* EditFieldBoundText(RuntimeObject* field) {
  if (!field) return nullptr;
  EditFieldObject* f = AsEditField(field);
  EditControl* pane = EditPaneOf(field);
  if (f->format && pane && GetFocusPane() != pane) {
    stringStorage::AddReference(f->text);
    return f->text;
  }
  return editTextGetter(field, 0);
}

void InstallEditFieldBinding() { SetEditControlBinding(EditControlBinding{BindPane, UnbindPane, KeepStoredText}); }

extern "C" {

stringStorage* EditDataSourceGetter(RuntimeObject* field, int32_t) {
  if (!field) return nullptr;
  stringStorage::AddReference(AsEditField(field)->dataSource);
  return AsEditField(field)->dataSource;
}

void EditDataSourceSetter(RuntimeObject* field, int32_t, stringStorage* source) {
  if (!field) return;
  StoreString(&AsEditField(field)->dataSource, source);
  if (EditControl* pane = EditPaneOf(field)) {
    pane->Unbind();
    pane->mDataSource = string(source);
    pane->Bind();
  }
}

// Unbinds first, as the data source does, so that each change leaves exactly
// one registration with the data control.
void EditDataFieldSetter(RuntimeObject* field, int32_t, stringStorage* dataField) {
  if (!field) return;
  StoreString(&AsEditField(field)->dataField, dataField);
  if (EditControl* pane = EditPaneOf(field)) {
    pane->Unbind();
    pane->Bind();
  }
}

// The field holds one reference to its notifier, so that focus loss and the
// field's own end never call into a freed object.
void EditFieldSetDataNotifier(RuntimeObject* field, RuntimeObject* notifier) {
  if (!field) return;
  EditFieldObject* f = AsEditField(field);
  RuntimeObject* old = f->dataNotifier;
  if (old == notifier) {
    EditFieldReloadFromNotifier(field);
    return;
  }
  if (notifier) RuntimeLockObject(notifier);
  f->dataNotifier = notifier;
  if (old) {
    TellReceiver(old, "removeDataNotificationReceiver", field);
    RuntimeUnlockObject(old);
  }
  TellReceiver(notifier, "addDataNotificationReceiver", field);
  EditFieldReloadFromNotifier(field);
}

void EditFieldReloadFromNotifier(RuntimeObject* field) {
  if (!field || !AsEditField(field)->dataNotifier) return;
  RuntimeObject* notifier = AsEditField(field)->dataNotifier;
  RuntimeLockObject(notifier);
  EditControl* pane = EditPaneOf(field);
  if (void* getString = NotifierMethod(notifier, GetStringProviderDefinition, "getString"); getString && pane) {
    string text = string::Adopt(reinterpret_cast<stringStorage* (*)(RuntimeObject*)>(getString)(notifier));
    if ((pane = EditPaneOf(field))) {
      pane->SetText(text);
      KeepStoredText(pane);
    }
  }
  if (void* available = NotifierMethod(notifier, GetDataAvailableProviderDefinition, "dataAvailable"))
    controlEnabledSetter(field, 0, reinterpret_cast<int32_t (*)(RuntimeObject*)>(available)(notifier) & 0xFF);
  RuntimeUnlockObject(notifier);
}

void EditFieldPushTextToNotifier(RuntimeObject* field) {
  if (!field || !AsEditField(field)->dataNotifier) return;
  RuntimeObject* notifier = AsEditField(field)->dataNotifier;
  void* setString = NotifierMethod(notifier, GetStringInterfaceDefinition, "setString");
  if (!setString) return;
  EditControl* pane = EditPaneOf(field);
  string text = pane ? pane->GetText(kEncodingUTF8) : string();
  RuntimeLockObject(notifier);
  reinterpret_cast<void (*)(RuntimeObject*, stringStorage*)>(setString)(notifier, text.Storage());
  RuntimeUnlockObject(notifier);
}

}  // extern "C"
