// A Listbox's data binding from the list's side: BindList (a list whose rows
// come from a data provider), and the bound parts getBoundPart hands out, the
// focus action sources and the selection and column value providers, with
// their class definitions.
#include "controls/listbox/ListProviders.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "controls/listbox/ListboxEntryPoints.h"
#include "controls/listbox/RuntimeListbox.h"
#include "controls/listbox/SelectionReceivers.h"
#include "runtime/binding/BindingInterfaces.h"
#include "runtime/binding/InterfaceMethods.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/support/GrowableArray.h"


namespace list_providers {

// Binds a list to a data provider and makes the small parts that let other objects follow its
// focus and selection. BindWork empties the pane, leaves the old provider, joins the new one and
// inserts as many rows as it reports. BoundPartWork picks a part by name; the two provider parts
// also join the list's selection receivers, so a selection change reaches them and goes on to
// their own receivers. Application code can run during these calls and close the window, so
// BindWork looks the pane up again after them, and objects still in use are locked meanwhile. The
// extern "C" functions at the end hand over to the Work functions or do nothing.
RuntimeListbox* ListPane(RuntimeObject* list) { return ListboxPaneOf(list); }

// An unchecked cast. NewPart and ReleaseList use it on all three kinds of part, which works
// because each struct has its listbox field right after the header; a field put before it in one
// of them would break both.
ListboxActionObject* AsAction(RuntimeObject* o) { return reinterpret_cast<ListboxActionObject*>(o); }
ListSelectionProviderObject* AsSelection(RuntimeObject* o) {
  return reinterpret_cast<ListSelectionProviderObject*>(o);
}
ListColumnValueProviderObject* AsColumnValue(RuntimeObject* o) {
  return reinterpret_cast<ListColumnValueProviderObject*>(o);
}

// Calls the provider's method of interface listDataNotifier with the list, when
// the provider's class implements it.
void TellNotifier(RuntimeObject* provider, const char* method, RuntimeObject* list) {
  // A provider whose class lacks the interface is passed over without an error. The found code is
  // called with exactly these two arguments, so a method of another signature must not be looked
  // up here.
  if (void* code = FindInterfaceMethod(provider, GetListDataNotifierDefinition(), string(method)))
    reinterpret_cast<void (*)(RuntimeObject*, RuntimeObject*)>(code)(provider, list);
}

// The provider's application code may close the window: each step after a call
// into it goes on only while the list still has its pane and this provider.
bool StillBound(RuntimeObject* list, RuntimeObject* provider) {
  // Both tests are needed: the pane may be gone, or the pane may remain while a nested bind has
  // put another provider in its place.
  return ListPane(list) && AsListbox(list)->boundData == provider;
}

// Without a pane the list only keeps the provider: it tells the provider
// nothing, so the provider holds no reference back that could keep the list
// alive, and the list's destructor lets the provider go.
__attribute__((noinline)) void BindWork(RuntimeObject* list, RuntimeObject* provider) {
  if (!list) return;
  ListboxObject* l = AsListbox(list);
  // Taken before the old provider is let go, so binding the same provider again cannot drop its
  // last reference in between. This reference becomes the one boundData holds, which is why no
  // further lock follows where the field is set.
  if (provider) RuntimeLockObject(provider);
  RuntimeListbox* pane = ListPane(list);
  if (!pane) {
    if (RuntimeObject* old = l->boundData) RuntimeUnlockObject(old);
    l->boundData = provider;
    return;
  }
  // Keeps the list alive while provider code runs below; both later exits give this reference
  // back.
  RuntimeLockObject(list);
  pane->RemoveAllRows();
  pane->Engine().ResetRowCount(0);
  if (RuntimeObject* old = l->boundData) {
    // Cleared before the call, so code run by the old provider no longer finds it bound. The local
    // variable still carries its reference until the unlock.
    l->boundData = nullptr;
    TellNotifier(old, "removeListDataNotificationReceiver", list);
    RuntimeUnlockObject(old);
  }
  // The old provider's code may have closed the window. The new provider is then not bound, and
  // the reference taken for it at the start is returned.
  if (!ListPane(list)) {
    if (provider) RuntimeUnlockObject(provider);
    RuntimeUnlockObject(list);
    return;
  }
  // Set before the provider is told, because StillBound compares against this field after the
  // call.
  l->boundData = provider;
  if (provider) {
    TellNotifier(provider, "addListDataNotificationReceiver", list);
    if (StillBound(list, provider)) {
      const int32_t count = ListPane(list)->ContentHost()->ProviderRowCount();
      // Asking for the count can itself run provider code, so the binding is tested once more
      // before the rows go in. A count of 0 or less inserts nothing.
      if (count > 0 && StillBound(list, provider)) ListPane(list)->InsertRows(0, count);
    }
  }
  // Whatever the rows are now, no column claims to be sorted.
  if (ListPane(list)) {
    const int32_t columns = listColumnCountGetter(list, 0);
    for (int32_t column = 0; column < columns; column++) listColumnSortDirectionSetter(list, column, 0);
  }
  // Looked up afresh, since the pane found at the start may have gone during the calls above.
  if (RuntimeListbox* now = ListPane(list)) now->InvalidateCell(-1, -1);
  RuntimeUnlockObject(list);
}

// ---- getBoundPart ----

// The column number after "columnValueProvider_": leading blanks, a sign and
// decimal digits up to the first other character, 0 when there are none; a
// number past the 32-bit range stays at its end.
int32_t ColumnNumber(const char* p, const char* end) {
  while (p < end && (*p == ' ' || *p == '\t')) p++;
  bool negative = false;
  // Steps over one sign of either kind: "-3x" gives -3, while "--3" stops at the second sign and
  // gives 0.
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  int64_t value = 0;
  // The cap is applied at each digit, so a long run of digits cannot overflow the 64-bit value. It
  // lies one above INT_MAX so that a negative number can still reach INT_MIN: "9999999999" ends as
  // 2147483647 and "-9999999999" as -2147483648.
  for (; p < end && *p >= '0' && *p <= '9'; p++) value = std::min<int64_t>(value * 10 + (*p - '0'), int64_t(INT_MAX) + 1);
  if (negative) value = -value;
  return int32_t(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, value)));
}

