// Every operator on every ordered pair of the ten variant types, against a model
// that knows each sample's exact conversions and the promotion table as written
// in the language's documentation; then the edge cases of single operators.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <strings.h>

#include "runtime/dates/DateObject.h"
#include "support/RaiseCapture.h"
#include "variant_test_support.h"

namespace {

using variant_test::PlainDefinition;

// One sample per type with what each conversion gives for it (absent: none).
struct Sample {
  const char* name;
  int32_t code;
  // Called once per pair instead of sharing one box, so that a sample paired with itself still
  // yields two distinct objects, which the comparison of two objects relies on.
  std::function<RuntimeObject*()> make;
  bool numeric;     // has Int32, Int64, Single and Double conversions
  double number;    // the Double conversion
  // Cut toward zero: 2.5 gives 2 and 3.5 gives 3. It must stay non-zero for a numeric sample,
  // because the model divides by it in integer arithmetic.
  int64_t whole;    // the Int32 and Int64 conversions
  const char* text; // the String conversion, or nil
  bool hasCurrency;
  // The amount times 10000, so 3.5 is stored as 35000. Read only where both samples have a
  // Currency conversion.
  Currency currency;
};

// The caller owns the one reference of the new date and wraps it in Owned.
RuntimeObject* NewDate(double seconds) {
  RuntimeObject* date = ObjectDefinition::NewInstance(GetDateDefinition());
  dateTotalSecondsSetter(date, 0, seconds);
  return date;
}

// The box takes its own reference to the string, so the creator's reference is dropped here and
// the string then lives as long as the box.
RuntimeObject* NewText(const char* text) {
  stringStorage* s = stringStorage::FromBytes(text, uint32_t(strlen(text)), kEncodingUTF8);
  RuntimeObject* v = StringToVariant(s);
  stringStorage::RemoveReference(s);
  return v;
}

// Each fraction is exact in binary, so converting a sample's number to float or back loses nothing
// and the tests can compare results with plain equality.
const std::vector<Sample>& Samples() {
  static const std::vector<Sample> samples = {
      {"Int32 6", kVarInteger, [] { return Int32ToVariant(6); }, true, 6, 6, "6", true, 60000},
      {"Int64 -4", kVarLong, [] { return Int64ToVariant(-4); }, true, -4, -4, "-4", true, -40000},
      {"Single 2.5", kVarSingle, [] { return SingleToVariant(2.5f); }, true, 2.5, 2, "2.5", true, 25000},
      {"Double 1.25", kVarDouble, [] { return DoubleToVariant(1.25); }, true, 1.25, 1, "1.25", true, 12500},
      {"Currency 3.5", kVarCurrency, [] { return CurrencyToVariant(35000); }, true, 3.5, 3, "3.5", true, 35000},
      {"Date 100", kVarDate, [] { return NewDate(100); }, true, 100, 100, "1904-01-01 00:01:40", false, 0},
      {"String 3", kVarString, [] { return NewText("3"); }, true, 3, 3, "3", true, 30000},
      {"Object", kVarObject, [] { return ObjectDefinition::NewInstance(PlainDefinition()); }, false, 0, 0, nullptr,
       false, 0},
      {"Boolean True", kVarBoolean, [] { return BooleanToVariant(1); }, true, 1, 1, "True", false, 0},
      {"Color 2", kVarColor, [] { return ColorToVariant(2); }, true, 2, 2, "&h000002", false, 0},
  };
  return samples;
}

// The promotion table as documented: row and column codes 2 3 4 5 6 7 8 9 11 16.
int32_t DocumentedCommonType(int32_t a, int32_t b) {
  // The order of the codes gives both the row and the column. A result of -1 means that the two
  // types have no common type. The table is symmetric and its diagonal holds each type's own code.
  // A code that isn't listed would index past the table, so callers pass sample codes only.
  static const int32_t codes[10] = {2, 3, 4, 5, 6, 7, 8, 9, 11, 16};
  static const int32_t table[10][10] = {
      {2, 3, 5, 5, 6, 3, 8, -1, 2, 2},        {3, 3, 5, 5, 6, 3, 8, -1, 3, 3},
      {5, 5, 4, 5, 6, 5, 8, -1, 4, 4},        {5, 5, 5, 5, 5, 5, 8, -1, 5, 5},
      {6, 6, 6, 5, 6, -1, 8, -1, -1, -1},     {3, 3, 5, 5, -1, 7, 8, 9, -1, -1},
      {8, 8, 8, 8, 8, 8, 8, -1, 8, 8},        {-1, -1, -1, -1, -1, 9, -1, 9, -1, -1},
      {2, 3, 4, 5, -1, -1, 8, -1, 11, 16},    {2, 3, 4, 5, -1, -1, 8, -1, 16, 16},
  };
  auto row = [&](int32_t code) { return int32_t(std::find(codes, codes + 10, code) - codes); };
  return table[row(a)][row(b)];
}

// The values index both arrays below, so a new operator goes at the same position in all three,
// before kOpCount, which ends the test's loop.
enum Op { kAdd, kSub, kMul, kDiv, kIntDiv, kMod, kPow, kOpCount };
const char* const kOpNames[] = {"Add", "Subtract", "Multiply", "Divide", "IntegerDivide", "Modulo", "Power"};
RuntimeObject* (*const kOps[])(RuntimeObject*, RuntimeObject*) = {
    VariantAdd, VariantSubtract, VariantMultiply, VariantDivide, VariantIntegerDivide, VariantModulo, VariantPower};

// What the model expects: a type mismatch, or a result of a type with a value.
struct Expected {
  bool mismatch;
  int32_t code;
  // For a Currency result this is the amount itself, not the scaled integer: 95000 is expected as
  // 9.5.
  double number;
  // Filled and compared only when the result is a String.
  std::string text;
};

Expected Mismatch() { return {true, 0, 0, ""}; }
Expected Number(int32_t code, double x) { return {false, code, x, ""}; }

// An integer power truncated; outside the target's range, its most negative value.
double PowerInRange(int64_t a, int64_t b, int bits) {
  // Truncation makes a negative exponent give 0 for a base above 1: 6 to the power -4 is about
  // 0.0008.
  double x = std::trunc(std::pow(double(a), double(b)));
  // The limit is 2 to the power of bits, so callers pass 31 for Int32 and 63 for Int64. It's exact
  // as a double, and so is its negative. Int32 6 raised to the date's 100 has the common type
  // Int64 and far exceeds 2^63, so -2^63 is expected.
  double limit = std::ldexp(1.0, bits);
  return (x >= -limit && x < limit) ? x : -limit;
}

// The detour through unsigned types drops the upper 32 bits, so 2147483648 becomes -2147483648
// without a signed overflow.
int64_t Wrap32(int64_t x) { return int64_t(int32_t(uint32_t(uint64_t(x)))); }

// Works from the samples' listed conversions and the common type t, without touching a variant.
// The type of the result isn't always t: several operators fall back to Double or Int32 even where
// t is -1, as long as both samples are numeric.
Expected Model(Op op, const Sample& a, const Sample& b) {
  int32_t t = a.code == b.code ? a.code : DocumentedCommonType(a.code, b.code);
  bool numeric = a.numeric && b.numeric;
  bool currency = a.hasCurrency && b.hasCurrency;
  float fa = float(a.number), fb = float(b.number);
  switch (op) {
    case kAdd:
      switch (t) {
        case 2: return Number(2, double(Wrap32(a.whole + b.whole)));
        case 3: return Number(3, double(a.whole + b.whole));
        case 4: return Number(4, double(fa + fb));
        case 5: return Number(5, a.number + b.number);
        case 6: return Number(6, double(a.currency + b.currency) / 10000);
        // A String on either side joins the texts, so Int32 6 plus String 3 gives "63". An Object
        // has no common type with String, so its nil text never gets here.
        case 8: return {false, 8, 0, std::string(a.text) + b.text};
        // Two dates, two Booleans and two Colors share a type but still can't be added, although
        // subtracting them gives a Double.
        default: return Mismatch();
      }
    case kSub:
    case kMul: {
      bool sub = op == kSub;
      if (t == 2) return Number(2, double(Wrap32(sub ? a.whole - b.whole : a.whole * b.whole)));
      if (t == 3) return Number(3, double(sub ? a.whole - b.whole : a.whole * b.whole));
      if (t == 4) return Number(4, double(sub ? fa - fb : fa * fb));
      if (t == 6) {
        if (!currency) return Mismatch();
        // A difference keeps the scale of 10000, but a raw product would carry it twice, hence the
        // helper for multiplication.
        Currency c = sub ? a.currency - b.currency : RuntimeMulCurrency(a.currency, b.currency);
        return Number(6, double(c) / 10000);
      }
      if (!numeric) return Mismatch();
      // Takes the numeric pairs whose common type has no arithmetic of its own. Currency 3.5 minus
      // Date 100 has no common type and still gives the Double -96.5.
      return Number(5, sub ? a.number - b.number : a.number * b.number);
    }
    case kDiv:
      if (t == 6) return Number(6, double(RuntimeDivCurrency(a.currency, b.currency)) / 10000);
      if (!numeric) return Mismatch();
      // Integers divide as Double too: Int32 6 by Int64 -4 gives -1.5.
      return Number(5, a.number / b.number);
    case kIntDiv:
      if (!numeric) return Mismatch();
      // Both operands are cut to whole numbers before dividing: Currency 3.5 by Int64 -4 becomes 3
      // / -4, which is 0. A common type of Int64 or Currency gives an Int64 result, any other an
      // Int32, even for two Doubles.
      if (t == 3 || t == 6) return Number(3, double(a.whole / b.whole));
      return Number(2, double(a.whole / b.whole));
    case kMod:
      if (!numeric) return Mismatch();
      // Unlike integer division, a Currency pair gives an Int32 remainder here.
      return Number(t == 3 ? 3 : 2, double(a.whole % b.whole));
    case kPow:
      switch (t) {
        case 2: return Number(2, PowerInRange(a.whole, b.whole, 31));
        case 3: return Number(3, PowerInRange(a.whole, b.whole, 63));
        // Computed in double and rounded to float once, at the end.
        case 4: return Number(4, double(float(std::pow(double(fa), double(fb)))));
        case 5: return Number(5, std::pow(a.number, b.number));
        // Stricter than multiplication: Currency, String and Boolean pairs of one type are refused
        // even though they convert to Double.
        default: return Mismatch();
      }
    default: return Mismatch();
  }
}

TEST(VariantOperators, EveryPairUnderEveryOperatorFollowsThePromotionTable) {
  const std::vector<Sample>& samples = Samples();
  for (const Sample& a : samples) {
    for (const Sample& b : samples) {
      // The same two boxes serve all seven operators, so an operator that changed an operand would
      // spoil the checks after it.
      Owned x(a.make()), y(b.make());
      int32_t documented = a.code == b.code ? a.code : DocumentedCommonType(a.code, b.code);
      EXPECT_EQ(VariantCommonType(x, y), documented) << a.name << " with " << b.name;
      for (int op = 0; op < kOpCount; ++op) {
        SCOPED_TRACE(std::string(a.name) + " " + kOpNames[op] + " " + b.name);
        Expected expected = Model(Op(op), a, b);
        // Made anew for each operator so that its count covers this one call.
        RaiseCapture raised;
        Owned result(kOps[op](x, y));
        if (expected.mismatch) {
          // More than one exception may be raised, but at least one is required before the first
          // is read below.
          ASSERT_GE(raised.count(), 1u);
          EXPECT_EQ(raised.raised()[0].className, "TypeMismatchException");
          continue;
        }
        EXPECT_EQ(raised.count(), 0u);
        ASSERT_NE(result.get(), nullptr);
        EXPECT_EQ(VarType(result), expected.code);
        if (expected.code == kVarString) {
          EXPECT_EQ(TextOf(result), expected.text);
        } else if (expected.code == kVarInteger || expected.code == kVarLong) {
          // Compared as integers, so an Int64 result doesn't lose digits by passing through a
          // double.
          EXPECT_EQ(VariantToInt64(result), int64_t(expected.number));
        } else {
          double value = VariantToDouble(result);
          // NaN never equals itself, so it needs its own test. It does occur: Int64 -4 to the
          // power of Single 2.5 is NaN.
          EXPECT_TRUE(value == expected.number || (std::isnan(value) && std::isnan(expected.number)))
              << value << " instead of " << expected.number;
        }
      }
    }
  }
}

// Compare by the common type: the model orders what each sample converts to.
TEST(VariantOperators, EveryPairCompares) {
  const std::vector<Sample>& samples = Samples();
  for (const Sample& a : samples) {
    for (const Sample& b : samples) {
      SCOPED_TRACE(std::string(a.name) + " compared with " + b.name);
      Owned x(a.make()), y(b.make());
      int32_t t = a.code == b.code ? a.code : DocumentedCommonType(a.code, b.code);
      RaiseCapture raised;
      int32_t order = VariantCompare(x, y);
      // Reduces both sides to -1, 0 or 1, since strcasecmp promises only the sign of its result.
      auto sign = [](double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); };
      switch (t) {
        case -1:
          EXPECT_EQ(order, 0);
          EXPECT_EQ(raised.classNames(), std::vector<std::string>{"TypeMismatchException"});
          break;
        case 8:
          EXPECT_EQ(sign(order), sign(strcasecmp(a.text, b.text)));
          break;
        case 9:
          // Also covers a Date against an Object, whose common type is Object.
          EXPECT_NE(order, 0) << "different objects";
          break;
        case 4:
          // The result itself must be -1, 0 or 1 here, while the other ordered cases check only
          // its sign.
          EXPECT_EQ(order, sign(double(float(a.number) - float(b.number))));
          break;
        case 2: case 3: case 16:
          EXPECT_EQ(sign(order), sign(double(a.whole - b.whole)));
          break;
        default:
          // Takes Double, Currency, Date and Boolean. Two Booleans fit only because both samples
          // are True: VariantCompare puts True before False, against the order of 1 and 0, so a
          // False sample would need its own case.
          EXPECT_EQ(sign(order), sign(a.number - b.number));
      }
      if (t != -1) {
        EXPECT_EQ(raised.count(), 0u);
      }
    }
  }
}

