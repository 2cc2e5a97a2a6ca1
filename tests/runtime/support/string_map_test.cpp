// The string map: case-insensitive keys, insertion order, growth, iterators that
// survive removals, and the misuse reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "runtime/support/StringMap.h"
#include "support/AlertCapture.h"

namespace {

std::string Text(const string& s) { return std::string(s.CString(), size_t(s.Length())); }
string Key(const std::string& text, uint32_t encoding = kEncodingASCII) {
  return string(text.data(), uint32_t(text.size()), encoding);
}
string UTF16Key(const std::string& ascii) {
  std::vector<unsigned short> units(ascii.begin(), ascii.end());
  string s;
  s.ConstructFromUTF16String(units.data(), long(units.size()));
  return s;
}
std::string Folded(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c + 0x20);
  return text;
}

std::vector<std::pair<std::string, int>> Contents(StringMap<int>& map) {
  std::vector<std::pair<std::string, int>> out;
  StringMapIterator<int>* it = NewStringMapIterator(&map);
  int value = 0;
  while (it->Next(&value)) out.emplace_back(Text(it->Key()), value);
  delete it;
  return out;
}

// The reference: entries in insertion order, keys as first spelled, and the
// bucket count the growth rule gives.
struct Model {
  std::vector<std::pair<std::string, int>> order;
  std::vector<std::string> folded;  // order's keys, folded
  uint32_t buckets = 256;

  long IndexOf(const std::string& key) const {
    std::string f = Folded(key);
    for (size_t i = 0; i < folded.size(); ++i)
      if (folded[i] == f) return long(i);
    return -1;
  }
  void Add(const std::string& key, int value) {
    long i = IndexOf(key);
    if (i >= 0) {
      order[size_t(i)].second = value;
      return;
    }
    order.emplace_back(key, value);
    folded.push_back(Folded(key));
    if (order.size() > buckets * 3 / 4) buckets *= 2;
  }
  void Erase(size_t i) {
    order.erase(order.begin() + long(i));
    folded.erase(folded.begin() + long(i));
  }
  void Clear() {
    order.clear();
    folded.clear();
  }
};

class RandomKeys {
 public:
  explicit RandomKeys(std::mt19937& rng) : mRng(rng) {
    for (int i = 0; i < 700; ++i) mNames.push_back("control" + std::to_string(i * 7919 % 1000) + "Name");
    mNames.push_back("caf\xC3\xA9Menu");
    mNames.push_back("x");
  }
  // A random spelling of a random name.
  std::string Any() { return Spell(mNames[mRng() % mNames.size()]); }
  std::string Spell(const std::string& name) {
    std::string s = name;
    for (char& c : s)
      if (isalpha(static_cast<unsigned char>(c)) && (mRng() & 1)) c = char(toupper(static_cast<unsigned char>(c)));
    return s;
  }
  // The spelling as a key in one of the encodings a key arrives in.
  string AsKey(const std::string& text) {
    bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    switch (mRng() % 4) {
      case 0: return Key(text, kEncodingUTF8);
      case 1: return Key(text, kEncodingUnknown);
      case 2: return ascii ? UTF16Key(text) : Key(text, kEncodingUTF8);
      default: return Key(text, ascii ? kEncodingASCII : kEncodingUTF8);
    }
  }

 private:
  std::mt19937& mRng;
  std::vector<std::string> mNames;
};

void ExpectSameContents(StringMap<int>& map, const Model& model) {
  ASSERT_EQ(map.EntryCount(), model.order.size());
  ASSERT_EQ(map.BucketCount(), model.buckets);
  ASSERT_EQ(Contents(map), model.order);
}

