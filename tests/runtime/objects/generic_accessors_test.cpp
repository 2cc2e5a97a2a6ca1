// The generic property accessors over fields of an object, the text conversions
// of the built-in value types, and the number conversions of compiled code.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "runtime/objects/BuiltinTypes.h"
#include "runtime/exceptions/CompiledCodeSupport.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/image/LinkedEntry.h"
#include "runtime/objects/RuntimeObject.h"

namespace {

// An object with room for fields of every width after its header.
class AccessorTest : public ::testing::Test {
 protected:
  // Offsets count from the start of the object, so the first free byte lies right after the
  // header. The 16 bytes up to kObjectField take the widest value, 8 bytes, and leave 8 more to
  // detect overruns.
  static constexpr int32_t kField = int32_t(sizeof(RuntimeObject));
  static constexpr int32_t kObjectField = kField + 16;

  void SetUp() override {
    mClass = RuntimeNewClass(nullptr, 0, 0, 0, 0, 0);
    // The size has to be set before the object is created, because it decides how much memory the
    // object gets. It ends just after the pointer at kObjectField.
    mClass->instanceSize = kObjectField + int32_t(sizeof(void*));
    mObject = RuntimeNewObject(mClass);
  }
  // Gives back the reference from SetUp. The class describes no fields, so tests that store
  // strings or objects clear the field themselves first.
  void TearDown() override { RuntimeUnlockObject(mObject); }

  unsigned char* Field() { return reinterpret_cast<unsigned char*>(mObject) + kField; }

