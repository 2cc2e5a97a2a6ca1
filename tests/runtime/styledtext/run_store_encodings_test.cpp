// The run store with texts of several encodings: a random sequence of style
// changes (empty ranges among them), insertions (empty runs among them) and
// removals, read after every step or only now and then, checked against a
// per-character model (the text never changes, runs of one style meet only
// where their texts cannot join, the whole text keeps the characters and the
// paragraphs that the styles count), with ISO-2022-JP and double-byte texts
// among them (counted by the byte, cut between characters); then tables of
// each kind of cut at every start and length, and the bytes walked per change
// on long lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <random>
#include <string>
#include <vector>

#include "../../support/RaiseCapture.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/styledtext/ParagraphTable.h"
#include "runtime/text/MultiByteText.h"
#include "runtime/text/TextEntryPoints.h"
#include "styled_text_support.h"

namespace run_store_encodings_test {
using namespace styled_text_support;
using Store = StyledTextBaseImp;
constexpr uint32_t kEncodingISO2022JP = 0x0820;
constexpr uint32_t kEncodingShiftJIS = 0x0A01;
constexpr uint32_t kEncodingJohab = 0x0510;
constexpr uint32_t kEncodingEUCJP = 0x0920;
constexpr uint32_t kEncodingGBK = 0x0631;

struct Enc { std::string bytes; uint32_t encoding; };

// The texts a sequence inserts: a family of its own for each seed, so that
// every family also meets only itself.
const std::vector<Enc> kMixedPieces = {
    {"ab", kEncodingUTF8}, {"\xC3\xA9", kEncodingUTF8}, {"\xB0", kEncodingUnknown}, {"c\xB0" "d", kEncodingUnknown},
    {"cd", kEncodingUnknown}, {"caf\x8E", kEncodingMacRoman}, {std::string("x\0y\0", 4), kEncodingUTF16},
    {std::string("\xE9\0", 2), kEncodingUTF16}, {"q", kEncodingASCII},
    // ISO-2022-JP: 7-bit, escape sequences switching to a two-byte set and back.
    {"\x1B$B$3$s\x1B(B", kEncodingISO2022JP}, {"a\x1B$B$\"\x1B(Bb", kEncodingISO2022JP}, {"xy", kEncodingISO2022JP},
    // Double-byte: counted by the byte, trail bytes in the ASCII range.
    {"\x83\x41" "b\x83\x42", kEncodingShiftJIS}, {"\xD0\x65x\x8B\x69", kEncodingJohab},
};
const std::vector<Enc> kShiftedPieces = {
    {"\x1B$B$3$s\x1B(B", kEncodingISO2022JP}, {"a\x1B$B$\"\x1B(Bb", kEncodingISO2022JP}, {"xy\r", kEncodingISO2022JP},
    {"a\x1B$B$3\r\n$s\x1B(Bb", kEncodingISO2022JP}, {"\x1B$B$K\n$A", kEncodingISO2022JP},  // the last left shifted
};
const std::vector<Enc> kJohabPieces = {
    {"\xD0\x65x\x8B\x69", kEncodingJohab}, {"\x8B\xA1\r\x8B\xA1", kEncodingJohab}, {"a\n", kEncodingJohab},
};
const std::vector<Enc> kEUCJPPieces = {
    {"\xA4\xA2\x8F\xB0\xA1", kEncodingEUCJP}, {"\x8E\xB1x\r", kEncodingEUCJP}, {"\xB0\xA1\n\xB0\xA1", kEncodingEUCJP},
};
const std::vector<Enc> kDoubleBytePieces = {
    {"\x83\x41" "b\x83\x42", kEncodingShiftJIS}, {"\x88\x9F\r\n", kEncodingShiftJIS}, {"\x83\x41", kEncodingShiftJIS},
};
const std::vector<Enc> kGBKPieces = {
    {"\x81\x40" "b\xC4\xE3", kEncodingGBK}, {"\xB0\xA1\r\xB0\xA1", kEncodingGBK},
};
const std::vector<Enc>* const kFamilies[] = {&kMixedPieces, &kShiftedPieces, &kJohabPieces,
                                             &kEUCJPPieces, &kDoubleBytePieces, &kGBKPieces};

bool IsDoubleByte(uint32_t encoding) {
  return encoding == kEncodingShiftJIS || encoding == kEncodingJohab || encoding == kEncodingEUCJP ||
         encoding == kEncodingGBK;
}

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
// Texts recur throughout a sequence: each is converted once.
std::vector<std::string> Tokens(const string& text) {
  static std::map<std::pair<uint32_t, std::string>, std::vector<std::string>> known;
  const std::string bytes = Text(text.Storage());
  auto found = known.find({text.Encoding(), bytes});
  if (found != known.end()) return found->second;
  std::vector<std::string> out;
  char unit[16];
  if (text.Encoding() == kEncodingUnknown) {
    for (unsigned char b : bytes) {
      if (b < 0x80) out.push_back(std::string(1, char(b)));
      else { snprintf(unit, sizeof unit, "[%02X]", b); out.push_back(unit); }
    }
  } else {
    const std::string utf8 =
        text.Encoding() == kEncodingUTF8 ? bytes : Text(ConvertEncodingUncached(text, kEncodingUTF8).Storage());
    for (const std::string& c : SplitCharacters(utf8)) {
      if (c.size() == 1) { out.push_back(c); continue; }
      uint32_t u = c.size() == 2 ? (c[0] & 0x1F) : c.size() == 3 ? (c[0] & 0x0F) : (c[0] & 0x07);
      for (size_t k = 1; k < c.size(); ++k) u = u << 6 | (static_cast<unsigned char>(c[k]) & 0x3F);
      snprintf(unit, sizeof unit, "<%04X>", u);
      out.push_back(unit);
    }
  }
  known[{text.Encoding(), bytes}] = out;
  return out;
}

// Kept apart by a join: bytes of no known encoding beyond ASCII, or text that
// does not come back the same from UTF-8 (ISO-2022-JP holding only escape
// sequences converts to nothing).
bool Unconvertible(const string& text) {
  if ((text.Encoding() == kEncodingUnknown || text.Encoding() == kEncodingASCII) && !text.ContainsOnlyASCII())
    return true;
  if (text.Encoding() != kEncodingISO2022JP) return false;
  const string back = ConvertEncodingUncached(ConvertEncoding(text, kEncodingUTF8), kEncodingISO2022JP);
  return Text(back.Storage()) != Text(text.Storage());
}

// A position of the store: a character, or in ISO-2022-JP or double-byte text
// (counted by the byte) a byte of an escape sequence ("^", then "^+") or a
// later byte of a character ("+"). Those after the first of a unit continue it.
struct Cell {
  std::string token;
  bool bold;
  int32_t size;
  bool Continues() const { return token == "+" || token == "^+"; }
  bool IsCharacter() const { return token != "+" && token[0] != '^'; }
};

// The positions of bytes [from, to) of ISO-2022-JP text, walked from its start.
std::vector<std::string> ShiftedTokens(const std::string& bytes, size_t from, size_t to) {
  std::vector<std::string> out;
  std::string shift;
  bool twoBytes = false;
  for (size_t at = 0; at < to;) {
    size_t unit = 1;
    std::vector<std::string> tokens;
    if (bytes[at] == 0x1B) {
      while (at + unit < to && bytes[at + unit] >= 0x20 && bytes[at + unit] <= 0x2F) ++unit;
      if (at + unit < to) ++unit;
      shift = bytes.substr(at, unit);
      twoBytes = shift.find('$') != std::string::npos;
      tokens.push_back("^");
      for (size_t k = 1; k < unit; ++k) tokens.push_back("^+");
    } else {
      if (twoBytes && at + 1 < to && uint8_t(bytes[at]) >= 0x21 && uint8_t(bytes[at + 1]) >= 0x21) unit = 2;
      const std::string character = shift + bytes.substr(at, unit) + "\x1B(B";
      tokens = Tokens(string(character.data(), uint32_t(character.size()), kEncodingISO2022JP));
      if (unit == 2) tokens.push_back("+");
    }
    if (at >= from) out.insert(out.end(), tokens.begin(), tokens.end());
    at += unit;
  }
  return out;
}

// The positions of double-byte text: its characters as the converter reads
// them, the shortest run of bytes that converts to one character (valid text
// only), a later byte of one as "+".
std::vector<std::string> DoubleByteTokens(const string& text) {
  static std::map<std::pair<uint32_t, std::string>, std::vector<std::string>> known;
  const std::string bytes = Text(text.Storage());
  auto found = known.find({text.Encoding(), bytes});
  if (found != known.end()) return found->second;
  std::vector<std::string> out;
  for (size_t at = 0; at < bytes.size();) {
    size_t unit = 1;
    std::vector<std::string> character;
    for (; unit <= 3 && at + unit <= bytes.size(); ++unit) {
      const string piece(bytes.data() + at, uint32_t(unit), text.Encoding());
      const string utf8 = ConvertEncodingUncached(piece, kEncodingUTF8);
      character = Tokens(piece);
      if (utf8.Encoding() == kEncodingUTF8 && character.size() == 1 && (character[0] != "?" || bytes[at] == '?')) break;
    }
    out.push_back(character.empty() ? "?" : character[0]);
    for (size_t k = 1; k < unit; ++k) out.push_back("+");
    at += unit;
  }
  known[{text.Encoding(), bytes}] = out;
  return out;
}

// The positions of a text given to the store.
std::vector<std::string> PositionTokens(const string& text) {
  if (IsDoubleByte(text.Encoding())) return DoubleByteTokens(text);
  if (text.Encoding() != kEncodingISO2022JP) return Tokens(text);
  const std::string bytes = Text(text.Storage());
  return ShiftedTokens(bytes, 0, bytes.size());
}

// The store against the model: every record starts where the one before
// ends, its length is its positions', its text reads its characters, and the
// characters in order are the model's with the model's styles: the text
// never changes. A join may convert ISO-2022-JP text, counting its
// characters again: the model then takes the store's positions (escape
// sequences and second bytes come and go, characters never).
void Check(const Store& store, std::vector<Cell>& model, bool normalised) {
  const auto& records = store.Records();
  int32_t position = 0;
  size_t cell = 0;
  std::vector<Cell> positions;
  auto nextCharacter = [&]() -> const Cell* {
    while (cell < model.size() && !model[cell].IsCharacter()) ++cell;
    return cell < model.size() ? &model[cell++] : nullptr;
  };
  for (uint32_t i = 0; i < records.size(); ++i) {
    const Store::RunRecord& record = records[i];
    ASSERT_EQ(record.start, position) << "record " << i;
    const string text = store.RecordText(i);
    std::vector<std::string> tokens;
    if (record.text && stringStorage::Encoding(record.text) == kEncodingISO2022JP) {
      tokens = ShiftedTokens(Text(record.text), size_t(record.offset), size_t(record.offset + record.bytes));
    } else {
      ASSERT_EQ(record.length, StringDBCSLen(text.Storage())) << "record " << i;
      tokens = PositionTokens(text);
    }
    ASSERT_EQ(int32_t(tokens.size()), record.length) << "record " << i;
    // The record's own text reads its characters.
    std::vector<std::string> characters, read = Tokens(text);
    for (const std::string& t : tokens)
      if (Cell{t, false, 0}.IsCharacter()) characters.push_back(t);
    ASSERT_EQ(characters, read) << "record " << i;
    const StyleRunObject* run = AsStyleRun(record.run);
    for (const std::string& t : tokens) {
      Cell mine{t, bool(run->bold), run->size};
      if (mine.IsCharacter()) {
        const Cell* expected = nextCharacter();
        ASSERT_NE(nullptr, expected) << "character " << position;
        ASSERT_EQ(t, expected->token) << "character " << position;
        ASSERT_EQ(mine.bold, expected->bold) << "character " << position;
        ASSERT_EQ(mine.size, expected->size) << "character " << position;
      }
      positions.push_back(mine);
      ++position;
    }
    if (normalised) {
      if (i + 1 < records.size()) ASSERT_GT(record.length, 0) << "empty run at " << i;
      if (i > 0 && SameStyle(records[i - 1].run, record.run)) {
        const string prev = store.RecordText(i - 1);
        ASSERT_TRUE(prev.Encoding() != text.Encoding() && (Unconvertible(prev) || Unconvertible(text)))
            << "equal neighbours at " << i;
      }
    }
  }
  ASSERT_EQ(nullptr, nextCharacter());
  model = positions;
}

// The whole text, as Text reads it, against the model: its characters are
// the model's, and it has as many positions as the records and the same
// paragraphs as the model's line ends. Before, a stretch of shifted text that
// stood apart from the rest of its text was framed by its shifts in the
// whole text only, which then had positions the runs did not count (27
// against 24), and such stores were not held to the count.
void CheckText(Store& store, const std::vector<Cell>& model) {
  const string whole = store.Text();
  std::vector<std::string> characters;
  for (const Cell& c : model)
    if (c.IsCharacter()) characters.push_back(c.token);
  const auto& records = store.Records();
  uint32_t encoding = 0;
  bool seen = false, oneEncoding = true;
  for (uint32_t i = 0; i < records.size(); ++i) {
    const Store::RunRecord& r = records[i];
    if (r.bytes == 0) continue;
    const uint32_t e = stringStorage::Encoding(r.text);
    oneEncoding &= !seen || e == encoding;
    encoding = e;
    seen = true;
  }
  if (!oneEncoding) return;
  ASSERT_EQ(characters, Tokens(whole)) << "the whole text";
  ASSERT_EQ(int32_t(model.size()), StringDBCSLen(whole.Storage())) << "the length of the whole text";
  std::string lineEnds;
  for (const Cell& c : model) lineEnds += c.token == "\r" || c.token == "\n" ? c.token[0] : 'x';
  ParagraphTable expected, read;
  expected.Build(string(lineEnds.data(), uint32_t(lineEnds.size()), kEncodingUnknown), 1);
  read.Build(whole, 1);
  ASSERT_EQ(expected.Count(), read.Count()) << "paragraphs";
  for (int32_t i = 0; i < expected.Count(); ++i) {
    ASSERT_EQ(expected.At(i).start, read.At(i).start) << "paragraph " << i;
    ASSERT_EQ(expected.At(i).length, read.At(i).length) << "paragraph " << i;
  }
}

// A style change over positions [start, to) of the model: the store cuts
// ISO-2022-JP and double-byte text between units, so the change takes whole
// units; an empty range changes no position.
void SetCells(std::vector<Cell>& model, int32_t start, int32_t to, const std::function<void(Cell&)>& change) {
  if (start == to) return;
  while (start > 0 && model[size_t(start)].Continues()) --start;
  while (to < int32_t(model.size()) && model[size_t(to)].Continues()) ++to;
  for (int32_t i = start; i < to; ++i) change(model[size_t(i)]);
}

// One sequence of steps over the seed's family of texts, read after every
// step or at random one step in readEvery.
void RunSeed(uint32_t seed, int readEvery, int steps) {
  std::mt19937 random(seed);
  const std::vector<Enc>& pieces = *kFamilies[seed % (sizeof kFamilies / sizeof kFamilies[0])];
  Store store;
  std::vector<Cell> model;
  for (int step = 0; step < steps; ++step) {
    SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step));
    const uint32_t op = random() % 10;
    if (op >= 5) {
      store.GetRunCount();  // inserting and removing read the runs first
      ASSERT_NO_FATAL_FAILURE(Check(store, model, true));
    }
    const int32_t n = int32_t(model.size());
    const int32_t count = int32_t(store.Records().size());
    if (op < 5) {
      int32_t start = int32_t(random() % uint32_t(n + 2));
      int32_t length = int32_t(random() % uint32_t(n + 2));
      if (start >= n) continue;
      if (random() % 4 == 0) length = 0;  // a position
      int32_t to = std::min(start + length, n);
      if (random() % 2) {
        uint8_t v = uint8_t(random() % 2);
        store.SetStyleBold(start, length, v);
        SetCells(model, start, to, [v](Cell& c) { c.bold = v; });
      } else {
        int32_t v = int32_t(random() % 2) * 3;
        store.SetStyleSize(start, length, v);
        SetCells(model, start, to, [v](Cell& c) { c.size = v; });
      }
    } else if (op < 8) {
      const Enc& e = pieces[random() % pieces.size()];
      bool bold = random() % 4 == 0;
      int32_t size = random() % 4 == 0 ? 3 : 0;
      bool empty = random() % 6 == 0;
      Held run(EncRun(empty ? Enc{"", e.encoding} : e, bold, size));
      int32_t index = int32_t(random() % uint32_t(count + 1));
      int32_t position = index < count ? store.Records()[uint32_t(index)].start : n;
      store.InsertRun(run, index);
      std::vector<std::string> tokens = PositionTokens(string(AsStyleRun(run)->text));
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
      ASSERT_NO_FATAL_FAILURE(CheckText(store, model));
    }
  }
}

