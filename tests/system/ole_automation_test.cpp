// The automation classes: every entry binds to its own function, automation
// calls raise OLEException (1, the message) and answer their stated value, the
// operators work on the object itself when it holds nothing, an OLEParameter
// keeps its value and array with the right counts and array byte, and an
// OLEContainer without a pane creates nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/image/RelocTable.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "runtime/variants/Variant.h"
#include "support/RaiseCapture.h"
#include "system/OLEAutomation.h"
#include "system/OLEContainer.h"

namespace ole_automation_test {

// An entry name with the address of the function it has to resolve to.
struct BoundEntry {
  const char* name;
  void* code;
};

// The name and the address come from the same token, so a row cannot pair a name with another
// function. The variadic part swallows further columns, such as the answer kind in the raising
// list, so one macro fits lists of different widths.
#define VQ_TEST_ENTRY_ROW(entry, ...) {#entry, reinterpret_cast<void*>(&(entry))},
// The lists shared with the headers bring new entries in by themselves; an entry outside them
// needs its own row here.
const BoundEntry kEntries[] = {
    VQ_OLE_INERT_ENTRIES(VQ_TEST_ENTRY_ROW) VQ_OLE_RAISING_ENTRIES(VQ_TEST_ENTRY_ROW)
        VQ_OLE_OPERATOR_ENTRIES(VQ_TEST_ENTRY_ROW) VQ_OLE_CONTAINER_INERT_ENTRIES(VQ_TEST_ENTRY_ROW)
            VQ_TEST_ENTRY_ROW(OLEObjectOperatorConvert) VQ_TEST_ENTRY_ROW(OLEObjectOperatorCompare)
                VQ_TEST_ENTRY_ROW(OLEObjectOperatorNegate) VQ_TEST_ENTRY_ROW(OLEObjectOperatorNot)
                    VQ_TEST_ENTRY_ROW(OLEParameterValueGetter) VQ_TEST_ENTRY_ROW(OLEParameterValueSetter)
                        VQ_TEST_ENTRY_ROW(OLEParameterValueArraySetter) VQ_TEST_ENTRY_ROW(OLEParameterDestructor)
                            VQ_TEST_ENTRY_ROW(OLEContainerCreatePane) VQ_TEST_ENTRY_ROW(OLEContainerCreateObject)
                                VQ_TEST_ENTRY_ROW(OLEContainerDestroyObject)
                                    VQ_TEST_ENTRY_ROW(OLEContainerContentGetter)
                                        VQ_TEST_ENTRY_ROW(OLEContainerDestructor)};
#undef VQ_TEST_ENTRY_ROW

// What a raising entry returns after the exception: Nil is a null pointer, Array an empty array
// the caller owns, and Nothing means the return value is not examined.
enum class Answer { Nil, Nothing, Array };
struct RaisingEntry {
  const char* name;
  void* code;
  Answer answer;
};
// Expands the same raising list again, this time using its second column as the Answer value.
#define VQ_TEST_RAISING_ROW(entry, kind) {#entry, reinterpret_cast<void*>(&(entry)), Answer::kind},
const RaisingEntry kRaising[] = {VQ_OLE_RAISING_ENTRIES(VQ_TEST_RAISING_ROW)};
#undef VQ_TEST_RAISING_ROW

class OLEAutomation : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. The container class is not registered here but
  // in the one test that creates a container.
  static void SetUpTestSuite() {
    RegisterIntrinsicClass(GetOLEObjectDefinition());
    RegisterIntrinsicClass(GetOLEParameterDefinition());
  }
};

TEST_F(OLEAutomation, EveryEntryNameIsBoundToItsOwnFunction) {
  for (const BoundEntry& e : kEntries) {
    RelocEntry* entry = FindRelocEntry(string(e.name));
    ASSERT_NE(entry, nullptr) << e.name;
    // A name can be found and still lead to a placeholder, so a non-null entry alone proves
    // nothing. Comparing the code address afterwards also catches two names bound to each other's
    // functions.
    EXPECT_FALSE(IsPlaceholderEntry(entry)) << e.name;
    EXPECT_EQ(entry->code, e.code) << e.name;
  }
}

