// The block sequence against a plain vector: insertions and removals in the
// shapes a listbox's rows and selection take (the two ends in turn, the middle
// and the front in turn, runs at one place) and at random, with blocks small
// enough that every change splits, joins or drops blocks; the weights before
// every index and the first index past every weight against sums of the
// vector; and clearing and releasing.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "controls/listbox/rows/BlockSequence.h"

namespace {

struct Weighed {
  static constexpr bool kWeighed = true;
  static int64_t Of(int32_t value) { return value; }
};

using Plain = BlockSequence<int32_t, NoElementWeight, 2>;
using Weights = BlockSequence<int32_t, Weighed, 3>;

template <typename Sequence>
void ExpectSame(const Sequence& sequence, const std::vector<int32_t>& model) {
  ASSERT_EQ(int32_t(model.size()), sequence.Count());
  for (int32_t i = 0; i < sequence.Count(); i++) ASSERT_EQ(model[size_t(i)], sequence[i]) << i;
  // Read again from the end: no reading in order to lean on.
  for (int32_t i = sequence.Count() - 1; i >= 0; i -= 3) ASSERT_EQ(model[size_t(i)], sequence[i]) << i;
}

void ExpectSameWeights(const Weights& sequence, const std::vector<int32_t>& model) {
  int64_t sum = 0;
  for (int32_t i = 0; i <= sequence.Count(); i++) {
    ASSERT_EQ(sum, sequence.WeightBefore(i)) << i;
    if (i < sequence.Count()) sum += model[size_t(i)];
  }
  for (int64_t w = -1; w <= sum; w++) {
    int64_t expectedBefore = 0;
    int32_t expected = 0;
    while (expected < int32_t(model.size()) && expectedBefore + model[size_t(expected)] <= w)
      expectedBefore += model[size_t(expected++)];
    int64_t before = -7;
    ASSERT_EQ(expected, sequence.FirstPassing(w, &before)) << w;
    ASSERT_EQ(expectedBefore, before) << w;
  }
}

// Where each change of a shape goes, for a sequence of n elements at step k.
struct Shape {
  const char* name;
  std::function<int32_t(int32_t n, int32_t k)> insertAt;
  std::function<int32_t(int32_t n, int32_t k)> removeAt;
};

const Shape kShapes[] = {
    {"end in, front out", [](int32_t n, int32_t) { return n; }, [](int32_t, int32_t) { return 0; }},
    {"front in, end out", [](int32_t, int32_t) { return 0; }, [](int32_t n, int32_t) { return n - 1; }},
    {"middle in, front out", [](int32_t n, int32_t) { return n / 2; }, [](int32_t, int32_t) { return 0; }},
    {"one place in turn", [](int32_t n, int32_t) { return n / 3; }, [](int32_t n, int32_t) { return n / 3; }},
    {"walking forward", [](int32_t n, int32_t k) { return k % (n + 1); }, [](int32_t n, int32_t k) { return k % n; }},
};

TEST(ListboxBlockSequence, AgreesWithAVectorInEveryShapeOfChange) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    Plain sequence;
    std::vector<int32_t> model;
    int32_t next = 0;
    for (int32_t n = 0; n < 40; n++) {
      ASSERT_TRUE(sequence.Insert(shape.insertAt(n, n), next));
      model.insert(model.begin() + shape.insertAt(n, n), next++);
    }
    ExpectSame(sequence, model);
    for (int32_t k = 0; k < 300; k++) {
      const int32_t n = int32_t(model.size());
      const int32_t at = shape.insertAt(n, k);
      ASSERT_TRUE(sequence.Insert(at, next));
      model.insert(model.begin() + at, next++);
      const int32_t gone = shape.removeAt(n + 1, k);
      sequence.Remove(gone);
      model.erase(model.begin() + gone);
      ExpectSame(sequence, model);
    }
    // Down to nothing from the front, and up again.
    while (!model.empty()) {
      sequence.Remove(0);
      model.erase(model.begin());
      ExpectSame(sequence, model);
    }
    for (int32_t i = 0; i < 9; i++) {
      ASSERT_TRUE(sequence.Insert(i / 2, i));
      model.insert(model.begin() + i / 2, i);
    }
    ExpectSame(sequence, model);
  }
}