// A seed of each family read after every step and one read now and then,
// from seed VQ_RUN_STORE_FIRST_SEED (1 when not set); VQ_RUN_STORE_SEEDS=n
// runs n seeds of each way instead, each of VQ_RUN_STORE_STEPS steps (150).
TEST(RunStoreEncodings, RandomSequencesMatchAPerCharacterModel) {
  const uint32_t first = getenv("VQ_RUN_STORE_FIRST_SEED") ? uint32_t(atol(getenv("VQ_RUN_STORE_FIRST_SEED"))) : 1;
  const uint32_t count = getenv("VQ_RUN_STORE_SEEDS") ? uint32_t(atol(getenv("VQ_RUN_STORE_SEEDS")))
                                                       : uint32_t(sizeof kFamilies / sizeof kFamilies[0]);
  const int steps = getenv("VQ_RUN_STORE_STEPS") ? atoi(getenv("VQ_RUN_STORE_STEPS")) : 150;
  for (int every : {1, 20}) {
    for (uint32_t seed = first; seed - first < count; ++seed) {
      RunSeed(seed, every, steps);
      if (HasFailure()) {
        ADD_FAILURE() << "VQ_RUN_STORE_FIRST_SEED=" << seed << " VQ_RUN_STORE_SEEDS=1 repeats it (read every " << every
                      << ")";
        return;
      }
    }
  }
}

