// The catalogue reader against msgfmt's output in both byte orders and the
// reference reader's view of the same files; the language folders LANG selects;
// damaged catalogues, which load their good entries and are never read past their
// end; hostile ones, which neither copy without bound nor read a device or a pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "system/LocalizedCatalogue.h"

namespace localized_catalogue_test {

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
  return out;
}

std::string Unhex(const std::string& hex) {
  if (hex == "-") return std::string();
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

std::string Bytes(const string& s) { return std::string(s.CString(), size_t(s.Length())); }

std::string TempFolder() {
  char pattern[] = "/tmp/vq_catalogue_XXXXXX";
  return std::string(mkdtemp(pattern));
}

std::string CompileFixture(const std::string& folder, const char* endianness) {
  std::string out = folder + "/catalogue-" + endianness + ".mo";
  std::string command = std::string("msgfmt --endianness=") + endianness + " -o " + out + " " VQ_SOURCE_DIR
                        "/tests/system/fixtures/catalogue.po";
  EXPECT_EQ(system(command.c_str()), 0) << command;
  return out;
}

// The reference reader's entries: "S key value" and "P singular index form".
std::vector<std::vector<std::string>> ReferenceEntries(const std::string& mo) {
  std::string command = "python3 " VQ_SOURCE_DIR "/tests/system/fixtures/dump_catalogue.py " + mo;
  FILE* pipe = popen(command.c_str(), "r");
  std::vector<std::vector<std::string>> entries;
  char line[4096];
  while (pipe && fgets(line, sizeof(line), pipe)) {
    std::istringstream fields(line);
    std::vector<std::string> entry;
    for (std::string f; fields >> f;) entry.push_back(f);
    entries.push_back(entry);
  }
  if (pipe) {
    EXPECT_EQ(pclose(pipe), 0);
  }
  return entries;
}

TEST(LocalizedCatalogue, BothByteOrdersReadAsTheReferenceReaderDoes) {
  std::string folder = TempFolder();
  for (const char* endianness : {"little", "big"}) {
    SCOPED_TRACE(endianness);
    std::string mo = CompileFixture(folder, endianness);
    LocalizedCatalogue catalogue;
    ASSERT_TRUE(catalogue.LoadFile(mo.c_str()));
    auto entries = ReferenceEntries(mo);
    ASSERT_GE(entries.size(), 6u);
    std::vector<std::string> pluralForms;
    for (const auto& e : entries) {
      ASSERT_EQ(e.size(), e[0] == "S" ? 3u : 4u);
      if (e[0] == "P") {
        // The plural entry is kept whole: singular, zero byte, plural.
        EXPECT_EQ(e[1], Hex("file"));
        pluralForms.push_back(Unhex(e[3]));
        continue;
      }
      string found;
      std::string key = Unhex(e[1]);
      ASSERT_TRUE(catalogue.Find(string(key.data(), uint32_t(key.size()), kEncodingUTF8), found)) << key;
      EXPECT_EQ(Hex(Bytes(found)), e[2] == "-" ? "" : e[2]) << key;
    }
    string plural;
    ASSERT_TRUE(catalogue.Find(string("file\0files", 10, kEncodingUTF8), plural));
    EXPECT_EQ(Bytes(plural), pluralForms.at(0) + std::string(1, '\0') + pluralForms.at(1));
    EXPECT_FALSE(catalogue.Find(string("file"), plural));
    // The context entry is under context, 0x04 and the text.
    string closed;
    EXPECT_TRUE(catalogue.Find(string("menu\x04" "Close"), closed));
    EXPECT_FALSE(catalogue.Find(string("Close"), closed));
  }
  system(("rm -rf " + folder).c_str());
}

TEST(LocalizedCatalogue, KeysAreFoundWithoutRegardToCaseAndTheHeaderUnderTheEmptyName) {
  std::string folder = TempFolder();
  LocalizedCatalogue catalogue;
  ASSERT_TRUE(catalogue.LoadFile(CompileFixture(folder, "little").c_str()));
  const struct {
    const char* name;
    const char* translation;
  } cases[] = {{"Open", "Öffnen"}, {"open", "Öffnen"}, {"QUIT", "Beenden"}, {"save as…", "Speichern unter…"}};
  for (const auto& c : cases) {
    string found;
    ASSERT_TRUE(catalogue.Find(string(c.name, uint32_t(strlen(c.name)), kEncodingUTF8), found)) << c.name;
    EXPECT_EQ(Bytes(found), c.translation);
    EXPECT_EQ(found.Encoding(), uint32_t(kEncodingUTF8));
  }
  string header;
  ASSERT_TRUE(catalogue.Find(string(), header));
  EXPECT_NE(Bytes(header).find("Project-Id-Version: catalogue fixture"), std::string::npos);
  string missing;
  EXPECT_FALSE(catalogue.Find(string("Open file"), missing));
  system(("rm -rf " + folder).c_str());
}

TEST(LocalizedCatalogue, LanguageFoldersFollowLang) {
  const struct {
    const char* lang;
    std::vector<std::string> folders;
  } cases[] = {
      {nullptr, {".UTF-8"}},
      {"de_DE", {"de_DE.UTF-8", "de.UTF-8"}},
      {"de_DE.utf-8", {"de_DE.utf-8", "de.UTF-8"}},
      {"de_DE.utf8", {"de_DE.utf8.UTF-8", "de.UTF-8"}},
      {"C", {"C.UTF-8"}},
  };
  for (const auto& c : cases) EXPECT_EQ(LanguageFolderNames(c.lang), c.folders) << (c.lang ? c.lang : "(unset)");
}

void MakeCatalogueIn(const std::string& resources, const std::string& language) {
  std::string folder = resources + "/" + language + "/LC_MESSAGES";
  ASSERT_EQ(system(("mkdir -p '" + folder + "' && touch '" + folder + "/localizable.mo'").c_str()), 0);
}

TEST(LocalizedCatalogue, TheCatalogueIsFoundInTheFirstLanguageFolderThatExists) {
  const struct {
    std::vector<std::string> present;
    const char* lang;
    const char* expected;  // the language folder found, or "" for none
  } cases[] = {
      {{"de_DE.UTF-8", "de.UTF-8"}, "de_DE", "de_DE.UTF-8"},
      {{"de.UTF-8"}, "de_DE", "de.UTF-8"},
      {{"de.UTF-8"}, "de_DE.utf8", "de.UTF-8"},
      {{"de_DE.utf-8"}, "de_DE.utf-8", "de_DE.utf-8"},
      {{".UTF-8"}, nullptr, ".UTF-8"},
      {{"de.UTF-8"}, "C", ""},
      {{}, "de_DE", ""},
  };
  for (const auto& c : cases) {
    std::string folder = TempFolder();
    for (const std::string& language : c.present) MakeCatalogueIn(folder + "/Resources", language);
    std::string expected =
        *c.expected ? folder + "/Resources/" + c.expected + "/LC_MESSAGES/localizable.mo" : std::string();
    EXPECT_EQ(FindCatalogueFile(folder + "/app", c.lang), expected) << (c.lang ? c.lang : "(unset)");
    system(("rm -rf " + folder).c_str());
  }
}

// A little-endian catalogue of the pairs, laid out as msgfmt does: header,
// key table, translation table, then the strings.
std::vector<uint8_t> BuildCatalogue(const std::vector<std::pair<std::string, std::string>>& pairs) {
  uint32_t n = uint32_t(pairs.size());
  uint32_t keys = 28, translations = keys + 8 * n, strings = translations + 8 * n;
  std::vector<uint8_t> out(strings);
  auto put = [&out](size_t at, uint32_t v) { memcpy(&out[at], &v, 4); };
  put(0, 0x950412DE), put(4, 0), put(8, n), put(12, keys), put(16, translations), put(20, 0), put(24, 0);
  for (uint32_t i = 0; i < n; ++i) {
    for (int side = 0; side < 2; ++side) {
      const std::string& text = side == 0 ? pairs[i].first : pairs[i].second;
      put((side == 0 ? keys : translations) + 8 * i, uint32_t(text.size()));
      put((side == 0 ? keys : translations) + 8 * i + 4, uint32_t(out.size()));
      out.insert(out.end(), text.begin(), text.end());
      out.push_back(0);
    }
  }
  return out;
}

// Loads from a heap copy of exactly the file's size, so a read past its end is caught.
std::unique_ptr<LocalizedCatalogue> LoadExact(const std::vector<uint8_t>& bytes, bool* loaded) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size() ? bytes.size() : 1]);
  if (!bytes.empty()) memcpy(copy.get(), bytes.data(), bytes.size());
  auto catalogue = std::make_unique<LocalizedCatalogue>();
  *loaded = catalogue->Load(copy.get(), bytes.size());
  return catalogue;
}

