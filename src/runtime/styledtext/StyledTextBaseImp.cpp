// The run store. Reads normalise first, and only the records changed since the
// last normalisation and their neighbours: normalising is a compacting pass
// over them that builds each merged text once, so a change followed by a read
// costs no more than the records it touched. The records sit in blocks: a
// style change's split moves the records of one block and renumbers only the
// blocks between it and the last change, never every later record. A split
// finds its cut points by walking the run's characters from the nearer end,
// or in multi-byte text from the nearest boundary of the text that earlier
// cuts and walks found (its table of known boundaries), so styling a text in
// reading order or against it, at any number of places in turn, or moving a
// mark along one long run, costs time linear in the text.
#include "runtime/styledtext/StyledTextBaseImp.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/encodings/DoubleByteLeads.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/strings/UTF8.h"
#include "runtime/text/CharacterModel.h"
#include "runtime/text/ReadingsMeet.h"
#include "runtime/text/TextEntryPoints.h"

namespace {

constexpr const char* kSource = "../Common/StyledTextBaseImp";

int32_t CharacterCount(const stringStorage* text) { return StringDBCSLen(const_cast<stringStorage*>(text)); }

// Eight bytes none of which is a continuation byte (top bit set, the bit below
// it clear): eight characters, passed at once.
bool EightCharacterStarts(const char* at) {
  uint32_t low, high;
  std::memcpy(&low, at, 4);
  std::memcpy(&high, at + 4, 4);
  return (((low & ~(low << 1)) | (high & ~(high << 1))) & 0x80808080u) == 0;
}

// Characters of UTF-8 text start at the bytes that are not continuation bytes,
// as the character count counts them; continuation bytes at the very start
// belong to the first character.
//
// The byte offset just past count characters from byte from (0 or the start
// of a character) within n bytes.
int32_t ForwardUTF8(const char* bytes, int32_t n, int32_t from, int32_t count) {
  if (count <= 0 || from >= n) return std::min(from, n);
  if (from == 0)
    while (from < n && IsUTF8Continuation(static_cast<unsigned char>(bytes[from]))) ++from;
  // The character at from is the first; the answer is the count-th start after it.
  int32_t at = from + 1;
  while (at < n) {
    if (count > 8 && n - at >= 8 && EightCharacterStarts(bytes + at)) {
      at += 8;
      count -= 8;
      continue;
    }
    if (!IsUTF8Continuation(static_cast<unsigned char>(bytes[at])) && --count == 0) return at;
    ++at;
  }
  return n;
}

// The byte offset where the character count characters before byte to (n or
// the start of a character) starts.
int32_t BackUTF8(const char* bytes, int32_t to, int32_t count) {
  int32_t at = to;
  while (count > 0 && at > 0) {
    if (count > 8 && at >= 8 && EightCharacterStarts(bytes + at - 8)) {
      at -= 8;
      count -= 8;
      continue;
    }
    --at;
    if (!IsUTF8Continuation(static_cast<unsigned char>(bytes[at]))) --count;
  }
  int32_t before = at;
  while (before > 0 && IsUTF8Continuation(static_cast<unsigned char>(bytes[before - 1]))) --before;
  return before == 0 ? 0 : at;
}

// The byte offsets of the middle piece of a stretch of length characters in n
// bytes cut into cutLeft, middle and cutRight characters. In UTF-8 each cut is
// walked from the nearer of the points known, so a cut near either end of a
// long run costs the characters near that end.
struct Cuts {
  int32_t left, right;
};
Cuts FindCuts(const char* bytes, int32_t n, uint32_t encoding, int32_t length, int32_t cutLeft, int32_t cutRight) {
  const int32_t middle = length - cutLeft - cutRight;
  const int64_t unit = CharacterFormOf(encoding) == CharacterForm::kUTF16 ? 2 : 1;
  if (CharacterFormOf(encoding) != CharacterForm::kUTF8) {
    auto at = [&](int32_t index) { return int32_t(std::min(int64_t(index) * unit, int64_t(n))); };
    return {at(cutLeft), cutRight ? at(cutLeft + middle) : n};
  }
  const int32_t left = cutLeft == 0                      ? 0
                       : cutLeft <= middle + cutRight    ? ForwardUTF8(bytes, n, 0, cutLeft)
                                                         : BackUTF8(bytes, n, middle + cutRight);
  const int32_t right = cutRight == 0        ? n
                        : middle <= cutRight ? ForwardUTF8(bytes, n, left, middle)
                                             : BackUTF8(bytes, n, cutRight);
  return {left, right};
}

// ISO-2022-JP: 7-bit text whose escape sequences (ESC, bytes 0x20-0x2F, a
// final byte) switch character sets; in a set named with '$' a character is
// two bytes. Its characters are counted by the byte, so a cut by count may
// fall inside an escape sequence or a character, and a stretch after the
// text's start reads right only with the shift in force there.
constexpr uint32_t kEncodingISO2022JP = 0x0820;
constexpr char kShiftToASCII[] = "\x1B(B";

// The shift in force: the escape sequence that set it (none: ASCII).
struct ShiftState {
  int32_t escape = -1;
  int32_t escapeBytes = 0;
  bool twoBytes = false;
  bool IsASCII(const char* bytes) const {
    return escape < 0 || (escapeBytes == 3 && std::memcmp(bytes + escape, kShiftToASCII, 3) == 0);
  }
};

// The bytes of the unit at byte at of n: an escape sequence (which sets the
// state) or one character.
int32_t ShiftUnitBytes(const char* bytes, int32_t n, int32_t at, ShiftState* state) {
  if (bytes[at] == 0x1B) {
    int32_t end = at + 1;
    while (end < n && bytes[end] >= 0x20 && bytes[end] <= 0x2F) ++end;
    if (end < n) ++end;
    state->escape = at;
    state->escapeBytes = end - at;
    state->twoBytes = std::memchr(bytes + at, '$', size_t(end - at)) != nullptr;
    return end - at;
  }
  const bool pair = state->twoBytes && at + 1 < n && uint8_t(bytes[at]) >= 0x21 && uint8_t(bytes[at + 1]) >= 0x21;
  return pair ? 2 : 1;
}

// The shift set by the escape sequence at byte escape (none: -1), which ends
// before byte limit.
ShiftState ShiftOf(const char* bytes, int32_t escape, int32_t limit) {
  ShiftState state;
  if (escape >= 0) ShiftUnitBytes(bytes, limit, escape, &state);
  return state;
}

// Bytes the cut walks have looked at and records the reads have normalised,
// for the tests of their cost.
uint64_t gBytesWalked = 0;
uint64_t gRecordsNormalised = 0;

// A boundary found by a walk, and the shift in force there (ISO-2022-JP).
struct Boundary {
  int32_t at;
  ShiftState state;
};

// The unit boundary at byte offset of n bytes, or around it when the offset
// falls inside a unit: the unit's start (up false) or its end (up true). The
// walk starts at byte from, a unit boundary with *state in force there, and
// leaves in *state the shift in force at the boundary found: it costs the
// bytes between, however far into the text they lie, and notes in the text's
// table a boundary in every stretch of its spacing that it passes, so that a
// later walk near them starts there. (At from itself the state may be only
// the one the escape sequence there then sets.)
int32_t ShiftBoundary(const char* bytes, int32_t n, int32_t from, int32_t offset, bool up, ShiftState* state,
                      BoundaryTable* notes) {
  int32_t noted = from;
  for (int32_t at = from; at < n;) {
    if (at - noted >= BoundaryTable::kSpacing) {
      KnownBoundary here;
      here.offset = noted = at;
      here.shift = state->escape;
      notes->Note(here);
    }
    ShiftState next = *state;
    const int32_t unit = ShiftUnitBytes(bytes, n, at, &next);
    gBytesWalked += uint32_t(unit);
    if (at + unit > offset) {
      if (!(up && at < offset)) return at;
      *state = next;
      return at + unit;
    }
    *state = next;
    at += unit;
  }
  return n;
}

// Where a walk to byte offset may start: the last escape sequence that ends
// by offset after byte from (a unit boundary), or from. An ESC right after
// another escape's start and intermediate bytes may be its final byte, and is
// passed over. Text that shifts every line is then walked from the line, not
// from the record's start, whichever end of a long record a change cuts.
int32_t WalkStart(const char* bytes, int32_t n, int32_t from, int32_t offset) {
  for (int32_t at = offset - 1; at > from; --at) {
    ++gBytesWalked;
    if (bytes[at] != 0x1B) continue;
    int32_t before = at;
    while (before > from && bytes[before - 1] >= 0x20 && bytes[before - 1] <= 0x2F) --before;
    if (before > from && bytes[before - 1] == 0x1B) continue;
    ShiftState escape;
    if (at + ShiftUnitBytes(bytes, n, at, &escape) <= offset) return at;
  }
  return from;
}

// The start of the character of ISO-2022-JP text that ends at boundary q
// (after byte from), in the shift that the escape sequence ending by escapeEnd
// set (0 for the initial one), when no other escape sequence lies between;
// -1 when the bytes before q cannot tell or reach that escape sequence. In a
// two-byte set a byte from 0x21 up before a boundary that such a byte follows
// is the second of a pair (were it the first, it would take the byte after
// it); before any other boundary it may be a byte of its own, which only the
// walk from the left tells. An ESC opens an escape sequence, which only the
// walk from the left reads.
int32_t ShiftUnitBefore(const char* bytes, int32_t length, int32_t from, int32_t escapeEnd, int32_t q,
                        bool twoBytes) {
  if (q - 1 < std::max(from, escapeEnd) || bytes[q - 1] == 0x1B) return -1;
  if (!twoBytes || uint8_t(bytes[q - 1]) < 0x21) return q - 1;
  const bool takenAfter = q < length && uint8_t(bytes[q]) >= 0x21;
  if (q - 2 < std::max(from, escapeEnd) || uint8_t(bytes[q - 2]) < 0x21) return takenAfter ? -1 : q - 1;
  return takenAfter ? q - 2 : -1;
}

// The unit boundary at or around offset (as ShiftBoundary), walked back from
// boundary to, with the shift in force there, to no further than from; the
// walk stops without an answer (at -1) where the bytes cannot tell or the
// shift changes. The escape sequence in force at to is the last one before
// it, and every byte walked is checked for another, so the shift holds over
// the whole walk.
Boundary ShiftBoundaryBack(const char* bytes, int32_t length, int32_t from, Boundary to, int32_t offset, bool up) {
  const int32_t escapeEnd = to.state.escape < 0 ? 0 : to.state.escape + to.state.escapeBytes;
  int32_t q = to.at, after = to.at;
  while (q > offset) {
    const int32_t before = ShiftUnitBefore(bytes, length, from, escapeEnd, q, to.state.twoBytes);
    if (before < 0) return {-1, to.state};
    gBytesWalked += uint32_t(q - before);
    after = q;
    q = before;
  }
  return {up && q < offset ? after : q, to.state};
}

// Double-byte text (the Japanese, Chinese and Korean code pages): counted by
// the byte, so a cut by count may fall between a lead byte and the rest of its
// character, and each half alone reads other characters (a trail byte in the
// ASCII range reads as a letter). A lead byte opens a character of two bytes,
// or in EUC-JP 0x8F one of three, when the converter reads them as one; a
// lead that the bytes after it do not complete reads alone, and the next byte
// opens the next character. In EUC-JP 0x8E and 0x8F always open a character.
constexpr uint32_t kEncodingEUCJP = 0x0920;

bool OpensEUCJPCharacter(uint8_t byte) { return byte == 0x8E || byte == 0x8F; }

int32_t DoubleByteCharacterBytes(uint32_t encoding, const char* bytes, int32_t n, int32_t at) {
  const uint8_t lead = uint8_t(bytes[at]);
  if (n - at < 2 || !IsDBCSLeadByteIn(encoding, lead)) return 1;
  if (n - at >= 3 && IsDBCSCharacterIn(encoding, lead, uint8_t(bytes[at + 1]), uint8_t(bytes[at + 2]))) return 3;
  return IsDBCSCharacterIn(encoding, lead, uint8_t(bytes[at + 1])) ? 2 : 1;
}

// The start of the double-byte character that ends at boundary q (after byte
// from) of a text of length bytes; -1 when the bytes before q cannot tell. A
// lead byte just before a boundary that it would take were it the first of a
// character is the last of one; a byte that leads nothing is a character of
// its own unless the byte before may take it. Elsewhere a lead byte alone
// reads like the first of a character, which only the walk from the left
// tells apart.
int32_t DoubleByteCharacterBefore(uint32_t encoding, const char* bytes, int32_t length, int32_t from, int32_t q) {
  auto size = [&](int32_t at) { return at < from ? 0 : DoubleByteCharacterBytes(encoding, bytes, length, at); };
  if (q - 1 < from) return -1;
  // Three-byte characters open with a byte that is never the last of another (EUC-JP's 0x8F).
  const bool three = encoding == kEncodingEUCJP && q - 3 >= from && uint8_t(bytes[q - 3]) == 0x8F && size(q - 3) == 3;
  if (!IsDBCSLeadByteIn(encoding, uint8_t(bytes[q - 1]))) return size(q - 2) <= 1 && size(q - 3) != 3 ? q - 1 : -1;
  if (size(q - 1) == 1) return -1;
  if (three) return q - 3;
  return size(q - 2) == 2 ? q - 2 : -1;
}

// A boundary at or before byte offset of bytes [from, n) where a walk from
// the left may start: after the last byte before offset that opens no longer
// character (one that leads nothing ends a character), or in EUC-JP at a 0x8E
// or 0x8F, which starts one, found by walking back over lead bytes no further
// than a window. Where the window holds only lead bytes, the readings from
// each of its first bytes that a character may start at (two, three in
// EUC-JP) go on until they meet: one of them is the reading from the record's
// start, so where they meet is a boundary. In ordinary text they meet within a
// few characters (the last byte of one character and the first of the next
// are often no character together); where they do not by offset, the window
// doubles, up to from.
int32_t DoubleByteWalkStart(uint32_t encoding, const char* bytes, int32_t n, int32_t from, int32_t offset) {
  const bool euc = encoding == kEncodingEUCJP;
  int32_t at = offset;
  for (int32_t window = 32;; window *= 2) {
    const int32_t limit = offset - from > window ? offset - window : from;
    while (at > limit && IsDBCSLeadByteIn(encoding, uint8_t(bytes[at - 1]))) {
      --at;
      ++gBytesWalked;
      if (euc && OpensEUCJPCharacter(uint8_t(bytes[at]))) return at;
    }
    if (at > limit || at == from) return at;
    const int32_t met = ReadingsMeet(at, offset, euc ? 3 : 2, [&](int32_t, int32_t start) {
      const int32_t size = DoubleByteCharacterBytes(encoding, bytes, n, start);
      gBytesWalked += uint32_t(size);
      return start + size;
    });
    if (met >= 0) return met;
  }
}

// The character boundary at byte offset of bytes [from, n), both of them
// boundaries, or around it when the offset falls inside a character: the
// character's start (up false) or its end (up true). The walk goes from the
// nearer end, or from known, another boundary (-1 for none), when that is
// nearer. From the left: a byte that opens no longer character ends one
// (it is one, or the last of one), so the walk starts after the last such
// byte before the offset, or in EUC-JP at a 0x8E or 0x8F, which starts one.
// From the right: character by character back from n, as long as the bytes
// tell; where they cannot, from the left after all.
int32_t DoubleByteBoundary(uint32_t encoding, const char* bytes, int32_t length, int32_t from, int32_t n, int32_t offset,
                           bool up, int32_t knownBelow, int32_t knownAbove) {
  // Boundaries known inside the stretch narrow it from the side each lies on.
  const int32_t to = knownAbove >= offset && knownAbove < n ? knownAbove : n;
  if (knownBelow > from && knownBelow <= offset) from = knownBelow;
  if (to - offset < offset - from) {
    int32_t q = to, after = to;
    while (q > offset) {
      const int32_t before = DoubleByteCharacterBefore(encoding, bytes, length, from, q);
      if (before < 0) break;
      gBytesWalked += uint32_t(q - before);
      after = q;
      q = before;
    }
    if (q <= offset) return up && q < offset ? after : q;
  }
  int32_t at = DoubleByteWalkStart(encoding, bytes, n, from, offset);
  while (at < n) {
    const int32_t size = DoubleByteCharacterBytes(encoding, bytes, n, at);
    gBytesWalked += uint32_t(size);
    if (at + size > offset) return up && at < offset ? at + size : at;
    at += size;
  }
  return n;
}

// The stretch of a record's text as a string of its own: the text record
// itself when the stretch is all of it. A stretch of ISO-2022-JP text starts
// in the shift in force before it and ends back in ASCII, so it reads the
// same characters on its own.
string StretchText(const StyledTextBaseImp::RunRecord& record) {
  if (record.bytes <= 0 || !record.text) return string();
  if (record.offset == 0 && record.bytes == record.text->length) return string(record.text);
  const char* bytes = record.text->Text();
  const uint32_t encoding = record.text->encoding;
  if (encoding != kEncodingISO2022JP) return string(bytes + record.offset, uint32_t(record.bytes), encoding);
  const int32_t end = record.offset + record.bytes;
  const ShiftState before = ShiftOf(bytes, record.shift, record.offset);
  ShiftState after = before;
  for (int32_t at = record.offset; at < end;) at += ShiftUnitBytes(bytes, end, at, &after);
  gBytesWalked += uint32_t(record.bytes);
  // A stretch that opens with an escape designating its character set needs
  // no shift before it.
  const char* first = bytes + record.offset;
  const bool opensWithShift = first[0] == 0x1B && record.bytes >= 3 && (first[1] == '(' || first[1] == '$');
  std::string framed;
  if (!before.IsASCII(bytes) && !opensWithShift) framed.append(bytes + before.escape, size_t(before.escapeBytes));
  framed.append(bytes + record.offset, size_t(record.bytes));
  if (!after.IsASCII(bytes)) framed.append(kShiftToASCII, 3);
  return string(framed.data(), uint32_t(framed.size()), encoding);
}

bool FlagOf(const StyleRunObject* run, int32_t kind) {
  const uint8_t flags[] = {run->bold, run->italic, run->underline};
  return flags[kind] != 0;
}

uint32_t WordOf(const StyleRunObject* run, int32_t kind) {
  return kind == StyledTextBaseImp::kColor ? run->textColor : uint32_t(run->size);
}

bool SameText(stringStorage* a, stringStorage* b) { return a == b || string(a).Compare(string(b)) == 0; }

// The text in UTF-8 with the same characters: converted, or relabelled when
// its bytes are all ASCII in an encoding whose 7-bit text is ASCII. False when it
// cannot be: bytes of no known encoding beyond ASCII, text marked ASCII that
// holds other bytes, or a conversion that fails or is not exact (a converter
// writes "?" for what it cannot read, such as half of a surrogate pair: only
// a result that converts back to the same bytes kept the text).
bool InUTF8(const string& text, string* out) {
  const uint32_t encoding = text.Encoding();
  if (text.IsEmpty() || encoding == kEncodingUTF8) {
    *out = text;
    return true;
  }
  // Whether 7-bit text is UTF-8 already is the conversion's own rule:
  // ISO-2022-JP is 7-bit throughout and still converts.
  if (SevenBitTextIsASCII(encoding) && text.ContainsOnlyASCII()) {
    *out = string(text.CString(), uint32_t(text.Length()), kEncodingUTF8);
    return true;
  }
  if (encoding == kEncodingUnknown || encoding == kEncodingASCII) return false;
  string converted = ConvertEncoding(text, kEncodingUTF8);
  if (converted.Encoding() != kEncodingUTF8) return false;
  const string back = ConvertEncodingUncached(converted, encoding);
  if (back.Encoding() != encoding || back.Length() != text.Length() ||
      std::memcmp(back.CString(), text.CString(), size_t(text.Length())) != 0)
    return false;
  *out = converted;
  return true;
}

// Whether ISO-2022-JP text ends in a shift other than its initial one: its
// last escape sequence is not the one back to ASCII (or is the final byte of
// another, malformed one). Text ending so reads anything joined after it in
// that shift.
bool EndsInAShift(const string& text) {
  const char* bytes = text.CString();
  int32_t at = text.Length();
  while (at > 0 && bytes[at - 1] != 0x1B) --at;
  if (at == 0) return false;
  const int32_t escape = at - 1;
  int32_t before = escape;
  while (before > 0 && bytes[before - 1] >= 0x20 && bytes[before - 1] <= 0x2F) --before;
  if (before > 0 && bytes[before - 1] == 0x1B) return true;
  return text.Length() - escape < 3 || std::memcmp(bytes + escape, kShiftToASCII, 3) != 0;
}

// Appends the text of a run joining the one being built: in their encoding
// when both share it, otherwise both in UTF-8. False, with the joined text as
// it was, when one of them cannot be written in UTF-8 unchanged: a join never
// changes the text, so such runs stay apart.
bool AppendJoined(string& joined, const string& text) {
  if (text.IsEmpty()) return true;
  if (joined.IsEmpty()) {
    joined = text;
    return true;
  }
  if (joined.Encoding() == text.Encoding()) {
    // ISO-2022-JP text starts in ASCII unless it shifts at once: after text
    // left in another shift it goes back to ASCII first.
    if (text.Encoding() == kEncodingISO2022JP && text.CString()[0] != 0x1B && EndsInAShift(joined))
      joined += string(kShiftToASCII, 3, kEncodingISO2022JP);
    joined += text;
    return true;
  }
  string tail;
  if (!InUTF8(text, &tail)) return false;
  if (joined.Encoding() != kEncodingUTF8) {
    string head;
    if (!InUTF8(joined, &head)) return false;
    joined = head;
  }
  joined += tail;
  return true;
}

}  // namespace

