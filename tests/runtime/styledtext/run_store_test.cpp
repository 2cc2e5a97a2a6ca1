// The run store: its documented edge cases as one table (splits, merges, the
// readers' mixed flags, and the mended cases: changes past the end clamped,
// alignment kept by splits, a store without records), then a long random
// sequence checked after every step against a per-character model, and runs
// whose texts differ in encoding joining into records that count their text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "../../support/RaiseCapture.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/text/TextEntryPoints.h"
#include "styled_text_support.h"

namespace run_store_test {

using namespace styled_text_support;
using Store = StyledTextBaseImp;

// The records as "text@start" with B for bold, sN for a size, f<font>, aN for an alignment.
std::string Describe(const Store& store) {
  std::string out;
  const auto& records = store.Records();
  for (uint32_t i = 0; i < records.size(); ++i) {
    const StyleRunObject* run = AsStyleRun(records[i].run);
    if (i) out += "|";
    out += Text(store.RecordText(i).Storage()) + "@" + std::to_string(records[i].start);
    if (run->bold) out += "B";
    if (run->size) out += "s" + std::to_string(run->size);
    if (run->font) out += "f" + Text(run->font);
    if (records[i].alignment) out += "a" + std::to_string(records[i].alignment);
  }
  return out;
}

void Append(Store& store, const std::string& text, bool bold = false, int32_t size = 0, const std::string& font = "") {
  Held run(MakeRun(text, bold, size, font));
  store.AppendRun(run);
}

struct EdgeCase {
  const char* name;
  std::function<void(Store&)> act;
  const char* raw;         // the records right after the steps
  const char* normalised;  // after GetRunCount
};

TEST(RunStore, EdgeCases) {
  const EdgeCase cases[] = {
      {"a new store has one empty run", [](Store&) {}, "@0", "@0"},
      {"ab and cd merge into abcd, the empty first run dropped",
       [](Store& s) { Append(s, "ab"), Append(s, "cd"); }, "@0|ab@0|cd@2", "abcd@0"},
      {"bold over (1, 2) of abcd gives three runs",
       [](Store& s) { Append(s, "abcd"), s.GetRunCount(), s.SetStyleBold(1, 2, 1); }, "a@0|bc@1B|d@3",
       "a@0|bc@1B|d@3"},
      {"bold past the end is clamped to the text",
       [](Store& s) { Append(s, "abcd"), s.GetRunCount(), s.SetStyleBold(2, 10, 1); }, "ab@0|cd@2B", "ab@0|cd@2B"},
      {"a change starting at the end asks for no character",
       [](Store& s) { Append(s, "ab"), s.GetRunCount(), s.SetStyleBold(2, 5, 1), s.SetStyleBold(7, 1, 1); }, "ab@0",
       "ab@0"},
      {"an empty range asked for at the end marks the position",
       [](Store& s) { Append(s, "ab"), s.GetRunCount(), s.SetStyleBold(2, 0, 1); }, "ab@0|@2B", "ab@0|@2B"},
      {"an empty range inside a run splits it, and reading joins it again",
       [](Store& s) { Append(s, "abcd"), s.GetRunCount(), s.SetStyleBold(2, 0, 1); }, "ab@0|@2B|cd@2", "abcd@0"},
      {"splitting keeps the paragraph alignment on every piece",
       [](Store& s) {
         Append(s, "abcd"), s.SetParagraphAlignment(0, 4, 2), s.SetStyleSize(1, 2, 12);
       },
       "a@0a2|bc@1s12a2|d@3a2", "a@0a2|bc@1s12a2|d@3a2"},
      {"merged runs keep the first one's alignment",
       [](Store& s) {
         Append(s, "ab"), Append(s, "cd", true), s.SetParagraphAlignment(0, 1, 3), s.SetStyleBold(2, 2, 0);
       },
       "ab@0a3|cd@2", "abcd@0a3"},
      {"fonts differing only in case are one style",
       [](Store& s) { Append(s, "ab", false, 0, "Geneva"), Append(s, "cd", false, 0, "geneva"); },
       "@0|ab@0fGeneva|cd@2fgeneva", "abcd@0fGeneva"},
      {"removing run 0 of ab|cd leaves cd at 0",
       [](Store& s) { Append(s, "ab"), Append(s, "cd", true), s.GetRunCount(), s.RemoveRun(0); }, "cd@0B", "cd@0B"},
      {"a style change on a store without records changes nothing",
       [](Store& s) { s.RemoveRun(0), s.SetStyleBold(0, 3, 1), s.SetStyleSize(0, 0, 9); }, "", ""},
      {"an insert past the records appends, one before them inserts first",
       [](Store& s) {
         Append(s, "ab"), Append(s, "cd", true), s.GetRunCount();
         Held x(MakeRun("X", false, 7)), y(MakeRun("Y", false, 8));
         s.InsertRun(x, 9), s.InsertRun(y, -1);
       },
       "Y@0s8|ab@1|cd@3B|X@5s7", "Y@0s8|ab@1|cd@3B|X@5s7"},
      {"an insert in the middle moves the later starts",
       [](Store& s) {
         Append(s, "ab"), Append(s, "cd", true), s.GetRunCount();
         Held x(MakeRun("xyz", false, 7));
         s.InsertRun(x, 1);
       },
       "ab@0|xyz@2s7|cd@5B", "ab@0|xyz@2s7|cd@5B"},
      {"an empty run dropped by a read lets the runs on either side merge",
       [](Store& s) { Append(s, "abcd", true), Append(s, ""), s.GetRunCount(), Append(s, "xy", true); },
       "abcd@0B|@4|xy@4B", "abcdxy@0B"},
      {"two empty runs dropped by a read let the runs on either side merge",
       [](Store& s) {
         Append(s, "abcd", true), Append(s, ""), s.GetRunCount(), Append(s, ""), s.GetRunCount();
         Append(s, "xy", true);
       },
       "abcd@0B|@4|xy@4B", "abcdxy@0B"},
      {"after such a merge run 0 is the whole text",
       [](Store& s) {
         Append(s, "abcd", true), Append(s, ""), s.GetRunCount(), Append(s, "xy", true), Append(s, "z", false, 9);
         s.RemoveRun(0);
       },
       "z@0s9", "z@0s9"},
      {"positions count characters, not bytes",
       [](Store& s) { Append(s, "\xC3\xA9t\xC3\xA9"), s.GetRunCount(), s.SetStyleBold(1, 1, 1); },
       "\xC3\xA9@0|t@1B|\xC3\xA9@2", "\xC3\xA9@0|t@1B|\xC3\xA9@2"},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Store store;
    c.act(store);
    EXPECT_EQ(Describe(store), c.raw);
    store.GetRunCount();
    EXPECT_EQ(Describe(store), c.normalised);
  }
}

struct Reading {
  int32_t start, length;
  bool bold;
  int32_t size;
  std::string font;
  bool mixedBold, mixedSize, mixedFont;
};

// Runs a (plain, size 12, Geneva) | bc (bold, size 14, geneva) | d (plain, size 14, Times).
TEST(RunStore, ReadersAnswerTheCommonValueOrTheMixedMark) {
  Store store;
  Append(store, "a", false, 12, "Geneva");
  Append(store, "bc", true, 14, "geneva");
  Append(store, "d", false, 14, "Times");
  const Reading readings[] = {
      {0, 4, true, -1, "", true, true, true},
      {1, 2, true, 14, "geneva", false, false, false},
      {0, 1, false, 12, "Geneva", false, false, false},
      {0, 3, true, -1, "Geneva", true, true, false},  // fonts differing in case agree
      {1, 0, false, 12, "Geneva", false, false, false},  // a start on a boundary with no length: the earlier run
      {3, 5, false, 14, "Times", false, false, false},  // past the end: up to the last run
      {-1, 2, false, 0, "", false, false, false},      // a negative start reads nothing
  };
  for (const Reading& r : readings) {
    SCOPED_TRACE(std::to_string(r.start) + "," + std::to_string(r.length));
    uint8_t mixed = 7;
    EXPECT_EQ(store.GetStyleBold(r.start, r.length, &mixed), r.bold);
    EXPECT_EQ(mixed, r.mixedBold);
    EXPECT_EQ(store.GetStyleSize(r.start, r.length, &mixed), r.size);
    EXPECT_EQ(mixed, r.mixedSize);
    EXPECT_EQ(store.GetStyleFont(r.start, r.length, &mixed).CString(), r.font);
    EXPECT_EQ(mixed, r.mixedFont);
  }
}

TEST(RunStore, IndexesOutsideTheRecordsRaiseAndChangeNothing) {
  Store store;
  Append(store, "ab"), Append(store, "cd", true);
  ASSERT_EQ(store.GetRunCount(), 2);
  RaiseCapture raised;
  EXPECT_EQ(store.GetRun(-1), nullptr);
  EXPECT_EQ(store.GetRun(2), nullptr);
  EXPECT_EQ(store.GetRunRange(9), nullptr);
  store.RemoveRun(5);
  store.RemoveRun(-1);
  EXPECT_EQ(raised.classNames(), std::vector<std::string>(5, "OutOfBoundsException"));
  EXPECT_EQ(Describe(store), "ab@0|cd@2B");
}

// Style changes with no read between leave pieces that a read would merge:
// indexes given to InsertRun, RemoveRun and GetRunRange count the runs the
// application sees (StyleRunCount), not those pieces.
TEST(RunStore, RunIndexesCountTheRunsAReadSees) {
  struct Case {
    const char* name;
    std::function<void(Store&)> act;
    const char* runs;  // after the act, normalised
    size_t raised;
  };
  const Case cases[] = {
      {"the range of run 0 is the whole text", [](Store& s) {
         Held range(s.GetRunRange(0));
         const RangeObject* r = reinterpret_cast<const RangeObject*>(range.get());
         ASSERT_NE(r, nullptr);
         EXPECT_EQ(r->startPos, 0);
         EXPECT_EQ(r->length, 4);
       }, "abcd@0", 0},
      {"run 2 does not exist, so nothing is removed", [](Store& s) { s.RemoveRun(2); }, "abcd@0", 1},
      {"removing run 0 empties the text", [](Store& s) { s.RemoveRun(0); }, "", 0},
      {"inserting before run 1 appends", [](Store& s) {
         Held x(MakeRun("X", true));
         s.InsertRun(x, 1);
       }, "abcd@0|X@4B", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store store;
    Append(store, "abcd");
    store.GetRunCount();
    store.SetStyleBold(1, 2, 1);
    store.SetStyleBold(1, 2, 0);
    RaiseCapture raised;
    c.act(store);
    EXPECT_EQ(raised.count(), c.raised);
    store.GetRunCount();
    EXPECT_EQ(Describe(store), c.runs);
  }
}

// Runs handed out and taken in are copies: neither side sees the other's changes.
TEST(RunStore, RunsAreCopiedInAndOut) {
  Store store;
  Held run(MakeRun("ab", true));
  store.AppendRun(run);
  AsStyleRun(run)->bold = 0;
  StyleRunVQConstructor(run, nullptr);
  EXPECT_EQ(Describe(store), "@0|ab@0B");
  Held out(store.GetRun(0));
  AsStyleRun(out)->size = 40;
  EXPECT_EQ(Describe(store), "ab@0B");
  Held range(store.GetRunRange(0));
  const RangeObject* r = reinterpret_cast<const RangeObject*>(range.get());
  EXPECT_EQ(r->startPos, 0);
  EXPECT_EQ(r->endPos, 2);
  EXPECT_EQ(r->length, 2);
}

// ---------------------------------------------------------------------------
// Random sequences against a model that keeps one style per character.

struct CharStyle {
  bool flags[3] = {false, false, false};
  uint32_t color = 0;
  int32_t size = 0;
  std::string font;
};

std::string Folded(std::string s) {
  for (char& c : s) c = char(tolower(static_cast<unsigned char>(c)));
  return s;
}

bool SameFont(const std::string& a, const std::string& b) { return Folded(a) == Folded(b); }

struct Model {
  std::vector<std::string> chars;  // one UTF-8 character each
  std::vector<CharStyle> styles;
  int32_t size() const { return int32_t(chars.size()); }
};

CharStyle StyleOf(const StyleRunObject* run) {
  CharStyle s;
  s.flags[0] = run->bold, s.flags[1] = run->italic, s.flags[2] = run->underline;
  s.color = run->textColor, s.size = run->size, s.font = Text(run->font);
  return s;
}

bool SameStyleAs(const CharStyle& a, const CharStyle& b) {
  return a.flags[0] == b.flags[0] && a.flags[1] == b.flags[1] && a.flags[2] == b.flags[2] && a.color == b.color &&
         a.size == b.size && SameFont(a.font, b.font);
}

// The records against the model: contiguous starts from 0, each length its
// text's character count, every character's text and style the model's.
void CheckRecords(const Store& store, const Model& model) {
  const auto& records = store.Records();
  int32_t position = 0;
  for (uint32_t i = 0; i < records.size(); ++i) {
    const StyleRunObject* run = AsStyleRun(records[i].run);
    ASSERT_EQ(records[i].start, position) << "record " << i;
    std::vector<std::string> chars = SplitCharacters(Text(store.RecordText(i).Storage()));
    ASSERT_EQ(records[i].length, int32_t(chars.size())) << "record " << i;
    CharStyle style = StyleOf(run);
    for (size_t k = 0; k < chars.size(); ++k) {
      ASSERT_LT(position, model.size());
      ASSERT_EQ(chars[k], model.chars[size_t(position)]) << "character " << position;
      ASSERT_TRUE(SameStyleAs(style, model.styles[size_t(position)])) << "style of character " << position;
      ++position;
    }
  }
  ASSERT_EQ(position, model.size());
}

void CheckNormalised(const Store& store) {
  const auto& records = store.Records();
  for (uint32_t i = 0; i < records.size(); ++i) {
    if (i + 1 < records.size()) ASSERT_GT(records[i].length, 0) << "an empty run before the last";
    if (i > 0) ASSERT_FALSE(SameStyle(records[i - 1].run, records[i].run)) << "equal neighbours at " << i;
  }
}

// What a reader over (start, length) must see: the characters whose runs the
// range selects, as the comments of the store describe them. An empty last run
// (a run inserted before the empty run of a fresh text leaves one) stands at
// the end of the text and is selected by ranges that reach past it.
std::vector<CharStyle> SelectedStyles(const Model& model, const CharStyle* tail, int32_t start, int32_t length) {
  int32_t n = model.size();
  std::vector<CharStyle> out;
  if (start < 0 || length < 0 || n == 0) return out;
  int32_t from = start, to = start + length;
  bool withTail = tail && (start > n || int64_t(start) + length > n);
  if (start > n) from = 0, to = n;
  else if (start == n && length > 0 && tail) from = to = n;
  else if (length == 0 || start == n) from = start > 0 ? start - 1 : 0, to = from + 1;
  else if (to > n) to = n;
  for (int32_t i = from; i < to; ++i) out.push_back(model.styles[size_t(i)]);
  if (withTail) out.push_back(*tail);
  return out;
}

void CheckReaders(Store& store, const Model& model, std::mt19937& random) {
  int32_t n = model.size();
  for (int k = 0; k < 4; ++k) {
    int32_t start = int32_t(random() % uint32_t(n + 5)) - 2;
    int32_t length = int32_t(random() % uint32_t(n + 5)) - 1;
    SCOPED_TRACE("reading " + std::to_string(start) + "," + std::to_string(length));
    const auto& records = store.Records();
    CharStyle tailStyle;
    bool hasTail = records.size() > 1 && records[records.size() - 1].length == 0;
    if (hasTail) tailStyle = StyleOf(AsStyleRun(records[records.size() - 1].run));
    std::vector<CharStyle> chars = SelectedStyles(model, hasTail ? &tailStyle : nullptr, start, length);
    CharStyle first = chars.empty() ? CharStyle() : chars[0];
    for (int kind = 0; kind < 3; ++kind) {
      bool mixedExpected = false;
      for (const CharStyle& c : chars) mixedExpected |= c.flags[kind] != first.flags[kind];
      uint8_t mixed = 9;
      bool value = kind == 0 ? store.GetStyleBold(start, length, &mixed)
                   : kind == 1 ? store.GetStyleItalic(start, length, &mixed)
                               : store.GetStyleUnderline(start, length, &mixed);
      ASSERT_EQ(mixed, mixedExpected) << "flag " << kind;
      ASSERT_EQ(value, mixedExpected || first.flags[kind]) << "flag " << kind;
    }
    bool sizeMixed = false, colorMixed = false, fontMixed = false;
    for (const CharStyle& c : chars) {
      sizeMixed |= c.size != first.size;
      colorMixed |= c.color != first.color;
      fontMixed |= !SameFont(c.font, first.font);
    }
    uint8_t mixed = 9;
    ASSERT_EQ(store.GetStyleSize(start, length, &mixed), sizeMixed ? -1 : first.size);
    ASSERT_EQ(mixed, sizeMixed);
    ASSERT_EQ(store.GetStyleColor(start, length, &mixed), colorMixed ? 0xFFFFFFFFu : first.color);
    ASSERT_EQ(mixed, colorMixed);
    std::string font = store.GetStyleFont(start, length, &mixed).CString();
    ASSERT_EQ(mixed, fontMixed);
    ASSERT_TRUE(fontMixed ? font.empty() : SameFont(font, first.font)) << font;
  }
}

const char* const kFonts[] = {"", "Geneva", "geneva", "Times"};
const char* const kPieces[] = {"a", "b", "c", "\xC3\xA9", "\xE2\x82\xAC", "x"};

std::string RandomText(std::mt19937& random, int32_t most) {
  std::string text;
  int32_t n = 1 + int32_t(random() % uint32_t(most));
  for (int32_t i = 0; i < n; ++i) text += kPieces[random() % 6];
  return text;
}

RuntimeObject* RandomRun(std::mt19937& random, CharStyle* style) {
  RuntimeObject* run = MakeRun(RandomText(random, 4), random() % 2, int32_t(random() % 3) * 2,
                               kFonts[random() % 4]);
  AsStyleRun(run)->underline = random() % 2;
  *style = StyleOf(AsStyleRun(run));
  return run;
}

void InsertIntoModel(Model& model, int32_t position, RuntimeObject* run, const CharStyle& style) {
  std::vector<std::string> chars = SplitCharacters(Text(AsStyleRun(run)->text));
  model.chars.insert(model.chars.begin() + position, chars.begin(), chars.end());
  model.styles.insert(model.styles.begin() + position, chars.size(), style);
}

// One sequence of 300 random steps, checked after each.
void RunRandomSequence(uint32_t seed) {
  std::mt19937 random(seed);
  Store store;
  Model model;
  for (int step = 0; step < 300; ++step) {
    SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step));
    int32_t n = model.size();
    int32_t count = int32_t(store.Records().size());
    uint32_t op = random() % 20;
    if (op < 11) {
      // A style change inside, across or past the text; empty ranges only where a character follows.
      int32_t start = int32_t(random() % uint32_t(n + 4)) - 1;
      int32_t length = int32_t(random() % uint32_t(n + 4));
      if (length == 0 && start >= n) continue;
      int kind = int(random() % 6);
      uint32_t value = random() % 3;
      int32_t from = std::max(start, 0), to = std::min(start + length, n);
      bool applies = start >= 0 && start < n;
      const char* font = kFonts[random() % 4];
      switch (kind) {
        case 0: store.SetStyleBold(start, length, uint8_t(value ? 1 : 0)); break;
        case 1: store.SetStyleItalic(start, length, uint8_t(value ? 1 : 0)); break;
        case 2: store.SetStyleUnderline(start, length, uint8_t(value ? 2 : 0)); break;
        case 3: store.SetStyleColor(start, length, value * 0x102030u); break;
        case 4: store.SetStyleSize(start, length, int32_t(value) * 2); break;
        default: store.SetStyleFont(start, length, string(font)); break;
      }
      for (int32_t i = from; applies && i < to; ++i) {
        CharStyle& c = model.styles[size_t(i)];
        if (kind < 3) c.flags[kind] = value != 0;
        else if (kind == 3) c.color = value * 0x102030u;
        else if (kind == 4) c.size = int32_t(value) * 2;
        else if (!SameFont(c.font, font)) c.font = font;
      }
    } else if (op < 12) {
      std::string text = random() % 5 ? RandomText(random, 12) : "";
      // Text assignment as StyledText does it, on this store.
      for (int32_t i = store.GetRunCount(); i-- > 0;) store.RemoveRun(i);
      Held run(MakeRun(text));
      store.AppendRun(run);
      model.chars = SplitCharacters(text);
      model.styles.assign(model.chars.size(), CharStyle());
    } else if (op < 15) {
      CharStyle style;
      Held run(RandomRun(random, &style));
      int32_t index = int32_t(random() % uint32_t(count + 3)) - 1;
      int32_t clamped = std::min(std::max(index, 0), count);
      int32_t position = clamped < count ? store.Records()[uint32_t(clamped)].start : n;
      store.InsertRun(run, index);
      InsertIntoModel(model, position, run, style);
    } else if (op < 17) {
      CharStyle style;
      Held run(RandomRun(random, &style));
      store.AppendRun(run);
      InsertIntoModel(model, n, run, style);
    } else if (op < 19) {
      int32_t index = int32_t(random() % uint32_t(count + 2)) - 1;
      RaiseCapture raised;
      if (index >= 0 && index < count) {
        const Store::RunRecord& r = store.Records()[uint32_t(index)];
        model.chars.erase(model.chars.begin() + r.start, model.chars.begin() + r.start + r.length);
        model.styles.erase(model.styles.begin() + r.start, model.styles.begin() + r.start + r.length);
      }
      store.RemoveRun(index);
      ASSERT_EQ(raised.count(), index >= 0 && index < count ? 0u : 1u);
    } else {
      int32_t alignment = int32_t(random() % 4);
      store.SetParagraphAlignment(0, n, alignment);
      if (store.Records().size() > 0) ASSERT_EQ(store.GetParagraphAlignment(0, n), alignment);
    }
    ASSERT_NO_FATAL_FAILURE(CheckRecords(store, model));
    store.GetRunCount();
    ASSERT_NO_FATAL_FAILURE(CheckNormalised(store));
    ASSERT_NO_FATAL_FAILURE(CheckRecords(store, model));
    ASSERT_NO_FATAL_FAILURE(CheckReaders(store, model, random));
  }
}

