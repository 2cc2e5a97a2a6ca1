// Style changes on the run store, record by record: long mixed sequences of
// changes, with no read in between to normalise them, must leave exactly the
// records (texts, starts, styles, alignments, empty runs included) that a plain
// list of runs gets from the store's documented rules: the selection found by a
// walk from the first record, the edge runs cut, each piece a copy of its run;
// and so must the read that normalises them and the removals that follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "styled_text_support.h"

namespace run_store_splits_test {

using namespace styled_text_support;
using Store = StyledTextBaseImp;

struct ModelRun {
  std::vector<std::string> chars;  // one UTF-8 character each
  bool bold = false, italic = false, underline = false;
  uint32_t color = 0;
  int32_t size = 0;
  std::string font;
  int32_t alignment = 0;
};

std::string Lower(std::string s) {
  for (char& c : s) c = char(tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Line(const std::string& text, int32_t start, int32_t length, bool bold, bool italic, bool underline,
                 uint32_t color, int32_t size, const std::string& font, int32_t alignment) {
  return text + "@" + std::to_string(start) + "+" + std::to_string(length) + (bold ? "B" : "") + (italic ? "I" : "") +
         (underline ? "U" : "") + " c" + std::to_string(color) + " s" + std::to_string(size) + " f" + font + " a" +
         std::to_string(alignment) + "\n";
}

std::string Describe(const Store& store) {
  std::string out;
  const auto& records = store.Records();
  for (uint32_t i = 0; i < records.size(); ++i) {
    const StyleRunObject* run = AsStyleRun(records[i].run);
    out += Line(Text(store.RecordText(i).Storage()), records[i].start, records[i].length, run->bold, run->italic, run->underline,
                run->textColor, run->size, Text(run->font), records[i].alignment);
  }
  return out;
}

// The plain list of runs, changed by the rules as the store states them.
struct Model {
  std::vector<ModelRun> runs;

  int32_t Length(size_t i) const { return int32_t(runs[i].chars.size()); }
  int32_t Start(size_t i) const {
    int32_t s = 0;
    for (size_t k = 0; k < i; ++k) s += Length(k);
    return s;
  }
  int32_t Total() const { return Start(runs.size()); }

  std::string Describe() const {
    std::string out;
    int32_t start = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
      const ModelRun& r = runs[i];
      std::string text;
      for (const std::string& c : r.chars) text += c;
      out += Line(text, start, Length(i), r.bold, r.italic, r.underline, r.color, r.size, r.font, r.alignment);
      start += Length(i);
    }
    return out;
  }

  // What a read does first: an empty run followed by another goes, and a run
  // of its kept neighbour's style joins it (the neighbour's font name and
  // alignment stay).
  void Normalise() {
    std::vector<ModelRun> kept;
    for (const ModelRun& r : runs) {
      if (!kept.empty() && kept.back().chars.empty()) kept.pop_back();
      if (!kept.empty()) {
        const ModelRun& k = kept.back();
        if (k.bold == r.bold && k.italic == r.italic && k.underline == r.underline && k.color == r.color &&
            k.size == r.size && Lower(k.font) == Lower(r.font)) {
          kept.back().chars.insert(kept.back().chars.end(), r.chars.begin(), r.chars.end());
          continue;
        }
      }
      kept.push_back(r);
    }
    runs = kept;
  }

  // kind: 0 bold, 1 italic, 2 underline, 3 colour, 4 size, 5 font.
  void Change(int kind, int32_t start, int32_t length, uint32_t value, const std::string& font) {
    if (start < 0 || length < 0) return;
    int32_t total = Total();
    if (start > total) return;
    if (length > total - start) {
      length = total - start;
      if (length == 0) return;
    }
    int32_t end = start + length;
    // The walk: the start's run is the last met with s <= start <= s + l, the
    // end's the first with s <= end <= s + l, where the walk stops.
    int32_t first = 0, last = int32_t(runs.size());
    for (size_t i = 0, s = 0; i < runs.size(); s += size_t(Length(i)), ++i) {
      int32_t l = Length(i);
      if (int32_t(s) <= start && start <= int32_t(s) + l) first = int32_t(i);
      if (int32_t(s) <= end && end <= int32_t(s) + l) {
        last = int32_t(i);
        break;
      }
    }
    for (int32_t i = first; i <= last && i < int32_t(runs.size()); ++i) {
      ModelRun& run = runs[size_t(i)];
      bool has = kind == 0   ? run.bold == (value != 0)
                 : kind == 1 ? run.italic == (value != 0)
                 : kind == 2 ? run.underline == (value != 0)
                 : kind == 3 ? run.color == value
                 : kind == 4 ? uint32_t(run.size) == value
                             : Lower(run.font) == Lower(font);
      if (has) continue;
      int32_t s = Start(size_t(i)), l = Length(size_t(i));
      int32_t cutLeft = s < start ? start - s : 0;
      int32_t cutRight = end < s + l ? s + l - end : 0;
      ModelRun left = run, right = run;
      left.chars.assign(run.chars.begin(), run.chars.begin() + cutLeft);
      right.chars.assign(run.chars.end() - cutRight, run.chars.end());
      run.chars = std::vector<std::string>(run.chars.begin() + cutLeft, run.chars.end() - cutRight);
      // Pieces go in after the changed run is cut (run is not used past here).
      if (cutRight) runs.insert(runs.begin() + i + 1, right), ++last;
      if (cutLeft) runs.insert(runs.begin() + i, left), ++i, ++last;
      ModelRun* changed = &runs[size_t(i)];
      if (cutRight) ++i;  // the right piece lies past the range
      switch (kind) {
        case 0: changed->bold = value != 0; break;
        case 1: changed->italic = value != 0; break;
        case 2: changed->underline = value != 0; break;
        case 3: changed->color = value; break;
        case 4: changed->size = int32_t(value); break;
        default: changed->font = font; break;
      }
    }
  }
};

void Apply(Store& store, int kind, int32_t start, int32_t length, uint32_t value, const std::string& font) {
  switch (kind) {
    case 0: store.SetStyleBold(start, length, uint8_t(value)); break;
    case 1: store.SetStyleItalic(start, length, uint8_t(value)); break;
    case 2: store.SetStyleUnderline(start, length, uint8_t(value)); break;
    case 3: store.SetStyleColor(start, length, value); break;
    case 4: store.SetStyleSize(start, length, int32_t(value)); break;
    default: store.SetStyleFont(start, length, string(font.c_str())); break;
  }
}

// A store and its model from runs appended to a fresh store (whose empty first
// run stays), with alignments set on the runs as records.
struct Layout {
  const char* name;
  std::vector<ModelRun> appended;
};

void Build(const Layout& layout, Store& store, Model& model) {
  model.runs.assign(1, ModelRun());
  for (const ModelRun& r : layout.appended) {
    std::string text;
    for (const std::string& c : r.chars) text += c;
    Held run(MakeRun(text, r.bold, r.size, r.font));
    AsStyleRun(run)->italic = r.italic;
    AsStyleRun(run)->underline = r.underline;
    AsStyleRun(run)->textColor = r.color;
    store.AppendRun(run);
    ModelRun m = r;
    m.alignment = 0;
    model.runs.push_back(m);
  }
  // Alignments straight on the records: setting them through the store would normalise.
  const auto& records = store.Records();
  for (uint32_t i = 0; i < records.size(); ++i) {
    const_cast<Store::RunRecord&>(records[i]).alignment = int32_t(i % 3);
    model.runs[i].alignment = int32_t(i % 3);
  }
}

ModelRun Piece(const std::string& text, bool bold = false, int32_t size = 0, const std::string& font = "",
             uint32_t color = 0) {
  ModelRun r;
  r.chars = SplitCharacters(text);
  r.bold = bold, r.size = size, r.font = font, r.color = color;
  return r;
}

// Each layout through rounds of 300 random steps, a seed for each round
// (VQ_RUN_STORE_FIRST_SEED and on; VQ_RUN_STORE_SPLIT_ROUNDS rounds, one when
// not set): the seed of a failing round is in its trace.
TEST(RunStoreSplits, MixedChangesLeaveTheRecordsOfThePlainRules) {
  const Layout layouts[] = {
      {"one long run", {Piece("abcdefghijklmnopqrstuvwxyz0123456789")}},
      // Long stretches of one-byte characters are walked eight bytes at a time:
      // multibyte characters within and across those words.
      {"long runs with scattered multibyte characters",
       {Piece("abcdefgh\xC3\xA9ijklmnopq\xE2\x82\xAC" "rstuvwxy\xF0\x9F\x98\x80z012345\xC3\xA9\xC3\xA9" "6789abcdefghijk"),
        Piece("lmnopqrstuvw\xC3\xA9xyzabcdefghi\xE2\x82\xAC\xE2\x82\xAC" "jklmnopqrstuvwxyz", true)}},
      {"runs of several styles with multibyte characters",
       {Piece("ab\xC3\xA9" "cd", true), Piece("\xE2\x82\xAC" "fgh", false, 4, "Geneva"), Piece("ijklmn", false, 2, "", 7),
        Piece("op\xC3\xA9q", true, 4, "geneva")}},
      {"empty runs between, after and before runs",
       {Piece("abcd"), Piece(""), Piece("efgh", true), Piece(""), Piece(""), Piece("ijkl", false, 2), Piece("")}},
      {"single characters", {Piece("a"), Piece("b", true), Piece("c"), Piece("d", false, 2), Piece("e", true, 2)}},
      // Records sit in blocks of 32: changes and removals across blocks.
      {"hundreds of runs", {}},
  };
  const char* const fonts[] = {"", "Geneva", "GENEVA", "Times"};
  const uint32_t first = getenv("VQ_RUN_STORE_FIRST_SEED") ? uint32_t(atol(getenv("VQ_RUN_STORE_FIRST_SEED"))) : 1;
  const int rounds = getenv("VQ_RUN_STORE_SPLIT_ROUNDS") ? atoi(getenv("VQ_RUN_STORE_SPLIT_ROUNDS")) : 1;
  for (Layout layout : layouts) {
    if (layout.appended.empty())
      for (int i = 0; i < 100; ++i) layout.appended.push_back(Piece(i % 7 ? "xy" : "\xC3\xA9", i % 2, i % 3 * 2));
    for (int round = 0; round < rounds; ++round) {
      const uint32_t seed = first + uint32_t(round);
      std::mt19937 random(seed);
      Store store;
      Model model;
      Build(layout, store, model);
      ASSERT_EQ(Describe(store), model.Describe()) << layout.name;
      for (int step = 0; step < 300; ++step) {
        if (step == 150) {
          // A read normalises; then some runs go, from anywhere.
          store.GetRunCount();
          model.Normalise();
          ASSERT_EQ(Describe(store), model.Describe()) << layout.name << ", seed " << seed << ", normalised";
          for (int k = 0; k < 5 && model.runs.size() > 1; ++k) {
            // A removal counts runs as a read does: the neighbours the last one joined merge first.
            model.Normalise();
            uint32_t index = random() % uint32_t(model.runs.size());
            store.RemoveRun(int32_t(index));
            model.runs.erase(model.runs.begin() + index);
          }
          ASSERT_EQ(Describe(store), model.Describe()) << layout.name << ", seed " << seed << ", runs removed";
        }
        int32_t total = model.Total();
        int32_t start, length;
        switch (random() % 6) {
          case 0: start = int32_t(random() % uint32_t(total + 1)), length = 0; break;  // a position
          case 1: start = int32_t(random() % uint32_t(total + 1)), length = int32_t(random() % 3); break;
          case 2: start = int32_t(random() % uint32_t(total + 3)) - 1, length = int32_t(random() % 60); break;
          case 3: start = model.Start(random() % model.runs.size()), length = int32_t(random() % 5); break;
          case 4: start = int32_t(random() % uint32_t(total + 1)), length = total - start; break;  // to the end
          default: start = int32_t(random() % uint32_t(total + 1)), length = int32_t(random() % 9) - 1; break;
        }
        int kind = int(random() % 6);
        uint32_t value = kind < 3 ? random() % 2 : kind == 3 ? (random() % 3) * 0x10203u : random() % 3 * 2;
        const char* font = fonts[random() % 4];
        SCOPED_TRACE(std::string(layout.name) + ", VQ_RUN_STORE_FIRST_SEED=" + std::to_string(seed) + ", step " +
                     std::to_string(step) + ": kind " + std::to_string(kind) + " at " + std::to_string(start) +
                     "+" + std::to_string(length));
        Apply(store, kind, start, length, value, font);
        model.Change(kind, start, length, value, font);
        ASSERT_EQ(Describe(store), model.Describe());
      }
    }
  }
}

}  // namespace run_store_splits_test
