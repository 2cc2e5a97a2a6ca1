// The Dictionary: random operations against a reference map that uses the
// language's key equality, growth of the bins, removal order, positional access,
// the documented edges, and changes made by destructors that a release runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "runtime/collections/Dictionary.h"
#include "runtime/objects/ObjectDefinition.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/text/TextEntryPoints.h"
#include "support/HeldConverterModules.h"
#include "support/RaiseCapture.h"
#include "../variants/variant_test_support.h"

namespace {

class DictionaryTest : public testing::Test {
 protected:
  DictionaryTest() : d(ObjectDefinition::NewInstance(GetDictionaryDefinition())) {}
  // Text keys of other encodings meet through conversions by the thousand.
  static void SetUpTestSuite() { HoldConverterModules(); }

  void Set(RuntimeObject* key, RuntimeObject* value) { dictionaryValueSetter(d, key, value); }
  void Set(const Owned& key, int32_t value) { Set(key.get(), Owned(Int32ToVariant(value))); }
  int32_t Count() { return dictionaryCount(d); }
  int32_t Bins() { return dictionaryGetBins(d); }
  std::string KeyText(int32_t i) { return TextOf(Owned(dictionaryKey(d, i))); }

  Owned d;
};

TEST_F(DictionaryTest, BinsGrowAtThreeQuartersAndCanBeFixed) {
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(Bins(), 61);
  for (int32_t i = 0; i < 46; ++i) Set(Owned(Int32ToVariant(i)), i);
  EXPECT_EQ(Bins(), 61);
  Set(Owned(Int32ToVariant(46)), 46);
  EXPECT_EQ(Bins(), 127);
  for (int32_t i = 0; i < 47; ++i) EXPECT_EQ(VariantToInt32(Owned(dictionaryKey(d, i))), i) << "positions survive";

  dictionarySetBins(d, 0, 10);
  EXPECT_EQ(Bins(), 10);
  for (int32_t i = 47; i < 100; ++i) Set(Owned(Int32ToVariant(i)), i);
  EXPECT_EQ(Bins(), 10) << "a fixed count stops growth";
  EXPECT_TRUE(dictionaryHasKey(d, Owned(Int32ToVariant(99))));
  dictionarySetBins(d, 0, 0);
  EXPECT_EQ(Bins(), 251) << "the prime for 100 keys";
  Set(Owned(Int32ToVariant(1000)), 1);
  dictionaryRemoveAll(d);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(Bins(), 61);
  for (int32_t i = 0; i < 47; ++i) Set(Owned(Int32ToVariant(i)), i);
  EXPECT_EQ(Bins(), 127) << "growth is on again after Clear";
}

// Growth goes on past 65521 bins, so that large dictionaries keep short chains.
TEST_F(DictionaryTest, LargeDictionariesKeepGrowing) {
  for (int32_t i = 0; i < 49142; ++i) Set(Owned(Int32ToVariant(i)), i);
  EXPECT_EQ(Bins(), 131071);
  EXPECT_EQ(VariantToInt32(Owned(dictionaryKey(d, 49140))), 49140);
  EXPECT_TRUE(dictionaryHasKey(d, Owned(Int64ToVariant(12345))));
}

// The number of entries on the longest chain a key of a known encoding is
// looked for on: its chain, or the byte chain of the keys of the unknown encoding.
uint32_t LongestChain(RuntimeObject* dictionary) {
  const DictionaryObject* table = reinterpret_cast<const DictionaryObject*>(dictionary);
  uint32_t longest = 0;
  for (uint32_t b = 0; b < (table->mByteChains ? 2 : 1) * table->mBinCount; ++b) {
    const bool byBytes = b >= table->mBinCount;
    uint32_t length = 0;
    for (const DictionaryNode* node = table->mBins[b]; node; node = byBytes ? node->nextByBytes : node->next)
      ++length;
    longest = std::max(longest, length);
  }
  return longest;
}

// Texts of "BB" and "C#" pairs all share the language's Hash (h x 31 + c).
std::string OneHashText(int32_t i) {
  std::string key;
  for (int bit = 0; bit < 15; ++bit) key += (i >> bit & 1) ? "C#" : "BB";
  return key;
}

// The eight bytes whose Hash is 0: Hash xors the high word into the low word
// rotated by 16, and here the high word is that rotation.
uint64_t BitsOfHashZero(int32_t i) {
  uint32_t low = uint32_t(i) + 1;
  return uint64_t(low << 16 | low >> 16) << 32 | low;
}

// Keys of every kind whose Hash can be made to repeat, each kind's keys all of
// one Hash, which the Dictionary keeps; it still spreads them over its bins.
// (Before, each kind's keys shared one chain: 20,000 text keys took minutes.)
TEST_F(DictionaryTest, KeysOfOneHashSpreadOverTheBins) {
  const struct {
    const char* what;
    Owned (*make)(int32_t);
  } kinds[] = {
      {"text", [](int32_t i) { return BoxText(OneHashText(i).c_str()); }},
      // Shift-JIS "ア" and "ヂ", whose second bytes Hash folds alike: texts of
      // them are all of one Hash but unequal.
      {"Shift-JIS text", [](int32_t i) {
         std::string bytes;
         for (int bit = 0; bit < 15; ++bit) bytes += (i >> bit & 1) ? "\x83\x61" : "\x83\x41";
         stringStorage* s = stringStorage::FromBytes(bytes.data(), uint32_t(bytes.size()), 0x0A01);
         Owned v(StringToVariant(s));
         stringStorage::RemoveReference(s);
         return v;
       }},
      {"Long", [](int32_t i) { return Owned(Int64ToVariant(int64_t(BitsOfHashZero(i)))); }},
      {"Double", [](int32_t i) {
         uint64_t bits = BitsOfHashZero(i);
         double value;
         memcpy(&value, &bits, sizeof value);
         return Owned(DoubleToVariant(value));
       }},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.what);
    for (int32_t n : {2000, 20000}) {
      Owned dictionary(ObjectDefinition::NewInstance(GetDictionaryDefinition()));
      std::vector<Owned> keys;
      for (int32_t i = 0; i < n; ++i) keys.push_back(kind.make(i));
      ASSERT_EQ(VariantHash(keys.front()), VariantHash(keys.back()));
      for (int32_t i = 0; i < n; ++i) dictionaryValueSetter(dictionary, keys[i], Owned(Int32ToVariant(i)));
      ASSERT_LT(LongestChain(dictionary), 16u) << n << " keys";
      ASSERT_EQ(dictionaryCount(dictionary), n);
      for (int32_t i = 0; i < n; i += 97) {
        EXPECT_EQ(VariantToInt32(Owned(dictionaryValueGetter(dictionary, keys[i]))), i);
        EXPECT_TRUE(dictionaryHasKey(dictionary, Owned(kind.make(i)))) << "an equal key made anew";
      }
    }
  }
}

