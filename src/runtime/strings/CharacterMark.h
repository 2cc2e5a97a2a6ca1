// One character position of one string record remembered: how many characters
// were stepped from the first byte and the byte offset reached, so that the
// next search from a later character of the same text (InStr(start) in a loop
// over a long UTF-8 text) steps on from there rather than from the first byte.
// One mark for the process, as string records are used by one thread at a
// time; a record freed, regrown or changed in place drops it.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"

struct CharacterMark {
  int32_t characters = 0;
  int32_t offset = 0;
};

// The mark of the record at its present length, or the first byte (0, 0).
CharacterMark CharacterMarkOf(const stringStorage* s);
void SetCharacterMark(const stringStorage* s, CharacterMark mark);

// The marked record, for the places that free or change a record.
extern const stringStorage* gMarkedRecord;
inline void DropCharacterMark(const stringStorage* s) {
  if (s == gMarkedRecord) gMarkedRecord = nullptr;
}