// Answers null, with the list's count untouched, when the instance cannot be made. Otherwise the
// part owns one reference to the list, which ReleaseList returns from the part's destructor.
RuntimeObject* NewPart(ObjectDefinition* definition, RuntimeObject* list) {
  RuntimeObject* part = ObjectDefinition::NewInstance(definition);
  if (!part) return nullptr;
  RuntimeLockObject(list);
  // Every part keeps its list in the field after the object header.
  AsAction(part)->listbox = list;
  return part;
}

// The fixed names must match whole; a column provider needs just its prefix, so
// "columnValueProvider_2" serves column 2 and the bare prefix column 0. Any other name gives null.
__attribute__((noinline)) RuntimeObject* BoundPartWork(RuntimeObject* list, stringStorage* name) {
  if (!list) return nullptr;
  const string text(name);
  const bool gotFocus = text.Compare(string("gotFocusAction")) == 0;
  if (gotFocus || text.Compare(string("lostFocusAction")) == 0) {
    RuntimeObject* action = NewPart(GetSysListboxActionDefinition(), list);
    if (action) AsAction(action)->kind = gotFocus ? 1 : 0;
    return action;
  }
  RuntimeObject* provider = nullptr;
  static const char kColumnPrefix[] = "columnValueProvider_";
  // sizeof counts the closing zero as well, so 21 - 1 leaves the 20 characters of the prefix.
  constexpr int32_t kPrefixLength = int32_t(sizeof kColumnPrefix) - 1;
  if (text.Compare(string("getSelectionProvider")) == 0) {
    provider = NewPart(GetListSelectionProviderDefinition(), list);
  } else if (text.Length() >= kPrefixLength && left(text, kPrefixLength).Compare(string(kColumnPrefix)) == 0) {
    provider = NewPart(GetListColumnValueProviderDefinition(), list);
    if (provider) {
      AsColumnValue(provider)->column = ColumnNumber(text.CString() + kPrefixLength, text.CString() + text.Length());
      AsColumnValue(provider)->receivers = new GrowableArray;
    }
  }
  // Joined last, when the column and the receiver array are in place, so a selection change cannot
  // reach a half-filled provider. The action sources have returned before this and do not listen
  // to the selection.
  if (provider) listAddLSNR(list, provider);
  return provider;
}

