// The grammar of a menu item's shortcut text: free text such as "Ctrl+Shift+F5",
// "Alt-Delete" or "N". The modifiers are found anywhere in the text ("ctrl",
// "control", "cmd", "command"; "shift", "shft"; "option", "alt"; any case); a
// text of one character means Control with that key; the key is the part after
// the last "-" or "+" that is neither the first nor the last character.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"

// GDK modifier bits.
enum : uint32_t { kShortcutShift = 1, kShortcutControl = 4, kShortcutAlt = 8 };

// The GDK modifier mask of the text; 0 for an empty text.
uint32_t ShortcutModifiers(const string& text);
// The key's canonical name: the named keys mapped ("Delete" gives "Del",
// "PgUp" gives "Page Up"), anything else as written; "" for an empty text.
string CanonicalShortcutKey(const string& text);
// The GDK key value of the text's key; 0 when it names no key: an empty text,
// or a key part longer than one character that is neither a named key nor "F"
// followed by a number.
uint32_t ShortcutKeyValue(const string& text);
// The GDK modifier mask of the runtime's modifier word (Shift 0x200, Option
// 0x800, Control 0x1000).
uint32_t ShortcutMaskOfModifiers(int32_t modifiers);