TEST(VariantOperators, DocumentedEdgeCases) {
  RaiseCapture raised;
  // The temporary operands live until the end of the whole expression, so they outlast the call
  // and are then released.
  Owned sum(VariantAdd(Owned(Int32ToVariant(2147483647)), Owned(Int32ToVariant(1))));
  EXPECT_EQ(VarType(sum), kVarInteger);
  // Written as a subtraction because 2147483648 doesn't fit an int, so negating that literal
  // wouldn't yield an int.
  EXPECT_EQ(VariantToInt32(sum), -2147483647 - 1);
  Owned mixed(VariantAdd(Owned(Int32ToVariant(1)), Owned(SingleToVariant(0.5f))));
  EXPECT_EQ(VarType(mixed), kVarDouble);
  EXPECT_EQ(VariantToDouble(mixed), 1.5);
  Owned singles(VariantAdd(Owned(SingleToVariant(0.5f)), Owned(SingleToVariant(0.25f))));
  EXPECT_EQ(VarType(singles), kVarSingle);
  Owned joined(VariantAdd(Owned(Int32ToVariant(1)), BoxText("2")));
  EXPECT_EQ(TextOf(joined), "12");
  // Only Add joins texts. Subtract converts the same operands to numbers.
  Owned difference(VariantSubtract(Owned(Int32ToVariant(1)), BoxText("2")));
  EXPECT_EQ(VarType(difference), kVarDouble);
  EXPECT_EQ(VariantToDouble(difference), -1);
  // -3.5 is cut toward zero to -3, and the remainder that goes with it is 7 - (-2 * -3) = 1.
  Owned quotient(VariantIntegerDivide(Owned(Int32ToVariant(7)), Owned(Int32ToVariant(-2))));
  EXPECT_EQ(VariantToInt32(quotient), -3);
  Owned remainder(VariantModulo(Owned(Int32ToVariant(7)), Owned(Int32ToVariant(-2))));
  EXPECT_EQ(VariantToInt32(remainder), 1);
  Owned infinite(VariantDivide(Owned(Int32ToVariant(1)), Owned(Int32ToVariant(0))));
  EXPECT_TRUE(std::isinf(VariantToDouble(infinite)));
  EXPECT_EQ(VariantToInt32(Owned(VariantPower(Owned(Int32ToVariant(2)), Owned(Int32ToVariant(10))))), 1024);
  EXPECT_EQ(VariantToInt32(Owned(VariantPower(Owned(Int32ToVariant(2)), Owned(Int32ToVariant(-1))))), 0);
  Owned right(VariantSubtractRight(Owned(Int32ToVariant(10)), Owned(Int32ToVariant(3))));
  EXPECT_EQ(VariantToInt32(right), -7) << "the operands are swapped";
  Owned date(NewDate(1000));
  // A Date and an Int32 meet at Int64, so the sum is a plain count of seconds and no longer a
  // Date.
  Owned later(VariantAdd(date, Owned(Int32ToVariant(60))));
  EXPECT_EQ(VarType(later), kVarLong);
  EXPECT_EQ(VariantToInt64(later), 1060);
  EXPECT_EQ(raised.count(), 0u);
}