// Filling and looking up text keys of one Hash costs per key what ordinary
// keys cost, at two sizes ten times apart, counted in the entries the lookups
// compare: a shared chain compares them a thousandfold (at 2,000 keys each
// lookup walks half the chain).
TEST_F(DictionaryTest, KeysOfOneHashCostWhatOrdinaryKeysCost) {
  auto ordinary = [](int32_t i) {
    std::string key = "entry number " + std::to_string(i);
    return key + std::string(30 - key.size(), '.');
  };
  // Entries compared per key to fill a dictionary with the keys, then find each.
  auto perKey = [](const std::vector<Owned>& keys) {
    Owned value(Int32ToVariant(1));
    Owned dictionary(ObjectDefinition::NewInstance(GetDictionaryDefinition()));
    const uint64_t before = DictionaryEntriesCompared();
    for (const Owned& key : keys) dictionaryValueSetter(dictionary, key, value);
    int32_t found = 0;
    for (const Owned& key : keys) found += dictionaryHasKey(dictionary, key);
    EXPECT_EQ(found, int32_t(keys.size()));
    return double(DictionaryEntriesCompared() - before) / double(keys.size());
  };
  auto both = [&](int32_t n, double* plain, double* shared) {
    std::vector<Owned> plainKeys, sharedKeys;
    for (int32_t i = 0; i < n; ++i) {
      plainKeys.push_back(BoxText(ordinary(i).c_str()));
      sharedKeys.push_back(BoxText(OneHashText(i).c_str()));
    }
    *plain = perKey(plainKeys);
    *shared = perKey(sharedKeys);
  };
  double plainSmall, sharedSmall, plainLarge, sharedLarge;
  both(2000, &plainSmall, &sharedSmall);
  both(20000, &plainLarge, &sharedLarge);
  printf("entries compared per key, 2,000 / 20,000 keys: one hash %.2f / %.2f, ordinary %.2f / %.2f\n", sharedSmall,
         sharedLarge, plainSmall, plainLarge);
  EXPECT_GE(plainSmall, 1.0);
  EXPECT_LT(sharedSmall, 2 * plainSmall) << "ordinary keys compared " << plainSmall << " entries a key";
  EXPECT_LT(sharedLarge, 2 * plainLarge) << "ordinary keys compared " << plainLarge << " entries a key";
  EXPECT_LT(sharedLarge, 1.5 * sharedSmall) << sharedSmall << " entries a key at 2,000 keys";
}

