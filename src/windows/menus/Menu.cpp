// The menu tree's node: the stored state and the counted child list.
#include "windows/menus/Menu.h"

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/exceptions/RuntimeExceptions.h"

namespace {

// Keeps the child list in step with the reference counts: each entry of mChildren stands for one
// reference. AppendChild and InsertChild ask AcceptsChild first and let StoreChildAt take the
// reference; both removals end in ReleaseChildAt, which gives it back. The destructor releases
// whatever is still listed.
constexpr const char* kSource = "../Common/Menu";
constexpr int kAppendLine = 188, kInsertLine = 196, kFindLine = 83;

void Store(RuntimeObject** field, RuntimeObject* value) {
  RuntimeLockUnlockObjects(value, *field);
  *field = value;
}

}  // namespace

Menu::Menu() = default;

Menu::~Menu() {
  for (uint32_t i = 0; i < mChildren.size(); ++i) RuntimeUnlockObject(mChildren[i]);
  RuntimeObject* objects[] = {mTag, mEnabledIcon, mDisabledIcon};
  // The fields are emptied before the references go, so code that a last release runs finds nil
  // here and not a released object.
  mTag = mEnabledIcon = mDisabledIcon = nullptr;
  for (RuntimeObject* o : objects) RuntimeUnlockObject(o);
}

void Menu::SetTag(RuntimeObject* tag) { Store(&mTag, tag); }
void Menu::SetDisabledIcon(RuntimeObject* picture) { Store(&mDisabledIcon, picture); }
void Menu::SetEnabledIcon(RuntimeObject* picture) { Store(&mEnabledIcon, picture); }

bool Menu::AcceptsChild(RuntimeObject* item, int line) const {
  if (!item) {
    ReportFailedAssertion(kSource, line, "kid");
    return false;
  }
  if (!MenuOf(item)) {
    // The two checks report neighbouring lines: an append reports 188 for a nil item and 189 for
    // an item without a node.
    ReportFailedAssertion(kSource, line + 1, "kid->mImp");
    return false;
  }
  // An item placed into itself or its own subtree would make every copy of
  // the menu copy that subtree again without end: it is no fit parent.
  if (InSubtreeOf(item)) {
    RaiseNewException(GetInvalidParentExceptionDefinition());
    return false;
  }
  return true;
}

// Walks the item's tree with an explicit stack instead of recursion. The item's own node is pushed
// first, so placing an item into itself is caught too.
bool Menu::InSubtreeOf(RuntimeObject* item) const {
  SimpleVector<Menu*> pending;
  pending.Append(MenuOf(item));
  while (pending.size() > 0) {
    Menu* node = pending[pending.size() - 1];
    pending.RemoveAt(pending.size() - 1);
    if (!node) continue;
    if (node == this) return true;
    for (int32_t i = 0; i < node->ChildCount(); ++i)
      if (Menu* child = MenuOf(node->ChildAt(i))) pending.Append(child);
  }
  return false;
}

void Menu::StoreChildAt(RuntimeObject* item, int32_t index) {
  RuntimeLockObject(item);
  mChildren.InsertAt(uint32_t(index), item);
}

void Menu::ReleaseChildAt(int32_t index) {
  RuntimeObject* item = mChildren[uint32_t(index)];
  // The entry leaves the list before its reference does; a release that runs code must not find
  // the item still listed.
  mChildren.RemoveAt(uint32_t(index));
  RuntimeUnlockObject(item);
}

int32_t Menu::AppendChild(RuntimeObject* item) {
  if (AcceptsChild(item, kAppendLine)) StoreChildAt(item, ChildCount());
  return ChildCount();
}

void Menu::InsertChild(RuntimeObject* item, int32_t index) {
  if (!AcceptsChild(item, kInsertLine)) return;
  // With 3 children, an index of -1 or 7 becomes 3 and the item goes last.
  if (index < 0 || index > ChildCount()) index = ChildCount();
  StoreChildAt(item, index);
}

void Menu::RemoveChild(RuntimeObject* item) {
  // Runs from the end because a removal shifts the later entries down: in A, B, A it removes
  // position 2, then 0, and skips none.
  for (int32_t i = ChildCount(); i-- > 0;)
    if (mChildren[uint32_t(i)] == item) ReleaseChildAt(i);
}

void Menu::RemoveChildAt(int32_t index) {
  if (index < 0 || index >= ChildCount()) {
    RaiseOutOfBoundsException();
    return;
  }
  ReleaseChildAt(index);
}

RuntimeObject* Menu::GetChild(int32_t index) const {
  RuntimeObject* child = ChildAt(index);
  if (!child) {
    RaiseOutOfBoundsException();
    return nullptr;
  }
  RuntimeLockObject(child);
  return child;
}

RuntimeObject* Menu::FindChildByName(const string& name) const {
  for (int32_t i = 0; i < ChildCount(); ++i) {
    Menu* m = MenuOf(ChildAt(i));
    if (!m) {
      ReportFailedAssertion(kSource, kFindLine, "m");
      continue;
    }
    if (m->Name().Compare(name) == 0) {
      RuntimeLockObject(ChildAt(i));
      return ChildAt(i);
    }
  }
  return nullptr;
}