TEST(VariantOperators, IntegerDivisionNeverTraps) {
  RaiseCapture raised;
  struct Case {
    RuntimeObject* (*op)(RuntimeObject*, RuntimeObject*);
    Owned a, b;
    int64_t result;
  };
  // A zero divisor gives 0 for both operators. The lowest integer divided by -1 has no positive
  // counterpart in its type, so it stays as it is, with remainder 0. In the last row 7 and 0.5 are
  // cut to 7 and 0 first, so the result is that of a zero divisor, not 14.
  Case cases[] = {
      {VariantIntegerDivide, Owned(Int32ToVariant(7)), Owned(Int32ToVariant(0)), 0},
      {VariantModulo, Owned(Int32ToVariant(7)), Owned(Int32ToVariant(0)), 0},
      {VariantIntegerDivide, Owned(Int32ToVariant(INT32_MIN)), Owned(Int32ToVariant(-1)), INT32_MIN},
      {VariantModulo, Owned(Int32ToVariant(INT32_MIN)), Owned(Int32ToVariant(-1)), 0},
      {VariantIntegerDivide, Owned(Int64ToVariant(INT64_MIN)), Owned(Int64ToVariant(-1)), INT64_MIN},
      {VariantModulo, Owned(Int64ToVariant(INT64_MIN)), Owned(Int64ToVariant(-1)), 0},
      {VariantIntegerDivide, Owned(Int64ToVariant(5)), Owned(Int64ToVariant(0)), 0},
      {VariantModulo, Owned(Int64ToVariant(5)), Owned(Int64ToVariant(0)), 0},
      {VariantIntegerDivide, Owned(CurrencyToVariant(70000)), Owned(CurrencyToVariant(5000)), 0},
  };
  for (Case& c : cases) EXPECT_EQ(VariantToInt64(Owned(c.op(c.a, c.b))), c.result);
  EXPECT_EQ(raised.count(), 0u);
}

