// One character position of one string record remembered: how many characters
// were stepped from the first byte and the byte offset reached, so that the
// next search from a later character of the same text (InStr(start) in a loop
// over a long UTF-8 text) steps on from there rather than from the first byte;
// in ISO-2022-JP text, a character's offset and the escape in force there, so
// that the next search reads on from there rather than from that escape.
// One mark for the process, as string records are used by one thread at a
// time; a record freed, regrown or changed in place drops it.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"

struct CharacterMark {
  int32_t characters = 0;
  int32_t offset = 0;
  // In ISO-2022-JP text, the offset of the escape in force at `offset` (-1:
  // none, the text's initial state), which a reading from there takes first.
  int32_t shift = -1;
  uint32_t encoding = 0;  // the encoding the text was read in
};

// The mark of the record at its present length, or the first byte (0, 0).
CharacterMark CharacterMarkOf(const stringStorage* s);
void SetCharacterMark(const stringStorage* s, CharacterMark mark);

// The marked record, for the places that free or change a record.
extern const stringStorage* gMarkedRecord;
inline void DropCharacterMark(const stringStorage* s) {
  if (s == gMarkedRecord) gMarkedRecord = nullptr;
}