// Eight seeds here; VQ_RUN_STORE_SEEDS=n runs n of them, from
// VQ_RUN_STORE_FIRST_SEED (1 when not set).
TEST(RunStore, RandomSequencesMatchAPerCharacterModel) {
  const uint32_t first = getenv("VQ_RUN_STORE_FIRST_SEED") ? uint32_t(atol(getenv("VQ_RUN_STORE_FIRST_SEED"))) : 1;
  const uint32_t count = getenv("VQ_RUN_STORE_SEEDS") ? uint32_t(atol(getenv("VQ_RUN_STORE_SEEDS"))) : 8;
  for (uint32_t seed = first; seed - first < count; ++seed) {
    RunRandomSequence(seed);
    if (HasFailure()) {
      ADD_FAILURE() << "VQ_RUN_STORE_FIRST_SEED=" << seed << " VQ_RUN_STORE_SEEDS=1 repeats it";
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// Runs whose texts differ in encoding join in UTF-8, and the joined record's
// length is its text's character count: a later change cuts where it is asked.

struct EncodedText {
  std::string bytes;
  uint32_t encoding;
};

RuntimeObject* EncodedRun(const EncodedText& text, bool bold) {
  RuntimeObject* run = NewStyleRun();
  stringStorage* s = stringStorage::FromBytes(text.bytes.data(), uint32_t(text.bytes.size()), text.encoding);
  StyleRunVQConstructor(run, s);
  stringStorage::RemoveReference(s);
  AsStyleRun(run)->bold = bold;
  return run;
}

// Starts contiguous from 0, and each record as long as its text counts.
void CheckCounts(const Store& store) {
  const auto& records = store.Records();
  int32_t position = 0;
  for (uint32_t i = 0; i < records.size(); ++i) {
    ASSERT_EQ(records[i].start, position) << "record " << i;
    ASSERT_EQ(records[i].length, StringDBCSLen(store.RecordText(i).Storage())) << "record " << i;
    position += records[i].length;
  }
}

int32_t TotalLength(const Store& store) {
  return store.Records().size() ? store.Records().Last().start + store.Records().Last().length : 0;
}

// A text as the code units of UTF-16 that it holds, whatever its encoding,
// ASCII as it is and other units as <XXXX>, so that the pieces of a text shown
// one after the other show as the whole text does (half of a surrogate pair
// included). Bytes of no known encoding beyond ASCII show as [XX], and bytes
// that UTF-8 cannot read as {XX}: a text relabelled rather than converted
// shows otherwise than it did.
std::string Shown(const string& text) {
  std::string out;
  char unit[16];
  auto add = [&](uint32_t u) {
    if (u < 0x80) {
      out += char(u);
    } else if (u > 0xFFFF) {
      snprintf(unit, sizeof unit, "<%04X><%04X>", 0xD800 + ((u - 0x10000) >> 10), 0xDC00 + ((u - 0x10000) & 0x3FF));
      out += unit;
    } else {
      snprintf(unit, sizeof unit, "<%04X>", u);
      out += unit;
    }
  };
  const std::string bytes = Text(text.Storage());
  const uint32_t encoding = text.Encoding();
  if (encoding == kEncodingUTF16) {
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) add(uint8_t(bytes[i]) | uint32_t(uint8_t(bytes[i + 1])) << 8);
    return out;
  }
  if (encoding == kEncodingUnknown) {
    for (unsigned char b : bytes) {
      if (b < 0x80) {
        out += char(b);
      } else {
        snprintf(unit, sizeof unit, "[%02X]", b);
        out += unit;
      }
    }
    return out;
  }
  const std::string utf8 = encoding == kEncodingUTF8 ? bytes : Text(ConvertEncoding(text, kEncodingUTF8).Storage());
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    const size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    bool whole = n > 0 && i + n <= utf8.size();
    for (size_t k = 1; whole && k < n; ++k) whole = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
    if (!whole) {
      snprintf(unit, sizeof unit, "{%02X}", b);
      out += unit;
      ++i;
      continue;
    }
    uint32_t u = n == 1 ? b : b & (0xFF >> (n + 1));
    for (size_t k = 1; k < n; ++k) u = u << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    add(u);
    i += n;
  }
  return out;
}

// Whether UTF-16 text holds half of a surrogate pair without the other half.
bool HasLoneSurrogate(const std::string& bytes) {
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const uint32_t u = uint8_t(bytes[i]) | uint32_t(uint8_t(bytes[i + 1])) << 8;
    const bool high = u >= 0xD800 && u < 0xDC00;
    const uint32_t next = i + 3 < bytes.size() ? uint8_t(bytes[i + 2]) | uint32_t(uint8_t(bytes[i + 3])) << 8 : 0;
    if (high && next >= 0xDC00 && next < 0xE000) i += 2;
    else if (u >= 0xD800 && u < 0xE000) return true;
  }
  return false;
}