// The store's text in UTF-8, run after run.
std::string WholeText(Store& store) {
  store.GetRunCount();
  std::string text;
  for (uint32_t i = 0; i < store.Records().size(); ++i)
    text += Text(ConvertEncoding(store.RecordText(i), kEncodingUTF8).Storage());
  return text;
}

const Enc kKonnichi{"\x1B$B$3$s\x1B(B", kEncodingISO2022JP};  // "こん", ten positions

// ISO-2022-JP is 7-bit, but its text is not ASCII: a join with UTF-8 text
// converts it, in either order, whatever the styles were.
TEST(RunStoreEncodings, AJoinConvertsISO2022JPText) {
  for (bool isoFirst : {false, true})
    for (bool isoBold : {false, true}) {
      SCOPED_TRACE(std::string(isoFirst ? "ISO-2022-JP first" : "UTF-8 first") + (isoBold ? ", bold" : ""));
      Store store;
      Held utf8(EncRun({"ab", kEncodingUTF8}, !isoBold, 0)), iso(EncRun(kKonnichi, isoBold, 0));
      store.AppendRun(isoFirst ? iso : utf8);
      store.AppendRun(isoFirst ? utf8 : iso);
      store.SetStyleBold(0, 12, 0);
      EXPECT_EQ(isoFirst ? "\xE3\x81\x93\xE3\x82\x93" "ab" : "ab\xE3\x81\x93\xE3\x82\x93", WholeText(store));
      EXPECT_EQ(1, store.GetRunCount());
    }
}

