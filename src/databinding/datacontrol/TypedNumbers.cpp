// Numbers typed into bound fields: the locale's decimal point becomes ".".
#include "databinding/datacontrol/TypedNumbers.h"

#include <clocale>
#include <cstring>
#include <string>

#include "database/interface/EngineInterface.h"
#include "runtime/numbers/NumberTexts.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The whole text, blanks around it aside, is one number with "." for its point.
bool IsWholeNumber(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  PointDecimalStrtod(begin, &end);
  if (end == begin) return false;
  while (IsBlank(*end)) ++end;
  return end == begin + text.size();
}

}  // namespace

bool IsNumberColumn(int32_t type) {
  switch (type) {
    case kColumnInt16:
    case kColumnInt32:
    case kColumnSingle:
    case kColumnDouble:
    case kColumnCurrency:
    case kColumnInt64: return true;
    default: return false;
  }
}

bool TypedNumberText(const string& typed, string& text) {
  text = typed;
  // Text in a Unicode encoding other than UTF-8 is read as UTF-8.
  const bool wide = (typed.Encoding() & 0x100) && typed.Encoding() != kEncodingUTF8;
  const string utf8 = wide ? typed.GetUTF8String() : typed;
  std::string bytes(utf8.CString(), size_t(utf8.Length()));
  if (bytes.find_first_not_of(" \t") == std::string::npos) return true;
  if (IsWholeNumber(bytes)) {
    text = utf8;
    return true;
  }
  const struct lconv* lc = localeconv();
  const char* point = lc && lc->decimal_point && *lc->decimal_point ? lc->decimal_point : ".";
  const size_t at = bytes.find(point);
  if (at == std::string::npos || std::strcmp(point, ".") == 0) return false;
  bytes.replace(at, strlen(point), ".");
  if (!IsWholeNumber(bytes)) return false;
  text = string(bytes.c_str(), uint32_t(bytes.size()), kEncodingASCII);
  return true;
}
