// Case and order by character: multi-byte text (every converted double-byte
// encoding and ISO-2022-JP) cased, searched, split and sorted as its UTF-8 twin
// is, hashed by its bytes, in a time that grows as the text; one case-blind
// order for UTF-16 and UTF-8; bytes a single-byte encoding leaves undefined
// equal only themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "support/HeldConverterModules.h"
#include "runtime/arrays/RuntimeArray.h"
#include "runtime/collections/Dictionary.h"
#include "runtime/objects/ObjectDefinition.h"
#include "runtime/strings/EncodingTable.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/strings/UTF8.h"
#include "runtime/strings/UnicodeCase.h"
#include "runtime/text/EncodingCase.h"
#include "runtime/text/Fields.h"
#include "runtime/text/MultiByteText.h"
#include "runtime/text/SearchReplace.h"
#include "runtime/text/TextEntryPoints.h"
#include "../variants/variant_test_support.h"

namespace {

constexpr uint32_t kShiftJIS = 0x0A01, kCP932 = 0x0420, kGBKDOS = 0x0421, kGBK = 0x0631, kCP949 = 0x0422,
                   kCP950 = 0x0423, kEUCJP = 0x0920, kISO2022JP = 0x0820, kJohab = 0x0510;

std::string ToUTF8(const string& s) {
  HoldConverterModules();
  return Bytes(ConvertEncodingUncached(s, kEncodingUTF8));
}

// Every converted encoding with characters of more than one byte, as its
// converter reads it (a byte from 0x80 up that alone is no character, but is one
// with a byte after it), and ISO-2022-JP; those the reports name among them.
std::vector<uint32_t> ProbeMultiByteEncodings() {
  std::vector<uint32_t> codes;
  for (uint32_t code = 0; code < 0x1000; ++code) {
    if (!IconvNameOfCode(code) || code == kEncodingUTF16 || code == kEncodingASCII) continue;
    bool multiByte = code == kISO2022JP;
    for (int lead = 0x80; lead < 0x100 && !multiByte; ++lead) {
      if (ToUTF8(Text(std::string(1, char(lead)), code)) != "?") continue;
      for (int trail = 0x40; trail < 0x100 && !multiByte; ++trail) {
        const std::string twin = ToUTF8(Text(std::string{char(lead), char(trail)}, code));
        const char* p = twin.data();
        multiByte = !twin.empty() && UTF8DecodeStep(&p, p + twin.size()) >= 0x80 && p == twin.data() + twin.size();
      }
    }
    if (multiByte) codes.push_back(code);
  }
  for (uint32_t code : {kShiftJIS, kCP932, kGBKDOS, kGBK, kCP949, kCP950, kEUCJP, kISO2022JP, kJohab})
    EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << std::hex << code;
  return codes;
}

// The probe above, made once: it opens a converter for each of its thousands
// of conversions, and its answer is the same for every test that asks.
const std::vector<uint32_t>& MultiByteEncodings() {
  static const std::vector<uint32_t> codes = ProbeMultiByteEncodings();
  return codes;
}

// The text in the encoding, or false when the encoding cannot hold it unchanged.
bool Encode(const std::string& utf8, uint32_t encoding, string* out) {
  HoldConverterModules();
  if (utf8.empty()) {
    *out = string();
    return true;
  }
  *out = ConvertEncodingUncached(Text(utf8, kEncodingUTF8), encoding);
  return out->Encoding() == encoding && ToUTF8(*out) == utf8;
}

std::vector<uint32_t> CodePoints(const std::string& utf8) {
  std::vector<uint32_t> out;
  const char* p = utf8.data();
  const char* end = p + utf8.size();
  while (p < end) out.push_back(UTF8DecodeStep(&p, end));
  return out;
}

std::string UTF8Of(uint32_t codePoint) {
  char bytes[8];
  return std::string(bytes, size_t(UTF8Encode(codePoint, bytes)));
}

int SignOf(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

int Compare(const string& a, const string& b) { return SignOf(RuntimeStringCompare(a.Storage(), b.Storage())); }

std::string Upper(const string& s) { return ToUTF8(Take(StringUCase(s.Storage()))); }
std::string Lower(const string& s) { return ToUTF8(Take(StringLCase(s.Storage()))); }

// What Uppercase or Lowercase gives for the twin where the encoding holds each
// character's case mate; the character stays where it does not.
std::string ExpectedCase(const std::string& twin, uint32_t encoding, bool upper) {
  std::string out;
  for (uint32_t c : CodePoints(twin)) {
    const uint32_t mapped = upper ? UnicodeCharToUpper(c) : UnicodeCharToLower(c);
    string held;
    out += UTF8Of(Encode(UTF8Of(mapped), encoding, &held) ? mapped : c);
  }
  return out;
}

std::vector<std::string> Pieces(const string& source, const string& separator, bool toUTF8) {
  RuntimeArray* a = StringSplit(source.Storage(), separator.Storage());
  std::vector<std::string> out;
  auto* e = static_cast<stringStorage**>(a->storage);
  for (int32_t i = 0; i <= a->upperBounds[0]; ++i) out.push_back(toUTF8 ? ToUTF8(string(e[i])) : Bytes(e[i]));
  RuntimeUnlockArray(a);
  return out;
}

int32_t DictionaryKeyCount(const std::vector<string>& keys) {
  Owned d(ObjectDefinition::NewInstance(GetDictionaryDefinition()));
  for (const string& k : keys) {
    Owned key(StringToVariant(k.Storage()));
    dictionaryValueSetter(d, key, Owned(Int32ToVariant(1)));
  }
  return dictionaryCount(d);
}

int32_t HashOf(const string& s) { return VariantHash(Owned(StringToVariant(s.Storage()))); }

// The keys a Dictionary keeps of the texts: one for each run of texts that
// compare equal and hash alike.
int32_t DistinctKeys(const std::vector<string>& texts) {
  std::vector<string> kept;
  for (const string& t : texts) {
    bool met = false;
    for (const string& k : kept) met = met || (Compare(t, k) == 0 && HashOf(t) == HashOf(k));
    if (!met) kept.push_back(t);
  }
  return int32_t(kept.size());
}

std::vector<std::string> Sorted(const std::vector<string>& texts) {
  RuntimeArray* a = CreateArray(1, kArrayString, int32_t(texts.size()) - 1);
  auto set = reinterpret_cast<void (*)(RuntimeArray*, stringStorage*, int32_t)>(a->ops->set);
  for (size_t i = 0; i < texts.size(); ++i) set(a, texts[i].Storage(), int32_t(i));
  reinterpret_cast<void (*)(RuntimeArray*)>(a->ops->sort)(a);
  std::vector<std::string> out;
  auto* e = static_cast<stringStorage**>(a->storage);
  for (size_t i = 0; i < texts.size(); ++i) out.push_back(ToUTF8(string(e[i])));
  RuntimeUnlockArray(a);
  return out;
}

// The character position (from 1) of InStr's byte position in the text.
int32_t CharacterPosition(const string& source, int32_t bytePosition) {
  if (bytePosition <= 0) return bytePosition;
  const std::string prefix = ToUTF8(Text(Bytes(source).substr(0, size_t(bytePosition - 1)), source.Encoding()));
  return int32_t(CodePoints(prefix).size()) + 1;
}

// The reported cases, each in the encodings it was seen in.
TEST(CaseAndOrderByCharacter, SecondBytesAndShiftedBytesAreNoLetters) {
  string people, kana, voiced, iroha;
  ASSERT_TRUE(Encode("人口", kCP950, &people));
  EXPECT_EQ(Upper(people), "人口");
  EXPECT_EQ(Lower(people), "人口");

  string hangul;
  ASSERT_TRUE(Encode("한글x", kJohab, &hangul));
  EXPECT_EQ(Upper(hangul), "한글X");
  EXPECT_EQ(Lower(Text(Bytes(Take(StringUCase(hangul.Storage()))), kJohab)), "한글x");

  for (uint32_t encoding : {kShiftJIS, kCP932}) {
    SCOPED_TRACE(encoding);
    ASSERT_TRUE(Encode("アイウ", encoding, &kana));
    ASSERT_TRUE(Encode("ヂツテ", encoding, &voiced));
    EXPECT_NE(Compare(kana, voiced), 0);
    EXPECT_EQ(Bytes(Take(StringReplaceAll(kana.Storage(), voiced.Storage(), Text("x", encoding).Storage()))),
              Bytes(kana));
    EXPECT_EQ(StringInStr(1, kana.Storage(), Text("a", encoding).Storage()), 0);
    EXPECT_EQ(Pieces(kana, Text("a", encoding), true), std::vector<std::string>{"アイウ"});
    EXPECT_EQ(DictionaryKeyCount({kana, voiced}), 2);
  }

  ASSERT_TRUE(Encode("こんにちは", kISO2022JP, &iroha));
  EXPECT_EQ(Bytes(Take(StringLCase(iroha.Storage()))), Bytes(iroha));
  EXPECT_EQ(Bytes(Take(StringUCase(iroha.Storage()))), Bytes(iroha));
  EXPECT_EQ(StringInStr(1, iroha.Storage(), Text("b", kISO2022JP).Storage()), 0) << "the escape's B";
}

// Characters whose second (or shifted) byte is an ASCII letter paired with one
// whose byte is that letter's other case: every such pair in every multi-byte
// encoding compares and matches as its twin does, and keys a Dictionary as its
// Hash and `=` tell.
TEST(CaseAndOrderByCharacter, CharactersWhoseBytesDifferInLetterCase) {
  for (uint32_t encoding : MultiByteEncodings()) {
    SCOPED_TRACE(testing::Message() << std::hex << encoding);
    const bool shifted = encoding == kISO2022JP;
    int pairs = 0;
    for (int lead = shifted ? 0x21 : 0x81; lead <= (shifted ? 0x7E : 0xFE) && pairs < 40; ++lead) {
      for (int trail = 'A'; trail <= 'Z' && pairs < 40; ++trail) {
        std::string bytes[2];
        for (int k = 0; k < 2; ++k) {
          const std::string pair{char(lead), char(trail + 0x20 * k)};
          bytes[k] = shifted ? "\x1B$B" + pair + "\x1B(B" : pair;
        }
        const string a = Text(bytes[0], encoding), b = Text(bytes[1], encoding);
        string twinA(Text(ToUTF8(a), kEncodingUTF8)), twinB(Text(ToUTF8(b), kEncodingUTF8));
        string back;
        if (!Encode(Bytes(twinA), encoding, &back) || Bytes(back) != bytes[0] || CodePoints(Bytes(twinA)).size() != 1 ||
            !Encode(Bytes(twinB), encoding, &back) || Bytes(back) != bytes[1] || CodePoints(Bytes(twinB)).size() != 1)
          continue;
        ++pairs;
        SCOPED_TRACE(Bytes(twinA) + " " + Bytes(twinB));
        EXPECT_EQ(Compare(a, b), Compare(twinA, twinB));
        EXPECT_EQ(StringInStr(1, a.Storage(), b.Storage()) > 0, StringInStr(1, twinA.Storage(), twinB.Storage()) > 0);
        EXPECT_EQ(Upper(a), ExpectedCase(Bytes(twinA), encoding, true));
        EXPECT_EQ(Lower(b), ExpectedCase(Bytes(twinB), encoding, false));
        EXPECT_EQ(DictionaryKeyCount({a, b}), DistinctKeys({a, b}));
        if (Compare(twinA, twinB) != 0) EXPECT_EQ(DictionaryKeyCount({a, b}), 2);
      }
    }
    // EUC-JP's second bytes are all from 0xA1 up.
    if (encoding != kEUCJP) EXPECT_GT(pairs, 0);
  }
}

// A random model: texts of characters each encoding holds with their case
// mates, every function against the same function on the UTF-8 twins.
TEST(CaseAndOrderByCharacter, RandomTextsBehaveAsTheirTwins) {
  const char* const kPool[] = {"a", "A", "z", "Z", "s", "k", "@", "\\", "|", "~", "{", "1", " ", ",",
                               "Ａ", "ａ", "Ｚ", "ｚ", "Σ", "σ", "Ω", "ω", "Д", "д", "Ё", "ё", "ア", "イ",
                               "ウ", "ヂ", "ツ", "テ", "こ", "ん", "人", "口", "了", "한", "글", "、", "ー"};
  for (uint32_t encoding : MultiByteEncodings()) {
    SCOPED_TRACE(testing::Message() << std::hex << encoding);
    // A character is held when it converts unchanged among others too: 7-bit
    // text alone is taken as ASCII without the converter.
    std::string anchor;
    for (const char* c : kPool) {
      string held;
      if (anchor.empty() && uint8_t(c[0]) >= 0x80 && Encode(c, encoding, &held)) anchor = c;
    }
    auto holds = [&](const std::string& c) {
      string held;
      return Encode(c, encoding, &held) && Encode(anchor + c, encoding, &held);
    };
    std::vector<std::string> pool;
    for (const char* c : kPool) {
      const uint32_t cp = CodePoints(c)[0];
      if (holds(c) && holds(UTF8Of(UnicodeCharToUpper(cp))) && holds(UTF8Of(UnicodeCharToLower(cp))))
        pool.push_back(c);
    }
    ASSERT_GE(pool.size(), 20u);
    std::mt19937 rng(encoding);
    auto randomText = [&](int most) {
      std::string t;
      for (int n = int(rng() % (most + 1)); n > 0; --n) t += pool[rng() % pool.size()];
      return t;
    };
    for (int round = 0; round < 60; ++round) {
      std::vector<string> texts, twins;
      for (int i = 0; i < 6; ++i) {
        std::string t = randomText(5);
        if (i > 0 && rng() % 3 == 0) t = Bytes(twins[rng() % twins.size()]);  // equal ones too
        string encoded;
        ASSERT_TRUE(Encode(t, encoding, &encoded)) << t;
        texts.push_back(encoded);
        twins.push_back(Text(t, kEncodingUTF8));
      }
      for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(Bytes(twins[i]));
        EXPECT_EQ(Upper(texts[i]), ExpectedCase(Bytes(twins[i]), encoding, true));
        EXPECT_EQ(Lower(texts[i]), ExpectedCase(Bytes(twins[i]), encoding, false));
        for (size_t j = 0; j < texts.size(); ++j) {
          SCOPED_TRACE(Bytes(twins[j]));
          EXPECT_EQ(Compare(texts[i], texts[j]), Compare(twins[i], twins[j]));
          // Find text: the text itself or a short piece of it, whatever its case.
          const string& source = texts[i];
          string find = texts[j], findTwin = twins[j];
          if (rng() % 2 && twins[i].Length() > 0) {
            const std::vector<uint32_t> cps = CodePoints(Bytes(twins[i]));
            const size_t from = rng() % cps.size(), count = 1 + rng() % 2;
            std::string piece;
            for (size_t k = from; k < std::min(cps.size(), from + count); ++k)
              piece += UTF8Of(rng() % 2 ? UnicodeCharToUpper(cps[k]) : cps[k]);
            ASSERT_TRUE(Encode(piece, encoding, &find));
            findTwin = Text(piece, kEncodingUTF8);
          }
          if (findTwin.Length() == 0) continue;
          const int32_t at = StringInStr(1, source.Storage(), find.Storage());
          EXPECT_EQ(CharacterPosition(source, at), StringInStr(1, twins[i].Storage(), findTwin.Storage()));
          string replacement;
          ASSERT_TRUE(Encode("Ｑ-", encoding, &replacement) || Encode("q-", encoding, &replacement));
          const string replacementTwin = Text(ToUTF8(replacement), kEncodingUTF8);
          EXPECT_EQ(ToUTF8(Take(StringReplaceAll(source.Storage(), find.Storage(), replacement.Storage()))),
                    Bytes(Take(StringReplaceAll(twins[i].Storage(), findTwin.Storage(), replacementTwin.Storage()))));
          EXPECT_EQ(Pieces(source, find, true), Pieces(twins[i], findTwin, false));
          EXPECT_EQ(StringCountFields(source.Storage(), find.Storage()),
                    StringCountFields(twins[i].Storage(), findTwin.Storage()));
          EXPECT_EQ(ToUTF8(Take(StringNthField(source.Storage(), find.Storage(), 2))),
                    Bytes(Take(StringNthField(twins[i].Storage(), findTwin.Storage(), 2))));
        }
      }
      EXPECT_EQ(DictionaryKeyCount(texts), DistinctKeys(texts));
      const std::vector<std::string> sorted = Sorted(texts), sortedTwins = Sorted(twins);
      for (size_t i = 0; i < sorted.size(); ++i)
        EXPECT_EQ(Compare(Text(sorted[i], kEncodingUTF8), Text(sortedTwins[i], kEncodingUTF8)), 0) << i;
    }
  }
}

// The Hash programs see stays the hash of the bytes with every ASCII letter byte
// folded, whatever the encoding: texts that compare equal by character and
// differ only in the case of ASCII letters still hash alike, and the Dictionary
// tells apart the texts that now compare unequal although they hash alike.
TEST(CaseAndOrderByCharacter, HashOfMultiByteTextIsTheHashOfItsBytes) {
  const struct {
    uint32_t encoding;
    const char* bytes;
    int32_t hash;
  } kHashes[] = {
      {kShiftJIS, "\x83\x61", -125 * 31 + 'A'},  // "ヂ": its second byte folds as a letter would
      {kShiftJIS, "\x83\x41", -125 * 31 + 'A'},  // "ア"
      {kCP949, "\x81\x61", -127 * 31 + 'A'},
      {kISO2022JP, "\x1B(Ba", ((27 * 31 + '(') * 31 + 'B') * 31 + 'A'},
  };
  for (const auto& row : kHashes) EXPECT_EQ(HashOf(Text(row.bytes, row.encoding)), row.hash) << row.bytes;

  const char* const kTexts[] = {"アイウ", "ヂツテ", "abcア", "ABCア", "人口x", "人口X", "ａ", "Ａ"};
  for (uint32_t encoding : MultiByteEncodings()) {
    SCOPED_TRACE(testing::Message() << std::hex << encoding);
    std::vector<string> texts;
    for (const char* t : kTexts) {
      string encoded;
      if (Encode(t, encoding, &encoded)) texts.push_back(encoded);
    }
    for (const string& a : texts) {
      for (const string& b : texts) {
        std::string x = Bytes(a), y = Bytes(b);
        for (std::string* t : {&x, &y})
          for (char& c : *t) c = c >= 'a' && c <= 'z' ? char(c - 0x20) : c;
        if (x == y) EXPECT_EQ(HashOf(a), HashOf(b)) << Bytes(a) << " " << Bytes(b);
        if (Compare(a, b) == 0 && x == y) EXPECT_EQ(DictionaryKeyCount({a, b}), 1);
        if (Compare(a, b) != 0) EXPECT_EQ(DictionaryKeyCount({a, b}), 2);
      }
    }
  }
}

// Bytes the converter cannot read are characters of their own: kept by case
// changes, equal only to the same byte, found only by it.
TEST(CaseAndOrderByCharacter, UnreadableBytesStandForThemselves) {
  for (uint32_t encoding : {kShiftJIS, kGBK, kCP949, kCP950, kEUCJP}) {
    SCOPED_TRACE(encoding);
    const string loneA = Text("a\x81", encoding), loneB = Text("a\x82", encoding), mark = Text("A?", encoding);
    EXPECT_EQ(Bytes(Take(StringUCase(loneA.Storage()))), "A\x81");
    EXPECT_NE(Compare(loneA, loneB), 0);
    EXPECT_EQ(Compare(loneA, loneB), -Compare(loneB, loneA));
    EXPECT_NE(Compare(loneA, mark), 0);
    EXPECT_EQ(Compare(loneA, Text("A\x81", encoding)), 0);
    EXPECT_EQ(StringInStr(1, loneA.Storage(), Text("\x82", encoding).Storage()), 0);
    EXPECT_EQ(StringInStr(1, loneA.Storage(), Text("\x81", encoding).Storage()), 2);
  }
}

// Reading costs what the text holds: each operation's work on text 10 times as
// long is at most 10 times as much (and some), never its square.
TEST(CaseAndOrderByCharacter, ReadingCostGrowsAsTheText) {
  const char* const kPieces[] = {"人", "a", "ｚ", "口"};
  const int kSizes[2] = {300, 3000};
  for (uint32_t encoding : {kShiftJIS, kEUCJP, kISO2022JP, kJohab, kGBK}) {
    SCOPED_TRACE(testing::Message() << std::hex << encoding);
    uint64_t cost[2][5];
    for (int k = 0; k < 2; ++k) {
      std::string twin;
      for (int i = 0; i < kSizes[k]; ++i) twin += kPieces[i % 4];
      string text, other, absent, piece, replacement;
      ASSERT_TRUE(Encode(twin, encoding, &text));
      ASSERT_TRUE(Encode(twin + "人", encoding, &other));
      ASSERT_TRUE(Encode("口口", encoding, &absent));
      ASSERT_TRUE(Encode("ｚ", encoding, &piece));
      ASSERT_TRUE(Encode("b", encoding, &replacement));
      auto counted = [](auto operation) {
        const uint64_t before = BytesOfferedToConverters();
        operation();
        return BytesOfferedToConverters() - before;
      };
      cost[k][0] = counted([&] { Take(StringUCase(text.Storage())); });
      cost[k][1] = counted([&] { EXPECT_NE(Compare(text, other), 0); });
      cost[k][2] = counted([&] { EXPECT_EQ(StringInStr(1, text.Storage(), absent.Storage()), 0); });
      cost[k][3] = counted([&] { Take(StringReplaceAll(text.Storage(), piece.Storage(), replacement.Storage())); });
      cost[k][4] = counted([&] { EXPECT_EQ(StringCountFields(text.Storage(), piece.Storage()), kSizes[k] / 4 + 1); });
    }
    for (int op = 0; op < 5; ++op) {
      SCOPED_TRACE(op);
      EXPECT_GT(cost[0][op], 0u);
      EXPECT_LE(cost[1][op], 11 * cost[0][op]) << cost[0][op];
    }
  }
}

// Shifts of ISO-2022-JP its converter does not know (to JIS X 0212, to half-width
// katakana, SO): what follows is of a character set unknown here, so its bytes
// are kept by case changes and match only themselves up to the next known shift
// (SI for SO), and the letters of such an escape are never cased either.
TEST(CaseAndOrderByCharacter, BytesAfterAnUnknownShiftAreNoLetters) {
  const struct {
    const char* text;
    const char* upper;
    const char* lower;
    int32_t b;  // InStr of "b"
  } kShapes[] = {
      {"\x1B(Iab", "\x1B(Iab", "\x1B(Iab", 0},
      {"\x1B$(D0!\x1B(Bx", "\x1B$(D0!\x1B(BX", "\x1B$(D0!\x1B(Bx", 0},
      {"\x1B$(Dab\x1B(Bab", "\x1B$(Dab\x1B(BAB", "\x1B$(Dab\x1B(Bab", 11},
      {"\x1B$(Dab\x1B$B$3\x1B(Bb", "\x1B$(Dab\x1B$B$3\x1B(BB", "\x1B$(Dab\x1B$B$3\x1B(Bb", 15},
      {"a\x0E" "bc\x0F" "db", "A\x0E" "bc\x0F" "DB", "a\x0E" "bc\x0F" "db", 7},
      {"ab\x1B", "AB\x1B", "ab\x1B", 2},
      {"ab\x1B$", "AB\x1B$", "ab\x1B$", 2},
  };
  for (const auto& shape : kShapes) {
    SCOPED_TRACE(shape.text);
    const string text = Text(shape.text, kISO2022JP);
    EXPECT_EQ(Bytes(Take(StringUCase(text.Storage()))), shape.upper);
    EXPECT_EQ(Bytes(Take(StringLCase(text.Storage()))), shape.lower);
    EXPECT_EQ(StringInStr(1, text.Storage(), Text("b", kISO2022JP).Storage()), shape.b);
    EXPECT_EQ(Compare(text, Text(shape.upper, kISO2022JP)), 0);
    if (std::string(shape.text) != shape.upper) continue;
    // Nothing in it is a letter: it differs from its bytes upper-cased.
    std::string folded = shape.text;
    for (char& c : folded) c = c >= 'a' && c <= 'z' ? char(c - 0x20) : c;
    EXPECT_NE(Compare(text, Text(folded, kISO2022JP)), 0);
  }
}

// Split into characters keeps every byte of shifted text its converter cannot
// read whole: a shift that belongs to no character goes with the piece after it
// (or the last piece), so that the pieces joined are the text.
TEST(CaseAndOrderByCharacter, PiecesOfShiftedTextJoinToTheText) {
  const char* const kTexts[] = {"\x1B$B$3\x1B(Ba\x81", "\x1B$(D0!\x1B(B", "ab\x1B$B\x81", "\x81\x1B$B$3$s\x1B(Bb\x1B(B",
                                "\x1B(Iab\x1B(Bc\x81"};
  for (const char* bytes : kTexts) {
    SCOPED_TRACE(bytes);
    const std::vector<std::string> pieces = Pieces(Text(bytes, kISO2022JP), string(), false);
    std::string joined;
    for (const std::string& piece : pieces) {
      EXPECT_FALSE(piece.empty());
      joined += piece;
    }
    EXPECT_EQ(joined, bytes);
  }
}

// ---- one order across UTF-16 and UTF-8 ----

std::string UTF16Of(const std::string& utf8) { return Bytes(ConvertEncodingUncached(Text(utf8, kEncodingUTF8), kEncodingUTF16)); }

TEST(CaseAndOrderByCharacter, SupplementaryCharactersSortAboveThePrivateUseArea) {
  const std::pair<uint32_t, uint32_t> kAbove[] = {
      {0x10000, 0xE000}, {0x1F600, 0xFFFD}, {0x10FFFF, 0xFFFF}, {0x10400, 0xFF21}, {0x20000, 0xF900}};
  for (const auto& pair : kAbove) {
    for (const std::string& prefix : {std::string(), std::string("a")}) {
      const std::string high = prefix + UTF8Of(pair.first), low = prefix + UTF8Of(pair.second);
      SCOPED_TRACE(high);
      EXPECT_EQ(Compare(Text(high, kEncodingUTF8), Text(low, kEncodingUTF8)), 1);
      EXPECT_EQ(Compare(Text(UTF16Of(high), kEncodingUTF16), Text(UTF16Of(low), kEncodingUTF16)), 1);
      EXPECT_EQ(Compare(Text(UTF16Of(high), kEncodingUTF16), Text(low, kEncodingUTF8)), 1);
      EXPECT_EQ(SignOf(StringStrCompare(Text(UTF16Of(high), kEncodingUTF16).Storage(),
                                      Text(UTF16Of(low), kEncodingUTF16).Storage(), 1)),
                1);
    }
  }
}

TEST(CaseAndOrderByCharacter, RandomTriplesHaveOneOrderAcrossForms) {
  const uint32_t kPool[] = {'a', 'B', 0xE9, 0xC9, 0xD7FF, 0xE000, 0xF8FF, 0xFF21, 0xFF41, 0xFFFD,
                            0x10000, 0x10400, 0x1F600, 0x10FFFF};
  std::mt19937 rng(130);
  auto randomText = [&] {
    std::string t;
    for (int n = int(rng() % 4); n > 0; --n) t += UTF8Of(kPool[rng() % (sizeof kPool / sizeof kPool[0])]);
    return t;
  };
  for (int round = 0; round < 3000; ++round) {
    const std::string t[3] = {randomText(), randomText(), randomText()};
    int order[3][3];
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        const int utf8 = Compare(Text(t[i], kEncodingUTF8), Text(t[j], kEncodingUTF8));
        const int utf16 = Compare(Text(UTF16Of(t[i]), kEncodingUTF16), Text(UTF16Of(t[j]), kEncodingUTF16));
        ASSERT_EQ(utf16, utf8) << t[i] << " against " << t[j];
        order[i][j] = utf8;
      }
    }
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k)
          if (order[i][j] <= 0 && order[j][k] <= 0) ASSERT_LE(order[i][k], 0) << t[i] << ", " << t[j] << ", " << t[k];
  }
}

