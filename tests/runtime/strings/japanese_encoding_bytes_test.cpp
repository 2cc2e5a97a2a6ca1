// Japanese text in its two common byte encodings, pinned with the bytes the
// standards give for 日本, in both directions.
#include <gtest/gtest.h>

#include <string>

#include "runtime/strings/StringStorage.h"
#include "runtime/strings/TextEncodingUtil.h"

namespace {

struct JapaneseCase {
  const char* what;
  uint32_t encoding;
  std::string bytes;  // 日本 in that encoding
};

const std::string kNihonUTF8 = "\xE6\x97\xA5\xE6\x9C\xAC";

TEST(JapaneseEncodings, NihonInShiftJISAndEUCJP) {
  const JapaneseCase cases[] = {
      {"Shift-JIS", 0x0A01, "\x93\xFA\x96\x7B"},
      {"EUC-JP", 0x0920, "\xC6\xFC\xCB\xDC"},
  };
  for (const JapaneseCase& c : cases) {
    string there = string::Adopt(
        ConvertTextUnix(string(kNihonUTF8.data(), uint32_t(kNihonUTF8.size()), kEncodingUTF8).Storage(),
                        kEncodingUTF8, c.encoding));
    EXPECT_EQ(std::string(there.CString(), size_t(there.Length())), c.bytes) << c.what;
    string back = string::Adopt(
        ConvertTextUnix(string(c.bytes.data(), uint32_t(c.bytes.size()), c.encoding).Storage(), c.encoding,
                        kEncodingUTF8));
    EXPECT_EQ(std::string(back.CString(), size_t(back.Length())), kNihonUTF8) << c.what;
  }
}

}  // namespace
