// Search and replace entry points and their engines. Replacing collects every
// match first and then builds the result in one allocation of its exact size.
#include "runtime/text/SearchReplace.h"

#include <cstring>
#include <vector>

#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/text/MultiByteText.h"
#include "runtime/text/TextSearch.h"

namespace {

// The source with the given matches replaced, in one record of the exact length,
// marked with the source's encoding; the source itself when there are none.
string Splice(const string& source, const std::vector<TextSpan>& matches, const string& replacement) {
  if (matches.empty()) return source;
  int64_t total = source.Length();
  for (const TextSpan& m : matches) total += int64_t(replacement.Length()) - m.length;
  if (total <= 0) return string();
  if (total > 0x7FFFFFF0) return source;  // cannot be held in one record
  string out = string::Adopt(stringStorage::Allocate(uint32_t(total)));
  if (out.IsEmpty()) return source;
  char* p = out.Storage()->Text();
  const char* text = source.CString();
  int32_t done = 0;
  for (const TextSpan& m : matches) {
    memcpy(p, text + done, size_t(m.offset - done));
    p += m.offset - done;
    memcpy(p, replacement.CString(), size_t(replacement.Length()));
    p += replacement.Length();
    done = m.offset + m.length;
  }
  memcpy(p, text + done, size_t(source.Length() - done));
  out.SetEncoding(source.Encoding());
  return out;
}

// Every match (or the first), left to right and never overlapping; exact bytes,
// or case-blind in the source's encoding.
string ReplaceMatches(const string& source, const string& find, const string& replacement, bool exact, bool all) {
  std::vector<TextSpan> matches;
  TextMatcher matcher(source, find, source.Encoding());
  for (int32_t from = 0;;) {
    TextSpan hit = exact ? FindByteSpan(source, find, from) : matcher.Next(from);
    if (hit.offset < 0) break;
    matches.push_back(hit);
    if (!all) break;
    // Matches never overlap; an empty span still moves on by one unit.
    from = hit.offset + (hit.length > 0 ? hit.length : 1);
  }
  return Splice(source, matches, replacement);
}

// Case-blind replacing in the source's encoding. Shifted text is replaced in its
// UTF-8 twin and converted back, so that the replacement and the text after it
// keep the shifts they need; text with bytes the converter cannot read stays byte text.
string ReplaceInEncoding(const string& source, const string& find, const string& replacement, bool all) {
  const uint32_t encoding = source.Encoding();
  string twin;
  if (IsShiftedEncoding(encoding) && UTF8TwinOf(source, &twin)) {
    string replaced = ReplaceMatches(twin, ConvertEncoding(find, kEncodingUTF8),
                                     ConvertEncoding(replacement, kEncodingUTF8), false, all);
    if (replaced.Storage() == twin.Storage()) return source;
    return ConvertEncodingUncached(replaced, encoding);
  }
  return ReplaceMatches(source, ConvertEncoding(find, encoding), ConvertEncoding(replacement, encoding), false, all);
}

stringStorage* Out(const string& s) { return s.ExtractStringStorage(); }

}  // namespace

string ReplaceCore(const string& source, const string& find, const string& replacement) {
  if (source.Length() == 0 || find.Length() == 0) return source;
  return ReplaceInEncoding(source, find, replacement, false);
}

string ReplaceAllCore(const string& source, const string& find, const string& replacement) {
  if (source.Length() == 0 || find.Length() == 0) return source;
  return ReplaceInEncoding(source, find, replacement, true);
}

string ReplaceBCore(const string& source, const string& find, const string& replacement) {
  if (source.Length() == 0 || find.Length() == 0) return source;
  return ReplaceMatches(source, find, replacement, true, false);
}

string ReplaceAllBCore(const string& source, const string& find, const string& replacement) {
  if (source.Length() == 0 || find.Length() == 0) return source;
  return ReplaceMatches(source, find, replacement, true, true);
}

extern "C" int32_t StringInStr(int32_t start, stringStorage* source, stringStorage* find) {
  return InStrCore(start, string(source), string(find), false);
}

extern "C" int32_t StringExtendsInStr(stringStorage* source, int32_t start, stringStorage* find) {
  return StringInStr(start, source, find);
}

extern "C" int32_t StringDBCSInStr(int32_t start, stringStorage* source, stringStorage* find) {
  return StringInStr(start, source, find);
}

extern "C" int32_t StringInStrB(int32_t start, stringStorage* source, stringStorage* find) {
  string s(source), f(find);
  if (f.Length() == 0) return s.Length() == 0 ? 0 : start;
  if (start <= 0) start = 1;
  return InternalInStrB(start - 1, s, f) + 1;
}

extern "C" int32_t StringExtendsInStrB(stringStorage* source, int32_t start, stringStorage* find) {
  return StringInStrB(start, source, find);
}

extern "C" stringStorage* StringReplace(stringStorage* source, stringStorage* find, stringStorage* replacement) {
  return Out(ReplaceCore(string(source), string(find), string(replacement)));
}

extern "C" stringStorage* StringReplaceAll(stringStorage* source, stringStorage* find, stringStorage* replacement) {
  return Out(ReplaceAllCore(string(source), string(find), string(replacement)));
}

extern "C" stringStorage* StringReplaceB(stringStorage* source, stringStorage* find, stringStorage* replacement) {
  return Out(ReplaceBCore(string(source), string(find), string(replacement)));
}

extern "C" stringStorage* StringReplaceAllB(stringStorage* source, stringStorage* find, stringStorage* replacement) {
  return Out(ReplaceAllBCore(string(source), string(find), string(replacement)));
}
