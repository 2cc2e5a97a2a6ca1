// The serialized-format records: what the writer writes the reader reads back,
// plain and scrambled; lines end at CR, LF and CR LF and the reads after a line
// continue right after its end; a record without a stream reports and fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/memory/FileHandle.h"
#include "runtime/support/FileStreams.h"
#include "support/AlertCapture.h"

namespace {

std::string StreamFileText(const string& s) { return std::string(s.CString(), size_t(s.Length())); }

TEST(FileStreams, WhatIsWrittenReadsBack) {
  for (bool scrambled : {false, true}) {
    FileHandle bytes;
    FileOutputStream out{&bytes, kEncodingUTF8};
    out.SetScramble(scrambled);
    ASSERT_TRUE(out.WriteVarInt(-300));
    ASSERT_TRUE(out.WriteString(string("counted")));
    ASSERT_TRUE(out.WriteString(string()));
    ASSERT_TRUE(out.WriteLine(string("a line")));
    ASSERT_TRUE(out.WriteBytes("\r\nraw", 5));
    ASSERT_TRUE(out.WriteByte(7) && out.WriteShort(-2) && out.WriteLong(123456));
    out.SetScramble(false);

    bytes.SetPosition(0);
    FileInputStream in(kEncodingUTF8);
    in.mechanism = &bytes;
    in.SetScramble(scrambled);
    int16_t small = 0;
    string s;
    ASSERT_TRUE(in.ReadVarInt16(&small));
    EXPECT_EQ(small, -300);
    ASSERT_TRUE(in.ReadString(&s));
    EXPECT_EQ(StreamFileText(s), "counted");
    ASSERT_TRUE(in.ReadString(&s));
    EXPECT_TRUE(s.IsEmpty());
    s = in.ReadLine();
    EXPECT_EQ(StreamFileText(s), "a line") << scrambled;
    EXPECT_EQ(s.Encoding(), kEncodingUTF8);
    EXPECT_TRUE(in.ReadLine().IsEmpty());  // the CR LF of the raw bytes
    char raw[3] = {};
    ASSERT_TRUE(in.ReadBytes(raw, 3));
    EXPECT_EQ(std::string(raw, 3), "raw") << scrambled;
    uint8_t b = 0;
    int32_t l = 0;
    ASSERT_TRUE(in.ReadByte(&b) && in.ReadShort(&small) && in.ReadLong(&l));
    EXPECT_EQ(b, 7);
    EXPECT_EQ(small, -2);
    EXPECT_EQ(l, 123456);
    EXPECT_TRUE(in.AtEOF());
  }
}

TEST(FileStreams, LineEndsAndCountsFromTheInput) {
  const char text[] = "a\r\nb\n\rc";
  FileHandle bytes;
  bytes.Write(text, int32_t(sizeof text - 1));
  bytes.SetPosition(0);
  FileInputStream in(kEncodingASCII);
  in.mechanism = &bytes;
  std::vector<std::string> lines;
  while (!in.AtEOF()) lines.push_back(StreamFileText(in.ReadLine()));
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "", "c"}));
  EXPECT_TRUE(in.ReadLine().IsEmpty());

  // A count larger than what is left is refused without taking the memory for it.
  FileHandle lying;
  lying.WriteVarInt(INT32_MAX);
  lying.Write("short", 5);
  lying.SetPosition(0);
  FileInputStream counted(kEncodingASCII);
  counted.mechanism = &lying;
  string s;
  EXPECT_FALSE(counted.ReadString(&s));
  EXPECT_TRUE(s.IsEmpty());
}

TEST(FileStreams, RecordsWithoutAStreamReportAndFail) {
  AlertCapture alerts;
  FileOutputStream out;
  FileInputStream in(kEncodingASCII);
  int32_t value = 0;
  EXPECT_FALSE(out.WriteVarInt(1));
  EXPECT_FALSE(in.ReadVarInt(&value));
  EXPECT_TRUE(in.ReadLine().IsEmpty());
  EXPECT_FALSE(in.AtEOF());
  EXPECT_EQ(alerts.conditions(), (std::vector<std::string>{"mechanism", "mechanism", "mechanism"}));
}

}  // namespace
