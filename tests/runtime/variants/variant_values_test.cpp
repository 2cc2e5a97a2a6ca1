// Variant values: type codes, boxing, the value classes' conversions, IsNumeric,
// the conversion lookup on other classes and the Date fallback, and the pool
// of string boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/dates/DateObject.h"
#include "support/RaiseCapture.h"
#include "variant_test_support.h"

namespace {

using variant_test::ConvertibleDefinition;
using variant_test::PlainDefinition;

// Hands the only reference to the caller by move, since Owned can't be copied.
Owned NewDate(double seconds) {
  Owned date(ObjectDefinition::NewInstance(GetDateDefinition()));
  dateTotalSecondsSetter(date, 0, seconds);
  return date;
}

TEST(VarType, CodesOfEveryKindOfVariant) {
  struct Case {
    Owned v;
    int32_t code;
  };
  Case cases[] = {
      {Owned(), kVarNil},
      {Owned(Int32ToVariant(1)), kVarInteger},
      {Owned(UInt32ToVariant(1)), kVarInteger},
      {Owned(Int64ToVariant(1)), kVarLong},
      {Owned(UInt64ToVariant(1)), kVarLong},
      {Owned(SingleToVariant(1)), kVarSingle},
      {Owned(DoubleToVariant(1)), kVarDouble},
      {Owned(CurrencyToVariant(1)), kVarCurrency},
      {NewDate(0), kVarDate},
      {BoxText("x"), kVarString},
      {Owned(ObjectDefinition::NewInstance(PlainDefinition())), kVarObject},
      {Owned(BooleanToVariant(1)), kVarBoolean},
      {Owned(ColorToVariant(1)), kVarColor},
  };
  // Asks twice, so that an answer remembered by the first call is checked as well.
  for (Case& c : cases) {
    EXPECT_EQ(VarType(c.v), c.code);
    EXPECT_EQ(VarType(c.v), c.code) << "the cached answer";
  }
}

TEST(Boxing, EachBoxIsNewAndNilIsTheOnlyNull) {
  Owned a(Int32ToVariant(5)), b(Int32ToVariant(5));
  // Equal values don't share a box, so identity can't stand in for equality.
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(a.get()->refCount, 1);
  Owned empty(StringToVariant(nullptr));
  EXPECT_FALSE(IsNull(empty)) << "a boxed empty string is not null";
  EXPECT_TRUE(IsNull(nullptr));
  // An object is its own variant: no new box is made, only a reference added, which takes the
  // count from 1 to 2.
  Owned object(ObjectToVariant(a));
  EXPECT_EQ(object.get(), a.get());
  EXPECT_EQ(a.get()->refCount, 2);
  EXPECT_EQ(VariantToObject(nullptr), nullptr);
  // The result carries a reference of its own, which same gives back at the end of the test.
  Owned same(VariantToObject(a));
  EXPECT_EQ(same.get(), a.get()) << "a boxed scalar is its own object";
}

TEST(Conversions, ValueClassEdges) {
  Owned t(BooleanToVariant(1));
  EXPECT_EQ(VariantToInt32(t), 1);
  // True becomes white, not the colour value 1 that its integer conversion would suggest.
  EXPECT_EQ(VariantToColor(t), 0xFFFFFFu);
  EXPECT_EQ(TextOf(t), "True");
  EXPECT_EQ(VariantToDouble(t), 1.0);
  Owned one(DoubleToVariant(VariantToDouble(t)));
  EXPECT_TRUE(VariantToBoolean(one));

  // These are raw pointers released by hand, because an initializer list copies its elements and
  // Owned can't be copied.
  for (RuntimeObject* zero : {SingleToVariant(0), DoubleToVariant(0), CurrencyToVariant(0)}) {
    EXPECT_FALSE(VariantToBoolean(zero));
    RuntimeUnlockObject(zero);
  }
  // Each of these would be 0 if cut to an integer first. The Currency is a raw 1, which means
  // 0.0001.
  for (RuntimeObject* nonzero : {SingleToVariant(0.1f), DoubleToVariant(-1e-300), CurrencyToVariant(1)}) {
    EXPECT_TRUE(VariantToBoolean(nonzero));
    RuntimeUnlockObject(nonzero);
  }

  // Case doesn't matter for "TRUE", but other affirmative words such as "yes" count as False.
  EXPECT_TRUE(VariantToBoolean(BoxText("TRUE")));
  EXPECT_TRUE(VariantToBoolean(BoxText("1")));
  EXPECT_FALSE(VariantToBoolean(BoxText("yes")));

  // Six hex digits are the minimum, padded with zeros. A value with bits above the lower 24 prints
  // as many digits as it needs.
  EXPECT_EQ(TextOf(Owned(ColorToVariant(0x0000FF))), "&h0000FF");
  EXPECT_EQ(TextOf(Owned(ColorToVariant(0xFFFFFF))), "&hFFFFFF");
  EXPECT_EQ(TextOf(Owned(ColorToVariant(0x1234567))), "&h1234567");
  EXPECT_EQ(TextOf(Owned(ColorToVariant(0xFF000000))), "&hFF000000");
  EXPECT_EQ(VariantToColor(BoxText("&cFF0000")), 0xFF0000u);
  EXPECT_EQ(VariantToColor(BoxText("&h00FF00")), 0x00FF00u);
  // Without a prefix the digits are read as decimal.
  EXPECT_EQ(VariantToColor(BoxText("123")), 123u);

  Owned u32(UInt32ToVariant(0xFFFFFFFF));
  // The unsigned box widens with zeros to Int64, while Int32 takes the same bits and reads -1.
  EXPECT_EQ(VariantToInt64(u32), 4294967295);
  EXPECT_EQ(VariantToInt32(u32), -1);
  EXPECT_EQ(VariantToUInt64(Owned(Int32ToVariant(-1))), UINT64_MAX);
  // C++ leaves a direct cast of a negative double to an unsigned type undefined, so a changed
  // conversion has to reach this wrapped value some other way, for instance through a signed
  // integer.
  EXPECT_EQ(VariantToUInt32(Owned(DoubleToVariant(-1.0))), 0xFFFFFFFFu);
  EXPECT_EQ(VariantToInt32(Owned(DoubleToVariant(-2.9))), -2) << "truncation toward zero";
  // The same bits in a UInt32 box give 4294967295 above.
  EXPECT_EQ(VariantToInt64(Owned(ColorToVariant(0xFFFFFFFF))), -1) << "a colour sign-extends";
  EXPECT_EQ(TextOf(Owned(UInt64ToVariant(UINT64_MAX))), "18446744073709551615");
  EXPECT_EQ(TextOf(Owned(UInt32ToVariant(4000000000u))), "4000000000");
  EXPECT_EQ(TextOf(Owned(Int64ToVariant(-5))), "-5");
  // 1.23456 * 10000 is 12345.6, which rounds to 12346. Going from Currency to an integer truncates
  // instead: -2.5 gives -2.
  EXPECT_EQ(VariantToCurrency(Owned(DoubleToVariant(1.23456))), 12346) << "rounded to four places";
  EXPECT_EQ(VariantToInt64(Owned(CurrencyToVariant(-25000))), -2);
  EXPECT_EQ(TextOf(Owned(CurrencyToVariant(12345))), "1.2345");
  EXPECT_EQ(VariantToInt32(BoxText("42")), 42);
  EXPECT_EQ(VariantToInt64(BoxText("-42")), -42);
  EXPECT_EQ(VariantToCurrency(BoxText("2.5")), 25000);
}

TEST(Conversions, FloatTexts) {
  struct Case {
    double x;
    const char* text;
  };
  // Values with one non-zero digit before the point print plainly, others take an exponent, as 150
  // does. Up to 17 significant digits are kept, which shows the inexact tail of 0.1. Trailing
  // zeros are dropped, but one digit always stays after the point.
  const Case cases[] = {
      {1.5, "1.5"},       {2, "2.0"},        {150, "1.5e+2"},    {-0.001, "-1.0e-3"},
      {0, "0.0"},         {1e22, "1.0e+22"}, {1e300, "1.0000000000000001e+300"}, {0.1, "1.0000000000000001e-1"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextOf(Owned(DoubleToVariant(c.x))), c.text) << c.x;
  EXPECT_EQ(TextOf(Owned(SingleToVariant(0.5f))), "5.0e-1");
}

TEST(Conversions, NilGivesTheNilResultWithoutRaising) {
  RaiseCapture raised;
  EXPECT_EQ(VariantToInt32(nullptr), 0);
  EXPECT_EQ(VariantToString(nullptr), nullptr);
  EXPECT_EQ(VariantToDouble(nullptr), 0);
  EXPECT_FALSE(VariantToBoolean(nullptr));
  EXPECT_EQ(raised.count(), 0u);
}

TEST(Conversions, MissingConversionsRaiseTypeMismatch) {
  RaiseCapture raised;
  EXPECT_EQ(VariantToCurrency(Owned(BooleanToVariant(1))), 0);
  EXPECT_EQ(VariantToCurrency(Owned(ColorToVariant(1))), 0);
  EXPECT_EQ(VariantToColor(Owned(CurrencyToVariant(10000))), 0u);
  Owned plain(ObjectDefinition::NewInstance(PlainDefinition()));
  EXPECT_EQ(VariantToInt32(plain), 0);
  EXPECT_EQ(VariantToString(plain), nullptr) << "an object without a text form has no text";
  // One exception for each of the five failed conversions above. Each also returned its type's
  // zero or nil.
  EXPECT_EQ(raised.classNames(), std::vector<std::string>(5, "TypeMismatchException"));
  Currency out = 0;
  raised.clear();
  EXPECT_FALSE(TryVariantToCurrency(Owned(BooleanToVariant(1)), &out)) << "the Try form raises nothing";
  EXPECT_EQ(raised.count(), 0u);
}

TEST(Conversions, ApplicationClassesConvertByTheirOwnMethods) {
  Owned o(ObjectDefinition::NewInstance(ConvertibleDefinition()));
  EXPECT_EQ(VariantToInt32(o), 77);
  EXPECT_NE(FindConversionMethod(o, kToInt32), nullptr);
  // The class converts to Integer only, and the lookup doesn't offer that method for Double.
  EXPECT_EQ(FindConversionMethod(o, kToDouble), nullptr);
  Owned child(ObjectDefinition::NewInstance(variant_test::SubclassOfConvertible()));
  // The child's definition has no methods of its own, only its super.
  EXPECT_EQ(VariantToInt32(child), 77) << "a subclass finds its super's conversion";
  EXPECT_EQ(VariantHash(o), 5);
}

TEST(Conversions, DatesConvertByTheirTotalSeconds) {
  RaiseCapture raised;
  Owned date = NewDate(3600);
  EXPECT_EQ(VariantToDouble(date), 3600);
  EXPECT_EQ(VariantToInt64(date), 3600);
  EXPECT_TRUE(VariantToBoolean(date));
  EXPECT_EQ(TextOf(date), "1904-01-01 01:00:00");
  // A date converts to Double but not to Currency, so this gives 0 and raises once.
  EXPECT_EQ(VariantToCurrency(date), 0);
  EXPECT_EQ(raised.classNames(), std::vector<std::string>{"TypeMismatchException"});
}

TEST(Conversions, ToDateByTypeCode) {
  RaiseCapture raised;
  Owned fromInt(VariantToDate(Owned(Int32ToVariant(-1))));
  ASSERT_NE(fromInt.get(), nullptr);
  // The Int32 is taken as unsigned, so -1 becomes 2^32 - 1 seconds rather than a moment before the
  // start of 1904.
  EXPECT_EQ(dateTotalSecondsGetter(fromInt, 0), 4294967295.0);
  Owned fromDouble(VariantToDate(Owned(DoubleToVariant(86400))));
  EXPECT_EQ(dateTotalSecondsGetter(fromDouble, 0), 86400.0);
  Owned fromText(VariantToDate(BoxText("1904-01-02 00:00:00")));
  ASSERT_NE(fromText.get(), nullptr);
  EXPECT_EQ(dateTotalSecondsGetter(fromText, 0), 86400.0);
  Owned date = NewDate(5);
  Owned same(VariantToDate(date));
  // A Date isn't copied: the result is the same object with a further reference.
  EXPECT_EQ(same.get(), date.get());
  EXPECT_EQ(raised.count(), 0u);
  // Int32 and Double are accepted as seconds, but Int64 and Single aren't. Two failed calls with
  // two exceptions each make the 4 below.
  EXPECT_EQ(VariantToDate(Owned(Int64ToVariant(1))), nullptr);
  EXPECT_EQ(VariantToDate(Owned(SingleToVariant(1))), nullptr);
  EXPECT_EQ(raised.count(), 4u) << "the Try form and the entry point each raise";
}

TEST(IsNumeric, TextsAndTypes) {
  struct Case {
    const char* text;
    bool numeric;
  };
  // A leading space is accepted and a trailing one isn't. A comma may group digits but not come
  // first, and the brackets after NaN may hold digits only.
  const Case cases[] = {
      {"12.5", true},     {"abc", false}, {"", false},      {"NaN", true},     {"inf", true},   {"NaN(123)", true},
      {"NaN(12a)", false}, {",5", false}, {"1,000.5", true}, {"&hFF", true},   {" 7", true},    {"7 ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(RuntimeIsNumeric(BoxText(c.text)), c.numeric) << "'" << c.text << "'";
  EXPECT_FALSE(RuntimeIsNumeric(nullptr));
  EXPECT_TRUE(RuntimeIsNumeric(Owned(CurrencyToVariant(1))));
  EXPECT_TRUE(RuntimeIsNumeric(Owned(UInt64ToVariant(1))));
  // Boolean, Color and Date do convert to Double, but that alone doesn't make them numeric here.
  EXPECT_FALSE(RuntimeIsNumeric(Owned(BooleanToVariant(1))));
  EXPECT_FALSE(RuntimeIsNumeric(Owned(ColorToVariant(1))));
  EXPECT_FALSE(RuntimeIsNumeric(NewDate(1)));
}

TEST(StringBoxPool, ReleasedBoxesAreReusedOnlyWhenNobodyHoldsThem) {
  stringStorage* first = stringStorage::FromBytes("one", 3, kEncodingUTF8);
  stringStorage* second = stringStorage::FromBytes("two", 3, kEncodingUTF8);
  RuntimeObject* box = StringToVariant(first);
  // One reference belongs to the test and one to the box.
  EXPECT_EQ(first->refCount, 2);
  RuntimeUnlockObject(box);
  EXPECT_EQ(first->refCount, 1) << "a released box gives its string back";
  RuntimeObject* again = StringToVariant(second);
  EXPECT_EQ(again, box) << "the pooled box is handed out again";
  EXPECT_EQ(TextOf(again), "two");
  EXPECT_EQ(again->refCount, 1);

  // A box someone still holds is never handed out, even when put in the pool by name.
  RuntimeLockObject(again);
  // The destructor is called directly while two references are held, so it has to leave the box
  // and its string alone.
  StringObjectDestructor(again);
  EXPECT_EQ(TextOf(again), "two") << "a held box keeps its string";
  // Had the held box entered the pool, this call could hand it out and replace its text with
  // "one".
  RuntimeObject* other = StringToVariant(first);
  EXPECT_NE(other, again);
  EXPECT_EQ(TextOf(again), "two");
  RuntimeUnlockObject(other);
  // Two releases for again: one for its creation, one for the extra lock.
  RuntimeUnlockObject(again);
  RuntimeUnlockObject(again);
  stringStorage::RemoveReference(first);
  stringStorage::RemoveReference(second);
}

TEST(StringBoxPool, HoldsAtMost256Boxes) {
  std::vector<RuntimeObject*> boxes;
  // All boxes must exist before the first is released. Otherwise each new one would reuse the last
  // from the pool, which would never fill.
  for (int i = 0; i < 300; ++i) boxes.push_back(StringToVariant(nullptr));
  for (RuntimeObject* b : boxes) RuntimeUnlockObject(b);
  // With 300 boxes released into a pool of 256, at least 44 can't be kept.
  EXPECT_EQ(StringBoxPoolCount(), kStringBoxPoolLimit);
}

TEST(Hash, ValueClassesAndIdentity) {
  EXPECT_EQ(VariantHash(nullptr), 0);
  EXPECT_EQ(VariantHash(BoxText("abc")), VariantHash(BoxText("ABC")));
  EXPECT_EQ(VariantHash(BoxText("")), 0);
  // Equal integers hash alike whatever their width.
  EXPECT_EQ(VariantHash(Owned(Int32ToVariant(5))), VariantHash(Owned(Int64ToVariant(5))));
  // The upper and lower 16 bits change places.
  EXPECT_EQ(VariantHash(Owned(Int32ToVariant(0x00010002))), 0x00020001);
  EXPECT_EQ(VariantHash(Owned(BooleanToVariant(1))), 1);
  Owned plain(ObjectDefinition::NewInstance(PlainDefinition()));
  EXPECT_EQ(VariantHash(plain), VariantHash(plain));
  // 'A' is 65: 65 * 31 + 66.
  EXPECT_EQ(VariantHash(BoxText("ab")), 65 * 31 + 66);
  // The bytes C3 and A9 count as -61 and -87, giving -61 * 31 - 87 = -1978. The sum is done
  // unsigned so that wrapping is defined.
  EXPECT_EQ(VariantHash(BoxText("\xC3\xA9")), int32_t(uint32_t(-61) * 31u + uint32_t(-87))) << "bytes are signed";
}

}  // namespace