void ReleaseList(RuntimeObject* part) {
  RuntimeObject* list = AsAction(part)->listbox;
  // Cleared before the unlock, which may destroy the list and run further code; a second call then
  // finds null and releases nothing.
  AsAction(part)->listbox = nullptr;
  if (list) RuntimeUnlockObject(list);
}

// ---- Sys$ListboxAction ----

__attribute__((noinline)) void ActionReceiverWork(RuntimeObject* action, RuntimeObject* receiver, bool add) {
  if (!action || !AsAction(action)->listbox) return;
  ListboxObject* l = AsListbox(AsAction(action)->listbox);
  // The receivers are kept in the list, not in the action. Two actions of the same kind for one
  // list therefore share their receivers, and a receiver stays registered after the action it was
  // added through is gone.
  NotificationReceiverNode** receivers = AsAction(action)->kind == 1 ? &l->gotFocusReceivers : &l->lostFocusReceivers;
  if (add) AddNotificationReceiver(receivers, receiver);
  else RemoveNotificationReceiver(receivers, receiver);
}

__attribute__((noinline)) void ActionDestructorWork(RuntimeObject* action) {
  // Lets go of the list alone: the receivers belong to the list and must outlive the action.
  if (action) ReleaseList(action);
}

// ---- listSelectionProvider ----

__attribute__((noinline)) void SelectionReceiverWork(RuntimeObject* provider, RuntimeObject* receiver, bool add) {
  if (!provider) return;
  if (add) AddNotificationReceiver(&AsSelection(provider)->receivers, receiver);
  else RemoveNotificationReceiver(&AsSelection(provider)->receivers, receiver);
}

__attribute__((noinline)) int32_t SelectionBooleanWork(RuntimeObject* provider) {
  RuntimeObject* list = provider ? AsSelection(provider)->listbox : nullptr;
  // Row 0 is a valid selection, so the test is against -1 and not for a value above zero.
  return list && listSelectionGetter(list, 0) != -1 ? 1 : 0;
}

__attribute__((noinline)) void SelectionChangedWork(RuntimeObject* provider) {
  if (!provider) return;
  // A receiver may drop the last outside reference to the provider; this one keeps its receiver
  // list in existence until the walk is over.
  RuntimeLockObject(provider);
  NotifyDataChanged(AsSelection(provider)->receivers);
  RuntimeUnlockObject(provider);
}

// The pane holds a reference to each of its receivers and takes them out of its
// list before letting them go, so a provider being destroyed is no longer
// among them: the removal finds nothing and releases nothing twice.
__attribute__((noinline)) void SelectionDestructorWork(RuntimeObject* provider) {
  if (!provider) return;
  if (RuntimeObject* list = AsSelection(provider)->listbox) listRemoveLSNR(list, provider);
  ClearNotificationReceivers(&AsSelection(provider)->receivers);
  // Comes last because listRemoveLSNR above still needs the list, and this may be its last
  // reference.
  ReleaseList(provider);
}

// ---- listColumnValueProvider ----

// The first selected row of the provider's list; -1 without a pane or a selection.
int32_t SelectedRow(RuntimeObject* provider) {
  RuntimeListbox* pane = provider ? ListPane(AsColumnValue(provider)->listbox) : nullptr;
  return pane ? pane->Engine().FirstSelectedRow() : -1;
}

__attribute__((noinline)) stringStorage* ColumnValueWork(RuntimeObject* provider) {
  const int32_t row = SelectedRow(provider);
  // No selected row gives null rather than an empty text. A row of 0 or more also proves that the
  // provider and its pane exist, so the fields can be read below without another test.
  if (row < 0) return nullptr;
  return listGetCell(AsColumnValue(provider)->listbox, row, AsColumnValue(provider)->column);
}

__attribute__((noinline)) void SetColumnValueWork(RuntimeObject* provider, stringStorage* text) {
  const int32_t row = SelectedRow(provider);
  // Without a selected row the text is dropped. With several selected, the first alone is written,
  // the same row that ColumnValueWork reads.
  if (row < 0) return;
  listSetCell(AsColumnValue(provider)->listbox, row, AsColumnValue(provider)->column, text);
}