RuntimeObject* CopyRunStyle(const RuntimeObject* sourceObject, int line, const char* failure) {
  const StyleRunObject* source = reinterpret_cast<const StyleRunObject*>(sourceObject);
  RuntimeObject* copyObject = NewStyleRun();
  if (!copyObject) {
    ReportFailedAssertion(kSource, line, failure);
    return nullptr;
  }
  StyleRunObject* copy = AsStyleRun(copyObject);
  copy->bold = source->bold;
  copy->italic = source->italic;
  copy->underline = source->underline;
  copy->textColor = source->textColor;
  copy->size = source->size;
  copy->font = source->font;
  stringStorage::AddReference(copy->font);
  return copyObject;
}

bool SameStyle(const RuntimeObject* aObject, const RuntimeObject* bObject) {
  const StyleRunObject* a = reinterpret_cast<const StyleRunObject*>(aObject);
  const StyleRunObject* b = reinterpret_cast<const StyleRunObject*>(bObject);
  return (a->bold != 0) == (b->bold != 0) && (a->italic != 0) == (b->italic != 0) &&
         (a->underline != 0) == (b->underline != 0) && a->size == b->size && a->textColor == b->textColor &&
         SameText(a->font, b->font);
}

StyledTextBaseImp::StyledTextBaseImp() {
  RuntimeObject* run = NewStyleRun();
  if (!run) {
    ReportFailedAssertion(kSource, 61, "newSrd");
    return;
  }
  mRecords.Append({run, 0, 0, 0});
}