// Walks the map with an iterator, removing, adding and replacing on the way, and
// checks every step against the model.
void WalkWithChanges(StringMap<int>& map, Model& model, RandomKeys& keys, std::mt19937& rng) {
  StringMapIterator<int>* it = NewStringMapIterator(&map);
  size_t next = 0;
  for (;;) {
    bool moved = it->Next();
    if (next >= model.order.size()) {
      EXPECT_FALSE(moved);
      EXPECT_TRUE(it->Key().IsEmpty());
      break;
    }
    ASSERT_TRUE(moved);
    size_t current = next++;
    ASSERT_EQ(Text(it->Key()), model.order[current].first);
    int value = -1;
    ASSERT_TRUE(it->Value(value));
    ASSERT_EQ(value, model.order[current].second);
    switch (rng() % 32) {
      case 0:
        it->RemoveCurrent();
        EXPECT_TRUE(it->Key().IsEmpty());
        model.Erase(current);
        next = current;
        break;
      case 1: {
        size_t j = rng() % model.order.size();
        map.Remove(keys.AsKey(keys.Spell(model.order[j].first)));
        model.Erase(j);
        if (j <= current) next = current;
        break;
      }
      case 2: {
        std::string k = keys.Any();
        int v = int(rng() % 1000);
        map.AddEntry(keys.AsKey(k), v);
        model.Add(k, v);
        break;
      }
      default:
        break;
    }
  }
  delete it;
}

bool Collect(const string& key, int value, void* data) {
  static_cast<std::vector<std::pair<std::string, int>>*>(data)->emplace_back(Text(key), value);
  return true;
}

TEST(StringMap, RandomOperationsMatchAModel) {
  std::mt19937 rng(20240611);
  RandomKeys keys(rng);
  StringMap<int> map;
  Model model;
  for (int step = 0; step < 12000; ++step) {
    // Each half of the run starts with a phase of mostly additions, then churns.
    unsigned addShare = step % 6000 < 2500 ? 80 : 55;
    unsigned op = rng() % 100;
    std::string k = keys.Any();
    if (op < addShare) {
      int v = int(rng() % 100000);
      map.AddEntry(keys.AsKey(k), v);
      model.Add(k, v);
    } else if (op < addShare + (100 - addShare) / 2) {
      int value = -1;
      long i = model.IndexOf(k);
      ASSERT_EQ(map.GetEntry(keys.AsKey(k), value), i >= 0) << k;
      if (i >= 0) {
        ASSERT_EQ(value, model.order[size_t(i)].second);
      }
      ASSERT_EQ(map.HasEntry(keys.AsKey(k)), i >= 0);
    } else {
      map.Remove(keys.AsKey(k));
      long i = model.IndexOf(k);
      if (i >= 0) model.Erase(size_t(i));
    }
    if (step % 150 == 75) WalkWithChanges(map, model, keys, rng);
    if (step % 150 == 0) {
      std::vector<std::pair<std::string, int>> seen;
      ASSERT_TRUE(map.ForEach(&Collect, &seen));
      std::vector<uint32_t> chains;
      for (auto& [key, value] : seen) chains.push_back(map.HashKey(Key(key, kEncodingUTF8)));
      EXPECT_TRUE(std::is_sorted(chains.begin(), chains.end())) << "ForEach walks the chains in bucket order";
      auto expected = model.order;
      std::sort(seen.begin(), seen.end());
      std::sort(expected.begin(), expected.end());
      ASSERT_EQ(seen, expected);
    }
    if (step == 6000) {
      map.Clear();
      model.Clear();
    }
    if (step % 97 == 0) {
      ASSERT_NO_FATAL_FAILURE(ExpectSameContents(map, model));
    }
  }
  ASSERT_NO_FATAL_FAILURE(ExpectSameContents(map, model));
  EXPECT_EQ(model.buckets, 1024u) << "the sequence should have grown the map twice";
}

TEST(StringMap, StoredKeysAreUTF8AndKeepTheirFirstSpelling) {
  StringMap<int> map;
  map.AddEntry(string("Name"), 1);
  map.AddEntry(string("NAME"), 2);
  map.AddEntry(UTF16Key("nAmE"), 3);
  int value = 0;
  EXPECT_TRUE(map.GetEntry(string("name"), value));
  EXPECT_EQ(value, 3);
  EXPECT_EQ(map.EntryCount(), 1u);

  map.AddEntry(UTF16Key("Wide"), 4);
  StringMapIterator<int>* it = NewStringMapIterator(&map);
  for (const char* expected : {"Name", "Wide"}) {
    ASSERT_TRUE(it->Next());
    EXPECT_EQ(Text(it->Key()), expected);
    EXPECT_EQ(it->Key().Encoding(), kEncodingUTF8);
  }
  delete it;

  // A key of unknown encoding is stored as it is, sharing the caller's record.
  string raw = Key("Raw\xE9", kEncodingUnknown);
  map.AddEntry(raw, 5);
  EXPECT_EQ(raw.Storage()->refCount, 2);
  EXPECT_TRUE(map.HasEntry(Key("rAW\xE9", kEncodingUnknown)));
  map.Remove(Key("RAW\xE9", kEncodingUnknown));
  EXPECT_EQ(raw.Storage()->refCount, 1);

  EXPECT_FALSE(map.HasEntry(string()));
  map.AddEntry(string(), 6);
  EXPECT_TRUE(map.GetEntry(string(), value));
  EXPECT_EQ(value, 6);
}

