// The plug-in resource record: the file name is checked before it becomes part
// of a path, and the library is what follows it.
#include <gtest/gtest.h>

#include <string>

#include "plugins/loading/PluginResource.h"

namespace plugin_resource_test {

std::string Record(int lengthByte, const std::string& rest) { return std::string(1, char(lengthByte)) + rest; }

TEST(PluginResource, ChecksTheFileNameOnATable) {
  const std::string name127(127, 'n');
  struct {
    std::string record;
    bool accepted;
    std::string name;
    std::string library;
  } cases[] = {
      {Record(6, "lib.soELF"), true, "lib.so", "ELF"},
      {Record(6, "lib.so"), true, "lib.so", ""},
      {Record(127, name127 + "L"), true, name127, "L"},
      {Record(4, "../xELF"), false, "", ""},
      {Record(3, "a/bELF"), false, "", ""},
      {Record(1, ".ELF"), false, "", ""},
      {Record(2, "..ELF"), false, "", ""},
      {Record(0, "ELF"), false, "", ""},
      {Record(9, "short"), false, "", ""},       // the name runs past the record
      {Record(128, std::string(200, 'n')), false, "", ""},  // a negative length
      {Record(3, std::string("a\0b", 3)), false, "", ""},
      {"", false, "", ""},
  };
  for (const auto& c : cases) {
    PluginResourceRecord record;
    std::string error;
    bool accepted = ReadPluginResource(c.record.data(), c.record.size(), record, error);
    EXPECT_EQ(accepted, c.accepted) << c.record.substr(0, 20);
    if (!accepted) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(record.fileName, c.name);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.library), record.librarySize), c.library);
  }
}

}  // namespace plugin_resource_test
