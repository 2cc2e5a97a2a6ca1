// End of line: ReplaceLineEndings, the EndOfLine operators and its class.
#include <gtest/gtest.h>

#include <string>

#include "runtime/objects/ObjectDefinition.h"
#include "runtime/strings/RuntimeStringFoundation.h"
#include "runtime/text/EndOfLine.h"

namespace {

std::string Bytes(stringStorage* s) {
  std::string out(stringStorage::CString(s), size_t(stringStorage::Length(s)));
  RuntimeUnlockString(s);
  return out;
}

string A(const std::string& text) { return string(text.data(), uint32_t(text.size()), kEncodingASCII); }

struct ReplaceCase {
  const char* why;
  std::string source, eol, result;
};

TEST(ReplaceLineEndings, EveryConventionBecomesTheGivenOne) {
  const ReplaceCase cases[] = {
      {"mixed endings to Windows", "a\r\nb\rc\nd", "\r\n", "a\r\nb\r\nc\r\nd"},
      {"mixed endings to UNIX", "a\r\nb\rc\nd", "\n", "a\nb\nc\nd"},
      {"an empty end of line removes them", "a\r\nb\rc\nd\n", "", "abcd"},
      {"CR LF stays one ending", "\r\n\r\n", "\r", "\r\r"},
  };
  for (const ReplaceCase& c : cases)
    EXPECT_EQ(Bytes(RuntimeReplaceLineEndings(A(c.source).Storage(), A(c.eol).Storage())), c.result) << c.why;
  string plain = A("no endings");
  stringStorage* same = RuntimeReplaceLineEndings(plain.Storage(), A("\r\n").Storage());
  EXPECT_EQ(same, plain.Storage());
  RuntimeUnlockString(same);
  EXPECT_EQ(RuntimeReplaceLineEndings(nullptr, A("\r\n").Storage()), nullptr);
}

TEST(ReplaceLineEndings, Utf16TextKeepsCharactersWhoseBytesLookLikeLineEnds) {
  // U+010A is the bytes 0A 01 in little-endian UTF-16: not a line feed.
  const uint16_t units[] = {0x010A, '\r', '\n', 0x0D41};
  string wide(reinterpret_cast<const char*>(units), sizeof units, kEncodingUTF16);
  string eol = string::Adopt(getUNIXEndOfLine(nullptr, 0));
  stringStorage* out = RuntimeReplaceLineEndings(wide.Storage(), eol.Storage());
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->encoding, kEncodingUTF16);
  const uint16_t expected[] = {0x010A, '\n', 0x0D41};
  EXPECT_EQ(Bytes(out), std::string(reinterpret_cast<const char*>(expected), sizeof expected));
}

TEST(EndOfLine, OperatorsAndConventions) {
  EXPECT_EQ(Bytes(RuntimeEndOfLine(nullptr)), "\n");
  EXPECT_EQ(RuntimeEndOfLineCompare(nullptr, A("\n").Storage()), 0);
  EXPECT_LT(RuntimeEndOfLineCompare(nullptr, A("x").Storage()), 0);
  EXPECT_EQ(Bytes(RuntimeEndOfLineAdd(nullptr, A("abc").Storage())), "\nabc");
  EXPECT_EQ(Bytes(RuntimeEndOfLineAddRight(nullptr, A("abc").Storage())), "abc\n");
  EXPECT_EQ(Bytes(getMacEndOfLine(nullptr, 0)), "\r");
  EXPECT_EQ(Bytes(getWin32EndOfLine(nullptr, 0)), "\r\n");
  stringStorage* unix = getUNIXEndOfLine(nullptr, 0);
  unix->encoding = kEncodingUTF8;  // what a holder may do to the shared record
  RuntimeUnlockString(unix);
  unix = getUNIXEndOfLine(nullptr, 0);
  EXPECT_EQ(unix->encoding, kEncodingASCII) << "marked ASCII again each time it is handed out";
  RuntimeUnlockString(unix);
}

TEST(EndOfLine, ClassHasReadOnlyPropertiesAndOperators) {
  ObjectDefinition* d = GetEndOfLineDefinition();
  EXPECT_EQ(std::string(d->className.CString()), "EndOfLine");
  std::vector<std::string> properties;
  for (InstanceVariable* v = ObjectDefinition::FirstInstanceVariable(d); v; v = v->next) {
    properties.push_back(v->name.CString());
    EXPECT_EQ(v->setter, nullptr) << v->name.CString();
  }
  EXPECT_EQ(properties, (std::vector<std::string>{"Macintosh", "Windows", "UNIX"}));
  RuntimeObject* eol = RuntimeGetEndOfLineObject();
  ASSERT_NE(eol, nullptr);
  EXPECT_EQ(eol->refCount, 1);
  RuntimeUnlockObject(eol);
}

}  // namespace