TEST(LocalizedCatalogue, DamagedCataloguesLoadTheirGoodEntriesAndNeverReadPastTheEnd) {
  const std::vector<std::pair<std::string, std::string>> pairs = {{"One", "Eins"}, {"Two", "Zwei"}, {"Three", "Drei"}};
  auto put = [](std::vector<uint8_t>& b, size_t at, uint32_t v) { memcpy(&b[at], &v, 4); };
  const struct {
    const char* name;
    void (*damage)(std::vector<uint8_t>&, decltype(put)&);
    bool loads;
    std::vector<const char*> found;
    std::vector<const char*> missing;
  } cases[] = {
      {"intact", [](std::vector<uint8_t>&, decltype(put)&) {}, true, {"One", "Two", "Three"}, {}},
      {"count larger than the file", [](std::vector<uint8_t>& b, decltype(put)& p) { p(b, 8, 0x7FFFFFFF); }, true,
       {"One", "Two", "Three"}, {}},
      {"key table past the end", [](std::vector<uint8_t>& b, decltype(put)& p) { p(b, 12, uint32_t(b.size())); },
       true, {}, {"One", "Two", "Three"}},
      {"second key's offset past the end",
       [](std::vector<uint8_t>& b, decltype(put)& p) { p(b, 28 + 8 + 4, uint32_t(b.size()) + 100); }, true,
       {"One", "Three"}, {"Two"}},
      {"third translation's length past the end",
       [](std::vector<uint8_t>& b, decltype(put)& p) { p(b, 28 + 24 + 16, 0xFFFFFFF0); }, true, {"One", "Two"},
       {"Three"}},
      {"file cut inside the strings", [](std::vector<uint8_t>& b, decltype(put)&) { b.resize(b.size() - 3); }, true,
       {"One", "Two"}, {"Three"}},
      {"file of 10 bytes", [](std::vector<uint8_t>& b, decltype(put)&) { b.resize(10); }, false, {},
       {"One", "Two", "Three"}},
      {"empty file", [](std::vector<uint8_t>& b, decltype(put)&) { b.clear(); }, false, {}, {"One"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = BuildCatalogue(pairs);
    c.damage(bytes, put);
    bool loaded = false;
    auto catalogue = LoadExact(bytes, &loaded);
    EXPECT_EQ(loaded, c.loads);
    for (const char* name : c.found) {
      string found;
      EXPECT_TRUE(catalogue->Find(string(name), found)) << name;
    }
    for (const char* name : c.missing) {
      string found;
      EXPECT_FALSE(catalogue->Find(string(name), found)) << name;
    }
  }
}

TEST(LocalizedCatalogue, ALaterEqualKeyReplacesTheEarlierTranslation) {
  bool loaded = false;
  auto catalogue = LoadExact(BuildCatalogue({{"Open", "first"}, {"OPEN", "second"}}), &loaded);
  ASSERT_TRUE(loaded);
  string found;
  ASSERT_TRUE(catalogue->Find(string("open"), found));
  EXPECT_EQ(Bytes(found), "second");
  EXPECT_EQ(catalogue->EntryCount(), 1u);
}

// fixtures/overlapping_spans.mo: 64 KB, little-endian, count 0x7FFFFFFF, and
// both tables at offset 28, so that the file from there on is one table of
// 8188 entries whose entry i names the first 65536 - i bytes of the file. Read
// entry by entry that is about a gigabyte of distinct strings. The entries up
// to the bound are kept, a few at most, each of them nearly the whole file.
TEST(LocalizedCatalogue, OverlappingSpansAreCopiedOnlyUpToABound) {
  const std::string path = VQ_SOURCE_DIR "/tests/system/fixtures/overlapping_spans.mo";
  std::ifstream in(path, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(file.size(), 65536u);

  rusage before;
  getrusage(RUSAGE_SELF, &before);
  LocalizedCatalogue catalogue;
  ASSERT_TRUE(catalogue.LoadFile(path.c_str()));
  rusage after;
  getrusage(RUSAGE_SELF, &after);

  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64L * 1024);  // kilobytes
  // Entry i copies 2 x (65536 - i) bytes: the first two stay within 4 x 65536.
  EXPECT_EQ(catalogue.EntryCount(), 2u);
  // The first entry is kept: the whole file, under itself.
  string found;
  ASSERT_TRUE(catalogue.Find(string(file.data(), uint32_t(file.size()), kEncodingUTF8), found));
  EXPECT_EQ(Bytes(found), file);
}

// Every entry of these catalogues copies the same number of bytes: its key, a
// window of the strings that starts one byte further on at each entry, and its
// translation, the same span for all. The entries are kept while the bytes
// copied so far stay within 4 x the file's 1,200 bytes: three of 1,600 bytes
// reach the bound exactly and are kept, three of 1,601 pass it.
TEST(LocalizedCatalogue, ExactlyTheEntriesWhoseCopiesStayWithinTheBoundAreKept) {
  const struct {
    uint32_t keyLength, translationLength;
    uint32_t kept;
  } cases[] = {{800, 800, 3}, {800, 801, 2}, {1000, 1000, 2}, {400, 400, 6}};
  constexpr uint32_t kEntries = 8, kStrings = 28 + 16 * kEntries, kSize = 1200;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.keyLength) + " + " + std::to_string(c.translationLength));
    std::vector<uint8_t> bytes(kSize);
    auto put = [&bytes](size_t at, uint32_t v) { memcpy(&bytes[at], &v, 4); };
    put(0, 0x950412DE), put(8, kEntries), put(12, 28), put(16, 28 + 8 * kEntries);
    for (uint32_t i = 0; i < kEntries; ++i) {
      put(28 + 8 * i, c.keyLength), put(28 + 8 * i + 4, kStrings + i);
      put(28 + 8 * (kEntries + i), c.translationLength), put(28 + 8 * (kEntries + i) + 4, kStrings);
    }
    // No letters: windows that start at different bytes differ in any case.
    for (uint32_t at = kStrings; at < kSize; ++at) bytes[at] = uint8_t('!' + at % 13);
    bool loaded = false;
    auto catalogue = LoadExact(bytes, &loaded);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(catalogue->EntryCount(), c.kept);
    for (uint32_t i = 0; i < kEntries; ++i) {
      string found;
      string key(reinterpret_cast<const char*>(&bytes[kStrings + i]), c.keyLength, kEncodingUTF8);
      EXPECT_EQ(catalogue->Find(key, found), i < c.kept) << "entry " << i;
    }
  }
}

