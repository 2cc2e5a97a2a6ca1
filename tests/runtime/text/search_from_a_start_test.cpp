// InStr from a start past the first character, as a loop over the lines of a
// text calls it (pos = InStr(pos + 1, text, EndOfLine)), over every multi-byte
// encoding and UTF-8: the right answers, and work per line that stays the same
// at ten times the lines, counted in the bytes read and the converters opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "runtime/strings/RuntimeStringFoundation.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/strings/UTF8.h"
#include "runtime/text/MultiByteText.h"
#include "runtime/text/SearchReplace.h"
#include "runtime/text/Substrings.h"
#include "runtime/text/TextEntryPoints.h"
#include "runtime/text/TextSearch.h"

namespace {

constexpr uint32_t kEncodings[] = {0x0A01, 0x0420, 0x0920, 0x0631, 0x0421, 0x0422,
                                   0x0423, 0x0510, 0x0820, kEncodingUTF8};

// A sentence the encoding holds: Japanese (Shift-JIS "ア" has the trail byte
// "A"), Chinese or Korean, each with an ASCII "b" among its characters.
bool Sentence(uint32_t encoding, string* out) {
  const char* const candidates[] = {"漢字とアイウ文, ｚｙ b 終わり。", "中文句子，汉字 b 结束。",
                                    "中文句子，漢字 b 結束。", "한국어 문장, b 끝."};
  for (const char* utf8 : candidates) {
    const string converted = ConvertEncodingUncached(Text(utf8, kEncodingUTF8), encoding);
    if (converted.Encoding() == encoding && Bytes(ConvertEncodingUncached(converted, kEncodingUTF8)) == utf8) {
      *out = converted;
      return true;
    }
  }
  return false;
}

struct Loop {
  std::vector<int32_t> found;
  uint64_t work, opened;
};

// The work of searches so far: the bytes offered to converters, the UTF-8
// bytes stepped over and the bytes the candidate streams looked at.
uint64_t SearchWork() { return BytesOfferedToConverters() + UTF8BytesStepped() + CandidateBytesScanned(); }

// Every position InStr finds the find text at, each search starting after the last.
Loop FindAll(const string& text, const string& pattern) {
  const uint64_t work = SearchWork(), opened = ConvertersOpened();
  Loop loop;
  for (int32_t pos = 0; (pos = StringInStr(pos + 1, text.Storage(), pattern.Storage())) != 0;)
    loop.found.push_back(pos);
  loop.work = SearchWork() - work;
  loop.opened = ConvertersOpened() - opened;
  return loop;
}
Loop FindAll(const string& text, const char* find) { return FindAll(text, Text(find, kEncodingASCII)); }

TEST(InStrFromAStart, ALoopOverTheLinesFindsEachAndCostsTheSamePerLine) {
  for (uint32_t encoding : kEncodings) {
    SCOPED_TRACE(testing::Message() << std::hex << encoding);
    string sentence;
    ASSERT_TRUE(Sentence(encoding, &sentence));
    const std::string line = Bytes(sentence) + "\n";
    // Positions count characters in UTF-8, bytes in the other encodings.
    const bool utf8 = encoding == kEncodingUTF8;
    const int32_t lineLength = utf8 ? StringDBCSLen(sentence.Storage()) + 1 : int32_t(line.size());
    const int32_t bAt = utf8 ? StringInStr(1, sentence.Storage(), Text("b", kEncodingASCII).Storage())
                             : int32_t(Bytes(sentence).find('b')) + 1;
    // A character of no ASCII byte, the sentence's second, found once in each line.
    const string twin = ConvertEncodingUncached(sentence, kEncodingUTF8);
    const string end = ConvertEncodingUncached(string::Adopt(StringDBCSMid3(twin.Storage(), 2, 1)), encoding);
    ASSERT_EQ(end.Encoding(), encoding);
    const int32_t endAt = utf8 ? 2 : int32_t(CharactersOf(sentence)[1].offset) + 1;
    double perLine[2];
    for (int k = 0; k < 2; ++k) {
      const int32_t lines = k == 0 ? 40 : 400;
      std::string bytes;
      for (int32_t i = 0; i < lines; ++i) bytes += line;
      const string text = Text(bytes, encoding);
      std::vector<int32_t> ends, bs, others;
      for (int32_t i = 0; i < lines; ++i) {
        ends.push_back((i + 1) * lineLength);
        bs.push_back(i * lineLength + bAt);
        others.push_back(i * lineLength + endAt);
      }
      const Loop endsFound = FindAll(text, "\n");
      EXPECT_EQ(ends, endsFound.found);
      const Loop bsFound = FindAll(text, "B");
      EXPECT_EQ(bs, bsFound.found) << "case-blind, never a trail byte";
      const Loop othersFound = FindAll(text, end);
      EXPECT_EQ(others, othersFound.found);
      // At most the reader's and the find text's, once for every call.
      EXPECT_LE(endsFound.opened + bsFound.opened, 2u) << "converters opened for " << lines << " lines";
      perLine[k] = double(endsFound.work + bsFound.work + othersFound.work) / lines;
    }
    printf("%x: bytes read per line, 40 / 400 lines: %.1f / %.1f\n", encoding, perLine[0], perLine[1]);
    EXPECT_GT(perLine[0], 0.0);
    EXPECT_LT(perLine[1], 1.5 * perLine[0]) << "work per line at 40 lines: " << perLine[0];
  }
}

// The same loop over a paragraph of Chinese, Japanese or Korean characters
// only, no byte of which is below 0x30 (below 0x80 in EUC-JP): the restart is
// where readings from two or three bytes meet, not the text's first byte; in
// ISO-2022-JP, one shift for the whole paragraph, at the character the last
// search found, not at that shift. Before, the work per sentence found grew
// with the paragraph: 9,118 bytes at 200 sentences, 90,118 at 2,000
// (Shift-JIS; 9,130 and 90,130 in ISO-2022-JP).
TEST(InStrFromAStart, ALoopOverAParagraphWithoutASCIICostsTheSamePerFind) {
  const char* const candidates[] = {"漢字とアイウ文、終わり。", "中文句子，汉字结束。", "中文句子，漢字結束。",
                                    "한국어문장끝。",
                                    // Prose whose characters' bytes, read a byte out of step, are characters
                                    // too (in GBK every byte from 0xB0 to 0xF7).
                                    "我们的家很大今天人民活城市美丽春风吹。"};
  for (uint32_t encoding : kEncodings) {
    if (encoding == kEncodingUTF8) continue;
    int32_t held = 0;
    for (const char* utf8 : candidates) {
    SCOPED_TRACE(testing::Message() << std::hex << encoding << " " << utf8);
    const string sentence = ConvertEncodingUncached(Text(utf8, kEncodingUTF8), encoding);
    if (sentence.Encoding() != encoding || Bytes(ConvertEncodingUncached(sentence, kEncodingUTF8)) != utf8) continue;
    ++held;
    // ISO-2022-JP: the sentence without its shift in and out, one shift for all.
    const bool shifted = encoding == 0x0820;
    const std::string inner = shifted ? Bytes(sentence).substr(3, size_t(sentence.Length() - 6)) : Bytes(sentence);
    const string stop = ConvertEncodingUncached(Text("\xE3\x80\x82", kEncodingUTF8), encoding);
    double perFind[2];
    for (int k = 0; k < 2; ++k) {
      const int32_t sentences = k == 0 ? 60 : 600;
      std::string bytes = shifted ? "\x1B$B" : "";
      for (int32_t i = 0; i < sentences; ++i) bytes += inner;
      if (shifted) bytes += "\x1B(B";
      const string text = Text(bytes, encoding);
      std::vector<int32_t> found, expected;
      for (const TextCharacter& c : CharactersOf(text))
        if (c.code == 0x3002) expected.push_back(c.offset + 1);
      const uint64_t read = BytesOfferedToConverters();
      for (int32_t pos = 0; (pos = StringInStr(pos + 1, text.Storage(), stop.Storage())) != 0;) found.push_back(pos);
      perFind[k] = double(BytesOfferedToConverters() - read) / sentences;
      EXPECT_EQ(size_t(sentences), expected.size());
      EXPECT_EQ(expected, found);
    }
    printf("%x, %s: bytes read per find at 60 / 600 sentences: %.1f / %.1f\n", encoding, utf8, perFind[0],
           perFind[1]);
    EXPECT_LT(perFind[1], 1.5 * perFind[0]) << "bytes read per find at 60 sentences: " << perFind[0];
    }
    EXPECT_GT(held, 0) << std::hex << encoding;
  }
}

// A loop over random shifted text (escapes known and unknown, SO and SI,
// long stretches of one shift), each search starting after the last find,
// finds what a reading of the whole text finds: the character a search
// found, with the escape in force there, is where the next one reads on from.
TEST(InStrFromAStart, ALoopOverShiftedTextFindsWhatAReadingOfTheWholeTextFinds) {
  std::mt19937 random(1139);
  const std::vector<std::string> shifts = {"\x1B$B", "\x1B(B", "\x1B(J", "\x1B$@", "\x1B$(D", "\x1B(I", "\x0E", "\x0F"};
  int32_t finds = 0;
  for (int trial = 0; trial < 250; ++trial) {
    std::string bytes;
    const size_t length = 20 + random() % 200;
    while (bytes.size() < length) {
      const uint32_t pick = random() % 40;
      if (pick == 0) bytes += random() % 2 ? shifts[0] : shifts[random() % shifts.size()];
      else if (pick == 1) bytes += char(random() % 0x21);
      else if (pick == 2) bytes += random() % 2 ? "\n" : " ";
      else bytes += char(0x21 + random() % 6);  // few characters, so that each is found often
    }
    const string text = Text(bytes, 0x0820);
    const std::vector<TextCharacter> whole = CharactersOf(text);
    if (whole.empty()) continue;
    // A character of the text, written alone (with its shift in and out).
    const TextCharacter& pick = whole[random() % whole.size()];
    if (pick.code >= kUndecodedByte) continue;
    char utf8[8];
    const std::string alone(utf8, size_t(UTF8Encode(pick.code, utf8)));
    const string find = ConvertEncodingUncached(Text(alone, kEncodingUTF8), 0x0820);
    const std::vector<TextCharacter> findCharacters = CharactersOf(find);
    if (find.Encoding() != 0x0820 || findCharacters.size() != 1) continue;
    std::vector<int32_t> expected, found;
    for (const TextCharacter& c : whole)
      if (CaseBlindOrderOf(c.code) == CaseBlindOrderOf(findCharacters[0].code)) expected.push_back(c.offset + 1);
    for (int32_t pos = 0; (pos = StringInStr(pos + 1, text.Storage(), find.Storage())) != 0;) found.push_back(pos);
    EXPECT_EQ(expected, found) << "trial " << trial;
    finds += int32_t(found.size());
  }
  EXPECT_GT(finds, 1000);
}

// InStr from every start of random texts of every multi-byte encoding (lead,
// trail and ASCII bytes, bytes below 0x30, EUC-JP single shifts, long runs of
// lead bytes, ISO-2022-JP escapes known, unknown and lone, SO and SI) answers
// what a reading of the whole text from its first byte finds: the first
// character at or after the start that matches. The starts are taken in
// order and then at random, so that each search starts from boundaries the
// ones before it noted, ahead of it and behind it. Before, a search in
// ISO-2022-JP text restarted at the last escape before its start, which read
// "\x1B\x1B\n" from its second byte: InStr(3, t, EndOfLine) was 3, not 0.
TEST(InStrFromAStart, EveryStartAnswersWhatAReadingFromTheFirstByteFinds) {
  const string lone = Text("\x1B\x1B\n", 0x0820);
  EXPECT_EQ(0, StringInStr(3, lone.Storage(), Text("\n", 0x0820).Storage()));
  EXPECT_EQ(0, StringInStr(1, lone.Storage(), Text("\n", 0x0820).Storage()));
  std::mt19937 random(149);
  const std::vector<std::string> shifts = {"\x1B$B", "\x1B(B", "\x1B(J", "\x1B$@", "\x1B$(D", "\x1B(I",
                                           "\x1B",   "\x1B$",  "\x0E",   "\x0F"};
  int32_t differences = 0, searches = 0;
  for (uint32_t encoding : kEncodings) {
    if (encoding == kEncodingUTF8) continue;
    SCOPED_TRACE(testing::Message() << std::hex << encoding);
    for (int trial = 0; trial < 6; ++trial) {
      // Every other text is a paragraph of lead bytes only.
      const bool paragraph = trial % 2 == 1;
      std::string bytes;
      while (bytes.size() < (paragraph ? 200u : 100u)) {
        const uint32_t pick = random() % 20;
        if (encoding == 0x0820 && pick < 2) bytes += shifts[random() % shifts.size()];
        else if (paragraph && pick < 12)
          bytes += char(encoding == 0x0820 ? 0x30 + random() % 0x4F : 0x81 + random() % 0x7E);
        else if (pick < 3) bytes += char(random() % 0x30);
        else if (pick < 6) bytes += char(0x30 + random() % 0x50);
        else if (pick == 6) bytes += char(0x8E + random() % 2);
        else bytes += char(encoding == 0x0820 ? 0x21 + random() % 6 : 0x80 + random() % 0x80);
      }
      const string text = Text(bytes, encoding);
      const std::vector<TextCharacter> whole = CharactersOf(text);
      if (whole.empty()) continue;
      // A character of the text, written alone.
      const TextCharacter& pick = whole[random() % whole.size()];
      if (pick.code >= kUndecodedByte) continue;
      char utf8[8];
      const std::string alone(utf8, size_t(UTF8Encode(pick.code, utf8)));
      const string find = ConvertEncodingUncached(Text(alone, kEncodingUTF8), encoding);
      const std::vector<TextCharacter> findCharacters = CharactersOf(find);
      if (find.Encoding() != encoding || findCharacters.size() != 1) continue;
      std::vector<int32_t> starts;
      for (int32_t start = 1; start <= int32_t(bytes.size()); ++start) starts.push_back(start);
      std::vector<int32_t> shuffled = starts;
      std::shuffle(shuffled.begin(), shuffled.end(), random);
      starts.insert(starts.end(), shuffled.begin(), shuffled.end());
      for (int32_t start : starts) {
        int32_t expected = 0;
        for (const TextCharacter& c : whole) {
          if (c.offset + 1 >= start && CaseBlindOrderOf(c.code) == CaseBlindOrderOf(findCharacters[0].code)) {
            expected = c.offset + 1;
            break;
          }
        }
        ++searches;
        const int32_t found = StringInStr(start, text.Storage(), find.Storage());
        if (found != expected && ++differences <= 10)
          ADD_FAILURE() << "trial " << trial << ": InStr(" << start << ") is " << found << ", not " << expected;
      }
    }
  }
  EXPECT_EQ(differences, 0) << "of " << searches << " searches";
  EXPECT_GT(searches, 1500);
}

// Mid(text, i, 1) and Left(text, i) over every character of a long UTF-8
// text step from the nearest boundary the text's table knows, not from its
// first byte: the bytes stepped per call stay the same at ten times the
// characters, and each call answers the character a count from the first byte
// finds. Before, each call stepped over every character before its start.
TEST(InStrFromAStart, SlicesAtEveryCharacterOfAUTF8TextCostTheSamePerCall) {
  const std::vector<std::string> pieces = {"a", "\xC3\xA9", "\xE6\xBC\xA2", "\xF0\x9F\x98\x80", "\n"};
  std::mt19937 random(149);
  double perCall[2];
  for (int k = 0; k < 2; ++k) {
    const int32_t characters = k == 0 ? 500 : 5000;
    std::vector<std::string> expected;
    std::string bytes;
    for (int32_t i = 0; i < characters; ++i) {
      expected.push_back(pieces[random() % pieces.size()]);
      bytes += expected.back();
    }
    const string text = Text(bytes, kEncodingUTF8);
    const uint64_t stepped = UTF8BytesStepped();
    size_t leftBytes = 0;
    for (int32_t i = 1; i <= characters; ++i) {
      ASSERT_EQ(expected[size_t(i - 1)], Bytes(string::Adopt(StringDBCSMid3(text.Storage(), i, 1)))) << i;
      leftBytes += expected[size_t(i - 1)].size();
      ASSERT_EQ(leftBytes, size_t(string::Adopt(StringDBCSLeft(text.Storage(), i)).Length())) << i;
    }
    perCall[k] = double(UTF8BytesStepped() - stepped) / characters;
  }
  printf("UTF-8 bytes stepped per character sliced, 500 / 5,000 characters: %.1f / %.1f\n", perCall[0], perCall[1]);
  EXPECT_LT(perCall[1], 1.5 * perCall[0]);
}

// The start a UTF-8 search remembers belongs to one record as it is: a record
// freed (and another of the same length made, most often in the same place),
// or changed in place, or whose bytes were handed out to be written, is
// searched from its own first byte again. Each text of same-length random
// characters is searched from a few starts and the answers are checked
// against a count of its characters.
TEST(InStrFromAStart, AUTF8SearchRemembersNoStartOfATextGoneOrChanged) {
  std::mt19937 random(139);
  const char* const pieces[] = {"a", "x", "\xC3\xA9", "\xE6\xBC\xA2", "\xF0\x9F\x98\x80"};
  // The 1-based position of the first "x" at or after the start character, 0 for none.
  auto expected = [](const std::string& bytes, int32_t start) {
    int32_t character = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
      if ((uint8_t(bytes[i]) & 0xC0) == 0x80) continue;
      ++character;
      if (character >= start && bytes[i] == 'x') return character;
    }
    return 0;
  };
  const string find = Text("X", kEncodingASCII);
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    while (bytes.size() < 300) bytes += pieces[random() % 5];
    bytes.resize(300);
    while ((uint8_t(bytes.back()) & 0xC0) == 0x80 || uint8_t(bytes.back()) >= 0xC0) bytes.pop_back();
    bytes.resize(300, 'a');
    string text = Text(bytes, kEncodingUTF8);
    for (int32_t start : {40, 90, 20}) {
      EXPECT_EQ(expected(bytes, start), StringInStr(start, text.Storage(), find.Storage())) << round << " " << start;
    }
    if (round % 2) {
      // Changed in place before the start remembered: the first byte that
      // goes on a character becomes "x", a character of its own; through
      // the string's own byte access, or through the C or Pascal view handed
      // to compiled code (a declared external function filling a buffer).
      size_t at = 1;
      while (at < bytes.size() && (uint8_t(bytes[at]) & 0xC0) != 0x80) ++at;
      if (at == bytes.size()) continue;
      switch (round / 2 % 3) {
        case 0: *text.MutableChar(int(at)) = 'x'; break;
        case 1: StringToCString(text.Storage())[at] = 'x'; break;
        default: StringToPString(text.Storage())[at + 1] = 'x'; break;
      }
      bytes[at] = 'x';
      EXPECT_EQ(expected(bytes, 90), StringInStr(90, text.Storage(), find.Storage())) << round;
    }
  }
}


