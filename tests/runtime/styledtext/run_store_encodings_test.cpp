// The run store with texts of several encodings: a random sequence of style
// changes, insertions (empty runs among them) and removals, read after every
// step or only now and then, checked against a per-character model (the text
// never changes, runs of one style meet only where their texts cannot join);
// and the cost of a read beside a long stretch of runs of one style kept apart.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "../../support/RaiseCapture.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/text/TextEntryPoints.h"
#include "styled_text_support.h"

namespace run_store_encodings_test {
using namespace styled_text_support;
using Store = StyledTextBaseImp;

struct Enc { std::string bytes; uint32_t encoding; };
const Enc kPieces[] = {
    {"ab", kEncodingUTF8}, {"\xC3\xA9", kEncodingUTF8}, {"\xB0", kEncodingUnknown}, {"c\xB0" "d", kEncodingUnknown},
    {"cd", kEncodingUnknown}, {"caf\x8E", kEncodingMacRoman}, {std::string("x\0y\0", 4), kEncodingUTF16},
    {std::string("\xE9\0", 2), kEncodingUTF16}, {"q", kEncodingASCII},
};

RuntimeObject* EncRun(const Enc& e, bool bold, int32_t size) {
  RuntimeObject* run = NewStyleRun();
  stringStorage* s = stringStorage::FromBytes(e.bytes.data(), uint32_t(e.bytes.size()), e.encoding);
  StyleRunVQConstructor(run, s);
  stringStorage::RemoveReference(s);
  AsStyleRun(run)->bold = bold;
  AsStyleRun(run)->size = size;
  return run;
}

// One token per character: ASCII as is, <XXXX> for a converted code point, [XX] for unknown bytes.
std::vector<std::string> Tokens(const string& text) {
  std::vector<std::string> out;
  const std::string bytes = Text(text.Storage());
  char unit[16];
  if (text.Encoding() == kEncodingUnknown) {
    for (unsigned char b : bytes) {
      if (b < 0x80) out.push_back(std::string(1, char(b)));
      else { snprintf(unit, sizeof unit, "[%02X]", b); out.push_back(unit); }
    }
    return out;
  }
  const std::string utf8 = text.Encoding() == kEncodingUTF8 ? bytes : Text(ConvertEncoding(text, kEncodingUTF8).Storage());
  for (const std::string& c : SplitCharacters(utf8)) {
    if (c.size() == 1) { out.push_back(c); continue; }
    uint32_t u = c.size() == 2 ? (c[0] & 0x1F) : c.size() == 3 ? (c[0] & 0x0F) : (c[0] & 0x07);
    for (size_t k = 1; k < c.size(); ++k) u = u << 6 | (static_cast<unsigned char>(c[k]) & 0x3F);
    snprintf(unit, sizeof unit, "<%04X>", u);
    out.push_back(unit);
  }
  return out;
}

bool Unconvertible(const string& text) {
  return (text.Encoding() == kEncodingUnknown || text.Encoding() == kEncodingASCII) && !text.ContainsOnlyASCII();
}

struct Cell { std::string token; bool bold; int32_t size; };

void Check(const Store& store, const std::vector<Cell>& model, bool normalised) {
  const auto& records = store.Records();
  int32_t position = 0;
  for (uint32_t i = 0; i < records.size(); ++i) {
    ASSERT_EQ(records[i].start, position) << "record " << i;
    const string text = store.RecordText(i);
    ASSERT_EQ(records[i].length, StringDBCSLen(text.Storage())) << "record " << i;
    std::vector<std::string> tokens = Tokens(text);
    ASSERT_EQ(int32_t(tokens.size()), records[i].length) << "record " << i;
    const StyleRunObject* run = AsStyleRun(records[i].run);
    for (const std::string& t : tokens) {
      ASSERT_LT(size_t(position), model.size());
      ASSERT_EQ(t, model[size_t(position)].token) << "character " << position;
      ASSERT_EQ(bool(run->bold), model[size_t(position)].bold) << "character " << position;
      ASSERT_EQ(run->size, model[size_t(position)].size) << "character " << position;
      ++position;
    }
    if (normalised) {
      if (i + 1 < records.size()) ASSERT_GT(records[i].length, 0) << "empty run at " << i;
      if (i > 0 && SameStyle(records[i - 1].run, records[i].run)) {
        const string prev = store.RecordText(i - 1);
        ASSERT_TRUE(prev.Encoding() != text.Encoding() && (Unconvertible(prev) || Unconvertible(text)))
            << "equal neighbours at " << i;
      }
    }
  }
  ASSERT_EQ(size_t(position), model.size());
}

void RunSeed(uint32_t seed, int readEvery) {
  std::mt19937 random(seed);
  Store store;
  std::vector<Cell> model;
  for (int step = 0; step < 300; ++step) {
    SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step));
    const int32_t n = int32_t(model.size());
    const uint32_t op = random() % 10;
    if (op >= 5) store.GetRunCount();  // inserting and removing read the runs first
    const int32_t count = int32_t(store.Records().size());
    if (op < 5) {
      int32_t start = int32_t(random() % uint32_t(n + 2));
      int32_t length = int32_t(random() % uint32_t(n + 2));
      if (start >= n) continue;
      if (length == 0) length = 1;
      int32_t to = std::min(start + length, n);
      if (random() % 2) {
        uint8_t v = uint8_t(random() % 2);
        store.SetStyleBold(start, length, v);
        for (int32_t i = start; i < to; ++i) model[size_t(i)].bold = v;
      } else {
        int32_t v = int32_t(random() % 2) * 3;
        store.SetStyleSize(start, length, v);
        for (int32_t i = start; i < to; ++i) model[size_t(i)].size = v;
      }
    } else if (op < 8) {
      const Enc& e = kPieces[random() % (sizeof kPieces / sizeof kPieces[0])];
      bool bold = random() % 4 == 0;
      int32_t size = random() % 4 == 0 ? 3 : 0;
      bool empty = random() % 6 == 0;
      Held run(EncRun(empty ? Enc{"", e.encoding} : e, bold, size));
      int32_t index = int32_t(random() % uint32_t(count + 1));
      int32_t position = index < count ? store.Records()[uint32_t(index)].start : n;
      store.InsertRun(run, index);
      std::vector<std::string> tokens = Tokens(string(AsStyleRun(run)->text));
      std::vector<Cell> cells;
      for (auto& t : tokens) cells.push_back({t, bold, size});
      model.insert(model.begin() + position, cells.begin(), cells.end());
    } else if (count > 0) {
      int32_t index = int32_t(random() % uint32_t(count));
      const Store::RunRecord& r = store.Records()[uint32_t(index)];
      model.erase(model.begin() + r.start, model.begin() + r.start + r.length);
      store.RemoveRun(index);
    }
    ASSERT_NO_FATAL_FAILURE(Check(store, model, false));
    if (readEvery == 1 || random() % uint32_t(readEvery) == 0) {
      store.GetRunCount();
      ASSERT_NO_FATAL_FAILURE(Check(store, model, true));
    }
  }
}

