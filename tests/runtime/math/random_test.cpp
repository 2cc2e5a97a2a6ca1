// Random numbers: the minimal-standard core against its published check value,
// the Random class against a 64-bit reference of its recurrence, ranges, and
// the Gaussian draws against the normal distribution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/math/RandomGenerators.h"

namespace {

RuntimeObject* NewRandom(double seed) {
  RuntimeObject* r = ObjectDefinition::NewInstance(GetRandomDefinition());
  RandomSeedSetter(r, 0, seed);
  return r;
}

TEST(Rnd, MinimalStandardCoreMeetsItsCheckValue) {
  uint32_t s = 1;
  for (int i = 0; i < 10000; ++i) s = MinimalStandardNext(s);
  EXPECT_EQ(s, 1043618065u);
}

TEST(Rnd, AnswersMultiplesOf2ToTheMinus20BelowOne) {
  for (int i = 0; i < 20000; ++i) {
    double r = rnd();
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 1);
    ASSERT_EQ(r * (1 << 20), std::floor(r * (1 << 20)));
  }
}

// The recurrence in plain 64-bit arithmetic: seeding by v[k] = (v[k-1] × 31415821 + 1)
// mod 10^8, drawing v[i] = (v[i+23] + v[i+54]) mod 10^8 over a ring of 55.
TEST(RandomClass, FollowsItsRecurrence) {
  const uint64_t m = 100000000;
  uint64_t v[55];
  v[0] = 1234567;
  for (int k = 1; k < 55; ++k) v[k] = (v[k - 1] * 31415821 + 1) % m;
  RuntimeObject* r = NewRandom(1234567);
  int index = 55;
  for (int n = 0; n < 500; ++n) {
    index = (index + 1) % 55;
    v[index] = (v[(index + 23) % 55] + v[(index + 54) % 55]) % m;
    ASSERT_EQ(RandomNumber(r), double(v[index]) / double(m)) << "draw " << n;
  }
  RuntimeUnlockObject(r);
}

TEST(RandomClass, SameSeedSameSequenceAndReseedingRestarts) {
  RuntimeObject* a = NewRandom(42);
  RuntimeObject* b = NewRandom(42);
  std::vector<double> first;
  for (int i = 0; i < 50; ++i) {
    first.push_back(RandomNumber(a));
    EXPECT_EQ(first.back(), RandomNumber(b));
    EXPECT_EQ(RandomNumberLessThan(a, 1000), RandomNumberLessThan(b, 1000));
    EXPECT_EQ(RandomNumberInRangeMinMax(a, -5, 5), RandomNumberInRangeMinMax(b, -5, 5));
  }
  RandomSeedSetter(a, 0, 42);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(RandomNumber(a), first[i]) << i;
    RandomNumber(a);  // the draws of LessThan and InRange
    RandomNumber(a);
  }
  RuntimeUnlockObject(a);
  RuntimeUnlockObject(b);
}

TEST(RandomClass, RangesStayInsideTheirBounds) {
  RuntimeObject* r = NewRandom(7);
  bool seen[7] = {};
  for (int i = 0; i < 5000; ++i) {
    int32_t die = RandomNumberInRangeMinMax(r, 1, 6);
    ASSERT_GE(die, 1);
    ASSERT_LE(die, 6);
    seen[die] = true;
    int32_t below = RandomNumberLessThan(r, 10);
    ASSERT_GE(below, 0);
    ASSERT_LT(below, 10);
  }
  EXPECT_TRUE(std::all_of(seen + 1, seen + 7, [](bool b) { return b; }));
  RuntimeUnlockObject(r);
}

TEST(RandomClass, NewObjectsAreSeededFromTheClock) {
  RuntimeObject* r = ObjectDefinition::NewInstance(GetRandomDefinition());
  double seed = reinterpret_cast<RandomObject*>(r)->seed;
  EXPECT_GE(seed, 0);
  EXPECT_LT(seed, 4294967295.0);
  EXPECT_EQ(reinterpret_cast<RandomObject*>(r)->index, 55);
  RuntimeUnlockObject(r);
}

// Kolmogorov-Smirnov against the standard normal distribution, with moments.
TEST(RandomClass, GaussianDrawsAreStandardNormal) {
  RuntimeObject* r = NewRandom(2024);
  const int n = 100000;
  std::vector<double> draws(n);
  double sum = 0, squares = 0;
  for (double& x : draws) {
    x = RandomGaussian(r);
    sum += x;
    squares += x * x;
  }
  double mean = sum / n;
  EXPECT_NEAR(mean, 0, 0.02);
  EXPECT_NEAR(squares / n - mean * mean, 1, 0.02);
  std::sort(draws.begin(), draws.end());
  double d = 0;
  for (int i = 0; i < n; ++i) {
    double cdf = 0.5 * std::erfc(-draws[i] / std::sqrt(2.0));
    d = std::max({d, std::fabs(cdf - double(i) / n), std::fabs(cdf - double(i + 1) / n)});
  }
  EXPECT_LT(d, 1.63 / std::sqrt(double(n)));  // the 1% critical value
  EXPECT_GT(draws.back(), 3.5);               // the tail is reached
  EXPECT_LT(draws.front(), -3.5);
  RuntimeUnlockObject(r);
}

}  // namespace