TEST(VariantOperators, NilOperands) {
  RaiseCapture raised;
  Owned one(Int32ToVariant(1));
  // Arithmetic on nil raises and returns null, in contrast to negation, comparison and logic
  // below, which accept nil silently.
  EXPECT_EQ(VariantAdd(nullptr, one), nullptr);
  EXPECT_EQ(VariantModulo(one, nullptr), nullptr);
  EXPECT_EQ(raised.classNames(), std::vector<std::string>(2, "NilObjectException"));
  raised.clear();
  Owned negated(VariantNegate(nullptr));
  EXPECT_EQ(VarType(negated), kVarDouble);
  // The sign bit is tested because -0.0 == 0.0 would hold for either zero.
  EXPECT_TRUE(std::signbit(VariantToDouble(negated))) << "a negative zero";
  EXPECT_EQ(VariantCompare(nullptr, Owned(Int32ToVariant(0))), 1);
  EXPECT_EQ(VariantCompare(Owned(Int32ToVariant(0)), nullptr), -1);
  EXPECT_EQ(VariantCompare(nullptr, nullptr), 0);
  EXPECT_FALSE(VariantToBoolean(Owned(VariantAnd(nullptr, one))));
  EXPECT_TRUE(VariantToBoolean(Owned(VariantNot(nullptr))));
  EXPECT_EQ(raised.count(), 0u);
}