// Neighbours of one style only where the text of one of them cannot be
// converted exactly (bytes of no known encoding beyond ASCII, half of a
// surrogate pair) and their encodings differ; no empty run before the last.
void CheckNormalisedBesideUnconvertible(const Store& store) {
  const auto& records = store.Records();
  auto unconvertible = [&](uint32_t i) {
    const string text = store.RecordText(i);
    if (text.Encoding() == kEncodingUTF16) return HasLoneSurrogate(Text(text.Storage()));
    return text.Encoding() == kEncodingUnknown && !text.ContainsOnlyASCII();
  };
  for (uint32_t i = 0; i < records.size(); ++i) {
    if (i + 1 < records.size()) ASSERT_GT(records[i].length, 0) << "an empty run before the last";
    if (i == 0 || !SameStyle(records[i - 1].run, records[i].run)) continue;
    ASSERT_TRUE(store.RecordText(i - 1).Encoding() != store.RecordText(i).Encoding() &&
                (unconvertible(i - 1) || unconvertible(i)))
        << "equal neighbours at " << i << ": " << Shown(store.RecordText(i - 1)) << " and "
        << Shown(store.RecordText(i));
  }
}

const EncodedText kSmile16{std::string("x\0\x3D\xD8\x00\xDE", 6), kEncodingUTF16};  // x and U+1F600 as a pair

