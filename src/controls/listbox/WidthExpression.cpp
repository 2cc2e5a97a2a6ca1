// Column width expressions of the listbox.
#include "controls/listbox/WidthExpression.h"

#include <algorithm>
#include <cstring>

#include "controls/listbox/rows/Room.h"
#include "runtime/numbers/NumberTexts.h"

const char kMinWidthStarMessage[] = "MinWidthExpression doesn't support the Asterisk ('*') format.";
const char kMaxWidthStarMessage[] = "MaxWidthExpression doesn't support the Asterisk ('*') format.";

WidthExpression ParseWidthExpression(const string& text) {
  int32_t length = text.Length();
  if (length == 0) return {WidthKind::kStar, 1};
  char last = text.CString()[length - 1];
  WidthKind kind;
  if (last == '%') {
    kind = WidthKind::kPercent;
  } else if (last == '*') {
    kind = WidthKind::kStar;
    if (length == 1) return {kind, 1};
  } else if (last >= '0' && last <= '9') {
    kind = WidthKind::kPixels;
  } else {
    return {WidthKind::kUnrecognized, 0};
  }
  double value = ValCore(text, nullptr);
  // NaN fails the comparison too: "nan%" shares nothing. No column is wider
  // than a 16-bit rectangle can show, so larger numbers are cut where every
  // sum of 64 columns still fits a 32-bit width.
  if (!(value > 0)) value = 0;
  if (value > kMaxWidthValue) value = kMaxWidthValue;
  return {kind, value};
}

string UnrecognizedWidthMessage(const string& text) {
  return string("Unrecognized expression '") + text + string("'");
}

bool SplitColumnWidths(const char* text, int32_t count, std::vector<string>* expressions) {
  expressions->clear();
  if (!listroom::Reserve(*expressions, size_t(std::max(count, 0)))) return false;
  const char* p = text ? text : "";
  const char* const end = p + strlen(p);
  for (int32_t col = 0; col < count; col++) {
    if (p == end) {
      expressions->push_back(string("1*"));
      continue;
    }
    const char* comma = static_cast<const char*>(memchr(p, ',', size_t(end - p)));
    const char* last = comma ? comma : end;
    const char* first = p;
    while (first < last && *first == ' ') first++;
    while (last > first && last[-1] == ' ') last--;
    expressions->push_back(first == last ? string() : string(first, uint32_t(last - first), kEncodingASCII));
    p = comma ? comma + 1 : end;
  }
  return true;
}