// Texts of every multi-byte encoding among UTF-8, UTF-16 and a single-byte one
// take one order: `<` on random triples is antisymmetric and transitive.
TEST(CaseAndOrderByCharacter, RandomTriplesHaveOneOrderAcrossEncodings) {
  const uint32_t kEncodings[] = {kShiftJIS, kEUCJP, kISO2022JP, kGBK,          kCP949,
                                 kCP950,    kJohab, kEncodingUTF8, kEncodingUTF16, 0x0500};
  const char* const kPool[] = {"a", "A", "z", "~", "\\", "ア", "ヂ", "ｚ", "Ｚ", "人", "口", "한", "é", "É", "ß", "𝐀", "\uFFFD"};
  std::mt19937 rng(1130);
  for (int round = 0; round < 3000; ++round) {
    string t[3];
    for (string& x : t) {
      std::string twin;
      for (int n = int(rng() % 4); n > 0; --n) twin += kPool[rng() % (sizeof kPool / sizeof kPool[0])];
      const uint32_t encoding = kEncodings[rng() % (sizeof kEncodings / sizeof kEncodings[0])];
      if (!Encode(twin, encoding, &x)) x = Text(twin, kEncodingUTF8);
    }
    int order[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) order[i][j] = Compare(t[i], t[j]);
    auto show = [&](int i) { return testing::Message() << std::hex << t[i].Encoding() << ":" << ToUTF8(t[i]); };
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        ASSERT_EQ(order[i][j], -order[j][i]) << show(i) << " " << show(j);
        for (int k = 0; k < 3; ++k)
          if (order[i][j] <= 0 && order[j][k] <= 0)
            ASSERT_LE(order[i][k], 0) << show(i) << ", " << show(j) << ", " << show(k);
      }
    }
  }
}