TEST_F(DictionaryTest, RemovalMovesTheLastKeyIntoTheGap) {
  Set(BoxText("a"), 1);
  Set(BoxText("b"), 2);
  Set(BoxText("c"), 3);
  dictionaryRemove(d, BoxText("a"));
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(KeyText(0), "c");
  EXPECT_EQ(KeyText(1), "b");
  RuntimeArray* keys = dictionaryKeys(d);
  ASSERT_EQ(keys->upperBounds[0], 1);
  EXPECT_EQ(TextOf(static_cast<RuntimeObject**>(keys->storage)[0]), "c");
  RuntimeUnlockArray(keys);
  RuntimeArray* values = dictionaryValues(d);
  EXPECT_EQ(VariantToInt32(static_cast<RuntimeObject**>(values->storage)[1]), 2);
  RuntimeUnlockArray(values);
}

TEST_F(DictionaryTest, KeysFollowTheLanguagesEquality) {
  Set(BoxText("abc"), 1);
  Set(BoxText("ABC"), 2);
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(KeyText(0), "abc") << "the first key object stays";
  EXPECT_EQ(VariantToInt32(Owned(dictionaryValueGetter(d, BoxText("aBc")))), 2);

  Set(Owned(Int32ToVariant(5)), 5);
  EXPECT_TRUE(dictionaryHasKey(d, Owned(Int64ToVariant(5))));
  Set(Owned(Int32ToVariant(1)), 10);
  Set(BoxText("1"), 11);
  EXPECT_EQ(Count(), 4) << "the number 1 and the text '1' are two keys";

  // Equal values of different kinds meet where their Hash agrees: zero of
  // every kind, and a Long below 2^32 with the Integer of its value; a Long
  // whose low word is 5 stays apart from 5.
  Set(Owned(DoubleToVariant(0.0)), 12);
  for (RuntimeObject* zero : {Int32ToVariant(0), Int64ToVariant(0), BooleanToVariant(0), CurrencyToVariant(0)}) {
    Owned key(zero);
    EXPECT_TRUE(dictionaryHasKey(d, key)) << "zero of the kind " << VarType(key);
  }
  Set(Owned(Int64ToVariant(4000000000LL)), 13);
  EXPECT_EQ(VariantToInt32(Owned(dictionaryValueGetter(d, Owned(Int64ToVariant(4000000000LL))))), 13);
  EXPECT_FALSE(dictionaryHasKey(d, Owned(Int64ToVariant((int64_t(1) << 32) + 5))));
  EXPECT_EQ(Count(), 6);

  Set(nullptr, Owned(Int32ToVariant(7)));
  EXPECT_TRUE(dictionaryHasKey(d, nullptr));
  EXPECT_EQ(VariantToInt32(Owned(dictionaryValueGetter(d, nullptr))), 7);

  Owned object(ObjectDefinition::NewInstance(variant_test::PlainDefinition()));
  Owned other(ObjectDefinition::NewInstance(variant_test::PlainDefinition()));
  Set(object, 8);
  EXPECT_TRUE(dictionaryHasKey(d, object));
  EXPECT_FALSE(dictionaryHasKey(d, other)) << "objects are keys by identity";
}