__attribute__((noinline)) void ColumnReceiverWork(RuntimeObject* provider, RuntimeObject* receiver, bool add) {
  if (!provider || !receiver) return;
  // A reference to the field itself, so an array created below is stored in the provider and not
  // just in a local variable.
  GrowableArray*& receivers = AsColumnValue(provider)->receivers;
  if (add) {
    if (!receivers) receivers = new GrowableArray;
    RuntimeLockObject(receiver);
    // Duplicates are not looked for: a receiver added twice has two entries and two references,
    // and each removal takes out the oldest entry with one reference.
    receivers->Append(GrowableArray::Element(receiver));
    return;
  }
  if (!receivers) return;
  for (int32_t i = 0; i < receivers->Count(); i++)
    if (receivers->Get(i) == GrowableArray::Element(receiver)) {
      // Taken out before the unlock, so that if the receiver is destroyed the array no longer
      // points to it. The return ends the loop, whose indexes have shifted.
      receivers->Remove(i);
      RuntimeUnlockObject(receiver);
      return;
    }
}

// Oldest first. The walk goes over a copy holding a reference to each receiver,
// so a receiver that adds or removes receivers, or drops the provider, neither
// skips one nor frees one under the walk.
__attribute__((noinline)) void ColumnValueChangedWork(RuntimeObject* provider) {
  if (!provider || !AsColumnValue(provider)->receivers) return;
  // The receivers as they are at each look (a receiver may drop the provider).
  struct Receivers {
    RuntimeObject* provider;
    int32_t size() const {
      // Read from the provider at each look, since a receiver's code can replace or empty the
      // field during the walk; no array counts as no receivers.
      const GrowableArray* receivers = AsColumnValue(provider)->receivers;
      return receivers ? receivers->Count() : 0;
    }
    RuntimeObject* operator[](size_t i) const {
      return reinterpret_cast<RuntimeObject*>(AsColumnValue(provider)->receivers->Get(int32_t(i)));
    }
  };
  ObjectDefinition* receiverInterface = GetDataNotificationReceiverDefinition();
  // The Receivers view reads through the provider, so the provider has to outlast the whole walk
  // even if a receiver lets it go.
  RuntimeLockObject(provider);
  listreceivers::TellEach(Receivers{provider}, RuntimeLockObject, RuntimeUnlockObject, [&](RuntimeObject* r) {
    // A receiver whose class has no DataChanged for this interface is skipped and the walk goes
    // on.
    if (void* code = FindInterfaceMethod(r, receiverInterface, string("DataChanged")))
      reinterpret_cast<void (*)(RuntimeObject*)>(code)(r);
  });
  RuntimeUnlockObject(provider);
}

// The same row test as in ColumnValueWork, so 1 means that getString has a row to read from.
__attribute__((noinline)) int32_t DataAvailableWork(RuntimeObject* provider) { return SelectedRow(provider) >= 0 ? 1 : 0; }

__attribute__((noinline)) void ColumnValueDestructorWork(RuntimeObject* provider) {
  if (!provider) return;
  ListColumnValueProviderObject* p = AsColumnValue(provider);
  // Needs the list, so it goes before ReleaseList. The pointer p stays usable after that, as it
  // points to the provider and not to the list.
  if (p->listbox) listRemoveLSNR(p->listbox, provider);
  ReleaseList(provider);
  if (GrowableArray* receivers = p->receivers) {
    // Detached before the receivers are unlocked: if one of them asks to be removed while it is
    // being destroyed, ColumnReceiverWork finds no array and leaves this walk undisturbed.
    p->receivers = nullptr;
    for (int32_t i = 0; i < receivers->Count(); i++)
      RuntimeUnlockObject(reinterpret_cast<RuntimeObject*>(receivers->Get(i)));
    delete receivers;
  }
}

// ---- The class definitions ----

#define PART_METHOD(name, result, parameters, count, function) \
  { name, result, parameters, count, VQ_FUNCTION_REF(function), {}, kExtendsNone, 0, 0 }

