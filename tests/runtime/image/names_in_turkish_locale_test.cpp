// Names that differ only in case are one name whatever the user's locale: under
// a Turkish locale the C library keeps "I" and "i" apart, the runtime does not.
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/image/ImageLoader.h"
#include "runtime/image/RelocTable.h"
#include "runtime/strings/UStr.h"
#include "runtime/support/StringMap.h"
#include "runtime/text/NumberFormat.h"
#include "support/AlertCapture.h"
#include "support/TurkishLocale.h"

namespace {

// The Turkish character locale for each test.
class TurkishLocale : public ::testing::Test {
 private:
  ScopedTurkishLocale m_locale;
};

TEST_F(TurkishLocale, ComparisonsFoldAsciiLetters) {
  EXPECT_EQ(ustrcmpi("RuntimeInit", "RUNTIMEINIT"), 0);
  EXPECT_EQ(ustrcmpi("runtimeinit", "RuntimeInit"), 0);
  EXPECT_EQ(ustrcmpi("RuntimeInit", 11, "RUNTIMEINIT", 11), 0);
  EXPECT_LT(ustrcmpi("Ia", "ib"), 0);  // letters still order after folding
  EXPECT_EQ(string("Isim").Compare(string("ISIM")), 0);
}

// Names and keywords of formats fold ASCII letters only, whatever the locale.
TEST_F(TurkishLocale, NamesFoldAsciiLettersOnly) {
  EXPECT_EQ(ustrcasecmpASCII("ISIM", "isim"), 0);
  EXPECT_EQ(ustrncasecmpASCII("INSERT key", "insert", 6), 0);
  EXPECT_LT(ustrcasecmpASCII("id", "IE"), 0);
  EXPECT_NE(ustrcasecmpASCII("\xC4\xB0", "\xC4\xB1"), 0);  // dotted and dotless capital I stay apart
  const string section = SelectFormatSection(1, string("SCIENTIFIC"));
  EXPECT_EQ(std::string(section.CString(), size_t(section.Length())), "-#.000000E+");
}

TEST_F(TurkishLocale, StringMapAndEntryPointLookup) {
  StringMap<int> map;
  map.AddEntry(string("RuntimeInit"), 7);
  for (const char* key : {"RUNTIMEINIT", "runtimeinit", "RuntimeInit"}) {
    int value = 0;
    EXPECT_TRUE(map.GetEntry(string(key), value)) << key;
    EXPECT_EQ(value, 7) << key;
  }
  RelocEntry* entry = FindRelocEntry(string("RuntimeInit"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(FindRelocEntry(string("RUNTIMEINIT")), entry);
  EXPECT_EQ(FindRelocEntry(string("runtimeınit")), nullptr);  // a dotless i is another letter
}

TEST_F(TurkishLocale, ImportSpelledWithAnotherCaseOfIBinds) {
  AlertCapture alerts;
  std::vector<uint8_t> code(8, 0), imports = {1, 0, 4, 0, 0, 0, 11};
  for (char c : std::string("RUNTIMEINIT")) imports.push_back(uint8_t(c));
  imports.push_back(0);
  ImageParts parts;
  parts.code = code.data();
  parts.codeSize = uint32_t(code.size());
  parts.imports = imports.data();
  parts.importsSize = uint32_t(imports.size());
  std::string error;
  ASSERT_TRUE(ApplyImageImports(parts, error)) << error;
  EXPECT_EQ(alerts.count(), 0u);
  uint32_t bound;
  memcpy(&bound, code.data() + 4, 4);
  EXPECT_EQ(bound, uint32_t(reinterpret_cast<uintptr_t>(FindRelocEntry(string("RuntimeInit"))->code)));
}

}  // namespace
