// Dead-key and Compose-key sequences, composed by the runtime itself from a table
// generated from the X11 Compose data.
#pragma once

#include <gdk/gdk.h>

#include <cstddef>
#include <cstdint>

// One sequence: up to four key values (unused positions 0) and the character it
// gives, as high and low halves of the code point.
struct ComposeRow {
  uint16_t keys[4];
  uint16_t high, low;
};

// The sequences, sorted by their keys.
extern const ComposeRow kComposeTable[];
extern const size_t kComposeRowCount;

// Feeds one key press to the composer. True with *code set when the key gives a
// character: an ordinary key its character (KeysymToCharacter), a completed sequence
// its code point (kept whole, so results above 0xFF name the right character).
// A key held with Control, Alt or Meta is always an ordinary key (a dead key
// or Compose so held gives nothing) and leaves a pending sequence as it was.
// False while a sequence is pending, and when a key starts no sequence with the
// pending ones: the bell rings and the composer starts afresh.
bool DeadKeyCompose(const GdkEventKey* event, uint32_t* code);

// True while keys of a sequence wait for the key that completes it.
bool DeadKeySequencePending();

// What rings the bell; gdk_beep unless replaced. Answers the previous one.
using ComposeBell = void (*)();
ComposeBell SetComposeBell(ComposeBell bell);

// Forgets the pending keys.
void ResetDeadKeyCompose();
