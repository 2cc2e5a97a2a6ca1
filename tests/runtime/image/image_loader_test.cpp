// The image reader and the passes over an image's parts, on images built in memory.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "runtime/image/ImageLoader.h"
#include "runtime/image/RelocTable.h"
#include "runtime/image/ResourceManager.h"
#include "support/AlertCapture.h"

namespace {

using ByteVector = std::vector<uint8_t>;

// Builds images as byte vectors and runs the import, symbol, resource and option passes over them.
// A TestImage is filled first; Parts then hands out pointers into its vectors, so after a vector
// changes size Parts has to be called again. The import pass patches code and data in place, and
// the tests read the words back and compare them with addresses worked out from the parts. Symbol
// lookups go through the running image, which is global, so those tests install theirs and put an
// empty one back before the bytes go away.
void PutU32(ByteVector& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void PutU16(ByteVector& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
// Writes a count byte, the characters and a closing zero. The count has one byte, so names must
// stay within 255 characters.
void PutName(ByteVector& b, const std::string& s) {
  b.push_back(uint8_t(s.size()));
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
}
// Joins the bytes one by one, lowest first, so p needs no alignment.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Owns the blocks of an image the way the loader would.
struct TestImage {
  ByteVector code, data, imports, symbols, resources, options;
  ImageParts parts;

  // Refills the one parts member and returns a reference to it, so a later call overwrites what an
  // earlier caller still holds, including fields a test set by hand such as resourcesPosition.
  ImageParts& Parts() {
    parts = ImageParts();
    parts.code = code.data();
    parts.codeSize = uint32_t(code.size());
    parts.data = data.data();
    parts.dataSize = uint32_t(data.size());
    parts.imports = imports.data();
    parts.importsSize = uint32_t(imports.size());
    // An image without symbols passes a null pointer here, while the other parts pass data()
    // whatever their size.
    parts.symbols = symbols.empty() ? nullptr : symbols.data();
    parts.symbolsSize = uint32_t(symbols.size());
    parts.resources = resources.data();
    parts.resourcesSize = uint32_t(resources.size());
    parts.options = options.data();
    parts.optionsSize = uint32_t(options.size());
    return parts;
  }

  // A kind-1 record whose chain runs through the given sites; only flag 1 is relative.
  void EntryChain(const std::string& name, uint8_t flag, std::vector<uint32_t> sites) {
    imports.push_back(1);
    imports.push_back(flag);
    PutU32(imports, sites.empty() ? 0 : sites[0]);
    PutName(imports, name);
    // The record names only the first site; each site's word in the code holds the offset of the
    // next, and 0 ends the chain. Sites 4, 20 and 40 leave 20 at 4, 40 at 20 and 0 at 40. Offset 0
    // therefore cannot be a later link of a chain.
    for (size_t i = 0; i < sites.size(); ++i) SetCode(sites[i], i + 1 < sites.size() ? sites[i + 1] : 0);
  }
  // The record holds only the kind and the site; the value goes into the code at that site, where
  // the pass finds it. The code must already have its size, or the value is dropped.
  void Relocation(uint8_t kind, uint32_t site, uint32_t value) {
    imports.push_back(kind);
    PutU32(imports, site);
    SetCode(site, value);
  }
  void SetCode(uint32_t at, uint32_t v) {
    // A word that would cross the end is not written, so the malformed cases can name a site such
    // as 30 in 32 bytes of code without the helper itself overrunning.
    if (at + 4 <= code.size()) memcpy(code.data() + at, &v, 4);
  }
  uint32_t Code(uint32_t at) const { return U32(code.data() + at); }
};

// Keeps 32 bits, the width of a patched word. Differences of such values wrap as the stored words
// do.
uint32_t Addr(const void* p) { return uint32_t(reinterpret_cast<uintptr_t>(p)); }

TEST(ImageImports, EntryPointChainsRelativeAndAbsolute) {
  TestImage image;
  image.code.assign(64, 0x90);
  image.EntryChain("runtimeinit", 1, {4, 20, 40});  // names match ignoring case
  image.EntryChain("RuntimeInit", 0, {12, 28});
  image.EntryChain("RUNTIMEINIT", 2, {32, 60});  // any flag but 1 is absolute; the last word of the code is a site
  ASSERT_TRUE(FindRelocEntry(string("RuntimeInit")));
  void* target = FindRelocEntry(string("RuntimeInit"))->code;
  std::string error;
  ImageParts& parts = image.Parts();
  ASSERT_TRUE(ApplyImageImports(parts, error)) << error;
  // A relative word counts from the byte after itself: at site 4 it is the target minus the
  // address of code + 8. An absolute site holds the target alone.
  for (uint32_t site : {4u, 20u, 40u}) EXPECT_EQ(image.Code(site), Addr(target) - (Addr(parts.code + site) + 4)) << site;
  for (uint32_t site : {12u, 28u, 32u, 60u}) EXPECT_EQ(image.Code(site), Addr(target)) << site;
}

TEST(ImageImports, UnknownNameIsReportedAndItsSitesGoToTheNotFoundFunction) {
  AlertCapture alerts;
  TestImage image;
  image.code.assign(32, 0);
  image.EntryChain("NoSuchEntryPoint", 1, {8});
  image.EntryChain("NoSuchEntryPointEither", 1, {});  // no sites: still reported
  std::string error;
  ImageParts& parts = image.Parts();
  // An unknown name is no fault of the image: the pass reports it and still succeeds.
  ASSERT_TRUE(ApplyImageImports(parts, error)) << error;
  ASSERT_EQ(alerts.count(), 2u);
  EXPECT_EQ(alerts.reports()[0].condition, "foundFunction");
  EXPECT_EQ(alerts.reports()[0].message, "Function 'NoSuchEntryPoint' was not exported");
  EXPECT_EQ(image.Code(8), Addr(reinterpret_cast<void*>(&ImageFunctionNotFound)) - (Addr(parts.code + 8) + 4));
  // A call through the word at 8 returns to code + 12, the byte after that word, and this return
  // address is what leads back to the name.
  EXPECT_STREQ(UnboundFunctionAt(reinterpret_cast<uintptr_t>(parts.code + 12)), "NoSuchEntryPoint");
}

// A string constant as the compiler lays it out at data + at: count 1, the given
// buffer word, size, length, UTF-8, then the length byte, the text and a zero.
void PutStringRecord(ByteVector& data, uint32_t at, uint32_t buffer, const std::string& text) {
  // The header is five words, 20 bytes, so the length byte lies at 20 and the text at 21. The size
  // word counts the text with its length byte and zero, 5 for "abc". The record fills 22 bytes
  // plus the text, and data must already be large enough from at onwards.
  uint32_t header[5] = {1, buffer, uint32_t(text.size()) + 2, uint32_t(text.size()), 0x08000100};
  memcpy(data.data() + at, header, sizeof header);
  data[at + 20] = uint8_t(text.size());
  memcpy(data.data() + at + 21, text.data(), text.size());
  data[at + 21 + text.size()] = 0;
}

TEST(ImageImports, RelocationsAgainstDataAndCode) {
  TestImage image;
  image.code.assign(40, 0);
  image.data.assign(64, 0);
  // A kind-2 word gets the address of the data added, a kind-3 word that of the code.
  image.Relocation(2, 0, 40);
  image.Relocation(3, 4, 16);
  image.imports.push_back(0);  // a lone zero byte between records is skipped
  PutStringRecord(image.data, 8, 0, "abc");
  image.Relocation(5, 8, 8);
  // The site words are operands (base plus displacement): neither needs to lie
  // inside its part, and each gets the part's address added as it is.
  image.Relocation(2, 12, 0x10000);
  image.Relocation(3, 16, 0xFFFFFFF0u);
  image.Relocation(2, 36, 4);  // the last word of the code is a site like any other
  std::string error;
  ImageParts& parts = image.Parts();
  ASSERT_TRUE(ApplyImageImports(parts, error)) << error;
  EXPECT_EQ(image.Code(0), Addr(parts.data) + 40);
  EXPECT_EQ(image.Code(4), Addr(parts.code) + 16);
  EXPECT_EQ(image.Code(8), Addr(parts.data) + 8);
  // Besides the site, a kind-5 relocation fills the record's buffer word, at 8 + 4, with the
  // address of its length byte, 20 bytes into the record.
  EXPECT_EQ(U32(parts.data + 12), Addr(parts.data) + 8 + 20);
  EXPECT_EQ(image.Code(12), Addr(parts.data) + 0x10000);
  // 0xFFFFFFF0 is -16 in 32 bits, so adding the address wraps to 16 bytes before the code.
  EXPECT_EQ(image.Code(16), Addr(parts.code) - 16);
  EXPECT_EQ(image.Code(36), Addr(parts.data) + 4);
}

TEST(ImageImports, StringRecordAlreadyPointingAtItsTextIsLeftAlone) {
  TestImage image;
  image.code.assign(8, 0);
  image.data.assign(32, 0);
  // This address is taken before the pass runs and stays right because the data vector is not
  // resized afterwards.
  uint32_t inlineText = Addr(image.data.data() + 4 + 20);
  PutStringRecord(image.data, 4, inlineText, "x");
  image.data[4 + 22] = 0x5A;  // a byte past the terminator must not matter
  image.Relocation(5, 0, 4);
  std::string error;
  ImageParts& parts = image.Parts();
  ASSERT_TRUE(ApplyImageImports(parts, error)) << error;
  // The buffer word lies at 4 + 4 and keeps the value it was built with; only the site in the code
  // is relocated.
  EXPECT_EQ(U32(parts.data + 8), inlineText);
  EXPECT_EQ(image.Code(0), Addr(parts.data) + 4);
}
TEST(ImageImports, LibraryFunctions) {
  AlertCapture alerts;
  TestImage image;
  image.code.assign(32, 0);
  // A kind-4 record names one site directly, followed by the symbol and the library; there is no
  // chain through the code.
  auto library = [&](const std::string& symbol, const std::string& lib, uint32_t site) {
    image.imports.push_back(4);
    PutU32(image.imports, site);
    PutName(image.imports, symbol);
    PutName(image.imports, lib);
    image.SetCode(site, 0);
  };
  library("cos", "libm.so.6", 4);
  library("sin", "LIBM.SO.6", 8);  // the same library, found ignoring case
  library("nothing_here", "libm.so.6", 12);
  library("f", "libdoesnotexist.so.9", 16);
  library("g", "libdoesnotexist.so.9", 20);
  std::string error;
  ImageParts& parts = image.Parts();
  ASSERT_TRUE(ApplyImageImports(parts, error)) << error;
  // Opening a library that is already loaded gives the same one, so dlsym returns the addresses
  // the pass should have used.
  void* m = dlopen("libm.so.6", RTLD_LAZY);
  ASSERT_TRUE(m);
  EXPECT_EQ(image.Code(4), Addr(dlsym(m, "cos")) - (Addr(parts.code + 4) + 4));
  EXPECT_EQ(image.Code(8), Addr(dlsym(m, "sin")) - (Addr(parts.code + 8) + 4));
  // A missing library is reported once; each of its functions is unresolved.
  EXPECT_EQ(alerts.conditions(), (std::vector<std::string>{"functionEntry", "lib->mLibraryHandle", "functionEntry",
                                                            "functionEntry"}));
  EXPECT_EQ(alerts.reports()[0].message, "Could not resolve function 'nothing_here' in libm.so.6");
  EXPECT_EQ(alerts.reports()[1].message, "Missing shared library libdoesnotexist.so.9");
  // A function of a missing library is found by its return address too: site 20 plus the four
  // bytes of the word is 24.
  EXPECT_STREQ(UnboundFunctionAt(reinterpret_cast<uintptr_t>(parts.code + 24)), "g");
}

// Each make function receives an image with 32 bytes of code and 16 of data and adds one fault,
// replacing the data where it needs more room.
struct MalformedCase {
  const char* name;
  void (*make)(TestImage&);
  const char* fault;  // a piece of the message
};

// A kind-5 relocation of the string constant "abc" at data offset 0 in 40 bytes
// of data, its length word then changed: 18 bytes of text end exactly at the end.
void StringClaimingLength(TestImage& i, uint32_t length) {
  i.data.assign(40, 0);
  PutStringRecord(i.data, 0, 0, "abc");
  // Offset 12 is the fourth header word, the length. With 18 the record needs 20 + 1 + 18 + 1 = 40
  // bytes, exactly the data; with 19 its closing zero would lie at offset 40, one past the end.
  memcpy(i.data.data() + 12, &length, 4);
  i.Relocation(5, 0, 0);
}

// An import record of the given kind whose name byte count says n but whose
// name is followed by the given byte instead of its zero.
void BadlyTerminatedName(TestImage& i, uint8_t kind, uint8_t after) {
  i.imports = {kind};
  // Kind 1 has a flag byte before the site, and kind 4 has a library name after the symbol. Both
  // are supplied, so that the byte after the first name is the only fault.
  if (kind == 1) i.imports.push_back(1);
  PutU32(i.imports, 0);
  // The escape ends before the R, which is no hexadecimal digit, so the first byte is 11, the
  // length of RuntimeInit.
  for (char c : std::string("\x0bRuntimeInit")) i.imports.push_back(uint8_t(c));
  i.imports.push_back(after);
  if (kind == 4) PutName(i.imports, "libm.so.6");
}

// The limits are tried closely: in 32 bytes of code a word at 29 would end one byte too far. A
// length of 0xFFFFFFFF plus the other 22 bytes of the record wraps to 21 in 32 bits, so a check
// that simply added them would let it pass.
const MalformedCase kMalformed[] = {
    {"site outside the code", [](TestImage& i) { i.EntryChain("RuntimeInit", 1, {30}); }, "outside the code"},
    {"chain cycle",
     [](TestImage& i) {
       // The chain is built as 4, 8, end; the word at 8 is then pointed back to 4.
       i.EntryChain("RuntimeInit", 1, {4, 8});
       i.SetCode(8, 4);
     },
     "does not end"},
    {"truncated name",
     [](TestImage& i) {
       // The count claims 200 characters where one is left.
       i.imports = {1, 1, 4, 0, 0, 0, 200, 'a'};
     },
     "past the end"},
    {"entry-point name one byte too long", [](TestImage& i) { BadlyTerminatedName(i, 1, 2); }, "zero byte"},
    {"library symbol not terminated", [](TestImage& i) { BadlyTerminatedName(i, 4, 'x'); }, "zero byte"},
    {"relocation site outside the code", [](TestImage& i) { i.Relocation(3, 29, 0); }, "outside the code"},
    {"string record past the data", [](TestImage& i) { i.Relocation(5, 0, 4); }, "does not fit"},
    {"string record at a wild offset", [](TestImage& i) { i.Relocation(5, 0, 0xFFFFFFF0u); }, "does not fit"},
    {"string text longer than the data", [](TestImage& i) { StringClaimingLength(i, 200); },
     "runs past the end of the data"},
    {"string length near the top of the range", [](TestImage& i) { StringClaimingLength(i, 0xFFFFFFFFu); },
     "runs past the end of the data"},
    {"string terminator one byte past the data", [](TestImage& i) { StringClaimingLength(i, 19); },
     "runs past the end of the data"},
    {"string buffer pointing elsewhere",
     [](TestImage& i) {
       // The data is enlarged so that the record fits, which leaves its buffer word as the only
       // thing to refuse.
       i.data.assign(40, 0);
       PutStringRecord(i.data, 0, 0x12345678, "abc");
       i.Relocation(5, 0, 0);
     },
     "buffer points"},
    {"truncated relocation", [](TestImage& i) { i.imports = {2, 0, 0}; }, "past the end"},
};

TEST(ImageImports, MalformedRecordsAreFaults) {
  for (const auto& c : kMalformed) {
    TestImage image;
    image.code.assign(32, 0);
    image.data.assign(16, 0);
    c.make(image);
    std::string error;
    EXPECT_FALSE(ApplyImageImports(image.Parts(), error)) << c.name;
    EXPECT_NE(error.find(c.fault), std::string::npos) << c.name << ": " << error;
  }
}

TEST(ImageImports, StringTextEndingAtTheEndOfTheDataIsAccepted) {
  TestImage image;
  image.code.assign(8, 0);
  StringClaimingLength(image, 18);
  std::string error;
  EXPECT_TRUE(ApplyImageImports(image.Parts(), error)) << error;
}

TEST(ImageImports, RefusedStringRecordIsNotRelocated) {
  TestImage image;
  image.code.assign(8, 0);
  image.data.assign(40, 0);
  PutStringRecord(image.data, 0, 0x12345678, "abc");
  image.Relocation(5, 4, 0);
  std::string error;
  ImageParts& parts = image.Parts();
  EXPECT_FALSE(ApplyImageImports(parts, error));
  // Both words must keep their old values, so the record has to be checked in full before the site
  // or the buffer word is written.
  EXPECT_EQ(image.Code(4), 0u);
  EXPECT_EQ(U32(parts.data + 4), 0x12345678u);
}

TEST(ImageResources, RecordsWithRepeatedIdsAndMinusOne) {
  TestImage image;
  // Writes a 14-byte header of type, id, an unread word and the size, then the bytes. The four
  // type characters are packed with the first one highest before the word is stored lowest byte
  // first.
  auto resource = [&](const char* type, int16_t id, const std::string& bytes) {
    PutU32(image.resources, uint32_t(uint8_t(type[0])) << 24 | uint32_t(uint8_t(type[1])) << 16 |
                                uint32_t(uint8_t(type[2])) << 8 | uint8_t(type[3]));
    PutU16(image.resources, uint16_t(id));
    PutU32(image.resources, 0xDEADBEEF);  // not read
    PutU32(image.resources, uint32_t(bytes.size()));
    image.resources.insert(image.resources.end(), bytes.begin(), bytes.end());
  };
  resource("TXT1", 7, "first");
  resource("TXT1", 7, "second");
  resource("VQP1", -1, "plugin");
  ImageParts& parts = image.Parts();
  // An arbitrary start for the part, so that the positions below show it being added.
  parts.resourcesPosition = 1000;
  // The manager is shared by the whole process, so the count is compared with what it held before.
  int before = TheResourceManager().GetCount();
  std::string error;
  ASSERT_TRUE(RegisterImageResources(parts, error)) << error;
  ASSERT_EQ(TheResourceManager().GetCount(), before + 3);
  // Both records with id 7 are counted, but a lookup returns the one registered first.
  ResourceEntry first = TheResourceManager().FindResource(FourCharCode("TXT1"), 7);
  EXPECT_EQ(std::string(static_cast<const char*>(first.data), size_t(first.size)), "first");
  EXPECT_EQ(first.position, 1000 + 14);
  ResourceEntry plugin = TheResourceManager().FindResource(FourCharCode("VQP1"), -1);
  EXPECT_EQ(plugin.size, 6);
  // Positions point at the bytes, past the header: two whole records of 14 + 5 and 14 + 6 bytes,
  // then the plugin's own header, make 1053.
  EXPECT_EQ(plugin.position, 1000 + 14 + 5 + 14 + 6 + 14);
  EXPECT_EQ(TheResourceManager().FindResource(FourCharCode("TXT1"), 8).data, nullptr);

  image.resources.resize(image.resources.size() - 1);  // the last record now runs past the end
  EXPECT_FALSE(RegisterImageResources(image.Parts(), error));
}

TEST(ImageSymbols, LookupCodeSymbol) {
  TestImage image;
  image.code.assign(400, 0xC3);
  // Lays out the count, then a pair of code offset and name offset for each entry, then the names.
  // Name offsets count from the first name, so "First" is at 0 and "Second" at 6.
  auto symbols = [&](std::vector<std::pair<uint32_t, std::string>> entries) {
    image.symbols.clear();
    PutU32(image.symbols, uint32_t(entries.size()));
    ByteVector names;
    for (auto& [offset, name] : entries) {
      PutU32(image.symbols, offset);
      PutU32(image.symbols, uint32_t(names.size()));
      names.insert(names.end(), name.begin(), name.end());
      names.push_back(0);
    }
    image.symbols.insert(image.symbols.end(), names.begin(), names.end());
  };
  symbols({{0, "First"}, {100, "Second"}});
  std::string error;
  ASSERT_TRUE(CheckImageSymbols(image.symbols.data(), uint32_t(image.symbols.size()), 400, error)) << error;
  // The same table is refused for 100 bytes of code, because a symbol at offset 100 would start
  // just past its end.
  EXPECT_FALSE(CheckImageSymbols(image.symbols.data(), uint32_t(image.symbols.size()), 100, error));
  EXPECT_NE(error.find("outside the code"), std::string::npos) << error;
  SetRunningImage(image.Parts());
  uintptr_t code = ImageCodeBase();
  // A symbol must start strictly below the address, so code + 100 still belongs to First. The
  // first byte of the code has no symbol below it: it counts as found, with an empty name and the
  // code size, 400, as offset. Addresses just outside are not found.
  struct {
    uintptr_t address;
    bool found;
    const char* name;
    int32_t offset;
  } cases[] = {
      {code + 150, true, "Second", 50}, {code + 100, true, "First", 100}, {code, true, "", 400},
      {code + 400, false, "", 0},       {code - 1, false, "", 0},
  };
  for (const auto& c : cases) {
    // The stale name and the -1 show that both results are written even when nothing is found.
    string name("stale");
    int32_t offset = -1;
    EXPECT_EQ(LookupCodeSymbol(c.address, &name, &offset), c.found);
    EXPECT_STREQ(name.CString(), c.name);
    EXPECT_EQ(offset, c.offset);
  }
  // Without a symbol part the lookup fails even for an address inside the code.
  image.symbols.clear();
  SetRunningImage(image.Parts());
  string name("stale");
  int32_t offset = -1;
  EXPECT_FALSE(LookupCodeSymbol(code + 150, &name, &offset));
  EXPECT_TRUE(name.IsEmpty());
  EXPECT_EQ(offset, 0);

  symbols({{0, "First"}});
  image.symbols.back() = 'x';  // the name is no longer terminated inside its part
  EXPECT_FALSE(CheckImageSymbols(image.symbols.data(), uint32_t(image.symbols.size()), 400, error));
  // The running image still points into the local vectors, so it is emptied before they are
  // destroyed.
  SetRunningImage(ImageParts());
}

// A symbol part of the given entries, as the compiler writes it.
ByteVector SymbolPart(const std::vector<std::pair<uint32_t, std::string>>& entries) {
  // The names are gathered apart because each entry stores its offset within them, and they can
  // follow only when all entries are written.
  ByteVector part, names;
  PutU32(part, uint32_t(entries.size()));
  for (const auto& [offset, name] : entries) {
    PutU32(part, offset);
    PutU32(part, uint32_t(names.size()));
    names.insert(names.end(), name.begin(), name.end());
    names.push_back(0);
  }
  part.insert(part.end(), names.begin(), names.end());
  return part;
}

// Against a model of the lookup: of the entries that start below the address,
// the last in table order (in an ascending table the nearest below, the last
// of several there), over ascending tables and tables in any order, with
// repeated addresses.
TEST(ImageSymbols, LookupAgainstAModelOfShuffledTablesWithRepeats) {
  // A fixed seed makes a failing round repeat exactly.
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    TestImage image;
    image.code.assign(64 + random() % 512, 0xC3);
    std::vector<std::pair<uint32_t, std::string>> entries;
    const int count = 1 + int(random() % 40);
    // Offsets are rounded down to multiples of 4 within a small code part, which makes repeated
    // addresses likely.
    for (int i = 0; i < count; ++i)
      entries.push_back({uint32_t(random() % image.code.size()) & ~3u, "f" + std::to_string(i)});
    // Even rounds use ascending tables, sorted stably so that symbols at one address keep their
    // order; odd rounds keep the order in which they were drawn.
    if (round % 2 == 0)
      std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    image.symbols = SymbolPart(entries);
    SetRunningImage(image.Parts());
    for (uint32_t d = 0; d < image.code.size(); ++d) {
      const std::pair<uint32_t, std::string>* best = nullptr;
      // Each match replaces the one before, so the last in table order remains, even if an earlier
      // entry starts nearer to the address.
      for (const auto& e : entries)
        if (e.first < d) best = &e;
      string name;
      int32_t offset = -1;
      ASSERT_TRUE(LookupCodeSymbol(ImageCodeBase() + d, &name, &offset));
      EXPECT_STREQ(name.CString(), best ? best->second.c_str() : "") << "round " << round << ", address " << d;
      // With no symbol below the address, the offset is the size of the code.
      EXPECT_EQ(offset, best ? int32_t(d - best->first) : int32_t(image.code.size()));
    }
  }
  SetRunningImage(ImageParts());
}

// Naming a frame compares a number of symbols that grows with the logarithm of
// the table, not with the table: tables of 2,000 and 20,000 symbols.
TEST(ImageSymbols, ComparisonsPerLookupGrowWithTheLogarithmOfTheTable) {
  auto comparisonsPerLookup = [](uint32_t count) {
    TestImage image;
    image.code.assign(count * 16, 0xC3);
    std::vector<std::pair<uint32_t, std::string>> entries;
    for (uint32_t i = 0; i < count; ++i) entries.push_back({i * 16, "m" + std::to_string(i)});
    image.symbols = SymbolPart(entries);
    SetRunningImage(image.Parts());
    string name;
    int32_t offset = 0;
    // Whatever the first lookup does to prepare the table would otherwise be counted among the
    // comparisons.
    LookupCodeSymbol(ImageCodeBase() + 8, &name, &offset);  // the table is read before counting
    const uint64_t before = CodeSymbolComparisons();
    const uint32_t lookups = 100;
    // 7919 shares no factor with 2000 or 20000, so the 100 lookups reach 100 different symbols
    // scattered over the table. Adding 5 lands inside a function, not on its start.
    for (uint32_t i = 0; i < lookups; ++i) LookupCodeSymbol(ImageCodeBase() + (i * 7919 % count) * 16 + 5, &name, &offset);
    SetRunningImage(ImageParts());
    return double(CodeSymbolComparisons() - before) / lookups;
  };
  const double small = comparisonsPerLookup(2000), large = comparisonsPerLookup(20000);
  EXPECT_LE(small, 13) << "log2(2000) is 11";
  EXPECT_LE(large, 16) << "log2(20000) is 14.3";
  // A table ten times as long should cost about 3.3 more comparisons, the binary logarithm of 10;
  // a search through the whole table would cost ten times as many.
  EXPECT_LE(large - small, 5);
}

TEST(ImageOptions, IconsVersionAndUnknownTags) {
  AlertCapture alerts;
  TestImage image;
  // An icon is tag 1, width, height and four bytes for each pixel, so the one of size 3 takes 3 +
  // 36 bytes. The different widths tell the icons apart below.
  for (uint8_t size : {1, 2, 3}) {
    image.options.push_back(1);
    image.options.push_back(size);
    image.options.push_back(size);
    for (int p = 0; p < size * size; ++p)
      for (uint8_t c : {size, uint8_t(0), uint8_t(0), uint8_t(255)}) image.options.push_back(c);
  }
  image.options.push_back(9);  // unknown: reported and skipped
  image.options.push_back(2);
  for (uint32_t n = 1; n <= 6; ++n) PutU32(image.options, n);
  // The three texts carry only a count byte here, so the zero that PutName adds is taken off
  // again.
  for (std::string s : {"1.0", "Long 1.0", "Name"}) PutName(image.options, s), image.options.pop_back();
  std::string error;
  ASSERT_TRUE(ApplyImageOptions(image.Parts(), error)) << error;
  // The single report is for tag 9, and the version after it must still be read.
  EXPECT_EQ(alerts.conditions(), std::vector<std::string>{"0"});
  GList* icons = gtk_window_get_default_icon_list();
  ASSERT_EQ(g_list_length(icons), 3u);
  int expected = 3;  // the last icon of the part stands first
  for (GList* l = icons; l; l = l->next, --expected)
    EXPECT_EQ(gdk_pixbuf_get_width(GDK_PIXBUF(l->data)), expected);
  // Only the list belongs to the caller; the icons in it stay with GTK.
  g_list_free(icons);
  ResourceEntry version = TheResourceManager().FindResource(FourCharCode("VERS"), 0);
  // Six words and three count bytes make 27, and the texts have 3, 8 and 4 characters: 42 in all,
  // as many bytes as were written after the tag.
  EXPECT_EQ(version.size, 27 + 3 + 8 + 4);
  EXPECT_EQ(version.position, 0);

  TestImage noIcons;
  noIcons.options = {};
  ASSERT_TRUE(ApplyImageOptions(noIcons.Parts(), error));
  icons = gtk_window_get_default_icon_list();
  EXPECT_EQ(g_list_length(icons), 3u);  // left alone
  g_list_free(icons);

  TestImage truncated;
  // A 4 by 4 icon needs 64 bytes of pixels, and two are given.
  truncated.options = {1, 4, 4, 0, 0};
  EXPECT_FALSE(ApplyImageOptions(truncated.Parts(), error));
}

// Random damage to a valid image never makes the passes read or write outside
// the parts (the native build runs this under AddressSanitizer).
TEST(ImageFuzz, DamagedImagesNeverEscapeTheirParts) {
  // Damaged names and tags can raise reports, which are captured here.
  AlertCapture alerts;
  std::mt19937 random(20261212);
  TestImage base;
  base.code.assign(48, 0);
  base.data.assign(48, 0);
  base.EntryChain("RuntimeInit", 1, {4, 16});
  base.Relocation(2, 24, 8);
  base.Relocation(5, 28, 0);
  base.options = {1, 1, 1, 1, 2, 3, 4};
  PutU32(base.resources, 0x54455854);
  PutU16(base.resources, 1);
  PutU32(base.resources, 0);
  PutU32(base.resources, 2);
  base.resources.push_back('h');
  base.resources.push_back('i');
  base.symbols = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'f', 0};
  for (int round = 0; round < 3000; ++round) {
    TestImage image = base;
    // The data part is not damaged itself; changed sites and operands in the other parts are what
    // could lead outside it.
    ByteVector* parts[] = {&image.code, &image.imports, &image.resources, &image.options, &image.symbols};
    int edits = 1 + int(random() % 4);
    for (int e = 0; e < edits; ++e) {
      ByteVector& part = *parts[random() % 5];
      switch (random() % 3) {
        case 0:
          if (!part.empty()) part[random() % part.size()] = uint8_t(random());
          break;
        case 1:
          // The remainder is smaller than the size, so this always shortens the part, possibly to
          // nothing.
          if (!part.empty()) part.resize(random() % part.size());
          break;
        default:
          part.push_back(uint8_t(random()));
      }
    }
    // Each part in a heap block of exactly its size, so overruns are caught.
    std::vector<std::unique_ptr<uint8_t[]>> blocks;
    ImageParts& p = image.Parts();
    // Each pointer is swapped for a copy in its own block. A vector may own more memory than its
    // size, and a read just past the end could then go unnoticed.
    for (auto [block, size] : {std::pair<uint8_t**, uint32_t>{&p.code, p.codeSize}, {&p.data, p.dataSize},
                               {&p.imports, p.importsSize}, {&p.resources, p.resourcesSize},
                               {&p.options, p.optionsSize}, {&p.symbols, p.symbolsSize}}) {
      // An empty part still gets one byte, so its pointer is never null, not even that of the
      // symbols.
      blocks.emplace_back(new uint8_t[size ? size : 1]);
      if (*block && size) memcpy(blocks.back().get(), *block, size);
      *block = blocks.back().get();
    }
    std::string error;
    // The results are ignored, since a damaged image may be accepted or refused. Each pass runs
    // even if the one before found a fault, and the test fails only through a crash or a sanitizer
    // report.
    CheckImageSymbols(p.symbols, p.symbolsSize, p.codeSize, error);
    ApplyImageImports(p, error);
    RegisterImageResources(p, error);
    ApplyImageOptions(p, error);
  }
}

}  // namespace