// A style change over any stretch of ISO-2022-JP text, escape sequences and
// halves of characters included, cuts it between characters: the pieces,
// each read on its own, read the same text, the change covers what was asked,
// and set back the text is one run of the same bytes.
TEST(RunStoreEncodings, AStyleChangeCutsISO2022JPTextBetweenCharacters) {
  const Enc texts[] = {kKonnichi, {"a\x1B$B$\"\x1B(Bb", kEncodingISO2022JP}};
  for (const Enc& e : texts) {
    Held plain(EncRun(e, false, 0));
    const std::string whole = Text(ConvertEncoding(string(AsStyleRun(plain)->text), kEncodingUTF8).Storage());
    const int32_t n = int32_t(e.bytes.size());
    for (int32_t start = 0; start < n; ++start)
      for (int32_t length = 1; start + length <= n; ++length) {
        SCOPED_TRACE(std::to_string(start) + "+" + std::to_string(length));
        Store store;
        store.AppendRun(plain);
        store.SetStyleBold(start, length, 1);
        EXPECT_EQ(whole, WholeText(store));
        EXPECT_EQ(n, store.Records().Last().start + store.Records().Last().length);
        uint8_t mixed = 0;
        EXPECT_TRUE(store.GetStyleBold(start, length, &mixed));
        EXPECT_EQ(0, mixed);
        store.SetStyleBold(0, n, 0);
        EXPECT_EQ(1, store.GetRunCount());
        EXPECT_EQ(e.bytes, Text(store.RecordText(0).Storage()));
      }
  }
}

// Records normalised per style change and read in the middle of n runs:
// alternately UTF-8 and of no known encoding, all plain (kept apart).
double NormalisedPerCall(int32_t n) {
  Store store;
  for (int32_t i = 0; i < n; ++i) {
    Held run(EncRun(i % 2 ? Enc{"\xB0", kEncodingUnknown} : Enc{"ab", kEncodingUTF8}, false, 0));
    store.AppendRun(run);
  }
  store.GetRunCount();
  const int32_t middle = (n / 4) * 3;
  const int reps = 40;
  const uint64_t before = Store::RecordsNormalised();
  for (int k = 0; k < reps; ++k) {
    store.SetStyleBold(middle, 1, uint8_t(k % 2 == 0));
    store.GetRunCount();
  }
  return double(Store::RecordsNormalised() - before) / reps;
}

// A read normalises near the change only, however many runs of its style are
// kept apart around it: the records it looks at per call stay the same at ten
// times the runs (a walk over them all takes ten times).
TEST(RunStoreEncodings, AReadBesideRunsKeptApartNormalisesTheSameRecordsAtTenTimesTheRuns) {
  const double small = NormalisedPerCall(1000), large = NormalisedPerCall(10000);
  RecordProperty("records per call at 1,000 and 10,000 runs", std::to_string(small) + " " + std::to_string(large));
  EXPECT_LE(large, 1.5 * small) << small << " " << large;
}

// Records normalised per style change, each read after it, styling a line of
// shifted text (ISO-2022-JP kana) in reading order: every change cuts a piece
// of nine positions off the run that holds the rest of the line, whose pieces
// all stay stretches of the line's one text, kept apart by their styles.
double NormalisedPerChangeOfAShiftedLine(int32_t characters) {
  std::string bytes = "\x1B$B";
  for (int32_t i = 0; i < characters; ++i) bytes += "$\"";
  bytes += "\x1B(B";
  Store store;
  Held run(EncRun({bytes, kEncodingISO2022JP}, false, 0));
  store.AppendRun(run);
  store.GetRunCount();
  int32_t changes = 0;
  const uint64_t before = Store::RecordsNormalised();
  for (int32_t k = 1; k * 20 < 2 * characters; ++k, ++changes) {
    store.SetStyleBold(k * 20 - 17, 9, 1);
    store.GetRunCount();
  }
  EXPECT_EQ(bytes, Text(store.Text().Storage()));
  return double(Store::RecordsNormalised() - before) / changes;
}

// A read after a style change that only cuts shifted text into stretches of
// the same text looks at the records near the change: the records normalised
// per change stay the same at ten times the line. Before, every read after a
// change looked at every record for shifted stretches to frame, ten times as
// many at ten times the line.
TEST(RunStoreEncodings, StylingAShiftedLineInTurnNormalisesTheSameRecordsPerChangeAtTenTimesItsLength) {
  const double small = NormalisedPerChangeOfAShiftedLine(200), large = NormalisedPerChangeOfAShiftedLine(2000);
  RecordProperty("records per change at 200 and 2,000 characters", std::to_string(small) + " " + std::to_string(large));
  EXPECT_LE(large, 1.5 * small) << small << " " << large;
}
}  // namespace run_store_encodings_test

namespace run_store_encodings_test {

// Two ISO-2022-JP texts of different styles given the same style join; the
// first ends in a shift other than its initial one (no escape back to ASCII,
// as a text cut from a longer one may), the second starts in the initial
// shift. Joined, each reads what it read alone: the second's ASCII never
// becomes characters of the first's two-byte set.
TEST(RunStoreEncodings, ISO2022JPTextsEndingInAShiftJoinReadingTheSame) {
  struct Case {
    const char* shape;
    std::string first, second;
  } cases[] = {
      {"a two-byte set", "\x1B$B$3", "ab"},
      {"a two-byte set, then a text of its own shifts", "\x1B$B$3", "x\x1B$B$s\x1B(B"},
      {"ASCII again", "\x1B$B$3\x1B(B", "ab"},
      {"JIS-Roman", "\x1B(Jx", "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    const std::string alone = Text(ConvertEncoding(string(c.first.data(), uint32_t(c.first.size()), kEncodingISO2022JP),
                                                   kEncodingUTF8)
                                       .Storage()) +
                              Text(ConvertEncoding(string(c.second.data(), uint32_t(c.second.size()), kEncodingISO2022JP),
                                                   kEncodingUTF8)
                                       .Storage());
    Store store;
    Held first(EncRun({c.first, kEncodingISO2022JP}, true, 0)), second(EncRun({c.second, kEncodingISO2022JP}, false, 0));
    store.AppendRun(first);
    store.AppendRun(second);
    store.SetStyleBold(0, int32_t(c.first.size() + c.second.size()), 0);
    EXPECT_EQ(1, store.GetRunCount());
    EXPECT_EQ(alone, WholeText(store));
  }
}

}  // namespace run_store_encodings_test

