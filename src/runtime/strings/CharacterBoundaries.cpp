// The remembered character position of one string record.
#include "runtime/strings/CharacterMark.h"

const stringStorage* gMarkedRecord = nullptr;

namespace {
int32_t gMarkedLength = 0;
CharacterMark gMark;
}  // namespace

CharacterMark CharacterMarkOf(const stringStorage* s) {
  if (!s || s != gMarkedRecord || s->length != gMarkedLength) return CharacterMark();
  return gMark;
}

void SetCharacterMark(const stringStorage* s, CharacterMark mark) {
  gMarkedRecord = s;
  gMarkedLength = stringStorage::Length(s);
  gMark = mark;
}
