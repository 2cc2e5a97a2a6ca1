// The shortcut grammar of menu items: modifiers, the key's canonical name and
// its GDK key value.
#include "windows/menus/ShortcutText.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "runtime/strings/UStr.h"

namespace {

// Turns free shortcut text into a GDK modifier mask, a canonical key name and a GDK key value.
// ShortcutModifiers searches the whole text, while CanonicalShortcutKey looks only behind the last
// separator and maps spellings through one table. ShortcutKeyValue takes that result and searches
// the same table by canonical name, so renaming an entry affects both lookups.
struct NamedKey {
  const char* spellings[4];  // nil-terminated
  const char* name;
  uint32_t value;
};

// A canonical name need not be among the spellings: "Ctrl+Ins" leaves CanonicalShortcutKey as
// "Ins", and ShortcutKeyValue still finds it by name.
const NamedKey kNamedKeys[] = {
    {{"Insert"}, "Ins", 0xFF63},
    {{"Backspace", "Bsp"}, "Bksp", 0xFF08},
    {{"Delete"}, "Del", 0xFFFF},
    {{"Return"}, "Enter", 0xFF0D},
    {{"Escape"}, "Esc", 0xFF1B},
    {{"Left", "Left Arrow", "LeftArrow"}, "Left Arrow", 0xFF51},
    {{"Right", "Right Arrow", "RightArrow"}, "Right Arrow", 0xFF53},
    {{"Up", "Up Arrow", "UpArrow"}, "Up Arrow", 0xFF52},
    {{"Down", "Down Arrow", "DownArrow"}, "Down Arrow", 0xFF54},
    {{"PgUp", "Pg Up", "PageUp"}, "Page Up", 0xFF55},
    {{"PgDn", "Pg Dn", "PageDown", "PageDn"}, "Page Down", 0xFF56},
};

constexpr uint32_t kFunctionKeyBase = 0xFFBD;  // F1 is one above

bool Contains(const char* text, const char* part) {
  const size_t length = strlen(part);
  for (; *text; ++text)
    if (ustrncasecmpASCII(text, part, length) == 0) return true;
  return false;
}

bool ContainsAny(const char* text, std::initializer_list<const char*> parts) {
  for (const char* part : parts)
    if (Contains(text, part)) return true;
  return false;
}

}  // namespace

uint32_t ShortcutModifiers(const string& text) {
  if (text.IsEmpty()) return 0;
  if (text.Length() == 1) return kShortcutControl;
  const char* t = text.CString();
  uint32_t mask = 0;
  // Each group adds its bit at most once, so += cannot carry into another bit: "Ctrl+Shift+F5"
  // gives 4 + 1 = 5.
  if (ContainsAny(t, {"ctrl", "control", "cmd", "command"})) mask += kShortcutControl;
  if (ContainsAny(t, {"shift", "shft"})) mask += kShortcutShift;
  if (ContainsAny(t, {"option", "alt"})) mask += kShortcutAlt;
  return mask;
}

string CanonicalShortcutKey(const string& text) {
  if (text.IsEmpty()) return string();
  const char* t = text.CString();
  const int32_t length = text.Length();
  int32_t separator = -1;
  // Starting before the last character lets a separator be the key itself: "Ctrl+-" splits at
  // index 4 and leaves "-".
  for (int32_t i = length - 2; i >= 1; --i)
    if (t[i] == '-' || t[i] == '+') {
      separator = i;
      break;
    }
  if (separator < 0) return text;
  const char* key = t + separator + 1;
  for (const NamedKey& named : kNamedKeys)
    for (const char* const* s = named.spellings; *s && s < named.spellings + 4; ++s)
      if (ustrcasecmpASCII(key, *s) == 0) return string(named.name);
  return string(key, uint32_t(length - separator - 1), text.Encoding());
}

uint32_t ShortcutKeyValue(const string& text) {
  string key = CanonicalShortcutKey(text);
  if (key.IsEmpty()) return 0;
  const char* k = key.CString();
  if (key.Length() > 1) {
    for (const NamedKey& named : kNamedKeys)
      if (ustrcasecmpASCII(k, named.name) == 0) return named.value;
    // The digits must run to the end of the key. A lone "F" never gets here and stays a letter;
    // "F5" gives 0xFFBD + 5 = 0xFFC2.
    if (k[0] == 'F' && std::strspn(k + 1, "0123456789") == strlen(k + 1) && key.Length() <= 4)
      return kFunctionKeyBase + uint32_t(atoi(k + 1));
  }
  // Any other key is its first character: "Insert" alone is the letter I.
  return uint32_t(int32_t(static_cast<signed char>(k[0])));
}

// Bits other than the three tested are ignored: 0x1200 gives 4 | 1 = 5.
uint32_t ShortcutMaskOfModifiers(int32_t modifiers) {
  uint32_t mask = 0;
  if (modifiers & 0x800) mask |= kShortcutAlt;
  if (modifiers & 0x200) mask |= kShortcutShift;
  if (modifiers & 0x1000) mask |= kShortcutControl;
  return mask;
}
