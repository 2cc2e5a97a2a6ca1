// Trim, LTrim and RTrim: white space measured in whole characters of the
// text's encoding (UTF-8 code points, UTF-16 units, ASCII bytes); text of any
// other known encoding is trimmed as UTF-16 and converted back.
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/strings/StringStorage.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/strings/UTF8.h"
#include "runtime/text/CharacterModel.h"
#include "runtime/text/TextEntryPoints.h"

namespace {

const char kTrimSource[] = "../Common/basicstr";
const char kTrimCondition[] =
    "theStr.Encoding() == kEncodingUTF8 or theStr.Encoding() == kEncodingUTF16 or theStr.Encoding() == "
    "kEncodingASCII";

enum class TrimSides { kLeading = 1, kTrailing = 2, kBoth = 3 };
bool Has(TrimSides sides, TrimSides side) { return (int(sides) & int(side)) != 0; }

// The span of a text without its leading and trailing white space, in bytes.
struct Span {
  int32_t start;
  int32_t end;
};

bool Measurable(uint32_t encoding) {
  return encoding == kEncodingUTF8 || encoding == kEncodingUTF16 || encoding == kEncodingASCII;
}

// The byte length of the leading white space.
int32_t LeadingWhiteSpace(const char* text, int32_t length, uint32_t encoding) {
  if (!Measurable(encoding)) {
    ReportFailedAssertion(kTrimSource, 3445, kTrimCondition);
    return 0;
  }
  int32_t i = 0;
  if (encoding == kEncodingUTF8) {
    const char* const end = text + length;
    const char* p = text;
    while (p < end && IsUnicodeWhiteSpace(UTF8DecodeWithin(p, end))) p = AdvanceUTF8(p, end, 1);
    i = int32_t(p - text);
  } else if (encoding == kEncodingUTF16) {
    while (i + 1 < length && IsUnicodeWhiteSpace(UnitAt(text, i))) i += 2;
  } else {
    while (i < length && IsASCIIWhiteSpace(static_cast<unsigned char>(text[i]))) ++i;
  }
  return i;
}

// The byte length left after removing the trailing white space.
int32_t TrailingEnd(const char* text, int32_t length, uint32_t encoding) {
  if (!Measurable(encoding)) {
    ReportFailedAssertion(kTrimSource, 3522, kTrimCondition);
    return length;
  }
  int32_t end = length;
  if (encoding == kEncodingUTF8) {
    const char* q = text + length;
    while (q > text) {
      const char* previous = BackupUTF8(q, text, 1);
      if (!IsUnicodeWhiteSpace(UTF8DecodeWithin(previous, q))) break;
      q = previous;
    }
    end = int32_t(q - text);
  } else if (encoding == kEncodingUTF16) {
    // A stray odd byte at the end is no white space: it stays, and so does all before it.
    if (length % 2 == 0)
      while (end >= 2 && IsUnicodeWhiteSpace(UnitAt(text, end - 2))) end -= 2;
  } else {
    while (end > 0 && IsASCIIWhiteSpace(static_cast<unsigned char>(text[end - 1]))) --end;
  }
  return end;
}

Span Measure(const string& text, uint32_t encoding, TrimSides sides) {
  Span span = {0, text.Length()};
  if (Has(sides, TrimSides::kLeading)) span.start = LeadingWhiteSpace(text.CString(), text.Length(), encoding);
  if (Has(sides, TrimSides::kTrailing)) span.end = TrailingEnd(text.CString(), text.Length(), encoding);
  if (span.end < span.start) span.end = span.start;  // all white space
  return span;
}

// The working text's slice; the record itself when nothing is removed.
string Slice(const string& text, Span span, uint32_t encoding) {
  if (span.start == 0 && span.end == text.Length()) return text;
  return string(text.CString() + span.start, uint32_t(span.end - span.start), encoding);
}

stringStorage* RunTrim(stringStorage* s, TrimSides sides) {
  if (!s) return nullptr;
  const string source(s);
  const uint32_t encoding = s->encoding;
  if (Measurable(encoding)) return Slice(source, Measure(source, encoding, sides), encoding).ExtractStringStorage();
  // Text of unknown encoding is trimmed as ASCII bytes and keeps its label (the
  // record is not relabelled, not even for a moment: others may hold it).
  if (encoding == kEncodingUnknown)
    return Slice(source, Measure(source, kEncodingASCII, sides), encoding).ExtractStringStorage();
  const string working = source.GetUTF16String();
  if (working.Encoding() != kEncodingUTF16) {
    // No conversion to UTF-16 for this encoding: trim the ASCII white space it shares.
    return Slice(source, Measure(source, kEncodingASCII, sides), encoding).ExtractStringStorage();
  }
  const Span span = Measure(working, kEncodingUTF16, sides);
  if (span.start == 0 && span.end == working.Length()) return source.ExtractStringStorage();
  return ConvertEncoding(Slice(working, span, kEncodingUTF16), encoding).ExtractStringStorage();
}

}  // namespace

extern "C" {

stringStorage* runTrim(stringStorage* s) { return RunTrim(s, TrimSides::kBoth); }
stringStorage* runLTrim(stringStorage* s) { return RunTrim(s, TrimSides::kLeading); }
stringStorage* runRTrim(stringStorage* s) { return RunTrim(s, TrimSides::kTrailing); }

}  // extern "C"
