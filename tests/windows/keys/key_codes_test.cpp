// Key values to the language's key codes.
#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>

#include "windows/keys/KeyCodes.h"

namespace {

TEST(KeysymToKeyCode, NamedKeysGiveTheLanguageCodes) {
  const struct {
    uint32_t keyval;
    uint8_t code;
  } cases[] = {
      {GDK_BackSpace, 8},     {GDK_ISO_Left_Tab, 9},   {GDK_Return, 13},      {GDK_KP_Enter, 3},
      {GDK_Home, 1},          {GDK_Begin, 1},          {GDK_KP_Home, 1},      {GDK_KP_Begin, 1},
      {GDK_End, 4},           {GDK_KP_End, 4},         {GDK_Left, 28},        {GDK_KP_Left, 28},
      {GDK_Right, 29},        {GDK_KP_Right, 29},      {GDK_Up, 30},          {GDK_KP_Up, 30},
      {GDK_Down, 31},         {GDK_KP_Down, 31},       {GDK_Page_Up, 11},     {GDK_KP_Page_Up, 11},
      {GDK_Page_Down, 12},    {GDK_KP_Page_Down, 12},  {GDK_Delete, 127},     {GDK_KP_Delete, 127},
      {GDK_KP_Space, 32},     {GDK_KP_Multiply, '*'},  {GDK_KP_Add, '+'},     {GDK_KP_Separator, '|'},
      {GDK_KP_Subtract, '-'}, {GDK_KP_Decimal, '.'},   {GDK_KP_Divide, '/'},  {GDK_KP_0, '0'},
      {GDK_KP_5, '5'},        {GDK_KP_9, '9'},         {GDK_KP_Equal, '='},
  };
  for (const auto& c : cases) EXPECT_EQ(c.code, KeysymToKeyCode(c.keyval)) << std::hex << c.keyval;
}

TEST(KeysymToKeyCode, OtherKeysGiveTheirLowByte) {
  const struct {
    uint32_t keyval;
    uint8_t code;
  } cases[] = {
      {GDK_Tab, 9}, {GDK_Escape, 27}, {GDK_space, 32}, {GDK_a, 'a'}, {GDK_eacute, 0xE9}, {GDK_F1, 0xBE},
  };
  for (const auto& c : cases) EXPECT_EQ(c.code, KeysymToKeyCode(c.keyval)) << std::hex << c.keyval;
}

// The character a key types: a letter of another script as itself (its key
// value's Unicode form), never as the Latin-1 letter of the value's low byte;
// the named, function and keypad keys and Latin-1 keep their codes.
TEST(KeysymToCharacter, LettersOfEveryScriptAreThemselves) {
  const struct {
    uint32_t keyval;
    uint32_t character;
  } cases[] = {
      {GDK_Cyrillic_pe, 0x43F}, {GDK_Cyrillic_IO, 0x401},  {GDK_Greek_alpha, 0x3B1}, {GDK_hebrew_aleph, 0x5D0},
      {GDK_Arabic_alef, 0x627}, {GDK_Thai_kokai, 0xE01},   {0x1000151, 0x151},      {GDK_EuroSign, 0x20AC},
      {GDK_a, 'a'},             {GDK_eacute, 0xE9},        {GDK_space, ' '},        {GDK_Return, 13},
      {GDK_KP_Enter, 3},        {GDK_ISO_Left_Tab, 9},     {GDK_Delete, 127},       {GDK_F1, 0xBE},
      {GDK_KP_5, '5'},          {0x1008FF12, 0x12},  // a key without a character keeps its low byte
  };
  for (const auto& c : cases) EXPECT_EQ(c.character, KeysymToCharacter(c.keyval)) << std::hex << c.keyval;
}

}  // namespace
