// GDK key values as the language's one-byte key codes, and the set of keys held
// down, which the Keyboard class asks about by the language's virtual key codes.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>

#include "runtime/support/SimpleVector.h"

// The key code of a key value: Return 13, Enter 3, the arrows 28 to 31, Home 1,
// End 4, Page Up 11, Page Down 12, Delete 127, the keypad's characters; any other
// value its low byte (Tab 9, Escape 27, Latin-1 characters their own code).
uint8_t KeysymToKeyCode(uint32_t keyval);
// The character a key types: the key code of the named keys, of the function
// and keypad keys and of Latin-1; for any other key value its Unicode form (a
// Cyrillic, Greek, Hebrew or Thai letter as itself, not as the Latin-1
// letter of its low byte), and its low byte only when it has none.
uint32_t KeysymToCharacter(uint32_t keyval);

// The key snooper: adds a pressed key to the set, removes a released one (the
// key pressed, whatever value its release names). Never consumes the event.
gint TrackPressedKeys(GtkWidget* widget, GdkEventKey* event, gpointer data);
// A window of the application took or lost the keyboard: the keys no longer
// down are dropped, and while none has it the set is checked against the
// keyboard whenever asked (their releases go to another program).
void PressedKeysFocusChanged(bool focusIn);

// Whether the key is held down. Codes below 128 are virtual key codes (0 the A
// key, 56 the left Shift key ...); a letter key is found whatever its case. Codes
// from 128 are key values.
bool IsKeyCodeDown(int32_t code);

// The key values held down, in the order pressed.
const SimpleVector<uint32_t>& PressedKeys();
