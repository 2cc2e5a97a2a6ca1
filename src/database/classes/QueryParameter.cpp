// "%1" substitution for DatabaseQuery. The scan follows the SQL tokenizer's
// view of the text: '...' and "..." are literals whose own quote is written
// twice inside them; everything else, bracketed names included, is SQL.
#include "database/classes/QueryParameter.h"

namespace query_parameter {

bool IsNameByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An optional sign, digits and at most one decimal point among them.
bool IsPlainNumber(const std::string& text) {
  size_t i = text[0] == '-' ? 1 : 0, digits = 0, points = 0;
  for (; i < text.size(); ++i) {
    if (IsDigit(text[i]))
      ++digits;
    else if (text[i] == '.' && ++points == 1)
      continue;
    else
      return false;
  }
  return digits > 0;
}

bool IsPlainName(const std::string& text) {
  for (char c : text)
    if (!IsNameByte(static_cast<unsigned char>(c))) return false;
  return true;
}

// The empty parameter removes the "%1", which changes no structure.
bool SafeOutsideLiterals(const std::string& parameter) {
  return parameter.empty() || IsPlainNumber(parameter) || IsPlainName(parameter);
}

}  // namespace query_parameter

bool SubstituteQueryParameter(const std::string& sql, const std::string& parameter, std::string* out) {
  out->clear();
  out->reserve(sql.size() + parameter.size());
  char quote = 0;  // the quote of the literal the scan is in, or 0
  for (size_t i = 0; i < sql.size(); ++i) {
    char c = sql[i];
    if (c == '%' && i + 1 < sql.size() && sql[i + 1] == '1') {
      ++i;
      if (!quote) {
        if (!query_parameter::SafeOutsideLiterals(parameter)) return false;
        out->append(parameter);
        continue;
      }
      for (char p : parameter) {
        out->push_back(p);
        if (p == quote) out->push_back(p);
      }
      continue;
    }
    out->push_back(c);
    if (quote) {
      if (c != quote) continue;
      // A doubled quote stays inside the literal.
      if (i + 1 < sql.size() && sql[i + 1] == quote) {
        out->push_back(sql[++i]);
        continue;
      }
      quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    }
  }
  return true;
}