TEST(RunStore, RunsOfDifferentEncodingsJoinInUTF8AndCountAgain) {
  struct Case {
    const char* name;
    std::vector<EncodedText> runs;
    const char* joined;  // UTF-8
  };
  const Case cases[] = {
      {"UTF-16 with a surrogate pair, then UTF-8", {kSmile16, {"yz", kEncodingUTF8}}, "x\xF0\x9F\x98\x80yz"},
      {"UTF-8, then bytes of no known encoding", {{"\xC3\xA9", kEncodingUTF8}, {"ab", kEncodingUnknown}}, "\xC3\xA9" "ab"},
      {"Mac Roman, UTF-16 and UTF-8 in a row",
       {{"caf\x8E", kEncodingMacRoman}, {std::string("!\0", 2), kEncodingUTF16}, {"\xE2\x82\xAC", kEncodingUTF8}},
       "caf\xC3\xA9!\xE2\x82\xAC"},
      {"UTF-8 between two UTF-16 texts", {kSmile16, {"-", kEncodingUTF8}, kSmile16}, "x\xF0\x9F\x98\x80-x\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store store;
    for (const EncodedText& text : c.runs) {
      Held run(EncodedRun(text, false));
      store.AppendRun(run);
    }
    ASSERT_EQ(store.GetRunCount(), 1);
    EXPECT_EQ(Text(store.RecordText(0).Storage()), c.joined);
    EXPECT_EQ(store.RecordText(0).Encoding(), uint32_t(kEncodingUTF8));
    ASSERT_NO_FATAL_FAILURE(CheckCounts(store));
    // The last character alone turns bold.
    std::vector<std::string> chars = SplitCharacters(c.joined);
    store.SetStyleBold(int32_t(chars.size()) - 1, 1, 1);
    ASSERT_EQ(store.GetRunCount(), 2);
    EXPECT_EQ(Text(store.RecordText(1).Storage()), chars.back());
    EXPECT_TRUE(store.GetStyleBold(int32_t(chars.size()) - 1, 1, nullptr));
    EXPECT_FALSE(store.GetStyleBold(int32_t(chars.size()) - 2, 1, nullptr));
  }

  // Random runs of five encodings, bold or plain, appended, inserted, styled
  // and read in any order: every record counts its text at every step.
  const EncodedText texts[] = {
      kSmile16,
      {std::string("a\0\xE9\0", 4), kEncodingUTF16},
      {"\xC3\xA9t\xE2\x82\xAC", kEncodingUTF8},
      {"ab\xC3", kEncodingUnknown},
      {"\x8E\x8F", kEncodingMacRoman},
      {"plain", kEncodingASCII},
  };
  std::mt19937 random(106);
  for (int round = 0; round < 20; ++round) {
    Store store;
    std::string shown;  // the text as Shown gives it
    for (int step = 0; step < 60; ++step) {
      SCOPED_TRACE("round " + std::to_string(round) + " step " + std::to_string(step));
      const int32_t total = store.Records().size() ? store.Records().Last().start + store.Records().Last().length : 0;
      switch (random() % 4) {
        case 0: {
          const EncodedText& text = texts[random() % 6];
          Held run(EncodedRun(text, random() % 2));
          store.AppendRun(run);
          shown += Shown(string(text.bytes.data(), uint32_t(text.bytes.size()), text.encoding));
          break;
        }
        case 1: {
          const EncodedText& text = texts[random() % 6];
          Held run(EncodedRun(text, random() % 2));
          const uint32_t index = random() % uint32_t(store.GetRunCount() + 1);
          std::string before;
          for (uint32_t i = 0; i < index; ++i) before += Shown(store.RecordText(i));
          store.InsertRun(run, int32_t(index));
          shown.insert(before.size(), Shown(string(text.bytes.data(), uint32_t(text.bytes.size()), text.encoding)));
          break;
        }
        case 2:
          store.SetStyleBold(int32_t(random() % uint32_t(total + 1)), int32_t(random() % 6), uint8_t(random() % 2));
          break;
        default: store.GetStyleBold(int32_t(random() % uint32_t(total + 1)), 2, nullptr); break;
      }
      ASSERT_NO_FATAL_FAILURE(CheckCounts(store));
      store.GetRunCount();
      ASSERT_NO_FATAL_FAILURE(CheckCounts(store));
      ASSERT_NO_FATAL_FAILURE(CheckNormalisedBesideUnconvertible(store));
      std::string now;
      for (uint32_t i = 0; i < store.Records().size(); ++i) now += Shown(store.RecordText(i));
      ASSERT_EQ(now, shown);
    }
  }
}

// A style change never changes the text: runs made alike whose texts cannot
// both be brought to one encoding unchanged (bytes of no known encoding
// beyond ASCII, or ASCII text with other bytes) stay runs of their own, with
// their lengths, through later changes and reads.
TEST(RunStore, RunsOfTextThatCannotBeConvertedStayApart) {
  struct Case {
    const char* name;
    std::vector<EncodedText> runs;  // bold and plain by turns, then all plain
    std::vector<EncodedText> after;
  };
  const Case cases[] = {
      {"UTF-8, then a degree sign of no known encoding",
       {{"ab", kEncodingUTF8}, {"25\xB0" "C", kEncodingUnknown}},
       {{"ab", kEncodingUTF8}, {"25\xB0" "C", kEncodingUnknown}}},
      {"UTF-8, then bytes of no known encoding that UTF-8 reads as continuations",
       {{"ab", kEncodingUTF8}, {"\x80\x80z", kEncodingUnknown}},
       {{"ab", kEncodingUTF8}, {"\x80\x80z", kEncodingUnknown}}},
      {"bytes of no known encoding, then UTF-16",
       {{"\xB0", kEncodingUnknown}, {std::string("a\0", 2), kEncodingUTF16}},
       {{"\xB0", kEncodingUnknown}, {std::string("a\0", 2), kEncodingUTF16}}},
      {"UTF-8 on either side of bytes of no known encoding",
       {{"ab", kEncodingUTF8}, {"\xB0", kEncodingUnknown}, {"cd", kEncodingUTF8}},
       {{"ab", kEncodingUTF8}, {"\xB0", kEncodingUnknown}, {"cd", kEncodingUTF8}}},
      {"ASCII text holding a byte beyond ASCII, then UTF-8",
       {{"a\xE9", kEncodingASCII}, {"b", kEncodingUTF8}}, {{"a\xE9", kEncodingASCII}, {"b", kEncodingUTF8}}},
      {"two texts of no known encoding join as they are",
       {{"25\xB0" "C", kEncodingUnknown}, {"\xB0" "F", kEncodingUnknown}},
       {{"25\xB0" "C\xB0" "F", kEncodingUnknown}}},
      {"ASCII bytes of no known encoding are UTF-8 too",
       {{"\xC3\xA9", kEncodingUTF8}, {"ab", kEncodingUnknown}}, {{"\xC3\xA9" "ab", kEncodingUTF8}}},
      {"Mac Roman converts", {{"ab", kEncodingUTF8}, {"caf\x8E", kEncodingMacRoman}},
       {{"abcaf\xC3\xA9", kEncodingUTF8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store store;
    int32_t total = 0;
    for (size_t k = 0; k < c.runs.size(); ++k) {
      Held run(EncodedRun(c.runs[k], k % 2 == 1));
      store.AppendRun(run);
      total += StringDBCSLen(AsStyleRun(run)->text);
    }
    store.GetRunCount();
    store.SetStyleBold(0, total, 0);
    // A change inside the first run and back, with reads between.
    store.SetStyleSize(0, 1, 9);
    store.GetRunCount();
    store.SetStyleSize(0, 1, 0);
    EXPECT_EQ(store.GetRunCount(), int32_t(c.after.size()));
    ASSERT_NO_FATAL_FAILURE(CheckCounts(store));
    for (uint32_t i = 0; i < c.after.size(); ++i) {
      EXPECT_EQ(Text(store.RecordText(i).Storage()), c.after[i].bytes) << "run " << i;
      EXPECT_EQ(store.RecordText(i).Encoding(), c.after[i].encoding) << "run " << i;
    }
    EXPECT_EQ(TotalLength(store), total);
    EXPECT_FALSE(store.GetStyleBold(0, total, nullptr));
  }

  // Half of a surrogate pair cannot be converted, so its run stays beside a
  // run of UTF-8 of its style; when the other half joins it, the whole pair
  // joins the UTF-8 run, on either side. Positions count UTF-16 units: x, the
  // high half and the low half.
  struct Halves {
    const char* name;
    bool pairFirst;
    int32_t apartStart, apartLength;  // plain first: the half beside ab (with x when after it)
    int32_t joinStart, joinLength;    // plain then: the rest of the pair
    const char* joined;
  };
  const Halves halves[] = {
      {"ab, then the pair", false, 2, 2, 4, 1, "abx\xF0\x9F\x98\x80"},
      {"the pair, then ab", true, 2, 1, 0, 2, "x\xF0\x9F\x98\x80" "ab"},
  };
  for (const Halves& h : halves) {
    SCOPED_TRACE(h.name);
    Store store;
    Held ab(EncodedRun({"ab", kEncodingUTF8}, false)), pair(EncodedRun(kSmile16, true));
    store.AppendRun(h.pairFirst ? pair : ab);
    store.AppendRun(h.pairFirst ? ab : pair);
    store.GetRunCount();
    store.SetStyleBold(h.apartStart, h.apartLength, 0);
    EXPECT_EQ(store.GetRunCount(), 3);
    EXPECT_EQ(TotalLength(store), 5);
    store.SetStyleBold(h.joinStart, h.joinLength, 0);
    EXPECT_EQ(store.GetRunCount(), 1);
    EXPECT_EQ(Text(store.RecordText(0).Storage()), h.joined);
    EXPECT_EQ(TotalLength(store), 4);
  }
}

}  // namespace run_store_test