// Numbers of every pair of kinds are one key exactly when "=" calls them
// equal: Integer -5 and Long -5, UInt32 4294967295 and Long 4294967295, a
// whole number and the equal Double, Single or Currency, 1.5 of every kind
// that holds it, a colour and the Integer of its bits; each is found from
// every equal key, and holding them all leaves one key per value.
TEST_F(DictionaryTest, EqualNumbersOfEveryKindAreOneKey) {
  std::vector<std::pair<std::string, Owned>> keys;
  auto add = [&](const std::string& name, RuntimeObject* key) { keys.emplace_back(name, Owned(key)); };
  for (int64_t x : {int64_t(-5), int64_t(0), int64_t(7), int64_t(4294967295), int64_t(-2147483648)}) {
    const std::string n = std::to_string(x);
    if (x >= INT32_MIN && x <= INT32_MAX) add("Integer " + n, Int32ToVariant(int32_t(x)));
    // "=" reads a colour as the Integer of its bits.
    if (x >= INT32_MIN && x <= INT32_MAX) add("Color " + n, ColorToVariant(uint32_t(int32_t(x))));
    if (x >= 0 && x <= UINT32_MAX) add("UInt32 " + n, UInt32ToVariant(uint32_t(x)));
    add("Long " + n, Int64ToVariant(x));
    if (x >= 0) add("UInt64 " + n, UInt64ToVariant(uint64_t(x)));
    if (x > -16777216 && x < 16777216) add("Single " + n, SingleToVariant(float(x)));
    add("Double " + n, DoubleToVariant(double(x)));
    add("Currency " + n, CurrencyToVariant(x * 10000));
  }
  add("UInt64 2^63", UInt64ToVariant(uint64_t(1) << 63));
  add("Double 2^63", DoubleToVariant(9223372036854775808.0));
  add("Long -2^63", Int64ToVariant(INT64_MIN));
  add("Double -2^63", DoubleToVariant(-9223372036854775808.0));
  for (double x : {1.5, -0.25}) {
    add("Single " + std::to_string(x), SingleToVariant(float(x)));
    add("Double " + std::to_string(x), DoubleToVariant(x));
    add("Currency " + std::to_string(x), CurrencyToVariant(Currency(x * 10000)));
  }
  for (const auto& a : keys) {
    Owned one(ObjectDefinition::NewInstance(GetDictionaryDefinition()));
    dictionaryValueSetter(one, a.second, Owned(Int32ToVariant(1)));
    for (const auto& b : keys) {
      // "=" takes 2^63 to Currency, past its range, where it wraps to 0.
      const bool pastCurrency = (a.first.find("2^63") != std::string::npos && b.first.rfind("Currency", 0) == 0) ||
                                (b.first.find("2^63") != std::string::npos && a.first.rfind("Currency", 0) == 0);
      if (pastCurrency) continue;
      // "=" has no comparison of a colour with a Currency: two keys, looked
      // for without an error.
      if ((a.first.rfind("Color", 0) == 0 && b.first.rfind("Currency", 0) == 0) ||
          (b.first.rfind("Color", 0) == 0 && a.first.rfind("Currency", 0) == 0)) {
        EXPECT_FALSE(dictionaryHasKey(one, b.second)) << a.first << " holds, " << b.first << " looked for";
        continue;
      }
      EXPECT_EQ(dictionaryHasKey(one, b.second) != 0, VariantEqual(a.second, b.second) != 0)
          << a.first << " holds, " << b.first << " looked for";
    }
  }
  Owned all(ObjectDefinition::NewInstance(GetDictionaryDefinition()));
  for (const auto& k : keys) dictionaryValueSetter(all, k.second, Owned(Int32ToVariant(1)));
  EXPECT_EQ(dictionaryCount(all), 9) << "-5, 0, 7, 2^32-1, -2^31, 2^63, -2^63, 1.5 and -0.25";
}

// Keys that "=" calls equal are one key, whatever their encodings: among the
// forms of a few words in either case (each encoding that can write the word,
// the bytes of each under the unknown encoding, ASCII text labelled ASCII),
// each is found by HasKey from every form "=" calls equal to it, and holding
// them all leaves one key. Before, multi-byte text was spread by its
// characters and every other by its bytes: a socket's unknown bytes missed the
// same bytes labelled Shift-JIS, UTF-16 "abc" missed UTF-8 "abc", and UTF-8
// "CAFÉ" missed "café".
TEST_F(DictionaryTest, KeysEqualByEqualityMeetAcrossEncodings) {
  // Each family: a word in either case.
  const std::vector<std::vector<const char*>> families = {
      {"abc", "ABC"},
      {"caf\xC3\xA9", "CAF\xC3\x89"},
      {"C:\\temp"},
      {"\xE3\x82\xA2"},
      {"\xE3\x81\x82\xE3\x81\x84"},
      {"\xED\x95\x9C\xEA\xB5\xAD"},
      {"\xE4\xB8\xAD\xE6\x96\x87"},
      {"\xCE\xA9\xCE\xBC\xCE\xB5\xCE\xB3\xCE\xB1", "\xCF\x89\xCE\xBC\xCE\xB5\xCE\xB3\xCE\xB1"}};
  const uint32_t encodings[] = {kEncodingUTF8, kEncodingUTF16, 0x0201, 0x0500, 0x0A01, 0x0920, 0x0421,
                                0x0422,        0x0423,         0x0820, 0x0510, 0x0207};
  struct Form {
    std::string bytes;
    uint32_t encoding;
  };
  auto box = [](const Form& form) {
    stringStorage* s = stringStorage::FromBytes(form.bytes.data(), uint32_t(form.bytes.size()), form.encoding);
    Owned v(StringToVariant(s));
    stringStorage::RemoveReference(s);
    return v;
  };
  int32_t pairs = 0;
  for (const auto& family : families) {
    std::vector<Form> forms;
    for (const char* word : family) {
      const std::string utf8 = word;
      if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return uint8_t(c) < 0x80; }))
        forms.push_back({utf8, kEncodingASCII});
      for (uint32_t encoding : encodings) {
        const string converted = ConvertEncoding(string(utf8.data(), uint32_t(utf8.size()), kEncodingUTF8), encoding);
        if (converted.Encoding() != encoding) continue;
        const std::string bytes(converted.CString(), size_t(converted.Length()));
        forms.push_back({bytes, encoding});
        if (encoding != kEncodingUTF8) forms.push_back({bytes, kEncodingUnknown});
      }
    }
    // A dictionary of each form alone takes every form "=" calls equal to it as its key.
    for (const Form& a : forms) {
      Owned dictionary(ObjectDefinition::NewInstance(GetDictionaryDefinition()));
      dictionaryValueSetter(dictionary, box(a), Owned(Int32ToVariant(1)));
      const string x(a.bytes.data(), uint32_t(a.bytes.size()), a.encoding);
      for (const Form& b : forms) {
        const string y(b.bytes.data(), uint32_t(b.bytes.size()), b.encoding);
        if (RuntimeStringCompare(x.Storage(), y.Storage()) != 0) continue;
        ++pairs;
        EXPECT_TRUE(dictionaryHasKey(dictionary, box(b)))
            << std::hex << a.encoding << " key, " << b.encoding << " key looked for: " << TextOf(box(b));
        dictionaryValueSetter(dictionary, box(b), Owned(Int32ToVariant(2)));
      }
      EXPECT_EQ(dictionaryCount(dictionary), 1) << std::hex << a.encoding << " key: " << TextOf(box(a));
    }
  }
  printf("%d pairs equal by \"=\"\n", pairs);
  EXPECT_GT(pairs, 300);
}

