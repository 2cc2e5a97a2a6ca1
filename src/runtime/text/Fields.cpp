// Fields of delimited text, Split and Join. A separator without cased
// characters is looked for with the exact byte search, which finds the same
// fields as the case-blind one, faster.
#include "runtime/text/Fields.h"

#include <cstring>
#include <memory>
#include <vector>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/strings/UTF8.h"
#include "runtime/text/MultiByteText.h"
#include "runtime/text/TextSearch.h"

namespace {

// How the separator is looked for in one source: case-blind in the source's
// encoding, or exact. Searches go left to right, each from the end of the last.
class SeparatorSearch {
 public:
  SeparatorSearch(const string& source, const string& separator, uint32_t encoding, bool exact)
      : source(source), mSeparator(separator), mExact(exact) {
    if (!exact) mMatcher.reset(new TextMatcher(source, separator, encoding));
  }
  TextSpan From(int32_t from) {
    return mExact ? FindByteSpan(source, mSeparator, from) : mMatcher->Next(from);
  }
  const string& source;

 private:
  string mSeparator;
  bool mExact;
  std::unique_ptr<TextMatcher> mMatcher;
};

// The text form's search: the separator converted to the source's encoding;
// exact when it has no cased characters (UTF-16 text always matches by units).
std::unique_ptr<SeparatorSearch> TextSearchFor(const string& source, const string& separator) {
  uint32_t encoding = source.Encoding();
  string converted = ConvertEncoding(separator, encoding);
  bool exact = encoding != kEncodingUTF16 && SeparatorIsCaseless(converted, encoding);
  return std::unique_ptr<SeparatorSearch>(new SeparatorSearch(source, converted, encoding, exact));
}

std::unique_ptr<SeparatorSearch> ByteSearchFor(const string& source, const string& separator) {
  return std::unique_ptr<SeparatorSearch>(new SeparatorSearch(source, separator, kEncodingUnknown, true));
}

std::unique_ptr<SeparatorSearch> SearchFor(const string& source, const string& separator, bool byteForm) {
  return byteForm ? ByteSearchFor(source, separator) : TextSearchFor(source, separator);
}

// The number of fields: 0 for an empty source, 1 for an empty separator.
int32_t CountFieldsIn(const string& source, const string& separator, bool byteForm) {
  if (source.Length() == 0) return 0;
  if (separator.Length() == 0) return 1;
  std::unique_ptr<SeparatorSearch> search = SearchFor(source, separator, byteForm);
  int32_t count = 1;
  for (TextSpan hit = search->From(0); hit.offset >= 0; hit = search->From(hit.offset + hit.length)) ++count;
  return count;
}

// Field n (from 1); empty when there is none, for n <= 0 and for an empty separator.
// A field of shifted text is taken from its UTF-8 twin and converted back, with
// the shifts it needs of its own.
string NthFieldIn(const string& source, const string& separator, int32_t n, bool byteForm) {
  if (source.Length() == 0 || n <= 0 || separator.Length() == 0) return string();
  string twin;
  if (!byteForm && IsShiftedEncoding(source.Encoding()) && UTF8TwinOf(source, &twin))
    return ConvertEncoding(NthFieldIn(twin, separator, n, false), source.Encoding());
  std::unique_ptr<SeparatorSearch> search = SearchFor(source, separator, byteForm);
  int32_t fieldStart = 0;
  for (int32_t i = 1;; ++i) {
    TextSpan hit = search->From(fieldStart);
    if (hit.offset < 0) return i == n ? mid(source, fieldStart) : string();
    if (i == n) return mid(source, fieldStart, hit.offset - fieldStart);
    fieldStart = hit.offset + hit.length;
  }
}

// Releases every record the vector holds and frees its storage.
void Clear(SimpleVector<string>& pieces) {
  pieces.resize(0);
}

// One piece per character: UTF-8 code points, UTF-16 units, the characters of
// multi-byte text, single bytes.
void SplitIntoCharacters(const string& source, uint32_t encoding, SimpleVector<string>& pieces) {
  if (ReadsByCharacter(encoding)) {
    // Shifts that belong to no character go with the piece after them, those at
    // the end with the last piece: the pieces joined are the text.
    const std::vector<TextCharacter> characters = CharactersOf(source);
    int32_t from = 0;
    for (size_t i = 0; i < characters.size(); ++i) {
      const int32_t to = i + 1 < characters.size() ? characters[i].offset + characters[i].length : source.Length();
      pieces.Append(string(source.CString() + from, uint32_t(to - from), encoding));
      from = to;
    }
    return;
  }
  const char* p = source.CString();
  const char* end = p + source.Length();
  while (p < end) {
    const char* next = encoding == kEncodingUTF8 ? AdvanceUTF8(p, end, 1)
                       : encoding == kEncodingUTF16 ? (end - p >= 2 ? p + 2 : end)
                                                    : p + 1;
    pieces.Append(string(p, uint32_t(next - p), encoding));
    p = next;
  }
}

void SplitWith(SeparatorSearch& search, SimpleVector<string>& pieces) {
  int32_t pieceStart = 0;
  for (TextSpan hit = search.From(0); hit.offset >= 0; hit = search.From(pieceStart)) {
    pieces.Append(string(search.source.CString() + pieceStart, uint32_t(hit.offset - pieceStart),
                         search.source.Encoding()));
    pieceStart = hit.offset + hit.length;
    if (pieceStart >= search.source.Length()) break;
  }
  pieces.Append(string(search.source.CString() + pieceStart, uint32_t(search.source.Length() - pieceStart),
                       search.source.Encoding()));
}

RuntimeArray* PiecesToArray(const SimpleVector<string>& pieces) {
  RuntimeArray* array = CreateArray(1, kArrayString, int32_t(pieces.size()) - 1);
  if (!array) return nullptr;
  auto set = reinterpret_cast<void (*)(RuntimeArray*, void*, int32_t)>(array->ops->set);
  for (uint32_t i = 0; i < pieces.size(); ++i) set(array, pieces[i].Storage(), int32_t(i));
  return array;
}

RuntimeArray* SplitToArray(stringStorage* source, stringStorage* separator, bool byteForm) {
  SimpleVector<string> pieces;
  SplitCore(string(source), string(separator), pieces, byteForm);
  return PiecesToArray(pieces);
}

string ElementAt(RuntimeArray* array, int32_t i) {
  auto get = reinterpret_cast<stringStorage* (*)(RuntimeArray*, int32_t)>(array->ops->get);
  return string::Adopt(get(array, i));
}

}  // namespace