// Keys made of "BB" and "C#" pairs all share one plain hash. Loaded, they pass
// about as few entries of their chains per key at 40,000 keys as at 4,000, not
// a number that grows with their count (which took minutes).
TEST(LocalizedCatalogue, KeysOfOneHashLoadInLinearTime) {
  auto entriesPassedPerKey = [](int keys) {
    std::vector<std::pair<std::string, std::string>> colliding;
    for (int i = 0; i < keys; ++i) {
      std::string key;
      for (int bit = 0; bit < 16; ++bit) key += (i >> bit & 1) ? "C#" : "BB";
      colliding.emplace_back(key, "x");
    }
    std::vector<uint8_t> bytes = BuildCatalogue(colliding);
    const uint64_t before = string_map_detail::chainEntriesPassed;
    LocalizedCatalogue catalogue;
    EXPECT_TRUE(catalogue.Load(bytes.data(), bytes.size()));
    const double perKey = double(string_map_detail::chainEntriesPassed - before) / keys;
    EXPECT_EQ(catalogue.EntryCount(), uint32_t(keys));
    string found;
    EXPECT_TRUE(catalogue.Find(string(colliding.back().first.c_str()), found));
    return perKey;
  };
  const double few = entriesPassedPerKey(4000), many = entriesPassedPerKey(40000);
  EXPECT_LT(many, 2 * few + 4) << "at 4,000 keys " << few << " per key";
}

