// The _Keyboard module behind the global Keyboard: the modifier keys as the last
// mouse or key event saw them and as they are now, whether a key is down, and
// readable key names.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"

class ObjectDefinition;

// The masks the properties hand their getters: the bits of the runtime's
// modifier word, and the menu shortcut keys (Control here) and the alternate
// menu shortcut keys (Shift here).
constexpr int32_t kModifierCommand = 0x100, kModifierShift = 0x200, kModifierOption = 0x800,
                  kModifierControl = 0x1000;
constexpr int32_t kMenuShortcutModifier = -1, kAlternateMenuShortcutModifier = -2;

ObjectDefinition* GetKeyboardDefinition();

extern "C" {
// A new _Keyboard object on every call.
RuntimeObject* getKeyboardObject() noexcept;
// Whether the last event's modifier word has the mask's bit.
int32_t modifierKeyGetter(RuntimeObject* keyboard, int32_t mask) noexcept;
// Whether the left or the right key of the modifier is held down now.
int32_t asyncModifierKeyGetter(RuntimeObject* keyboard, int32_t mask) noexcept;
// Whether the key is down now; a negative code raises OutOfBoundsException.
int32_t keyboardAsyncKeyDown(RuntimeObject* keyboard, int32_t code) noexcept;
// The key's name, or "key" and the code in eight hexadecimal digits.
stringStorage* keyboardKeyName(RuntimeObject* keyboard, int32_t code) noexcept;
}
