// The inert event and resource-fork classes: every entry of their tables binds
// to its own function (no placeholder) and answers its neutral value whatever
// it is given, nil included; an AppleEvent keeps its Timeout; the application
// hands out a new ResourceFork on each read.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "files/items/ResourceFork.h"
#include "runtime/app/ApplicationObject.h"
#include "runtime/image/RelocTable.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "runtime/objects/RuntimeObject.h"
#include "support/AlertCapture.h"
#include "support/RaiseCapture.h"
#include "system/AppleEventClasses.h"

namespace apple_event_classes_test {

// Checks the inert entry points from two sides: that looking up a name leads to the listed
// function, and that calling it gives nothing, zero or 0.0 without raising. Both tests run over
// one table generated from the entry macros, so an entry added there is covered without a change
// here. The remaining tests walk the properties of an AppleEvent and read the application's
// ResourceFork. The classes are registered once, before the first test runs.
enum class Answer { Nothing, Zero, Real };

// The answer selects the function type for the call, because a double may be returned in another
// register than a word.
struct InertEntry {
  const char* name;
  void* code;
  Answer answer;
};

// Name and address come from the same token, so a row cannot pair a name with another function.
#define VQ_TEST_INERT_ROW(entry, kind) {#entry, reinterpret_cast<void*>(&(entry)), Answer::kind},
const InertEntry kEntries[] = {VQ_APPLE_EVENT_ENTRIES(VQ_TEST_INERT_ROW) VQ_RESOURCE_FORK_ENTRIES(VQ_TEST_INERT_ROW)};
#undef VQ_TEST_INERT_ROW

using WordCall = intptr_t (*)(RuntimeObject*, intptr_t, intptr_t, intptr_t, intptr_t);
using RealCall = double (*)(RuntimeObject*, intptr_t, intptr_t, intptr_t, intptr_t);

class AppleEventClasses : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterAppleEventClasses();
    RegisterIntrinsicClass(GetResourceForkDefinition());
  }
};

TEST_F(AppleEventClasses, EveryEntryNameIsBoundToItsOwnFunction) {
  for (const InertEntry& e : kEntries) {
    RelocEntry* entry = FindRelocEntry(string(e.name));
    // Stops the test at a missing entry, since the checks below dereference it; the others let the
    // loop go on.
    ASSERT_NE(entry, nullptr) << e.name;
    EXPECT_FALSE(IsPlaceholderEntry(entry)) << e.name;
    EXPECT_EQ(entry->code, e.code) << e.name;
  }
}

TEST_F(AppleEventClasses, EveryEntryAnswersNeutrallyAndRaisesNothingWhateverItIsGiven) {
  RuntimeObject* event = ObjectDefinition::NewInstance(GetAppleEventDefinition());
  string keyword("----");
  // A live string is passed without adding a reference, so that the count shows whether an entry
  // kept or released it.
  const intptr_t word = reinterpret_cast<intptr_t>(keyword.Storage());
  RaiseCapture raised;
  AlertCapture alerts;
  for (RuntimeObject* receiver : {event, static_cast<RuntimeObject*>(nullptr)}) {
    for (const InertEntry& e : kEntries) {
      switch (e.answer) {
        case Answer::Zero:
          // Passes five words whatever the entry declares, which counts on a calling convention
          // that lets a function ignore surplus arguments.
          EXPECT_EQ(reinterpret_cast<WordCall>(e.code)(receiver, word, 7, word, -1), 0) << e.name;
          break;
        case Answer::Real:
          EXPECT_EQ(reinterpret_cast<RealCall>(e.code)(receiver, word, 7, word, -1), 0.0) << e.name;
          break;
        case Answer::Nothing:
          reinterpret_cast<WordCall>(e.code)(receiver, word, 7, word, -1);
          break;
      }
    }
  }
  EXPECT_EQ(raised.count(), 0u);
  EXPECT_TRUE(alerts.reports().empty());
  // Only keyword itself still holds the string after both passes, with the event and with nil as
  // receiver.
  EXPECT_EQ(keyword.Storage()->refCount, 1);
  RuntimeUnlockObject(event);
}

// The value each property reads after an assignment: only Timeout keeps one.
TEST_F(AppleEventClasses, AnAppleEventKeepsItsTimeoutAndReadsEveryOtherPropertyBackNeutral) {
  RuntimeObject* event = ObjectDefinition::NewInstance(GetAppleEventDefinition());
  int32_t properties = 0;
  for (InstanceVariable* p = GetAppleEventDefinition()->instanceVariables; p; p = p->next, ++properties) {
    // A property without a setter is only read. The others all get 30, so a value kept by mistake
    // would show up as something other than 0.
    if (p->setter) reinterpret_cast<void (*)(RuntimeObject*, int32_t, intptr_t)>(p->setter)(event, p->parameter, 30);
    std::string name = stringStorage::CString(p->name.Storage());
    if (name == "ReplySingle" || name == "ReplyDouble") {
      EXPECT_EQ(reinterpret_cast<double (*)(RuntimeObject*, int32_t)>(p->getter)(event, p->parameter), 0.0);
      continue;
    }
    intptr_t value = reinterpret_cast<intptr_t (*)(RuntimeObject*, int32_t)>(p->getter)(event, p->parameter);
    EXPECT_EQ(value, name == "Timeout" ? 30 : 0) << name;
  }
  // Also keeps the test from passing on an empty or shortened property list.
  EXPECT_EQ(properties, 14);
  RuntimeUnlockObject(event);
}

TEST_F(AppleEventClasses, TheApplicationHandsOutANewInertResourceForkOnEachRead) {
  RuntimeObject* app = ObjectDefinition::NewInstance(GetApplicationDefinition());
  RuntimeObject* first = appResourceForkGetter(app, 0);
  RuntimeObject* second = appResourceForkGetter(app, 0);
  ASSERT_NE(first, nullptr);
  // Both forks are still held, so different addresses mean two objects; a released one could have
  // had its address reused.
  EXPECT_NE(first, second);
  EXPECT_EQ(stringStorage::CString(first->classPtr->name), std::string("ResourceFork"));
  EXPECT_EQ(reinterpret_cast<WordCall>(&resourceForkTypeCount)(first, 0, 0, 0, 0), 0);
  RuntimeUnlockObject(second);
  RuntimeUnlockObject(first);
  RuntimeUnlockObject(app);

  // Created only now, so that it records just the alert of the nil call below.
  AlertCapture alerts;
  EXPECT_EQ(appResourceForkGetter(nullptr, 0), nullptr);
  EXPECT_EQ(alerts.conditions(), std::vector<std::string>{"app"});
}

}  // namespace apple_event_classes_test
