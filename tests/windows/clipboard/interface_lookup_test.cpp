// Instance tests of built-in classes, the lookup of interface methods by name,
// and the line ends of text put on the clipboard.
#include <gtest/gtest.h>

#include "runtime/app/ApplicationObject.h"
#include "runtime/variants/Variant.h"
#include "windows/clipboard/ClipboardClass.h"
#include "windows/clipboard/ClipboardText.h"
#include "windows/drag/DragItem.h"

namespace {

// Builds small runtime classes by hand and asks the lookup functions about objects made from them.
// SubclassOf derives a class from a built-in definition, and the method lookup test then fills
// that class's interface table itself. EofCode and ReadCode are never called: their addresses are
// the answers a lookup must return. The clipboard test stands apart and compares only text.
void EofCode() {}
void ReadCode() {}

// A subclass of the definition's class with no members of its own.
RuntimeClass* SubclassOf(ObjectDefinition* definition, int32_t interfaceCount) {
  RuntimeClass* base = ObjectDefinition::GetRuntimeClass(definition);
  RuntimeClass* cls = RuntimeNewClass(base, base->methodCount, interfaceCount, base->eventCount,
                                      base->namedMethodCount, base->propertyCount);
  // RuntimeNewClass is not given a size, and an instance needs room for the fields of the base.
  cls->instanceSize = base->instanceSize;
  return cls;
}

TEST(ObjectIsInstanceOf, NilIsNoInstanceAndSubclassesAre) {
  RuntimeObject* sub = RuntimeNewObject(SubclassOf(GetDragItemDefinition(), 0));
  // Both functions share one signature and must give the same answers, so one loop checks them.
  bool (*const tests[])(RuntimeObject*, ObjectDefinition*) = {ObjectIsInstanceOf, ObjectIsA};
  for (auto test : tests) {
    EXPECT_FALSE(test(nullptr, GetDragItemDefinition()));
    EXPECT_TRUE(test(sub, GetDragItemDefinition()));
    EXPECT_FALSE(test(sub, GetClipboardDefinition()));
  }
  RuntimeUnlockObject(sub);
}

TEST(FindInterfaceMethod, FindsTheImplementationByNameWithoutCase) {
  RuntimeClass* cls = SubclassOf(GetClipboardDefinition(), 1);
  // Static because the class keeps a pointer to this table and is not freed at the end of the
  // test.
  static MethodEntry methods[2];
  string eof("Readable.EOF%b%"), read("Readable.Read%s%i");
  methods[0] = {reinterpret_cast<void*>(&EofCode), eof.Storage()};
  methods[1] = {reinterpret_cast<void*>(&ReadCode), read.Storage()};
  // The 2 is the number of entries in methods and bounds the search.
  cls->Interfaces()[0] = {ObjectDefinition::GetRuntimeClass(GetReadableDefinition()), 2, methods};
  cls->interfaceCount = 1;
  RuntimeObject* object = RuntimeNewObject(cls);
  const struct {
    const char* name;
    void* code;
  } cases[] = {{"eof", reinterpret_cast<void*>(&EofCode)},
               {"READ", reinterpret_cast<void*>(&ReadCode)},
               {"Readable", nullptr},
               {"ReadAll", nullptr},
               {"", nullptr}};
  // The name is compared with the part between the dot and the first '%': "eof" matches
  // "Readable.EOF%b%", while "Readable" is only the interface part and "ReadAll" is longer than
  // "Read".
  for (const auto& c : cases) EXPECT_EQ(c.code, FindInterfaceMethod(object, GetReadableDefinition(), string(c.name))) << c.name;
  // A class without the interface and a nil object answer 0.
  RuntimeObject* plain = ObjectDefinition::NewInstance(GetClipboardDefinition());
  EXPECT_EQ(nullptr, FindInterfaceMethod(plain, GetReadableDefinition(), string("eof")));
  EXPECT_EQ(nullptr, FindInterfaceMethod(nullptr, GetReadableDefinition(), string("eof")));
  RuntimeUnlockObject(plain);
  RuntimeUnlockObject(object);
}

// A CR directly followed by LF counts as one line end, and any other CR as one of its own. So
// "A\r\n\r\nB" has two line ends, and "A\n\rB" also has two because LF then CR is not a pair.
TEST(ClipboardLineEnds, CarriageReturnsBecomeLineFeedsAndBlankLinesStay) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"A\r\nB", "A\nB"}, {"A\n\nB", "A\n\nB"}, {"A\r\rB", "A\n\nB"}, {"A\r\n\r\nB", "A\n\nB"},
      {"A\n\n\nB", "A\n\n\nB"}, {"\r", "\n"}, {"A\n\rB", "A\n\nB"}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.out, ClipboardLineEnds(string(c.in)).CString()) << c.in;
}

}  // namespace
