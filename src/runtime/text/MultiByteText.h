// Text of the multi-byte encodings (the double-byte ones and the shifted
// ISO-2022-JP) read character by character through the encoding's converter, so
// that it is cased, searched and ordered as its UTF-8 twin is: a byte pair or a
// byte after an escape is never cased or matched as an ASCII letter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/strings/CharacterBoundaries.h"
#include "runtime/strings/StringStorage.h"

// One character of the text: its bytes (in shifted text with the escapes that
// shift to its character set, unless that is a shift back to ASCII) and its
// code point. A byte the converter cannot read is a character of its own, coded
// kUndecodedByte + the byte: it equals only the same byte and orders after
// every code point.
struct TextCharacter {
  int32_t offset;
  int32_t length;
  uint32_t code;
};
constexpr uint32_t kUndecodedByte = 0x110000;

// Whether text of the encoding is read by character here: a converted encoding
// with characters of more than one byte (its converter reads some byte as the
// start of a longer character), or ISO-2022-JP.
bool ReadsByCharacter(uint32_t encoding);
// Whether the bytes of a piece of such text depend on the text before it (the
// shifts of ISO-2022-JP), so that pieces are framed by converting them.
bool IsShiftedEncoding(uint32_t encoding);

// Reads the characters of text of such an encoding, left to right. Bytes that
// only shift (an escape at the end) belong to no character.
class CharacterReader {
 public:
  // With a converter of its own, for a reader kept across calls.
  explicit CharacterReader(const string& text);
  // With the thread's shared converter `slot` (0 or 1), for a reader used within one call.
  CharacterReader(const string& text, int slot);
  ~CharacterReader();
  CharacterReader(const CharacterReader&) = delete;
  CharacterReader& operator=(const CharacterReader&) = delete;
  // Where the reading stands, with its state there: a boundary that a
  // reading from the first byte reaches, when this one started at the first
  // byte or at such a boundary.
  KnownBoundary Position() const;
  // Reads on from a boundary that Position answered for this text, in the
  // state the reading had there.
  void RestartAt(const KnownBoundary& boundary);
  // The next character; false past the last. In shifted text, the bytes after a
  // shift the converter does not know (an escape it passes on as a character, or
  // SO) are each unreadable up to the next escape it knows (or SI after SO): their
  // character set is unknown here.
  bool Next(TextCharacter* character);

 private:
  bool Read(TextCharacter* character);
  // Shifted text: the converter took the bytes [from, to), escapes before a
  // character: the last escape among them sets its state.
  void TookEscapes(int32_t from, int32_t to);
  string mText;
  void* mHandle = reinterpret_cast<void*>(-1);  // the converter (iconv_t)
  bool mOwnsHandle = false;
  bool mASCIIAsItself = false;
  bool mShifted = false;
  bool mUnknownShift = false, mUnknownByShiftOut = false;
  int32_t mAt = 0;
  int32_t mConverterShift = -1;  // the escape the converter took last (-1: none)
};

// The bytes this thread's readers have offered their converters so far: the
// work of reading, which grows with the text read, for the tests; and the
// converters they have opened.
uint64_t BytesOfferedToConverters();
uint64_t ConvertersOpened();


// The characters of the text, all at once.
std::vector<TextCharacter> CharactersOf(const string& text);
// What the case-blind order compares of a character: its upper case, an
// unreadable byte after every code point.
uint32_t CaseBlindOrderOf(uint32_t code);
// The UTF-8 twin of the text; false when some byte cannot be read.
bool UTF8TwinOf(const string& text, string* twin);

// What the Dictionary spreads keys of such text by: the upper case of each
// character, an ASCII one as its byte and any other in UTF-8, so that texts
// equal by character meet, and text of ASCII characters reads as its bytes with
// the letters folded, as the keys of other encodings are read.
std::string CaseBlindKeyBytes(const string& text);

// The case-blind order of two texts of one such encoding: the upper case of
// their characters one by one, then the one with fewer characters; -1, 0 or 1.
int CompareByCharacter(const string& a, const string& b);
// Uppercase, Lowercase and Titlecase (upper case after white space or at the
// start, lower case elsewhere): each character whose case mate the encoding
// holds is replaced by it, every other byte is kept.
enum class TextCase { kUpper, kLower, kTitle };
string ChangeCaseByCharacter(const string& text, TextCase to);
