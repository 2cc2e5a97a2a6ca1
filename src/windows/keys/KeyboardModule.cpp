// The _Keyboard module over the runtime's modifier word and the pressed-key set.
#include "windows/keys/KeyboardModule.h"

#include <gdk/gdkkeysyms.h>

#include <cstring>

#include "runtime/app/RuntimeGlobals.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/ObjectDefinition.h"
#include "runtime/strings/UStr.h"
#include "windows/keys/KeyCodes.h"

namespace {

// Answers questions about the keyboard from two sources that can disagree. The plain properties
// test a bit of gRuntimeGlobals.modifiers, a word this code only reads, while the Async properties
// and AsyncKeyDown ask IsKeyCodeDown about the pressed-key set at the moment of the call.
// GetKeyboardDefinition ties both to the language: each property row carries a mask that is handed
// to its getter, so two getters serve all the properties. KeyName uses neither source and only
// searches the constant name table. The objects themselves hold no state, so every instance gives
// the same answers.
struct KeyName {
  int32_t code;
  const char* name;  // empty: the fallback name
};

// Searched from the first entry: the first with the code wins.
constexpr KeyName kKeyNames[] = {
    {0x35, "Esc"},        {0x30, "Tab"},     {0x39, "CapsLock"},   {0x38, "Shift"},       {0x3B, "Control"},
    {0x3A, "Alt"},        {0x37, "Win"},     {0x3C, "Shift(R)"},   {0x3D, "Alt(R)"},      {0x3E, "Control(R)"},
    {0x24, "Enter"},      {0x31, "Space"},   {0x34, "Enter"},      {0x3F, "Fn"},          {0x33, "Backspace"},
    {0x72, "Insert"},     {0x73, "Home"},    {0x74, "PageUp"},     {0x75, "Delete"},      {0x77, "End"},
    {0x79, "PageDown"},   {0x7A, "F1"},      {0x78, "F2"},         {0x63, "F3"},          {0x76, "F4"},
    {0x60, "F5"},         {0x61, "F6"},      {0x62, "F7"},         {0x64, "F8"},          {0x65, "F9"},
    {0x6D, "F10"},        {0x67, "F11"},     {0x6F, "F12"},        {0x69, "PrintScreen"}, {0x6B, "ScrollLock"},
    {0x71, "Pause/Break"}, {0x47, "NumLock"}, {0x4B, "KP/"},       {0x51, ""},            {0x43, "KP*"},
    {0x59, "KP7"},        {0x5B, "KP8"},     {0x5C, "KP9"},        {0x4E, "KP-"},         {0x56, "KP4"},
    {0x57, "KP5"},        {0x58, "KP6"},     {0x45, "KP+"},        {0x53, "KP1"},         {0x54, "KP2"},
    {0x55, "KP3"},        {0x52, "KP0"},     {0x41, "KP."},        {0x4C, "Enter"},       {0x7E, "Up"},
    {0x7B, "Left"},       {0x7D, "Down"},    {0x7C, "Right"},
};
static_assert(CountOf(kKeyNames) == 58, "the key name table has 58 entries");

// The left and the right key of each modifier, as key codes.
struct ModifierKeys {
  int32_t mask;
  // Read as IsKeyCodeDown reads its argument: below 128 a virtual key code, from 128 a GDK key
  // value.
  int32_t left, right;
};
// The Command row holds key values because the virtual key table has only the left Super key (55)
// and nothing at 54 for the right one. Both values lie above 127, so IsKeyCodeDown looks them up
// in the pressed set directly.
constexpr ModifierKeys kModifierKeys[] = {
    {kModifierShift, 0x38, 0x3C},
    {kModifierOption, 0x3A, 0x3D},
    {kModifierControl, 0x3B, 0x3E},
    {kModifierCommand, GDK_Super_L, GDK_Super_R},
};

// The menu shortcut masks stand for their modifier on this platform.
int32_t PlatformMask(int32_t mask) {
  // The shortcut masks are -1 and -2, which have nearly every bit set. They must be replaced
  // before any bit test: -1 & 0x200 is not zero, so Shift alone would otherwise pass for the menu
  // shortcut key.
  if (mask == kMenuShortcutModifier) return kModifierControl;
  if (mask == kAlternateMenuShortcutModifier) return kModifierShift;
  return mask;
}

// Looks for the row whose mask equals the translated one, then accepts either side's key. For
// example -2 becomes 0x200, which asks about codes 0x38 and 0x3C.
__attribute__((noinline)) bool ModifierHeld(int32_t mask) {
  mask = PlatformMask(mask);
  for (const ModifierKeys& keys : kModifierKeys)
    if (keys.mask == mask) return IsKeyCodeDown(keys.left) || IsKeyCodeDown(keys.right);
  // Reached when no row has exactly this mask. A combination such as 0x300 ends here even with
  // both keys held, whereas modifierKeyGetter would accept either bit.
  return false;
}

__attribute__((noinline)) bool KeyDown(int32_t code) {
  // IsKeyCodeDown answers false for a negative code without any error, so the exception has to be
  // raised before it is asked.
  if (code < 0) {
    RaiseOutOfBoundsException();
    return false;
  }
  return IsKeyCodeDown(code);
}

// Accepts any code, negative ones included; unlike KeyDown it raises nothing.
__attribute__((noinline)) stringStorage* NameOfKey(int32_t code) {
  for (const KeyName& key : kKeyNames) {
    if (key.code != code) continue;
    if (*key.name) return string(key.name, uint32_t(strlen(key.name)), kEncodingASCII).ExtractStringStorage();
    // A code found with an empty name leaves the search here and takes the fallback, so 0x51 gives
    // "key00000051" and not an empty string.
    break;
  }
  // Also the result for codes with no row, such as the letter keys: code 0, the A key, gives
  // "key00000000". The cast to unsigned keeps the bit pattern of a negative code.
  return (string("key", 3, kEncodingASCII) + ultohexa(uint32_t(code))).ExtractStringStorage();
}

}  // namespace

