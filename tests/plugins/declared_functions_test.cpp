// Functions declared in shared libraries: the GROUP list of linker scripts, the
// files a script is looked for at, and the two caches keyed by the names' texts,
// with real libraries (the math library, the system's own C library script) and
// with a counting loader that shows what is asked of the system and how often.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "plugins/libraries/DeclaredFunctions.h"
#include "plugins/libraries/LinkerScript.h"

namespace declared_functions_test {

stringStorage* NewName(const char* text) {
  return stringStorage::FromBytes(text, uint32_t(strlen(text)), kEncodingUTF8);
}

// Calls LoadFunctionPointerFromLibrary with fresh name records, released after.
void* Resolve(const char* function, const char* library) {
  stringStorage* f = NewName(function);
  stringStorage* l = NewName(library);
  void* address = LoadFunctionPointerFromLibrary(f, l);
  stringStorage::RemoveReference(f);
  stringStorage::RemoveReference(l);
  return address;
}

std::string ScriptFolder() { return std::string(VQ_SOURCE_DIR) + "/tests/plugins/linker_scripts/"; }

// The file the math library's cos lives in, as the loader found it.
std::string MathLibraryPath() {
  Dl_info info = {};
  if (!dladdr(reinterpret_cast<void*>(static_cast<double (*)(double)>(&::cos)), &info) || !info.dli_fname) return "";
  return info.dli_fname;
}

struct GroupCase {
  const char* what;
  std::string text;
  bool found;
  std::vector<std::string> names;
};

TEST(LinkerScriptGroup, ListsTheNamesBetweenTheParentheses) {
  const GroupCase cases[] = {
      {"spaced", "OUTPUT_FORMAT(elf32-i386)\nGROUP ( /lib/libc.so.6 /usr/lib/libc_nonshared.a  AS_NEEDED ( /lib/ld.so ) )",
       true, {"/lib/libc.so.6", "/usr/lib/libc_nonshared.a", "AS_NEEDED", "(", "/lib/ld.so"}},
      {"no space after the parenthesis", "GROUP (libm.so.6)", true, {"libm.so.6"}},
      {"tabs and line ends separate too", "GROUP\t(\n libm.so.6\n\tlibc.so.6 )", true, {"libm.so.6", "libc.so.6"}},
      {"empty list", "GROUP ( )", true, {}},
      {"no GROUP", "INPUT ( libm.so.6 )", false, {}},
      {"no opening parenthesis", "GROUP libm.so.6 )", false, {}},
      {"no closing parenthesis", "GROUP ( libm.so.6", false, {}},
      {"a parenthesis before GROUP does not count", "OUTPUT_FORMAT(x) GROUP", false, {}},
      {"text ends at the first NUL", std::string("GROUP ( a\0 b )", 14), false, {}},
  };
  for (const GroupCase& c : cases) {
    std::vector<std::string> names = {"stale"};
    EXPECT_EQ(ReadLinkerScriptGroup(c.text.data(), c.text.size(), &names), c.found) << c.what;
    EXPECT_EQ(names, c.names) << c.what;
  }
}

TEST(LinkerScriptGroup, OnlyTheFirstTenKilobytesCount) {
  std::string text(kLinkerScriptReadLimit - 11, ' ');
  text += "GROUP ( a )";
  std::vector<std::string> names;
  EXPECT_TRUE(ReadLinkerScriptGroup(text.data(), text.size(), &names));
  text.insert(0, " ");
  EXPECT_FALSE(ReadLinkerScriptGroup(text.data(), text.size(), &names)) << "the ')' is past the limit";
}

TEST(LinkerScriptGroup, CandidateFilesInOrder) {
  const std::vector<std::string> expected = {"libq",           "/usr/local/lib/libq",    "/usr/lib/libq",    "/lib/libq",
                                             "libq.so",        "/usr/local/lib/libq.so", "/usr/lib/libq.so", "/lib/libq.so"};
  EXPECT_EQ(LinkerScriptCandidates("libq"), expected);
}

TEST(DeclaredFunctions, RealLibrariesAndScripts) {
  SetDeclaredFunctionLoader(nullptr);
  void* cosine = Resolve("cos", "libm.so.6");
  ASSERT_NE(cosine, nullptr);
  EXPECT_EQ(reinterpret_cast<double (*)(double)>(cosine)(0.0), 1.0);
  ASSERT_FALSE(MathLibraryPath().empty());
  EXPECT_EQ(Resolve("cos", (ScriptFolder() + "spaced.so").c_str()), cosine) << "the name as given";
  EXPECT_EQ(Resolve("cos", (ScriptFolder() + "tight").c_str()), cosine) << "the name with .so";
  EXPECT_EQ(Resolve("cos", (ScriptFolder() + "no_group.so").c_str()), nullptr);
#if defined(__i386__)
  const char* libcScript = "/usr/lib/i386-linux-gnu/libc.so";
#else
  const char* libcScript = "/usr/lib/x86_64-linux-gnu/libc.so";
#endif
  void* libc = dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD);
  ASSERT_NE(libc, nullptr);
  EXPECT_EQ(Resolve("puts", libcScript), dlsym(libc, "puts")) << "the system's own script";
  dlclose(libc);
  stringStorage* missingFunction = NewName("no_such_function_anywhere");
  stringStorage* math = NewName("libm.so.6");
  EXPECT_EQ(IsFunctionAvailable(nullptr, missingFunction, math), 0);
  EXPECT_EQ(IsFunctionAvailable(nullptr, missingFunction, math), 0);
  stringStorage::RemoveReference(missingFunction);
  stringStorage::RemoveReference(math);
}

