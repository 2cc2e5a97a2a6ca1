// Shell commands through real child processes, shell escaping, and the library
// search through links and the real linker cache.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "runtime/support/UnixHelper.h"

namespace {

// Holds both quotes, the backslash, both parentheses, the ampersand and the space. The trailing
// space counts: without it an escaped path with spaces would still split into several shell
// arguments.
const char kShellSet[] = "'\"\\()& ";

// Builds from pointer and length, so a zero byte inside the value survives and takes part in the
// comparison.
std::string HelperBytes(const string& s) { return std::string(s.CString(), size_t(s.Length())); }

// A file that does not exist yet reads as an empty string, which the polling loop on the marker
// file relies on.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// True when this process has no child left to reap, running or finished.
bool NoChildren() {
  // With WNOHANG, waitpid gives 0 for a child still running and a pid for a finished one, so only
  // -1 with ECHILD means no child at all. A finished child found here is reaped by the check
  // itself, so a second call could give a different answer.
  errno = 0;
  return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// Owns a fresh folder for the length of a test. The destructor removes it with its contents, also
// when a failed ASSERT returns early.
class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char templ[] = "/tmp/vq-unixhelper-XXXXXX";
    mPath = mkdtemp(templ);
  }
  ~TempDir() { std::system(("rm -rf '" + mPath + "'").c_str()); }
  const std::string& path() const { return mPath; }

 private:
  std::string mPath;
};

// The file a dlopen handle stands for.
std::string LoadedPath(void* handle) {
  // The name is copied into the returned string, so it stays usable after the handle is closed. A
  // failed query gives an empty string.
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) return "";
  return map->l_name;
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name comes back.
std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

TEST(UnixHelperEscape, EscapesTheBytesOfTheSet) {
  struct Case {
    const char* in;
    const char* set;
    const char* out;
  } cases[] = {
      {"it's (a) \"b\" & c\\d", kShellSet, "it\\'s\\ \\(a\\)\\ \\\"b\\\"\\ \\&\\ c\\\\d"},
      {"$HOME;*", kShellSet, "$HOME;*"},  // only the given set is escaped
      {"a-b", "-", "a\\-b"},
      {"plain", "", "plain"},
      {"", kShellSet, ""},
  };
  for (const Case& c : cases) {
    string source(c.in, uint32_t(strlen(c.in)), kEncodingUTF8);
    EXPECT_EQ(HelperBytes(UnixHelper::EscapeString(source, string(c.set))), c.out) << c.in;
  }
  // The length 7 counts the embedded zero, so the source really holds "c d" behind it. Only the
  // first space is escaped in the result, because escaping stops at the zero.
  string withZero("a b\0c d", 7, kEncodingUTF8);
  EXPECT_EQ(HelperBytes(UnixHelper::EscapeString(withZero, string(kShellSet))), "a\\ b") << "ends at a zero byte";
}

TEST(UnixHelperEscape, WorksOnTheUTF8FormAndReplacesTheSource) {
  const unsigned short utf16[] = {0xE9, ' ', 'x'};  // "é x"
  string source;
  source.ConstructFromUTF16String(utf16, 3);
  string escaped = UnixHelper::EscapeString(source, string(kShellSet));
  // The argument itself is converted: 0xE9 has become the two bytes C3 A9. A caller that still
  // needs the UTF-16 form must keep its own copy.
  EXPECT_EQ(HelperBytes(source), "\xC3\xA9 x");
  EXPECT_EQ(source.Encoding(), kEncodingUTF8);
  EXPECT_EQ(HelperBytes(escaped), "\xC3\xA9\\ x");
  EXPECT_EQ(escaped.Encoding(), kEncodingUTF8);
}

TEST(UnixHelperShell, CapturesOutputAndErrorsOfEscapedArguments) {
  TempDir dir;
  // The file name contains each character of kShellSet, so a single one left unescaped would make
  // cat miss the file or break the command line.
  std::string name = dir.path() + "/it's (a) \"b\" & c\\d";
  // The temporary stream closes at the end of this statement, so the content is written before cat
  // runs.
  std::ofstream(name) << "payload\n";
  string path(name.c_str(), uint32_t(name.size()), kEncodingUTF8);
  // Only the path is escaped. The part after it is added unescaped because its semicolon and
  // redirection must keep their meaning for the shell.
  string command = string("cat ") + UnixHelper::EscapeString(path, string(kShellSet)) + string("; echo err >&2");
  EXPECT_EQ(HelperBytes(UnixHelper::ExecuteShell(command, true)), "payload\nerr\n");
  EXPECT_TRUE(NoChildren());
}