// Twenty-five seeds here; VQ_RUN_STORE_SEEDS=n runs n of them, from
// VQ_RUN_STORE_FIRST_SEED (1 when not set).
TEST(RunStoreEncodings, RandomSequencesMatchAPerCharacterModel) {
  const uint32_t first = getenv("VQ_RUN_STORE_FIRST_SEED") ? uint32_t(atol(getenv("VQ_RUN_STORE_FIRST_SEED"))) : 1;
  const uint32_t count = getenv("VQ_RUN_STORE_SEEDS") ? uint32_t(atol(getenv("VQ_RUN_STORE_SEEDS"))) : 25;
  for (int every : {1, 20}) {
    for (uint32_t seed = first; seed - first < count; ++seed) {
      RunSeed(seed, every);
      if (HasFailure()) { ADD_FAILURE() << "seed " << seed << " every " << every; return; }
    }
  }
}

// Microseconds per style change and read in the middle of n runs: alternately
// UTF-8 and of no known encoding, all plain (kept apart), or UTF-8 of two styles.
double PerCall(int32_t n, bool apart) {
  Store store;
  for (int32_t i = 0; i < n; ++i) {
    Held run(apart ? EncRun(i % 2 ? Enc{"\xB0", kEncodingUnknown} : Enc{"ab", kEncodingUTF8}, false, 0)
                   : MakeRun("ab", i % 2));
    store.AppendRun(run);
  }
  store.GetRunCount();
  const int32_t middle = apart ? (n / 4) * 3 : n;
  const int reps = 40;
  auto t0 = std::chrono::steady_clock::now();
  for (int k = 0; k < reps; ++k) {
    store.SetStyleBold(middle, 1, uint8_t(k % 2 == 0));
    store.GetRunCount();
  }
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / reps;
}

// A read normalises near the change only, however many runs of its style are
// kept apart around it: per call within 4x at ten times the runs (a walk over
// them all costs 15x).
TEST(RunStoreEncodings, AReadBesideRunsKeptApartCostsTheSameAtTenTimesTheRuns) {
  const double small = PerCall(1000, true), large = PerCall(10000, true);
  const double baseSmall = PerCall(1000, false), baseLarge = PerCall(10000, false);
  RecordProperty("per call at 1,000 and 10,000 runs (us)", std::to_string(small) + " " + std::to_string(large));
  EXPECT_LT(large, 4 * small) << small << " " << large << " baseline " << baseSmall << " " << baseLarge;
}
}  // namespace run_store_encodings_test
