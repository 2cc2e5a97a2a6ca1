// Uppercase, Lowercase and Titlecase: UTF-8 and UTF-16 text through the Unicode
// case runs, multi-byte text by character, every other encoding byte by byte
// through its byte case map.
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

stringStorage* MapBytes(stringStorage* s, const unsigned char* map) {
  stringStorage* result = stringStorage::Allocate(uint32_t(s->length));
  const char* in = s->Text();
  char* out = result->Text();
  for (int32_t i = 0; i < s->length; ++i) out[i] = char(map[static_cast<unsigned char>(in[i])]);
  result->encoding = s->encoding;
  return result;
}

stringStorage* ChangeCase(stringStorage* s, UTF8RunConverter utf8, UCS2RunConverter ucs2, const unsigned char* byteMap,
                          bool upper) {
  if (!s) return nullptr;
  switch (CharacterFormOf(s->encoding)) {
    case CharacterForm::kUTF8: return FromUTF8Run(s, utf8);
    case CharacterForm::kUTF16: return FromUCS2Run(s, ucs2);
    case CharacterForm::kBytes: break;
  }
  if (byteMap && ReadsByCharacter(s->encoding)) return ChangeCaseByCharacter(string(s), upper).ExtractStringStorage();
  if (!byteMap) {
    stringStorage::AddReference(s);
    return s;
  }
  return MapBytes(s, byteMap);
}

}  // namespace

extern "C" {

stringStorage* StringUCase(stringStorage* s) {
  return ChangeCase(s, UTF8ToUpper, UCS2ToUpper, ByteUpperOf(stringStorage::Encoding(s)), true);
}
stringStorage* StringLCase(stringStorage* s) {
  return ChangeCase(s, UTF8ToLower, UCS2ToLower, ByteLowerOf(stringStorage::Encoding(s)), false);
}
// Other encodings have no notion of words here: the text comes back unchanged.
stringStorage* StringTitleCase(stringStorage* s) { return ChangeCase(s, UTF8Capitalize, UCS2Capitalize, nullptr, false); }

}  // extern "C"