// A read-only Boolean property, its getter and the mask handed to it.
#define MODIFIER(flags, name, getter, mask)                                                                   \
  {flags, name, boolean, reinterpret_cast<void*>(&(getter)), #getter, nullptr, nullptr, mask, 0}

ObjectDefinition* GetKeyboardDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr uint32_t kEvery = kDescriptorConsole, kOld = kDescriptorConsole | kDescriptorOldName;
  // The current and the old name of a modifier differ only in flags: OSKey and CommandKey share
  // getter and mask, as do AltKey and OptionKey. A change to one row of such a pair belongs in the
  // other too.
  static PropertyDescriptor properties[] = {
      MODIFIER(kEvery, "ShiftKey", modifierKeyGetter, kModifierShift),
      MODIFIER(kOld, "CommandKey", modifierKeyGetter, kModifierCommand),
      MODIFIER(kEvery, "OSKey", modifierKeyGetter, kModifierCommand),
      MODIFIER(kEvery, "ControlKey", modifierKeyGetter, kModifierControl),
      MODIFIER(kOld, "OptionKey", modifierKeyGetter, kModifierOption),
      MODIFIER(kEvery, "AltKey", modifierKeyGetter, kModifierOption),
      MODIFIER(kEvery, "AsyncShiftKey", asyncModifierKeyGetter, kModifierShift),
      MODIFIER(kOld, "AsyncCommandKey", asyncModifierKeyGetter, kModifierCommand),
      MODIFIER(kEvery, "AsyncOSKey", asyncModifierKeyGetter, kModifierCommand),
      MODIFIER(kEvery, "AsyncControlKey", asyncModifierKeyGetter, kModifierControl),
      MODIFIER(kOld, "AsyncOptionKey", asyncModifierKeyGetter, kModifierOption),
      MODIFIER(kEvery, "AsyncAltKey", asyncModifierKeyGetter, kModifierOption),
      MODIFIER(kEvery, "MenuShortcutKey", modifierKeyGetter, kMenuShortcutModifier),
      MODIFIER(kEvery, "AlternateMenuShortcutKey", modifierKeyGetter, kAlternateMenuShortcutModifier),
      MODIFIER(kEvery, "AsyncMenuShortcutKey", asyncModifierKeyGetter, kMenuShortcutModifier),
      MODIFIER(kEvery, "AsyncAlternateMenuShortcutKey", asyncModifierKeyGetter, kAlternateMenuShortcutModifier),
  };
  static ParameterRecord keyCode[] = {{"KeyCode", integer, 0, 0, 0, 0}};
  static MethodDescriptor methods[] = {
      {"AsyncKeyDown", boolean, keyCode, CountOf(keyCode), VQ_FUNCTION_REF(keyboardAsyncKeyDown), {}, kExtendsNone,
       kDescriptorConsole, 0},
      {"KeyName", BuiltinType(kTypeString), keyCode, CountOf(keyCode), VQ_FUNCTION_REF(keyboardKeyName), {},
       kExtendsNone, kDescriptorConsole, 0},
  };
  // The instance size is that of a bare RuntimeObject; a field added to the module would need a
  // larger structure here.
  return CompleteBuiltinDefinition(definition, "_Keyboard",
                                   {int32_t(sizeof(RuntimeObject)), {}, {}, properties, CountOf(properties), methods,
                                    CountOf(methods)});
}

#undef MODIFIER

extern "C" {

RuntimeObject* getKeyboardObject() noexcept { return ObjectDefinition::NewInstance(GetKeyboardDefinition()); }

int32_t modifierKeyGetter(RuntimeObject*, int32_t mask) noexcept {
  // The comparison turns the isolated bit into 0 or 1. With modifiers 0x1200 and mask -1, the mask
  // becomes 0x1000, the AND leaves 0x1000 and the answer is 1.
  return (int32_t(gRuntimeGlobals.modifiers) & PlatformMask(mask)) != 0;
}

int32_t asyncModifierKeyGetter(RuntimeObject*, int32_t mask) noexcept { return ModifierHeld(mask); }

int32_t keyboardAsyncKeyDown(RuntimeObject*, int32_t code) noexcept { return KeyDown(code); }

stringStorage* keyboardKeyName(RuntimeObject*, int32_t code) noexcept { return NameOfKey(code); }

}  // extern "C"
