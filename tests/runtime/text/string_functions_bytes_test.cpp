// The string functions on arbitrary bytes under every character model: invalid
// and truncated UTF-8 (stray continuation bytes, over-long forms, a lead byte at
// the very end), odd-length UTF-16 and 8-bit text. Under the sanitizers any read
// outside a record fails; the checks pin what must hold whatever the bytes.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "runtime/strings/RuntimeStringFoundation.h"
#include "runtime/text/Fields.h"
#include "runtime/text/NumberFormat.h"
#include "runtime/text/SearchReplace.h"
#include "runtime/text/Substrings.h"

namespace {

std::string Bytes(stringStorage* s) {
  std::string out(stringStorage::CString(s), size_t(stringStorage::Length(s)));
  RuntimeUnlockString(s);
  return out;
}

// Bytes drawn mostly from the ones that make UTF-8 go wrong.
std::string RandomBytes(std::mt19937& random, size_t maxLength) {
  static const unsigned char kBytes[] = {'a', 'A', ',', 0x00, 0x80, 0xBF, 0xC1, 0xC3, 0xA9, 0x89,
                                         0xE0, 0xE2, 0x82, 0xAC, 0xF0, 0xF8, 0xFF, '\r', '\n', '\\'};
  std::string out(random() % (maxLength + 1), '\0');
  for (char& c : out) c = char(kBytes[random() % sizeof kBytes]);
  return out;
}

class StringFunctionsOnAnyBytes : public testing::TestWithParam<uint32_t> {};

TEST_P(StringFunctionsOnAnyBytes, StayInsideTheRecordsAndKeepTheirInvariants) {
  const uint32_t encoding = GetParam();
  std::mt19937 random(encoding);
  for (int round = 0; round < 2000; ++round) {
    std::string t = RandomBytes(random, 12), f = RandomBytes(random, 3);
    string s(t.data(), uint32_t(t.size()), encoding), find(f.data(), uint32_t(f.size()), encoding);
    int32_t a = int32_t(random() % 20) - 5, b = int32_t(random() % 20) - 5;
    SCOPED_TRACE(testing::Message() << "round " << round);
    for (stringStorage* slice : {StringDBCSLeft(s.Storage(), a), StringDBCSRight(s.Storage(), a),
                                 StringDBCSMid2(s.Storage(), a), StringDBCSMid3(s.Storage(), a, b)})
      EXPECT_LE(Bytes(slice).size(), t.size());
    int32_t at = StringInStr(a, s.Storage(), find.Storage());
    if (!f.empty()) {
      EXPECT_TRUE(at == 0 || (at >= 1 && at <= int32_t(t.size()))) << at;
    }
    int32_t atB = StringInStrB(a, s.Storage(), find.Storage());
    if (!f.empty() && atB > 0) {
      EXPECT_EQ(t.compare(size_t(atB - 1), f.size(), f), 0);
    }
    // Replacing a text by itself changes nothing, in the byte form exactly.
    EXPECT_EQ(Bytes(StringReplaceAllB(s.Storage(), find.Storage(), find.Storage())), t);
    Bytes(StringReplaceAll(s.Storage(), find.Storage(), find.Storage()));
    Bytes(StringReplace(s.Storage(), find.Storage(), s.Storage()));
    int32_t fields = StringCountFields(s.Storage(), find.Storage());
    EXPECT_GE(fields, t.empty() ? 0 : 1);
    Bytes(StringNthField(s.Storage(), find.Storage(), a));
    RuntimeArray* pieces = StringSplitB(s.Storage(), find.Storage());
    EXPECT_EQ(Bytes(StringJoin(pieces, find.Storage())), t) << "SplitB and Join give the bytes back";
    RuntimeUnlockArray(pieces);
    pieces = StringSplit(s.Storage(), find.Storage());
    RuntimeUnlockArray(pieces);
    SimpleVector<string> parts;
    SplitString(s, ',', parts);
    string specifier(t.data(), uint32_t(t.size()), encoding);
    FormatNumber(double(a) * 1234.5, specifier);
  }
}

INSTANTIATE_TEST_SUITE_P(Encodings, StringFunctionsOnAnyBytes,
                         testing::Values(uint32_t(kEncodingUTF8), uint32_t(kEncodingUTF16), uint32_t(kEncodingASCII),
                                         uint32_t(kEncodingUnknown)));

}  // namespace
