// The SQL interpreter's tokenizer: statements are read one token at a time from
// the front of the text. Keywords compare ignoring ASCII case.
#pragma once

#include <cstddef>
#include <string>

// The statement being read and the position of its next token. Putting a token
// back returns to where it began, so it is read again exactly as written.
struct SQLText {
  std::string text;
  size_t position = 0;
  size_t lastStart = 0;
  bool unclosed = false;  // a literal or bracketed name ran to the end of the text
};

// The next token, the empty string at the end. A bracketed name is its content,
// a quoted literal keeps its quotes with doubled quotes made single.
std::string NextSQLToken(SQLText& text);
void PutBackSQLToken(SQLText& text);
// Whether the token last read was the end of the text. The empty token is also
// an empty bracketed name, which is no end: ask the text, not the token.
inline bool SQLTextEnded(const SQLText& t) { return t.lastStart >= t.text.size(); }
// Whether the token last read was one of the symbols ( ) , . = < > <= >= <>,
// which are never a value (a bracketed name holding one is no symbol).
bool SQLTokenIsSymbol(const SQLText& t);
// Whether every literal and bracketed name of the text is closed: one that runs
// to the end would take the rest of the statement (a WHERE) as its content.
bool SQLTextClosed(const std::string& text);

bool IsSQLIdentifier(const std::string& token);
bool IsSQLNumber(const std::string& token);
bool SameSQLWord(const std::string& token, const char* word);
// Names of tables and columns compare the same way, up to a zero byte;
// FoldedSQLName is the form in which they compare (for look-ups by name).
bool SameSQLName(const std::string& a, const std::string& b);
std::string FoldedSQLName(const std::string& name);
// A token that begins with a quote character is a literal.
bool IsSQLQuoted(const std::string& token);
// A literal without its quotes; any other token unchanged.
std::string SQLUnquoted(const std::string& token);
