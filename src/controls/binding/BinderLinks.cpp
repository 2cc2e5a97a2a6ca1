// Weak links of binders: a table from each linked object to the binders that
// link it, consulted whenever an object is freed. The table is empty in
// programs without binders, which then pay one test per freed object.
#include "controls/binding/BinderLinks.h"

#include <unordered_map>
#include <vector>

namespace binder_links {

typedef std::unordered_map<RuntimeObject*, std::vector<RuntimeObject*>> LinkTable;

LinkTable& Links() {
  static auto* table = new LinkTable;
  return *table;
}

void Watch(RuntimeObject* target, RuntimeObject* binder) {
  if (target) Links()[target].push_back(binder);
}

// Removes one link of the binder to the target (a binder whose source is its
// destination links the object twice).
void Unwatch(RuntimeObject* target, RuntimeObject* binder) {
  if (!target) return;
  auto found = Links().find(target);
  if (found == Links().end()) return;
  std::vector<RuntimeObject*>& binders = found->second;
  for (size_t i = 0; i < binders.size(); ++i) {
    if (binders[i] != binder) continue;
    binders.erase(binders.begin() + ptrdiff_t(i));
    break;
  }
  if (binders.empty()) Links().erase(found);
}

void ForgetFreedObject(RuntimeObject* object) {
  LinkTable& links = Links();
  if (links.empty()) return;
  auto found = links.find(object);
  if (found == links.end()) return;
  std::vector<RuntimeObject*> binders;
  binders.swap(found->second);
  links.erase(found);
  for (RuntimeObject* binder : binders) {
    BinderObject* b = AsBinder(binder);
    if (b->source == object) b->source = nullptr;
    if (b->dest == object) b->dest = nullptr;
  }
}

void ObserveFrees() {
  static const bool observing = (AddObjectFreedObserver(ForgetFreedObject), true);
  (void)observing;
}

}  // namespace binder_links

void SetBinderLinks(RuntimeObject* binder, RuntimeObject* source, RuntimeObject* dest) {
  if (!binder) return;
  binder_links::ObserveFrees();
  ClearBinderLinks(binder);
  BinderObject* b = AsBinder(binder);
  b->source = source;
  b->dest = dest;
  binder_links::Watch(source, binder);
  binder_links::Watch(dest, binder);
}

void ClearBinderLinks(RuntimeObject* binder) {
  if (!binder) return;
  BinderObject* b = AsBinder(binder);
  binder_links::Unwatch(b->source, binder);
  binder_links::Unwatch(b->dest, binder);
  b->source = b->dest = nullptr;
}

size_t WatchedBinderTargetCount() { return binder_links::Links().size(); }