StyledTextBaseImp::~StyledTextBaseImp() {
  for (KnownCuts& known : mKnown) stringStorage::RemoveReference(known.text);
  for (uint32_t i = mRecords.size(); i-- > 0;) {
    RuntimeUnlockObject(mRecords[i].run);
    stringStorage::RemoveReference(mRecords[i].text);
  }
}

string StyledTextBaseImp::RecordText(uint32_t index) const {
  return index < mRecords.size() ? StretchText(mRecords[index]) : string();
}

string StyledTextBaseImp::Text() {
  Normalize();
  string text;
  const uint32_t count = mRecords.size();
  for (uint32_t i = 0; i < count;) {
    RunRecord chain = mRecords[i];
    uint32_t k = i + 1;
    while (chain.text && k < count && mRecords[k].text == chain.text &&
           mRecords[k].offset == chain.offset + chain.bytes)
      chain.bytes += mRecords[k++].bytes;
    // A text left in another shift goes back to ASCII before one that starts in ASCII.
    const string piece = StretchText(chain);
    if (text.Encoding() != kEncodingISO2022JP || piece.Encoding() != kEncodingISO2022JP || !AppendJoined(text, piece))
      text += piece;
    i = k;
  }
  return text;
}

uint64_t StyledTextBaseImp::BytesWalked() { return gBytesWalked; }
uint64_t StyledTextBaseImp::RecordsNormalised() { return gRecordsNormalised; }