// A byte its encoding does not read becomes "?" when "=" brings the text to
// another encoding, so such a text is one key with the text that has "?"
// there: a GBK text that ends in a lone lead byte, a Greek text with a byte
// the code page leaves out, Shift-JIS, Johab and ISO-2022-JP texts with bytes
// that are no character, each against UTF-8, UTF-16 and another encoding's
// text, and the reverse; and ASCII-labelled text with bytes from 0x80 up,
// which "=" reads as UTF-8 against UTF-8 text. Before, such a byte was spread
// as itself.
TEST_F(DictionaryTest, TextWithBytesItsEncodingDoesNotReadMeetsItsReplacement) {
  struct Shape {
    std::string bytes;
    uint32_t encoding;
    const char* replaced;  // the text in UTF-8 as "=" reads it in another encoding
  };
  const Shape shapes[] = {{"ab\x81", 0x0421, "AB?"},        {"ab\xFF", 0x0207, "aB?"},
                          {"\x80x", 0x0A01, "?X"},           {"b\xFB", 0x0820, "b?"},
                          {"z\x83\xD0", 0x0510, "Z??"},      {"\x8E", 0x0920, "?"},
                          {"q\xFF\x81", 0x0422, "Q??"}};
  auto box = [](const std::string& bytes, uint32_t encoding) {
    stringStorage* s = stringStorage::FromBytes(bytes.data(), uint32_t(bytes.size()), encoding);
    Owned v(StringToVariant(s));
    stringStorage::RemoveReference(s);
    return v;
  };
  for (const Shape& shape : shapes) {
    const std::string utf8 = shape.replaced;
    const string twin(utf8.data(), uint32_t(utf8.size()), kEncodingUTF8);
    const string others[] = {twin, ConvertEncoding(twin, kEncodingUTF16), ConvertEncoding(twin, 0x0201),
                             ConvertEncoding(twin, 0x0631)};
    const string text(shape.bytes.data(), uint32_t(shape.bytes.size()), shape.encoding);
    for (const string& other : others) {
      SCOPED_TRACE(testing::Message() << std::hex << shape.encoding << " against " << other.Encoding() << ": "
                                      << utf8);
      ASSERT_EQ(RuntimeStringCompare(text.Storage(), other.Storage()), 0) << "\"=\" calls them equal";
      const std::string otherBytes(other.CString(), size_t(other.Length()));
      for (int order = 0; order < 2; ++order) {
        Owned dictionary(ObjectDefinition::NewInstance(GetDictionaryDefinition()));
        Owned first = order ? box(otherBytes, other.Encoding()) : box(shape.bytes, shape.encoding);
        Owned second = order ? box(shape.bytes, shape.encoding) : box(otherBytes, other.Encoding());
        dictionaryValueSetter(dictionary, first, Owned(Int32ToVariant(1)));
        EXPECT_TRUE(dictionaryHasKey(dictionary, second)) << "order " << order;
        dictionaryValueSetter(dictionary, second, Owned(Int32ToVariant(2)));
        EXPECT_EQ(dictionaryCount(dictionary), 1) << "order " << order;
      }
    }
  }
  // ASCII text with bytes from 0x80 up is compared with UTF-8 text as UTF-8.
  for (int order = 0; order < 2; ++order) {
    Owned dictionary(ObjectDefinition::NewInstance(GetDictionaryDefinition()));
    const Owned ascii = box("caf\xC3\xA9", kEncodingASCII), utf8 = box("CAF\xC3\x89", kEncodingUTF8);
    dictionaryValueSetter(dictionary, order ? utf8 : ascii, Owned(Int32ToVariant(1)));
    EXPECT_TRUE(dictionaryHasKey(dictionary, order ? ascii : utf8)) << "order " << order;
  }
}