  RuntimeClass* mClass = nullptr;
  RuntimeObject* mObject = nullptr;
};

TEST_F(AccessorTest, IntegerGettersExtendByTheirFieldType) {
  // With all bits set, the result shows how a getter widens: a signed 16-bit field gives -1, while
  // an unsigned byte gives 255.
  memset(Field(), 0xFF, 8);
  EXPECT_EQ(shortGetter(mObject, kField), -1);
  EXPECT_EQ(byteGetter(mObject, kField), 255);
  EXPECT_EQ(intGetter(mObject, kField), -1);
  EXPECT_TRUE(boolGetter(mObject, kField));
}

TEST_F(AccessorTest, SettersWriteOnlyTheirWidth) {
  struct Case {
    const char* name;
    void (*store)(RuntimeObject*, int32_t);
    size_t width;
  };
  // Lambdas without captures convert to plain function pointers, which gives setters with
  // different value types one shape. The byte and short values are deliberately wider than their
  // fields.
  const Case cases[] = {
      {"byte", [](RuntimeObject* o, int32_t at) { byteSetter(o, at, 0x1234); }, 1},
      {"short", [](RuntimeObject* o, int32_t at) { shortSetter(o, at, 0x12345678); }, 2},
      {"int", [](RuntimeObject* o, int32_t at) { intSetter(o, at, 7); }, 4},
      {"bool", [](RuntimeObject* o, int32_t at) { boolSetter(o, at, true); }, 1},
      {"single", [](RuntimeObject* o, int32_t at) { singleSetter(o, at, 1.5f); }, 4},
      {"int64", [](RuntimeObject* o, int32_t at) { int64Setter(o, at, -2); }, 8},
      {"double", [](RuntimeObject* o, int32_t at) { doubleSetter(o, at, 0.25); }, 8},
  };
  for (const Case& c : cases) {
    memset(Field(), 0xAA, 16);
    c.store(mObject, kField);
    // Starts at the first byte after the value. For the short setter, bytes 0 and 1 may change and
    // bytes 2 to 15 must still hold the fill pattern.
    for (size_t i = c.width; i < 16; ++i) EXPECT_EQ(Field()[i], 0xAA) << c.name << " byte " << i;
  }
}

TEST_F(AccessorTest, ValuesRoundTrip) {
  // Only the low 16 bits are kept: 0x18000 becomes 0x8000, which reads back as -32768.
  shortSetter(mObject, kField, 0x18000);
  EXPECT_EQ(shortGetter(mObject, kField), -32768);
  // Has bits set in both the upper and the lower 32-bit half, so losing either half changes the
  // result.
  int64Setter(mObject, kField, INT64_MIN + 5);
  EXPECT_EQ(int64Getter(mObject, kField), INT64_MIN + 5);
  singleSetter(mObject, kField, -3.25f);
  EXPECT_EQ(singleGetter(mObject, kField), -3.25f);
  // Far beyond the range of a single, so any narrowing on the way would show.
  doubleSetter(mObject, kField, 1e300);
  EXPECT_EQ(doubleGetter(mObject, kField), 1e300);
}

TEST_F(AccessorTest, StringSetterKeepsItsOwnValueAlive) {
  stringStorage* text = string("kept").ExtractStringStorage();
  stringSetter(mObject, kField, text);
  stringStorage::RemoveReference(text);  // the field holds the only reference now
  // Stores the record the field already holds, at a count of 1. A setter that released the old
  // value before retaining the new one would free the record here; done in the right order, the
  // count ends at 1 again.
  stringSetter(mObject, kField, text);
  ASSERT_EQ(text->refCount, 1);
  // The getter returns a reference of its own, so the count rises to 2 and the caller has to
  // release it.
  stringStorage* read = stringGetter(mObject, kField);
  EXPECT_EQ(read, text);
  EXPECT_EQ(text->refCount, 2);
  EXPECT_STREQ(stringStorage::CString(read), "kept");
  stringStorage::RemoveReference(read);

  stringStorage* other = string("other").ExtractStringStorage();
  // Replacing the value drops the last reference to text, which must not be used from here on.
  SSToStringSetter(mObject, kField, other);
  stringStorage* viaValue = StringToSSGetter(mObject, kField);
  EXPECT_EQ(viaValue, other);
  // One reference is held by this test, one by the field and one by the value just read.
  EXPECT_EQ(other->refCount, 3);
  stringStorage::RemoveReference(viaValue);
  // Storing null releases the field's reference and leaves nothing behind for TearDown to lose.
  stringSetter(mObject, kField, nullptr);
  EXPECT_EQ(other->refCount, 1);
  stringStorage::RemoveReference(other);
}

// A stored object gains one reference and a replaced one loses it, while storing the same object
// again changes nothing. So first goes 1, 2, 2, 1 and second reaches 3 with the field's and the
// getter's references.
TEST_F(AccessorTest, ObjectSetterCountsReferences) {
  RuntimeObject* first = RuntimeNewObject(mClass);
  RuntimeObject* second = RuntimeNewObject(mClass);
  objSetter(mObject, kObjectField, first);
  EXPECT_EQ(first->refCount, 2);
  objSetter(mObject, kObjectField, first);
  EXPECT_EQ(first->refCount, 2);
  objSetter(mObject, kObjectField, second);
  EXPECT_EQ(first->refCount, 1);
  RuntimeObject* read = objGetter(mObject, kObjectField);
  EXPECT_EQ(read, second);
  EXPECT_EQ(second->refCount, 3);
  RuntimeUnlockObject(read);
  objSetter(mObject, kObjectField, nullptr);
  EXPECT_EQ(second->refCount, 1);
  // Reads the same slot through the array form; a cleared field answers null.
  EXPECT_EQ(arrayGetter(mObject, kObjectField), nullptr);
  RuntimeUnlockObject(first);
  RuntimeUnlockObject(second);
}

TEST(FloatToIntegerTest, TruncatesAndMapsOutOfRangeToTheMinimum) {
  struct Case {
    double value;
    int32_t expected;
  };
  const Case cases[] = {
      {-2.7, -2},
      {2.7, 2},
      {3.0e10, INT32_MIN},
      {-3.0e10, INT32_MIN},
      {2147483647.9, INT32_MAX},
      {-2147483648.9, INT32_MIN},
      {2147483648.0, INT32_MIN},
      {std::numeric_limits<double>::quiet_NaN(), INT32_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(FPToInt(c.value), c.expected) << c.value;
  EXPECT_EQ(SingleToInt(-2.7f), -2);
  EXPECT_EQ(SingleToInt(3.0e10f), INT32_MIN);
  EXPECT_EQ(SingleToInt(std::numeric_limits<float>::quiet_NaN()), INT32_MIN);
  // A double holds any 32-bit integer exactly, so the comparison needs no tolerance.
  EXPECT_EQ(IntToFP(INT32_MIN), -2147483648.0);
}

// BuiltinTypeIndex values index this table, so moving an entry would give a type another type's
// descriptor. Short has its own entry at index 20, apart from Int16 at index 5.
TEST(BuiltinTypeTest, TableHasTheTwentyTwoTypesInOrder) {
  const char* const names[] = {"String",    "Integer", "UInt32",  "Int64",   "UInt64",   "Int16", "UInt16", "Int8",
                               "UInt8",     "Boolean", "Single",  "Double",  "Currency", "Form",  "Color",  "Ptr",
                               "WindowPtr", "OSType",  "CString", "PString", "Short",    "Class"};
  // Must be fatal, because the loop reads names[i] up to kBuiltinTypeCount.
  ASSERT_EQ(int(sizeof names / sizeof names[0]), int(kBuiltinTypeCount));
  for (int i = 0; i < kBuiltinTypeCount; ++i) {
    EXPECT_EQ(gBuiltinTypes[i].kind, kBuiltinTypeKind);
    EXPECT_STREQ(gBuiltinTypes[i].name, names[i]);
  }
  // These types have no text conversion, so toText has to be checked for null before it is called
  // on an arbitrary type.
  for (BuiltinTypeIndex inert : {kTypeInt64, kTypeDouble, kTypeCurrency, kTypeOSType, kTypeClass})
    EXPECT_EQ(BuiltinType(inert)->toText, nullptr) << BuiltinType(inert)->name;
}

// toText returns a record with a reference for the caller; Adopt takes that reference over, so it
// is released when text goes out of scope. The value must point to a variable of the type's own
// width, since the pointer carries no type.
std::string ToText(BuiltinTypeIndex type, const void* value) {
  string text = string::Adopt(BuiltinType(type)->toText(value));
  return text.CString();
}

TEST(BuiltinTypeTest, IntegerTypesPrintAndReadTheirOwnWidth) {
  int32_t integer = -42;
  uint32_t unsignedMax = 4294967295u;
  int16_t shortValue = -7;
  uint8_t byteValue = 200;
  // Printed as a plain decimal number: 0x00FF00 is 255 * 256 = 65280.
  uint32_t color = 0x00FF00;
  EXPECT_EQ(ToText(kTypeInteger, &integer), "-42");
  EXPECT_EQ(ToText(kTypeUInt32, &unsignedMax), "4294967295");
  EXPECT_EQ(ToText(kTypeInt16, &shortValue), "-7");
  EXPECT_EQ(ToText(kTypeUInt8, &byteValue), "200");
  EXPECT_EQ(ToText(kTypeColor, &color), "65280");

  // The largest unsigned 32-bit value, above the signed maximum of 2147483647, so reading it as a
  // signed number would not give it back.
  string text("4294967295");
  uint32_t readBack = 0;
  EXPECT_TRUE(BuiltinType(kTypeUInt32)->fromText(text.Storage(), &readBack));
  EXPECT_EQ(readBack, 4294967295u);

  // A 16-bit value is stored without touching the bytes after it.
  unsigned char guarded[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  string minusOne("-1");
  EXPECT_TRUE(BuiltinType(kTypeInt16)->fromText(minusOne.Storage(), guarded));
  // -1 is stored as two 0xFF bytes. Byte 1 shows that the full 16 bits were written, byte 2 that
  // the write stopped there.
  EXPECT_EQ(guarded[1], 0xFF);
  EXPECT_EQ(guarded[2], 0xAA);
}

TEST(BuiltinTypeTest, BooleanReadsTrueInAnyCaseAndEverythingElseAsFalse) {
  struct Case {
    const char* text;
    bool expected;
  };
  const Case cases[] = {{"True", true},   {"tRUE", true}, {"true", true}, {"False", false},
                        {"Truth", false}, {"", false},    {"1", false}};
  for (const Case& c : cases) {
    // Starts as the opposite of the expected result, so a conversion that leaves the variable
    // untouched fails the test.
    bool value = !c.expected;
    string text(c.text);
    // The conversion reports success for unrecognized text as well; such text is read as false,
    // not treated as an error.
    EXPECT_TRUE(BuiltinType(kTypeBoolean)->fromText(text.Storage(), &value)) << c.text;
    EXPECT_EQ(value, c.expected) << c.text;
  }
  bool yes = true;
  EXPECT_EQ(ToText(kTypeBoolean, &yes), "True");
}

// Text conversion of a string passes on the same record with one more reference instead of copying
// characters. The count goes 1, 2 after fromText, 3 after retain, back to 1 after two releases,
// then 2 and 1 around toText.
TEST(BuiltinTypeTest, StringConversionsShareTheRecord) {
  const BuiltinTypeDescriptor* type = BuiltinType(kTypeString);
  stringStorage* record = string("abc").ExtractStringStorage();
  stringStorage* out = nullptr;
  EXPECT_TRUE(type->fromText(record, &out));
  EXPECT_EQ(out, record);
  EXPECT_EQ(record->refCount, 2);
  type->retain(&out);
  EXPECT_EQ(record->refCount, 3);
  type->release(&out);
  // The second release works on the same variable, so the first one must have left the pointer in
  // place.
  type->release(&out);
  stringStorage* text = type->toText(&record);
  EXPECT_EQ(text, record);
  stringStorage::RemoveReference(text);
  EXPECT_EQ(record->refCount, 1);
  stringStorage::RemoveReference(record);
}

TEST(BuiltinTypeTest, SingleUsesTheNumberTexts) {
  // The conversions of Single rely on these two entries, which are found by name and may be absent
  // from the program; without both, the test is skipped rather than failed.
  if (!FindLinkedEntry("StringStrSingle").available || !FindLinkedEntry("StringVal").available)
    GTEST_SKIP() << "the number texts are not part of this program";
  float value = 0.5f;
  EXPECT_EQ(ToText(kTypeSingle, &value), "0.5");
  string text("2.25");
  float readBack = 0;
  EXPECT_TRUE(BuiltinType(kTypeSingle)->fromText(text.Storage(), &readBack));
  // 2.25 and 0.5 have exact binary forms, so exact comparison is sound here.
  EXPECT_EQ(readBack, 2.25f);
}

TEST(BuiltinTypeTest, SignatureArrayOfStringIsOneDimensional) {
  EXPECT_EQ(kStringArrayType.kind, kArrayTypeKind);
  // The element type is the table's own String descriptor, compared by address.
  EXPECT_EQ(kStringArrayType.elementType, BuiltinType(kTypeString));
  EXPECT_EQ(kStringArrayType.dimensions, 1);
}

}  // namespace