// Lines of one length read in a loop: each line is a new record, most often
// made where a line before it was freed, and its characters lie elsewhere
// (lines of letters, of accented letters, of ideographs and of emoji, each
// 360 bytes). A loop of InStr(pos + 1) over every line must find each "x" a
// count of the line's own characters finds: never step from a boundary a
// freed line's searches noted at the same place.
TEST(InStrFromAStart, ALoopOverLinesOfOneLengthStepsFromNoFreedLinesBoundaries) {
  const char* const widths[] = {"a", "\xC3\xA9", "\xE6\xBC\xA2", "\xF0\x9F\x98\x80"};
  const string find = Text("x", kEncodingUTF8);
  std::mt19937 random(2);
  std::vector<const stringStorage*> places;
  int32_t linesWhereOneWas = 0;
  for (int line = 0; line < 64; ++line) {
    // Characters of the line's width, an "x" now and then, letters to the length.
    const char* piece = widths[random() % 4];
    std::string bytes;
    std::vector<int32_t> expected;
    for (int32_t character = 1; bytes.size() + 4 <= 360; ++character) {
      if (random() % 8 == 0) {
        bytes += 'x';
        expected.push_back(character);
      } else {
        bytes += piece;
      }
    }
    bytes.resize(360, 'a');
    const string text = Text(bytes, kEncodingUTF8);
    if (std::find(places.begin(), places.end(), text.Storage()) != places.end()) ++linesWhereOneWas;
    places.push_back(text.Storage());
    std::vector<int32_t> found;
    for (int32_t pos = 0; (pos = StringInStr(pos + 1, text.Storage(), find.Storage())) != 0;) found.push_back(pos);
    EXPECT_EQ(expected, found) << "line " << line << " of " << piece;
  }
  printf("lines made where an earlier line was: %d of 64\n", linesWhereOneWas);
}

}  // namespace