// A text and its other case are one key for every ASCII letter, "a" and "z"
// included: the bin hash folds the whole alphabet as the equality does.
TEST_F(DictionaryTest, TextsOfEitherCaseAreOneKeyForEveryLetter) {
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const std::string lower = std::string(1, letter) + "ebra" + letter;
    std::string upper = lower;
    for (char& c : upper) c = char(c - 0x20);
    Set(BoxText(lower.c_str()), letter);
    EXPECT_TRUE(dictionaryHasKey(d, BoxText(upper.c_str()))) << upper;
    Set(BoxText(upper.c_str()), letter + 100);
    EXPECT_EQ(VariantToInt32(Owned(dictionaryValueGetter(d, BoxText(lower.c_str())))), letter + 100) << lower;
  }
  EXPECT_EQ(Count(), 26);
}

TEST_F(DictionaryTest, MissingKeysAndBadIndexes) {
  RaiseCapture raised;
  Set(BoxText("present"), 1);
  EXPECT_EQ(dictionaryValueGetter(d, BoxText("absent")), nullptr);
  dictionaryRemove(d, BoxText("absent"));
  EXPECT_EQ(raised.classNames(), std::vector<std::string>(2, "KeyNotFoundException"));
  raised.clear();
  Owned fallback(Int32ToVariant(42));
  EXPECT_EQ(Owned(DictionaryLookup(d, BoxText("absent"), fallback)).get(), fallback.get());
  EXPECT_EQ(DictionaryLookup(d, BoxText("absent"), nullptr), nullptr);
  EXPECT_FALSE(dictionaryHasKey(d, BoxText("absent")));
  EXPECT_EQ(raised.count(), 0u);
  EXPECT_EQ(dictionaryKey(d, Count()), nullptr);
  EXPECT_EQ(dictionaryKey(d, -1), nullptr);
  EXPECT_EQ(dictionaryValueByIndex(d, 1), nullptr);
  EXPECT_EQ(raised.classNames(), std::vector<std::string>(3, "OutOfBoundsException"));
  dictionaryRemoveAll(d);
  RuntimeArray* keys = dictionaryKeys(d);
  EXPECT_EQ(keys->upperBounds[0], -1);
  RuntimeUnlockArray(keys);
}

TEST_F(DictionaryTest, KeysWithoutACommonTypeNeverMatchOnACollision) {
  // An object whose hash is that of the Int32 1 collides with it without being equal.
  Owned convertible(ObjectDefinition::NewInstance(variant_test::ConvertibleDefinition()));
  ASSERT_EQ(VariantHash(convertible), 5);
  // The Int32 whose hash is 5: its bits rotated by 16 are 5.
  Owned collider(Int32ToVariant(5 << 16));
  ASSERT_EQ(VariantHash(collider), 5);
  RaiseCapture raised;
  Set(collider, 1);
  Set(convertible, 2);
  EXPECT_EQ(Count(), 2) << "the setter adds a key instead of overwriting another's value";
  EXPECT_EQ(VariantToInt32(Owned(dictionaryValueGetter(d, collider))), 1);
  EXPECT_EQ(raised.count(), 0u);
}

// A value whose destructor changes the dictionary that holds it.
RuntimeObject* gTarget = nullptr;
int gDestructions = 0;
extern "C" void MutatingDestructor(RuntimeObject*) {
  ++gDestructions;
  Owned key(Int32ToVariant(1000 + gDestructions));
  dictionaryValueSetter(gTarget, key, Owned(Int32ToVariant(gDestructions)));
  Owned doomed(Int32ToVariant(3));
  if (dictionaryHasKey(gTarget, doomed)) dictionaryRemove(gTarget, doomed);
}

ObjectDefinition* MutatingDefinition() {
  static ObjectDefinition definition;
  if (definition.className.IsEmpty()) {
    definition.intrinsic = true;
    definition.finalizer = FunctionRef{reinterpret_cast<void*>(&MutatingDestructor), nullptr, 0, {0, 0, 0, 0}};
    definition.className = string("TestMutatingValue");
  }
  return &definition;
}

