// "%1" substitution for DatabaseQuery. Which markers stand inside a literal
// is the SQL tokenizer's answer for the text as written: a quote opens a
// literal only where a token starts ('...' and "...", their own quote written
// twice inside), never inside a word or a [bracketed] name. The result is then
// tokenized again and must hold the same literals with the parameter in them,
// so no parameter can open, close, join or split a literal.
#include "database/classes/QueryParameter.h"

#include <vector>

#include "database/sql/SQLTokenizer.h"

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

// Outside literals only a number or a name may take a marker's place (the
// empty parameter just removes it); the check of the result does the rest.
bool SafeOutsideLiterals(const std::string& parameter) {
  return parameter.empty() || IsPlainNumber(parameter) || IsPlainName(parameter);
}

struct Literal {
  size_t begin, end;  // the token's bytes, quotes included
  size_t contentEnd;  // end less the closing quote; an unclosed literal runs to the end
  std::string token;  // as the tokenizer reads it: doubled quotes made single
};

size_t ContentEnd(const std::string& text, size_t begin, size_t end) {
  const char quote = text[begin];
  for (size_t i = begin + 1; i < end; ++i) {
    if (text[i] != quote) continue;
    if (i + 1 < end && text[i + 1] == quote) {
      ++i;
      continue;
    }
    return i;
  }
  return end;
}

std::vector<Literal> Literals(const std::string& text) {
  std::vector<Literal> literals;
  SQLText t{text};
  for (;;) {
    std::string token = NextSQLToken(t);
    if (t.lastStart >= text.size()) break;
    if (text[t.lastStart] == '\'' || text[t.lastStart] == '"')
      literals.push_back({t.lastStart, t.position, ContentEnd(text, t.lastStart, t.position), token});
  }
  return literals;
}

std::string WithParameter(const std::string& text, const std::string& parameter) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '1') {
      out += parameter;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace query_parameter

bool SubstituteQueryParameter(const std::string& sql, const std::string& parameter, std::string* out) {
  using namespace query_parameter;
  out->clear();
  out->reserve(sql.size() + parameter.size());
  const std::vector<Literal> literals = Literals(sql);
  size_t next = 0;  // the first literal not yet passed
  for (size_t i = 0; i < sql.size(); ++i) {
    while (next < literals.size() && literals[next].end <= i) ++next;
    if (sql[i] != '%' || i + 1 >= sql.size() || sql[i + 1] != '1') {
      out->push_back(sql[i]);
      continue;
    }
    // Inside a literal when both bytes lie between its quotes.
    const bool inside = next < literals.size() && literals[next].begin < i && i + 1 < literals[next].contentEnd;
    ++i;
    if (!inside) {
      if (!SafeOutsideLiterals(parameter)) return false;
      out->append(parameter);
      continue;
    }
    const char quote = sql[literals[next].begin];
    for (char p : parameter) {
      out->push_back(p);
      if (p == quote) out->push_back(p);
    }
  }
  const std::vector<Literal> found = Literals(*out);
  if (found.size() != literals.size()) return false;
  for (size_t k = 0; k < found.size(); ++k)
    if (found[k].token != WithParameter(literals[k].token, parameter)) return false;
  return true;
}