namespace run_store_encodings_test {

// A double-byte text: a character, an ASCII letter, a character; where the
// encoding allows, a trail byte in the ASCII range, which alone reads as a
// letter. The Mac encodings have no converter here.
struct DoubleByteCase {
  const char* name;
  uint32_t encoding;
  std::string first, last;
  std::string Bytes() const { return first + "b" + last; }
};
const DoubleByteCase kDoubleByteTexts[] = {
    {"Shift-JIS", 0x0A01, "\x83\x41", "\x83\x42"},
    {"DOS Japanese", 0x0420, "\x83\x41", "\x88\x9F"},
    {"Mac Japanese", 0x0001, "\x83\x41", "\x83\x42"},
    {"EUC-JP", 0x0920, "\xA4\xA2", "\x8E\xB1"},
    {"EUC-JP, three bytes", 0x0920, "\x8F\xB0\xA1", "\xA4\xA2"},
    // Three bytes that end the text: a cut next to them keeps them whole.
    {"EUC-JP, three bytes at the end", 0x0920, "\xA4\xA2", "\x8F\xB0\xA1"},
    {"GBK", 0x0631, "\x81\x40", "\xC4\xE3"},
    {"DOS Chinese simplified", 0x0421, "\xC4\xE3", "\x81\x40"},
    {"DOS Korean", 0x0422, "\x81\x41", "\xB0\xA1"},
    {"DOS Chinese traditional", 0x0423, "\xA4\x40", "\xA4\x41"},
    {"Johab", 0x0510, "\xD0\x65", "\x8B\x69"},
    {"Mac Chinese traditional", 0x0002, "\xA4\x40", "\xA4\x41"},
    {"Mac Korean", 0x0003, "\xB0\xA1", "\xB0\xA2"},
    {"Mac Chinese simplified", 0x0019, "\xC4\xE3", "\xBA\xC3"},
    // A lead byte that its next byte does not complete reads alone, and the
    // next byte opens the following character.
    {"Shift-JIS, a lead left alone", 0x0A01, "\x85\x88\x9F", "\x83\x41"},
    {"GBK, a lead left alone", 0x0631, "\xA1\x81\x40", "\xC4\xE3"},
    {"EUC-JP, a lead left alone", 0x0920, "\xA9\xA1\xA4", "\xA4\xA2"},
    {"DOS Korean, a lead left alone", 0x0422, "\xAD\xB0\xA1", "\xB0\xA1"},
    {"DOS Chinese traditional, a lead left alone", 0x0423, "\xA3\xC0\xA4\x40", "\xA4\x41"},
    {"Johab, a lead left alone", 0x0510, "\x84\x8B\xA1", "\xD0\x65"},
};

// The store's text run after run: in UTF-8 where it converts; else the case's
// two characters as <1> and <2>, ASCII as it is and other bytes as [XX].
std::string ReadAll(Store& store, const DoubleByteCase& c) {
  store.GetRunCount();
  std::string text;
  for (uint32_t i = 0; i < store.Records().size(); ++i) {
    const string record = store.RecordText(i);
    const string utf8 = ConvertEncoding(record, kEncodingUTF8);
    if (record.IsEmpty() || utf8.Encoding() == kEncodingUTF8) {
      text += Text(utf8.Storage());
      continue;
    }
    const std::string bytes = Text(record.Storage());
    for (size_t at = 0; at < bytes.size();) {
      if (bytes.compare(at, c.first.size(), c.first) == 0) {
        text += "<1>";
        at += c.first.size();
      } else if (bytes.compare(at, c.last.size(), c.last) == 0) {
        text += "<2>";
        at += c.last.size();
      } else if (uint8_t(bytes[at]) < 0x80) {
        text += bytes[at++];
      } else {
        char unit[8];
        snprintf(unit, sizeof unit, "[%02X]", uint8_t(bytes[at++]));
        text += unit;
      }
    }
  }
  return text;
}

// A double-byte text between two UTF-8 runs of another style, styled at every
// start and length: a change touching part of a character takes the whole of
// it, so the text reads the same after the change and after everything is set
// plain again.
TEST(RunStoreEncodings, AStyleChangeCutsDoubleByteTextBetweenCharacters) {
  for (const DoubleByteCase& c : kDoubleByteTexts) {
    const int32_t n = int32_t(c.Bytes().size()) + 2;
    for (int change = 0; change < 2; ++change)
      for (int32_t start = 0; start < n; ++start)
        for (int32_t length = 1; start + length <= n; ++length) {
          SCOPED_TRACE(std::string(c.name) + (change ? " size " : " plain ") + std::to_string(start) + "+" +
                       std::to_string(length));
          Store store;
          Held before(MakeRun("y", false)), text(EncRun({c.Bytes(), c.encoding}, true, 0)), after(MakeRun("x", false));
          store.AppendRun(before);
          store.AppendRun(text);
          store.AppendRun(after);
          const std::string whole = ReadAll(store, c);
          if (change) store.SetStyleSize(start, length, 3);
          else store.SetStyleBold(start, length, 0);
          // Before a read joins runs (and counts converted text again): the
          // records over the range have the style asked for.
          for (uint32_t i = 0; i < store.Records().size(); ++i)
            if (const Store::RunRecord& r = store.Records()[i]; r.start < start + length && start < r.start + r.length) {
              if (change) EXPECT_EQ(3, AsStyleRun(r.run)->size) << r.start;
              else EXPECT_EQ(0, AsStyleRun(r.run)->bold) << r.start;
            }
          EXPECT_EQ(whole, ReadAll(store, c));
          store.SetStyleBold(0, n, 0);
          store.SetStyleSize(0, n, 0);
          EXPECT_EQ(whole, ReadAll(store, c));
        }
  }
}

// Long runs of lead bytes, where a cut may find no byte that ends a character
// before the line's start and walks from the cuts it has kept, or reads on
// from several bytes until the readings meet: after every change of a random
// sequence (every other set back, so that the next cuts one long run), each
// record of the text starts and ends where reading the whole text by character
// through its converter finds a character boundary.
TEST(RunStoreEncodings, CutsInRunsOfLeadBytesFallOnTheConvertersBoundaries) {
  std::mt19937 random(139);
  for (uint32_t encoding : {0x0A01u, 0x0920u, 0x0631u, 0x0422u, 0x0423u, 0x0510u}) {
    SCOPED_TRACE(testing::Message() << std::hex << encoding);
    for (int trial = 0; trial < 4; ++trial) {
      std::string bytes;
      for (int i = 0; i < 1500; ++i) {
        const uint32_t pick = random() % 200;
        bytes += char(pick == 0 ? 0x41 : pick == 1 ? 0x8F : 0xA1 + random() % 0x5E);
      }
      const string text(bytes.data(), uint32_t(bytes.size()), encoding);
      std::set<int32_t> boundaries{int32_t(bytes.size())};
      for (const TextCharacter& c : CharactersOf(text)) boundaries.insert(c.offset);
      Store store;
      Held run(EncRun({bytes, encoding}, false, 0));
      store.AppendRun(run);
      for (int change = 0; change < 40; ++change) {
        const int32_t at = int32_t(random() % bytes.size()), length = int32_t(1 + random() % 9);
        store.SetStyleBold(at, length, 1);
        for (uint32_t i = 0; i < store.Records().size(); ++i) {
          const Store::RunRecord& r = store.Records()[i];
          if (!r.text || Text(r.text) != bytes) continue;
          EXPECT_TRUE(boundaries.count(r.offset)) << "trial " << trial << " change " << change << " at " << r.offset;
          EXPECT_TRUE(boundaries.count(r.offset + r.bytes)) << "trial " << trial << " change " << change;
        }
        // Every other change is set back, so that the next cuts one run over the whole text.
        if (change % 2) store.SetStyleBold(0, int32_t(bytes.size()), 0), store.GetRunCount();
      }
      EXPECT_EQ(bytes, Text(store.Text().Storage()));
    }
  }
}

// ISO-2022-JP text split by RemoveRun and InsertRun: pieces of one text no
// longer side by side are each framed to read alone, but a piece that opens
// with an escape of its own needs no shift before it. The text then holds the
// bytes of the pieces left (and the one put in), as many as the runs count,
// and reads as the pieces do, whether they are joined into one run (the same
// style) or kept apart; only a piece that starts inside a shift is framed,
// and its run takes the shift. Before, a piece kept apart was framed in the
// text only, which then had positions the runs did not count.
TEST(RunStoreEncodings, ISO2022JPPiecesThatOpenWithAnEscapeAreNotFramedAgain) {
  const std::string kana = "ab\x1B$B$\"$\"\x1B(Bcd\x1B$B$3\x1B(B";  // ab, two kana, cd, a kana
  const std::string inserted = "\x1B$B$K\x1B(B";
  const struct {
    int32_t start, length;  // the stretch made a run of its own, then removed
    bool insert;            // a run of other ISO-2022-JP text put in its place
    int32_t frame;          // the bytes of a shift the piece after needs, which it does not open with
  } kCases[] = {{2, 7, false, 0}, {2, 7, true, 0}, {2, 5, false, 3}, {2, 5, true, 3}, {0, 2, false, 0},
                {12, 2, true, 0}};
  for (const auto& c : kCases)
    for (bool apart : {false, true}) {
      SCOPED_TRACE(std::to_string(c.start) + "+" + std::to_string(c.length) + (c.insert ? ", inserted" : "") +
                   (apart ? ", apart" : ""));
      Store store;
      Held run(EncRun({kana, kEncodingISO2022JP}, false, 0));
      store.AppendRun(run);
      store.SetStyleBold(c.start, c.length, 1);
      if (apart) store.SetStyleSize(0, c.start, 3);
      store.GetRunCount();
      const int32_t removed = c.start == 0 ? 0 : 1;
      store.RemoveRun(removed);
      if (c.insert) {
        Held other(EncRun({inserted, kEncodingISO2022JP}, false, 0));
        store.InsertRun(other, removed);
      }
      std::string twins;
      for (uint32_t i = 0; i < store.Records().size(); ++i)
        twins += Text(ConvertEncoding(store.RecordText(i), kEncodingUTF8).Storage());
      const string text = store.Text();
      const Store::RunRecord& last = store.Records()[store.Records().size() - 1];
      // A piece that needs a shift takes it into its run, joined or apart.
      const int32_t positions = last.start + last.length;
      EXPECT_EQ(int32_t(kana.size()) - c.length + (c.insert ? int32_t(inserted.size()) : 0) + c.frame, positions);
      EXPECT_EQ(positions, text.Length()) << Text(text.Storage());
      EXPECT_EQ(twins, Text(ConvertEncoding(text, kEncodingUTF8).Storage()));
    }
}

// A style change inside a character that ends (or starts) a record that an
// earlier change cut from the same text takes that character whole, and only
// it: in EUC-JP "丂あ" (8F B0 A1, A4 A2) with あ bold, a size change at byte 2
// gives 丂 the new size and leaves あ bold, the text whole. Each two-character
// text of every double-byte encoding, with either character changed first, at
// every byte inside the other.
TEST(RunStoreEncodings, AChangeInsideACharacterAtARecordsEdgeTakesItWhole) {
  for (const DoubleByteCase& c : kDoubleByteTexts) {
    if (std::string(c.name).find("alone") != std::string::npos) continue;  // the first is two characters
    const std::string text = c.first + c.last;
    const int32_t split = int32_t(c.first.size());
    for (bool lastBold : {true, false}) {
      const int32_t boldStart = lastBold ? split : 0, boldLength = lastBold ? int32_t(c.last.size()) : split;
      const int32_t otherStart = lastBold ? 0 : split, otherEnd = lastBold ? split : int32_t(text.size());
      for (int32_t at = otherStart + 1; at < otherEnd; ++at) {
        SCOPED_TRACE(std::string(c.name) + (lastBold ? ", the last bold" : ", the first bold") + ", size at " +
                     std::to_string(at));
        Store store;
        Held run(EncRun({text, c.encoding}, false, 0));
        store.AppendRun(run);
        store.SetStyleBold(boldStart, boldLength, 1);
        store.SetStyleSize(at, 1, 3);
        std::string read;
        for (uint32_t i = 0; i < store.Records().size(); ++i) {
          const Store::RunRecord& r = store.Records()[i];
          if (r.length == 0) continue;  // left by a cut at a record's edge, dropped by the next read
          read += Text(store.RecordText(i).Storage());
          const bool bold = r.start >= boldStart && r.start < boldStart + boldLength;
          EXPECT_EQ(bold ? 1 : 0, AsStyleRun(r.run)->bold) << "record at " << r.start;
          EXPECT_EQ(bold ? 0 : 3, AsStyleRun(r.run)->size) << "record at " << r.start;
        }
        EXPECT_EQ(text, read);
      }
    }
  }
}

}  // namespace run_store_encodings_test

