/*
 * Splits a declaration string into tokens on demand. Begin points the tokenizer at the text, and
 * each Next then scans one token from the read position, leaving its characters in the shared
 * token text until the following scan replaces them. Scan picks a routine by the first character.
 * Words are checked against a keyword map whose codes follow the order of the keyword list, while
 * a character with no routine of its own is returned as its own code.
 */
#include "plugins/declarations/DeclarationTokenizer.h"

#include <cstring>

#include "runtime/support/StringMap.h"

namespace {

// In code order from 257; the empty name holds the unused code 306.
const char* const kKeywords[] = {
    "If",        "Sub",       "Function",   "Until",   "As",       "Integer",  "End",      "Mod",      "Dim",
    "Then",      "Else",      "While",      "Wend",    "String",   "Raise",    "For",      "Exception", "Array",
    "Of",        "Not",       "Single",     "Double",  "GoTo",     "And",      "Or",       "Nil",      "Rem",
    "Next",      "ElseIf",    "To",         "True",    "False",    "ByRef",    "Boolean",  "New",      "Select",
    "Case",      "Return",    "Self",       "Do",      "Loop",     "Exit",     "Redim",    "downto",   "step",
    "color",     "isa",       "me",         "#pragma", "",         "ByVal",    "Optional", "Const",    "#if",
    "#else",     "#endif",    "Declare",    "Private", "Protected", "Class",   "Interface", "Implements", "Inherits",
    "Public",    "Shared",    "Namespace",  "Module",  "Static",   "Event",    "Handles",  "Each",     "In",
    "Catch",     "Try",       "Finally",    "Super",   "Lib",      "Extends",  "Assigns",  "Call",     "Is",
    "AddressOf", "Delegate",  "ParamArray", "#ElseIf", "Object",   "Soft",     "Continue"};
const unsigned long kConstCode = 309;  // Const reads as ByVal
// Catches a missing or extra name, but not two names that changed places: a code is 257 plus the
// index, so "ByVal" at index 50 must stay there to give 307.
static_assert(sizeof kKeywords / sizeof kKeywords[0] == kTokenLastKeyword - kTokenIf + 1, "keyword codes");

// Built on the first call and never freed. The empty placeholder is left out, so no word can yield
// code 306.
const StringMap<unsigned long>& KeywordMap() {
  static StringMap<unsigned long>* map = [] {
    auto* m = new StringMap<unsigned long>;
    for (size_t i = 0; i < sizeof kKeywords / sizeof kKeywords[0]; ++i)
      if (kKeywords[i][0]) m->AddEntry(string(kKeywords[i]), kTokenIf + i);
    return m;
  }();
  return *map;
}

bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(unsigned char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Bytes from 0x80 up count as name characters, which keeps multi-byte UTF-8 characters whole
// within an identifier.
bool IsIdentifierPart(unsigned char c) { return IsLetter(c) || IsDigit(c) || c == '_' || c >= 0x80; }

// Folds ASCII letters only. The first string is measured by length and need not end in a zero
// byte; the second must.
bool EqualsIgnoringCase(const char* a, size_t length, const char* b) {
  if (strlen(b) != length) return false;
  for (size_t i = 0; i < length; ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
    if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// 0 can stand for "no keyword" because the codes start at 257.
int32_t DeclarationKeywordCode(const char* word, size_t length) {
  if (length == 0) return 0;
  unsigned long code = 0;
  if (!KeywordMap().GetEntry(string(word, uint32_t(length), kEncodingUTF8), code)) return 0;
  return code == kConstCode ? kTokenByVal : int32_t(code);
}

// The text is not copied, so it must stay alive and unchanged while tokens are read. Nil reads as
// an empty text, and a token given back earlier is forgotten.
void DeclarationTokenizer::Begin(const char* text) {
  mSource = text ? text : "";
  mSourceLength = strlen(mSource);
  mPosition = 0;
  mHasGivenBack = false;
  mTokenStart = mTokenEnd = 0;
  mText[0] = 0;
  mTextLength = 0;
  mOverflowed = false;
}

// Gives 0 past the end, so the scan routines can look ahead without a bounds check. The length
// comes from strlen, so a 0 can mean nothing but the end.
unsigned char DeclarationTokenizer::Peek(size_t ahead) const {
  return mPosition + ahead < mSourceLength ? static_cast<unsigned char>(mSource[mPosition + ahead]) : 0;
}

// One byte is kept for the closing zero: 2,047 characters fit, 2,048 do not. The overflow mark
// stays set until the next Begin, even when later tokens fit.
bool DeclarationTokenizer::TakeText() {
  size_t length = mPosition - mTokenStart;
  if (length >= kTextCapacity) {
    mOverflowed = true;
    mText[0] = 0;
    mTextLength = 0;
    return false;
  }
  memcpy(mText, mSource + mTokenStart, length);
  mText[length] = 0;
  mTextLength = length;
  return true;
}

// A token given back is returned without a new scan, so the token text and offsets still describe
// the last token scanned. There is room for one such token; a second would replace the first.
int32_t DeclarationTokenizer::Next() {
  if (mHasGivenBack) {
    mHasGivenBack = false;
    return mGivenBack;
  }
  int32_t token = Scan();
  // Taken before a comment moves the read position to the end of the text, so the token end stays
  // where the comment was met.
  mTokenEnd = mPosition;
  if (token == kTokenRem) {
    // A comment hides the rest of the text.
    mPosition = mSourceLength;
    token = kTokenEnd;
  }
  // The renaming changes the token text only. The offsets still span the name as written: 14
  // characters for DatabaseCursor, though the text then holds the 9 of RecordSet. Both new names
  // are shorter than the old ones, so they fit.
  if (token == kTokenIdentifier) {
    // Older declarations name the record-set classes by their former names.
    if (EqualsIgnoringCase(mText, mTextLength, "DatabaseCursor")) {
      strcpy(mText, "RecordSet");
      mTextLength = strlen(mText);
    } else if (EqualsIgnoringCase(mText, mTextLength, "DatabaseCursorField")) {
      strcpy(mText, "DatabaseField");
      mTextLength = strlen(mText);
    }
  }
  return token;
}

// Skips spaces and tabs but not line breaks, which come back as tokens of their own. Single
// characters reach the end of the routine with codes below 128 and so cannot clash with the token
// codes from 257 up.
int32_t DeclarationTokenizer::Scan() {
  while (Peek() == ' ' || Peek() == '\t') ++mPosition;
  mTokenStart = mPosition;
  mText[0] = 0;
  mTextLength = 0;
  unsigned char c = Peek();
  if (c == 0) return kTokenEnd;
  if (IsLetter(c) || c == '_' || c == '~' || c >= 0x80) return ScanIdentifier();
  if (IsDigit(c)) return ScanNumber();
  switch (c) {
    case '"': return ScanString();
    case '#': return ScanDirective();
    case '&': return ScanAmpersand();
    case '.': return ScanDot();
    case '\'': return kTokenRem;
    case '/':
      if (Peek(1) == '/') return kTokenRem;
      break;
    case ':':
      if (Peek(1) == '=') {
        mPosition += 2;
        TakeText();
        return kTokenAssign;
      }
      break;
    case '>':
      if (Peek(1) == '=') {
        mPosition += 2;
        TakeText();
        return kTokenGreaterEqual;
      }
      break;
    case '<':
      if (Peek(1) == '=' || Peek(1) == '>') {
        int32_t token = Peek(1) == '=' ? kTokenLessEqual : kTokenNotEqual;
        mPosition += 2;
        TakeText();
        return token;
      }
      break;
  }
  ++mPosition;
  TakeText();
  return c;
}

int32_t DeclarationTokenizer::ScanIdentifier() {
  ++mPosition;  // the first character may be "~", which does not continue one
  while (IsIdentifierPart(Peek())) ++mPosition;
  if (!TakeText()) return kTokenTooLong;
  int32_t keyword = DeclarationKeywordCode(mText, mTextLength);
  return keyword ? keyword : kTokenIdentifier;
}

int32_t DeclarationTokenizer::ScanNumber() {
  bool floating = false;
  while (IsDigit(Peek())) ++mPosition;
  size_t integerDigits = mPosition - mTokenStart;
  // The point belongs to the number only when a digit follows: "1.5" is one token, while "1."
  // gives the integer 1 and then a point.
  if (Peek() == '.' && IsDigit(Peek(1))) {
    floating = true;
    ++mPosition;
    while (IsDigit(Peek())) ++mPosition;
  }
  if (Peek() == 'e' || Peek() == 'E') {
    size_t digits = (Peek(1) == '+' || Peek(1) == '-') ? 2 : 1;
    // Without a digit after the "e" and its optional sign, nothing is consumed, and the "e" begins
    // the next token.
    if (IsDigit(Peek(digits))) {
      floating = true;
      mPosition += digits;
      while (IsDigit(Peek())) ++mPosition;
    }
  }
  if (!TakeText()) return kTokenTooLong;
  if (floating) return kTokenFloatLiteral;
  // Digits beyond a 32-bit signed integer make a floating-point number.
  if (integerDigits > 10 || (integerDigits == 10 && strcmp(mText, "2147483647") > 0)) return kTokenFloatLiteral;
  return kTokenIntegerLiteral;
}

// Builds the text itself instead of using TakeText, since the quotes must go: "a""b" yields a"b.
// An overlong literal does not set the overflow mark.
int32_t DeclarationTokenizer::ScanString() {
  ++mPosition;  // the opening quote
  mTextLength = 0;
  for (;;) {
    unsigned char c = Peek();
    if (c == 0) {
      mText[mTextLength] = 0;
      return kTokenUnclosedString;
    }
    ++mPosition;
    if (c == '"') {
      if (Peek() != '"') break;
      ++mPosition;  // two quotes stand for one
    }
    // Further characters are dropped, but the scan goes on to the closing quote, so the next token
    // starts at the right place.
    if (mTextLength < kTextCapacity - 2) mText[mTextLength++] = char(c);
  }
  mText[mTextLength] = 0;
  return kTokenStringLiteral;
}

int32_t DeclarationTokenizer::ScanDirective() {
  ++mPosition;
  while (IsLetter(Peek()) || IsDigit(Peek()) || Peek() == '_') ++mPosition;
  if (!TakeText()) return kTokenTooLong;
  static const struct {
    const char* text;
    int32_t token;
  } kDirectives[] = {{"#pragma", kTokenPragma},
                     {"#if", kTokenHashIf},
                     {"#elseif", kTokenHashElseIf},
                     {"#else", kTokenHashElse},
                     {"#endif", kTokenHashEndIf}};
  // Whole words are compared, so "#else" cannot match the start of "#elseif" and the order of the
  // table does not matter.
  for (const auto& d : kDirectives)
    if (EqualsIgnoringCase(mText, mTextLength, d.text)) return d.token;
  // Only the "#" is the token; what followed is read again.
  mPosition = mTokenStart + 1;
  TakeText();
  return '#';
}

// Reads based literals such as &HFF and colors such as &cFF8000. The token text keeps the "&" and
// the letter; any other letter leaves a plain "&".
int32_t DeclarationTokenizer::ScanAmpersand() {
  unsigned char kind = Peek(1);
  if (kind >= 'a' && kind <= 'z') kind -= 'a' - 'A';
  bool (*digit)(unsigned char) = nullptr;
  switch (kind) {
    case 'B': digit = [](unsigned char c) { return c == '0' || c == '1'; }; break;
    case 'O': digit = [](unsigned char c) { return c >= '0' && c <= '7'; }; break;
    case 'H':
    case 'C': digit = IsHexDigit; break;
  }
  if (!digit) {
    ++mPosition;
    TakeText();
    return '&';
  }
  mPosition += 2;
  while (digit(Peek())) ++mPosition;
  // The prefix takes two characters, so "&cFF8000" counts 6 digits and is a color; a seventh makes
  // it a long color.
  size_t digits = mPosition - mTokenStart - 2;
  if (!TakeText()) return kTokenTooLong;
  if (kind == 'C') return digits <= 6 ? kTokenColorLiteral : kTokenLongColor;
  return kTokenIntegerLiteral;
}

// Three dots are tested before two, otherwise "..." would be read as ".." and then ".".
int32_t DeclarationTokenizer::ScanDot() {
  int32_t token = '.';
  if (Peek(1) == '.' && Peek(2) == '.') {
    mPosition += 3;
    token = kTokenEllipsis;
  } else if (Peek(1) == '.') {
    mPosition += 2;
    token = kTokenTwoDots;
  } else if (IsDigit(Peek(1))) {
    ++mPosition;
    while (IsDigit(Peek())) ++mPosition;
    token = kTokenFloatLiteral;
  } else {
    ++mPosition;
  }
  if (!TakeText()) return kTokenTooLong;
  return token;
}