TEST_F(OLEAutomation, AnObjectMadeWithAnyProgramIdentifierRaisesOnEveryAutomationCall) {
  RuntimeObject* object = ObjectDefinition::NewInstance(GetOLEObjectDefinition());
  string programID("Word.Application");
  RaiseCapture raised;
  // Creating the object raises nothing, whatever the identifier; the exception comes only from the
  // automation calls that follow.
  OLEObjectProgramIDConstructor();
  reinterpret_cast<void (*)(RuntimeObject*, stringStorage*, int32_t)>(&OLEObjectNewInstanceConstructor)(
      object, programID.Storage(), 1);
  EXPECT_EQ(raised.count(), 0u);
  using Call = void* (*)(RuntimeObject*, stringStorage*, void*, void*);
  for (const RaisingEntry& e : kRaising) {
    // Cleared on each round, so that the count of 1 belongs to this entry alone.
    raised.clear();
    // One common signature serves the whole table, so the returned pointer means something only
    // where the row's kind says so.
    void* answer = reinterpret_cast<Call>(e.code)(object, programID.Storage(), nullptr, nullptr);
    ASSERT_EQ(raised.count(), 1u) << e.name;
    EXPECT_EQ(raised.raised()[0].className, "OLEException") << e.name;
    EXPECT_EQ(raised.raised()[0].message, "OLE not supported on this platform.") << e.name;
    EXPECT_EQ(raised.raised()[0].errorNumber, 1) << e.name;
    if (e.answer == Answer::Nil) EXPECT_EQ(answer, nullptr) << e.name;
    if (e.answer == Answer::Array) {
      // The empty array has upper bound -1. It arrives with a reference for the caller, hence the
      // unlock.
      auto* array = static_cast<RuntimeArray*>(answer);
      ASSERT_NE(array, nullptr) << e.name;
      EXPECT_EQ(RuntimeUBound(array), -1) << e.name;
      RuntimeUnlockArray(array);
    }
  }
  EXPECT_EQ(OLEObjectTypeName(), 0);
  RuntimeUnlockObject(object);
}

TEST_F(OLEAutomation, AnObjectHoldingNothingConvertsAndComparesAsItself) {
  RuntimeObject* object = ObjectDefinition::NewInstance(GetOLEObjectDefinition());
  int32_t references = object->refCount;
  // Conversion returns the same object with one more reference, not a copy, so the result is
  // unlocked separately from the original.
  RuntimeObject* converted = OLEObjectOperatorConvert(object);
  EXPECT_EQ(converted, object);
  EXPECT_EQ(object->refCount, references + 1);
  RuntimeUnlockObject(converted);
  EXPECT_EQ(OLEObjectOperatorCompare(object, object), 0);
  EXPECT_EQ(OLEObjectOperatorConvert(nullptr), nullptr);
  RuntimeUnlockObject(object);
}

TEST_F(OLEAutomation, AParameterKeepsItsValueAndArrayAndTellsWhichOneToPass) {
  RuntimeObject* parameter = ObjectDefinition::NewInstance(GetOLEParameterDefinition());
  auto* p = reinterpret_cast<OLEParameterRecord*>(parameter);
  RuntimeObject* value = Int32ToVariant(42);
  RuntimeArray* grid = CreateArray(2, kArrayObject, 1, 2);
  OLEParameterValueSetter(parameter, value);
  // Two holders: the test, from creating the variant, and the parameter.
  EXPECT_EQ(value->refCount, 2);
  OLEParameterValueArraySetter(parameter, grid);
  EXPECT_EQ(p->isArray, 1);
  EXPECT_EQ(p->array, grid);
  EXPECT_EQ(grid->refCount, 2);
  // The getter adds a reference for its caller, taking the count from 2 to 3 until the unlock
  // below. It still returns the value while the array byte is set.
  RuntimeObject* read = OLEParameterValueGetter(parameter);
  EXPECT_EQ(read, value);
  EXPECT_EQ(value->refCount, 3);
  RuntimeUnlockObject(read);
  // A later Value clears the array byte and replaces the value; the array stays held.
  RuntimeObject* other = Int32ToVariant(7);
  OLEParameterValueSetter(parameter, other);
  EXPECT_EQ(p->isArray, 0);
  // The parameter released the old value when it was replaced, which leaves only the test's own
  // reference.
  EXPECT_EQ(value->refCount, 1);
  EXPECT_EQ(grid->refCount, 2);
  // Nothing is read through nil.
  OLEParameterValueSetter(nullptr, value);
  OLEParameterValueArraySetter(nullptr, grid);
  EXPECT_EQ(OLEParameterValueGetter(nullptr), nullptr);
  // Destroying the parameter releases both things it still holds: the array and the latest value
  // each go from 2 to 1. The array's count would also be too high here if the call on nil had
  // taken a reference.
  RuntimeUnlockObject(parameter);
  EXPECT_EQ(grid->refCount, 1);
  EXPECT_EQ(other->refCount, 1);
  RuntimeUnlockArray(grid);
  RuntimeUnlockObject(other);
  RuntimeUnlockObject(value);
}

TEST_F(OLEAutomation, AContainerWithoutAPaneCreatesNothingAndHasNoContent) {
  RegisterIntrinsicClass(GetOLEContainerDefinition());
  RuntimeObject* container = ObjectDefinition::NewInstance(GetOLEContainerDefinition());
  string programID("Shell.Explorer");
  // An identifier is set so that the 0 from OLEContainerCreateObject cannot be put down to an
  // empty one.
  stringSetter(container, int32_t(offsetof(OLEContainerObject, programID)), programID.Storage());
  EXPECT_EQ(OLEContainerCreateObject(container, 1), 0);
  EXPECT_EQ(OLEContainerContentGetter(container, 0), nullptr);
  // Destroying is also called when nothing was created, and must leave the container fit to be
  // unlocked.
  OLEContainerDestroyObject(container);
  EXPECT_EQ(OLEContainerCreateObject(nullptr, 1), 0);
  EXPECT_EQ(OLEContainerContentGetter(nullptr, 0), nullptr);
  RuntimeUnlockObject(container);
}

}  // namespace ole_automation_test