TEST_F(DictionaryTest, DestructorsMayChangeTheDictionaryDuringAChange) {
  gTarget = d;
  gDestructions = 0;
  for (int32_t i = 0; i < 5; ++i) Set(Owned(Int32ToVariant(i)), i);
  Set(Owned(Int32ToVariant(10)), Owned(ObjectDefinition::NewInstance(MutatingDefinition())));
  Set(Owned(Int32ToVariant(10)), 0);  // releases the old value, which adds 1001 and removes 3
  EXPECT_EQ(gDestructions, 1);
  EXPECT_TRUE(dictionaryHasKey(d, Owned(Int32ToVariant(1001))));
  EXPECT_FALSE(dictionaryHasKey(d, Owned(Int32ToVariant(3))));
  EXPECT_EQ(VariantToInt32(Owned(dictionaryValueGetter(d, Owned(Int32ToVariant(10))))), 0);

  for (int32_t i = 0; i < 3; ++i) Set(Owned(Int32ToVariant(20 + i)), Owned(ObjectDefinition::NewInstance(MutatingDefinition())));
  dictionaryRemoveAll(d);  // each released value adds a key to the emptied dictionary
  EXPECT_EQ(gDestructions, 4);
  EXPECT_EQ(Count(), 3);
  for (int32_t i = 0; i < Count(); ++i) {
    Owned key(dictionaryKey(d, i));
    EXPECT_TRUE(dictionaryHasKey(d, key));
  }
  gTarget = nullptr;
}

// The reference: keys normalised by the language's equality, in the
// dictionary's position order (a removal moves the last key into the gap).
struct Reference {
  std::map<std::string, int32_t> values;
  std::vector<std::string> order;

  void Set(const std::string& key, int32_t value) {
    if (!values.count(key)) order.push_back(key);
    values[key] = value;
  }
  bool Remove(const std::string& key) {
    if (!values.erase(key)) return false;
    auto at = std::find(order.begin(), order.end(), key);
    *at = order.back();
    order.pop_back();
    return true;
  }
};

// Non-negative integers of either width, fractional doubles, texts in two casings, nil.
struct RandomKey {
  Owned variant;
  std::string normalised;
};

RandomKey MakeKey(std::mt19937& random) {
  int32_t n = int32_t(random() % 200);
  switch (random() % 5) {
    case 0: return {Owned(Int32ToVariant(n)), "n" + std::to_string(n)};
    case 1: return {Owned(Int64ToVariant(n)), "n" + std::to_string(n)};
    case 2: return {Owned(DoubleToVariant(n + 0.5)), "d" + std::to_string(n)};
    case 3: {
      std::string text = "Key" + std::to_string(n);
      if (random() % 2) std::transform(text.begin(), text.end(), text.begin(), ::toupper);
      std::string lower = text;
      std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
      return {BoxText(text.c_str()), "s" + lower};
    }
    default: return {Owned(), "nil"};
  }
}

std::string Normalised(RuntimeObject* key) {
  switch (VarType(key)) {
    case kVarNil: return "nil";
    case kVarInteger: case kVarLong: return "n" + std::to_string(VariantToInt64(key));
    case kVarDouble: return "d" + std::to_string(int64_t(VariantToDouble(key)));
    default: {
      std::string text = TextOf(key);
      std::transform(text.begin(), text.end(), text.begin(), ::tolower);
      return "s" + text;
    }
  }
}

TEST_F(DictionaryTest, RandomOperationsAgreeWithTheReference) {
  std::mt19937 random(1234);
  Reference reference;
  RaiseCapture raised;
  for (int step = 0; step < 20000; ++step) {
    RandomKey key = MakeKey(random);
    uint32_t action = random() % 100;
    if (action < 55) {
      int32_t value = int32_t(random());
      Set(key.variant, value);
      reference.Set(key.normalised, value);
    } else if (action < 80) {
      raised.clear();
      dictionaryRemove(d, key.variant);
      bool present = reference.Remove(key.normalised);
      ASSERT_EQ(raised.count(), present ? 0u : 1u) << key.normalised;
    } else if (action < 99) {
      auto found = reference.values.find(key.normalised);
      Owned value(DictionaryLookup(d, key.variant, nullptr));
      if (found == reference.values.end()) {
        ASSERT_EQ(value.get(), nullptr) << key.normalised;
      } else {
        ASSERT_EQ(VariantToInt32(value), found->second) << key.normalised;
      }
    } else if (step % 7 == 0) {
      dictionaryRemoveAll(d);
      reference = Reference();
    } else {
      dictionarySetBins(d, 0, int32_t(random() % 3 == 0 ? 0 : random() % 500 + 1));
    }
    if (step % 500 == 0 || step == 19999) {
      ASSERT_EQ(Count(), int32_t(reference.order.size()));
      for (int32_t i = 0; i < Count(); ++i) {
        ASSERT_EQ(Normalised(Owned(dictionaryKey(d, i))), reference.order[size_t(i)]) << "position " << i;
      }
    }
  }
}