namespace run_store_encodings_test {

// The multi-byte texts: every double-byte case, ISO-2022-JP with its shifts
// (one left in a two-byte set at the end) and the Unicode forms.
std::vector<Enc> MultiByteTexts() {
  std::vector<Enc> texts;
  for (const DoubleByteCase& c : kDoubleByteTexts) texts.push_back({c.Bytes(), c.encoding});
  texts.push_back(kKonnichi);
  texts.push_back({"a\x1B$B$\"\x1B(Bb", kEncodingISO2022JP});
  texts.push_back({"a\x1B$B$3$s", kEncodingISO2022JP});
  texts.push_back({"a\xC3\xA9\xF0\x9F\x98\x80" "b", kEncodingUTF8});
  texts.push_back({std::string("a\0\x3D\xD8\x00\xDE", 6), kEncodingUTF16});
  return texts;
}

// An empty range marks one position, the boundary at or before it: a style
// change over it leaves an empty run there, which the next read drops, and
// styles no character, at every position of every multi-byte text.
TEST(RunStoreEncodings, AnEmptyRangeStylesNoCharacter) {
  for (const Enc& e : MultiByteTexts()) {
    Held plain(EncRun(e, false, 0));
    const int32_t n = StringDBCSLen(AsStyleRun(plain)->text);
    for (int32_t position = 0; position <= n; ++position) {
      SCOPED_TRACE(Text(AsStyleRun(plain)->text) + " at " + std::to_string(position));
      Store store;
      store.AppendRun(plain);
      store.GetRunCount();
      store.SetStyleBold(position, 0, 1);
      for (uint32_t i = 0; i < store.Records().size(); ++i)
        if (store.Records()[i].length > 0) EXPECT_EQ(0, AsStyleRun(store.Records()[i].run)->bold) << "record " << i;
      // At the end the empty run stays: it marks where typing goes on.
      EXPECT_EQ(position == n ? 2 : 1, store.GetRunCount());
      EXPECT_EQ(e.bytes, Text(store.RecordText(0).Storage()));
      uint8_t mixed = 1;
      EXPECT_FALSE(store.GetStyleBold(0, n, &mixed));
      EXPECT_EQ(0, mixed);
    }
  }
}

// The paragraphs of a StyledText as "start+length" each.
std::string Paragraphs(RuntimeObject* styled) {
  std::string out;
  const int32_t count = StyledTextParagraphCountGetter(styled);
  for (int32_t i = 0; i < count; ++i) {
    Held paragraph(StyledTextParagraphGetter(styled, i));
    const RangeObject* range = reinterpret_cast<const RangeObject*>(paragraph.get());
    out += std::to_string(range->startPos) + "+" + std::to_string(range->length) + " ";
  }
  return out;
}

// Styled anywhere, ISO-2022-JP text reads back as the bytes it was: Text joins
// the pieces without the shifts that frame a piece read alone, so its length
// and its paragraphs count the positions that the styles count, and an
// alignment set by paragraph is read back there.
TEST(RunStoreEncodings, ISO2022JPTextKeepsItsBytesAndParagraphsThroughCuts) {
  const std::string texts[] = {
      "\x1B$B$3$s\x1B(B\n\x1B$B$K$A$O\x1B(Bab",  // two lines, each shifted
      "a\x1B$B$3\r\n$s\x1B(Bb\rc",           // line ends inside a two-byte set
      "\x1B$B$3$s",                             // left in the two-byte set at the end
  };
  for (const std::string& bytes : texts) {
    const int32_t n = int32_t(bytes.size());
    for (int32_t start = 0; start < n; ++start)
      for (int32_t length = 0; start + length <= n; ++length) {
        SCOPED_TRACE(std::to_string(start) + "+" + std::to_string(length) + " of " + bytes);
        Held styled(NewStyledText());
        stringStorage* text = stringStorage::FromBytes(bytes.data(), uint32_t(n), kEncodingISO2022JP);
        StyledTextSetter(styled, text);
        stringStorage::RemoveReference(text);
        const std::string before = Paragraphs(styled);
        StyledTextSetBold(styled, start, length, 1);
        stringStorage* after = StyledTextGetter(styled);
        EXPECT_EQ(bytes, Text(after));
        EXPECT_EQ(n, StringDBCSLen(after));
        stringStorage::RemoveReference(after);
        EXPECT_EQ(before, Paragraphs(styled));
        const int32_t last = StyledTextParagraphCountGetter(styled) - 1;
        StyledTextSetAlignment(styled, last, 3);
        Held lastParagraph(StyledTextParagraphGetter(styled, last));
        EXPECT_EQ(3, reinterpret_cast<const ParagraphObject*>(lastParagraph.get())->alignment);
      }
  }
}

}  // namespace run_store_encodings_test

