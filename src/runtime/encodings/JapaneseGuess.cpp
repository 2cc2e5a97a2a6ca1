// GuessJapaneseEncoding: tells ISO-2022-JP, EUC-JP and Shift-JIS text of unknown
// encoding apart by the byte ranges each uses.
#include "runtime/encodings/TextEncodingObject.h"
#include "runtime/text/TextEntryPoints.h"

namespace {

// Scans bytes until one of them, or a pair, fits only one of the three encodings, and turns that
// verdict into a new TextEncoding object. 7-bit bytes outside an escape prove nothing and are
// passed over. Ambiguous evidence keeps the scan going just as no evidence does, and text that
// ends in either state gives nil. Text that already carries an encoding is answered from its label
// without being read.
enum class Verdict { kUndecided, kAmbiguous, kEUC, kShiftJIS, kJIS };

constexpr uint32_t kISO2022JP = 0x0820, kEUCJP = 0x0920, kShiftJIS = 0x0A01;
constexpr int kEnd = -1;

// Reads the text byte by byte; kEnd past the last one.
class ByteCursor {
 public:
  ByteCursor(const unsigned char* bytes, int32_t length) : mBytes(bytes), mLength(length) {}
  // Bytes come out as 0 to 255, so kEnd, being -1, can't be mistaken for one; past the end,
  // further calls keep returning it.
  int Next() { return mPosition < mLength ? mBytes[mPosition++] : kEnd; }

 private:
  const unsigned char* mBytes;
  int32_t mLength;
  int32_t mPosition = 0;
};

bool In(int c, int low, int high) { return c >= low && c <= high; }
// 142 is left out because in EUC-JP it introduces a half-width katakana, so Guess must look at the
// byte after it.
bool ShiftJISOnlyByte(int c) { return In(c, 129, 141) || In(c, 143, 159); }

Verdict Guess(ByteCursor& in) {
  Verdict verdict = Verdict::kUndecided;
  int c;
  while ((verdict == Verdict::kUndecided || verdict == Verdict::kAmbiguous) && (c = in.Next()) != kEnd) {
    if (c == 27) {
      const int d = in.Next();
      if (d == '$') {
        const int e = in.Next();
        if (e == 'B' || e == '@') verdict = Verdict::kJIS;
      } else if (d == 'K') {
        verdict = Verdict::kJIS;
      }
    } else if (ShiftJISOnlyByte(c)) {
      verdict = Verdict::kShiftJIS;
    } else if (c == 142) {
      const int d = in.Next();
      if (In(d, 64, 126) || In(d, 128, 160) || In(d, 224, 252)) verdict = Verdict::kShiftJIS;
      else if (In(d, 161, 223)) verdict = Verdict::kAmbiguous;
    } else if (In(c, 161, 223)) {
      // Bytes 164, 162 fit both encodings and stay ambiguous; 164, 250 is EUC; 164, 65 is
      // Shift-JIS, a lone half-width katakana followed by a letter.
      int d = in.Next();
      if (In(d, 240, 254)) {
        verdict = Verdict::kEUC;
      } else if (In(d, 161, 223)) {
        verdict = Verdict::kAmbiguous;
      } else if (In(d, 224, 239)) {
        verdict = Verdict::kAmbiguous;
        // Looks further along the run of bytes from 64 up for a deciding one: 164, 224, 254 ends
        // as EUC, while 164, 224, 130 ends as Shift-JIS. A lower byte or kEnd stops the search
        // with the verdict still ambiguous.
        while (d >= 64 && verdict == Verdict::kAmbiguous) {
          if (ShiftJISOnlyByte(d)) verdict = Verdict::kShiftJIS;
          else if (d == 253 || d == 254) verdict = Verdict::kEUC;
          d = in.Next();
        }
      } else if (d <= 159) {  // the end of the text included
        verdict = Verdict::kShiftJIS;
      }
    } else if (In(c, 240, 254)) {
      verdict = Verdict::kEUC;
    } else if (In(c, 224, 239)) {
      const int d = in.Next();
      if (In(d, 64, 126) || In(d, 128, 160)) verdict = Verdict::kShiftJIS;
      else if (d == 253 || d == 254) verdict = Verdict::kEUC;
      else if (In(d, 161, 252)) verdict = Verdict::kAmbiguous;
    }
  }
  return verdict;
}

}  // namespace

extern "C" RuntimeObject* guessJapaneseEncoding(stringStorage* text) {
  if (!text) return NewTextEncodingObject(kEncodingASCII);
  if (text->encoding != kEncodingUnknown) return NewTextEncodingObject(text->encoding);
  ByteCursor in(reinterpret_cast<const unsigned char*>(text->Text()), text->length);
  switch (Guess(in)) {
    case Verdict::kJIS: return getTextEncoding(int32_t(kISO2022JP), 0, 0);
    case Verdict::kEUC: return getTextEncoding(int32_t(kEUCJP), 0, 0);
    case Verdict::kShiftJIS: return getTextEncoding(int32_t(kShiftJIS), 0, 0);
    // Undecided and ambiguous both land here, so empty text of unknown encoding gives nil, whereas
    // nil text gives ASCII.
    default: return nullptr;
  }
}
