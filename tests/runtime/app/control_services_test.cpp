// Small services the controls use of the run time: the hexadecimal text of a
// 32-bit value, direct reads of a String array's elements, appending to an
// array, and the current event's time and kind outside event handling.
#include <gtest/gtest.h>

#include "runtime/app/CurrentEvent.h"
#include "runtime/arrays/RuntimeArray.h"
#include "runtime/strings/StringStorage.h"
#include "runtime/text/DigitStrings.h"

namespace control_services_test {

TEST(ControlServices, HexOfA32BitValue) {
  const struct {
    int32_t value;
    const char* text;
  } cases[] = {{-1, "FFFFFFFF"}, {0, "0"}, {255, "FF"}, {int32_t(0x80000000u), "80000000"}, {0x1234abcd, "1234ABCD"}};
  for (const auto& c : cases) {
    stringStorage* s = RuntimeHex(c.value);
    EXPECT_STREQ(stringStorage::CString(s), c.text);
    stringStorage::RemoveReference(s);
  }
}

TEST(ControlServices, StringArrayAppendedToAndReadDirectly) {
  RuntimeArray* array = CreateArray(1, kArrayString, -1);
  string a("first"), b("second");
  ArrayAppendElement(array, a.Storage());
  ArrayAppendElement(array, b.Storage());
  EXPECT_EQ(RuntimeUBound(array), 1);
  stringStorage* read = RuntimeDirectReadStringArray(array, 1);
  EXPECT_EQ(read, b.Storage());
  EXPECT_EQ(b.Storage()->refCount, 3) << "ours, the array's and the read's";
  stringStorage::RemoveReference(read);
  stringStorage* first = RuntimeDirectReadStringArray(array, 0);
  EXPECT_STREQ(stringStorage::CString(first), "first");
  stringStorage::RemoveReference(first);
  RuntimeUnlockArray(array);
  EXPECT_EQ(b.Storage()->refCount, 1);
}

TEST(ControlServices, NoCurrentEventOutsideEventHandling) {
  EXPECT_EQ(IsCMMClick(), 0);
  EXPECT_EQ(GetCurrentEventTicks(), 0);
}

}  // namespace control_services_test