int32_t StyledTextBaseImp::TextLength() const {
  if (mRecords.size() == 0) return 0;
  const RunRecord& last = mRecords.Last();
  return last.start + last.length;
}

BoundaryTable& StyledTextBaseImp::CutsOf(stringStorage* text, uint32_t encoding) {
  for (KnownCuts& known : mKnown)
    if (known.text == text && known.encoding == encoding) return known.table;
  KnownCuts& known = mKnown[mNextKnown];
  mNextKnown = (mNextKnown + 1) % kKeptTexts;
  stringStorage::AddReference(text);
  stringStorage::RemoveReference(known.text);
  known.text = text;
  known.encoding = encoding;
  known.table = BoundaryTable();
  return known.table;
}

void StyledTextBaseImp::RestartFrom(int32_t index, int32_t start) {
  mRecords.VisitFrom(uint32_t(index), [&start](RunRecord& record) {
    record.start = start;
    start += record.length;
  });
}

// The changed ranges from the last to the first, so that what one pass
// removes leaves the indexes of the earlier ranges as they were. A record of
// a range may join the neighbour just outside it, which is why each pass
// takes one record more on either side; records outside every range were
// normal neighbours already.
void StyledTextBaseImp::Normalize() {
  if (mChanged.Empty() && !mFramesPending) return;
  const std::vector<ChangedRecords::Range> ranges = mChanged.Take();
  bool recounted = false;
  uint32_t restart = UINT32_MAX;
  for (size_t k = ranges.size(); k-- > 0;) {
    const uint32_t count = mRecords.size();
    uint32_t first = ranges[k].first ? ranges[k].first - 1 : 0;
    if (first >= count) continue;
    recounted |= NormalizeRecords(&first, std::min(ranges[k].last + 1, count - 1));
    restart = std::min(restart, first);
  }
  if (mFramesPending && mHadShiftedText) {
    mFramesPending = false;
    const uint32_t framed = FrameShiftedStretches();
    if (framed < mRecords.size()) {
      recounted = true;
      restart = std::min(restart, framed);
    }
  }
  // A length counted again moves the starts after it; nothing before the
  // first record any pass reached has moved (a pass changes records only from
  // its first on).
  if (recounted) {
    if (restart < mRecords.size()) RestartFrom(int32_t(restart), mRecords[restart].start);
    TextChanged();
  }
}

