// Opening URLs and documents: which program is chosen, what it is given, and
// what is remembered, with recording programs on a PATH of the test's own and a
// stand-in for the desktop library.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "runtime/support/ChildProcess.h"
#include "runtime/system/ShowURL.h"

namespace {

// Records "$0", the arguments and BROWSER (or "unset"), each ended by a zero byte.
constexpr char kRecorder[] =
    "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" \"${BROWSER-unset}\" >> \"$VQ_RECORD.tmp\"\n"
    "/bin/mv \"$VQ_RECORD.tmp\" \"$VQ_RECORD\"\n";

// A file that is absent or empty reads as "", so a test can compare with "" to show that nothing
// was recorded.
std::string ReadUrlFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Record(std::initializer_list<std::string> fields) {
  std::string r;
  for (const std::string& f : fields) r += f + '\0';
  return r;
}

string UrlText(const std::string& s) { return string(s.data(), uint32_t(s.size()), kEncodingUTF8); }

// Each test starts with an empty program folder as its whole PATH, no BROWSER and a library that
// answers failure, then adds just what it needs. Started programs and the library write to
// separate records, so a test can tell which of them was asked.
class ShowURL : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Loaded under its name, so that the run time's search by name finds it.
    static void* standIn = dlopen(VQ_URL_SHOW_STANDIN, RTLD_NOW);
    ASSERT_NE(standIn, nullptr) << dlerror();
  }
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array, not a pointer
    // to a literal.
    char templ[] = "/tmp/vq-showurl-XXXXXX";
    mDir = mkdtemp(templ);
    mkdir(BinFolder().c_str(), 0755);
    mOldPath = getenv("PATH") ? getenv("PATH") : "";
    // Openers installed on the machine are out of reach from here on, which is why kRecorder calls
    // /bin/mv by its full path.
    setenv("PATH", BinFolder().c_str(), 1);
    setenv("VQ_RECORD", RecordPath().c_str(), 1);
    setenv("VQ_URL_SHOW_RECORD", LibraryRecord().c_str(), 1);
    unsetenv("VQ_URL_SHOW_ANSWER");
    unsetenv("BROWSER");
    // The choice of browser outlives a call (see BrowserIsReadOnce), so it is dropped here or one
    // test's BROWSER would decide the next one's program.
    ForgetShowURLSettings();
  }
  void TearDown() override {
    setenv("PATH", mOldPath.c_str(), 1);
    for (const char* name : {"VQ_RECORD", "VQ_URL_SHOW_RECORD", "VQ_URL_SHOW_ANSWER", "BROWSER"}) unsetenv(name);
    ForgetShowURLSettings();
    int status, error;
    ChildProcess::Run({"/bin/rm", "-rf", mDir}, &status, &error);
  }
  std::string BinFolder() const { return mDir + "/bin"; }
  std::string Bin(const std::string& name) const { return BinFolder() + "/" + name; }
  std::string RecordPath() const { return mDir + "/record"; }
  std::string LibraryRecord() const { return mDir + "/library"; }
  // The temporary stream closes at the end of its statement, so the script is complete and no
  // longer open for writing before it can be run. The returned path is also what the script
  // records as "$0".
  std::string Recorder(const std::string& path) {
    std::ofstream(path) << kRecorder;
    chmod(path.c_str(), 0755);
    return path;
  }
  // What the started program recorded, once it has (the record appears whole,
  // by a rename); empty only if none appears within two minutes, a guard
  // against a test that would never end far above what a loaded machine takes
  // to start a program.
  std::string AwaitRecord() const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < end) {
      if (access(RecordPath().c_str(), F_OK) == 0) return ReadUrlFile(RecordPath());
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
  }
  // No program records anything within half a second.
  bool NothingStarted() const {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return access(RecordPath().c_str(), F_OK) != 0;
  }

  std::string mDir;
  std::string mOldPath;
};