TEST(VariantOperators, NegateByTheOperandsOwnType) {
  // VarType gives signed and unsigned integers the same code, so the value -5 is what shows that
  // the result is signed.
  Owned fromUnsigned(VariantNegate(Owned(UInt32ToVariant(5))));
  EXPECT_EQ(VarType(fromUnsigned), kVarInteger);
  EXPECT_EQ(VariantToInt32(fromUnsigned), -5);
  EXPECT_EQ(VariantToInt32(Owned(VariantNegate(Owned(Int32ToVariant(INT32_MIN))))), INT32_MIN);
  EXPECT_EQ(VarType(Owned(VariantNegate(Owned(UInt64ToVariant(5))))), kVarLong);
  EXPECT_EQ(VariantToCurrency(Owned(VariantNegate(Owned(CurrencyToVariant(5))))), -5);
  EXPECT_EQ(VarType(Owned(VariantNegate(BoxText("2")))), kVarDouble);
}

TEST(VariantOperators, LogicShortCircuits) {
  RaiseCapture raised;
  Owned plain(ObjectDefinition::NewInstance(PlainDefinition()));
  Owned no(BooleanToVariant(0)), yes(BooleanToVariant(1));
  // PlainDefinition has no Boolean conversion, so converting the second operand would raise. The
  // count of 0 below shows that it was left alone.
  EXPECT_FALSE(VariantToBoolean(Owned(VariantAnd(no, plain)))) << "b is not converted";
  EXPECT_TRUE(VariantToBoolean(Owned(VariantOr(yes, plain))));
  EXPECT_EQ(raised.count(), 0u);
  EXPECT_TRUE(VariantToBoolean(Owned(VariantAnd(yes, yes))));
  EXPECT_FALSE(VariantToBoolean(Owned(VariantOr(no, no))));
}

