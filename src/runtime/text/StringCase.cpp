// Uppercase, Lowercase and Titlecase: UTF-8 and UTF-16 text through the Unicode
// case runs, multi-byte text by character, every other encoding byte by byte
// through its byte case maps.
#include <cstdlib>

#include "runtime/strings/StringStorage.h"
#include "runtime/text/CaseRuns.h"
#include "runtime/text/CharacterModel.h"
#include "runtime/text/EncodingCase.h"
#include "runtime/text/MultiByteText.h"
#include "runtime/text/TextEntryPoints.h"

namespace {

typedef void (*UTF8RunConverter)(const char*, long, char**, long*);
typedef char* (*UCS2RunConverter)(const char*, long);

stringStorage* FromUTF8Run(stringStorage* s, UTF8RunConverter convert) {
  char* out = nullptr;
  long length = 0;
  convert(s->Text(), s->length, &out, &length);
  stringStorage* result = stringStorage::FromBytes(out, uint32_t(length), kEncodingUTF8);
  free(out);
  return result;
}

stringStorage* FromUCS2Run(stringStorage* s, UCS2RunConverter convert) {
  char* out = convert(s->Text(), s->length);
  stringStorage* result = stringStorage::FromBytes(out, uint32_t(s->length / 2 * 2), kEncodingUTF16);
  free(out);
  return result;
}

// Text read byte by byte: each byte through the encoding's upper or lower case
// map, Titlecase's upper case after white space and at the start.
stringStorage* MapBytes(stringStorage* s, TextCase to) {
  const uint32_t encoding = s->encoding;
  const unsigned char* upper = ByteUpperOf(encoding);
  const unsigned char* lower = ByteLowerOf(encoding);
  const bool* space = ByteSpaceOf(encoding);
  stringStorage* result = stringStorage::Allocate(uint32_t(s->length));
  const auto* in = reinterpret_cast<const unsigned char*>(s->Text());
  char* out = result->Text();
  bool atWordStart = true;
  for (int32_t i = 0; i < s->length; ++i) {
    const bool toUpper = to == TextCase::kUpper || (to == TextCase::kTitle && atWordStart);
    out[i] = char((toUpper ? upper : lower)[in[i]]);
    atWordStart = space[in[i]];
  }
  result->encoding = encoding;
  return result;
}

stringStorage* ChangeCase(stringStorage* s, UTF8RunConverter utf8, UCS2RunConverter ucs2, TextCase to) {
  if (!s) return nullptr;
  switch (CharacterFormOf(s->encoding)) {
    case CharacterForm::kUTF8: return FromUTF8Run(s, utf8);
    case CharacterForm::kUTF16: return FromUCS2Run(s, ucs2);
    case CharacterForm::kBytes: break;
  }
  if (ReadsByCharacter(s->encoding)) return ChangeCaseByCharacter(string(s), to).ExtractStringStorage();
  return MapBytes(s, to);
}

}  // namespace

extern "C" {

stringStorage* StringUCase(stringStorage* s) { return ChangeCase(s, UTF8ToUpper, UCS2ToUpper, TextCase::kUpper); }
stringStorage* StringLCase(stringStorage* s) { return ChangeCase(s, UTF8ToLower, UCS2ToLower, TextCase::kLower); }
stringStorage* StringTitleCase(stringStorage* s) {
  return ChangeCase(s, UTF8Capitalize, UCS2Capitalize, TextCase::kTitle);
}

}  // extern "C"