TEST(UnixHelperShell, OutputIsReadWholeWithItsZeroBytes) {
  // 200000 bytes are more than a Linux pipe holds by default, so the output has to be drained
  // while the command still runs. The printf adds "a", a zero byte and "b", which makes 200003.
  string big = UnixHelper::ExecuteShell("head -c 200000 /dev/zero | tr '\\0' x; printf 'a\\0b'", true);
  ASSERT_EQ(big.Length(), 200003);
  // The last five bytes start at 199998: two of the x bytes, then the three from printf. The
  // explicit length 5 keeps the zero in the expected string.
  EXPECT_EQ(HelperBytes(big).substr(199998), std::string("xxa\0b", 5));
  // A failing exit status leaves no trace in the returned text; a command that prints nothing
  // gives an empty string.
  EXPECT_EQ(UnixHelper::ExecuteShell("exit 3", true).Length(), 0);
  EXPECT_NE(HelperBytes(UnixHelper::ExecuteShell("vq-no-such-command-x", true)).find("vq-no-such-command-x"),
            std::string::npos);
  EXPECT_TRUE(NoChildren());
}

TEST(UnixHelperShell, WithoutOutputReturnsAtOnceAndLeavesNoChild) {
  TempDir dir;
  const std::string marker = dir.path() + "/marker", gate = dir.path() + "/gate";
  // The command cannot end before the test makes the gate, which it does only
  // once the call has returned: a call that waited for the command's end would
  // wait out the command's guard of two minutes and find it "gave up". Its
  // output comes after the return too: it must not end the command early.
  const std::string command = "i=0; while [ ! -e '" + gate + "' ] && [ $i -lt 2400 ]; do sleep 0.05; i=$((i+1)); done; " +
                              "if [ -e '" + gate + "' ]; then echo noisy; echo noisy >&2; echo alive > '" + marker +
                              "'; else echo 'gave up' > '" + marker + "'; fi";
  string result = UnixHelper::ExecuteShell(string(command.c_str()), false);
  EXPECT_TRUE(result.IsEmpty());
  // Must come before the gate is made: the command is still running here, and a running direct
  // child would make this check fail.
  EXPECT_TRUE(NoChildren());
  std::ofstream(gate).close();
  // Longer than the command's own guard, so a "gave up" marker can still appear and be reported.
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  // Compares with the newline included, so a marker that is missing, empty or half written keeps
  // the loop waiting.
  while (ReadFile(marker) != "alive\n" && ReadFile(marker) != "gave up\n" && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ReadFile(marker), "alive\n");
}

TEST(UnixHelperLibrary, OpensLibmByItsBareName) {
  void* handle = UnixHelper::LoadLibrary("libm");
  ASSERT_NE(handle, nullptr);
  // The dot after "so" and the one before it matter: a library such as libmvec does not pass.
  EXPECT_EQ(BaseName(LoadedPath(handle)).compare(0, 8, "libm.so."), 0) << LoadedPath(handle);
  auto cosine = reinterpret_cast<double (*)(double)>(dlsym(handle, "cos"));
  ASSERT_NE(cosine, nullptr);
  EXPECT_EQ(cosine(0.5), std::cos(0.5));
  dlclose(handle);
  EXPECT_TRUE(NoChildren()) << "the ldconfig run is reaped";
}

TEST(UnixHelperLibrary, UnknownAndEmptyNamesOpenNothing) {
  EXPECT_EQ(UnixHelper::LoadLibrary("libvq-no-such-library"), nullptr);
  EXPECT_EQ(UnixHelper::LoadLibrary(string()), nullptr);
}

