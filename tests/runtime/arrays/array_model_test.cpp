// A model-based random test per element kind: redim, insert, remove, indexOf,
// shuffle, get, set and ubound on a one-dimensional array against a reference
// vector, checking the bounds, the growth of the block and, for strings and
// objects, that every element holds exactly one reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "array_test_support.h"
#include "runtime/strings/RuntimeStringFoundation.h"

namespace {

// Numbers: any bits go in; what reads back is the value narrowed to the element.
template <typename E, typename V, int32_t K>
struct NumericCase {
  static constexpr int32_t kKind = K;
  using Value = V;
  void SetUp() {}
  void TearDown() {}
  V Draw(std::mt19937_64& rng) {
    if constexpr (std::is_floating_point<V>::value) {
      // Quarters from -5 to 4.75 are exact in both widths and never NaN, so equality and sorting
      // work on the model.
      return V(int32_t(rng() % 40) - 20) / 4;
    } else {
      return V(rng() % 3 == 0 ? rng() % 8 : rng());  // small values repeat, so indexOf finds them
    }
  }
  // The model must hold what a read returns: 200 drawn for an int8_t element becomes -56.
  V Canonical(V v) const { return V(E(v)); }
  void Release(V) {}
  void ExpectReferences(const std::vector<V>&) const {}
};

template <typename P>
struct PointerCase {
  using Value = P;
  // Holds one reference to each entry for the whole test, so a pointer in the model stays valid
  // whatever the array releases. A null entry lets empty elements be drawn too.
  std::vector<P> pool;
  P Draw(std::mt19937_64& rng) { return pool[rng() % pool.size()]; }
  P Canonical(P v) const { return v; }
  // The pool's own reference plus one for every element that holds it.
  void ExpectReferences(const std::vector<P>& model) const {
    for (P p : pool) {
      // An entry held by two elements must count 3. A failed assertion leaves only this function,
      // not the calling test.
      if (p) ASSERT_EQ(p->refCount, 1 + std::count(model.begin(), model.end(), p));
    }
  }
};

struct StringCase : PointerCase<stringStorage*> {
  static constexpr int32_t kKind = kArrayString;
  void SetUp() {
    pool = {nullptr};
    for (const char* text : {"alpha", "beta", "gamma", "delta", "epsilon"}) pool.push_back(StringFromCString(text));
  }
  void TearDown() {
    for (stringStorage* s : pool) RuntimeUnlockString(s);
  }
  void Release(stringStorage* s) { RuntimeUnlockString(s); }
};

struct ObjectCase : PointerCase<RuntimeObject*> {
  static constexpr int32_t kKind = kArrayObject;
  void SetUp() {
    RuntimeClass* cls = RuntimeNewClass(nullptr, 0, 0, 0, 0, 0);
    // The size must be set before the first object of the class is made.
    cls->instanceSize = int32_t(sizeof(RuntimeObject));
    pool = {nullptr};
    for (int i = 0; i < 5; ++i) pool.push_back(RuntimeNewObject(cls));
  }
  void TearDown() {
    for (RuntimeObject* o : pool) RuntimeUnlockObject(o);
  }
  void Release(RuntimeObject* o) { RuntimeUnlockObject(o); }
};

using Kinds = testing::Types<
    NumericCase<int32_t, int32_t, kArrayInt32>, NumericCase<float, float, kArraySingle>,
    NumericCase<double, double, kArrayDouble>, StringCase, ObjectCase, NumericCase<uint8_t, int32_t, kArrayUInt8>,
    NumericCase<int8_t, int32_t, kArrayInt8>, NumericCase<uint16_t, int32_t, kArrayUInt16>,
    NumericCase<int16_t, int32_t, kArrayInt16>, NumericCase<uint32_t, uint32_t, kArrayUInt32>,
    NumericCase<uint64_t, uint64_t, kArrayUInt64>, NumericCase<int64_t, int64_t, kArrayInt64>>;

template <typename Case>
class ArrayModel : public testing::Test {};
TYPED_TEST_SUITE(ArrayModel, Kinds);

// Each step applies one random operation to the array and to the model, then compares the whole
// state, so a wrong step is caught where it happens and not thousands of steps later.
TYPED_TEST(ArrayModel, RandomOperationsMatchAReferenceVector) {
  using V = typename TypeParam::Value;
  TypeParam kind;
  kind.SetUp();
  RaisedExceptions raised;
  // A constant seed makes a failing step repeatable, and adding the kind gives each kind its own
  // sequence.
  std::mt19937_64 rng(20261212 + TypeParam::kKind);
  RuntimeArray* a = CreateArray(1, TypeParam::kKind, -1);
  const RuntimeArrayOps* ops = a->ops;
  const int32_t width = ops->elementSize(a);
  std::vector<V> model;
  // The expected fields of the record: bufferLength counts bytes, growth counts elements to add
  // next time.
  int32_t bufferLength = 0, growth = 16;
  const Names outOfBounds{"OutOfBoundsException"};

  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(step);
    const int32_t ub = int32_t(model.size()) - 1;
    switch (rng() % 8) {
      case 0: {  // redim, rarely, to keep the inserts growing the block
        if (rng() % 4) break;
        // From -2 to 41: -2 is refused, -1 empties the array.
        int32_t n = int32_t(rng() % 44) - 2;
        CallSlot<void>(ops->redim, a, n);
        if (n < -1) {
          // Redim to the present bound must leave the block and its spare room alone; another
          // bound makes the block fit exactly and restarts the growth.
          EXPECT_EQ(raised.Take(), outOfBounds);
        } else if (n != ub) {
          model.resize(size_t(n + 1), kind.Canonical(V()));
          bufferLength = (n + 1) * width;
          growth = 16;
        }
        break;
      }
      case 1:
      case 2: {  // insert, appends mostly
        // Two in three append; the rest range from -1 to one past the append position, so both
        // ends are also refused at times.
        int32_t i = rng() % 3 ? ub + 1 : int32_t(rng() % (model.size() + 3)) - 1;
        V v = kind.Draw(rng);
        CallSlot<void>(ops->insert, a, i, v);
        if (i < 0 || i > ub + 1) {
          EXPECT_EQ(raised.Take(), outOfBounds);
          break;
        }
        model.insert(model.begin() + i, kind.Canonical(v));
        // For int32_t from empty, the first insert makes the block 16 * 4 = 64 bytes and growth
        // 32. The 17th needs 68, so 32 * 4 more make 192 and growth 64.
        if (bufferLength < (ub + 2) * width) {
          bufferLength += growth * width;
          if (growth <= 0x1FFFF) growth *= 2;
        }
        break;
      }
      case 3: {  // remove
        int32_t i = int32_t(rng() % (model.size() + 2)) - 1;
        CallSlot<void>(ops->remove, a, i);
        if (i < 0 || i > ub) {
          EXPECT_EQ(raised.Take(), outOfBounds);
          break;
        }
        model.erase(model.begin() + i);
        // ub is now the number of elements left, so a removal trims all spare room from the block.
        bufferLength = ub * width;
        growth = 16;
        break;
      }
      case 4: {  // indexOf
        V v = kind.Canonical(kind.Draw(rng));
        // From -2 to one past the last element. A start of -1 is accepted and searches from 0; the
        // two extremes raise.
        int32_t start = int32_t(rng() % (model.size() + 3)) - 2;
        int32_t found = CallSlot<int32_t>(ops->indexOf, a, v, start);
        // An empty array answers -1 for any start without raising, which the check after the
        // switch confirms.
        if (model.empty()) {
          EXPECT_EQ(found, -1);
        } else if (start < -1 || start > ub) {
          EXPECT_EQ(found, -1);
          EXPECT_EQ(raised.Take(), outOfBounds);
        } else {
          auto it = std::find(model.begin() + std::max(start, 0), model.end(), v);
          EXPECT_EQ(found, it == model.end() ? -1 : int32_t(it - model.begin()));
        }
        break;
      }
      case 5: {  // shuffle: the same elements in some order
        CallSlot<void>(ops->shuffle, a);
        std::vector<V> now;
        for (int32_t i = 0; i <= ub; ++i) {
          V v = CallSlot<V>(ops->getUnchecked, a, i);
          // The read added a reference, given back at once; the array's own keeps the pointer
          // valid for the comparison.
          kind.Release(v);
          now.push_back(v);
        }
        std::vector<V> before = model, after = now;
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(before, after);
        // The order is random, so the model takes it over, or later steps would compare against
        // the wrong positions.
        model = now;
        break;
      }
      case 6: {  // set
        int32_t i = int32_t(rng() % (model.size() + 2)) - 1;
        V v = kind.Draw(rng);
        CallSlot<void>(ops->set, a, v, i);
        if (i < 0 || i > ub) EXPECT_EQ(raised.Take(), outOfBounds);
        else model[size_t(i)] = kind.Canonical(v);
        break;
      }
      default: {  // get
        int32_t i = int32_t(rng() % (model.size() + 2)) - 1;
        V v = CallSlot<V>(ops->get, a, i);
        if (i < 0 || i > ub) {
          EXPECT_EQ(raised.Take(), outOfBounds);
          EXPECT_EQ(v, V());
        } else {
          EXPECT_EQ(v, model[size_t(i)]);
        }
        kind.Release(v);
      }
    }
    ASSERT_EQ(RuntimeUBound(a), int32_t(model.size()) - 1);
    ASSERT_EQ(a->bufferLength, bufferLength);
    ASSERT_EQ(a->growth, growth);
    // Expected exceptions were taken inside the switch, so anything left here came from a legal
    // operation.
    ASSERT_TRUE(raised.Take().empty());
    kind.ExpectReferences(model);
  }
  RuntimeUnlockArray(a);
  // With the array gone and an empty model, each pool entry must be back to its single reference.
  kind.ExpectReferences({});
  kind.TearDown();
}

}  // namespace
