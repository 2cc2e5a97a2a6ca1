// Properties read by name the way a plug-in reads them in a loop: the last name
// found answers the next read only for the very same text.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "plugins/callbacks/PluginProperties.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

namespace plugin_properties_test {

constexpr int32_t kFirstField = int32_t(sizeof(RuntimeObject));

// Span, Spans, Spacing and Spacings: Int32 fields holding 1 to 4. Made once:
// the callbacks' caches key on the class.
RuntimeClass* SpansClass() {
  static RuntimeClass* spans = [] {
    RuntimeClass* cls = RuntimeNewClass(nullptr, 0, 0, 0, 0, 4);
    cls->name = string("Spans").ExtractStringStorage();
    cls->instanceSize = kFirstField + 16;
    void* marker = reinterpret_cast<void*>(1);
    const char* names[] = {"Span%i4%", "Spans%i4%", "Spacing%i4%", "Spacings%i4%"};
    for (int i = 0; i < 4; ++i)
      cls->properties[i] = {string(names[i]).ExtractStringStorage(), kFirstField + 4 * i, marker, marker};
    return RuntimeRegisterClass(cls);
  }();
  return spans;
}

// The last name read is compared with the next text several bytes at a time:
// a text one letter short of it or past it, on either side of the end of a
// group of four, reads its own property or none, never the last one's; and a
// text whose terminator is the last byte before an unreadable page is read
// without a fault, after a long name as after a short one.
TEST(PluginProperties, LastNameAnswersOnlyItsWholeText) {
  RuntimeObject* object = RuntimeNewObject(SpansClass());
  for (int i = 0; i < 4; ++i) intSetter(object, kFirstField + 4 * i, i + 1);
  const struct {
    const char* text;
    int32_t value;  // 0: not found
  } steps[] = {
      {"Span", 1},     {"Spans", 2},   {"Span", 1},     {"Spa", 0},       {"Span", 1},
      {"Spacings", 4}, {"Spacing", 3}, {"Spacings", 4}, {"Spacingsx", 0}, {"Spacings", 4},
      {"SPACINGS", 4}, {"Spacings", 4}, {"Spacings", 4},
  };
  char buffer[16];
  for (const auto& step : steps) {
    snprintf(buffer, sizeof buffer, "%s", step.text);
    int32_t value = -1;
    EXPECT_EQ(VORNGetPropValueInt(object, buffer, &value), step.value != 0) << step.text;
    EXPECT_EQ(value, step.value ? step.value : -1) << step.text;
  }

  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  char* pages = static_cast<char*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(pages, MAP_FAILED);
  ASSERT_EQ(mprotect(pages + page, page, PROT_NONE), 0);
  // Texts read twice in a row: the second read compares with the name the first left.
  const struct {
    const char* text;
    int32_t value;
  } kReads[] = {{"Spacings", 4}, {"Span", 1}, {"Span", 1}, {"Spacing", 3}, {"Spacing", 3}, {"Spacings", 4}};
  for (const auto& step : kReads) {
    char* atEnd = pages + page - strlen(step.text) - 1;
    strcpy(atEnd, step.text);
    int32_t value = -1;
    EXPECT_EQ(VORNGetPropValueInt(object, atEnd, &value), 1) << step.text;
    EXPECT_EQ(value, step.value) << step.text;
  }
  munmap(pages, 2 * page);

  // Texts in blocks of their own size: the bytes of a group past the terminator
  // lie outside the block, which the address checker must let pass.
  for (const auto& step : kReads) {
    std::unique_ptr<char[]> exact(new char[strlen(step.text) + 1]);
    strcpy(exact.get(), step.text);
    int32_t value = -1;
    EXPECT_EQ(VORNGetPropValueInt(object, exact.get(), &value), 1) << step.text;
    EXPECT_EQ(value, step.value) << step.text;
  }
  RuntimeUnlockObject(object);
}

}  // namespace plugin_properties_test