// Text labelled ASCII that holds bytes from 0x80 up is read by "=" as its
// partner's encoding reads those bytes: as UTF-8 against UTF-8 text, as
// Latin-1 against Latin-1 text, and as bytes folded against ASCII-labelled
// or unknown text (a line read with Encodings.ASCII from a Latin-1 file).
// Random pairs of one text, its ASCII letters in either case, under random
// labels: a dictionary holding either takes the other as its key whenever
// "=" calls them equal. Before, half of them missed (4,660 of 8,868 pairs at
// four times these trials), all with an ASCII-labelled text of high bytes.
TEST_F(DictionaryTest, AsciiLabelledTextWithHighBytesMeetsEveryTextEqualToIt) {
  std::mt19937 random(149);
  const unsigned char alphabet[] = {'a', 'S', 'e', '?', 0xDF, 0xE9, 0xC3, 0xA9, 0x82, 0x60, 0xFC};
  const uint32_t labels[] = {kEncodingASCII, kEncodingASCII, kEncodingUTF8, 0x0201, 0x0500, 0x0400,
                             0x0000,         kEncodingUnknown, 0x0A01,    0x0631};
  auto box = [](const std::string& bytes, uint32_t encoding) {
    stringStorage* s = stringStorage::FromBytes(bytes.data(), uint32_t(bytes.size()), encoding);
    Owned v(StringToVariant(s));
    stringStorage::RemoveReference(s);
    return v;
  };
  int32_t pairs = 0, misses = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    std::string a;
    const size_t length = 1 + random() % 5;
    bool high = false;
    while (a.size() < length) {
      const unsigned char byte = alphabet[random() % sizeof alphabet];
      high |= byte >= 0x80;
      a += char(byte);
    }
    if (!high) a += char(0xDF);
    std::string b = a;
    for (char& c : b)
      if (isalpha(uint8_t(c)) && uint8_t(c) < 0x80 && random() % 2) c = char(c ^ 0x20);
    const uint32_t first = random() % 3 ? kEncodingASCII : labels[random() % 10];
    const uint32_t second = labels[random() % 10];
    const string x(a.data(), uint32_t(a.size()), first), y(b.data(), uint32_t(b.size()), second);
    if (RuntimeStringCompare(x.Storage(), y.Storage()) != 0) continue;
    for (int order = 0; order < 2; ++order) {
      ++pairs;
      Owned dictionary(ObjectDefinition::NewInstance(GetDictionaryDefinition()));
      dictionaryValueSetter(dictionary, order ? box(b, second) : box(a, first), Owned(Int32ToVariant(1)));
      const Owned other = order ? box(a, first) : box(b, second);
      const bool met = dictionaryHasKey(dictionary, other) != 0;
      dictionaryValueSetter(dictionary, other, Owned(Int32ToVariant(2)));
      if (met && dictionaryCount(dictionary) == 1) continue;
      if (++misses <= 10)
        ADD_FAILURE() << std::hex << first << " " << TextOf(box(a, first)) << " and " << second << " "
                      << TextOf(box(b, second)) << " equal by \"=\" but not one key (order " << order << ")";
    }
  }
  printf("%d of %d pairs equal by \"=\" missed\n", misses, pairs);
  EXPECT_EQ(misses, 0);
  EXPECT_GT(pairs, 1000);
}

#if defined(__i386__)
// A bin count whose chains the process cannot address (a count past 2^30
// pointers, and a third or a quarter of 2^32 for the chains of text keys of
// several readings) is refused as memory the process lacks, and leaves the
// table as it was. Before, the count of chain heads was multiplied past 32
// bits and the entries were linked over the end of a short table.
TEST_F(DictionaryTest, ABinCountTheProcessCannotHoldIsRefused) {
  const int32_t counts[] = {1073741824, 1431655766, 1431655765, 1073741825, INT32_MAX};
  for (int32_t count : counts) {
    for (const char* label : {"ascii", "several"}) {
      SCOPED_TRACE(testing::Message() << count << " bins, " << label);
      Owned dictionary(ObjectDefinition::NewInstance(GetDictionaryDefinition()));
      stringStorage* bytes = stringStorage::FromBytes("caf\xE9", 4, kEncodingUnknown);
      const Owned unknown(StringToVariant(bytes));
      stringStorage::RemoveReference(bytes);
      dictionaryValueSetter(dictionary, BoxText("key"), Owned(Int32ToVariant(1)));
      if (label[0] == 's') dictionaryValueSetter(dictionary, unknown, Owned(Int32ToVariant(2)));
      RaiseCapture raised;
      dictionarySetBins(dictionary, 0, count);
      EXPECT_EQ(raised.classNames(), std::vector<std::string>{"OutOfMemoryException"});
      EXPECT_EQ(dictionaryGetBins(dictionary), 61);
      EXPECT_TRUE(dictionaryHasKey(dictionary, BoxText("KEY")));
      EXPECT_EQ(dictionaryHasKey(dictionary, unknown) != 0, label[0] == 's');
      dictionaryValueSetter(dictionary, BoxText("more"), Owned(Int32ToVariant(3)));
      EXPECT_EQ(dictionaryCount(dictionary), label[0] == 's' ? 3 : 2);
    }
  }
}
#endif

}  // namespace
