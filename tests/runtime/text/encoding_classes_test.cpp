// The TextEncoding, TextConverter and _Encodings classes and the language's
// Encoding, DefineEncoding, ConvertEncoding and GuessJapaneseEncoding.
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "support/IconvReference.h"
#include "runtime/objects/ObjectDefinition.h"
#include "runtime/encodings/TextEncodingObject.h"
#include "runtime/text/TextEntryPoints.h"

namespace {

// An object result that releases its reference.
class Held {
 public:
  // Takes over the reference that came with the call's result and adds none of its own. A nil
  // result may be held too, as GuessJapaneseEncoding's undecided cases do; the destructor then
  // passes nil to RuntimeUnlockObject.
  explicit Held(RuntimeObject* o) : mObject(o) {}
  ~Held() { RuntimeUnlockObject(mObject); }
  // A copy would release the same reference a second time.
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  RuntimeObject* get() const { return mObject; }
  // The cast is unchecked, so it is only for holders of a TextEncodingObject, not for those of a
  // converter or the Encodings object. A nil holder gives nil here, so a test that may get nil
  // must check get() before it reads a field.
  const TextEncodingObject* encoding() const { return reinterpret_cast<TextEncodingObject*>(mObject); }

 private:
  RuntimeObject* mObject;
};

std::string InternetName(RuntimeObject* o) { return Bytes(Take(textEncodingInternetName(o, 0))); }

// Returning by value works although copying is deleted: the Held is built directly in the caller's
// variable, so the reference is released once.
Held Property(int32_t index) { return Held(EncodingsGetter(nullptr, index)); }

TEST(Encodings, PropertiesAndTheirObjects) {
  struct Case {
    int32_t index;
    uint32_t code;
    int32_t base, format;
    const char* internetName;
  };
  // Several rows share a code and are told apart by other fields. Rows 2 and 3 both carry 0x0100
  // and differ in format, 0 against 3, which goes with the names UTF-16 and UCS-4. Rows 77 and 78
  // agree in everything but their index.
  const Case cases[] = {
      {1, kEncodingUTF8, 0x0100, 2, "UTF-8"},    {2, 0x0100, 0x0100, 0, "UTF-16"},
      {3, 0x0100, 0x0100, 3, "UCS-4"},           {4, 0x0000, 0, 0, "macintosh"},
      {43, 0x0201, 0x0201, 0, "ISO-8859-1"},     {48, 0x0206, 0x0206, 0, "ISO-8859-6-I"},
      {77, 0x0500, 0x0500, 0, "windows-1252"},   {78, 0x0500, 0x0500, 0, "windows-1252"},
      {79, 0x0501, 0x0501, 0, "windows-1250"},   {88, 0x0600, 0x0600, 0, "US-ASCII"},
      {89, 0x0A01, 0x0A01, 0, "Shift_JIS"},      {90, 0x0A02, 0x0A02, 0, "KOI8_R"},
      {91, 0x0A04, 0x0A04, 0, "ISO-8859-1"},     {92, kEncodingUTF8, 0x0100, 2, "UTF-8"},
  };
  for (const auto& c : cases) {
    Held e = Property(c.index);
    // ASSERT rather than EXPECT, because the checks below read through the pointer.
    ASSERT_NE(e.get(), nullptr) << c.index;
    EXPECT_EQ(e.encoding()->code, c.code) << c.index;
    EXPECT_EQ(textEncodingBaseGetter(e.get(), 0), c.base) << c.index;
    EXPECT_EQ(textEncodingFormatGetter(e.get(), 0), c.format) << c.index;
    EXPECT_EQ(textEncodingVariantGetter(e.get(), 0), 0) << c.index;
    EXPECT_EQ(e.encoding()->made, 1) << c.index;
    EXPECT_EQ(e.encoding()->encodingsIndex, c.index) << c.index;
    EXPECT_EQ(InternetName(e.get()), c.internetName) << c.index;
  }
  // The property index starts at 1 and ends at 92; one step outside either end gives nil.
  EXPECT_EQ(EncodingsGetter(nullptr, 0), nullptr);
  EXPECT_EQ(EncodingsGetter(nullptr, 93), nullptr);
}

TEST(Encodings, CountItemsAndCodes) {
  Held encodings(GetEncodingsObject());
  ASSERT_NE(encodings.get(), nullptr);
  // Items count from 0 where properties count from 1, so item 90 is property 91 (code 0x0A04). The
  // count of 91 covers items 0 to 90, yet item 91, matching property 92, still answers; nil starts
  // at 92.
  EXPECT_EQ(EncodingsCount(encodings.get()), 91);
  Held first(EncodingsGetFromIndex(encodings.get(), 0));
  EXPECT_EQ(first.encoding()->code, kEncodingUTF8);
  Held last(EncodingsGetFromIndex(encodings.get(), 90));
  EXPECT_EQ(last.encoding()->code, 0x0A04u);
  Held system(EncodingsGetFromIndex(encodings.get(), 91));
  EXPECT_EQ(system.encoding()->code, kEncodingUTF8);
  EXPECT_EQ(EncodingsGetFromIndex(encodings.get(), 92), nullptr);
  EXPECT_EQ(EncodingsGetFromIndex(encodings.get(), -1), nullptr);
  // The cached objects: the same object per code, the Encodings rows 1, 2 and 88 included.
  Held byCode(EncodingsGetFromCode(encodings.get(), 0x0201));
  // Both lookups give the same pointer, and each holder releases a reference of its own, so every
  // lookup has to hand out one.
  Held again(EncodingsGetFromCode(encodings.get(), 0x0201));
  EXPECT_EQ(byCode.get(), again.get());
  Held utf8(EncodingsGetFromCode(encodings.get(), int32_t(kEncodingUTF8)));
  EXPECT_EQ(utf8.get(), first.get());
  EXPECT_EQ(EncodingsGetFromCode(encodings.get(), 0xFFFF), nullptr);
  // The object of a code has Encodings index 0 and so no table name.
  EXPECT_EQ(InternetName(byCode.get()), "");
}

TEST(TextEncoding, MadeFromBaseVariantAndFormat) {
  Held utf8(getTextEncoding(0x0100, 0, 2));
  EXPECT_EQ(utf8.encoding()->code, kEncodingUTF8);
  // The variant is kept beside the code and does not alter it: variant 7 still gives 0x0201.
  Held latin1(getTextEncoding(0x0201, 7, 0));
  EXPECT_EQ(latin1.encoding()->code, 0x0201u);
  EXPECT_EQ(textEncodingVariantGetter(latin1.get(), 0), 7);
  Held utf7(getTextEncoding(0x0100, 0, 1));
  EXPECT_EQ(InternetName(utf7.get()), "UTF-7");
  EXPECT_EQ(getInternetTextEncoding(Text("UTF-8", kEncodingASCII).Storage()), nullptr);
  Held font(getFontTextEncoding(Text("Helvetica", kEncodingASCII).Storage()));
  EXPECT_EQ(font.encoding()->code, kEncodingUTF8);
  // No object maps to kEncodingUnknown and not to 0, since 0x0000 is a real code, that of property
  // 4.
  EXPECT_EQ(GetEncodingFromTEObject(nullptr), uint32_t(kEncodingUnknown));
  EXPECT_EQ(GetEncodingFromTEObject(latin1.get()), 0x0201u);
}

TEST(TextEncoding, ChrAndEquals) {
  struct Case {
    int32_t index;
    int32_t codePoint;
    std::string bytes;
  };
  // The number is read in the encoding's own terms. For Shift-JIS 0x82A0 is the byte pair itself,
  // high byte first, not a Unicode code point. UTF-16 is written low byte first, so 0x20AC gives
  // AC 20, and 0x1F600 keeps just its low 16 bits, 0xF600, giving 00 F6. Row 3 has four bytes and
  // keeps the whole value. The explicit lengths are needed because a zero byte would otherwise end
  // the literal.
  const Case cases[] = {
      {89, 0x82A0, "\x82\xA0"},
      {43, 0x41, "A"},
      {43, 0, std::string(1, '\0')},
      {1, 0x20AC, "\xE2\x82\xAC"},
      {2, 0x20AC, "\xAC\x20"},
      {2, 0x1F600, std::string("\x00\xF6", 2)},  // one unit, no surrogate pair
      {3, 0x1F600, std::string("\x00\xF6\x01\x00", 4)},
  };
  for (const auto& c : cases) {
    Held e = Property(c.index);
    const string s = Take(TextEncodingChr(e.get(), c.codePoint));
    EXPECT_EQ(Bytes(s), c.bytes) << c.index;
    EXPECT_EQ(s.Encoding(), e.encoding()->code) << c.index;
  }
  EXPECT_EQ(TextEncodingChr(nullptr, 65), nullptr);
  // Two objects made for different properties but with one code: equality must not depend on the
  // pointer or on the Encodings index.
  Held windows1(Property(77)), windows2(Property(78)), latin1(Property(43));
  EXPECT_TRUE(TextEncodingEquals(windows1.get(), windows2.get()));
  EXPECT_FALSE(TextEncodingEquals(windows1.get(), latin1.get()));
  EXPECT_FALSE(TextEncodingEquals(latin1.get(), nullptr));
  EXPECT_TRUE(TextEncodingEquals(nullptr, nullptr));
}

TEST(StringEncodingFunctions, EncodingDefineAndConvert) {
  // No string at all counts as ASCII, whereas a string whose encoding is unknown gives nil.
  Held ascii(StringGetEncoding(nullptr));
  EXPECT_EQ(ascii.encoding()->code, uint32_t(kEncodingASCII));
  const string unknown = Text("x", kEncodingUnknown);
  EXPECT_EQ(StringGetEncoding(unknown.Storage()), nullptr);
  const string latin1Text = Text("\xE9t\xE9", 0x0201);
  Held latin1(StringGetEncoding(latin1Text.Storage()));
  EXPECT_EQ(latin1.encoding()->code, 0x0201u);

  Held utf8(Property(1));
  // Only the label changes: E9 74 E9 stays as it is, though as UTF-8 it is not well formed.
  const string relabelled = Take(StringSetEncoding(latin1Text.Storage(), utf8.get()));
  EXPECT_EQ(Bytes(relabelled), "\xE9t\xE9");
  EXPECT_EQ(relabelled.Encoding(), kEncodingUTF8);
  // Setting the encoding a string already has gives back the same storage with a reference for the
  // caller. The raw pointer is kept to compare identity, so that reference is released by hand.
  stringStorage* same = StringSetEncoding(latin1Text.Storage(), latin1.get());
  EXPECT_EQ(same, latin1Text.Storage());
  stringStorage::RemoveReference(same);
  EXPECT_EQ(StringSetEncoding(nullptr, utf8.get()), nullptr);

  // Here the bytes do change: each E9 becomes C3 A9, so three bytes become five.
  const string converted = Take(StringConvertEncoding(latin1Text.Storage(), utf8.get()));
  EXPECT_EQ(Bytes(converted), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(converted.Encoding(), kEncodingUTF8);
  // With no target the input itself comes back, again with a reference to release.
  stringStorage* unchanged = StringConvertEncoding(latin1Text.Storage(), nullptr);
  EXPECT_EQ(unchanged, latin1Text.Storage());
  stringStorage::RemoveReference(unchanged);
}

TEST(TextConverter, ConvertsFromItsSourceWhateverTheLabel) {
  Held latin1(Property(43)), utf8(Property(1));
  EXPECT_EQ(getTextConverter(latin1.get(), nullptr), nullptr);
  Held converter(getTextConverter(latin1.get(), utf8.get()));
  // The label says UTF-8 but the converter's source is Latin 1. E9 is read as e acute and becomes
  // C3 A9; going by the label it would be a cut sequence.
  const string mislabelled = Text("\xE9", kEncodingUTF8);
  const string converted = Take(textConverterConvert(converter.get(), mislabelled.Storage()));
  EXPECT_EQ(Bytes(converted), "\xC3\xA9");
  EXPECT_EQ(converted.Encoding(), kEncodingUTF8);
  EXPECT_EQ(textConverterConvert(converter.get(), nullptr), nullptr);
  textConverterClear(converter.get());

  // With source and target alike, the string's label decides the result: one already labelled
  // UTF-8 comes back as the same storage, while the ASCII one comes back with the same bytes under
  // a UTF-8 label.
  Held same(getTextConverter(utf8.get(), utf8.get()));
  stringStorage* itself = textConverterConvert(same.get(), mislabelled.Storage());
  EXPECT_EQ(itself, mislabelled.Storage());
  stringStorage::RemoveReference(itself);
  const string copy = Take(textConverterConvert(same.get(), Text("ab", kEncodingASCII).Storage()));
  EXPECT_EQ(Bytes(copy), "ab");
  EXPECT_EQ(copy.Encoding(), kEncodingUTF8);
}

// A character the target lacks becomes one "?", however many bytes spell it in
// the source, by every road a text takes to another encoding.
TEST(ConvertEncoding, ACharacterTheTargetLacksIsOneQuestionMark) {
  const uint32_t targets[] = {0x0201 /* Latin 1 */, 0x0500 /* Windows Latin 1 */, kEncodingASCII,
                              0x0A01 /* Shift-JIS */, 0x0820 /* ISO-2022-JP */, 0x0C01 /* EBCDIC */};
  struct Missing {
    const char* what;
    std::string utf8;
  };
  const Missing missing[] = {
      {"two bytes", "\xD4\xB1"},             // ARMENIAN CAPITAL LETTER AYB
      {"three bytes", "\xE2\x98\x83"},       // SNOWMAN
      {"four bytes", "\xF0\x9F\x98\x80"},    // GRINNING FACE
      {"two in a row", "\xE2\x98\x83\xF0\x9F\x98\x80"},
  };
  // The expected bytes are themselves converted to the target, because EBCDIC does not spell "a",
  // "?" and "b" with their ASCII bytes.
  auto expect = [](uint32_t target, size_t characters) {
    return IconvReference(kEncodingUTF8, target, "a" + std::string(characters, '?') + "b");
  };
  for (uint32_t target : targets) {
    Held encoding(NewTextEncodingObject(target));
    // The source encoding's holder is a temporary that releases its reference at the end of this
    // statement, so the converter must not depend on it for the conversions below.
    Held converter(getTextConverter(Held(NewTextEncodingObject(kEncodingUTF8)).get(), encoding.get()));
    for (const Missing& m : missing) {
      SCOPED_TRACE(std::string(m.what) + " to " + std::to_string(target));
      // The size stands in for a character count: only the last entry, 3 + 4 = 7 bytes, exceeds 4.
      // A new entry with two characters of two bytes would be taken for one.
      const size_t characters = m.utf8.size() > 4 ? 2 : 1;
      const string utf8 = Text("a" + m.utf8 + "b", kEncodingUTF8);
      // In UTF-16 the four-byte character is a surrogate pair, which must still give one "?" and
      // not one for each half.
      const string utf16 = ConvertEncoding(utf8, kEncodingUTF16);
      ASSERT_EQ(utf16.Encoding(), kEncodingUTF16);
      for (const string& source : {utf8, utf16}) {
        const string converted = Take(StringConvertEncoding(source.Storage(), encoding.get()));
        EXPECT_EQ(Bytes(converted), expect(target, characters));
        EXPECT_EQ(converted.Encoding(), target);
      }
      // Bytes labelled otherwise, given their encoding, then converted.
      const string labelled = Take(StringSetEncoding(Text(Bytes(utf8), 0x0201).Storage(),
                                                     Held(NewTextEncodingObject(kEncodingUTF8)).get()));
      // Were the earlier Latin 1 label still in force, D4 B1 would be read as two characters
      // instead of one.
      EXPECT_EQ(Bytes(Take(StringConvertEncoding(labelled.Storage(), encoding.get()))), expect(target, characters));
      EXPECT_EQ(Bytes(Take(textConverterConvert(converter.get(), utf8.Storage()))), expect(target, characters));
    }
  }
  // The euro sign, which Windows Latin 1 has and Latin 1 lacks.
  const string euro = Text("a\xE2\x82\xAC" "b", kEncodingUTF8);
  EXPECT_EQ(Bytes(ConvertEncoding(euro, 0x0201)), "a?b");
  // The literal is split because "b" is a hex digit and would be read as part of the \x80 escape.
  EXPECT_EQ(Bytes(ConvertEncoding(euro, 0x0500)), "a\x80" "b");
}

TEST(GuessJapaneseEncoding, ByByteRanges) {
  struct Case {
    const char* what;
    std::string bytes;
    uint32_t code;  // 0xFFFF: nil
  };
  // Many bytes fit both encodings, so the answer hangs on what follows. B1 is a one-byte kana in
  // Shift-JIS and a first byte in EUC: B1 B2 fits both and gives nil, while B1 41 rules out EUC,
  // whose second byte must be high. E0 FD goes the other way, as a Shift-JIS trail byte ends at
  // FC.
  const Case cases[] = {
      {"JIS new", "\x1B$B$\"", 0x0820},
      {"JIS old", "ab\x1B$@", 0x0820},
      {"JIS NEC", "\x1BK", 0x0820},
      {"plain 7-bit", "hello", kEncodingUnknown},
      {"Shift-JIS lead byte", "\x82\xA0", 0x0A01},
      {"EUC high byte", "\xF0\xA1", 0x0920},
      {"EUC after a kana-range byte", "\xA4\xF2", 0x0920},
      {"ambiguous kana pair", "\xB1\xB2", kEncodingUnknown},
      {"kana byte then a low byte", "\xB1" "A", 0x0A01},
      {"kana byte at the end", "\xB1", 0x0A01},
      {"ambiguous, then settled by a Shift-JIS byte", "\xB1\xE0\x41\x85", 0x0A01},
      {"0x8E then kana", "\x8E\xB1", kEncodingUnknown},
      {"0x8E then a Shift-JIS trail byte", "\x8E\x40", 0x0A01},
      {"E0 then FD", "\xE0\xFD", 0x0920},
      {"E0 then a low trail byte", "\xE0\x40", 0x0A01},
  };
  for (const auto& c : cases) {
    const string s = Text(c.bytes, kEncodingUnknown);
    Held guess(guessJapaneseEncoding(s.Storage()));
    // In this table kEncodingUnknown stands for a nil result, so it is tested before any field is
    // read.
    if (c.code == kEncodingUnknown) {
      EXPECT_EQ(guess.get(), nullptr) << c.what;
    } else {
      ASSERT_NE(guess.get(), nullptr) << c.what;
      EXPECT_EQ(guess.encoding()->code, c.code) << c.what;
    }
  }
  // A known label is taken as the answer without weighing the bytes; plain 7-bit text labelled
  // unknown gives nil, as "hello" does above.
  Held known(guessJapaneseEncoding(Text("x", kEncodingUTF8).Storage()));
  EXPECT_EQ(known.encoding()->code, kEncodingUTF8);
  EXPECT_EQ(known.encoding()->base, 0x0100);
  EXPECT_EQ(known.encoding()->format, 2);
  Held empty(guessJapaneseEncoding(nullptr));
  EXPECT_EQ(empty.encoding()->code, uint32_t(kEncodingASCII));
}

}  // namespace
