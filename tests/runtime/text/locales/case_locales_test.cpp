// The case of text whatever the locale and whatever its byte form: Uppercase,
// Lowercase, InStr, Replace, ReplaceAll, CountFields, NthField, Split and the
// case-blind comparison give a text in a single-byte encoding the answers they
// give its UTF-8 twin, under a Turkish locale (whose "i" and "I" are not each
// other's case), C and German; and the case-blind order of byte texts is total.
//
// This binary starts under the Turkish locale (its test's environment), so that
// whatever is built at its first use is built there.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <map>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "runtime/strings/StringStorage.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/support/SimpleVector.h"
#include "runtime/text/CharacterModel.h"
#include "runtime/text/EncodingCase.h"
#include "runtime/text/Fields.h"
#include "runtime/text/SearchReplace.h"
#include "runtime/text/TextEntryPoints.h"
#include "runtime/text/TextTestSupport.h"
#include "support/TurkishLocale.h"

namespace {

struct Form {
  const char* name;
  uint32_t encoding;
};
// The single-byte forms: ASCII and unknown (the system's), and Latin ones,
// Turkish Latin among them.
const Form kForms[] = {{"ASCII", kEncodingASCII},   {"unknown", kEncodingUnknown}, {"ISO Latin 1", 0x0201},
                       {"ISO Latin 5", 0x0209},     {"Windows Latin 1", 0x0500},   {"Mac Roman", kEncodingMacRoman},
                       {"UTF-8", kEncodingUTF8}};

const std::string kLower = "the quick brown fox jumps over the lazy dog in izmir";
const std::string kUpper = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG IN IZMIR";

std::vector<std::string> Pieces(const string& source, const string& separator) {
  SimpleVector<string> pieces;
  SplitCore(source, separator, pieces, false);
  std::vector<std::string> out;
  for (uint32_t i = 0; i < pieces.size(); ++i) out.push_back(Bytes(pieces[i]));
  return out;
}

TEST(CaseWhateverTheLocale, EveryByteFormIsCasedAsItsUTF8Twin) {
  for (const char* locale : kCaseTestLocales) {
    ScopedCharacterLocale scoped(locale);
    for (const Form& form : kForms) {
      SCOPED_TRACE(std::string(locale) + ", " + form.name);
      auto T = [&form](const std::string& bytes) { return Text(bytes, form.encoding); };
      EXPECT_EQ(Bytes(Take(StringUCase(T("istanbul").Storage()))), "ISTANBUL");
      EXPECT_EQ(Bytes(Take(StringLCase(T("ISTANBUL").Storage()))), "istanbul");
      EXPECT_EQ(Bytes(Take(StringUCase(T(kLower).Storage()))), kUpper);
      EXPECT_EQ(Bytes(Take(StringLCase(T(kUpper).Storage()))), kLower);

      EXPECT_EQ(StringInStr(1, T("LIST").Storage(), T("i").Storage()), 2);
      EXPECT_EQ(StringInStr(1, T("list").Storage(), T("I").Storage()), 2);
      EXPECT_EQ(StringInStr(1, T(kUpper).Storage(), T("lazy dog in izmir").Storage()), 36);
      EXPECT_EQ(RuntimeStringCompare(T("LIST").Storage(), T("list").Storage()), 0);
      EXPECT_EQ(RuntimeStringCompare(T(kLower).Storage(), T(kUpper).Storage()), 0);
      EXPECT_EQ(RuntimeStringCompare(T("izmir").Storage(), T("IZMIRS").Storage()), -1);

      EXPECT_EQ(Bytes(Take(StringReplace(T("LIST").Storage(), T("i").Storage(), T("-").Storage()))), "L-ST");
      EXPECT_EQ(Bytes(Take(StringReplaceAll(T("Kiwi Ibis").Storage(), T("I").Storage(), T("_").Storage()))),
                "K_w_ _b_s");
      EXPECT_EQ(StringCountFields(T("aIbic").Storage(), T("i").Storage()), 3);
      EXPECT_EQ(Bytes(Take(StringNthField(T("aIbic").Storage(), T("I").Storage(), 3))), "c");
      EXPECT_EQ(Pieces(T("aIbic"), T("i")), (std::vector<std::string>{"a", "b", "c"}));
      EXPECT_EQ(Pieces(T("zZz"), T("Z")), (std::vector<std::string>{"", "", "", ""}));
    }
  }
}

int Sign(int v) { return (v > 0) - (v < 0); }

int Order(const std::string& a, const std::string& b, uint32_t encoding) {
  const string x = Text(a, encoding), y = Text(b, encoding);
  return Sign(RuntimeStringCompare(x.Storage(), y.Storage()));
}

// Letters of both cases, the bytes that sit between "Z" and "a" and other
// punctuation, a digit and a byte from 0x80 up.
std::string RandomText(std::mt19937& random) {
  static const char kAlphabet[] = "abzABZ_[^`-0~\xE9";
  std::uniform_int_distribution<size_t> length(0, 5), pick(0, sizeof kAlphabet - 2);
  std::string s(length(random), ' ');
  for (char& c : s) c = kAlphabet[pick(random)];
  return s;
}

unsigned RandomRounds() {
  const char* rounds = getenv("VQ_CASE_ORDER_ROUNDS");
  return rounds ? unsigned(strtoul(rounds, nullptr, 10)) : 4000u;
}

// The forms whose every byte is a known character, and UTF-8.
const Form kKnownForms[] = {{"ISO Latin 1", 0x0201},
                            {"ISO Latin 5", 0x0209},
                            {"Windows Latin 1", 0x0500},
                            {"Mac Roman", kEncodingMacRoman},
                            {"UTF-8", kEncodingUTF8}};

// Characters some of these forms hold: ASCII letters of both cases and the bytes
// between "Z" and "a"; accented, Turkish and ligature letters of both cases;
// letters whose upper case is shorter in UTF-8 (dotless i, long s); letters whose
// other case not every form holds (y with diaeresis, micro sign, sharp s).
const char16_t kPool[] =
    u"aAiIzZ_[`\u00E9\u00C9\u00EA\u00CA\u00FF\u0178\u0131\u0130\u015F\u015E\u00E6\u00C6\u0153\u0152\u0161\u0160"
    u"\u00B5\u00DF\u017F\u00FC\u00DC";

string UTF16Text(const std::u16string& units) { return Text(UTF16(units), kEncodingUTF16); }
std::u16string UnitsOf(const string& utf16) {
  std::u16string units;
  for (int32_t i = 0; i + 1 < utf16.Length(); i += 2) units += UnitAt(utf16.CString(), i);
  return units;
}

// Whether the form holds the character: it goes there and back unchanged.
bool Holds(uint32_t encoding, char16_t c) {
  const string there = ConvertEncodingUncached(UTF16Text(std::u16string(1, c)), encoding);
  return there.Encoding() == encoding &&
         UnitsOf(ConvertEncodingUncached(there, kEncodingUTF16)) == std::u16string(1, c);
}

// Random texts of the characters a form holds, in that form and in UTF-16: the
// form's text must be cased, compared and searched as the UTF-16 text is (where
// the form holds the other case), alone, against text of another form, and in
// every locale.
TEST(CaseWhateverTheLocale, KnownFormsCaseCompareAndSearchAsUTF16) {
  std::mt19937 random(20261216);
  const unsigned rounds = RandomRounds() / 8;
  for (const char* locale : kCaseTestLocales) {
    ScopedCharacterLocale scoped(locale);
    for (const Form& form : kKnownForms) {
      SCOPED_TRACE(std::string(locale) + ", " + form.name);
      std::u16string alphabet;
      std::map<char16_t, bool> held;
      auto holds = [&form, &held](char16_t c) {
        auto it = held.find(c);
        return it != held.end() ? it->second : (held[c] = Holds(form.encoding, c));
      };
      for (const char16_t* c = kPool; *c; ++c)
        if (holds(*c)) alphabet += *c;
      // The other case of a character where the form holds it, else the character.
      auto cased = [&holds](const std::u16string& units, bool upper) {
        const std::u16string model =
            UnitsOf(Take((upper ? StringUCase : StringLCase)(UTF16Text(units).Storage())));
        std::u16string out;
        for (size_t i = 0; i < units.size(); ++i) out += holds(model[i]) ? model[i] : units[i];
        return out;
      };
      std::uniform_int_distribution<size_t> length(0, 4), pick(0, alphabet.size() - 1);
      auto randomUnits = [&] {
        std::u16string units(length(random), u' ');
        for (char16_t& c : units) c = alphabet[pick(random)];
        return units;
      };
      auto in = [&form](const std::u16string& units) {
        return ConvertEncodingUncached(UTF16Text(units), form.encoding);
      };
      for (unsigned round = 0; round < rounds; ++round) {
        const std::u16string a = randomUnits(), b = randomUnits();
        const string x = in(a), y = in(b), ux = UTF16Text(a), uy = UTF16Text(b);
        auto shown = [&ux, &uy] {
          return Bytes(ConvertEncodingUncached(ux, kEncodingUTF8)) + "\" and \"" +
                 Bytes(ConvertEncodingUncached(uy, kEncodingUTF8));
        };
        ASSERT_EQ(UnitsOf(ConvertEncodingUncached(Take(StringUCase(x.Storage())), kEncodingUTF16)), cased(a, true))
            << "Uppercase of \"" << shown() << "\"";
        ASSERT_EQ(UnitsOf(ConvertEncodingUncached(Take(StringLCase(x.Storage())), kEncodingUTF16)), cased(a, false))
            << "Lowercase of \"" << shown() << "\"";
        const int order = Sign(RuntimeStringCompare(ux.Storage(), uy.Storage()));
        ASSERT_EQ(Sign(RuntimeStringCompare(x.Storage(), y.Storage())), order) << "\"" << shown() << "\"";
        ASSERT_EQ(Sign(RuntimeStringCompare(x.Storage(), uy.Storage())), order) << "\"" << shown() << "\", b in UTF-16";
        const string yUTF8 = ConvertEncodingUncached(uy, kEncodingUTF8);
        ASSERT_EQ(Sign(RuntimeStringCompare(x.Storage(), yUTF8.Storage())), order)
            << "\"" << shown() << "\", b in UTF-8";
        if (b.empty()) continue;
        ASSERT_EQ(StringInStr(1, x.Storage(), y.Storage()), StringInStr(1, ux.Storage(), uy.Storage()))
            << "InStr of \"" << shown() << "\"";
        ASSERT_EQ(StringCountFields(x.Storage(), y.Storage()), StringCountFields(ux.Storage(), uy.Storage()))
            << "CountFields of \"" << shown() << "\"";
      }
    }
  }
}

// Sorted by the case-blind comparison, every pair of texts must stand in the
// order the comparison gives them: a cycle (a < b < c < a) leaves a pair behind.
// Texts of plain ASCII sort as their UTF-8 twins.
TEST(CaseBlindOrder, IsTotalForByteTexts) {
  EXPECT_EQ(Order("a_", "ab", kEncodingASCII), Order("a_", "ab", kEncodingUTF8));
  EXPECT_EQ(Order("abc", "a_", kEncodingASCII), Order("abc", "a_", kEncodingUTF8));
  EXPECT_EQ(Order("ab", "abc", kEncodingASCII), -1);

  std::mt19937 random(20261215);
  const unsigned rounds = RandomRounds();
  for (const char* locale : kCaseTestLocales) {
    ScopedCharacterLocale scoped(locale);
    for (uint32_t encoding : {uint32_t(kEncodingASCII), uint32_t(0x0201)}) {
      std::vector<std::string> texts;
      for (unsigned i = 0; i < rounds / 40; ++i) texts.push_back(RandomText(random));
      std::stable_sort(texts.begin(), texts.end(),
                       [encoding](const std::string& a, const std::string& b) { return Order(a, b, encoding) < 0; });
      for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j)
          ASSERT_LE(Order(texts[i], texts[j], encoding), 0)
              << locale << ": \"" << texts[i] << "\" sorted before \"" << texts[j] << "\"";
      for (unsigned i = 0; i < rounds; ++i) {
        const std::string a = RandomText(random), b = RandomText(random), c = RandomText(random);
        const int ab = Order(a, b, encoding), bc = Order(b, c, encoding), ac = Order(a, c, encoding);
        ASSERT_EQ(Order(b, a, encoding), -ab) << locale << ": \"" << a << "\" and \"" << b << "\"";
        if (ab <= 0 && bc <= 0) {
          ASSERT_LE(ac, 0) << locale << ": \"" << a << "\" <= \"" << b << "\" <= \"" << c << "\"";
        }
        if (ab == 0 && bc == 0) {
          ASSERT_EQ(ac, 0) << locale << ": \"" << a << "\", \"" << b << "\", \"" << c << "\"";
        }
        bool ascii = true;
        for (char ch : a + b) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
        if (ascii) {
          ASSERT_EQ(ab, Order(a, b, kEncodingUTF8)) << "\"" << a << "\" and \"" << b << "\"";
        }
      }
    }
  }
}

}  // namespace

