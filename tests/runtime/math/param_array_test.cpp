// The functions that take further values as a ParamArray (BitAnd, BitOr, BitXor,
// Max, Min) read every element through the array's own getter and upper bound.
// The arrays here are small records with their own operation tables, so the
// walk is checked whatever element kinds the array code supplies.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runtime/math/Bitwise.h"
#include "runtime/math/MathFunctions.h"

namespace {

template <typename T>
struct ValuesArray {
  static std::vector<T>& Values() {
    static std::vector<T> values;
    return values;
  }
  static T Get(RuntimeArray*, int32_t i) { return Values().at(size_t(i)); }
  static int32_t UBound(RuntimeArray*, int32_t) { return int32_t(Values().size()) - 1; }

  explicit ValuesArray(std::vector<T> values) {
    Values() = std::move(values);
    ops.get = reinterpret_cast<void*>(&Get);
    ops.ubound = &UBound;
    record.ops = &ops;
    record.dimensions = 1;
  }
  RuntimeArrayOps ops = {};
  RuntimeArray record = {};
};

TEST(ParamArrays, BitwiseCombinesEveryFurtherValue) {
  ValuesArray<uint64_t> more({0x07, 0x05});
  EXPECT_EQ(RuntimeBitwiseAnd(0xFF, 0x0F, &more.record), 0x05u);
  EXPECT_EQ(RuntimeBitwiseOr(0x100, 0x10, &more.record), 0x117u);
  EXPECT_EQ(RuntimeBitwiseXor(1, 2, &more.record), 1u);  // 3 ^ 7 ^ 5
  ValuesArray<uint64_t> empty({});
  EXPECT_EQ(RuntimeBitwiseXor(1, 2, &empty.record), 3u);
}

TEST(ParamArrays, MaxAndMinWalkTheFurtherValues) {
  ValuesArray<double> more({5, 3});
  EXPECT_EQ(RuntimeMax(1, 2, &more.record), 5);
  ValuesArray<double> seven({7});
  EXPECT_EQ(RuntimeMin(4, 2, &seven.record), 2);
  ValuesArray<double> withNaN({NAN, -1});
  EXPECT_EQ(RuntimeMin(4, 2, &withNaN.record), -1);  // the NaN is passed over
}

}  // namespace

namespace {

// The same walks over arrays the array code makes.
TEST(ParamArrays, RealArraysOfUInt64AndDouble) {
  RuntimeArray* more = CreateArray(1, kArrayUInt64, 1);
  auto setU = reinterpret_cast<void (*)(RuntimeArray*, uint64_t, int32_t)>(more->ops->set);
  setU(more, 0x07, 0);  // set takes the value before the index
  setU(more, 0x05, 1);
  EXPECT_EQ(RuntimeBitwiseAnd(0xFF, 0x0F, more), 0x05u);
  RuntimeUnlockArray(more);
  RuntimeArray* doubles = CreateArray(1, kArrayDouble, 1);
  auto setD = reinterpret_cast<void (*)(RuntimeArray*, double, int32_t)>(doubles->ops->set);
  setD(doubles, 5, 0);
  setD(doubles, 3, 1);
  EXPECT_EQ(RuntimeMax(1, 2, doubles), 5);
  EXPECT_EQ(RuntimeMin(1, 2, doubles), 1);
  RuntimeUnlockArray(doubles);
}

}  // namespace