// A chain of records whose stretches follow each other in one shifted text
// reads in Text as its bytes are only when it starts and ends in the text's
// initial shift (or at the text's own ends), and, ending the text in another
// shift, when no shifted text that starts in ASCII follows it. Any other
// chain is framed there: each of its records then takes its own framed
// stretch, and a text left in another shift takes the shift back to ASCII.
uint32_t StyledTextBaseImp::FrameShiftedStretches() {
  uint32_t changed = mRecords.size();
  auto own = [&](uint32_t index, bool closeShift) {
    RunRecord& record = mRecords[index];
    string text = StretchText(record);
    if (closeShift && EndsInAShift(text)) text += string(kShiftToASCII, 3, kEncodingISO2022JP);
    stringStorage::RemoveReference(record.text);
    record.text = text.ExtractStringStorage();
    record.offset = 0;
    record.shift = -1;
    record.bytes = stringStorage::Length(record.text);
    const int32_t characters = CharacterCount(record.text);
    if (characters != record.length) {
      record.length = characters;
      changed = std::min(changed, index);
    }
  };
  for (uint32_t i = 0; i < mRecords.size();) {
    ++gRecordsNormalised;
    const RunRecord& first = mRecords[i];
    if (!first.text || first.bytes == 0 || stringStorage::Encoding(first.text) != kEncodingISO2022JP) {
      ++i;
      continue;
    }
    RunRecord chain = first;
    uint32_t k = i + 1;
    while (k < mRecords.size() && mRecords[k].text == chain.text && mRecords[k].offset == chain.offset + chain.bytes) {
      ++gRecordsNormalised;
      chain.bytes += mRecords[k++].bytes;
    }
    if (StretchText(chain).Length() != chain.bytes) {
      for (uint32_t j = i; j < k; ++j)
        if (mRecords[j].bytes > 0) own(j, false);
      i = k;
      continue;
    }
    uint32_t next = k;
    while (next < mRecords.size() && mRecords[next].bytes == 0) ++next;
    const bool endsText = chain.offset + chain.bytes == stringStorage::Length(chain.text);
    if (endsText && next < mRecords.size() && stringStorage::Encoding(mRecords[next].text) == kEncodingISO2022JP &&
        stringStorage::CString(mRecords[next].text)[mRecords[next].offset] != 0x1B &&
        EndsInAShift(string(chain.text))) {
      // The last record of the chain takes the shift back; what is left of
      // the chain is looked at again.
      uint32_t last = k - 1;
      while (mRecords[last].bytes == 0) --last;
      own(last, true);
      continue;
    }
    i = k;
  }
  return changed;
}

// Where a pass that reaches record index starts: the run before it when that
// one has its style. Runs of one style are kept apart only when one of their
// texts cannot be written in UTF-8 exactly; a run grows only by joining text
// of its own encoding, and then joins the run before it only when it was the
// one that could not be written and now can (the halves of a surrogate pair
// meeting). What they make is UTF-8, and the run before them was kept apart
// from a convertible text, so it cannot be written and still cannot join.
uint32_t StyledTextBaseImp::FirstOfStyle(uint32_t index) const {
  return index > 0 && SameStyle(mRecords[index - 1].run, mRecords[index].run) ? index - 1 : index;
}

// One pass: each record is compared with the last one kept. An empty kept
// record is dropped when another follows it; a record of the same style as the
// kept one joins it (the kept one's alignment stays) unless their texts cannot
// be joined unchanged. Neighbouring stretches of one text join by widening;
// others are collected into one new text, built once, whose characters are
// counted again.
//
// Runs of one style kept apart are taken in whole at either end of the pass:
// a join can make a text that joins the run kept before it after all (the
// halves of a surrogate pair meeting), so a run that grew is tried against
// the one before it again. When the pass drops the first record it was given,
// the records before it are taken in the same way.
bool StyledTextBaseImp::NormalizeRecords(uint32_t* firstIndex, uint32_t last) {
  uint32_t first = FirstOfStyle(*firstIndex);
  const uint32_t count = mRecords.size();
  std::vector<RunRecord> kept;
  kept.reserve(last - first + 1);
  string merged;
  bool merging = false;
  bool recounted = false;
  auto recount = [&](RunRecord& into) {
    const int32_t characters = CharacterCount(into.text);
    if (characters != into.length) {
      into.length = characters;
      recounted = true;
    }
  };
  auto finishMerge = [&]() {
    if (merging) {
      RunRecord& into = kept.back();
      stringStorage::RemoveReference(into.text);
      into.text = merged.ExtractStringStorage();
      into.offset = 0;
      into.shift = -1;
      into.bytes = merged.Length();
      recount(into);
    }
    merged = string();
    merging = false;
  };
  auto release = [](RunRecord& record) {
    RuntimeUnlockObject(record.run);
    stringStorage::RemoveReference(record.text);
  };
  // The last kept run grew: it joins the one before it when that one has its
  // style and their texts now join.
  auto joinBack = [&]() {
    while (kept.size() >= 2 && SameStyle(kept[kept.size() - 2].run, kept.back().run)) {
      finishMerge();
      RunRecord& into = kept[kept.size() - 2];
      string both = StretchText(into);
      if (!AppendJoined(both, StretchText(kept.back()))) return;
      mFramesPending = true;
      stringStorage::RemoveReference(into.text);
      into.length += kept.back().length;
      into.text = both.ExtractStringStorage();
      into.offset = 0;
      into.shift = -1;
      into.bytes = stringStorage::Length(into.text);
      recount(into);
      release(kept.back());
      kept.pop_back();
    }
  };
  // Past the last record the pass goes on while the run kept last is empty or
  // grew there: a record kept as it was is in normal form with those after it.
  bool grew = false;
  uint32_t i = first;
  for (; i < count && (i <= last || (!kept.empty() && (kept.back().length == 0 ||
                                                        (grew && SameStyle(kept.back().run, mRecords[i].run)))));
       ++i) {
    ++gRecordsNormalised;
    RunRecord record = mRecords[i];
    while (!kept.empty() && kept.back().length == 0) {
      mFramesPending = true;
      merging = false;
      merged = string();
      release(kept.back());
      kept.pop_back();
      if (kept.empty() && first > 0) {
        const uint32_t from = FirstOfStyle(first - 1);
        for (uint32_t k = from; k < first; ++k) kept.push_back(mRecords[k]);
        gRecordsNormalised += first - from;
        first = from;
      }
    }
    if (!kept.empty() && SameStyle(kept.back().run, record.run)) {
      RunRecord& into = kept.back();
      bool joins = true;
      // Only a stretch joined to the one before it in the same text leaves
      // the stretches of every text as they were.
      bool stretchesKept = false;
      if (record.bytes == 0) {
      } else if (merging) {
        joins = AppendJoined(merged, StretchText(record));
      } else if (into.bytes == 0) {
        std::swap(into.text, record.text);
        into.offset = record.offset;
        into.shift = record.shift;
        into.bytes = record.bytes;
      } else if (into.text == record.text && into.offset + into.bytes == record.offset) {
        into.bytes += record.bytes;
        stretchesKept = true;
      } else {
        string both = StretchText(into);
        joins = merging = AppendJoined(both, StretchText(record));
        if (joins) merged = both;
      }
      if (joins) {
        if (!stretchesKept) mFramesPending = true;
        into.length += record.length;
        release(record);
        joinBack();
        grew = true;
        continue;
      }
    }
    finishMerge();
    kept.push_back(record);
    grew = false;
  }
  finishMerge();
  for (uint32_t k = 0; k < kept.size(); ++k) mRecords[first + k] = kept[k];
  mRecords.RemoveRange(first + uint32_t(kept.size()), i - first - uint32_t(kept.size()));
  *firstIndex = first;
  return recounted;
}

