// CharsThatFit against a brute-force scan of every character boundary with the
// same measuring double, over random ASCII, UTF-8 and UTF-16 texts and widths.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "measuring_graphics.h"

namespace {

struct Text {
  std::string bytes;
  uint32_t encoding;
  std::vector<int32_t> boundaries;  // every offset where a character starts, then the length
};

void AppendUTF8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | c >> 6);
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | c >> 12);
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | c >> 18);
    out += char(0x80 | (c >> 12 & 0x3F));
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// Characters from a small alphabet of each size class, so that widths repeat.
// "a" is left out: it is the estimate's probe, which some doubles measure apart.
Text RandomText(std::mt19937& rng, uint32_t encoding, int characters) {
  static const uint32_t kAlphabet[] = {'c', 'b', 'W', ' ', 0xE9, 0x3B1, 0x4E2D, 0x20AC, 0x1F600, 0x10348};
  Text t{std::string(), encoding, {}};
  std::uniform_int_distribution<int> pick(0, encoding == kEncodingASCII ? 3 : 9);
  for (int i = 0; i < characters; ++i) {
    uint32_t c = kAlphabet[pick(rng)];
    t.boundaries.push_back(int32_t(t.bytes.size()));
    if (encoding == kEncodingUTF8) {
      AppendUTF8(t.bytes, c);
    } else if (encoding == kEncodingUTF16) {
      uint16_t unit = uint16_t(c > 0xFFFF ? 0xD800 : c);  // a lone surrogate unit is still one unit
      t.bytes += char(unit & 0xFF);
      t.bytes += char(unit >> 8);
    } else {
      t.bytes += char(c);
    }
  }
  t.boundaries.push_back(int32_t(t.bytes.size()));
  if (!t.boundaries.empty()) t.boundaries.erase(t.boundaries.begin());  // offset 0 is the fallback answer
  return t;
}

int BruteForce(MeasuringGraphics& g, const Text& t, int width) {
  int best = 0;
  for (int32_t k : t.boundaries) {
    if (g.StringWidth(string(t.bytes.data(), uint32_t(k), t.encoding), false) < width) best = k;
  }
  return best;
}

struct Double {
  const char* name;
  double probe;  // NAN: "a" measures as a character
};

TEST(CharsThatFit, IsTheLongestPrefixOnACharacterBoundaryThatIsNarrower) {
  const uint32_t encodings[] = {kEncodingASCII, kEncodingUTF8, kEncodingUTF16, kEncodingMacRoman};
  const Double doubles[] = {
      {"true widths", NAN},
      {"'a' measures 0", 0.0},
      {"'a' measures -1", -1.0},
      {"estimate beyond the length", 0.001},
      {"estimate far too short", 50.0},
  };
  std::mt19937 rng(20261212);
  for (const Double& d : doubles) {
    for (uint32_t encoding : encodings) {
      for (int round = 0; round < 150; ++round) {
        MeasuringGraphics g(nullptr);
        std::uniform_int_distribution<int> charWidth(0, 6);
        for (uint32_t c : {uint32_t('a'), uint32_t('c'), uint32_t('b'), uint32_t('W'), uint32_t(' '), 0xE9u, 0x3B1u, 0x4E2Du,
                           0x20ACu, 0x1F600u, 0x10348u, 0xD800u}) {
          g.SetWidth(c, charWidth(rng) * 0.75);
        }
        if (!std::isnan(d.probe)) g.SetProbeWidth(d.probe);
        Text t = RandomText(rng, encoding, std::uniform_int_distribution<int>(0, 60)(rng));
        int total = int(g.StringWidth(string(t.bytes.data(), uint32_t(t.bytes.size()), encoding), false));
        int width = std::uniform_int_distribution<int>(-2, total + 3)(rng);
        string text(t.bytes.data(), uint32_t(t.bytes.size()), encoding);
        int answer = g.CharsThatFit(text, width);
        ASSERT_EQ(answer, BruteForce(g, t, width))
            << d.name << ", encoding " << std::hex << encoding << std::dec << ", width " << width << ", "
            << t.bytes.size() << " bytes";
        if (encoding == kEncodingUTF16) {
          ASSERT_EQ(answer % 2, 0);
        }
      }
    }
  }
}

TEST(CharsThatFit, WithoutFontTheWholeTextFits) {
  Graphics base(nullptr);  // measures -1 everywhere
  EXPECT_EQ(base.CharsThatFit(string("hello"), 3), 5);
  EXPECT_EQ(base.CharsThatFit(string(), 3), 0);
}

}  // namespace