TEST(StringMap, HashFoldsCaseAndTakesBytesAsSigned) {
  StringMap<int> map;
  struct Case {
    const char* key;
    uint32_t bucket;
  } cases[] = {
      {"", 0},
      {"ab", (65 * 31 + 66) % 256},
      {"AB", (65 * 31 + 66) % 256},
      {"a_1", ((65 * 31 + 95) * 31 + 49) % 256},
      {"\xE9", uint32_t(-23) % 256},
      {"z\xC3\xA9", uint32_t((90 * 31 - 61) * 31 - 87) % 256},
  };
  for (const Case& c : cases) EXPECT_EQ(map.HashKey(Key(c.key, kEncodingUTF8)), c.bucket) << c.key;

  // Keys that the comparison finds equal share a chain, whatever the locale folds.
  for (int c = 1; c < 256; ++c) {
    for (int other : {tolower(c), toupper(c)}) {
      string a = Key(std::string(1, char(c)), kEncodingUnknown), b = Key(std::string(1, char(other)), kEncodingUnknown);
      if (a.Compare(b) == 0) {
        EXPECT_EQ(map.HashKey(a), map.HashKey(b)) << c;
      }
    }
  }
  StringMap<int> odd(100);
  EXPECT_EQ(odd.HashKey(string("ab")), (65u * 31 + 66) % 100);
}

