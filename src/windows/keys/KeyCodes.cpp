// Key values to key codes, virtual key codes to key values, and the pressed-key set.
#include "windows/keys/KeyCodes.h"

#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>

#include <array>
#include <vector>

namespace {

struct KeyCodeRange {
  uint16_t first, last;  // key values, inclusive
  uint8_t code;          // the code of first; the range counts up from it
  bool counts;           // false: every value of the range gives the same code
};

constexpr KeyCodeRange kKeyCodes[] = {
    {GDK_BackSpace, GDK_BackSpace, 8, false},     {GDK_ISO_Left_Tab, GDK_ISO_Left_Tab, 9, false},
    {GDK_Return, GDK_Return, 13, false},          {GDK_KP_Enter, GDK_KP_Enter, 3, false},
    {GDK_Home, GDK_Home, 1, false},               {GDK_Begin, GDK_Begin, 1, false},
    {GDK_KP_Home, GDK_KP_Home, 1, false},         {GDK_KP_Begin, GDK_KP_Begin, 1, false},
    {GDK_End, GDK_End, 4, false},                 {GDK_KP_End, GDK_KP_End, 4, false},
    {GDK_Left, GDK_Left, 28, false},              {GDK_KP_Left, GDK_KP_Left, 28, false},
    {GDK_Right, GDK_Right, 29, false},            {GDK_KP_Right, GDK_KP_Right, 29, false},
    {GDK_Up, GDK_Up, 30, false},                  {GDK_KP_Up, GDK_KP_Up, 30, false},
    {GDK_Down, GDK_Down, 31, false},              {GDK_KP_Down, GDK_KP_Down, 31, false},
    {GDK_Page_Up, GDK_Page_Up, 11, false},        {GDK_KP_Page_Up, GDK_KP_Page_Up, 11, false},
    {GDK_Page_Down, GDK_Page_Down, 12, false},    {GDK_KP_Page_Down, GDK_KP_Page_Down, 12, false},
    {GDK_Delete, GDK_Delete, 127, false},         {GDK_KP_Delete, GDK_KP_Delete, 127, false},
    {GDK_KP_Space, GDK_KP_Space, 32, false},      {GDK_KP_Multiply, GDK_KP_Multiply, 42, false},
    {GDK_KP_Add, GDK_KP_Add, 43, false},          {GDK_KP_Separator, GDK_KP_Separator, 124, false},
    {GDK_KP_Subtract, GDK_KP_Subtract, 45, false}, {GDK_KP_Decimal, GDK_KP_Decimal, 46, false},
    {GDK_KP_Divide, GDK_KP_Divide, 47, false},    {GDK_KP_0, GDK_KP_9, '0', true},
    {GDK_KP_Equal, GDK_KP_Equal, 61, false},
};

// The language's virtual key codes (the classic layout: 0 the A key, 36 Return,
// 53 Escape) as key values; 0 for codes without a key.
constexpr std::array<uint16_t, 128> MakeVirtualKeys() {
  std::array<uint16_t, 128> keys{};
  const char* letters = "ASDFHGZXCV";
  for (int i = 0; i < 10; ++i) keys[i] = uint16_t(letters[i]);
  const struct {
    uint8_t code;
    uint16_t keyval;
  } rest[] = {
      {11, 'B'},  {12, 'Q'},  {13, 'W'},  {14, 'E'},  {15, 'R'},  {16, 'Y'},  {17, 'T'},  {18, '1'},
      {19, '2'},  {20, '3'},  {21, '4'},  {22, '6'},  {23, '5'},  {24, '='},  {25, '9'},  {26, '7'},
      {27, '-'},  {28, '8'},  {29, '0'},  {30, ']'},  {31, 'O'},  {32, 'U'},  {33, '['},  {34, 'I'},
      {35, 'P'},  {36, GDK_Return},       {37, 'L'},  {38, 'J'},  {39, '\''}, {40, 'K'},  {41, ';'},
      {42, '\\'}, {43, ','},  {44, '/'},  {45, 'N'},  {46, 'M'},  {47, '.'},  {48, GDK_Tab},
      {49, ' '},  {50, '`'},  {51, GDK_BackSpace},    {53, GDK_Escape},       {55, GDK_Super_L},
      {56, GDK_Shift_L},      {57, GDK_Caps_Lock},    {58, GDK_Alt_L},        {59, GDK_Control_L},
      {60, GDK_Shift_R},      {61, GDK_Alt_R},        {62, GDK_Control_R},    {65, GDK_KP_Decimal},
      {67, GDK_KP_Multiply},  {69, GDK_KP_Add},       {71, GDK_Num_Lock},     {75, GDK_KP_Divide},
      {76, GDK_KP_Enter},     {78, GDK_KP_Subtract},  {81, GDK_KP_Equal},     {82, GDK_KP_0},
      {83, GDK_KP_1},         {84, GDK_KP_2},         {85, GDK_KP_3},         {86, GDK_KP_4},
      {87, GDK_KP_5},         {88, GDK_KP_6},         {89, GDK_KP_7},         {91, GDK_KP_8},
      {92, GDK_KP_9},         {96, GDK_F5},           {97, GDK_F6},           {98, GDK_F7},
      {99, GDK_F3},           {100, GDK_F8},          {101, GDK_F9},          {103, GDK_F11},
      {105, GDK_Sys_Req},     {107, GDK_Scroll_Lock}, {109, GDK_F10},         {111, GDK_F12},
      {113, GDK_Pause},       {114, GDK_Insert},      {115, GDK_Home},        {116, GDK_Page_Up},
      {117, GDK_Delete},      {118, GDK_F4},          {119, GDK_End},         {120, GDK_F2},
      {121, GDK_Page_Down},   {122, GDK_F1},          {123, GDK_Left},        {124, GDK_Right},
      {125, GDK_Down},        {126, GDK_Up},
  };
  for (const auto& entry : rest) keys[entry.code] = entry.keyval;
  return keys;
}

constexpr std::array<uint16_t, 128> kVirtualKeys = MakeVirtualKeys();

// The keys held: the key value each had when pressed, and beside it the key
// pressed (its hardware key code; 0 for an event that names none).
SimpleVector<uint32_t>& PressedSet() {
  static SimpleVector<uint32_t> pressed;
  return pressed;
}
std::vector<uint16_t>& PressedCodes() {
  static std::vector<uint16_t> codes;
  return codes;
}

// Set while no window of the application has the keyboard: the releases go
// to another program, so the set is checked against the keyboard when asked.
bool gKeyboardAway = false;

// The index of the value in the set, or -1.
int32_t FindPressed(uint32_t keyval) {
  const SimpleVector<uint32_t>& pressed = PressedSet();
  for (uint32_t i = 0; i < pressed.mQtyItems; ++i)
    if (pressed.mItems[i] == keyval) return int32_t(i);
  return -1;
}

// The index of the key of the event, or -1: by the key pressed, since its
// release may carry another value (W pressed, then Shift, then W released as
// the capital); by the value when the event names no key.
int32_t FindKeyOf(const GdkEventKey* event) {
  if (event->hardware_keycode == 0) return FindPressed(event->keyval);
  const std::vector<uint16_t>& codes = PressedCodes();
  for (size_t i = 0; i < codes.size(); ++i)
    if (codes[i] == event->hardware_keycode) return int32_t(i);
  return -1;
}

void RemovePressed(uint32_t at) {
  PressedSet().RemoveAt(at);
  PressedCodes().erase(PressedCodes().begin() + at);
}

// Drops the keys that are no longer down (and those that name no key, which
// cannot be asked about).
void ResyncWithKeyboard() {
  if (PressedSet().mQtyItems == 0) return;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return;
  char down[32] = {};
  XQueryKeymap(GDK_DISPLAY_XDISPLAY(display), down);
  for (uint32_t i = PressedSet().mQtyItems; i-- > 0;) {
    const uint16_t code = PressedCodes()[i];
    if (code == 0 || code >= 256 || !(down[code / 8] & (1 << (code % 8)))) RemovePressed(i);
  }
}

}  // namespace

