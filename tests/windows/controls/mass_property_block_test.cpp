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
  RuntimeObject* o = RuntimeNewObject(EveryClass());
  Every* e = reinterpret_cast<Every*>(o);
  e->i = 5;
  AlertCapture alerts;
  // A copy exactly as long as the block, so the sanitizer sees any read past it.
  std::vector<uint8_t> bytes(test.block);
  ApplyMassPropertyBlock(o, bytes.empty() ? reinterpret_cast<const uint8_t*>("") : bytes.data(), bytes.size());
  EXPECT_EQ(alerts.conditions(), test.reports);
  test.check(e);
  stringStorage::RemoveReference(e->s);
  e->s = nullptr;
  RuntimeUnlockObject(o);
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

}  // namespace
