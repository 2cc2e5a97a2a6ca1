// libFuzzer target of a DatabaseQuery's "%1" substitution: the parameter comes
// from the application's user, so it must never change the statement's shape.
// Input: the SQL text, a zero byte, the parameter. When the substitution
// accepts, the SQL tokenizer must find in the output exactly the literals of
// the SQL text, each with its "%1" replaced by the parameter.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/classes/QueryParameter.h"
#include "database/sql/SQLTokenizer.h"

namespace {

std::vector<std::string> Literals(const std::string& text) {
  std::vector<std::string> literals;
  SQLText t{text};
  for (;;) {
    const size_t before = t.position;
    std::string token = NextSQLToken(t);
    if (t.position == before && token.empty()) break;
    // A literal starts with its quote; a bracketed name may also begin with one.
    if (t.lastStart < text.size() && (text[t.lastStart] == '\'' || text[t.lastStart] == '"')) literals.push_back(token);
  }
  return literals;
}

std::string ReplaceMarkers(const std::string& text, const std::string& parameter) {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string sql = input.substr(0, split);
  const std::string parameter = split == std::string::npos ? std::string() : input.substr(split + 1);
  std::string out;
  if (!SubstituteQueryParameter(sql, parameter, &out)) return 0;
  const std::vector<std::string> expected = Literals(sql), found = Literals(out);
  if (expected.size() != found.size()) abort();
  for (size_t i = 0; i < expected.size(); ++i)
    if (found[i] != ReplaceMarkers(expected[i], parameter)) abort();
  return 0;
}
