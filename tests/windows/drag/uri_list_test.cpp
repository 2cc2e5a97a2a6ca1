// Dropped URI lists: file URLs become paths, other texts stay text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TurkishLocale.h"
#include "windows/drag/UriList.h"

namespace {

using Paths = std::vector<std::string>;

TEST(ParseFileUriList, FileUrlsBecomePaths) {
  const struct {
    const char* description;
    std::string text;
    bool files;
    Paths paths;
  } cases[] = {
      {"escaped space", "file:///tmp/a%20b", true, {"/tmp/a b"}},
      {"long path, escapes at both ends", "file:///%41bove/My%20Documents/plans%2", true,
       {"/Above/My Documents/plans%2"}},
      {"one slash", "file:/tmp/x", true, {"/tmp/x"}},
      {"the local host", "file://localhost/tmp/x\r\nFILE://LocalHost/y", true, {"/tmp/x", "/y"}},
      {"a host that only begins like it", "file://localhostname/tmp/x", true, {"/localhostname/tmp/x"}},
      {"three files in order", "file:///a\r\nfile:///b\r\nfile:///c\r\n", true, {"/a", "/b", "/c"}},
      {"scheme without case", "FILE:///Up", true, {"/Up"}},
      {"empty lines skipped", "file:///a\r\n\r\n\r\nfile:///b", true, {"/a", "/b"}},
      {"zero byte skipped", std::string("file:///a%00b\r\nfile:///c"), true, {"/c"}},
      {"empty path skipped", "file:\r\nfile:///d", true, {"/d"}},
      {"comments skipped", "# from a file manager\r\nfile:///a\r\n#file:///not\r\nfile:///b", true, {"/a", "/b"}},
      {"lines of other schemes name no file", "file:///a\r\nhttp://host/x\r\nrelative/name\r\nfile:///b", true,
       {"/a", "/b"}},
      {"lines ended by LF alone", "file:///a\nfile:///b\n", true, {"/a", "/b"}},
      {"only comments is text", "# nothing\r\n", false, {}},
      {"other scheme is text", "http://host/x", false, {}},
      {"other scheme first is text", "http://host/x\r\nfile:///a", false, {}},
      {"short text is text", "file", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    // Empty for each case, so a text result must also leave it without paths.
    Paths paths;
    EXPECT_EQ(c.files, ParseFileUriList(c.text, &paths));
    EXPECT_EQ(c.paths, paths);
  }
  // The scheme is an ASCII word under a Turkish locale too.
  ScopedTurkishLocale turkish;
  Paths paths;
  EXPECT_TRUE(ParseFileUriList("FILE:///Up\r\nFile:///In", &paths));
  EXPECT_EQ(paths, (Paths{"/Up", "/In"}));
}

// A percent sign without two hex digits after it is copied, and decoding goes on at the very next
// character. In "%%41" the first sign therefore stays and the second starts an escape, which gives
// "%A".
TEST(DecodePercentEscapes, TwoHexDigitsMakeAByte) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"a%20b", "a b"},     {"%41%4a%4A", "AJJ"}, {"100%", "100%"}, {"%4", "%4"},
      {"%zz%2", "%zz%2"},   {"%%41", "%A"},       {"", ""},
      {"%FF%c3%A9/%7e", "\xFF\xC3\xA9/~"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.out, DecodePercentEscapes(c.in)) << c.in;
}

}  // namespace
