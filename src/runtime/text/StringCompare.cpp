// StrComp and the comparison behind the string operators: both bring the texts
// to one encoding first, then compare code points (the operators ignoring case).
#include <cstring>

#include "runtime/strings/StringStorage.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/strings/UStr.h"
#include "runtime/text/CaseRuns.h"
#include "runtime/text/EncodingCase.h"
#include "runtime/text/MultiByteText.h"
#include "runtime/text/TextEntryPoints.h"

namespace {

int CompareBytes(const stringStorage* a, const stringStorage* b) {
  const int32_t shorter = a->length < b->length ? a->length : b->length;
  const int order = memcmp(a->Text(), b->Text(), size_t(shorter));
  if (order != 0) return order < 0 ? -1 : 1;
  return a->length < b->length ? -1 : (a->length > b->length ? 1 : 0);
}

// Compares copies brought to one encoding; answers through `other` (given that
// encoding) when it is neither UTF-8 nor UTF-16.
template <typename Other>
int CompareInCommonEncoding(stringStorage* a, stringStorage* b, bool fold, Other other) {
  string x(a), y(b);
  const uint32_t encoding = ConvertToSameEncoding(&x, &y);
  switch (encoding) {
    case kEncodingUTF8:
      return UTF8StringCompare(x.CString(), x.Length(), y.CString(), y.Length(), fold);
    case kEncodingUTF16:
      return UCS2StringCompare(x.CString(), x.Length(), y.CString(), y.Length(), fold);
    default:
      return other(x, y, encoding);
  }
}

}  // namespace

extern "C" {

int32_t StringStrCompare(stringStorage* a, stringStorage* b, int32_t mode) {
  if (a == b) return 0;
  if (!a) return -1;
  if (!b) return 1;
  if (mode == 0) return CompareBytes(a, b);
  // Other encodings compare the C strings of the records as passed.
  return CompareInCommonEncoding(a, b, false, [a, b](const string&, const string&, uint32_t) {
    return strcmp(stringStorage::CString(a), stringStorage::CString(b));
  });
}

int32_t RuntimeStringCompare(stringStorage* a, stringStorage* b) {
  if (a == b) return 0;
  if (!a) return -1;
  if (!b) return 1;
  // Text of a single-byte encoding whose characters are known, and multi-byte
  // text, compares as its Unicode twin; other byte text by the fold of ustrcmpi.
  return CompareInCommonEncoding(a, b, true, [](const string& x, const string& y, uint32_t encoding) {
    if (const EncodingCaseTables* tables = CaseTablesOfEncoding(encoding))
      return CompareByEncodingCase(*tables, x.CString(), x.Length(), y.CString(), y.Length());
    if (ReadsByCharacter(encoding)) return CompareByCharacter(x, y);
    const int order = ustrcmpi(x.CString(), x.Length(), y.CString(), y.Length());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
  });
}

}  // extern "C"
