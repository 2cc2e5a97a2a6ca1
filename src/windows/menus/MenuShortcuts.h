// The one table of menu shortcuts: for every node, the canonical name of its
// shortcut key and the GDK modifier mask, scanned in order when a key reaches
// the window's key handling.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"

class Window;
class XMenuGTK;

void AddShortcutEntry(XMenuGTK* item, const string& keyName, uint32_t mask);
// Removes the first entry of the item; nothing when it has none.
void RemoveShortcutEntry(XMenuGTK* item);
int32_t ShortcutEntryCount();

// The shortcut search for the key name and the runtime's modifier word in the
// window: only the menu bar installed in that window answers. *handled tells
// whether an item was dispatched; the answer is the dispatcher's.
bool FindMenuShortcutInWindow(const string& keyName, int16_t modifiers, Window* window, bool* handled);
