// The Toolbar, ToolItem and ToolButton entry points: the toolbar's item list
// and its pane (which holds widgets for the ToolButtons only, so list indexes
// are mapped to pane indexes), the process-wide list of toolbars with panes,
// and the item setters that carry a change to every toolbar holding the item.
#include <algorithm>

#include "controls/toolbar/ToolbarImp.h"
#include "controls/toolbar/ToolbarObjects.h"
#include "runtime/exceptions/RuntimeExceptions.h"

namespace {

// A local static is built on first use, so the order in which source files are initialised does
// not matter. The entries hold no reference; FinalizerWork takes a toolbar out before its object
// goes away.
std::vector<RuntimeObject*>& Toolbars() {
  static std::vector<RuntimeObject*> toolbars;
  return toolbars;
}

// Gives null for a null toolbar and also after finalizing, so callers test the result before using
// it.
std::vector<RuntimeObject*>* ItemsOf(RuntimeObject* toolbar) { return toolbar ? AsToolbar(toolbar)->items : nullptr; }

// The cast yields null both when there is no pane yet and when the pane is of another kind.
ToolbarImp* PaneOf(RuntimeObject* toolbar) {
  return toolbar ? dynamic_cast<ToolbarImp*>(AsControl(toolbar)->pane) : nullptr;
}

// The new value is referenced before the old one is released. If both are the same string with a
// count of 1, it goes to 2 and back to 1 instead of reaching 0 while still in use. The finalizers
// pass null to empty a field.
void StoreString(stringStorage** field, stringStorage* value) {
  stringStorage::AddReference(value);
  stringStorage::RemoveReference(*field);
  *field = value;
}

// Same order as StoreString, for the same reason.
void StoreObject(RuntimeObject** field, RuntimeObject* value) {
  RuntimeLockObject(value);
  RuntimeUnlockObject(*field);
  *field = value;
}

// Returns the first position only, or -1 when the item is absent or the toolbar has no list.
int32_t IndexIn(RuntimeObject* toolbar, RuntimeObject* item) {
  std::vector<RuntimeObject*>* items = ItemsOf(toolbar);
  if (!items) return -1;
  auto it = std::find(items->begin(), items->end(), item);
  return it == items->end() ? -1 : int32_t(it - items->begin());
}

// The item made anew in every toolbar that holds it: removed and inserted again
// at its first place, so that its pane builds the widget from the current values.
void RebuildEverywhere(RuntimeObject* item) {
  // Removing drops the list's reference, which may be the last one; this extra reference keeps the
  // item alive until it is inserted again.
  RuntimeLockObject(item);
  // Works on a copy, so that a toolbar added or finalized meanwhile does not invalidate the loop's
  // iterator.
  std::vector<RuntimeObject*> toolbars = Toolbars();
  for (RuntimeObject* toolbar : toolbars) {
    const int32_t j = IndexIn(toolbar, item);
    if (j < 0) continue;
    ToolbarRemoveItem(toolbar, j);
    // Position j stays valid after the removal: taking entry 2 out of three leaves two, and
    // inserting at 2, the new size, is allowed.
    ToolbarInsertItem(toolbar, j, item);
  }
  RuntimeUnlockObject(item);
}

__attribute__((noinline)) void CreatePaneWork(RuntimeObject* o) {
  if (!o) return;
  ControlObject* c = AsControl(o);
  SubPane* window = static_cast<SubPane*>(c->nativeWindow);
  // Without a native window there is no parent for the pane, so nothing is created and the items
  // simply stay in the list.
  if (!window) return;
  c->lockLeft = c->lockTop = c->lockRight = 1;
  ToolbarImpGTK* pane = new ToolbarImpGTK(o, window, c->tabPanelIndex, VQ::Point{c->bounds.top, c->bounds.left},
                                          VQ::Point{c->bounds.bottom, c->bounds.right});
  c->pane = pane;
  // The search keeps a toolbar from being listed twice if its pane is created again.
  if (std::find(Toolbars().begin(), Toolbars().end(), o) == Toolbars().end()) Toolbars().push_back(o);
  // Buttons added before the pane existed get their widgets now, in list order. Plain ToolItems
  // stay in the list without one.
  for (RuntimeObject* item : *ItemsOf(o))
    if (IsToolButtonObject(item)) pane->AddItem(item);
  if (!c->enabled) pane->ApplyStateChange(kPaneDisable);
  if (!c->visible) pane->ApplyStateChange(kPaneHide);
}

// The order matters. The toolbar leaves the process-wide list first, so rebuilds no longer find
// it; the pane is cleared while the items are still alive; then the references taken by InsertWork
// are released. The list pointer ends as null, which ItemsOf reports to later calls.
__attribute__((noinline)) void FinalizerWork(RuntimeObject* o) {
  if (!o) return;
  auto& toolbars = Toolbars();
  toolbars.erase(std::remove(toolbars.begin(), toolbars.end(), o), toolbars.end());
  if (ToolbarImp* pane = PaneOf(o)) pane->ClearToolbar();
  if (std::vector<RuntimeObject*>* items = AsToolbar(o)->items) {
    for (RuntimeObject* item : *items) RuntimeUnlockObject(item);
    delete items;
    AsToolbar(o)->items = nullptr;
  }
}

__attribute__((noinline)) void InsertWork(RuntimeObject* o, int32_t index, RuntimeObject* item) {
  std::vector<RuntimeObject*>* items = ItemsOf(o);
  if (!items) return;
  // An index equal to the size is valid and appends. Anything outside raises an exception and
  // leaves the list and the item's count untouched, whereas RemoveWork ignores a bad index
  // silently.
  if (index < 0 || index > int32_t(items->size())) {
    RaiseOutOfBoundsException();
    return;
  }
  RuntimeLockObject(item);
  items->insert(items->begin() + index, item);
  // The pane position counts the buttons before the index. With button, plain item, button in the
  // list, a button inserted at 2 goes to pane position 1.
  if (ToolbarImp* pane = PaneOf(o))
    if (IsToolButtonObject(item)) pane->InsertItem(ToolbarPaneIndex(o, index), item);
}

__attribute__((noinline)) void RemoveWork(RuntimeObject* o, int32_t index) {
  std::vector<RuntimeObject*>* items = ItemsOf(o);
  if (!items || index < 0 || index >= int32_t(items->size())) return;
  RuntimeObject* item = (*items)[size_t(index)];
  const int32_t paneIndex = ToolbarPaneIndex(o, index);
  items->erase(items->begin() + index);
  if (ToolbarImp* pane = PaneOf(o))
    if (IsToolButtonObject(item)) pane->RemoveItem(paneIndex);
  // The list's reference is released last, because the class test above still reads the item.
  RuntimeUnlockObject(item);
}

__attribute__((noinline)) RuntimeObject* GetItemWork(RuntimeObject* o, int32_t index) {
  std::vector<RuntimeObject*>* items = ItemsOf(o);
  if (!items || index < 0 || index >= int32_t(items->size())) return nullptr;
  RuntimeObject* item = (*items)[size_t(index)];
  // The caller receives its own reference and has to release it. A bad index gives null instead of
  // an exception.
  RuntimeLockObject(item);
  return item;
}

template <typename Change>
void ForEachToolbarHolding(RuntimeObject* item, Change change) {
  // Iterates over a copy for the same reason as RebuildEverywhere. Toolbars without a pane are
  // skipped, as they have no widget to change.
  std::vector<RuntimeObject*> toolbars = Toolbars();
  for (RuntimeObject* toolbar : toolbars)
    if (IndexIn(toolbar, item) >= 0)
      if (ToolbarImp* pane = PaneOf(toolbar)) change(pane);
}

__attribute__((noinline)) void PushedWork(RuntimeObject* o, int32_t value) {
  if (!o) return;
  // The state is stored as 0 or 1 for every style, but only toggle buttons pass it on to their
  // panes, without a rebuild.
  AsToolButton(o)->pushed = value ? 1 : 0;
  if (AsToolButton(o)->style != kToolStyleToggleButton) return;
  ForEachToolbarHolding(o, [&](ToolbarImp* pane) { pane->SetItemPushed(o, value != 0); });
}

__attribute__((noinline)) void MenuWork(RuntimeObject* o, RuntimeObject* menu) {
  if (!o) return;
  // The old menu lives until the panes have let it go.
  RuntimeObject* old = AsToolButton(o)->dropDownMenu;
  // StoreObject below releases the field's reference, so without this one the old menu could
  // vanish while a pane still uses it.
  RuntimeLockObject(old);
  StoreObject(&AsToolButton(o)->dropDownMenu, menu);
  const int32_t style = AsToolButton(o)->style;
  // For other styles the menu is only stored; a later style change rebuilds the item and can pick
  // it up then.
  if (style == kToolStyleDropDown || style == kToolStyleSeparateDropDown)
    ForEachToolbarHolding(o, [&](ToolbarImp* pane) { pane->SetItemMenu(o, menu); });
  RuntimeUnlockObject(old);
}

}  // namespace