TEST(UnixHelperLibrary, FollowsLinksFromTheWorkingFolder) {
  void* libm = dlopen("libm.so.6", RTLD_LAZY);
  ASSERT_NE(libm, nullptr);
  std::string target = LoadedPath(libm);
  dlclose(libm);
  // The links below are made in another folder, so their target must be an absolute path.
  ASSERT_EQ(target[0], '/');

  TempDir dir;
  std::string d = dir.path() + "/";
  // Two hops: libvqlinkA leads to libvqlinkB, which leads to the real libm.
  ASSERT_EQ(symlink(target.c_str(), (d + "libvqlinkB").c_str()), 0);
  ASSERT_EQ(symlink("libvqlinkB", (d + "libvqlinkA").c_str()), 0);  // relative to its folder
  // Reached below by its name without ".so", so the search has to add the suffix.
  ASSERT_EQ(symlink(target.c_str(), (d + "libvqsuffix.so").c_str()), 0);
  ASSERT_EQ(symlink("libvqloopB", (d + "libvqloopA").c_str()), 0);
  ASSERT_EQ(symlink("libvqloopA", (d + "libvqloopB").c_str()), 0);

  // The working folder belongs to the whole process. The three results are only stored while it is
  // changed and are checked after it is restored, so a failed expectation cannot leave later tests
  // in a deleted folder.
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  // Bare names are not looked up in the working folder by dlopen; the link search finds them.
  void* chained = UnixHelper::LoadLibrary("libvqlinkA");
  void* suffixed = UnixHelper::LoadLibrary("libvqsuffix");
  void* looped = UnixHelper::LoadLibrary("libvqloopA");
  EXPECT_EQ(chdir(previous), 0);

  EXPECT_NE(chained, nullptr);
  EXPECT_NE(suffixed, nullptr);
  EXPECT_EQ(looped, nullptr) << "a cycle of links ends";
  for (void* h : {chained, suffixed})
    if (h) dlclose(h);
}

TEST(UnixHelperLibrary, LinkerCacheEntriesForAName) {
  // Besides plain entries this has a heading, a carriage return, padding around a path, an entry
  // without an arrow and a last line with no newline.
  const std::string listing =
      "7 libs found in cache `/etc/ld.so.cache'\n"
      "\tlibmvec.so.1 (libc6,x86-64) => /lib/x86_64-linux-gnu/libmvec.so.1\n"
      "\tlibmagic.so.1 (libc6,x86-64) => /lib/x86_64-linux-gnu/libmagic.so.1\n"
      "\tlibm.so.6 (libc6,x32) => /libx32/libm.so.6\n"
      "\tlibm.so.6 (libc6,x86-64) => /lib/x86_64-linux-gnu/libm.so.6\r\n"
      "\tlibgstreamer-0.10.so.0 (libc6) =>   /usr/lib/libgstreamer-0.10.so.0  \n"
      "\tlibnoarrow.so\n"
      "\tlibm.so (libc6) => /lib/i386-linux-gnu/libm.so";
  auto paths = [&](const char* name, bool wholeName) {
    std::vector<std::string> found;
    size_t position = 0;
    std::string path;
    // The position carries the search from one match to the next, so it starts at 0 for each name
    // and is left alone between calls.
    while (UnixHelper::NextLinkerCachePath(listing.data(), listing.size(), name, wholeName, &position, &path))
      found.push_back(path);
    return found;
  };
  using Paths = std::vector<std::string>;
  // A whole name may be followed by ".so" and a version but not by more letters, which leaves out
  // libmvec and libmagic. Matches keep the order of the listing, and the architecture in
  // parentheses does not filter them.
  EXPECT_EQ(paths("libm", true),
            (Paths{"/libx32/libm.so.6", "/lib/x86_64-linux-gnu/libm.so.6", "/lib/i386-linux-gnu/libm.so"}));
  // Without the whole-name rule "libm" is a mere prefix, so libmvec and libmagic match too.
  EXPECT_EQ(paths("libm", false),
            (Paths{"/lib/x86_64-linux-gnu/libmvec.so.1", "/lib/x86_64-linux-gnu/libmagic.so.1",
                   "/libx32/libm.so.6", "/lib/x86_64-linux-gnu/libm.so.6", "/lib/i386-linux-gnu/libm.so"}));
  // "-0.10" after the name still counts as a whole-name match.
  EXPECT_EQ(paths("libgstreamer", true), (Paths{"/usr/lib/libgstreamer-0.10.so.0"}));
  // The "lib" prefix may be left out of the name.
  EXPECT_EQ(paths("gstreamer", true), (Paths{"/usr/lib/libgstreamer-0.10.so.0"}));
  EXPECT_EQ(paths("libmagic.so.1", true), (Paths{"/lib/x86_64-linux-gnu/libmagic.so.1"}));
  EXPECT_EQ(paths("libnoarrow", false), Paths{});
  EXPECT_EQ(paths("libs", false), Paths{}) << "the heading has no path";
  EXPECT_EQ(paths("libvec", true), Paths{});
  // An empty name matches nothing, although it is a prefix of every entry.
  EXPECT_EQ(paths("", false), Paths{});
}

}  // namespace