// Runs of ASCII bytes are folded four at a time: keys of every length around
// a multiple of four, the bytes next to the letters ('@', '[', '`', '{', DEL),
// and a byte from 0x80 up at each place of a word must hash as byte by byte.
TEST(StringMap, LongKeysHashAsByteByByte) {
  StringMap<int> wide(0x80000000u);  // no buckets are made: nothing is added
  auto byteByByte = [](const std::string& key) {
    uint32_t h = 0;
    for (unsigned char c : key) h = h * 31 + uint32_t(int32_t(int8_t(c >= 'a' && c <= 'z' ? c - 0x20 : c)));
    return h & 0x7FFFFFFFu;
  };
  const std::string keys[] = {
      "abc", "abcd", "ABCDe", "azAZ09_.", "@[`{\x7f@[`{", "Bench05Class17.Alpha.Get",
      "Scale(x As Integer, y As Double) As Double", "\xE9" "bcdefgh", "a\xE9" "cdefgh", "abc\xE9" "efgh",
      "abcd\xE9" "fghij", "abcdefgh\xFF", "zzzz{{{{````",
  };
  for (const std::string& key : keys) {
    EXPECT_EQ(wide.HashKey(Key(key, kEncodingUTF8)), byteByByte(key)) << key;
    std::string upper(key);
    for (char& c : upper) c = char(toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(wide.HashKey(Key(upper, kEncodingUTF8)), byteByByte(key)) << upper;
  }
}

// Keys are compared four bytes at a time too: only letters fold, wherever the
// difference stands in a word or in the bytes after the last whole word.
TEST(StringMap, LongKeysDifferingOnlyOutsideLettersAreDistinct) {
  StringMap<int> map;
  const char* stored[] = {"Bench05Class17.Alpha.Get", "name_with_@[digits]_01", "abcdefghi", "caf\xE9-au-lait"};
  for (int i = 0; i < 4; ++i) map.AddEntry(Key(stored[i], kEncodingUTF8), i);
  struct Case {
    std::string key;
    int value;  // -1 for none
  } cases[] = {
      {"bENCH05cLASS17.aLPHA.gET", 0},
      {"BENCH05CLASS17.ALPHA.GET", 0},
      {"Bench05Class17.Alpha.GeT", 0},
      {"Bench05Class17.Alpha.Set", -1},
      {"Bench05Class17\x0e" "Alpha.Get", -1},
      {"Bench\x10" "5Class17.Alpha.Get", -1},
      {"NAME_WITH_@[DIGITS]_01", 1},
      {"name\x7fwith_@[digits]_01", -1},
      {"name_with_`[digits]_01", -1},
      {"name_with_@{digits]_01", -1},
      {"name_with_@[digits]_\x10" "1", -1},
      {"ABCDEFGHI", 2},
      {"abcdefghI", 2},
      {"abcdefgh)", -1},
      {"CAF\xE9-AU-LAIT", 3},
      {"caf\xC9-au-lait", -1},  // bytes from 0x80 up fold by the locale, none in this one
  };
  for (const Case& c : cases) {
    int value = -1;
    map.GetEntry(Key(c.key, kEncodingUTF8), value);
    EXPECT_EQ(value, c.value) << c.key;
  }
}

// "BB" and "C#" hash alike, and so does every key made of such pairs: they
// share one chain only until it grows long, then the map hashes with its keyed
// hash, which spreads them, and finds them in any case and in insertion order.
// Ordinary keys keep the plain hash.
TEST(StringMap, KeysOfOneHashSpreadOnceTheirChainGrowsLong) {
  auto pairs = [](uint32_t bits) {
    std::string key;
    for (int i = 0; i < 12; ++i) key += (bits >> i & 1) ? "C#" : "BB";
    return key;
  };
  const uint32_t n = 3000;
  StringMap<int> map;
  for (uint32_t i = 0; i < n; ++i) map.AddEntry(Key(pairs(i)), int(i));
  EXPECT_TRUE(map.IsKeyed());
  std::vector<uint32_t> buckets;
  for (uint32_t i = 0; i < n; ++i) buckets.push_back(map.HashKey(Key(pairs(i), kEncodingUTF8)));
  std::sort(buckets.begin(), buckets.end());
  EXPECT_GT(std::unique(buckets.begin(), buckets.end()) - buckets.begin(), long(n / 2));
  std::vector<std::pair<std::string, int>> expected;
  for (uint32_t i = 0; i < n; ++i) {
    expected.emplace_back(pairs(i), int(i));
    int value = -1;
    EXPECT_TRUE(map.GetEntry(Key(Folded(pairs(i)), kEncodingUTF8), value) && value == int(i)) << pairs(i);
  }
  EXPECT_EQ(Contents(map), expected);
  map.AddEntry(Key(Folded(pairs(7))), -7);
  map.Remove(Key(pairs(8)));
  int value = 0;
  EXPECT_TRUE(map.GetEntry(Key(pairs(7)), value) && value == -7);
  EXPECT_FALSE(map.HasEntry(Key(pairs(8))));
  EXPECT_EQ(map.EntryCount(), n - 1);

  StringMap<int> names;
  for (int i = 0; i < 100000; ++i) names.AddEntry(Key("control" + std::to_string(i) + "Name"), i);
  EXPECT_FALSE(names.IsKeyed());
}

// The switch to the keyed hash can come when no growth is due (40 keys fit the
// 256 buckets): the entries linked under the plain hash must be linked again.
TEST(StringMap, SwitchWithoutGrowthRelinksTheEntries) {
  auto pairs = [](uint32_t bits) {
    std::string key;
    for (int i = 0; i < 6; ++i) key += (bits >> i & 1) ? "C#" : "BB";
    return key;
  };
  StringMap<int> map;
  for (uint32_t i = 0; i < 40; ++i) map.AddEntry(Key(pairs(i)), int(i));
  ASSERT_TRUE(map.IsKeyed());
  ASSERT_EQ(map.BucketCount(), 256u) << "no growth";
  for (uint32_t i = 0; i < 40; ++i) {
    int value = -1;
    EXPECT_TRUE(map.GetEntry(Key(pairs(i)), value)) << pairs(i);
    EXPECT_EQ(value, int(i)) << pairs(i);
  }
  map.AddEntry(Key(Folded(pairs(0))), 100);
  EXPECT_EQ(map.EntryCount(), 40u);
  int value = -1;
  EXPECT_TRUE(map.GetEntry(Key(pairs(0)), value) && value == 100);
}

TEST(StringMap, GrowsAtThreeQuartersAndKeepsInsertionOrder) {
  StringMap<int> map;
  EXPECT_EQ(map.BucketCount(), 256u);
  std::vector<std::pair<std::string, int>> expected;
  for (int i = 0; i < 193; ++i) {
    std::string k = "Key" + std::to_string((i * 37) % 193);
    map.AddEntry(string(k.c_str()), i);
    expected.emplace_back(k, i);
    EXPECT_EQ(map.BucketCount(), i < 192 ? 256u : 512u) << "after " << i + 1 << " keys";
  }
  EXPECT_EQ(Contents(map), expected);
  for (auto& [k, v] : expected) {
    int value = -1;
    EXPECT_TRUE(map.GetEntry(string(Folded(k).c_str()), value));
    EXPECT_EQ(value, v);
  }
}

TEST(StringMap, EmptyMapAnswersNothing) {
  AlertCapture alerts;
  StringMap<int> map;
  int value = 7;
  EXPECT_FALSE(map.GetEntry(string("a"), value));
  EXPECT_EQ(value, 7);
  EXPECT_FALSE(map.HasEntry(string("a")));
  map.Remove(string("a"));
  map.Clear();
  EXPECT_TRUE(map.ForEach(&Collect, nullptr));
  StringMapIterator<int>* it = NewStringMapIterator(&map);
  EXPECT_FALSE(it->Value(value));
  map.AddEntry(string("late"), 1);  // added after the iterator was made, before its first Next
  EXPECT_TRUE(it->Next());
  EXPECT_EQ(Text(it->Key()), "late");
  delete it;
  EXPECT_EQ(alerts.count(), 0u);
}

TEST(StringMap, RemovalMovesIteratorsStandingOnTheEntry) {
  StringMap<int> map;
  for (const char* k : {"a", "b", "c", "d"}) map.AddEntry(string(k), 0);
  StringMapIterator<int>* started = NewStringMapIterator(&map);
  StringMapIterator<int>* fresh = NewStringMapIterator(&map);
  ASSERT_TRUE(started->Next());
  ASSERT_TRUE(started->Next());
  EXPECT_EQ(Text(started->Key()), "b");

  map.Remove(string("B"));
  EXPECT_TRUE(started->Key().IsEmpty()) << "moved iterators wait for their next Next";
  ASSERT_TRUE(started->Next());
  EXPECT_EQ(Text(started->Key()), "c");
  ASSERT_TRUE(fresh->Next());
  EXPECT_EQ(Text(fresh->Key()), "a");

  // An iterator that has not started yet but stands on a removed first entry
  // must not be left on the freed entry.
  StringMapIterator<int>* waiting = NewStringMapIterator(&map);
  map.Remove(string("a"));
  ASSERT_TRUE(waiting->Next());
  EXPECT_EQ(Text(waiting->Key()), "c");

  // Removing the last entry under an iterator ends the walk.
  ASSERT_TRUE(started->Next());
  EXPECT_EQ(Text(started->Key()), "d");
  started->RemoveCurrent();
  EXPECT_FALSE(started->Next());
  EXPECT_FALSE(started->Next());
  started->RemoveCurrent();
  EXPECT_EQ(map.EntryCount(), 1u);
  delete started;
  delete fresh;
  delete waiting;
}

// An iterator whose entry is removed waits in the gap the entry left, so that
// keys added later are still ahead of it, even when the entry was the last one
// and when the entries before it go too.
TEST(StringMap, IteratorWhoseEntryWentSeesKeysAddedLater) {
  const struct {
    const char* what;
    const char* standOn;            // of "a", "b", "c"
    bool throughIterator;           // RemoveCurrent, or the map's Remove in another case
    std::vector<const char*> then;  // removed next
    std::vector<std::string> rest;  // what Next answers after "x" and "y" were added
  } cases[] = {
      {"the last entry removed through the iterator", "c", true, {}, {"x", "y"}},
      {"the last entry removed through the map", "c", false, {}, {"x", "y"}},
      {"the last entry, then the one before it", "c", true, {"b"}, {"x", "y"}},
      {"every entry", "c", false, {"a", "B"}, {"x", "y"}},
      {"a middle entry, then the ones after it", "b", true, {"c"}, {"x", "y"}},
      {"a middle entry only", "b", false, {}, {"c", "x", "y"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StringMap<int> map;
    for (const char* k : {"a", "b", "c"}) map.AddEntry(Key(k), 0);
    StringMapIterator<int>* it = NewStringMapIterator(&map);
    while (it->Next() && Text(it->Key()) != c.standOn) {
    }
    ASSERT_EQ(Text(it->Key()), c.standOn);
    if (c.throughIterator)
      it->RemoveCurrent();
    else
      map.Remove(Key(std::string(1, char(toupper(c.standOn[0])))));
    for (const char* k : c.then) map.Remove(Key(k));
    EXPECT_TRUE(it->Key().IsEmpty());
    map.AddEntry(Key("x"), 1);
    map.AddEntry(Key("y"), 2);
    std::vector<std::string> rest;
    while (it->Next()) rest.push_back(Text(it->Key()));
    EXPECT_EQ(rest, c.rest);
    EXPECT_FALSE(it->Next()) << "past the end stays past the end";
    delete it;
  }
}

struct StopAfter {
  int calls = 0;
  int limit;
};

bool CountAndStop(const string& key, int value, void* data) {
  auto* s = static_cast<StopAfter*>(data);
  return ++s->calls < s->limit;
}

TEST(StringMap, ForEachStopsAtTheFirstFalse) {
  StringMap<int> map;
  for (int i = 0; i < 10; ++i) map.AddEntry(string(("k" + std::to_string(i)).c_str()), i);
  StopAfter stop{0, 3};
  EXPECT_FALSE(map.ForEach(&CountAndStop, &stop));
  EXPECT_EQ(stop.calls, 3);
  StopAfter all{0, 100};
  EXPECT_TRUE(map.ForEach(&CountAndStop, &all));
  EXPECT_EQ(all.calls, 10);
}

TEST(StringMap, MisuseIsReportedAndHarmless) {
  AlertCapture alerts;
  StringMap<int> map;
  for (int i = 0; i < 5; ++i) map.AddEntry(string(("k" + std::to_string(i)).c_str()), i);

  map.Rehash(0);
  EXPECT_EQ(map.BucketCount(), 256u);
  map.Rehash(7);
  EXPECT_EQ(map.BucketCount(), 7u);
  EXPECT_EQ(Contents(map).size(), 5u);

  StringMapIterator<int>* it = NewStringMapIterator(&map);
  ASSERT_TRUE(it->Next());
  map.Clear();
  EXPECT_EQ(map.EntryCount(), 0u);
  EXPECT_TRUE(it->Key().IsEmpty());
  EXPECT_FALSE(it->Next());
  it->RemoveCurrent();
  map.AddEntry(string("after"), 1);
  EXPECT_FALSE(it->Next()) << "an iterator left past the end stays there";
  delete it;

  StringMapIterator<int>* orphan = NewStringMapIterator<int>(nullptr);
  EXPECT_FALSE(orphan->Next());
  EXPECT_TRUE(orphan->Key().IsEmpty());
  delete orphan;

  StringMap<int> zero(0);
  EXPECT_EQ(zero.BucketCount(), 256u);

  ASSERT_EQ(alerts.count(), 5u);
  EXPECT_EQ(alerts.conditions(),
            (std::vector<std::string>{"newSize > 0", "NULL == mIterators", "p", "map", "newSize > 0"}));
  std::vector<int> lines;
  for (auto& r : alerts.reports()) {
    EXPECT_EQ(r.sourceFile, "../Universal/StringMap");
    EXPECT_EQ(r.code, 4);
    lines.push_back(r.line);
  }
  EXPECT_EQ(lines, (std::vector<int>{586, 520, 619, 638, 586}));
}

TEST(StringMap, DestroyingTheMapDestroysItsIterators) {
  auto* map = new StringMap<string>;
  string value("value");
  map->AddEntry(string("k"), value);
  EXPECT_EQ(value.Storage()->refCount, 2);
  NewStringMapIterator(map)->Next();
  NewStringMapIterator(map);
  delete map;  // under the sanitizers a leaked or doubly freed iterator fails here
  EXPECT_EQ(value.Storage()->refCount, 1);
}

}  // namespace
