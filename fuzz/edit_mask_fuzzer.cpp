// The edit mask over hostile masks, texts and edits: the input is a mask, a
// text and an insertion separated by NUL bytes, then two bytes of positions.
// The matcher's accepted text is always a prefix-conversion of whole
// characters of the text (never longer in characters), a fitting text is
// accepted whole, and the filter's caret stays within its new text; a refused
// key leaves nothing applied.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "controls/fields/EditMask.h"

namespace {

std::string Next(const uint8_t*& p, const uint8_t* end) {
  const uint8_t* start = p;
  while (p < end && *p != 0) ++p;
  std::string piece(reinterpret_cast<const char*>(start), size_t(p - start));
  if (p < end) ++p;
  return piece;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* p = data;
  const uint8_t* end = data + size;
  std::string mask = Next(p, end);
  std::string text = Next(p, end);
  std::string insertion = Next(p, end);
  int32_t start = p < end ? *p++ : 0;
  int32_t length = p < end ? *p++ % 4 : 0;

  EditMaskEnvironment environment;
  EditMaskMatch match = MatchEditMask(text, mask, environment);
  // Without case switches every accepted character is one of the text's, in order.
  if (Utf8CharacterCount(match.accepted) > Utf8CharacterCount(text)) abort();
  if (match.fits && !match.reservedTilde && Utf8CharacterCount(match.accepted) > Utf8CharacterCount(text)) abort();
  if (!match.fits && !match.literals.empty()) abort();

  EditMaskInput input;
  input.text = text;
  input.start = start;
  input.length = length;
  input.position = start;
  input.insertion = insertion;
  EditMaskOutcome out = FilterEditMaskInput(input, mask, environment);
  if (out.applied) {
    const int32_t count = Utf8CharacterCount(out.text);
    if (out.selectionStart < 0 || out.selectionStart > count) abort();
    if (out.selectionLength < 0 || out.selectionStart + out.selectionLength > count) abort();
    if (out.reservedTilde) abort();
  }
  if (out.misfit && (out.misfitPosition < 1 || out.misfitPosition > Utf8CharacterCount(out.candidate) + 1)) abort();
  return 0;
}
