// The life of a control object: its initial Index, closing (contents first,
// each firing Close, then leaving the window's control map, where a control
// array closes up), and what the object releases when it is freed.
#include <vector>

#include "runtime/loop/MainLoop.h"
#include "windows/controls/CanvasClasses.h"
#include "windows/controls/ControlClasses.h"
#include "windows/controls/ControlTree.h"
#include "windows/panes/SubPane.h"

namespace {

// The control and, before the containers holding them, every control whose
// pane lies in its pane: closing from the back closes contents first.
// An embedding control holds the controls of the window it embeds as well.
void CollectForClose(ControlObject* c, std::vector<ControlObject*>* list) {
  if (!c->pane) return;
  list->push_back(c);
  std::vector<ControlObject*> candidates = ControlsOfMap(ControlMapOf(c));
  if (RuntimeObject* embedded = EmbeddedWindowOf(&c->header)) {
    std::vector<ControlObject*> inner = ControlsOfMap(WindowControlMap(embedded));
    candidates.insert(candidates.end(), inner.begin(), inner.end());
  }
  for (ControlObject* d : candidates)
    if (d != c && d->pane && c->pane->HasChild(d->pane, false)) CollectForClose(d, list);
}

void ClearFocusOn(SubPane* pane) {
  if (pane && GetFocusPane() == pane) ClearKeyboardFocus();
}

void ForgetReferencesTo(ControlMap* map, RuntimeObject* x) {
  for (ControlObject* d : ControlsOfMap(map))
    if (d->referencedControl == x) d->referencedControl = nullptr;
}

bool RemoveEntriesEqualTo(ControlMap* map, RuntimeObject* x) {
  bool removed = false;
  StringMapIterator<RuntimeObject*>* it = NewStringMapIterator(map);
  RuntimeObject* o = nullptr;
  while (it->Next(&o))
    if (o == x) {
      it->RemoveCurrent();
      removed = true;
    }
  delete it;
  return removed;
}

// Takes the control out of its window's map. A control-array member's
// followers move down one index each, so the array stays without gaps.
bool RemoveFromWindow(ControlObject* x) {
  ControlMap* map = ControlMapOf(x);
  if (!map) return false;
  string name(x->name);
  string key = ControlKey(name, x->index);
  RuntimeObject* keyed = nullptr;
  bool removed = map->GetEntry(key, keyed) && keyed == &x->header;
  if (removed) {
    map->Remove(key);
    if (x->index != kNoControlIndex) {
      RuntimeObject* next = nullptr;
      for (int32_t k = x->index; map->GetEntry(ControlKey(name, k + 1), next); ++k) {
        map->Remove(ControlKey(name, k + 1));
        if (IsControlObject(next)) AsControl(next)->index = k;
        map->AddEntry(ControlKey(name, k), next);
      }
    }
    ForgetReferencesTo(map, &x->header);
  }
  return RemoveEntriesEqualTo(map, &x->header) || removed;
}

}  // namespace

namespace {

__attribute__((noinline)) void ControlCloseWork(RuntimeObject* o) {
  if (!o) return;
  ControlObject* c = AsControl(o);
  ClearFocusOn(c->pane);
  std::vector<ControlObject*> list;
  CollectForClose(c, &list);
  // Each control stays alive until the walk is done, whatever its handlers close.
  for (ControlObject* x : list) RuntimeLockObject(&x->header);
  for (size_t i = list.size(); i-- > 0;) {
    ControlObject* x = list[i];
    SubPane* pane = x->pane;
    if (!pane) continue;  // closed meanwhile by a handler
    ClearFocusOn(pane);
    FireControlClose(x);
    pane = x->pane;
    if (!pane) continue;
    x->pane = nullptr;
    pane->ReleaseChildren();
    pane->SetVisible(false);
    pane->Close();
    bool registered = RemoveFromWindow(x);
    x->window = nullptr;
    if (registered) RuntimeUnlockObject(&x->header);  // the map's reference
  }
  for (ControlObject* x : list) RuntimeUnlockObject(&x->header);
}

__attribute__((noinline)) void RuntimeControlFinalizerWork(RuntimeObject* o) {
  if (!o) return;
  ControlObject* c = AsControl(o);
  ForgetControlClose(c);
  if (ControlMap* map = ControlMapOf(c)) {
    ForgetReferencesTo(map, o);
    RemoveEntriesEqualTo(map, o);
  }
  stringStorage::RemoveReference(c->name);
  stringStorage::RemoveReference(c->balloonHelp);
  stringStorage::RemoveReference(c->disabledBalloonHelp);
  stringStorage::RemoveReference(c->helpTag);
  c->balloonHelp = c->disabledBalloonHelp = c->helpTag = nullptr;
  RuntimeUnlockObject(c->mouseCursor);
  c->mouseCursor = nullptr;
  delete static_cast<StringMap<void*>*>(c->menuHandlers);
  c->menuHandlers = nullptr;
  c->pane = nullptr;
  c->name = nullptr;
  c->nativeWindow = nullptr;
  c->window = nullptr;
  c->referencedControl = nullptr;
}

}  // namespace

extern "C" {

void RuntimeControlInitializer(RuntimeObject* o) {
  if (o) AsControl(o)->index = kNoControlIndex;
}

void ControlClose(RuntimeObject* o) { ControlCloseWork(o); }

void RuntimeControlFinalizer(RuntimeObject* o) { RuntimeControlFinalizerWork(o); }

}  // extern "C"
