// Receiver lists and the notifications that walk them.
#include "runtime/binding/NotificationReceivers.h"

#include <vector>

#include "runtime/binding/BindingInterfaces.h"
#include "runtime/binding/InterfaceMethods.h"

namespace {

// The receivers of a list at one moment, each with a reference of the walk's
// own. A short list needs no allocation.
class ReceiverSnapshot {
 public:
  // Walks the list once, so the copy keeps its order. The first eight receivers go to the inline
  // array and later ones to the vector: with ten, the last two are mMore[0] and mMore[1].
  explicit ReceiverSnapshot(NotificationReceiverNode* list) {
    for (NotificationReceiverNode* node = list; node; node = node->next) {
      RuntimeLockObject(node->receiver);
      if (mCount < kInline) mInline[mCount] = node->receiver;
      else mMore.push_back(node->receiver);
      ++mCount;
    }
  }
  // Runs when Notify returns, after the last call. A release here may destroy a receiver whose
  // node was removed meanwhile.
  ~ReceiverSnapshot() {
    for (uint32_t i = 0; i < mCount; ++i) RuntimeUnlockObject(At(i));
  }
  // A copy would release the same references a second time.
  ReceiverSnapshot(const ReceiverSnapshot&) = delete;
  ReceiverSnapshot& operator=(const ReceiverSnapshot&) = delete;

  uint32_t Count() const { return mCount; }
  // No range check: i must be below Count(). Index 9 reads mMore[1].
  RuntimeObject* At(uint32_t i) const { return i < kInline ? mInline[i] : mMore[i - kInline]; }

 private:
  static constexpr uint32_t kInline = 8;
  // Left uninitialized; just the slots below mCount may be read.
  RuntimeObject* mInline[kInline];
  std::vector<RuntimeObject*> mMore;
  uint32_t mCount = 0;
};

void Notify(NotificationReceiverNode* list, ObjectDefinition* interfaceDefinition, const char* methodName) {
  if (!list) return;
  ReceiverSnapshot receivers(list);
  string name(methodName);
  for (uint32_t i = 0; i < receivers.Count(); ++i) {
    RuntimeObject* receiver = receivers.At(i);
    if (!ObjectIsInstanceOf(receiver, interfaceDefinition)) continue;
    // Looked up per receiver, since each class may implement the method differently. The cast fits
    // only methods that take no further arguments and return nothing.
    if (void* code = FindInterfaceMethod(receiver, interfaceDefinition, name))
      reinterpret_cast<void (*)(RuntimeObject*)>(code)(receiver);
  }
}

}  // namespace

void AddNotificationReceiver(NotificationReceiverNode** list, RuntimeObject* receiver) {
  if (!list || !receiver) return;
  RuntimeLockObject(receiver);
  *list = new NotificationReceiverNode{*list, receiver};
}

void RemoveNotificationReceiver(NotificationReceiverNode** list, RuntimeObject* receiver) {
  if (!list) return;
  // link is the address of the pointer that leads to the node, so removing the first node updates
  // *list with no special case.
  for (NotificationReceiverNode** link = list; *link; link = &(*link)->next) {
    if ((*link)->receiver != receiver) continue;
    NotificationReceiverNode* node = *link;
    *link = node->next;
    RuntimeUnlockObject(node->receiver);
    delete node;
    return;
  }
}

void ClearNotificationReceivers(NotificationReceiverNode** list) {
  if (!list) return;
  // The head is read afresh on each pass, so nodes added by a destructor during a release are
  // removed too.
  while (NotificationReceiverNode* node = *list) {
    *list = node->next;
    // Unlinked first: a receiver's destructor that reaches this list finds it whole.
    RuntimeUnlockObject(node->receiver);
    delete node;
  }
}

void NotifyPerformAction(NotificationReceiverNode* list) {
  Notify(list, GetActionNotificationReceiverDefinition(), "PerformAction");
}

void NotifyDataChanged(NotificationReceiverNode* list) {
  Notify(list, GetDataNotificationReceiverDefinition(), "DataChanged");
}

void NotifyListDataReload(NotificationReceiverNode* list) {
  Notify(list, GetListDataNotificationReceiverDefinition(), "listDataReload");
}