// A catalogue path that names no regular file: neither found nor read, and
// never waited on.
TEST(LocalizedCatalogue, OnlyARegularFileIsACatalogue) {
  const struct {
    const char* name;
    const char* make;  // a shell command run with the catalogue's path as $1
  } cases[] = {
      {"link to /dev/zero", "ln -s /dev/zero \"$1\""},
      {"named pipe", "mkfifo \"$1\""},
      {"link to a named pipe", "mkfifo \"$1.pipe\" && ln -s \"$1.pipe\" \"$1\""},
      {"folder", "mkdir \"$1\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string folder = TempFolder();
    std::string messages = folder + "/Resources/de.UTF-8/LC_MESSAGES";
    std::string path = messages + "/localizable.mo";
    ASSERT_EQ(system(("mkdir -p '" + messages + "' && sh -c '" + c.make + "' sh '" + path + "'").c_str()), 0);
    EXPECT_EQ(FindCatalogueFile(folder + "/app", "de"), "");

    // Read directly, it is refused at once; a reader that blocks on the pipe is
    // let go by opening its other end, so that the test ends either way.
    auto load = std::async(std::launch::async, [&path] {
      LocalizedCatalogue catalogue;
      return std::make_pair(catalogue.LoadFile(path.c_str()), catalogue.EntryCount());
    });
    if (load.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      ADD_FAILURE() << "LoadFile blocked";
      int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) close(writer);
    }
    auto result = load.get();
    EXPECT_FALSE(result.first);
    EXPECT_EQ(result.second, 0u);
    system(("rm -rf " + folder).c_str());
  }
}

}  // namespace localized_catalogue_test