int32_t CountFieldsCore(const string& source, const string& separator) {
  return CountFieldsIn(source, separator, false);
}

string NthFieldCore(const string& source, const string& separator, int32_t n) {
  return NthFieldIn(source, separator, n, false);
}

int32_t CountFieldsBCore(const string& source, const string& separator) {
  return CountFieldsIn(source, separator, true);
}

string NthFieldBCore(const string& source, const string& separator, int32_t n) {
  return NthFieldIn(source, separator, n, true);
}

void SplitCore(const string& source, const string& separator, SimpleVector<string>& pieces, bool byteForm) {
  Clear(pieces);
  if (source.Length() == 0) return;
  uint32_t encoding = byteForm ? uint32_t(kEncodingUnknown) : source.Encoding();
  // UTF-16 and shifted text is split as UTF-8, and every piece converted back:
  // a piece of shifted text needs its own shifts.
  string text;
  const bool shifted = !byteForm && IsShiftedEncoding(encoding) && UTF8TwinOf(source, &text);
  if (separator.Length() == 0) {
    if (!shifted) {
      SplitIntoCharacters(source, encoding, pieces);
      return;
    }
    SimpleVector<string> utf8;
    SplitIntoCharacters(text, kEncodingUTF8, utf8);
    for (uint32_t i = 0; i < utf8.size(); ++i) pieces.Append(ConvertEncoding(utf8[i], encoding));
    return;
  }
  if (byteForm) {
    SplitWith(*ByteSearchFor(source, separator), pieces);
    return;
  }
  if (encoding != kEncodingUTF16 && !shifted) {
    SplitWith(*TextSearchFor(source, separator), pieces);
    return;
  }
  if (encoding == kEncodingUTF16) text = ConvertEncoding(source, kEncodingUTF8);
  SimpleVector<string> utf8;
  SplitWith(*TextSearchFor(text, separator), utf8);
  for (uint32_t i = 0; i < utf8.size(); ++i) pieces.Append(ConvertEncoding(utf8[i], encoding));
}