// Counts the ToolButtons before listIndex. The index is clamped to the list, so -1 gives 0 and
// anything past the end gives the number of all buttons.
int32_t ToolbarPaneIndex(RuntimeObject* toolbar, int32_t listIndex) {
  std::vector<RuntimeObject*>* items = ItemsOf(toolbar);
  if (!items) return 0;
  const int32_t end = std::min(listIndex, int32_t(items->size()));
  return int32_t(std::count_if(items->begin(), items->begin() + std::max(end, 0), IsToolButtonObject));
}

// This is the live list, not a copy, so it changes as panes are created and toolbars finalized.
const std::vector<RuntimeObject*>& LiveToolbars() { return Toolbars(); }

extern "C" {

void ToolbarInitializer(RuntimeObject* toolbar) {
  if (toolbar) AsToolbar(toolbar)->items = new std::vector<RuntimeObject*>();
}
void ToolbarFinalizer(RuntimeObject* toolbar) { FinalizerWork(toolbar); }
void ToolbarCreatePane(RuntimeObject* toolbar) { CreatePaneWork(toolbar); }
// Inserting at the current count always passes the range check. A null toolbar counts 0 and is
// then dropped by InsertWork.
void ToolbarAppendItem(RuntimeObject* toolbar, RuntimeObject* item) {
  InsertWork(toolbar, ToolbarItemCount(toolbar), item);
}
int32_t ToolbarItemCount(RuntimeObject* toolbar) {
  std::vector<RuntimeObject*>* items = ItemsOf(toolbar);
  return items ? int32_t(items->size()) : 0;
}
void ToolbarInsertItem(RuntimeObject* toolbar, int32_t index, RuntimeObject* item) { InsertWork(toolbar, index, item); }
RuntimeObject* ToolbarGetItem(RuntimeObject* toolbar, int32_t index) { return GetItemWork(toolbar, index); }
void ToolbarRemoveItem(RuntimeObject* toolbar, int32_t index) { RemoveWork(toolbar, index); }

// Items start out enabled, so the flag has to be set here rather than left at zero.
void ToolItemInitializer(RuntimeObject* item) {
  if (!item) return;
  AsToolItem(item)->enabled = 1;
  AsToolItem(item)->secondFlag = 1;
}
// Storing null releases what each field held and clears it, so a second call would find nothing
// left to release.
void ToolItemFinalizer(RuntimeObject* item) {
  if (!item) return;
  StoreObject(&AsToolItem(item)->reference, nullptr);
  StoreString(&AsToolItem(item)->helpTag, nullptr);
  StoreString(&AsToolItem(item)->name, nullptr);
}
// Any nonzero value becomes 1. The field is stored before the rebuild, since the new widget is
// made from the current values.
void ToolItemEnabledSetter(RuntimeObject* item, int32_t, int32_t value) {
  if (!item) return;
  AsToolItem(item)->enabled = value ? 1 : 0;
  RebuildEverywhere(item);
}
void ToolItemHelpTagSetter(RuntimeObject* item, int32_t, stringStorage* value) {
  if (!item) return;
  StoreString(&AsToolItem(item)->helpTag, value);
  RebuildEverywhere(item);
}

void ToolButtonInitializer(RuntimeObject* button) {
  if (button) AsToolButton(button)->style = kToolStylePushButton;
}
void ToolButtonFinalizer(RuntimeObject* button) {
  if (!button) return;
  StoreString(&AsToolButton(button)->caption, nullptr);
  StoreObject(&AsToolButton(button)->icon, nullptr);
  StoreObject(&AsToolButton(button)->dropDownMenu, nullptr);
}
void ToolButtonCaptionSetter(RuntimeObject* button, int32_t, stringStorage* value) {
  if (!button) return;
  StoreString(&AsToolButton(button)->caption, value);
  RebuildEverywhere(button);
}
void ToolButtonIconSetter(RuntimeObject* button, int32_t, RuntimeObject* picture) {
  if (!button) return;
  StoreObject(&AsToolButton(button)->icon, picture);
  RebuildEverywhere(button);
}
// The style is stored without a range check, and the widget is then replaced rather than altered
// in place.
void ToolButtonStyleSetter(RuntimeObject* button, int32_t, int32_t value) {
  if (!button) return;
  AsToolButton(button)->style = value;
  RebuildEverywhere(button);
}
int32_t ToolButtonPushedGetter(RuntimeObject* button, int32_t) { return button ? AsToolButton(button)->pushed : 0; }
void ToolButtonPushedSetter(RuntimeObject* button, int32_t, int32_t value) { PushedWork(button, value); }
// The menu goes through MenuWork instead of a rebuild, so the existing widget stays and only its
// menu is exchanged.
void ToolButtonDropDownMenuSetter(RuntimeObject* button, int32_t, RuntimeObject* menu) { MenuWork(button, menu); }

}  // extern "C"
