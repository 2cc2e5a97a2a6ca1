// Removal of "&" mnemonic markers, by 16-bit units in UTF-16 text and by bytes
// in every other encoding (the mnemonic of UTF-8 text is the code point there).
#include "runtime/text/Mnemonics.h"

#include "runtime/strings/UTF8.h"
#include "runtime/text/CharacterModel.h"

namespace {

// Walks units of `width` bytes: a marker is dropped and the unit after it is
// kept as text. Answers the stripped text, or the caption itself when it has
// no marker.
string Strip(const string& caption, int width, int32_t& mnemonic) {
  const char* const text = caption.CString();
  const int32_t units = caption.Length() / width;
  auto unitAt = [&](int32_t i) -> uint32_t {
    return width == 2 ? UnitAt(text, 2 * i) : static_cast<unsigned char>(text[i]);
  };
  int32_t markers = 0;
  for (int32_t i = 0; i < units; ++i)
    if (unitAt(i) == '&') ++markers, ++i;
  if (markers == 0) return caption;
  string result;
  result.AllocateBuffer(uint32_t(caption.Length() - markers * width));
  result.SetEncoding(caption.Encoding());
  char* out = result.Storage() ? result.Storage()->Text() : nullptr;
  auto copyUnit = [&](int32_t i) {
    for (int b = 0; b < width; ++b) *out++ = text[i * width + b];
  };
  for (int32_t i = 0; i < units; ++i) {
    if (unitAt(i) != '&') {
      copyUnit(i);
      continue;
    }
    if (i + 1 >= units) break;  // a trailing marker marks nothing
    const uint32_t next = unitAt(i + 1);
    if (next != '&' && next != 0)
      mnemonic = int32_t(caption.Encoding() == kEncodingUTF8
                             ? UTF8DecodeWithin(text + i + 1, text + caption.Length())
                             : next);
    copyUnit(++i);
  }
  // The odd last byte of UTF-16 text is no unit: it stays.
  for (int32_t b = units * width; b < caption.Length(); ++b) *out++ = text[b];
  return result;
}

}  // namespace

void StripAmpersandsInPlace(string& caption, int32_t* mnemonic) {
  int32_t local = 0;
  int32_t& found = mnemonic ? *mnemonic : local;
  found = 0;
  if (caption.IsEmpty()) return;
  caption = Strip(caption, caption.Encoding() == kEncodingUTF16 ? 2 : 1, found);
}

string StripAmpersands(const string& caption, int32_t* mnemonic) {
  string copy = caption;
  StripAmpersandsInPlace(copy, mnemonic);
  return copy;
}