uint8_t KeysymToKeyCode(uint32_t keyval) {
  for (const KeyCodeRange& range : kKeyCodes)
    if (keyval >= range.first && keyval <= range.last)
      return uint8_t(range.code + (range.counts ? keyval - range.first : 0));
  return uint8_t(keyval & 0xFF);
}

uint32_t KeysymToCharacter(uint32_t keyval) {
  if (keyval <= 0xFF || (keyval >= 0xFE00 && keyval <= 0xFFFF)) return KeysymToKeyCode(keyval);
  const uint32_t unicode = gdk_keyval_to_unicode(keyval);
  return unicode ? unicode : KeysymToKeyCode(keyval);
}

gint TrackPressedKeys(GtkWidget*, GdkEventKey* event, gpointer) {
  if (!event) return FALSE;
  int32_t at = FindKeyOf(event);
  if (event->type == GDK_KEY_PRESS && at < 0) {
    PressedSet().Append(event->keyval);
    PressedCodes().push_back(event->hardware_keycode);
  } else if (event->type == GDK_KEY_RELEASE && at >= 0) {
    RemovePressed(uint32_t(at));
  }
  return FALSE;
}

void PressedKeysFocusChanged(bool focusIn) {
  ResyncWithKeyboard();
  gKeyboardAway = !focusIn;
}

bool IsKeyCodeDown(int32_t code) {
  if (code < 0) return false;
  if (gKeyboardAway) ResyncWithKeyboard();
  if (code >= 128) return FindPressed(uint32_t(code)) >= 0;
  uint32_t keyval = kVirtualKeys[code];
  if (keyval == 0) return false;
  // The set holds what GTK reports: the small letter while Shift is up.
  if (keyval >= 'A' && keyval <= 'Z' && FindPressed(keyval + ('a' - 'A')) >= 0) return true;
  return FindPressed(keyval) >= 0;
}

const SimpleVector<uint32_t>& PressedKeys() { return PressedSet(); }
