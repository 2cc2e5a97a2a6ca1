// The string functions on the cases that pin their rules: 1-based positions and
// out-of-range arguments, case-blind text search against exact byte search,
// UTF-16 text, the long byte search, fields and Split and Join, SplitString.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "runtime/arrays/RuntimeArray.h"
#include "runtime/strings/RuntimeStringFoundation.h"
#include "runtime/text/Fields.h"
#include "runtime/text/SearchReplace.h"
#include "runtime/text/Substrings.h"
#include "runtime/text/TextSearch.h"
#include "support/AlertCapture.h"

namespace {

string A(const char* text) { return string(text); }
// The length comes from strlen, so a text with an embedded NUL can't be built this way.
string U8(const char* text) { return string(text, uint32_t(strlen(text)), kEncodingUTF8); }
// UTF-16 in the machine's order from ASCII text.
string U16(const char* text) {
  // Widens each char to one 16-bit unit, which is correct for ASCII alone: a byte above 0x7F would
  // not become the code point it belongs to.
  std::vector<uint16_t> units(text, text + strlen(text));
  // The constructor takes a length in bytes, hence twice the number of units: "abc" is 6 bytes.
  return string(reinterpret_cast<const char*>(units.data()), uint32_t(2 * units.size()), kEncodingUTF16);
}

// Takes over the caller's reference and releases it after copying. Anything else to be checked on
// the record, such as its encoding, has to be read before this call.
std::string Bytes(stringStorage* s) {
  std::string out(stringStorage::CString(s), size_t(stringStorage::Length(s)));
  RuntimeUnlockString(s);
  return out;
}

struct InStrCase {
  const char* why;
  int32_t start;
  // Held by value, so the Storage() pointers taken in the loop stay valid for the whole case.
  string source, find;
  int32_t text, bytes;  // StringInStr, StringInStrB
};

TEST(InStr, TextFormIsCaseBlindAndByteFormExact) {
  // In "\xC3\xA9 x" the first character has two bytes, so x is character 3 but byte 4. In the
  // UTF-16 row the text search from unit 2 finds "AB" at unit 3, while the exact byte search finds
  // nothing from byte 2 on, because the lower-case "ab" begins at byte 1.
  const InStrCase cases[] = {
      {"case-blind", 1, A("Hello"), A("LL"), 3, 0},
      {"empty find answers the start", 5, A("abc"), A(""), 5, 5},
      {"empty source and find", 1, A(""), A(""), 0, 0},
      {"negative start with empty find", -3, A("abc"), A(""), -3, -3},
      {"start 0 searches from the first", 0, A("abc"), A("a"), 1, 1},
      {"negative start searches from the first", -7, A("abc"), A("a"), 1, 1},
      {"start past the end", 9, A("abc"), A("c"), 0, 0},
      {"characters in UTF-8", 1, U8("\xC3\xA9 x"), A("x"), 3, 4},
      {"UTF-8 source, ASCII find", 2, U8("\xC3\xA9xX"), A("x"), 2, 3},
      {"UTF-8 case pair", 1, U8("a\xC3\x89"), U8("\xC3\xA9"), 2, 0},
      {"UTF-16 counts units", 2, U16("abAB"), U16("ab"), 3, 0},
  };
  // Three functions share the text answer and two the byte answer. The StringExtends pair takes
  // the source before the start, the others the start first.
  for (const InStrCase& c : cases) {
    EXPECT_EQ(StringInStr(c.start, c.source.Storage(), c.find.Storage()), c.text) << c.why;
    EXPECT_EQ(StringExtendsInStr(c.source.Storage(), c.start, c.find.Storage()), c.text) << c.why;
    EXPECT_EQ(StringDBCSInStr(c.start, c.source.Storage(), c.find.Storage()), c.text) << c.why;
    EXPECT_EQ(StringInStrB(c.start, c.source.Storage(), c.find.Storage()), c.bytes) << c.why;
    EXPECT_EQ(StringExtendsInStrB(c.source.Storage(), c.start, c.find.Storage()), c.bytes) << c.why;
  }
  // With true as the last argument the position counts bytes, so the two-byte character moves x
  // from 3 to 4.
  EXPECT_EQ(InStrCore(1, U8("\xC3\xA9 x"), A("x"), true), 4);
  // InStrIndex works from 0 on both sides: the start is an index, and so is the answer, with -1
  // for no match.
  EXPECT_EQ(InStrIndex(0, A("abc"), A("c"), false), 2);
  EXPECT_EQ(InStrIndex(0, A("abc"), A("d"), false), -1);
}

TEST(Slices, OutOfRangeArgumentsAndSharedRecords) {
  string abc = A("abcdef");
  // Position 0 lies before the text and uses up one of the three characters, so two remain.
  EXPECT_EQ(Bytes(StringDBCSMid3(abc.Storage(), 0, 3)), "ab");
  // An empty slice is the null pointer, not a record of length 0.
  EXPECT_EQ(StringDBCSMid3(abc.Storage(), 2, 0), nullptr);
  EXPECT_EQ(Bytes(StringDBCSMid2(abc.Storage(), -4)), "abcdef");
  // The extreme values would overflow 32-bit sums of start and length. Here the range ends before
  // the first byte; in the next line it begins far past the last one.
  EXPECT_EQ(Bytes(StringMid3(abc.Storage(), INT32_MIN, INT32_MAX)), "");
  EXPECT_EQ(Bytes(StringMid3(abc.Storage(), INT32_MAX, INT32_MAX)), "");
  EXPECT_EQ(Bytes(StringMid2(abc.Storage(), INT32_MIN)), "abcdef");
  string text = U8("a\xC3\xA9\xE2\x82\xAC");
  // Ten characters are asked of a text that has three.
  stringStorage* whole = StringDBCSLeft(text.Storage(), 10);
  EXPECT_EQ(whole, text.Storage()) << "a slice of the whole string is the same record";
  // The shared record came back with a reference of its own, which has to be released apart from
  // the one that text holds.
  RuntimeUnlockString(whole);
  EXPECT_EQ(Bytes(StringDBCSRight(text.Storage(), 2)), "\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(Bytes(StringDBCSMid3(text.Storage(), 2, 1)), "\xC3\xA9");
  string wide = U16("abc");
  // Character 2 is one 16-bit unit, so the slice has two bytes. The explicit length keeps the NUL
  // that a plain literal would lose, and the byte order is that of a little-endian machine.
  EXPECT_EQ(Bytes(StringDBCSMid3(wide.Storage(), 2, 1)), std::string("b\0", 2));
  EXPECT_EQ(Bytes(StringDBCSRight(wide.Storage(), 1)), std::string("c\0", 2));
  // Kept in a variable because the encoding must be read while the reference is still held.
  stringStorage* slice = StringDBCSLeft(text.Storage(), 2);
  EXPECT_EQ(slice->encoding, kEncodingUTF8) << "slices keep the source's encoding";
  RuntimeUnlockString(slice);
}

struct ReplaceCase {
  const char* why;
  string source, find, replacement;
  // Expected results of StringReplace, StringReplaceAll, StringReplaceB and StringReplaceAllB, in
  // this order.
  const char *first, *all, *firstBytes, *allBytes;
};

TEST(Replace, FirstAndEveryMatchInBothForms) {
  // The byte columns differ from the text columns where case matters. "L" is found in "Hello" by
  // the text form alone, and in "aXbxc" the first match for "x" is the X for the text form but the
  // later x for the byte form.
  const ReplaceCase cases[] = {
      {"case-blind first match", A("Hello"), A("L"), A("x"), "Hexlo", "Hexxo", "Hello", "Hello"},
      {"every match", A("aXbxc"), A("x"), A("-"), "a-bxc", "a-b-c", "aXb-c", "aXb-c"},
      {"all gone", A("aaa"), A("a"), A(""), "aa", "", "aa", ""},
      {"matches never overlap", A("aaaa"), A("aa"), A("b"), "baa", "bb", "baa", "bb"},
      {"empty find", A("abc"), A(""), A("x"), "abc", "abc", "abc", "abc"},
      {"empty source", A(""), A("a"), A("x"), "", "", "", ""},
  };
  for (const ReplaceCase& c : cases) {
    // These pointers are borrowed from the case and are not released; the results of the calls
    // are, by Bytes.
    stringStorage *s = c.source.Storage(), *f = c.find.Storage(), *r = c.replacement.Storage();
    EXPECT_EQ(Bytes(StringReplace(s, f, r)), c.first) << c.why;
    EXPECT_EQ(Bytes(StringReplaceAll(s, f, r)), c.all) << c.why;
    EXPECT_EQ(Bytes(StringReplaceB(s, f, r)), c.firstBytes) << c.why;
    EXPECT_EQ(Bytes(StringReplaceAllB(s, f, r)), c.allBytes) << c.why;
  }
  // A null replacement works as an empty one. The temporary strings live until the end of the full
  // expression, so their storage is valid during the call.
  EXPECT_EQ(StringReplaceAll(A("aaa").Storage(), A("a").Storage(), nullptr), nullptr) << "an empty result is nil";
  string unchanged = A("abc");
  stringStorage* same = StringReplaceAll(unchanged.Storage(), A("z").Storage(), A("y").Storage());
  EXPECT_EQ(same, unchanged.Storage()) << "no match answers the source itself";
  // The returned source carries an extra reference, which is given back here.
  RuntimeUnlockString(same);
}

TEST(Replace, Utf16TextReplacesAtTheMatchedUnit) {
  // The argument strings are gone after this line, so the checks below rest on the reference that
  // r holds.
  stringStorage* r = StringReplace(U16("aXb").Storage(), U16("x").Storage(), U16("-").Storage());
  EXPECT_EQ(r->encoding, kEncodingUTF16);
  EXPECT_EQ(Bytes(r), std::string("a\0-\0b\0", 6));
  // A find in another encoding is converted to the source's first.
  EXPECT_EQ(Bytes(StringReplaceAll(U16("aXbx").Storage(), A("x").Storage(), A("--").Storage())),
            std::string("a\0-\0-\0b\0-\0-\0", 12));
}

TEST(Replace, ReplacesTheMatchedBytesNotTheFindLength) {
  // "\xC1\x81" is an over-long form that the decoder reads as 'A': the match
  // covers two bytes of the text although the find text has one.
  string text = U8("x\xC1\x81y");
  EXPECT_EQ(StringInStr(1, text.Storage(), A("a").Storage()), 2);
  // Cutting out one byte, the length of the find text, would leave the \x81 behind in the result.
  EXPECT_EQ(Bytes(StringReplaceAll(text.Storage(), A("a").Storage(), A("-").Storage())), "x-y");
  EXPECT_EQ(StringCountFields(text.Storage(), A("a").Storage()), 2);
  // The second field has to begin after both matched bytes, for the same reason.
  EXPECT_EQ(Bytes(StringNthField(text.Storage(), A("a").Storage(), 2)), "y");
}

TEST(ByteSearch, LongPatternsAndTheSkipSearchGiveThePlainScansAnswers) {
  std::mt19937 random(7);
  // Two letters alone make long partial matches common, which is where a search that skips ahead
  // can go wrong.
  for (int round = 0; round < 300; ++round) {
    std::string text(100, ' '), pattern(5, ' ');
    for (char& c : text) c = "ab"[random() % 2];
    for (char& c : pattern) c = "ab"[random() % 2];
    if (round % 3 == 0) text.replace(95, 5, pattern);  // a match that ends at the last byte
    string s(text.data(), 100, kEncodingUnknown), f(pattern.data(), 5, kEncodingUnknown);
    // 95 is the last start at which the five-byte pattern still fits into 100 bytes, and 94 lies
    // just before it.
    for (int32_t start : {0, 1, 17, 94, 95}) {
      size_t expected = text.find(pattern, size_t(start));
      // InternalInStrB takes a 0-based start and answers an index into the whole text, or -1.
      EXPECT_EQ(InternalInStrB(start, s, f), expected == std::string::npos ? -1 : int32_t(expected))
          << text << " / " << pattern << " from " << start;
      int32_t n = 100 - start;
      // bmsearch sees just the part from start on. Its answer is an offset into that part, and the
      // length n stands for no match: a match at 95 searched from 94 is reported as 1.
      EXPECT_EQ(bmsearch(reinterpret_cast<const unsigned char*>(pattern.data()), 5,
                         reinterpret_cast<const unsigned char*>(text.data()) + start, n),
                expected == std::string::npos ? n : int32_t(expected) - start)
          << "skip search: " << text << " / " << pattern << " from " << start;
    }
  }
  const unsigned char pattern[] = "abcab";
  // Fills the table that BMSkipTable returns, so it must run before the table is read. The length
  // 5 leaves out the literal's closing NUL.
  initskip(pattern, 5);
  const int32_t* skip = BMSkipTable();
  // The skip is the distance from a byte's last occurrence to the end of the pattern: in "abcab" a
  // stands at 3, so 4 - 3 = 1, b at 4 gives 0 and c at 2 gives 2. A byte that does not occur skips
  // the full length, 5.
  EXPECT_EQ(skip['a'], 1);
  EXPECT_EQ(skip['b'], 0);
  EXPECT_EQ(skip['c'], 2);
  EXPECT_EQ(skip['z'], 5);
}

std::vector<std::string> Elements(RuntimeArray* array) {
  std::vector<std::string> out;
  // An upper bound of -1 stands for an empty array. Bytes releases each element's reference, not
  // the array's.
  for (int32_t i = 0; i <= RuntimeUBound(array); ++i) out.push_back(Bytes(static_cast<stringStorage*>(ArrayGetPointer(array, i))));
  return out;
}

TEST(Fields, CountAndNthInBothForms) {
  EXPECT_EQ(StringCountFields(A("").Storage(), A(",").Storage()), 0);
  EXPECT_EQ(StringCountFields(A("abc").Storage(), A("").Storage()), 1);
  // Three separators make four fields, and the empty one between the adjacent commas counts.
  EXPECT_EQ(StringCountFields(A("a,b,,c").Storage(), A(",").Storage()), 4);
  EXPECT_EQ(StringCountFields(A("aXbxc").Storage(), A("x").Storage()), 3);
  // The byte form does not see the X as a separator, so the fields are "aXb" and "c".
  EXPECT_EQ(StringCountFieldsB(A("aXbxc").Storage(), A("x").Storage()), 2);
  EXPECT_EQ(Bytes(StringNthField(A("a,b,c").Storage(), A(",").Storage(), 3)), "c");
  EXPECT_EQ(Bytes(StringNthField(A("a,b,c").Storage(), A(",").Storage(), 4)), "");
  EXPECT_EQ(Bytes(StringNthField(A("a,b,c").Storage(), A(",").Storage(), 0)), "");
  // An empty separator counts as one field above, yet asking for field 1 gives an empty text.
  EXPECT_EQ(Bytes(StringNthField(A("a,b").Storage(), A("").Storage(), 1)), "");
  EXPECT_EQ(Bytes(StringNthField(A("aXbxc").Storage(), A("x").Storage(), 2)), "b");
  EXPECT_EQ(Bytes(StringNthFieldB(A("aXbxc").Storage(), A("x").Storage(), 2)), "c");
  EXPECT_EQ(Bytes(StringNthField(U16("aXbxc").Storage(), A("x").Storage(), 3)), std::string("c\0", 2));
  // The literals are cut after \xA9 and \x89 because a hex escape would swallow the digit that
  // follows. Both cases of the letter separate, which makes three fields.
  EXPECT_EQ(CountFieldsCore(U8("1\xC3\xA9" "2\xC3\x89" "3"), U8("\xC3\xA9")), 3);
}

TEST(Split, PiecesAndEncodings) {
  RuntimeArray* a = StringSplit(A("a,b,").Storage(), A(",").Storage());
  EXPECT_EQ(Elements(a), (std::vector<std::string>{"a", "b", ""}));
  RuntimeUnlockArray(a);
  // A null text gives an empty array that the caller still has to unlock, not a null pointer.
  a = StringSplit(nullptr, A(",").Storage());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(RuntimeUBound(a), -1);
  RuntimeUnlockArray(a);
  // Without a separator the text falls into characters, so the two bytes of the second one stay
  // together.
  a = StringSplit(U8("h\xC3\xA9llo").Storage(), nullptr);
  EXPECT_EQ(Elements(a), (std::vector<std::string>{"h", "\xC3\xA9", "l", "l", "o"}));
  stringStorage* character = static_cast<stringStorage*>(ArrayGetPointer(a, 1));
  EXPECT_EQ(character->encoding, kEncodingUTF8);
  // A fetched element is a reference of its own and is released separately from the array.
  RuntimeUnlockString(character);
  RuntimeUnlockArray(a);
  a = StringSplitB(A("ab").Storage(), nullptr);
  stringStorage* piece = static_cast<stringStorage*>(ArrayGetPointer(a, 0));
  // Pieces of one byte each need not be whole characters, and they carry no encoding.
  EXPECT_EQ(piece->encoding, kEncodingUnknown);
  RuntimeUnlockString(piece);
  RuntimeUnlockArray(a);
  // The separator is in another encoding than the text. The pieces keep the text's 16-bit units.
  a = StringSplit(U16("aXbxc").Storage(), A("x").Storage());
  EXPECT_EQ(Elements(a), (std::vector<std::string>{std::string("a\0", 2), std::string("b\0", 2), std::string("c\0", 2)}));
  RuntimeUnlockArray(a);
}

TEST(Split, StringMemberAppendsThePieces) {
  SimpleVector<string> pieces;
  pieces.Append(A("kept"));
  // Split adds behind what the vector already holds, so "kept" stays at index 0.
  U8("a\xC3\xA9" "b\xC3\x89" "c").Split(U8("\xC3\xA9"), pieces);
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_STREQ(pieces[0].CString(), "kept");
  EXPECT_STREQ(pieces[1].CString(), "a");
  EXPECT_STREQ(pieces[2].CString(), "b");
  EXPECT_STREQ(pieces[3].CString(), "c");
}

// The last argument of CreateArray is an upper bound, one less than the number of items. The
// strings in items are often temporaries, so the joins below rely on the array holding its own
// references.
RuntimeArray* ArrayOf(const std::vector<string>& items) {
  RuntimeArray* a = CreateArray(1, kArrayString, int32_t(items.size()) - 1);
  for (size_t i = 0; i < items.size(); ++i)
    reinterpret_cast<void (*)(RuntimeArray*, void*, int32_t)>(a->ops->set)(a, items[i].Storage(), int32_t(i));
  return a;
}

TEST(Join, EncodingsAndLengths) {
  string only = U8("x\xC3\xA9");
  RuntimeArray* a = ArrayOf({only});
  stringStorage* joined = StringJoin(a, A("--").Storage());
  EXPECT_EQ(joined, only.Storage()) << "one element comes back unchanged";
  RuntimeUnlockString(joined);
  RuntimeUnlockArray(a);
  // Empty elements with a null separator have no bytes to join, and the result is null.
  a = ArrayOf({string(), string(), string()});
  EXPECT_EQ(StringJoin(a, nullptr), nullptr);
  RuntimeUnlockArray(a);
  // One UTF-8 element is enough to make the joined text UTF-8.
  a = ArrayOf({A("a"), U8("\xC3\xA9")});
  joined = StringJoin(a, A(",").Storage());
  EXPECT_EQ(joined->encoding, kEncodingUTF8);
  EXPECT_EQ(Bytes(joined), "a,\xC3\xA9");
  RuntimeUnlockArray(a);
  EXPECT_EQ(StringJoin(nullptr, A(",").Storage()), nullptr);
  // The second element and the separator are converted to UTF-16, giving four units or 8 bytes.
  a = ArrayOf({U16("ab"), A("c")});
  EXPECT_EQ(Bytes(StringJoin(a, A("-").Storage())), std::string("a\0b\0-\0c\0", 8));
  RuntimeUnlockArray(a);
}

std::vector<std::string> SplitAt(const string& text, uint32_t separator) {
  SimpleVector<string> pieces;
  SplitString(text, separator, pieces);
  std::vector<std::string> out;
  for (uint32_t i = 0; i < pieces.size(); ++i) {
    // An empty piece is excused from the encoding check; a piece with content must be UTF-8.
    EXPECT_EQ(pieces[i].IsEmpty() ? kEncodingUTF8 : pieces[i].Encoding(), kEncodingUTF8);
    out.emplace_back(pieces[i].CString(), size_t(pieces[i].Length()));
  }
  return out;
}

TEST(SplitString, SingleCharacterSeparator) {
  // A separator at the end adds no empty last piece, unlike StringSplit above, which gives one for
  // "a,b,". A leading or doubled separator does make an empty piece.
  EXPECT_EQ(SplitAt(A("a/b/"), '/'), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(SplitAt(A("/a"), '/'), (std::vector<std::string>{"", "a"}));
  EXPECT_EQ(SplitAt(A("a//b"), '/'), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(SplitAt(A(""), '/'), (std::vector<std::string>{}));
  // The separator is a code point, so 0xE9 matches the two-byte UTF-8 character.
  EXPECT_EQ(SplitAt(U8("x\xC3\xA9y"), 0xE9), (std::vector<std::string>{"x", "y"}));
  // Has to exist before the call below, so that the alert is recorded for the check that follows.
  AlertCapture alerts;
  // A separator above 255 raises the alert, and the text comes back in one piece.
  EXPECT_EQ(SplitAt(A("a b"), 0x263A), (std::vector<std::string>{"a b"}));
  EXPECT_EQ(alerts.conditions(), (std::vector<std::string>{"(unsigned long)sepChar <= 255"}));
}

}  // namespace