// ---- undefined bytes of the single-byte encodings ----

TEST(CaseAndOrderByCharacter, UndefinedBytesEqualOnlyThemselves) {
  int seen = 0;
  for (uint32_t code = 0; code < 0x1000; ++code) {
    if (!CaseTablesOfEncoding(code)) continue;
    std::vector<char> undefined;
    for (int b = 0x80; b < 0x100; ++b)
      if (ToUTF8(Text(std::string(1, char(b)), code)) == "?") undefined.push_back(char(b));
    SCOPED_TRACE(testing::Message() << std::hex << code);
    const string question = Text("?", code);
    for (char u : undefined) {
      ++seen;
      const string x = Text(std::string("x") + u, code);
      EXPECT_NE(Compare(Text(std::string(1, u), code), question), 0) << int(uint8_t(u));
      EXPECT_EQ(Compare(x, Text(std::string("X") + u, code)), 0);
      for (char v : undefined) {
        const string y = Text(std::string("x") + v, code);
        EXPECT_EQ(Compare(x, y) == 0, u == v);
        EXPECT_EQ(Compare(x, y), -Compare(y, x));
        EXPECT_EQ(Compare(x, y) == 0, StringInStr(1, x.Storage(), y.Storage()) > 0);
      }
    }
  }
  EXPECT_GE(seen, 5 + 32) << "Windows-1252 and ISO-8859-8 among them";
}

}  // namespace