void string::Split(const string& separator, SimpleVector<string>& pieces) const {
  SimpleVector<string> own;
  SplitCore(*this, separator, own, false);
  for (uint32_t i = 0; i < own.size(); ++i) pieces.Append(own[i]);
}

void SplitString(const string& text, uint32_t separator, SimpleVector<string>& pieces) {
  string utf8 = ConvertEncoding(text, kEncodingUTF8);
  Clear(pieces);
  if (separator > 255) ReportFailedAssertion("../Universal/StringUtils", 50, "(unsigned long)sepChar <= 255");
  const char* begin = utf8.CString();
  const char* end = begin + utf8.Length();
  const char* pieceStart = begin;
  for (const char* p = begin; p < end;) {
    const char* at = p;
    uint32_t cp = UTF8DecodeStep(&p, end);
    if (cp != separator) continue;
    pieces.Append(string(pieceStart, uint32_t(at - pieceStart), kEncodingUTF8));
    pieceStart = p;
  }
  if (pieceStart < end) pieces.Append(string(pieceStart, uint32_t(end - pieceStart), kEncodingUTF8));
}

extern "C" int32_t StringCountFields(stringStorage* source, stringStorage* separator) {
  return CountFieldsCore(string(source), string(separator));
}

extern "C" stringStorage* StringNthField(stringStorage* source, stringStorage* separator, int32_t n) {
  return NthFieldCore(string(source), string(separator), n).ExtractStringStorage();
}

extern "C" int32_t StringCountFieldsB(stringStorage* source, stringStorage* separator) {
  return CountFieldsBCore(string(source), string(separator));
}

extern "C" stringStorage* StringNthFieldB(stringStorage* source, stringStorage* separator, int32_t n) {
  return NthFieldBCore(string(source), string(separator), n).ExtractStringStorage();
}

extern "C" RuntimeArray* StringSplit(stringStorage* source, stringStorage* separator) {
  return SplitToArray(source, separator, false);
}

extern "C" RuntimeArray* StringSplitB(stringStorage* source, stringStorage* separator) {
  return SplitToArray(source, separator, true);
}

extern "C" stringStorage* StringJoin(RuntimeArray* array, stringStorage* separatorRecord) {
  if (!array) return nullptr;
  int32_t upper = RuntimeUBound(array);
  if (upper < 0) return nullptr;
  if (upper == 0) return ElementAt(array, 0).ExtractStringStorage();
  string separator(separatorRecord);
  uint32_t encoding = separator.Length() == 0 ? uint32_t(kEncodingASCII) : separator.Encoding();
  std::vector<string> elements(size_t(upper) + 1);
  for (int32_t i = 0; i <= upper; ++i) {
    elements[size_t(i)] = ElementAt(array, i);
    if (elements[size_t(i)].Length() == 0) continue;
    encoding = i == 0 ? elements[0].Encoding() : CommonEncoding(encoding, elements[size_t(i)].Encoding(), true);
  }
  int64_t total = 0;
  for (string& e : elements) {
    if (e.Length() != 0 && e.Encoding() != encoding) e = ConvertEncoding(e, encoding);
    total += e.Length();
  }
  separator = ConvertEncoding(separator, encoding);
  total += int64_t(upper) * separator.Length();
  if (total == 0 || total > 0x7FFFFFF0) return nullptr;
  string out = string::Adopt(stringStorage::Allocate(uint32_t(total)));
  if (out.IsEmpty()) return nullptr;
  char* begin = out.Storage()->Text();
  char* ptr = begin;
  for (size_t i = 0; i < elements.size(); ++i) {
    memcpy(ptr, elements[i].CString(), size_t(elements[i].Length()));
    ptr += elements[i].Length();
    if (i + 1 < elements.size()) {
      memcpy(ptr, separator.CString(), size_t(separator.Length()));
      ptr += separator.Length();
    }
  }
  if (ptr - begin != total)
    ReportFailedAssertion("../Common/basicstr", 2849, "ptr - out.CString() == totalLen");
  out.SetEncoding(encoding);
  return out.ExtractStringStorage();
}