TEST(VariantOperators, CompareAndEqualEdges) {
  RaiseCapture raised;
  // 4294967296 is 2^32, whose low 32 bits are all zero: a difference narrowed to Int32 would
  // report the two as equal.
  EXPECT_LT(VariantCompare(Owned(Int64ToVariant(0)), Owned(Int64ToVariant(4294967296))), 0);
  // Subtracting in 32 bits would overflow to a negative number and turn the order round.
  EXPECT_GT(VariantCompare(Owned(Int32ToVariant(2147483647)), Owned(Int32ToVariant(-1))), 0);
  EXPECT_EQ(VariantCompare(Owned(BooleanToVariant(1)), Owned(BooleanToVariant(0))), -1);
  // NaN is neither less nor greater than 1, and the comparison reports that as 0, which counts as
  // equal.
  EXPECT_TRUE(VariantEqual(Owned(DoubleToVariant(NAN)), Owned(DoubleToVariant(1))));
  EXPECT_TRUE(VariantEqual(BoxText("abc"), BoxText("ABC")));
  EXPECT_TRUE(VariantEqual(Owned(Int32ToVariant(5)), BoxText("5")));
  // The common type is Double, and 0.1f widened to double is about 0.1000000015, not 0.1.
  EXPECT_FALSE(VariantEqual(Owned(SingleToVariant(0.1f)), Owned(DoubleToVariant(0.1))));
  Owned plain(ObjectDefinition::NewInstance(PlainDefinition()));
  EXPECT_EQ(VariantCompare(plain, plain), 0);
  EXPECT_EQ(raised.count(), 0u);
  // Object and Int32 have no common type. A caller that sees True must therefore look for the
  // exception to tell this from real equality. It comes after the count check because it raises.
  EXPECT_TRUE(VariantEqual(plain, Owned(Int32ToVariant(1)))) << "a raised comparison gives 0";
  EXPECT_EQ(raised.classNames(), std::vector<std::string>{"TypeMismatchException"});
}

}  // namespace
