// The data binding of popup menus and combo boxes: the data source and field,
// the data interfaces they offer (text, availability, change notification),
// filling the rows from a list data provider, and the row-tag provider that
// offers the selected row's tag to other bound parts.
#include <unordered_map>

#include "controls/popups/ComboBox.h"
#include "controls/popups/PopupMenuObject.h"
#include "runtime/binding/BindingInterfaces.h"
#include "runtime/binding/InterfaceMethods.h"
#include "runtime/variants/Variant.h"

namespace {

// Connects a popup's object to the data bound to it: names and list rows come in, the selected
// row's tag goes out. The entry points at the end hand the longer jobs to the Work functions here,
// which reach the pane through the object and skip the pane's part when there is none. A row-tag
// provider points back at its popup, and the Providers table lets either side end first: a dying
// popup clears its providers' links, a dying provider removes its entry. A change reaches the
// provider as one of the popup's receivers, and it passes the change on to its own.
ComboBox* PaneOf(RuntimeObject* o) { return o ? AsPopupMenu(o)->comboPane : nullptr; }
PopupRowTagObject* AsRowTag(RuntimeObject* o) { return reinterpret_cast<PopupRowTagObject*>(o); }

// References the new value before releasing the old: when both are the same storage and the field
// holds its last reference, the other order would free it before it is stored.
void StoreString(stringStorage** field, stringStorage* value) {
  stringStorage::AddReference(value);
  stringStorage::RemoveReference(*field);
  *field = value;
}

// The row-tag providers of each popup, so that a popup's death reaches every
// provider it made, wherever the program keeps them.
std::unordered_multimap<RuntimeObject*, RuntimeObject*>& Providers() {
  static std::unordered_multimap<RuntimeObject*, RuntimeObject*> providers;
  return providers;
}

// Several providers can share a popup, so the entry is found by key and then by value. After the
// popup's death the link is null, a key the table does not hold, so nothing is erased.
void ForgetProvider(RuntimeObject* provider) {
  RuntimeObject* popup = AsRowTag(provider)->popup;
  auto range = Providers().equal_range(popup);
  for (auto it = range.first; it != range.second; ++it)
    if (it->second == provider) {
      Providers().erase(it);
      return;
    }
}

__attribute__((noinline)) void SetDataSourceWork(RuntimeObject* o, stringStorage* name) {
  if (!o) return;
  StoreString(&AsPopupMenu(o)->dataSource, name);
  if (ComboBox* pane = PaneOf(o)) {
    // The pane keeps its own copy of the name, so it unbinds while it still has the old one and
    // binds once it has the new one.
    pane->Unbind();
    pane->mDataSource = string(name);
    pane->Bind();
  }
}

// Unbinds first, so that each change leaves one registration with the data control.
__attribute__((noinline)) void SetDataFieldWork(RuntimeObject* o, stringStorage* name) {
  if (!o) return;
  StoreString(&AsPopupMenu(o)->dataField, name);
  if (ComboBox* pane = PaneOf(o)) {
    pane->Unbind();
    pane->Bind();
  }
}

__attribute__((noinline)) void BindListWork(RuntimeObject* o, RuntimeObject* provider) {
  if (!o) return;
  PopupMenuObject* p = AsPopupMenu(o);
  // Locked before the old provider is released, so that binding the same provider again cannot
  // destroy it in between.
  RuntimeLockObject(provider);
  RuntimeUnlockObject(p->listProvider);
  p->listProvider = provider;
  RuntimeComboBoxEmpty(o);
  auto getCount = reinterpret_cast<int32_t (*)(RuntimeObject*)>(
      FindInterfaceMethod(provider, GetListDataProviderDefinition(), string("GetCount")));
  auto getRow = reinterpret_cast<RuntimeObject* (*)(RuntimeObject*, int32_t)>(
      FindInterfaceMethod(provider, GetListDataProviderDefinition(), string("GetRow")));
  const int32_t count = getCount ? getCount(provider) : 0;
  // Provider rows count from 1, popup rows from 0. Without GetCount or GetRow the popup stays
  // empty, as the old rows are already gone.
  for (int32_t r = 1; r <= count && getRow; ++r) {
    RuntimeObject* row = getRow(provider, r);
    if (!row) continue;
    auto fieldCount = reinterpret_cast<int32_t (*)(RuntimeObject*)>(
        FindInterfaceMethod(row, GetTupleInterfaceDefinition(), string("FieldCount")));
    auto getIndString = reinterpret_cast<stringStorage* (*)(RuntimeObject*, int32_t)>(
        FindInterfaceMethod(row, GetTupleInterfaceDefinition(), string("getIndString")));
    // A row that cannot tell its field count is taken to have one field: a text and no tag.
    const int32_t fields = fieldCount ? fieldCount(row) : 1;
    if (getIndString && fields > 0) {
      // The count before adding is the index the new row gets: with 3 rows present, the text goes
      // to row 3 and its tag is set there.
      const int32_t at = RuntimeComboBoxCountGetter(o, 0);
      stringStorage* text = getIndString(row, 1);
      RuntimeComboBoxAddRow(o, text);
      stringStorage::RemoveReference(text);
      if (fields > 1) {
        stringStorage* tagText = getIndString(row, 2);
        RuntimeObject* tag = StringToVariant(tagText);
        // The reference from StringToVariant is released below whether or not a pane took the tag.
        if (PaneOf(o)) setPopupRowTag(o, at, tag);
        RuntimeUnlockObject(tag);
        stringStorage::RemoveReference(tagText);
      }
    }
    RuntimeUnlockObject(row);
  }
}

__attribute__((noinline)) RuntimeObject* BoundPartWork(RuntimeObject* o, stringStorage* name) {
  if (!o || string(name).Compare(string("RowTagProvider")) != 0) return nullptr;
  // Each matching request makes a new provider, and the new reference goes to the caller. The
  // table keeps only the pointer, which is why the provider's destructor must remove it.
  RuntimeObject* provider = ObjectDefinition::NewInstance(GetSysPopupRowTagDefinition());
  if (!provider) return nullptr;
  AsRowTag(provider)->popup = o;
  Providers().emplace(o, provider);
  popupAddDNR(o, provider);
  return provider;
}

__attribute__((noinline)) stringStorage* RowTagStringWork(RuntimeObject* provider) {
  RuntimeObject* popup = provider ? AsRowTag(provider)->popup : nullptr;
  if (!popup) return nullptr;
  // No selection, a dead popup and a row without a tag all give nil. The tag is released here once
  // converted, while the text's reference passes to the caller.
  const int32_t index = RuntimeComboBoxSelectionGetter(popup, 0);
  if (index < 0) return nullptr;
  RuntimeObject* tag = getPopupRowTag(popup, index);
  if (!tag) return nullptr;
  stringStorage* text = VariantToString(tag);
  RuntimeUnlockObject(tag);
  return text;
}

}  // namespace