TEST_F(ShowURL, AnAbsoluteBrowserIsUsedAndNothingElseConsulted) {
  std::string browser = Recorder(mDir + "/my browser");
  Recorder(Bin("gnome-open"));
  setenv("BROWSER", browser.c_str(), 1);
  setenv("VQ_URL_SHOW_ANSWER", "1", 1);
  // The space, ";", "$(...)" and backquotes would be split or expanded by a shell; the record
  // below must show them unchanged in one argument.
  const std::string url = "http://example.invalid/a b?x=1&y=$(touch pwned);`id`";
  ShowURLCore(UrlText(url));
  // The browser's path appears twice: first as "$0", last as the BROWSER value the program
  // inherited.
  EXPECT_EQ(AwaitRecord(), Record({browser, url, browser}));
  EXPECT_EQ(ReadUrlFile(LibraryRecord()), "") << "the library is not asked";
  EXPECT_NE(access((mDir + "/pwned").c_str(), F_OK), 0);
}

TEST_F(ShowURL, ABareBrowserNameIsIgnoredAndTheLibraryAnswers) {
  Recorder(Bin("browser"));
  Recorder(Bin("gnome-open"));
  // A recorder of this name is on PATH, so a lookup by bare name would succeed and show up in
  // NothingStarted.
  setenv("BROWSER", "browser", 1);
  setenv("VQ_URL_SHOW_ANSWER", "1", 1);
  ShowURLCore(UrlText("http://a/"));
  EXPECT_EQ(ReadUrlFile(LibraryRecord()), Record({"http://a/"}));
  EXPECT_TRUE(NothingStarted()) << "the library opened it";
}

TEST_F(ShowURL, AFailingLibraryFallsThroughToTheFirstProgramOnPath) {
  // Entries 2 and 4 of the list exist and 0, 1 and 3 do not, so the expected winner is the earlier
  // entry present.
  std::string third = Recorder(Bin(kURLOpenerPrograms[2]));
  Recorder(Bin(kURLOpenerPrograms[4]));
  ShowURLCore(UrlText("http://a/b c"));
  EXPECT_EQ(ReadUrlFile(LibraryRecord()), Record({"http://a/b c"}));
  EXPECT_EQ(AwaitRecord(), Record({third, "http://a/b c", "unset"}));
}

TEST_F(ShowURL, ADocumentGetsItsParametersAsASecondArgument) {
  std::string opener = Recorder(Bin("kde-open"));
  // The parameters stay one argument despite their space: the record has four fields, not five.
  ShowURLCore(UrlText("/tmp/a doc;x"), UrlText("-p 1"));
  EXPECT_EQ(AwaitRecord(), Record({opener, "/tmp/a doc;x", "-p 1", "unset"}));
}

TEST_F(ShowURL, NothingFoundStartsNothingAndSaysNothing) {
  std::string notExecutable = Bin("gnome-open");
  // Written without Recorder, so it never gets execute permission: the name is on PATH but cannot
  // be run.
  std::ofstream(notExecutable) << kRecorder;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  ShowURLCore(UrlText("http://a/"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(NothingStarted());
}

TEST_F(ShowURL, BrowserIsReadOnce) {
  std::string first = Recorder(mDir + "/first");
  std::string second = Recorder(mDir + "/second");
  setenv("BROWSER", first.c_str(), 1);
  ShowURLCore(UrlText("http://1/"));
  ASSERT_EQ(AwaitRecord(), Record({first, "http://1/", first}));
  // AwaitRecord returns as soon as the file exists, so the first record has to go or it would be
  // taken for the second.
  unlink(RecordPath().c_str());
  setenv("BROWSER", second.c_str(), 1);
  ShowURLCore(UrlText("http://2/"));
  // The program is the remembered one, while the last field shows that it still inherits the
  // current value of BROWSER.
  EXPECT_EQ(AwaitRecord(), Record({first, "http://2/", second})) << "still the first program";
}

TEST_F(ShowURL, TheProjectsWrapperReachesTheOpenerWithBrowserUnset) {
  std::string opener = Recorder(Bin("xdg-open"));
  // The test's folder stays first, so its xdg-open is found before an installed one.
  setenv("PATH", (BinFolder() + ":/usr/bin:/bin").c_str(), 1);
  setenv("BROWSER", VQ_SOURCE_DIR "/scripts/browser-open", 1);
  ShowURLCore(UrlText("http://a/"));
  EXPECT_EQ(AwaitRecord(), Record({opener, "http://a/", "unset"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(ReadUrlFile(RecordPath()), Record({opener, "http://a/", "unset"})) << "reached once";
}

}  // namespace
