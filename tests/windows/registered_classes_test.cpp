// Every registered built-in class with the property-table and event-table index
// of each of its members, printed for comparison with the classes' published
// tables, and checked against the classes the converter builds: compiled code
// addresses properties and events by these numbers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/objects/IntrinsicClassRegistry.h"
#include "runtime/objects/ObjectDefinition.h"
#include "windows/Windows.h"
#include "windows/clipboard/ClipboardClass.h"
#include "windows/drag/DragItem.h"

namespace {

std::string ClassText(const string& s) { return s.CString(); }
std::string ClassText(stringStorage* s) { return stringStorage::CString(s); }

std::vector<ObjectDefinition*> RegisteredClasses() {
  std::vector<ObjectDefinition*> all;
  ForEachIntrinsicClass([](ObjectDefinition* d, void* v) { static_cast<std::vector<ObjectDefinition*>*>(v)->push_back(d); },
                        &all);
  return all;
}

// The lines of one class: its own properties and events with their indexes.
void PrintClass(ObjectDefinition* d) {
  std::printf("%s%s%s\n", ClassText(d->className).c_str(), d->super ? " : " : "",
              d->super ? ClassText(d->super->className).c_str() : "");
  for (const InstanceVariable* p = d->instanceVariables; p; p = p->next)
    std::printf("  property %d %s%s\n", p->mPropertyTableIndex, ClassText(p->name).c_str(),
                p->setter || !p->getter ? "" : " (read-only)");
  for (const ObjectHook* h = d->hooks; h; h = h->next) std::printf("  event %d %s\n", h->eventIndex, ClassText(h->name).c_str());
}

TEST(RegisteredClassesTest, IndexesOfEveryRegisteredClass) {
  // The classes the start-up order names by weak reference are part of this program.
  ASSERT_NE(GetClipboardDefinition(), nullptr);
  ASSERT_NE(GetDragItemDefinition(), nullptr);
  InitIntrinsicClasses();
  RegisterControlClasses();
  std::vector<ObjectDefinition*> classes = RegisteredClasses();
  std::vector<std::string> names;
  for (ObjectDefinition* d : classes) {
    SCOPED_TRACE(ClassText(d->className));
    names.push_back(ClassText(d->className));
    RuntimeClass* cls = ObjectDefinition::GetRuntimeClass(d);
    ASSERT_NE(cls, nullptr);
    PrintClass(d);
    // Own properties follow the super's, placeholders included, in table order.
    int32_t property = cls->super ? cls->super->propertyCount : 0;
    for (const InstanceVariable* p = d->instanceVariables; p; p = p->next) {
      if (p->kind == kNotInPropertyTable) continue;
      ASSERT_EQ(p->mPropertyTableIndex, property);
      ASSERT_LT(property, cls->propertyCount);
      EXPECT_EQ(ClassText(cls->properties[property].name).rfind(ClassText(p->name) + "%", 0), 0u);
      ++property;
    }
    EXPECT_EQ(property, cls->propertyCount);
    // Own events follow every ancestor's, and the class's table names them there.
    int32_t event = cls->super ? cls->super->eventCount : 0;
    for (const ObjectHook* h = d->hooks; h; h = h->next, ++event) {
      ASSERT_EQ(h->eventIndex, event);
      ASSERT_LT(event, cls->eventCount);
      EXPECT_EQ(ClassText(cls->eventTable[event].name), ClassText(h->name));
    }
    EXPECT_EQ(event, cls->eventCount);
  }
  // The control-related classes come after the start-up classes, in their order.
  auto position = [&](const char* name) {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return int(i);
    return -1;
  };
  EXPECT_GE(position("Application"), 0);
  EXPECT_GT(position("DragItem"), position("Clipboard"));
  EXPECT_GT(position("Application"), position("DragItem"));
  EXPECT_GE(position("Clipboard"), 0);
  EXPECT_GT(position("Object"), position("Application"));
  EXPECT_GT(position("Timer"), position("Object"));
  EXPECT_GT(position("Picture"), position("Timer"));
  EXPECT_GT(position("Graphics"), position("Picture"));
  EXPECT_GT(position("TrayItem"), position("Graphics"));
  EXPECT_EQ(position("StyledTextPrinter"), position("Sound") + 1);
  EXPECT_GT(position("MouseCursor"), position("StyledTextPrinter"));
}

}  // namespace