// Fields not set here stay zero; the methods and interfaces are added afterwards by
// SetMemberTables, so a description is not complete with this call alone.
ClassDescription PartClass(const char* name, int32_t objectSize, FunctionRef destructor) {
  ClassDescription description = {};
  description.className = name;
  description.objectSize = objectSize;
  description.finalizer = destructor;
  return description;
}

}  // namespace list_providers

using namespace list_providers;

ObjectDefinition* GetSysListboxActionDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  static ParameterRecord receiver[] = {{"receiver", &kActionNotificationReceiverClass, 0, 0, 0, 0}};
  static const MethodDescriptor methods[] = {
      PART_METHOD("addActionNotificationReceiver", nullptr, receiver, 1, lbaAddActionNotificationReceiver),
      PART_METHOD("removeActionNotificationReceiver", nullptr, receiver, 1, lbaRemoveActionNotificationReceiver),
  };
  static ObjectDefinition* (*const interfaces[])() = {GetActionSourceDefinition};
  // The larger of the two sizes is needed: on 32-bit x86 both are 32, but with 8-byte pointers the
  // struct outgrows the constant, and an instance of 32 bytes would be too small for its fields.
  ClassDescription description =
      PartClass("Sys$ListboxAction", std::max(kListboxActionInstanceSize, int32_t(sizeof(ListboxActionObject))),
                VQ_FUNCTION_REF(listboxActionDestructor));
  SetMemberTables(description, methods, interfaces);
  return DefineBuiltinClass(definition, description);
}

ObjectDefinition* GetListSelectionProviderDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  static ParameterRecord receiver[] = {{"receiver", &kDataNotificationReceiverClass, 0, 0, 0, 0}};
  static ParameterRecord value[] = {{"value", BuiltinType(kTypeBoolean), 0, 0, 0, 0}};
  static const MethodDescriptor methods[] = {
      PART_METHOD("addDataNotificationReceiver", nullptr, receiver, 1, listSelectionAddDataNotificationReceiver),
      PART_METHOD("removeDataNotificationReceiver", nullptr, receiver, 1,
                  listSelectionRemoveDataNotificationReceiver),
      PART_METHOD("getBoolean", BuiltinType(kTypeBoolean), nullptr, 0, listSelectionGetBoolean),
      PART_METHOD("setBoolean", nullptr, value, 1, listSelectionSetBoolean),
      PART_METHOD("selectionChanging", nullptr, nullptr, 0, listSelectionChanging),
      PART_METHOD("selectionChanged", nullptr, nullptr, 0, listSelectionChanged),
  };
  // The class stands on both sides: it receives the list's selection changes and is itself a
  // notifier with a boolean value. Leaving one interface out would hide its methods from a lookup
  // made through that interface.
  static ObjectDefinition* (*const interfaces[])() = {GetBooleanProviderDefinition, GetDataNotifierDefinition,
                                                       GetListSelectionNotificationReceiverDefinition};
  ClassDescription description = PartClass(
      "listSelectionProvider",
      std::max(kListSelectionProviderInstanceSize, int32_t(sizeof(ListSelectionProviderObject))),
      VQ_FUNCTION_REF(listSelectionProviderDestructor));
  SetMemberTables(description, methods, interfaces);
  return DefineBuiltinClass(definition, description);
}

ObjectDefinition* GetListColumnValueProviderDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  static ParameterRecord receiver[] = {{"receiver", &kDataNotificationReceiverClass, 0, 0, 0, 0}};
  static ParameterRecord str[] = {{"Str", BuiltinType(kTypeString), 0, 0, 0, 0}};
  static const MethodDescriptor methods[] = {
      PART_METHOD("getString", BuiltinType(kTypeString), nullptr, 0, lcvpGetString),
      PART_METHOD("setString", nullptr, str, 1, lcvpSetString),
      PART_METHOD("addDataNotificationReceiver", nullptr, receiver, 1, lcvpAddDataNotificationReceiver),
      PART_METHOD("removeDataNotificationReceiver", nullptr, receiver, 1, lcvpRemoveDataNotificationReceiver),
      PART_METHOD("selectionChanging", nullptr, nullptr, 0, lcvpSelectionChanging),
      PART_METHOD("selectionChanged", nullptr, nullptr, 0, lcvpSelectionChanged),
      PART_METHOD("dataAvailable", BuiltinType(kTypeBoolean), nullptr, 0, lcvpDataAvailable),
  };
  // As with the selection provider, this covers receiving selection changes and notifying others,
  // here with a text and whether one is available.
  static ObjectDefinition* (*const interfaces[])() = {
      GetListSelectionNotificationReceiverDefinition, GetStringProviderDefinition, GetStringInterfaceDefinition,
      GetDataNotifierDefinition, GetDataAvailableProviderDefinition};
  ClassDescription description = PartClass(
      "listColumnValueProvider",
      std::max(kListColumnValueProviderInstanceSize, int32_t(sizeof(ListColumnValueProviderObject))),
      VQ_FUNCTION_REF(listColumnValueProviderDestructor));
  SetMemberTables(description, methods, interfaces);
  return DefineBuiltinClass(definition, description);
}

