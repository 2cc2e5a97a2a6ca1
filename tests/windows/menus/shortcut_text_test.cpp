// The shortcut grammar of menu items: modifiers, canonical key names and GDK
// key values, and the mapping of the runtime's modifier word.
#include <gtest/gtest.h>

#include <string>

#include "support/TurkishLocale.h"
#include "windows/menus/ShortcutText.h"

namespace {

struct ShortcutCase {
  const char* text;
  uint32_t mask;
  const char* keyName;
  uint32_t keyValue;
};

template <size_t N>
void ExpectShortcuts(const ShortcutCase (&cases)[N]) {
  for (const ShortcutCase& c : cases) {
    SCOPED_TRACE(c.text);
    string text(c.text);
    EXPECT_EQ(ShortcutModifiers(text), c.mask);
    EXPECT_STREQ(CanonicalShortcutKey(text).CString(), c.keyName);
    EXPECT_EQ(ShortcutKeyValue(text), c.keyValue);
  }
}

TEST(ShortcutText, ModifiersKeyNamesAndValues) {
  const ShortcutCase cases[] = {
      {"Ctrl+Shift+F5", 5, "F5", 0xFFC2},
      {"N", 4, "N", 0x4E},
      {"shift-delete", 1, "Del", 0xFFFF},
      {"Alt-Backspace", 8, "Bksp", 0xFF08},
      {"Command+PgDn", 4, "Page Down", 0xFF56},
      {"cmd-left arrow", 4, "Left Arrow", 0xFF51},
      {"Control+Option+Return", 12, "Enter", 0xFF0D},
      {"Ctrl+F12", 4, "F12", 0xFFC9},
      {"Ctrl+-", 4, "-", 0x2D},
      {"Ctrl+q", 4, "q", 0x71},
      {"", 0, "", 0},
      // A key part that names no key is the key of its first character.
      {"Insert", 0, "Insert", 0x49},
      {"Ctrl+", 4, "Ctrl+", 0x43},
      {"Ctrl+Home", 4, "Home", 0x48},
      {"Ctrl+Fx", 4, "Fx", 0x46},
      // A separator is looked for from the second character to the last but
      // one: a leading or trailing one belongs to the key.
      {"-", 4, "-", 0x2D},
      {"-5", 0, "-5", 0x2D},
      {"+Del", 0, "+Del", 0x2B},
      {"+-", 0, "+-", 0x2B},
      {"A--", 0, "-", 0x2D},
      {"Ctrl++", 4, "+", 0x2B},
  };
  ExpectShortcuts(cases);
}

// Modifier and key names are ASCII words: under a Turkish locale too, "SHIFT"
// is "shift" and "INSERT" is "Insert".
TEST(ShortcutText, NamesInAnyCaseUnderATurkishLocale) {
  ScopedTurkishLocale turkish;
  const ShortcutCase cases[] = {
      {"SHIFT+INSERT", 1, "Ins", 0xFF63},
      {"CTRL+SHIFT+F5", 5, "F5", 0xFFC2},
      {"OPTION-LEFT ARROW", 8, "Left Arrow", 0xFF51},
      {"COMMAND+PAGEDN", 4, "Page Down", 0xFF56},
      {"ctrl+insert", 4, "Ins", 0xFF63},
  };
  ExpectShortcuts(cases);
}

TEST(ShortcutText, ModifierWordMapsToGdkMask) {
  EXPECT_EQ(ShortcutMaskOfModifiers(0), 0u);
  EXPECT_EQ(ShortcutMaskOfModifiers(0x1000), 4u);
  EXPECT_EQ(ShortcutMaskOfModifiers(0x200 | 0x1000), 5u);
  EXPECT_EQ(ShortcutMaskOfModifiers(0x800), 8u);
  EXPECT_EQ(ShortcutMaskOfModifiers(0x100), 0u);  // Command is never a modifier here
}

}  // namespace
