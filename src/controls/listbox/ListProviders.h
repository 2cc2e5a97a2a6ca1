// The small objects a Listbox hands out through getBoundPart: the got-focus and
// lost-focus action sources, the selection provider (true while a row is
// selected) and the column value provider (the selected row's text in one
// column). Each holds its list (one reference); the two providers listen to the
// list's selection and pass each change on to their own data receivers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/binding/NotificationReceivers.h"
#include "runtime/objects/ObjectDefinition.h"

class GrowableArray;

struct ListboxActionObject {
  RuntimeObject header;
  RuntimeObject* listbox;  // counted
  int32_t kind;            // 1: got focus, 0: lost focus
};

struct ListSelectionProviderObject {
  RuntimeObject header;
  RuntimeObject* listbox;               // counted
  NotificationReceiverNode* receivers;  // dataNotificationReceiver objects
};

struct ListColumnValueProviderObject {
  RuntimeObject header;
  RuntimeObject* listbox;  // counted
  int32_t column;
  GrowableArray* receivers;  // owned; dataNotificationReceiver objects, each counted, oldest first
};

constexpr int32_t kListboxActionInstanceSize = 32;
constexpr int32_t kListSelectionProviderInstanceSize = 32;
constexpr int32_t kListColumnValueProviderInstanceSize = 36;

#if defined(__i386__)
static_assert(offsetof(ListboxActionObject, kind) == 28 && sizeof(ListboxActionObject) == 32, "list action fields");
static_assert(offsetof(ListSelectionProviderObject, receivers) == 28 && sizeof(ListSelectionProviderObject) == 32,
              "selection provider fields");
static_assert(offsetof(ListColumnValueProviderObject, column) == 28 &&
                  offsetof(ListColumnValueProviderObject, receivers) == 32 &&
                  sizeof(ListColumnValueProviderObject) == 36,
              "column value provider fields");
#endif

ObjectDefinition* GetSysListboxActionDefinition();
ObjectDefinition* GetListSelectionProviderDefinition();
ObjectDefinition* GetListColumnValueProviderDefinition();

// While the pane is built the list is an ordinary one: a provider bound before
// the pane existed is set aside first, then given to the finished pane as
// BindList gives one (the list joins the provider's receivers, the rows come
// from it, no column is sorted).
RuntimeObject* SetAsideKeptListProvider(RuntimeObject* list);
void ApplyKeptListProvider(RuntimeObject* list, RuntimeObject* provider);

extern "C" {
void lbaAddActionNotificationReceiver(RuntimeObject* action, RuntimeObject* receiver);
void lbaRemoveActionNotificationReceiver(RuntimeObject* action, RuntimeObject* receiver);
void listboxActionDestructor(RuntimeObject* action);

void listSelectionAddDataNotificationReceiver(RuntimeObject* provider, RuntimeObject* receiver);
void listSelectionRemoveDataNotificationReceiver(RuntimeObject* provider, RuntimeObject* receiver);
int32_t listSelectionGetBoolean(RuntimeObject* provider);
void listSelectionSetBoolean(RuntimeObject* provider, int32_t value);
void listSelectionChanging(RuntimeObject* provider);
void listSelectionChanged(RuntimeObject* provider);
void listSelectionProviderDestructor(RuntimeObject* provider);

stringStorage* lcvpGetString(RuntimeObject* provider);
void lcvpSetString(RuntimeObject* provider, stringStorage* text);
void lcvpAddDataNotificationReceiver(RuntimeObject* provider, RuntimeObject* receiver);
void lcvpRemoveDataNotificationReceiver(RuntimeObject* provider, RuntimeObject* receiver);
void lcvpSelectionChanging(RuntimeObject* provider);
void lcvpSelectionChanged(RuntimeObject* provider);
int32_t lcvpDataAvailable(RuntimeObject* provider);
void listColumnValueProviderDestructor(RuntimeObject* provider);
}  // extern "C"
