// libFuzzer target of the text decoders: arbitrary bytes through percent and
// backslash escapes, UTF-8 and UTF-16 case runs, trimming, mnemonic markers and
// the Japanese-encoding guess. Encoding then decoding must give the bytes back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"
#include "runtime/text/BackslashEscapes.h"
#include "runtime/text/CaseRuns.h"
#include "runtime/text/Mnemonics.h"
#include "runtime/text/TextEntryPoints.h"
#include "runtime/text/URLComponent.h"

namespace {

std::string Bytes(const string& s) { return std::string(s.CString(), size_t(s.Length())); }

void Check(bool condition) {
  if (!condition) abort();
}

void RoundTrips(const string& text) {
  Check(Bytes(DecodeURLComponent(EncodeURLComponent(text), kEncodingUTF8)) == Bytes(text));
  const string escaped = string::Adopt(EncodeBackslashEscapeString(text.Storage()));
  Check(Bytes(string::Adopt(DecodeBackslashEscapeString(escaped.Storage()))) == Bytes(text));
}

void Decodes(const string& text) {
  (void)DecodeURLComponent(text, kEncodingUTF8);
  stringStorage::RemoveReference(DecodeBackslashEscapeString(text.Storage()));
  for (stringStorage* (*f)(stringStorage*) : {StringUCase, StringLCase, StringTitleCase, runTrim, runLTrim, runRTrim})
    stringStorage::RemoveReference(f(text.Storage()));
  int32_t mnemonic = 0;
  (void)StripAmpersands(text, &mnemonic);
  (void)StringDBCSLen(text.Storage());
  (void)StringDBCSAsc(text.Storage());
  RuntimeUnlockObject(guessJapaneseEncoding(text.Storage()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exactly sized copy, so that a read past the end is caught.
  char* run = static_cast<char*>(malloc(size ? size : 1));
  if (size) memcpy(run, data, size);
  char* out = nullptr;
  long length = 0;
  UTF8ToUpper(run, long(size), &out, &length);
  free(out);
  (void)UTF8IsCaseless(run, long(size));
  (void)UTF8StringCompare(run, long(size), run, long(size / 2), true);
  free(UCS2Capitalize(run, long(size)));
  free(run);

  for (uint32_t encoding : {uint32_t(kEncodingUTF8), uint32_t(kEncodingUTF16), uint32_t(kEncodingASCII),
                            uint32_t(kEncodingUnknown), uint32_t(0x0201)}) {
    const string text(reinterpret_cast<const char*>(data), uint32_t(size), encoding);
    Decodes(text);
    RoundTrips(text);
  }
  return 0;
}