TEST(ListboxBlockSequence, WeightsAgreeWithSumsUnderRandomChanges) {
  for (uint32_t seed : {3u, 17u, 2024u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    Weights sequence;
    std::vector<int32_t> model;
    for (int32_t step = 0; step < 1500; step++) {
      const int32_t n = int32_t(model.size());
      const uint32_t choice = random() % 10;
      if (choice < 5 || n == 0) {
        const int32_t at = int32_t(random() % uint32_t(n + 1)), value = int32_t(random() % 4);
        ASSERT_TRUE(sequence.Insert(at, value));
        model.insert(model.begin() + at, value);
      } else if (choice < 8) {
        const int32_t at = int32_t(random() % uint32_t(n));
        sequence.Remove(at);
        model.erase(model.begin() + at);
      } else if (choice < 9) {
        const int32_t at = int32_t(random() % uint32_t(n)), value = int32_t(random() % 4);
        sequence.Set(at, value);
        model[size_t(at)] = value;
      } else if (random() % 20 == 0) {
        sequence.Clear();
        model.clear();
      }
      if (step % 50 == 0 || n < 12) {
        ExpectSame(sequence, model);
        ExpectSameWeights(sequence, model);
      }
    }
    ExpectSameWeights(sequence, model);
    sequence.Release();
    model.clear();
    ExpectSameWeights(sequence, model);
    ASSERT_TRUE(sequence.Insert(0, 5));
    model.push_back(5);
    ExpectSameWeights(sequence, model);
  }
}

// Every read after every other: the block read last is the hint the next
// read starts from, so reads one whole block ahead, one back, across every
// boundary and in the same block all follow some read. Blocks of unequal
// sizes (removals leave some short), weighed and not; the weights before
// each index are asked after every read too.
TEST(ListboxBlockSequence, EveryReadAfterEveryOtherAnswersWhatWasStored) {
  Weights sequence;
  std::vector<int32_t> model;
  for (int32_t i = 0; i < 60; i++) {
    ASSERT_TRUE(sequence.Insert(i, i % 5 + 1));
    model.push_back(i % 5 + 1);
  }
  for (int32_t at : {50, 37, 36, 20, 11, 10, 3}) {
    sequence.Remove(at);
    model.erase(model.begin() + at);
  }
  // Values telling the elements apart, with their weights.
  for (int32_t i = 0; i < int32_t(model.size()); i++) {
    model[size_t(i)] = 10 + i;
    sequence.Set(i, 10 + i);
  }
  std::vector<int64_t> before(model.size() + 1, 0);
  for (size_t i = 0; i < model.size(); i++) before[i + 1] = before[i] + model[i];
  const int32_t n = int32_t(model.size());
  for (int32_t first = 0; first < n; first++)
    for (int32_t second = 0; second < n; second++) {
      ASSERT_EQ(model[size_t(first)], sequence[first]) << first;
      ASSERT_EQ(model[size_t(second)], sequence[second]) << first << " then " << second;
      ASSERT_EQ(before[size_t(second)], sequence.WeightBefore(second)) << first << " then " << second;
      ASSERT_EQ(model[size_t(first)], sequence[first]) << second << " then " << first;
    }
  Plain plain;
  std::vector<int32_t> plainModel;
  for (int32_t i = 0; i < 30; i++) {
    ASSERT_TRUE(plain.Insert(i, i));
    plainModel.push_back(i);
  }
  for (int32_t at : {25, 14, 13, 4}) {
    plain.Remove(at);
    plainModel.erase(plainModel.begin() + at);
  }
  for (int32_t first = 0; first < plain.Count(); first++)
    for (int32_t second = 0; second < plain.Count(); second++) {
      ASSERT_EQ(plainModel[size_t(first)], plain[first]);
      ASSERT_EQ(plainModel[size_t(second)], plain[second]) << first << " then " << second;
    }
}

}  // namespace
