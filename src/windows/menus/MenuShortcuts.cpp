// The shortcut table and the search of a pressed key in it.
#include "windows/menus/MenuShortcuts.h"

#include <vector>

#include "windows/menus/MenuDispatch.h"
#include "windows/menus/MenuEnabling.h"
#include "windows/menus/ShortcutText.h"
#include "windows/menus/XMenuGTK.h"
#include "windows/window/Window.h"

namespace {

struct ShortcutEntry {
  XMenuGTK* item;
  string keyName;
  uint32_t mask;
};

std::vector<ShortcutEntry>& Table() {
  static std::vector<ShortcutEntry>* table = new std::vector<ShortcutEntry>();
  return *table;
}

}  // namespace

void AddShortcutEntry(XMenuGTK* item, const string& keyName, uint32_t mask) {
  Table().push_back({item, keyName, mask});
}

void RemoveShortcutEntry(XMenuGTK* item) {
  std::vector<ShortcutEntry>& table = Table();
  for (auto entry = table.begin(); entry != table.end(); ++entry)
    if (entry->item == item) {
      table.erase(entry);
      return;
    }
}

int32_t ShortcutEntryCount() { return int32_t(Table().size()); }

bool FindMenuShortcutInWindow(const string& keyName, int16_t modifiers, Window* window, bool* handled) {
  if (handled) *handled = false;
  if (keyName.IsEmpty()) return false;
  const uint32_t mask = ShortcutMaskOfModifiers(modifiers);
  bool enabled = false;
  // Handlers may change the table: walk by position over what is left.
  for (size_t i = 0; i < Table().size(); ++i) {
    const ShortcutEntry& entry = Table()[i];
    if (entry.mask != mask || entry.keyName.Compare(keyName) != 0) continue;
    XMenuGTK* item = entry.item;
    XMenuGTK* top = item->TopItem();
    if (top->GetInstalledWindow() != window) continue;
    // Plain keys (Del, F5) too: the item's state is what the program makes
    // of the selection now, not at the last pass.
    if (!enabled) {
      enabled = true;
      EnableMenuItemsForWindow(window->IsModal(), window);
      if (i >= Table().size() || Table()[i].item != item) return false;
    }
    if (!item->IsEnabled()) continue;
    RuntimeObject* menuItem = top->FindItemFor(item);
    if (!menuItem) continue;
    if (handled) *handled = true;
    bool answer = DispatchMenuItemAction(menuItem, window);
    RuntimeUnlockObject(menuItem);
    return answer;
  }
  return false;
}