namespace {

// Which encodings case their bytes as characters: those whose every byte is one
// character of its own, and none whose bytes stand for a character only in
// company (double-byte, shifted by escapes, combined by the decoder) or whose
// bytes from 0x80 up are no character (ASCII).
TEST(CaseWhateverTheLocale, OnlySingleByteEncodingsHaveCaseTables) {
  const struct {
    uint32_t encoding;
    bool tables;
  } cases[] = {
      {0x0201, true},  {0x0209, true},  {0x0500, true},  {kEncodingMacRoman, true}, {0x0A02, true},
      {0x0400, true},  {0x0205, true},  {kEncodingASCII, false}, {kEncodingUTF8, false}, {kEncodingUTF16, false},
      {kEncodingUnknown, false}, {0x0A01, false}, {0x0820, false}, {0x0920, false}, {0x0631, false},
      {0x0508, false}, {0x0C01, false}, {kEncodingUTF32, false}, {0x0001, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CaseTablesOfEncoding(c.encoding) != nullptr, c.tables) << std::hex << c.encoding;
  // KOI8-R: Cyrillic letters pair within the encoding.
  const string koi8 = Text("\xC1\xC2\xD7", 0x0A02);  // "абв"
  EXPECT_EQ(Bytes(Take(StringUCase(koi8.Storage()))), "\xE1\xE2\xF7");
}

}  // namespace