// A start on the boundary between two runs selects the later one unless the
// whole range ends there; a range past the last run answers the record count.
// As a walk from the first record: the start's record is the last one with
// s <= start <= s + l met before the walk stops, the end's the first one with
// s <= end <= s + l, and the walk stops at the end's. The records are ordered
// and contiguous, so both are found by binary search.
StyledTextBaseImp::RunRange StyledTextBaseImp::FindRunRange(int32_t start, int32_t length) const {
  if (start < 0 || length < 0) return {0, -1};
  int64_t end = int64_t(start) + length;
  int32_t count = int32_t(mRecords.size());
  // endIndex: the first record ending at or after the end (count when none).
  // startIndex: the last record starting at or before the start. The records
  // at and after the one found last are tried first: changes made in reading
  // order find theirs there without a search.
  int32_t endIndex = -1, startIndex = -1;
  for (int32_t h = mHint; h < count && h <= mHint + 1 && (endIndex < 0 || startIndex < 0); ++h) {
    const RunRecord& r = mRecords[uint32_t(h)];
    const int64_t rEnd = int64_t(r.start) + r.length;
    // Records before h end at its start, those after it start at its end.
    if (endIndex < 0 && (h == 0 || r.start < end) && end <= rEnd) endIndex = h;
    if (startIndex < 0 && r.start <= start && start < rEnd) startIndex = h;
  }
  if (endIndex < 0)
    endIndex = int32_t(
        mRecords.PartitionPoint([end](const RunRecord& r) { return int64_t(r.start) + r.length < end; }));
  if (count == 0 || start > TextLength()) return {0, endIndex};
  if (startIndex < 0 && endIndex < count) {
    // A range within one record: the next record starts where it ends, past
    // the start.
    const RunRecord& r = mRecords[uint32_t(endIndex)];
    if (r.start <= start && start < int64_t(r.start) + r.length) startIndex = endIndex;
  }
  if (startIndex < 0)
    startIndex = int32_t(mRecords.PartitionPoint([start](const RunRecord& r) { return r.start <= start; })) - 1;
  mHint = startIndex;
  return {endIndex < count && endIndex < startIndex ? endIndex : startIndex, endIndex};
}

