// Sort and SortWith: every sortable kind gives a sorted permutation in its own
// order, SortWith carries further arrays along, strings follow the language's
// case-insensitive comparison (across encodings too), and misshapen further
// arrays stop the sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <strings.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "array_test_support.h"
#include "runtime/arrays/ArrayElementKinds.h"
#include "runtime/arrays/ArraySorting.h"
#include "runtime/strings/RuntimeStringFoundation.h"
#include "support/AlertCapture.h"

namespace {

// Arrays are filled straight into their storage or through the set slot, sorted through the sort
// and sortWith entries of their operation table, and read back as a vector to compare with an
// order worked out by the standard library or written by hand. Numeric kinds share one typed test,
// while strings go in through set so that the array holds its own references. The SortWith checks
// look at where companion elements end up, since they have to follow their keys. Two tests also go
// below the table: one calls the string comparison directly, the other runs the quicksort template
// with a counting comparison.
template <typename E>
std::vector<E> Contents(RuntimeArray* a) {
  const E* e = static_cast<const E*>(a->storage);
  // An empty array has no storage: add the count, never the upper bound (-1) alone.
  return std::vector<E>(e, e + (a->upperBounds[0] + 1));
}

template <typename E>
RuntimeArray* Filled(int32_t kind, const std::vector<E>& values) {
  // CreateArray takes an upper bound, not a count: three values give 2, and an empty vector gives
  // -1, an array without elements.
  RuntimeArray* a = CreateArray(1, kind, int32_t(values.size()) - 1);
  // The values bypass the set slot and land in storage as raw E, so E must have exactly the width
  // of the kind. No reference is taken, which is why string arrays are built another way.
  std::copy(values.begin(), values.end(), static_cast<E*>(a->storage));
  return a;
}

// Ties a C++ element type to its array kind at compile time. The two have to agree in size and
// signedness, because the test writes and reads storage as Element while the sort goes by kKind.
template <typename E, int32_t K>
struct SortCase {
  using Element = E;
  static constexpr int32_t kKind = K;
};
using SortKinds = testing::Types<SortCase<int32_t, kArrayInt32>, SortCase<float, kArraySingle>,
                                 SortCase<double, kArrayDouble>, SortCase<uint8_t, kArrayUInt8>,
                                 SortCase<int8_t, kArrayInt8>, SortCase<uint16_t, kArrayUInt16>,
                                 SortCase<int16_t, kArrayInt16>, SortCase<uint32_t, kArrayUInt32>,
                                 SortCase<uint64_t, kArrayUInt64>, SortCase<int64_t, kArrayInt64>>;

template <typename Case>
class NumericSort : public testing::Test {};
TYPED_TEST_SUITE(NumericSort, SortKinds);

// Sizes around the insertion-sort cut-off and well past it; runs of equal
// keys, sorted and reversed input, the full range of each type, and orders
// shaped against a pivot: repeated rising runs, rising then falling, all equal.
TYPED_TEST(NumericSort, GivesASortedPermutationAndSortWithCarriesACompanion) {
  using E = typename TypeParam::Element;
  // The seed is fixed and the generator lives outside both loops, so a run is repeatable, but the
  // values of one case depend on the cases before it. Adding a size or a pattern changes the data
  // that follows.
  std::mt19937_64 rng(7);
  // kPatterns comes last so that it counts the patterns; a new one goes before it.
  enum { kRandom, kFewKeys, kSorted, kReversed, kSawtooth, kOrganPipe, kAllEqual, kPatterns };
  for (int32_t n : {0, 1, 2, 16, 17, 100, 5000}) {
    for (int pattern = 0; pattern < kPatterns; ++pattern) {
      SCOPED_TRACE(testing::Message() << n << " elements, pattern " << pattern);
      std::vector<E> values(static_cast<size_t>(n));
      for (int32_t i = 0; i < n; ++i) {
        // Three distinct keys, 0 to 2, force long runs of equal elements. The sorted and reversed
        // patterns start from the random bits here and are put in order after the loop.
        uint64_t bits = pattern == kFewKeys ? rng() % 3 : rng();
        if (pattern == kSawtooth) bits = uint64_t(i % 37);
        // Rises to the middle and falls again: n = 5 gives 0, 1, 3, 2, 1. In the 8-bit kinds the
        // larger values wrap, so with 5000 elements the pipe becomes a series of shorter waves.
        if (pattern == kOrganPipe) bits = uint64_t(i < n / 2 ? i : n - i);
        if (pattern == kAllEqual) bits = 9;
        // Floating kinds get whole numbers from -1000 to 1000, which a float holds exactly and
        // which leave out NaN, so comparing with std::sort is well defined. Integer kinds keep the
        // low bits of the random number and so reach both ends of their range.
        values[size_t(i)] = std::is_floating_point<E>::value ? E(int64_t(bits % 2001) - 1000) : E(bits);
      }
      if (pattern == kSorted) std::sort(values.begin(), values.end());
      // Sorting through reverse iterators leaves the largest value first.
      if (pattern == kReversed) std::sort(values.rbegin(), values.rend());
      std::vector<E> expected = values;
      std::sort(expected.begin(), expected.end());

      RuntimeArray* a = Filled(TypeParam::kKind, values);
      CallSlot<void>(a->ops->sort, a);
      EXPECT_EQ(Contents<E>(a), expected);
      RuntimeUnlockArray(a);

      // The first array is sorted by now, so SortWith gets a fresh one with the values in their
      // input order.
      RuntimeArray* keys = Filled(TypeParam::kKind, values);
      // Each companion element holds the row its key started in, so after the sort rows[i] tells
      // where the key now at i came from.
      std::vector<int64_t> positions(static_cast<size_t>(n));
      for (int32_t i = 0; i < n; ++i) positions[size_t(i)] = i;
      RuntimeArray* rows = Filled(kArrayInt64, positions);
      // The null pointer ends the variable list of further arrays; without it the callee would
      // read past the arguments.
      CallVariadic<void>(keys->ops->sortWith, keys, rows, static_cast<RuntimeArray*>(nullptr));
      EXPECT_EQ(Contents<E>(keys), expected);
      std::vector<int64_t> moved = Contents<int64_t>(rows);
      // Looks the key up by its original row instead of expecting a fixed row, because equal keys
      // may trade places: neither order of two equal keys is an error here.
      for (int32_t i = 0; i < n; ++i) EXPECT_EQ(values[size_t(moved[size_t(i)])], expected[size_t(i)]);
      // Sorted again, the rows must be 0 to n - 1 once each, which shows that none was lost or
      // copied over another. The key check alone would miss that among equal keys.
      std::sort(moved.begin(), moved.end());
      EXPECT_EQ(moved, positions);
      RuntimeUnlockArray(keys);
      RuntimeUnlockArray(rows);
    }
  }
}

TEST(Sort, SignednessAndWidthDecideTheOrder) {
  RuntimeArray* s8 = Filled<int8_t>(kArrayInt8, {0, -1, 5});
  RuntimeArray* u8 = Filled<uint8_t>(kArrayUInt8, {255, 0, 5});
  // The values differ across the 32-bit border: the low half of 2^32 is 0 and that of 2^32 - 1 is
  // all ones, so an unsigned comparison of the low halves alone would put 2^32 first.
  RuntimeArray* s64 = Filled<int64_t>(kArrayInt64, {int64_t(1) << 32, -1, (int64_t(1) << 32) - 1});
  for (RuntimeArray* a : {s8, u8, s64}) CallSlot<void>(a->ops->sort, a);
  EXPECT_EQ(Contents<int8_t>(s8), (std::vector<int8_t>{-1, 0, 5}));
  EXPECT_EQ(Contents<uint8_t>(u8), (std::vector<uint8_t>{0, 5, 255}));
  EXPECT_EQ(Contents<int64_t>(s64), (std::vector<int64_t>{-1, (int64_t(1) << 32) - 1, int64_t(1) << 32}));
  for (RuntimeArray* a : {s8, u8, s64}) RuntimeUnlockArray(a);
}

// A NaN compares false with everything, so no sorted order is defined around it. The test
// therefore asks only that the sort ends and that the elements are the same ones as before.
TEST(Sort, ANaNKeepsEveryElement) {
  std::vector<double> values;
  // The multiples of 17 below 200 are 0, 17 and so on to 187, which makes the twelve NaNs counted
  // below. The other values lie between 0 and 100.
  for (int i = 0; i < 200; ++i) values.push_back(i % 17 == 0 ? std::nan("") : double((i * 37) % 101));
  RuntimeArray* a = Filled(kArrayDouble, values);
  CallSlot<void>(a->ops->sort, a);
  std::vector<double> after = Contents<double>(a);
  EXPECT_EQ(std::count_if(after.begin(), after.end(), [](double d) { return std::isnan(d); }), 12);
  // NaN is unequal to itself, so vectors holding one would differ even with the same content. The
  // numbers are compared without them, and sorted first because their order is left open.
  std::vector<double> numbers, expected;
  for (double d : after) if (!std::isnan(d)) numbers.push_back(d);
  for (double d : values) if (!std::isnan(d)) expected.push_back(d);
  std::sort(numbers.begin(), numbers.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(numbers, expected);
  RuntimeUnlockArray(a);
}

class StringArrays : public testing::Test {
 protected:
  RuntimeArray* Strings(std::initializer_list<const char*> texts) {
    RuntimeArray* a = CreateArray(1, kArrayString, int32_t(texts.size()) - 1);
    int32_t i = 0;
    for (const char* t : texts) {
      // An empty text is stored as a null element, so the sort meets null pointers as well as
      // string records.
      stringStorage* s = *t ? StringFromCString(t) : nullptr;
      // The array takes a reference of its own, so the local one is given up right after. An
      // element then has a count of 1, which a later test relies on.
      CallSlot<void>(a->ops->set, a, s, i++);
      RuntimeUnlockString(s);
    }
    return a;
  }
  static std::vector<std::string> Texts(RuntimeArray* a) {
    std::vector<std::string> texts;
    // Contents copies the pointers without retaining them, so the texts are copied out while the
    // array still owns the records.
    for (stringStorage* s : Contents<stringStorage*>(a)) texts.push_back(stringStorage::CString(s));
    return texts;
  }
};

TEST_F(StringArrays, SortIgnoresCaseAndKeepsEqualStringsInOrderInShortArrays) {
  // "A" stands before "a" and the two are equal but for case, so a swap of them would show in the
  // result. The null element made from "" has to come first.
  RuntimeArray* a = Strings({"b", "A", "a", "", "ab"});
  // Borrowed from the array without a reference, so the count read after the sort is the array's
  // alone.
  stringStorage* first = static_cast<stringStorage**>(a->storage)[1];
  CallSlot<void>(a->ops->sort, a);
  EXPECT_EQ(Texts(a), (std::vector<std::string>{"", "A", "a", "ab", "b"}));
  EXPECT_EQ(first->refCount, 1);  // moved, not retained
  RuntimeUnlockArray(a);
}

TEST_F(StringArrays, LongArraysSortCaselessly) {
  std::mt19937 rng(3);
  RuntimeArray* a = CreateArray(1, kArrayString, 999);
  for (int32_t i = 0; i < 1000; ++i) {
    std::string text;
    // One to six letters out of a to d in either case, so that many of the thousand strings differ
    // only in case or start alike.
    for (int k = 0, len = 1 + int(rng() % 6); k < len; ++k) text += char((rng() % 2 ? 'a' : 'A') + rng() % 4);
    stringStorage* s = StringFromCString(text.c_str());
    CallSlot<void>(a->ops->set, a, s, i);
    RuntimeUnlockString(s);
  }
  CallSlot<void>(a->ops->sort, a);
  std::vector<stringStorage*> sorted = Contents<stringStorage*>(a);
  // Neighbours may compare equal, since strings that differ only in case may end in either order
  // in a long array.
  for (size_t i = 1; i < sorted.size(); ++i) EXPECT_LE(strcasecmp(stringStorage::CString(sorted[i - 1]), stringStorage::CString(sorted[i])), 0);
  RuntimeUnlockArray(a);
}

// Byte texts whose case-blind order hangs on the bytes between "Z" and "a":
// every order of the input sorts to one result, the one their UTF-8 twins sort to.
TEST_F(StringArrays, ByteTextsSortAlikeWhateverTheInputOrder) {
  std::vector<std::string> texts = {"a_", "ab", "abc", "A[", "Ab_", "a`"};
  // std::next_permutation runs through all orders only when it starts from the lowest one; six
  // distinct texts give 720 of them.
  std::sort(texts.begin(), texts.end());
  std::vector<std::string> first;
  do {
    for (uint32_t encoding : {uint32_t(kEncodingASCII), uint32_t(kEncodingUTF8)}) {
      RuntimeArray* a = CreateArray(1, kArrayString, int32_t(texts.size()) - 1);
      for (size_t i = 0; i < texts.size(); ++i) {
        stringStorage* s = stringStorage::FromBytes(texts[i].data(), uint32_t(texts[i].size()), encoding);
        CallSlot<void>(a->ops->set, a, s, int32_t(i));
        RuntimeUnlockString(s);
      }
      CallSlot<void>(a->ops->sort, a);
      // The first sorted result becomes the reference for the later orders and for both encodings.
      if (first.empty()) first = Texts(a);
      ASSERT_EQ(Texts(a), first) << "encoding " << std::hex << encoding;
      RuntimeUnlockArray(a);
    }
  } while (std::next_permutation(texts.begin(), texts.end()));
  // The order shows that letters are folded to upper case: "ab" comes before "A[" because B is
  // 0x42 and [ is 0x5B. Folded to lower case, b would be 0x62 and "A[" would come first. No two
  // texts are equal without case, so ties play no part.
  EXPECT_EQ(first, (std::vector<std::string>{"ab", "abc", "Ab_", "A[", "a_", "a`"}));
}

// A record of the bytes in the encoding; UTF-16 units for each byte of the
// text there.
stringStorage* Encoded(const std::string& text, uint32_t encoding) {
  if (encoding != kEncodingUTF16) return stringStorage::FromBytes(text.data(), uint32_t(text.size()), encoding);
  // Each byte is widened to one 16-bit unit, which is right for ASCII text only.
  std::vector<uint16_t> units(text.begin(), text.end());
  // The length is given in bytes, two for each unit: "Hotel" has 5 units and passes 10.
  return stringStorage::FromBytes(units.data(), uint32_t(2 * units.size()), kEncodingUTF16);
}

// The text of an ASCII word in either encoding.
std::string Word(stringStorage* s) {
  std::string text;
  // Length counts bytes, so a UTF-16 word is read at every second one. That byte holds the ASCII
  // character when units are stored low byte first.
  const int32_t step = stringStorage::Encoding(s) == kEncodingUTF16 ? 2 : 1;
  for (int32_t i = 0; i < stringStorage::Length(s); i += step) text += stringStorage::CString(s)[i];
  return text;
}

// More words than insertion sort takes, of two encodings: every partition
// sets words of both against its pivot, and each such pair has to be told
// apart in both directions.
TEST_F(StringArrays, LongArraysOfTwoEncodingsSortCaselessly) {
  // The 21 words start with 21 different letters, so the expected order has no ties. Capitalised
  // words stand at the odd places and become UTF-16, so a comparison that minds case or encoding
  // would separate the two groups.
  const char* words[] = {"delta", "Alpha",   "kilo",  "Echo",  "bravo",    "Hotel",  "juliet",
                         "Golf",  "charlie", "India", "lima",  "Foxtrot",  "mike",   "November",
                         "oscar", "Papa",    "quebec", "Romeo", "sierra",  "Tango",  "uniform"};
  const int32_t count = int32_t(sizeof words / sizeof *words);
  RuntimeArray* a = CreateArray(1, kArrayString, count - 1);
  for (int32_t i = 0; i < count; ++i) {
    stringStorage* s = Encoded(words[i], i % 2 ? kEncodingUTF16 : kEncodingUTF8);
    CallSlot<void>(a->ops->set, a, s, i);
    RuntimeUnlockString(s);
  }
  CallSlot<void>(a->ops->sort, a);
  std::vector<std::string> sorted, expected(words, words + count);
  // Word is used instead of Texts because the zero byte in each UTF-16 unit would end a C string
  // after the first letter.
  for (stringStorage* s : Contents<stringStorage*>(a)) sorted.push_back(Word(s));
  std::sort(expected.begin(), expected.end(),
            [](const std::string& x, const std::string& y) { return strcasecmp(x.c_str(), y.c_str()) < 0; });
  EXPECT_EQ(sorted, expected);
  RuntimeUnlockArray(a);
}

// The partition's one test of two strings answers what asking the sort's
// test both ways would: which of the two sorts after the other, if either.
TEST_F(StringArrays, TheOrderOfTwoStringsTellsWhichSortsAfterTheOther) {
  constexpr uint32_t kNoConverter = 0x7777;  // an encoding without a converter
  struct Case {
    const char* name;
    std::string a;
    uint32_t aEncoding;
    std::string b;
    uint32_t bEncoding;
    int32_t order;  // of a against b
  };
  const Case cases[] = {
      {"one encoding", "apple", kEncodingUTF8, "Banana", kEncodingUTF8, -1},
      {"two encodings", "apple", kEncodingUTF8, "Banana", kEncodingUTF16, -1},
      {"two encodings, equal but for case", "APPLE", kEncodingUTF16, "apple", kEncodingUTF8, 0},
      {"one that cannot be converted", "apple", kEncodingUTF16, "banana", kNoConverter, -1},
      {"nil against the empty string", "", kEncodingUTF16, "", kEncodingUTF8, 0},
      {"nil against text", "", kEncodingUTF8, "a", kEncodingUTF16, -1},
  };
  // Only the sign of the answer counts, so the comparison is free to return any size of number.
  auto sign = [](int32_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stringStorage* a = Encoded(c.a, c.aEncoding);
    stringStorage* b = Encoded(c.b, c.bEncoding);
    EXPECT_EQ(sign(OrderArrayStrings(a, b)), c.order);
    // Swapping the arguments must turn the sign round, and equal strings must give 0 both ways;
    // otherwise a partition could put both of a pair on the wrong side of each other.
    EXPECT_EQ(sign(OrderArrayStrings(b, a)), -c.order);
    RuntimeUnlockString(a);
    RuntimeUnlockString(b);
  }
}

TEST_F(StringArrays, SortWithFollowsTheKeysAcrossKinds) {
  RuntimeArray* keys = Filled<int32_t>(kArrayInt32, {3, 1, 2});
  RuntimeArray* names = Strings({"c", "a", "b"});
  RuntimeArray* bytes = Filled<uint8_t>(kArrayUInt8, {30, 10, 20});
  // The companions have different element widths, so each must be moved by its own size. Key 1
  // started in row 1, so "a" and 10 move to the front with it.
  CallVariadic<void>(keys->ops->sortWith, keys, names, bytes, static_cast<RuntimeArray*>(nullptr));
  EXPECT_EQ(Contents<int32_t>(keys), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(Texts(names), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Contents<uint8_t>(bytes), (std::vector<uint8_t>{10, 20, 30}));

  // String keys carry a numeric companion.
  RuntimeArray* words = Strings({"pear", "Apple", "fig"});
  // The keys are 1, 2, 3 after the first call. "Apple" comes from row 1, "fig" from row 2 and
  // "pear" from row 0, so as a companion they end as 2, 3, 1.
  CallVariadic<void>(words->ops->sortWith, words, keys, static_cast<RuntimeArray*>(nullptr));
  EXPECT_EQ(Texts(words), (std::vector<std::string>{"Apple", "fig", "pear"}));
  EXPECT_EQ(Contents<int32_t>(keys), (std::vector<int32_t>{2, 3, 1}));
  for (RuntimeArray* a : {keys, names, bytes, words}) RuntimeUnlockArray(a);
}

// Eighteen keys with repeats: the first partition takes the pivot 3, and the
// order the letters end in shows the exact partition steps.
TEST_F(StringArrays, SortWithOfRepeatedKeysMovesCompanionsAsThePartitionDoes) {
  // The first, middle and last keys are 4, 3 and 2, and their median is 3.
  RuntimeArray* keys = Filled<int32_t>(kArrayInt32, {4, 2, 4, 1, 3, 2, 4, 1, 3, 2, 4, 1, 3, 2, 4, 1, 3, 2});
  RuntimeArray* letters =
      Strings({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r"});
  CallVariadic<void>(keys->ops->sortWith, keys, letters, static_cast<RuntimeArray*>(nullptr));
  EXPECT_EQ(Contents<int32_t>(keys), (std::vector<int32_t>{1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4}));
  // The four letters of key 1 started as d, h, l, p and end as p, d, h, l, so equal keys do not
  // keep their order. This list is tied to the partition: a change to its steps can break it while
  // the keys still come out sorted.
  EXPECT_EQ(Texts(letters), (std::vector<std::string>{"p", "d", "h", "l", "r", "b", "f", "n", "j", "i", "e", "m",
                                                       "q", "k", "o", "g", "c", "a"}));
  RuntimeUnlockArray(keys);
  RuntimeUnlockArray(letters);
}

TEST_F(StringArrays, AFurtherArrayOfAnotherShapeStopsTheSort) {
  RaisedExceptions raised;
  RuntimeArray* keys = Filled<int32_t>(kArrayInt32, {3, 1, 2});
  RuntimeArray* longer = Filled<int32_t>(kArrayInt32, {3, 1, 2, 0});
  // Its first dimension has the same upper bound as the keys, so only the number of dimensions
  // tells it apart.
  RuntimeArray* square = CreateArray(2, kArrayInt32, 2, 2);
  RuntimeArray* names = Strings({"c", "a", "b"});
  for (RuntimeArray* bad : {longer, square}) {
    CallVariadic<void>(keys->ops->sortWith, keys, bad, static_cast<RuntimeArray*>(nullptr));
    // A well-formed companion stands before the bad one, so the whole list has to be checked
    // before anything moves; otherwise keys would already be reordered when the exception is
    // raised.
    CallVariadic<void>(names->ops->sortWith, names, keys, bad, static_cast<RuntimeArray*>(nullptr));
    // Two calls, two exceptions. The hook only records them and the call returns, so the test goes
    // on and can look at the arrays.
    EXPECT_EQ(raised.Take(), (Names{"OutOfBoundsException", "OutOfBoundsException"}));
  }
  EXPECT_EQ(Contents<int32_t>(keys), (std::vector<int32_t>{3, 1, 2}));
  EXPECT_EQ(Contents<int32_t>(longer), (std::vector<int32_t>{3, 1, 2, 0}));
  EXPECT_EQ(Texts(names), (std::vector<std::string>{"c", "a", "b"}));
  for (RuntimeArray* a : {keys, longer, square, names}) RuntimeUnlockArray(a);
}

TEST_F(StringArrays, FurtherStructureArraysMoveWhenTheirRecordsHaveAWordWidth) {
  AlertCapture alerts;
  RuntimeArray* keys = Filled<int32_t>(kArrayInt32, {3, 1, 2});
  // Three records of 12 bytes, a width the sort does not move, beside a 2-byte one that it does.
  RuntimeArray* wide = RuntimeCreateStructureArray(1, 12, 2);
  RuntimeArray* pairs = RuntimeCreateStructureArray(1, 2, 2);
  for (int i = 0; i < 3; ++i) {
    memset(static_cast<char*>(wide->storage) + 12 * i, 'a' + i, 12);
    memset(static_cast<char*>(pairs->storage) + 2 * i, 'a' + i, 2);
  }
  RuntimeArray* names = Strings({"c", "a", "b"});
  CallVariadic<void>(keys->ops->sortWith, keys, wide, pairs, names, keys, static_cast<RuntimeArray*>(nullptr));
  // The 12-byte records cause one alert but do not stop the call: they stay in place, while the
  // companions after them in the list are still sorted.
  EXPECT_EQ(alerts.conditions(), std::vector<std::string>{"0"});
  EXPECT_EQ(std::string(static_cast<char*>(wide->storage), 36), std::string(12, 'a') + std::string(12, 'b') +
                                                                     std::string(12, 'c'));
  // Keys 3, 1, 2 take their rows in the order 1, 2, 0, which turns "aabbcc" into "bbccaa".
  EXPECT_EQ(std::string(static_cast<char*>(pairs->storage), 6), "bbccaa");
  EXPECT_EQ(Texts(names), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Contents<int32_t>(keys), (std::vector<int32_t>{1, 2, 3}));  // named twice, moved once
  for (RuntimeArray* a : {keys, wide, pairs, names}) RuntimeUnlockArray(a);
}

// The integer order the sorts use, counting the comparisons it is asked.
struct CountingIntegerAfter {
  // Points to the caller's counter, because the comparison is held by value in the sequence and a
  // count of its own would be lost with the copy. The counter must outlive the sort.
  uint64_t* count;
  bool operator()(int32_t a, int32_t b) const {
    ++*count;
    return a > b;
  }
  int32_t Order(int32_t a, int32_t b) const {
    // Counts one question, though two tests may be needed to answer it, so that three-way and
    // yes-or-no comparisons weigh the same.
    ++*count;
    return a > b ? 1 : (b > a ? -1 : 0);
  }
};

// The comparisons one sort of the values takes: Sort's road (the elements are
// their own keys) or SortWith's (an index array over the keys).
uint64_t ComparisonsToSort(std::vector<int32_t> values, bool with) {
  uint64_t count = 0;
  // QuickSortRange takes the last index itself, not one past it.
  const int32_t last = int32_t(values.size()) - 1;
  if (with) {
    std::vector<int32_t> index(values.size());
    for (size_t i = 0; i < index.size(); ++i) index[i] = int32_t(i);
    // Only the index array moves here while the keys stay put, so the order is checked by reading
    // the values through the index.
    IndexSequence<int32_t, CountingIntegerAfter> s{values.data(), index.data(), {&count}};
    QuickSortRange(s, 0, last);
    for (size_t i = 1; i < index.size(); ++i) EXPECT_LE(values[size_t(index[i - 1])], values[size_t(index[i])]);
  } else {
    ElementSequence<int32_t, CountingIntegerAfter> s{values.data(), {&count}};
    QuickSortRange(s, 0, last);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  }
  return count;
}

// Input shaped against the median of three: values rising then falling (an
// organ pipe) and repeated rising runs (a sawtooth). Each is sorted, alone and
// with SortWith, in at most a few times the comparisons random input takes (a
// quadratic sort would take hundreds of times as many), at two lengths ten
// times apart, and correctly through the arrays' own operations.
TEST(Sort, AdversarialOrdersTakeAboutAsLongAsRandomOnes) {
  auto shapes = [](int32_t n) {
    // The same seed on each call makes the random input, and with it the baseline, identical for
    // both roads.
    std::mt19937 rng(3);
    const size_t length = static_cast<size_t>(n);
    std::vector<int32_t> random(length), organPipe(length), sawtooth(length);
    for (int32_t i = 0; i < n; ++i) {
      random[size_t(i)] = int32_t(rng());
      organPipe[size_t(i)] = i < n / 2 ? i : n - i;
      sawtooth[size_t(i)] = i % 1000;
    }
    return std::vector<std::pair<const char*, std::vector<int32_t>>>{
        {"random", random}, {"organ pipe", organPipe}, {"sawtooth", sawtooth}};
  };
  for (int32_t n : {5000, 50000}) {
    for (bool with : {false, true}) {
      const auto inputs = shapes(n);
      // The baseline is taken for the same length and road as the shaped inputs, so the ratio
      // shows the effect of the order alone.
      const double baseline = double(ComparisonsToSort(inputs[0].second, with));
      for (size_t k = 1; k < inputs.size(); ++k) {
        const double ratio = double(ComparisonsToSort(inputs[k].second, with)) / baseline;
        // For scale, 50000 elements need around 780 thousand comparisons at n log2 n, while half
        // of n squared is 1.25 billion, so the limit of 5 leaves room for uneven partitions but
        // not for quadratic growth.
        EXPECT_LT(ratio, 5.0) << (with ? "SortWith" : "Sort") << ", " << inputs[k].first << ", " << n;
      }
    }
  }
  for (const auto& input : shapes(50000)) {
    for (bool with : {false, true}) {
      RuntimeArray* a = Filled(kArrayInt32, input.second);
      // The companion is a copy of the keys, so it must end up equal to them however ties fall. It
      // is made in both modes but only SortWith uses it.
      RuntimeArray* rows = Filled(kArrayInt32, input.second);
      if (with) CallVariadic<void>(a->ops->sortWith, a, rows, static_cast<RuntimeArray*>(nullptr));
      else CallSlot<void>(a->ops->sort, a);
      std::vector<int32_t> expected = input.second;
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(Contents<int32_t>(a), expected) << input.first;
      if (with) {
        EXPECT_EQ(Contents<int32_t>(rows), expected) << input.first;
      }
      RuntimeUnlockArray(a);
      RuntimeUnlockArray(rows);
    }
  }
}

TEST(Sort, EmptyArraysAndArraysWithoutStorageStayAsTheyAre) {
  // An upper bound of -1 means no elements. The calls that follow have no result to compare; the
  // test is that they return.
  RuntimeArray* empty = CreateArray(1, kArrayString, -1);
  CallSlot<void>(empty->ops->sort, empty);
  // The list of further arrays starts with its end mark, so the keys are sorted alone.
  CallVariadic<void>(empty->ops->sortWith, empty, static_cast<RuntimeArray*>(nullptr));
  RuntimeArray* one = Filled<int32_t>(kArrayInt32, {4});
  CallSlot<void>(one->ops->sort, one);
  EXPECT_EQ(Contents<int32_t>(one), std::vector<int32_t>{4});
  RuntimeUnlockArray(empty);
  RuntimeUnlockArray(one);
}

}  // namespace
