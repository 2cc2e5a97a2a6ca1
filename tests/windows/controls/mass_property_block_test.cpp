// The mass-property block against a class with one property of every type
// letter: what each letter reads and passes, the generic setters at their field
// offsets, and where a block stops.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runtime/objects/RuntimeObject.h"
#include "support/AlertCapture.h"
#include "windows/controls/MassPropertyBlock.h"

namespace {

struct Every {
  RuntimeObject header;
  uint8_t b;
  int32_t c;
  double d;
  float f;
  int32_t i;
  stringStorage* s;
  double dbl;     // a Double property, whose code "f8" reads a single
  int32_t logged;  // the value the typed setter was given
  int32_t loggedParameter;
  double loggedDouble;  // the value the Double property's typed setter was given
};

void LogSetter(RuntimeObject* o, int32_t parameter, int32_t value) {
  reinterpret_cast<Every*>(o)->logged = value;
  reinterpret_cast<Every*>(o)->loggedParameter = parameter;
}

void LogDoubleSetter(RuntimeObject* o, int32_t parameter, double value) {
  reinterpret_cast<Every*>(o)->loggedDouble = value;
  reinterpret_cast<Every*>(o)->loggedParameter = parameter;
}

void* const kGeneric = reinterpret_cast<void*>(intptr_t(1));

RuntimeClass* EveryClass() {
  static RuntimeClass* cls = [] {
    struct Row {
      const char* key;
      int32_t parameter;
      void* setter;
    };
    const Row rows[] = {
        {"B%b%", int32_t(offsetof(Every, b)), kGeneric},
        {"C%c%", int32_t(offsetof(Every, c)), kGeneric},
        {"D%d%", int32_t(offsetof(Every, d)), kGeneric},
        {"F%f4%", int32_t(offsetof(Every, f)), kGeneric},
        {"I%i4%", int32_t(offsetof(Every, i)), kGeneric},
        {"S%s%", int32_t(offsetof(Every, s)), kGeneric},
        {"Dbl%f8%", int32_t(offsetof(Every, dbl)), kGeneric},
        {"Active%b%", 0, nullptr},
        {"X%x%", 0, kGeneric},
        {"Log%i4%", 77, reinterpret_cast<void*>(&LogSetter)},
        {"DblLog%f8%", 78, reinterpret_cast<void*>(&LogDoubleSetter)},
    };
    RuntimeClass* c = RuntimeNewClass(nullptr, 0, 0, 0, 0, int32_t(sizeof rows / sizeof rows[0]));
    c->name = string("Every").ExtractStringStorage();
    c->instanceSize = int32_t(sizeof(Every));
    for (size_t k = 0; k < sizeof rows / sizeof rows[0]; ++k)
      c->properties[k] = RuntimeProperty{string(rows[k].key).ExtractStringStorage(), rows[k].parameter, nullptr,
                                         rows[k].setter};
    return c;
  }();
  return cls;
}

enum Index : uint8_t { kB, kC, kD, kF, kI, kS, kDbl, kReadOnly, kIllegal, kLog, kDblLog };

std::string S(Every* e) { return stringStorage::CString(e->s); }

struct Case {
  const char* description;
  std::vector<uint8_t> block;
  std::vector<std::string> reports;  // condition texts, in order
  std::function<void(Every*)> check;
};

class MassPropertyBlockTest : public testing::TestWithParam<Case> {};

TEST_P(MassPropertyBlockTest, AppliesEntriesAndStopsAtTheFirstBadOne) {
  const Case& test = GetParam();
  // A copy exactly as long as the block, so the sanitizer sees any read past it.
  std::vector<uint8_t> bytes(test.block);
  // The same bytes applied to a second object (as compiled code applies one
  // block to every object of a class) make the same calls and reports.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    RuntimeObject* o = RuntimeNewObject(EveryClass());
    Every* e = reinterpret_cast<Every*>(o);
    e->i = 5;
    AlertCapture alerts;
    ApplyMassPropertyBlock(o, bytes.empty() ? reinterpret_cast<const uint8_t*>("") : bytes.data(), bytes.size());
    EXPECT_EQ(alerts.conditions(), test.reports);
    test.check(e);
    stringStorage::RemoveReference(e->s);
    e->s = nullptr;
    RuntimeUnlockObject(o);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, MassPropertyBlockTest,
    testing::Values(
        Case{"empty block", {}, {}, [](Every* e) { EXPECT_EQ(e->i, 5); }},
        Case{"s of length 0 sets the empty string",
             {0, kS, 0, 0, 0, 0, 0, kI, 0, 0, 0, 9},
             {},
             [](Every* e) {
               EXPECT_EQ(e->s, nullptr);
               EXPECT_EQ(e->i, 9);
             }},
        Case{"s passes UTF-8 text",
             {0, kS, 0, 0, 0, 2, 'O', 'K'},
             {},
             [](Every* e) {
               EXPECT_EQ(S(e), "OK");
               EXPECT_EQ(stringStorage::Encoding(e->s), uint32_t(kEncodingUTF8));
             }},
        Case{"c 12 34 56 gives 0x123456", {0, kC, 0x12, 0x34, 0x56}, {}, [](Every* e) { EXPECT_EQ(e->c, 0x123456); }},
        Case{"f 3F 80 00 00 gives 1.0", {0, kF, 0x3F, 0x80, 0, 0}, {}, [](Every* e) { EXPECT_EQ(e->f, 1.0f); }},
        Case{"i FF FF FF FF gives -1", {0, kI, 0xFF, 0xFF, 0xFF, 0xFF}, {}, [](Every* e) { EXPECT_EQ(e->i, -1); }},
        Case{"b 02 gives True", {0, kB, 2}, {}, [](Every* e) { EXPECT_EQ(e->b, 1); }},
        Case{"d reads eight bytes",
             {0, kD, 0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18},
             {},
             [](Every* e) { EXPECT_DOUBLE_EQ(e->d, 3.141592653589793); }},
        Case{"a Double property reads a single of four bytes and stores it as a double",
             {0, kDbl, 0x40, 0x20, 0, 0, 0, kI, 0, 0, 0, 1},
             {},
             [](Every* e) {
               EXPECT_EQ(e->dbl, 2.5);
               EXPECT_EQ(e->i, 1);
             }},
        Case{"a Double property's typed setter gets a double",
             {0, kDblLog, 0x3F, 0xC0, 0, 0},
             {},
             [](Every* e) {
               EXPECT_EQ(e->loggedDouble, 1.5);
               EXPECT_EQ(e->loggedParameter, 78);
             }},
        Case{"a typed setter gets the object, its parameter and the value",
             {0, kLog, 0, 0, 1, 0},
             {},
             [](Every* e) {
               EXPECT_EQ(e->logged, 256);
               EXPECT_EQ(e->loggedParameter, 77);
             }},
        Case{"a later entry for the same index wins",
             {0, kI, 0, 0, 0, 1, 0, kI, 0, 0, 0, 2},
             {},
             [](Every* e) { EXPECT_EQ(e->i, 2); }},
        Case{"a read-only property stops the block there",
             {0, kI, 0, 0, 0, 7, 0, kReadOnly, 1, 0, kB, 1},
             {"0"},
             [](Every* e) {
               EXPECT_EQ(e->i, 7);
               EXPECT_EQ(e->b, 0);
             }},
        Case{"an index beyond the table stops the block",
             {0, kI, 0, 0, 0, 7, 0, 11, 1, 0, kB, 1},
             {"destIndex < propTableCount"},
             [](Every* e) {
               EXPECT_EQ(e->i, 7);
               EXPECT_EQ(e->b, 0);
             }},
        Case{"an illegal letter stops the block before its value",
             {0, kIllegal, 0, kB, 1},
             {"0"},
             [](Every* e) { EXPECT_EQ(e->b, 0); }},
        Case{"a truncated value is not read", {0, kI, 0, 0, 0}, {"p + size <= end"}, [](Every* e) { EXPECT_EQ(e->i, 5); }},
        Case{"a text running past the end is not read",
             {0, kS, 0, 0, 0, 9, 'a', 'b'},
             {"p + size <= end"},
             [](Every* e) { EXPECT_EQ(e->s, nullptr); }},
        Case{"half an index is not read",
             {0, kB, 1, 0},
             {"p + size <= end"},
             [](Every* e) { EXPECT_EQ(e->b, 1); }}),
    [](const testing::TestParamInfo<Case>& info) {
      std::string name = info.param.description;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(MassPropertyBlockMessagesTest, ReportsNameTheReadOnlyPropertyAndTheIllegalType) {
  RuntimeObject* o = RuntimeNewObject(EveryClass());
  AlertCapture alerts;
  const uint8_t readOnly[] = {0, kReadOnly, 1};
  const uint8_t illegal[] = {0, kIllegal, 1};
  ApplyMassPropertyBlock(o, readOnly, sizeof readOnly);
  ApplyMassPropertyBlock(o, illegal, sizeof illegal);
  ASSERT_EQ(alerts.count(), 2u);
  EXPECT_EQ(alerts.reports()[0].message, "Assignment to read-only property Active%b%");
  EXPECT_EQ(alerts.reports()[0].line, 2030);
  EXPECT_EQ(alerts.reports()[1].message, "Illegal type in mass property input.");
  EXPECT_EQ(alerts.reports()[1].sourceFile, "../Common/runctl");
  // A nil object or block changes nothing.
  RuntimeMassPropertySetter(nullptr, nullptr);
  RuntimeMassPropertySetter(o, nullptr);
  EXPECT_EQ(alerts.count(), 2u);
  RuntimeUnlockObject(o);
}

// A block is read once and its entries replayed for later objects; these show
// the replay never uses entries that no longer match the block or its class.
TEST(MassPropertyBlockReplayTest, ReadsTheBlockAgainWhenItsBytesChangeInPlace) {
  RuntimeObject* first = RuntimeNewObject(EveryClass());
  RuntimeObject* second = RuntimeNewObject(EveryClass());
  const uint8_t before[] = {0, kI, 0, 0, 0, 7, 0, kS, 0, 0, 0, 2, 'a', 'b'};
  // Same length, other contents: an 'i' entry becomes a 'b' entry, which
  // moves every later entry.
  const uint8_t after[] = {0, kB, 1, 0, kI, 0, 0, 0, 9, 0, kC, 1, 2, 3};
  static_assert(sizeof before == sizeof after, "one block, rewritten in place");
  uint8_t bytes[sizeof before];
  memcpy(bytes, before, sizeof bytes);
  ApplyMassPropertyBlock(first, bytes, sizeof bytes);
  memcpy(bytes, after, sizeof bytes);
  ApplyMassPropertyBlock(second, bytes, sizeof bytes);
  Every* a = reinterpret_cast<Every*>(first);
  Every* b = reinterpret_cast<Every*>(second);
  EXPECT_EQ(a->i, 7);
  EXPECT_EQ(S(a), "ab");
  EXPECT_EQ(a->b, 0);
  EXPECT_EQ(b->b, 1);
  EXPECT_EQ(b->i, 9);
  EXPECT_EQ(b->c, 0x010203);
  EXPECT_EQ(b->s, nullptr);
  for (Every* e : {a, b}) {
    stringStorage::RemoveReference(e->s);
    e->s = nullptr;
  }
  RuntimeUnlockObject(first);
  RuntimeUnlockObject(second);
}

namespace mass_property_replay {

struct Nesting {
  RuntimeObject header;
  int32_t value;
};

std::vector<int32_t> gNestLog;
const uint8_t* gNestBlock = nullptr;
size_t gNestLength = 0;
RuntimeObject* gNestTarget = nullptr;

// Logs the value and applies the block being applied to an object of another
// class, from inside the outer block's setter call.
void NestSetter(RuntimeObject*, int32_t, int32_t value) {
  gNestLog.push_back(value);
  ApplyMassPropertyBlock(gNestTarget, gNestBlock, gNestLength);
}

// Two Boolean properties, of which the second is outside the table until the
// test widens the count.
RuntimeClass* NestingClass() {
  static RuntimeClass* cls = [] {
    RuntimeClass* c = RuntimeNewClass(nullptr, 0, 0, 0, 0, 2);
    c->name = string("Nesting").ExtractStringStorage();
    c->instanceSize = int32_t(sizeof(Nesting));
    c->properties[0] = RuntimeProperty{string("Nest%b%").ExtractStringStorage(), 0, nullptr,
                                       reinterpret_cast<void*>(&NestSetter)};
    c->properties[1] = RuntimeProperty{string("Value%i4%").ExtractStringStorage(), int32_t(offsetof(Nesting, value)),
                                       nullptr, kGeneric};
    c->propertyCount = 1;
    return c;
  }();
  return cls;
}

}  // namespace mass_property_replay

TEST(MassPropertyBlockReplayTest, ASetterApplyingTheSameBlockToAnotherClassAndAGrownTable) {
  using namespace mass_property_replay;
  RuntimeObject* outer = RuntimeNewObject(NestingClass());
  RuntimeObject* inner = RuntimeNewObject(EveryClass());
  // Index 0 is Nest (b) in the nesting class and B (b) in the other; index 1
  // is beyond the nesting table while its count is 1, and C (c) in the other.
  const std::vector<uint8_t> bytes = {0, 0, 1, 0, 0, 0, 0, 1, 0x12, 0x34, 0x56};
  gNestBlock = bytes.data();
  gNestLength = bytes.size();
  gNestTarget = inner;
  AlertCapture alerts;
  ApplyMassPropertyBlock(outer, bytes.data(), bytes.size());
  EXPECT_EQ(gNestLog, (std::vector<int32_t>{1, 0}));
  // The inner block ran whole, twice; the outer one stopped at index 1.
  EXPECT_EQ(reinterpret_cast<Every*>(inner)->c, 0x123456);
  EXPECT_EQ(reinterpret_cast<Every*>(inner)->b, 0);
  EXPECT_EQ(alerts.conditions(), (std::vector<std::string>{"destIndex < propTableCount"}));
  // With the table grown, the same block reads its last entry as an Integer.
  gNestLog.clear();
  alerts.clear();
  NestingClass()->propertyCount = 2;
  const std::vector<uint8_t> grown = {0, 0, 1, 0, 1, 0, 0, 0, 42};
  gNestTarget = nullptr;
  ApplyMassPropertyBlock(outer, grown.data(), grown.size());
  EXPECT_EQ(gNestLog, (std::vector<int32_t>{1}));
  EXPECT_EQ(reinterpret_cast<Nesting*>(outer)->value, 42);
  EXPECT_TRUE(alerts.conditions().empty());
  NestingClass()->propertyCount = 1;
  RuntimeUnlockObject(inner);
  RuntimeUnlockObject(outer);
}

}  // namespace
