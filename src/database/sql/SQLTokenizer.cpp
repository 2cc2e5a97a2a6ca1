// The SQL tokenizer. White space is every byte up to 0x20; bytes from 0x80 up
// belong to words and identifiers, so UTF-8 names stay whole.
#include "database/sql/SQLTokenizer.h"

#include <cstring>

#include "database/interface/WorkCounts.h"
#include "runtime/strings/UStr.h"

namespace {

// Cuts SQL text into tokens on demand and classifies or compares the tokens it hands out.
// NextSQLToken works on the caller's SQLText: it skips white space, records the start in
// lastStart, moves position past the token and sets unclosed when a quote or bracket runs out.
// Put-back and the symbol test rely on lastStart, so they describe only the latest read. The
// remaining helpers take a token string alone and keep no state.
bool EndsWord(unsigned char c) { return c <= 0x20 || strchr("(),<>=.", c) != nullptr; }
bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// "inf", "infinity" or "nan" in any case, as a whole word: after "-" it is
// part of the number, so that "-inf" is one value as "inf" is.
bool NonFiniteWordAt(const std::string& s, size_t i) {
  size_t end = i;
  while (end < s.size() && IsLetter(static_cast<unsigned char>(s[end]))) ++end;
  // A digit or other word byte right after the letters disqualifies the word: "-inf2" is not taken
  // as a number here.
  if (end < s.size() && !EndsWord(static_cast<unsigned char>(s[end]))) return false;
  std::string word = s.substr(i, end - i);
  for (char& ch : word) ch = char(ch | 0x20);
  return word == "inf" || word == "infinity" || word == "nan";
}

}  // namespace

std::string NextSQLToken(SQLText& t) {
  const std::string& s = t.text;
  size_t& i = t.position;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= 0x20) ++i;
  // Set after the skip, so trailing white space leaves it at the text's size, which is what
  // SQLTextEnded tests.
  t.lastStart = i;
  if (i >= s.size()) return std::string();
  const unsigned char c = static_cast<unsigned char>(s[i]);
  const size_t begin = i;
  switch (c) {
    case '(':
    case ')':
    case ',':
    case '.':
    case '=': ++i; return std::string(1, char(c));
    case '<':
      ++i;
      if (i < s.size() && (s[i] == '=' || s[i] == '>')) return std::string(1, '<') + s[i++];
      return "<";
    case '>':
      ++i;
      if (i < s.size() && s[i] == '=') return ++i, ">=";
      return ">";
    case '[': {
      size_t close = s.find(']', i + 1);
      // For "[a b]" at 0, close is 4 and three bytes are taken. The first ] ends the name; there
      // is no escape for it.
      std::string name = s.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
      t.unclosed = t.unclosed || close == std::string::npos;
      i = close == std::string::npos ? s.size() : close + 1;
      return name;
    }
    case '\'':
    case '"': {
      std::string token(1, char(c));
      ++i;
      bool closed = false;
      while (i < s.size()) {
        if (s[i] == char(c)) {
          if (i + 1 < s.size() && s[i + 1] == char(c)) {
            token += char(c);
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        token += s[i++];
      }
      t.unclosed = t.unclosed || !closed;
      // The closing quote is added even when the text ran out, so only unclosed tells the two
      // cases apart.
      return token + char(c);
    }
    default: break;
  }
  // Taking the first byte unconditionally means every read before the end advances, whatever the
  // byte is.
  ++i;
  if (c == '-' && NonFiniteWordAt(s, i)) {
    while (i < s.size() && IsLetter(static_cast<unsigned char>(s[i]))) ++i;
  } else if (c == '-' || IsDigit(c)) {
    // Records whether a digit was seen, so that in "-.e5" the e is not read as an exponent.
    bool digits = IsDigit(c);
    for (; i < s.size() && (IsDigit(static_cast<unsigned char>(s[i])) || s[i] == '.'); ++i)
      digits = digits || s[i] != '.';
    // An exponent after digits: "e" or "E", an optional sign, at least one digit.
    if (digits && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
      // Looks ahead with j and commits only once a digit is found: "1e+5" is one token, while
      // "1e+" gives "1" and then "e+".
      size_t j = i + 1;
      if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
      if (j < s.size() && IsDigit(static_cast<unsigned char>(s[j]))) {
        i = j;
        while (i < s.size() && IsDigit(static_cast<unsigned char>(s[i]))) ++i;
      }
    }
  } else {
    while (i < s.size() && !EndsWord(static_cast<unsigned char>(s[i]))) ++i;
  }
  return s.substr(begin, i - begin);
}

void PutBackSQLToken(SQLText& t) { t.position = t.lastStart; }

bool SQLTokenIsSymbol(const SQLText& t) {
  return t.lastStart < t.text.size() && strchr("(),.=<>", t.text[t.lastStart]) != nullptr;
}

bool SQLTextClosed(const std::string& text) {
  SQLText t{text};
  // Reads before testing, because lastStart means nothing until a token was read. Testing the text
  // rather than the token keeps "[]" from stopping the scan.
  do NextSQLToken(t);
  while (!t.unclosed && !SQLTextEnded(t));
  return !t.unclosed;
}

bool IsSQLIdentifier(const std::string& token) {
  if (token.empty()) return false;
  const unsigned char first = static_cast<unsigned char>(token[0]);
  if (!IsLetter(first) && first < 0x80) return false;
  for (size_t i = 1; i < token.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(token[i]);
    // A space is accepted because bracketed names arrive without their brackets. An underscore may
    // follow but not lead.
    if (!IsLetter(c) && !IsDigit(c) && c != '_' && c != ' ' && c != '#' && c < 0x80) return false;
  }
  return true;
}

// Only unsigned digit strings pass: "-5" and "1.5" do not, and the size of the value is not
// checked.
bool IsSQLNumber(const std::string& token) {
  if (token.empty()) return false;
  for (unsigned char c : token)
    if (!IsDigit(c)) return false;
  return true;
}

bool SameSQLWord(const std::string& token, const char* word) { return ustrcasecmpASCII(token.c_str(), word) == 0; }

bool SameSQLName(const std::string& a, const std::string& b) {
  db_work::SetupStep();
  return ustrcasecmpASCII(a.c_str(), b.c_str()) == 0;
}

std::string FoldedSQLName(const std::string& name) {
  db_work::SetupStep();
  // Building from c_str() drops everything from the first zero byte, matching where SameSQLName
  // stops comparing.
  std::string folded(name.c_str());
  for (char& c : folded) c = char(FoldNameByte(uint8_t(c)));
  return folded;
}

bool IsSQLQuoted(const std::string& token) { return !token.empty() && (token[0] == '\'' || token[0] == '"'); }

std::string SQLUnquoted(const std::string& token) {
  if (!IsSQLQuoted(token)) return token;
  // Only the outer quotes go; NextSQLToken already made doubled ones single.
  return token.size() >= 2 ? token.substr(1, token.size() - 2) : std::string();
}