// The popup dies: its providers answer nil and false from now on.
void ForgetPopupRowTagProviders(RuntimeObject* popup) {
  auto range = Providers().equal_range(popup);
  // The links are cleared while the entries still exist, since erasing them loses the only way
  // from the popup to its providers.
  for (auto it = range.first; it != range.second; ++it) AsRowTag(it->second)->popup = nullptr;
  Providers().erase(popup);
}

extern "C" {

stringStorage* PopupDataSourceGetter(RuntimeObject* popup, int32_t) {
  if (!popup) return nullptr;
  // The caller receives a reference of its own, so a later change of the data source does not take
  // the string away from it.
  stringStorage::AddReference(AsPopupMenu(popup)->dataSource);
  return AsPopupMenu(popup)->dataSource;
}
void PopupDataSourceSetter(RuntimeObject* popup, int32_t, stringStorage* name) { SetDataSourceWork(popup, name); }
void PopupDataFieldSetter(RuntimeObject* popup, int32_t, stringStorage* name) { SetDataFieldWork(popup, name); }
void popupAddDNR(RuntimeObject* popup, RuntimeObject* receiver) {
  if (popup) AddNotificationReceiver(&AsPopupMenu(popup)->dataReceivers, receiver);
}
void popupRemoveDNR(RuntimeObject* popup, RuntimeObject* receiver) {
  if (popup) RemoveNotificationReceiver(&AsPopupMenu(popup)->dataReceivers, receiver);
}
int32_t popupDataAvailable(RuntimeObject* popup) {
  ComboBox* pane = PaneOf(popup);
  return pane && pane->GetListIndex() >= 0 ? 1 : 0;
}
void popupBindList(RuntimeObject* popup, RuntimeObject* provider) { BindListWork(popup, provider); }
RuntimeObject* popupGetBoundPart(RuntimeObject* popup, stringStorage* name) { return BoundPartWork(popup, name); }

void popupRowTagDestructor(RuntimeObject* provider) {
  if (!provider) return;
  ForgetProvider(provider);
  ClearNotificationReceivers(&AsRowTag(provider)->receivers);
}
stringStorage* popupRowTagGetString(RuntimeObject* provider) { return RowTagStringWork(provider); }
void popupRowTagAddDNR(RuntimeObject* provider, RuntimeObject* receiver) {
  if (provider) AddNotificationReceiver(&AsRowTag(provider)->receivers, receiver);
}
void popupRowTagRemoveDNR(RuntimeObject* provider, RuntimeObject* receiver) {
  if (provider) RemoveNotificationReceiver(&AsRowTag(provider)->receivers, receiver);
}
int32_t popupRowTagDataAvailable(RuntimeObject* provider) {
  // The link is null once the popup is gone; PaneOf then finds no pane and the answer is 0.
  return provider ? popupDataAvailable(AsRowTag(provider)->popup) : 0;
}
void popupRowTagDataChanged(RuntimeObject* provider) {
  if (provider) NotifyDataChanged(AsRowTag(provider)->receivers);
}

}  // extern "C"