// A loader that counts the libraries and symbols asked for; "liba" and "libb"
// exist and each answers its own address for a name.
std::map<std::string, int> gLibraryLoads;
std::map<std::string, int> gSymbolLookups;
char gLibraryA, gLibraryB;

void* CountingLoadLibrary(const char* name) {
  ++gLibraryLoads[name];
  if (strcmp(name, "liba") == 0) return &gLibraryA;
  if (strcmp(name, "libb") == 0) return &gLibraryB;
  return nullptr;
}

// Each library has "shared" and "f"; the address is the library's byte plus a
// little per name, so the two libraries never give the same address.
void* CountingFindSymbol(void* handle, const char* name) {
  ++gSymbolLookups[std::string(handle == &gLibraryA ? "liba:" : "libb:") + name];
  if (strcmp(name, "shared") == 0) return static_cast<char*>(handle);
  if (strcmp(name, "f") == 0) return static_cast<char*>(handle) + 1;
  return nullptr;
}

class DeclaredFunctionsCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLibraryLoads.clear();
    gSymbolLookups.clear();
    static const DeclaredFunctionLoader loader = {CountingLoadLibrary, CountingFindSymbol};
    SetDeclaredFunctionLoader(&loader);
  }
  void TearDown() override { SetDeclaredFunctionLoader(nullptr); }
};

TEST_F(DeclaredFunctionsCacheTest, EveryAnswerIsKeptNegativeOnesIncluded) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Resolve("f", "liba"), &gLibraryA + 1);
    EXPECT_EQ(Resolve("missing", "liba"), nullptr);
    EXPECT_EQ(Resolve("f", "libnone"), nullptr);
  }
  EXPECT_EQ(gLibraryLoads, (std::map<std::string, int>{{"liba", 1}, {"libnone", 1}})) << "one search each";
  EXPECT_EQ(gSymbolLookups, (std::map<std::string, int>{{"liba:f", 1}, {"liba:missing", 1}}));
}

TEST_F(DeclaredFunctionsCacheTest, OneFunctionNameAskedOfTwoLibrariesGivesEachItsOwn) {
  EXPECT_EQ(Resolve("shared", "liba"), &gLibraryA);
  EXPECT_EQ(Resolve("shared", "libb"), &gLibraryB);
  EXPECT_EQ(Resolve("shared", "liba"), &gLibraryA);
  // The same records asked in both orders: the keys are texts, not record addresses.
  stringStorage* name = NewName("shared");
  stringStorage* a = NewName("liba");
  stringStorage* b = NewName("libb");
  EXPECT_EQ(LoadFunctionPointerFromLibrary(name, b), &gLibraryB);
  EXPECT_EQ(LoadFunctionPointerFromLibrary(name, a), &gLibraryA);
  stringStorage::RemoveReference(name);
  stringStorage::RemoveReference(a);
  stringStorage::RemoveReference(b);
}

TEST_F(DeclaredFunctionsCacheTest, ARecordReusedAtTheSameAddressFindsNoStaleAnswer) {
  stringStorage* first = NewName("f");
  stringStorage* library = NewName("liba");
  EXPECT_EQ(LoadFunctionPointerFromLibrary(first, library), &gLibraryA + 1);
  // The record's text changes in place, as a freed record reused for another name would.
  memcpy(const_cast<char*>(stringStorage::CString(first)), "g", 1);
  EXPECT_EQ(LoadFunctionPointerFromLibrary(first, library), nullptr);
  EXPECT_EQ(gSymbolLookups["liba:g"], 1);
  stringStorage::RemoveReference(first);
  stringStorage::RemoveReference(library);
}

TEST(TextPairCache, KeepsPairsApartAndGrows) {
  TextPairCache cache;
  int values[3000];
  for (int i = 0; i < 3000; ++i) {
    std::string key = "name" + std::to_string(i);
    cache.Insert(key.data(), key.size(), "x", 1, &values[i]);
  }
  void* found = nullptr;
  for (int i = 0; i < 3000; i += 7) {
    std::string key = "name" + std::to_string(i);
    ASSERT_TRUE(cache.Find(key.data(), key.size(), "x", 1, &found));
    EXPECT_EQ(found, &values[i]);
  }
  cache.Insert("ab", 2, "c", 1, &values[0]);
  EXPECT_FALSE(cache.Find("a", 1, "bc", 2, &found)) << "the split between the texts counts";
  EXPECT_FALSE(cache.Find("name1", 5, "y", 1, &found));
}

}  // namespace declared_functions_test
