// Mnemonic captions.
#include <gtest/gtest.h>

#include "windows/LabelText.h"

namespace {

// Markers are read from the left: in "&&&" the first two make a literal "&" and the last becomes
// "_". An underscore already in the text is doubled so that GTK shows it.
TEST(ToMnemonicText, MarkersBecomeGtkMnemonics) {
  const struct {
    string in;
    const char* out;
  } cases[] = {
      {string("&File && Edit_1"), "_File & Edit__1"},
      {string("Plain"), "Plain"},
      {string("trailing&"), "trailing_"},
      {string("&&&"), "&_"},
      {string(), ""},
      {string("caf\xE9 &e", 7, 0x0201 /* ISO Latin 1 */), "caf\xC3\xA9 _e"},
  };
  for (const auto& c : cases) {
    string out = ToMnemonicText(c.in);
    EXPECT_STREQ(c.out, out.CString()) << c.in.CString();
    // The encoding is checked only when there is text.
    if (!out.IsEmpty()) {
      EXPECT_EQ(kEncodingUTF8, out.Encoding());
    }
  }
}

}  // namespace