// The range is clamped to the text first: a change never makes a run whose
// length differs from its text's, and one that covers no character of the text
// changes nothing. Only an empty range asked for as such marks a position.
void StyledTextBaseImp::SetAttribute(AttributeKind kind, int32_t start, int32_t length, const Value& value) {
  if (kind < kBold || kind > kSize) {
    ReportFailedAssertion(kSource, 236, "0", "Trying to set a range with an unknown attribute.");
    return;
  }
  if (start < 0 || length < 0) return;
  int32_t total = TextLength();
  if (start > total) return;
  if (length > total - start) {
    length = total - start;
    if (length == 0) return;  // nothing of the text was asked for
  }
  RunRange range = FindRunRange(start, length);
  int32_t end = start + length;
  for (int32_t i = range.first; i <= range.last && i < int32_t(mRecords.size()); ++i) {
    RunRecord record = mRecords[uint32_t(i)];
    StyleRunObject* run = AsStyleRun(record.run);
    bool has = false;
    switch (kind) {
      case kBold:
      case kItalic:
      case kUnderline: has = FlagOf(run, kind) == value.flag; break;
      case kColor:
      case kSize: has = WordOf(run, kind) == value.word; break;
      default: has = SameText(run->font, value.text.Storage()); break;
    }
    if (has) continue;
    // Its pieces stay stretches of its text that follow each other, which
    // frame as the record did: only a join of texts (NormalizeRecords) asks
    // for the stretches to be framed again.
    mChanged.Mark(uint32_t(i), uint32_t(i));
    int32_t cutLeft = record.start < start ? start - record.start : 0;
    int32_t cutRight = end < record.start + record.length ? record.start + record.length - end : 0;
    // The shift in force where the middle and the right piece start.
    int32_t middleShift = -1, rightShift = -1;
    const uint32_t encoding = stringStorage::Encoding(record.text);
    if ((cutLeft || cutRight) && record.length == record.bytes &&
        (encoding == kEncodingISO2022JP || HasDBCSLeadBytes(encoding))) {
      // Cut between characters (and escape sequences) only: the change takes
      // the whole of every one the range touches. An empty range marks one
      // position, the boundary at or before it, where both cuts fall.
      const char* bytes = stringStorage::CString(record.text);
      const int32_t textBytes = stringStorage::Length(record.text);
      const int32_t from = record.offset, n = record.offset + record.bytes;
      BoundaryTable& cuts = CutsOf(record.text, encoding);
      int32_t left, right;
      if (encoding == kEncodingISO2022JP) {
        // Each cut is walked from the nearer boundary whose shift is known:
        // the record's start, the left cut for the right one, or the
        // record's end when the next record goes on in this text.
        Boundary last{-1, ShiftState()};
        if (uint32_t(i) + 1 < mRecords.size()) {
          const RunRecord& next = mRecords[uint32_t(i) + 1];
          if (next.text == record.text && next.offset == n) last = {n, ShiftOf(bytes, next.shift, n)};
        }
        // The cuts found in this text nearest the offset narrow the walk.
        auto find = [&](Boundary known, int32_t offset, bool up) {
          KnownBoundary below = cuts.AtOrBefore(offset), above;
          Boundary after = last;
          if (cuts.AtOrAfter(offset, &above) && above.offset <= n && (after.at < 0 || above.offset < after.at))
            after = {above.offset, ShiftOf(bytes, above.shift, above.offset)};
          if (below.offset > known.at) known = {below.offset, ShiftOf(bytes, below.shift, below.offset)};
          if (after.at >= 0 && after.at - offset < offset - known.at) {
            const Boundary back = ShiftBoundaryBack(bytes, textBytes, known.at, after, offset, up);
            if (back.at >= 0) return back;
          }
          Boundary found{0, known.state};
          found.at = ShiftBoundary(bytes, n, WalkStart(bytes, n, known.at, offset), offset, up, &found.state, &cuts);
          return found;
        };
        const Boundary leftCut = find({from, ShiftOf(bytes, record.shift, from)}, from + cutLeft, false);
        const Boundary rightCut = length == 0 ? leftCut : find(leftCut, n - cutRight, true);
        left = leftCut.at;
        right = rightCut.at;
        middleShift = leftCut.state.escape;
        rightShift = rightCut.state.escape;
      } else {
        auto find = [&](int32_t start, int32_t offset, bool up) {
          KnownBoundary above;
          const bool any = cuts.AtOrAfter(offset, &above);
          return DoubleByteBoundary(encoding, bytes, textBytes, start, n, offset, up, cuts.AtOrBefore(offset).offset,
                                    any ? above.offset : -1);
        };
        left = find(from, from + cutLeft, false);
        right = length == 0 ? left : find(left, n - cutRight, true);
      }
      cutLeft = left - from;
      cutRight = n - right;
      KnownBoundary noted;
      noted.offset = left;
      noted.shift = middleShift;
      cuts.Keep(noted);
      noted.offset = right;
      noted.shift = rightShift;
      cuts.Keep(noted);
    }
    const int32_t rightStart = record.start + record.length - cutRight;
    // Pieces of a split share the style object they had; the record changed
    // gets one of its own first.
    if (cutLeft || cutRight || record.run->refCount > 1) {
      RuntimeObject* own = CopyRunStyle(record.run, cutRight ? 118 : 104, cutRight ? "rightSrd" : "leftSrd");
      if (!own) continue;
      run = AsStyleRun(own);
      if (cutLeft || cutRight) {
        // The pieces outside the range keep the style as it was, alignment
        // included, and their stretches of the same text. The first piece
        // takes the record's place and the others go in after it in one
        // insert.
        int32_t middle = record.length - cutLeft - cutRight;
        const Cuts cuts = FindCuts(stringStorage::CString(record.text) + record.offset, record.bytes,
                                   stringStorage::Encoding(record.text), record.length, cutLeft, cutRight);
        const int32_t leftBytes = cuts.left, middleEnd = cuts.right;
        RunRecord pieces[3];
        uint32_t count = 0;
        if (cutLeft) {
          RuntimeLockObject(record.run);
          pieces[count++] = {record.run,  record.start,  cutLeft,  record.alignment,
                             record.text, record.offset, leftBytes, record.shift};
        }
        pieces[count++] = {own,         record.start + cutLeft,    middle,   record.alignment,
                           record.text, record.offset + leftBytes, middleEnd - leftBytes,
                           cutLeft ? middleShift : record.shift};
        if (cutRight) {
          RuntimeLockObject(record.run);
          pieces[count++] = {record.run,  rightStart,                cutRight, record.alignment,
                             record.text, record.offset + middleEnd, record.bytes - middleEnd,
                             rightShift};
        }
        for (uint32_t k = 1; k < count; ++k) stringStorage::AddReference(record.text);
        mRecords[uint32_t(i)] = pieces[0];
        mRecords.InsertAt(uint32_t(i) + 1, pieces + 1, count - 1);
        mChanged.Inserted(uint32_t(i) + 1, count - 1);
        mChanged.Mark(uint32_t(i), uint32_t(i) + count - 1);
        // On to the last piece: a right one lies past the range.
        i += int32_t(count) - 1;
        range.last += int32_t(count) - 1;
      } else {
        mRecords[uint32_t(i)].run = own;
      }
      RuntimeUnlockObject(record.run);  // the record's hold went to its own copy
    }
    switch (kind) {
      case kBold: run->bold = value.flag; break;
      case kItalic: run->italic = value.flag; break;
      case kUnderline: run->underline = value.flag; break;
      case kColor: run->textColor = value.word; break;
      case kSize: run->size = int32_t(value.word); break;
      default: {
        stringStorage* old = run->font;
        run->font = value.text.ExtractStringStorage();
        stringStorage::RemoveReference(old);
      }
    }
  }
}

void StyledTextBaseImp::SetStyleBold(int32_t start, int32_t length, uint8_t flag) {
  SetAttribute(kBold, start, length, {flag != 0, 0, string()});
}
void StyledTextBaseImp::SetStyleItalic(int32_t start, int32_t length, uint8_t flag) {
  SetAttribute(kItalic, start, length, {flag != 0, 0, string()});
}
void StyledTextBaseImp::SetStyleUnderline(int32_t start, int32_t length, uint8_t flag) {
  SetAttribute(kUnderline, start, length, {flag != 0, 0, string()});
}
void StyledTextBaseImp::SetStyleFont(int32_t start, int32_t length, const string& name) {
  SetAttribute(kFont, start, length, {false, 0, name});
}
void StyledTextBaseImp::SetStyleSize(int32_t start, int32_t length, int32_t size) {
  SetAttribute(kSize, start, length, {false, uint32_t(size), string()});
}
void StyledTextBaseImp::SetStyleColor(int32_t start, int32_t length, uint32_t color) {
  SetAttribute(kColor, start, length, {false, color, string()});
}

StyledTextBaseImp::RunRange StyledTextBaseImp::ReadRange(int32_t start, int32_t length) {
  Normalize();
  RunRange range = FindRunRange(start, length);
  if (range.last >= int32_t(mRecords.size())) range.last = int32_t(mRecords.size()) - 1;
  return range;
}

bool StyledTextBaseImp::ReadBoolean(AttributeKind kind, int32_t start, int32_t length, uint8_t* mixed) {
  if (mixed) *mixed = 1;
  if (kind > kUnderline) {
    ReportFailedAssertion(kSource, 301, "0", "Trying to get a boolean range on a non-boolean attribute");
    return false;
  }
  RunRange range = ReadRange(start, length);
  bool value = false;
  for (int32_t i = range.first; i <= range.last; ++i) {
    bool v = FlagOf(AsStyleRun(mRecords[uint32_t(i)].run), kind);
    if (i > range.first && v != value) return true;
    value = v;
  }
  if (mixed) *mixed = 0;
  return value;
}