namespace run_store_encodings_test {

// The text in an encoding, from UTF-8.
std::string Encoded(const char* utf8, uint32_t encoding) {
  const string converted = ConvertEncodingUncached(string(utf8, uint32_t(strlen(utf8)), kEncodingUTF8), encoding);
  EXPECT_EQ(encoding, converted.Encoding()) << utf8;
  return Text(converted.Storage());
}

// Sentences without a byte below 0x80 in the double-byte encodings.
const char* const kJapanese =
    "吾輩は猫である。名前はまだ無い。"
    "どこで生れたかとんと見当がつかぬ。";
const char* const kKorean =
    "대한민국은민주공화국이다。"
    "모든권력은국민으로부터나온다。";
const char* const kSimplified =
    "中华人民共和国是工人阶级领导的、"
    "以工农联盟为基础的人民民主专政的社会主义国家。";
const char* const kTraditional =
    "人人生而自由，在尊嚴和權利上一律平等。"
    "他們賦有理性和良心。";

// A long line of one repeated character, in an encoding counted by the byte.
struct LongLine {
  const char* name;
  uint32_t encoding;
  std::string open, character, close;  // the line is open, the character repeated, close
  int32_t repeats = 200;                // the shorter line's; the longer has ten times as many
};
const LongLine kLongLines[] = {
    // Characters whose every byte is a lead byte: a walk back to a byte that
    // ends a character finds none before the line's start.
    {"Shift-JIS", 0x0A01, "", "\x88\x9F", ""},
    {"DOS Japanese", 0x0420, "", "\x88\x9F", ""},
    {"GBK", 0x0631, "", "\xB0\xA1", ""},
    {"DOS Chinese simplified", 0x0421, "", "\xB0\xA1", ""},
    {"DOS Korean", 0x0422, "", "\xB0\xA1", ""},
    {"DOS Chinese traditional", 0x0423, "", "\xA4\xA4", ""},
    {"Johab", 0x0510, "", "\x8B\xA1", ""},
    {"EUC-JP", 0x0920, "", "\xB0\xA1", ""},
    {"EUC-JP, three bytes among two", 0x0920, "", "\x8F\xB0\xA1\xB0\xA1", ""},
    // One shift for the whole line: a kanji, and a kana whose bytes read as
    // an escape sequence's intermediate bytes.
    {"ISO-2022-JP kanji", kEncodingISO2022JP, "\x1B$B", "0!", "\x1B(B"},
    {"ISO-2022-JP kana", kEncodingISO2022JP, "\x1B$B", "$\"", "\x1B(B"},
    // A shift on every line of twenty characters.
    {"ISO-2022-JP lines", kEncodingISO2022JP, "", "\x1B$B$\"$\"$\"$\"$\"$\"$\"$\"$\"$\"$\"$\"$\"$\"$\"$\"$\"$\"$\"$\"\x1B(B\n", "", 20},
    // Ordinary sentences, no byte below 0x80 among them: the byte after one
    // character and the first of the next are often no character together,
    // so a step back cannot tell whether the byte before a cut is one alone.
    {"EUC-JP sentences", 0x0920, "", Encoded(kJapanese, 0x0920), "", 20},
    {"Shift-JIS sentences", 0x0A01, "", Encoded(kJapanese, 0x0A01), "", 20},
    {"DOS Korean sentences", 0x0422, "", Encoded(kKorean, 0x0422), "", 20},
    {"Johab sentences", 0x0510, "", Encoded(kKorean, 0x0510), "", 20},
    {"GBK sentences", 0x0631, "", Encoded(kSimplified, 0x0631), "", 20},
    {"DOS Chinese traditional sentences", 0x0423, "", Encoded(kTraditional, 0x0423), "", 20},
};

// Bytes the cuts walk per style change on a line of the given number of
// characters, styled in steps of twenty bytes (a change over nine, starting
// inside a character) in reading order or against it, or at a few places
// spread over the line in turn; then, per piece, the bytes read to hand each
// piece out alone. A mark moved along the line (each change set back, with a
// read between that joins the line again) cuts one run that spans the whole
// line every time.
struct Walked {
  double perChange, perPiece;
};
Walked WalkedPerChange(const LongLine& line, int32_t characters, bool backwards, bool moved, int32_t places = 0) {
  std::string bytes = line.open;
  for (int32_t i = 0; i < characters; ++i) bytes += line.character;
  bytes += line.close;
  const int32_t n = int32_t(bytes.size());
  Store store;
  Held run(EncRun({bytes, line.encoding}, false, 0));
  store.AppendRun(run);
  store.GetRunCount();
  int32_t changes = 0;
  uint64_t walked = 0;
  for (int32_t k = 1; k * 20 < n; ++k, ++changes) {
    const int32_t at = places ? (k % places + 1) * n / (places + 1) + k % 5 : backwards ? n - k * 20 : k * 20 - 17;
    const uint64_t start = Store::BytesWalked();
    store.SetStyleBold(at, 9, 1);
    walked += Store::BytesWalked() - start;
    if (!moved) continue;
    store.SetStyleBold(0, n, 0);
    EXPECT_EQ(1, store.GetRunCount());
  }
  const uint64_t changed = Store::BytesWalked();
  const uint32_t pieces = store.Records().size();
  for (uint32_t i = 0; i < pieces; ++i) EXPECT_LT(0, store.RecordText(i).Length());
  EXPECT_EQ(bytes, Text(store.Text().Storage()));
  if (moved) {
    EXPECT_EQ(1u, pieces);
  }
  return {double(walked) / changes, double(Store::BytesWalked() - changed) / pieces};
}

// Styling a long line costs, per change, the bytes near its cuts, in reading
// order or against it, at two, three or five places in turn, and when each
// change is set back so that the line is one run again, whatever the
// encoding: at ten times the characters the bytes walked per change stay
// within 1.5 times (a walk from the line's start or end on every change takes
// ten times). Handing out each piece reads that piece (no more than its own
// bytes where the pieces stay short). Before, a cut was
// walked from the last four found, so that changes at three places or more
// in turn, or at two far places each kept, walked from the line's start or
// its end (GBK: 43 and 530 bytes per change at 200 and 2,000 characters).
TEST(RunStoreEncodings, StylingALongLineWalksTheSameBytesPerChangeAtTenTimesItsLength) {
  const struct {
    const char* name;
    bool backwards, moved;
    int32_t places;
  } kOrders[] = {{", in order", false, false, 0},
                 {", in order, moved", false, true, 0},
                 {", against", true, false, 0},
                 {", against, moved", true, true, 0},
                 {", two places in turn, moved", false, true, 2},
                 {", two places in turn", false, false, 2},
                 {", three places in turn", false, false, 3},
                 {", three places in turn, moved", false, true, 3},
                 {", five places in turn", false, false, 5}};
  for (const LongLine& line : kLongLines)
    for (const auto& order : kOrders) {
      const std::string name = std::string(line.name) + order.name;
      SCOPED_TRACE(name);
      const Walked small = WalkedPerChange(line, line.repeats, order.backwards, order.moved, order.places);
      const Walked large = WalkedPerChange(line, 10 * line.repeats, order.backwards, order.moved, order.places);
      RecordProperty(name,
                     std::to_string(small.perChange) + " " + std::to_string(large.perChange) + " per piece " +
                         std::to_string(small.perPiece) + " " + std::to_string(large.perPiece));
      EXPECT_LE(large.perChange, 1.5 * small.perChange) << small.perChange << " " << large.perChange;
      // Pieces between places kept apart grow with the line.
      if (order.moved || !order.places)
        EXPECT_LE(large.perPiece, 1.5 * small.perPiece) << small.perPiece << " " << large.perPiece;
    }
}

}  // namespace run_store_encodings_test