// The field's reference passes to the caller without a change of count, so the result must go to
// ApplyKeptListProvider or be unlocked.
RuntimeObject* SetAsideKeptListProvider(RuntimeObject* list) {
  if (!list) return nullptr;
  RuntimeObject* provider = AsListbox(list)->boundData;
  AsListbox(list)->boundData = nullptr;
  return provider;
}

void ApplyKeptListProvider(RuntimeObject* list, RuntimeObject* provider) {
  if (!provider) return;
  BindWork(list, provider);
  // BindWork took a reference of its own, so the one carried over from SetAsideKeptListProvider is
  // given back here, also when the binding did not come about.
  RuntimeUnlockObject(provider);
}

extern "C" {

void listBind(RuntimeObject* list, RuntimeObject* provider) { BindWork(list, provider); }
RuntimeObject* listGetBoundPart(RuntimeObject* list, stringStorage* name) { return BoundPartWork(list, name); }

void lbaAddActionNotificationReceiver(RuntimeObject* action, RuntimeObject* receiver) {
  ActionReceiverWork(action, receiver, true);
}
void lbaRemoveActionNotificationReceiver(RuntimeObject* action, RuntimeObject* receiver) {
  ActionReceiverWork(action, receiver, false);
}
void listboxActionDestructor(RuntimeObject* action) { ActionDestructorWork(action); }

void listSelectionAddDataNotificationReceiver(RuntimeObject* provider, RuntimeObject* receiver) {
  SelectionReceiverWork(provider, receiver, true);
}
void listSelectionRemoveDataNotificationReceiver(RuntimeObject* provider, RuntimeObject* receiver) {
  SelectionReceiverWork(provider, receiver, false);
}
int32_t listSelectionGetBoolean(RuntimeObject* provider) { return SelectionBooleanWork(provider); }
// The value is ignored: the selection can be read through this provider but not changed.
void listSelectionSetBoolean(RuntimeObject*, int32_t) {}
void listSelectionChanging(RuntimeObject*) {}
void listSelectionChanged(RuntimeObject* provider) { SelectionChangedWork(provider); }
void listSelectionProviderDestructor(RuntimeObject* provider) { SelectionDestructorWork(provider); }

stringStorage* lcvpGetString(RuntimeObject* provider) { return ColumnValueWork(provider); }
void lcvpSetString(RuntimeObject* provider, stringStorage* text) { SetColumnValueWork(provider, text); }
void lcvpAddDataNotificationReceiver(RuntimeObject* provider, RuntimeObject* receiver) {
  ColumnReceiverWork(provider, receiver, true);
}
void lcvpRemoveDataNotificationReceiver(RuntimeObject* provider, RuntimeObject* receiver) {
  ColumnReceiverWork(provider, receiver, false);
}
// Receivers are told after a change, not before it, so there is nothing to pass on here.
void lcvpSelectionChanging(RuntimeObject*) {}
// Passed on for each selection change without comparing texts, so receivers may be told when the
// new row holds the same text.
void lcvpSelectionChanged(RuntimeObject* provider) { ColumnValueChangedWork(provider); }
int32_t lcvpDataAvailable(RuntimeObject* provider) { return DataAvailableWork(provider); }
void listColumnValueProviderDestructor(RuntimeObject* provider) { ColumnValueDestructorWork(provider); }

}  // extern "C"
