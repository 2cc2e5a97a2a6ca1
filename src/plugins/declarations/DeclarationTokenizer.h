// The small tokenizer of the language that plug-in declarations are read with:
// it knows the keywords, literals and operators a declaration may hold.
#pragma once

#include <cstddef>
#include <cstdint>

enum DeclarationToken : int32_t {
  kTokenEnd = -1,  // end of the text; a comment also ends the scan
  kTokenIf = 257,  // keywords run from here in the keyword list's order
  kTokenSub = 258,
  kTokenFunction = 259,
  kTokenAs = 261,
  kTokenInteger = 262,
  kTokenString = 270,
  kTokenSingle = 277,
  kTokenDouble = 278,
  kTokenRem = 283,
  kTokenByRef = 289,
  kTokenBoolean = 290,
  kTokenColor = 302,
  kTokenPragma = 305,
  kTokenByVal = 307,  // Const gives this code too
  kTokenHashIf = 310,
  kTokenHashElse = 311,
  kTokenHashEndIf = 312,
  kTokenSuper = 332,
  kTokenExtends = 334,
  kTokenAssigns = 335,
  kTokenHashElseIf = 341,
  kTokenObject = 342,
  kTokenLastKeyword = 344,
  kTokenIdentifier = 400,
  kTokenIntegerLiteral = 401,
  kTokenStringLiteral = 402,
  kTokenAssign = 403,        // :=
  kTokenGreaterEqual = 404,  // >=
  kTokenLessEqual = 405,     // <=
  kTokenNotEqual = 406,      // <>
  kTokenEllipsis = 407,      // ...
  kTokenTwoDots = 408,       // ..
  kTokenFloatLiteral = 409,
  kTokenColorLiteral = 410,
  kTokenUnclosedString = 601,
  kTokenLongColor = 602,
  // An identifier or number longer than the token text holds: the text is
  // never cut, and the declaration holding it does not parse.
  kTokenTooLong = 603,
};

class DeclarationTokenizer {
 public:
  // The token text holds 2,047 bytes; string literals keep their first 2,046.
  static constexpr size_t kTextCapacity = 2048;

  void Begin(const char* text);
  int32_t Next();
  // Gives the token back: the next call to Next returns it again.
  void GiveBackToken(int32_t token) {
    mGivenBack = token;
    mHasGivenBack = true;
  }
  // The read position: the offset just past the last token read.
  size_t Position() const { return mPosition; }
  size_t TokenStart() const { return mTokenStart; }
  size_t TokenEnd() const { return mTokenEnd; }
  const char* Text() const { return mText; }
  size_t TextLength() const { return mTextLength; }
  // True once a token did not fit the token text.
  bool Overflowed() const { return mOverflowed; }

 private:
  int32_t Scan();
  int32_t ScanIdentifier();
  int32_t ScanNumber();
  int32_t ScanString();
  int32_t ScanDirective();
  int32_t ScanAmpersand();
  int32_t ScanDot();
  unsigned char Peek(size_t ahead = 0) const;
  // Takes the characters from the token start to the read position as the token text.
  bool TakeText();

  const char* mSource = "";
  size_t mSourceLength = 0;
  size_t mPosition = 0;
  int32_t mGivenBack = kTokenEnd;
  bool mHasGivenBack = false;
  size_t mTokenStart = 0;
  size_t mTokenEnd = 0;
  char mText[kTextCapacity] = {};
  size_t mTextLength = 0;
  bool mOverflowed = false;
};

// The code of a keyword (any letter case), Const giving ByVal's; 0 when the
// word is not a keyword.
int32_t DeclarationKeywordCode(const char* word, size_t length);