uint32_t StyledTextBaseImp::ReadWord(AttributeKind kind, int32_t start, int32_t length, uint8_t* mixed) {
  if (mixed) *mixed = 1;
  if (kind != kColor && kind != kSize) {
    ReportFailedAssertion(kSource, 331, "0", "Trying to get a UInt32 range on a non-UInt32 attribute");
    return 0;
  }
  RunRange range = ReadRange(start, length);
  uint32_t value = 0;
  for (int32_t i = range.first; i <= range.last; ++i) {
    uint32_t v = WordOf(AsStyleRun(mRecords[uint32_t(i)].run), kind);
    if (i > range.first && v != value) return 0xFFFFFFFFu;
    value = v;
  }
  if (mixed) *mixed = 0;
  return value;
}

string StyledTextBaseImp::ReadString(AttributeKind kind, int32_t start, int32_t length, uint8_t* mixed) {
  if (mixed) *mixed = 1;
  if (kind != kFont && kind != kText) {
    ReportFailedAssertion(kSource, 361, "0", "Trying to get a string range on a non-string attribute");
    return string();
  }
  RunRange range = ReadRange(start, length);
  if (range.first > range.last) {
    if (mixed) *mixed = 0;
    return string();
  }
  auto valueOf = [&](int32_t i) {
    const RunRecord& record = mRecords[uint32_t(i)];
    return kind == kFont ? string(AsStyleRun(record.run)->font) : StretchText(record);
  };
  string first = valueOf(range.first);
  for (int32_t i = range.first + 1; i <= range.last; ++i) {
    if (!SameText(first.Storage(), valueOf(i).Storage())) return string();
  }
  if (mixed) *mixed = 0;
  return first;
}

bool StyledTextBaseImp::GetStyleBold(int32_t start, int32_t length, uint8_t* mixed) {
  return ReadBoolean(kBold, start, length, mixed);
}
bool StyledTextBaseImp::GetStyleItalic(int32_t start, int32_t length, uint8_t* mixed) {
  return ReadBoolean(kItalic, start, length, mixed);
}
bool StyledTextBaseImp::GetStyleUnderline(int32_t start, int32_t length, uint8_t* mixed) {
  return ReadBoolean(kUnderline, start, length, mixed);
}
string StyledTextBaseImp::GetStyleFont(int32_t start, int32_t length, uint8_t* mixed) {
  return ReadString(kFont, start, length, mixed);
}
int32_t StyledTextBaseImp::GetStyleSize(int32_t start, int32_t length, uint8_t* mixed) {
  return int32_t(ReadWord(kSize, start, length, mixed));
}
uint32_t StyledTextBaseImp::GetStyleColor(int32_t start, int32_t length, uint8_t* mixed) {
  return ReadWord(kColor, start, length, mixed);
}

int32_t StyledTextBaseImp::GetRunCount() {
  Normalize();
  return int32_t(mRecords.size());
}

RuntimeObject* StyledTextBaseImp::GetRun(int32_t index) {
  Normalize();
  if (index < 0 || index >= int32_t(mRecords.size())) {
    RaiseOutOfBoundsException();
    return nullptr;
  }
  const RunRecord& record = mRecords[uint32_t(index)];
  RuntimeObject* copy = CopyRunStyle(record.run, 104, "newSrd");
  if (copy) AsStyleRun(copy)->text = StretchText(record).ExtractStringStorage();
  return copy;
}

// The record of a run given to the store: a copy of its style, and its text
// shared (texts are never changed in place while shared).
StyledTextBaseImp::RunRecord StyledTextBaseImp::RecordOf(RuntimeObject* run, int32_t start) {
  RuntimeObject* copy = CopyRunStyle(run, 104, "newSrd");
  if (!copy) return RunRecord();
  stringStorage* text = AsStyleRun(run)->text;
  stringStorage::AddReference(text);
  mHadShiftedText = mHadShiftedText || stringStorage::Encoding(text) == kEncodingISO2022JP;
  return {copy, start, CharacterCount(text), 0, text, 0, stringStorage::Length(text)};
}

// Indexes count the runs as the application sees them, so the records are
// normalised first. An index below 0 inserts first, one past the records appends.
void StyledTextBaseImp::InsertRun(RuntimeObject* run, int32_t index) {
  if (!run) {
    ReportFailedAssertion(kSource, 512, "sr");
    return;
  }
  Normalize();
  int32_t count = int32_t(mRecords.size());
  if (index < 0) index = 0;
  if (index > count) index = count;
  RunRecord record = RecordOf(run, index < count ? mRecords[uint32_t(index)].start : TextLength());
  if (!record.run) return;
  mRecords.InsertAt(uint32_t(index), record);
  mFramesPending = true;
  RestartFrom(index + 1, record.start + record.length);
  mChanged.Inserted(uint32_t(index), 1);
  mChanged.Mark(uint32_t(index), uint32_t(index));
  TextChanged();
}

void StyledTextBaseImp::AppendRun(RuntimeObject* run) {
  if (!run) {
    ReportFailedAssertion(kSource, 540, "sr");
    return;
  }
  RunRecord record = RecordOf(run, TextLength());
  if (!record.run) return;
  mRecords.Append(record);
  mFramesPending = true;
  mChanged.Mark(mRecords.size() - 1, mRecords.size() - 1);
  TextChanged();
}

void StyledTextBaseImp::RemoveRun(int32_t index) {
  Normalize();
  int32_t count = int32_t(mRecords.size());
  if (index < 0 || index >= count) {
    RaiseOutOfBoundsException();
    return;
  }
  RunRecord record = mRecords[uint32_t(index)];
  mRecords.RemoveAt(uint32_t(index));
  mFramesPending = true;
  RuntimeUnlockObject(record.run);
  stringStorage::RemoveReference(record.text);
  RestartFrom(index, record.start);
  // Only a removal between two runs makes new neighbours: clearing a text from
  // its end stays normal and so never normalises again.
  if (index > 0 && index < count - 1) mChanged.Mark(uint32_t(index) - 1, uint32_t(index));
  TextChanged();
}

RuntimeObject* StyledTextBaseImp::GetRunRange(int32_t index) {
  Normalize();
  if (index < 0 || index >= int32_t(mRecords.size())) {
    RaiseOutOfBoundsException();
    return nullptr;
  }
  const RunRecord& record = mRecords[uint32_t(index)];
  RuntimeObject* range = NewRange(record.start, record.length);
  if (!range) ReportFailedAssertion(kSource, 601, "td");
  return range;
}

int32_t StyledTextBaseImp::GetParagraphAlignment(int32_t start, int32_t length) {
  Normalize();
  if (mRecords.size() == 0) return 0;
  return mRecords[uint32_t(FindRunRange(start, length).first)].alignment;
}

void StyledTextBaseImp::SetParagraphAlignment(int32_t start, int32_t length, int32_t alignment) {
  RunRange range = ReadRange(start, length);
  for (int32_t i = range.first; i <= range.last; ++i) mRecords[uint32_t(i)].alignment = alignment;
}
