// POSIX file-system items on real files in temporary folders. Failures are made
// with paths that fail for every user (the tests may run as root): missing
// items, a file where a folder is needed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "files/posix/FolderItemImpUnix.h"
#include "runtime/dates/DayNumber.h"
#include "runtime/support/RandomAccessMechanism.h"
#include "runtime/image/ExecutablePath.h"
#include "runtime/support/ChildProcess.h"
#include "runtime/system/ShowURL.h"

namespace {

using ItemPtr = std::unique_ptr<FolderItemImp>;

string Text(const std::string& s) { return string(s.data(), uint32_t(s.size()), kEncodingUTF8); }
std::string Bytes(const string& s) { return std::string(s.CString(), size_t(s.Length())); }
ItemPtr At(const std::string& path) { return ItemPtr(NewItemForPath(Text(path))); }

// Reads the whole file in binary, zero bytes included. A file that cannot be opened gives an empty
// string, which AwaitRecord relies on while the record does not exist yet.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stream is a temporary that closes at the end of its statement, so the data is written before
// chmod runs. The chmod sets the exact mode, which creation alone would leave subject to the
// umask.
void WriteFile(const std::string& path, const std::string& data, mode_t mode = 0644) {
  std::ofstream(path, std::ios::binary) << data;
  chmod(path.c_str(), mode);
}

// Looks at the entry itself and does not follow a link, so a dangling link still exists.
bool PathExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Waits up to ten seconds for a file to hold at least the given number of zero bytes.
std::string AwaitRecord(const std::string& path, size_t fields) {
  // 1000 rounds of 10 ms make the ten seconds. Polling is needed because the launched program may
  // write its record after Launch has returned. On a timeout the caller gets whatever is there,
  // and its comparison shows the difference.
  for (int i = 0; i < 1000; ++i) {
    std::string data = ReadFile(path);
    size_t zeros = 0;
    for (char c : data) zeros += c == 0;
    if (zeros >= fields) return data;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return ReadFile(path);
}

// Builds the bytes the recorder script is expected to write: Record({"a", "b"}) is a, zero, b,
// zero. An empty field would still add its zero byte, so a missing argument and an empty one
// differ.
std::string Record(std::initializer_list<std::string> fields) {
  std::string r;
  for (const std::string& f : fields) r += f + '\0';
  return r;
}

// A temporary folder, the working directory while it lives (so that a command
// smuggled into a name would leave its mark here), and an environment restored.
class UnixItems : public ::testing::Test {
 protected:
  // Given a null buffer, getcwd allocates the string itself, and TearDown frees it.
  void SetUp() override {
    char templ[] = "/tmp/vq-items-XXXXXX";
    mDir = mkdtemp(templ);
    mOldCwd = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(mDir.c_str()), 0);
    if (const char* path = getenv("PATH")) mOldPath = path;
  }
  // Leaves the temporary folder before deleting it. The variables and the program name are shared
  // by the whole process, so they are reset here for the tests that follow.
  void TearDown() override {
    ASSERT_EQ(chdir(mOldCwd), 0);
    free(mOldCwd);
    setenv("PATH", mOldPath.c_str(), 1);
    unsetenv("VQ_RECORD");
    SetInvokedProgramName(nullptr);
    ForgetApplicationPath();
    int status, error;
    ChildProcess::Run({"rm", "-rf", mDir}, &status, &error);
  }
  std::string Path(const std::string& name) const { return mDir + "/" + name; }
  // Nothing a hostile name could have run left a file behind.
  void ExpectNothingRan() {
    EXPECT_FALSE(PathExists(Path("pwned")));
    EXPECT_FALSE(PathExists(Path("copies/pwned")));
  }

  std::string mDir;
  char* mOldCwd = nullptr;
  std::string mOldPath;
};

// Names with bytes that mean something to a shell.
const char* const kHostileNames[] = {
    "a b", "it's \"q\"", "$(touch pwned)", "x; touch pwned", "`touch pwned`", "line\nfeed",
    "-rf", "*", "back\\slash", "p|q>r<s&t", "{a,b}", "#c", "~u", "tab\there",
};

// The program of the records: writes its $0 and arguments, each ended by a zero
// byte, to the file named by VQ_RECORD.
constexpr char kRecorder[] = "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" > \"$VQ_RECORD.tmp\"\nmv \"$VQ_RECORD.tmp\" \"$VQ_RECORD\"\n";

// Takes each name through copy, move, MakeExecutable and Launch, using it as a source, a
// destination, a script's own name and a parameter.
TEST_F(UnixItems, HostileNamesReachProgramsAsOneLiteralArgument) {
  mkdir(Path("copies").c_str(), 0755);
  mkdir(Path("moved").c_str(), 0755);
  mkdir(Path("scripts").c_str(), 0755);
  for (const char* name : kHostileNames) {
    SCOPED_TRACE(name);
    std::string source = Path(name);
    // The content repeats the name, so acting on some other file would show up in the comparisons
    // below.
    WriteFile(source, std::string("data of ") + name);

    ItemPtr copy = At(Path("copies/") + name);
    EXPECT_TRUE(At(source)->CopyFileTo(copy.get()));
    EXPECT_EQ(ReadFile(Path("copies/") + name), std::string("data of ") + name);

    ItemPtr moved = At(Path("moved/") + name);
    EXPECT_TRUE(At(source)->MoveFileTo(moved.get()));
    EXPECT_FALSE(PathExists(source));
    EXPECT_EQ(ReadFile(Path("moved/") + name), std::string("data of ") + name);

    std::string script = Path("scripts/") + name;
    // Written without execute permission, so that the later Launch depends on MakeExecutable
    // having worked.
    WriteFile(script, kRecorder, 0644);
    At(script)->MakeExecutable();
    struct stat st;
    ASSERT_EQ(stat(script.c_str(), &st), 0);
    // All three execute bits must be set: owner, group and others.
    EXPECT_EQ(st.st_mode & 0111, 0111u);

    std::string record = Path("record");
    // Removes the record of the previous name, which AwaitRecord would otherwise accept at once.
    unlink(record.c_str());
    setenv("VQ_RECORD", record.c_str(), 1);
    EXPECT_TRUE(At(script)->Launch(Text(name), true));
    // Two fields are expected, the script's path as $0 and the name as its one argument. A name
    // split at a space or expanded by a shell would give other fields. The recorder renames its
    // finished file into place, so no half-written record is seen.
    EXPECT_EQ(AwaitRecord(record, 2), Record({script, name}));
    ExpectNothingRan();
  }
}

TEST_F(UnixItems, LaunchRunsAScriptWithoutInterpreterLineAsTheShellWould) {
  std::string script = Path("plain script");
  // With no "#!" line the kernel refuses to execute the file (ENOEXEC), and a shell then runs it
  // as a shell script. Launch has to do the same.
  WriteFile(script, "printf '%s\\0' \"$0\" \"$@\" > \"$VQ_RECORD\"\n", 0755);
  std::string record = Path("record");
  setenv("VQ_RECORD", record.c_str(), 1);
  ASSERT_TRUE(At(script)->Launch(string(), true));
  EXPECT_EQ(AwaitRecord(record, 1), Record({script})) << "no parameters, no second argument";

  ItemPtr missing = At(Path("missing program"));
  // Cleared so that the ENOENT below can come from Launch alone.
  missing->mLastError = 0;
  EXPECT_FALSE(missing->Launch(string(), true));
  EXPECT_EQ(missing->mLastError, ENOENT);
}

TEST_F(UnixItems, LaunchOpensDocumentsAndFoldersWithTheDesktop) {
  std::string opener = Path("opener");
  WriteFile(opener, kRecorder, 0755);
  setenv("BROWSER", opener.c_str(), 1);
  // BROWSER has just changed, so settings found earlier must be dropped for the opener to be used.
  ForgetShowURLSettings();
  mkdir(Path("a folder").c_str(), 0755);
  struct Case {
    std::string path;
    const char* parameters;
    std::string record;
  } cases[] = {
      {Path("doc $(touch pwned).txt"), "-x; y", Record({opener, Path("doc $(touch pwned).txt"), "-x; y"})},
      {Path("a folder"), "", Record({opener, Path("a folder/")})},
  };
  // The default mode has no execute bits, which is what makes Launch hand the file to the opener
  // and not run it.
  WriteFile(cases[0].path, "not executable");
  std::string record = Path("record");
  setenv("VQ_RECORD", record.c_str(), 1);
  for (const Case& c : cases) {
    unlink(record.c_str());
    EXPECT_TRUE(At(c.path)->Launch(Text(c.parameters), true));
    // Waiting for two fields is enough even for the document's three, because the recorder moves
    // its complete file into place. For the folder, the path gains a slash and the empty
    // parameters add no argument.
    EXPECT_EQ(AwaitRecord(record, 2), c.record);
  }
  ExpectNothingRan();
  unsetenv("BROWSER");
  ForgetShowURLSettings();
}

// Two kinds of failure are told apart: EIO when the command ran and reported failure, and the
// system's own error when it could not be started.
TEST_F(UnixItems, FailedCopiesLeaveAnErrorCode) {
  WriteFile(Path("f"), "x");
  ItemPtr missing = At(Path("missing"));
  EXPECT_FALSE(missing->CopyFileTo(At(Path("g")).get()));
  EXPECT_EQ(missing->mLastError, EIO) << "cp ran and failed";

  ItemPtr file = At(Path("f"));
  // The file f would have to be a folder to hold "inside", so the move fails for every user, root
  // included.
  EXPECT_FALSE(file->MoveFileTo(At(Path("f/inside")).get()));
  EXPECT_EQ(file->mLastError, EIO);
  EXPECT_TRUE(file->Exists());
  EXPECT_EQ(file->mLastError, EIO) << "a success leaves the code alone";

  // With PATH leading to a folder that does not exist, cp cannot be found. TearDown restores the
  // variable.
  setenv("PATH", Path("nowhere").c_str(), 1);
  EXPECT_FALSE(file->CopyFileTo(At(Path("g")).get()));
  EXPECT_EQ(file->mLastError, ENOENT) << "cp could not be started";
}

TEST_F(UnixItems, ShellPathIsOneShellWordNamingTheFile) {
  struct Case {
    const char* path;
    const char* shellPath;
  } cases[] = {
      {"/tmp/a b/it's (x) & \"y\"\\z", "/tmp/a\\ b/it\\'s\\ \\(x\\)\\ \\&\\ \\\"y\\\"\\\\z"},
      {"/usr/lib/plain-name_1.txt", "/usr/lib/plain-name_1.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(Bytes(At(c.path)->ShellPath()), c.shellPath);

  for (const char* name : kHostileNames) {
    SCOPED_TRACE(name);
    WriteFile(Path(name), "x");
    // A real shell parses the word back, and the test succeeds if it yields exactly the file's
    // name. The name with a line feed needs more than a backslash, since the shell removes a
    // backslash together with the newline after it.
    std::string command = "test -e " + Bytes(At(Path(name))->ShellPath()) + " && echo found";
    std::string output;
    int error = 0;
    ASSERT_TRUE(ChildProcess::RunCollectingOutput({"/bin/sh", "-c", command}, &output, &error));
    EXPECT_EQ(output, "found\n");
    ExpectNothingRan();
    unlink(Path(name).c_str());
  }
}

TEST_F(UnixItems, RelativePathsStartAtTheProgramsFolder) {
  mkdir(Path("bin").c_str(), 0755);
  mkdir(Path("real").c_str(), 0755);
  WriteFile(Path("real/host"), "", 0755);
  // The link and its target lie in different folders, so the result for the name found through
  // PATH shows whether the link was followed.
  symlink(Path("real/host").c_str(), Path("bin/vqfakehost").c_str());

  struct Case {
    const char* startedAs;
    std::string folder;
  } cases[] = {
      {nullptr, ""},  // filled below: the absolute path of the program
      {"real/host", Path("real/")},
      {"./bin/../real/host", Path("real/")},
      {"vqfakehost", Path("bin/")},  // through PATH, the link not followed
  };
  std::string absolute = Path("real/host");
  // The pointer refers to the local string above, which must outlive the loop.
  cases[0].startedAs = absolute.c_str();
  cases[0].folder = Path("real/");
  // The first entry does not exist, so the search has to go on to the second.
  setenv("PATH", ("/nonexistent:" + Path("bin")).c_str(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startedAs);
    SetInvokedProgramName(c.startedAs);
    // Drops the path found for the previous case, which would otherwise be reused.
    ForgetApplicationPath();
    // This call has to come before the chdir: "real/host" has a meaning only from the folder the
    // program started in. The paths built after the change rely on the result found here.
    EXPECT_EQ(Bytes(GetApplicationPath(true)), c.folder);
    ASSERT_EQ(chdir("/"), 0);
    EXPECT_EQ(Bytes(At("docs/a.txt")->AbsolutePath()), c.folder + "docs/a.txt") << "whatever the working directory";
    // An empty path stands for the program's folder itself.
    EXPECT_EQ(Bytes(At("")->AbsolutePath()), c.folder);
    // Returns to the test folder so that the next relative start path can be resolved.
    ASSERT_EQ(chdir(mDir.c_str()), 0);
  }
}

TEST_F(UnixItems, NamesParentsAndTrailingSlashes) {
  mkdir(Path("docs").c_str(), 0755);
  // A folder whose path fills the item's own room for it: its slash goes past it.
  const std::string edge(ItemPathBytes::kInlineBytes - mDir.size() - 1, 'e');
  // The folder's path has mDir.size() + 1 + edge.size() bytes, exactly kInlineBytes. The slash
  // added for a folder makes it one byte longer.
  mkdir(Path(edge).c_str(), 0755);
  struct Case {
    std::string path;
    std::string stored;
    std::string name;
    std::string parent;  // "nil" for none
  } cases[] = {
      {Path("docs"), Path("docs/"), "docs", mDir + "/"},
      {Path("docs/"), Path("docs/"), "docs", mDir + "/"},
      {Path("not yet"), Path("not yet"), "not yet", mDir + "/"},
      {Path(edge), Path(edge + "/"), edge, mDir + "/"},
      {"/", "/", "/", "nil"},
      {"/tmp", "/tmp/", "tmp", "/"},
  };
  // A path gains a trailing slash when it names an existing folder, and one that names nothing
  // stays as given. Name leaves the slash out, except for the root, whose name is the slash itself
  // and which has no parent.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ItemPtr item = At(c.path);
    EXPECT_EQ(Bytes(item->AbsolutePath()), c.stored);
    EXPECT_EQ(Bytes(item->Name()), c.name);
    ItemPtr parent(item->Parent());
    EXPECT_EQ(parent ? Bytes(parent->AbsolutePath()) : "nil", c.parent);
  }
  EXPECT_EQ(At(Path("not yet"))->mLastError, 0) << "no error after construction";
  ItemPtr later = At(Path("later"));
  EXPECT_TRUE(later->CreateAsFolder());
  // The item takes on the trailing slash as soon as its folder exists, without being constructed
  // again.
  EXPECT_EQ(Bytes(later->AbsolutePath()), Path("later/"));

  ItemPtr docs = At(Path("docs"));
  // Child gives "." and ".." as the folders they stand for, not as docs/. or docs/.. in the path.
  ItemPtr self(docs->Child(Text("."), 0));
  ItemPtr up(docs->Child(Text(".."), 0));
  EXPECT_EQ(Bytes(self->AbsolutePath()), Path("docs/"));
  EXPECT_EQ(Bytes(up->AbsolutePath()), mDir + "/");
  // A folder that does not exist has no children, not even an item for a name yet to be created.
  EXPECT_EQ(ItemPtr(At(Path("missing"))->Child(Text("x"), 0)), nullptr);
}

TEST_F(UnixItems, CountAndItemListEveryEntryButDotAndDotDot) {
  mkdir(Path("f").c_str(), 0755);
  // Two of the names begin with dots, so the listing must compare whole names with "." and ".."
  // and not skip by the first character.
  for (const char* name : {"..x", ".profile", "a"}) WriteFile(Path("f/") + name, "");
  ItemPtr folder = At(Path("f"));
  ASSERT_EQ(folder->Count(), 3);
  std::vector<std::string> names;
  for (int32_t i = 0; i < 3; ++i) names.push_back(Bytes(ItemPtr(folder->Item(i, 0))->Name()));
  // The order of directory entries is not defined, so the names are sorted before they are
  // compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"..x", ".profile", "a"}));
  // Valid indexes run from 0 to Count() - 1, so both 3 and -1 give null.
  EXPECT_EQ(ItemPtr(folder->Item(3, 0)), nullptr);
  EXPECT_EQ(ItemPtr(folder->Item(-1, 0)), nullptr);
  EXPECT_EQ(At(Path("f/a"))->Count(), 0);
}

TEST_F(UnixItems, VisibilityRenames) {
  WriteFile(Path("notes.txt"), "n");
  ItemPtr item = At(Path("notes.txt"));
  // Hiding a file means renaming it with a leading dot. The item follows its file to the new name,
  // which the next checks rely on.
  EXPECT_TRUE(item->SetVisible(false));
  EXPECT_EQ(Bytes(item->AbsolutePath()), Path(".notes.txt"));
  EXPECT_TRUE(PathExists(Path(".notes.txt")));
  EXPECT_FALSE(item->Visible());
  EXPECT_TRUE(item->SetVisible(false)) << "already invisible";
  EXPECT_TRUE(item->SetVisible(true));
  // Finding notes.txt also shows that the repeated SetVisible(false) added no second dot, as
  // showing the item removed just one.
  EXPECT_EQ(ReadFile(Path("notes.txt")), "n");

  ItemPtr ghost = At(Path("ghost"));
  EXPECT_TRUE(ghost->SetName(Text("other"))) << "a missing item only changes the name it stands for";
  EXPECT_EQ(Bytes(ghost->AbsolutePath()), Path("other"));
}

// A plain rename would silently replace an existing file, and an empty folder too when the source
// is a folder. SetName must refuse both with EEXIST, and a name that contains a slash with EINVAL,
// as it could move the item elsewhere.
TEST_F(UnixItems, SetNameNamesAnEntryAndNeverReplacesOne) {
  mkdir(Path("a").c_str(), 0755);
  mkdir(Path("a/empty").c_str(), 0755);
  mkdir(Path("a/d").c_str(), 0755);
  mkdir(Path("b").c_str(), 0755);
  WriteFile(Path("a/f"), "f's text");
  WriteFile(Path("a/g"), "g's text");
  struct Case {
    const char* item;
    const char* name;
    int error;
  } cases[] = {
      {"a/f", "g", EEXIST},             // another file's name
      {"a/d", "empty", EEXIST},         // an empty folder's name
      {"a/f", "../b/g", EINVAL},        // a path, not a name
      {"a/f", "no/such/folder", EINVAL},
      {"a/d", "../b/d", EINVAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " to " + c.name);
    ItemPtr item = At(Path(c.item));
    std::string before = Bytes(item->AbsolutePath());
    EXPECT_FALSE(item->SetName(Text(c.name)));
    EXPECT_EQ(item->mLastError, c.error);
    // After a refusal the item must still stand for its old path, or later calls would act on the
    // wrong entry.
    EXPECT_EQ(Bytes(item->AbsolutePath()), before);
  }
  EXPECT_EQ(ReadFile(Path("a/f")), "f's text");
  EXPECT_EQ(ReadFile(Path("a/g")), "g's text");
  EXPECT_TRUE(PathExists(Path("a/d")));
  EXPECT_TRUE(PathExists(Path("a/empty")));
  // Folder b was created empty, so having no first entry shows that neither "../b/g" nor "../b/d"
  // took effect.
  EXPECT_EQ(ItemPtr(At(Path("b"))->Item(0, 0)), nullptr) << "nothing moved into b";

  ItemPtr folder = At(Path("a/d"));
  EXPECT_TRUE(folder->SetName(Text("renamed")));
  EXPECT_TRUE(folder->IsDirectory());
  EXPECT_FALSE(PathExists(Path("a/d")));
}

// A path that ends in a slash makes the system follow a link, so the link must be treated as an
// entry of its own. Otherwise Delete would act on the target folder.
TEST_F(UnixItems, ALinkToAFolderIsAnAliasAndDeletedAsALink) {
  mkdir(Path("target").c_str(), 0755);
  WriteFile(Path("target/inside"), "kept");
  ASSERT_EQ(symlink(Path("target").c_str(), Path("link").c_str()), 0);
  ItemPtr link = At(Path("link"));
  EXPECT_TRUE(link->IsAlias());
  ItemPtr resolved(link->ResolveAlias(kResolveAliasFlag));
  ASSERT_TRUE(resolved);
  // Resolving leads to the folder itself, which therefore has its trailing slash.
  EXPECT_EQ(Bytes(resolved->AbsolutePath()), Path("target/"));
  EXPECT_TRUE(link->Delete());
  EXPECT_FALSE(PathExists(Path("link")));
  EXPECT_EQ(ReadFile(Path("target/inside")), "kept");
  EXPECT_FALSE(At(Path("target"))->IsAlias());
}

// Link targets of any length resolve to the file they name, not to a cut of
// the target that names another; names with a zero byte name no child.
TEST_F(UnixItems, LongLinkTargetsResolveWholeAndZeroBytesNameNoChild) {
  WriteFile(Path("target"), "right");
  mkdir(Path("t").c_str(), 0755);
  WriteFile(Path("t/x"), "wrong");
  // The lengths lie on both sides of 1024 and 2048, where a fixed buffer would be likely to cut
  // the target. The shortest, 11, is "t/" plus "../target" with no extra slashes, and the longest
  // is still within the usual limit of 4096 for a path.
  for (size_t length : {11u, 1023u, 1024u, 1025u, 2047u, 2048u, 4000u}) {
    SCOPED_TRACE(length);
    // "t/", slashes, then "../target": a cut of it names t or its entries.
    std::string target = "t/" + std::string(length - 11, '/') + "../target";
    std::string link = Path(("link" + std::to_string(length)).c_str());
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ItemPtr resolved(At(link)->ResolveAlias(kResolveAliasFlag));
    ASSERT_TRUE(resolved);
    EXPECT_EQ(ReadFile(Bytes(resolved->AbsolutePath())), "right");
  }
  ItemPtr folder = At(Path("t"));
  // The zero byte stands once in the middle of the name and once at its end. Read as a C string,
  // either name is just "x", the file whose content is checked at the end.
  for (const char* tail : {".bak", ""}) {
    EXPECT_EQ(ItemPtr(folder->Child(Text(std::string("x") + '\0' + tail), 0)), nullptr);
    // A rename to such a name is refused, for an item that exists or not: the
    // name would stand for "x", which a later Delete or write would reach.
    WriteFile(Path("t/other"), "other");
    for (const char* name : {"other", "new"}) {
      ItemPtr item(folder->Child(Text(name), 0));
      EXPECT_FALSE(item->SetName(Text(std::string("x") + '\0' + tail)));
      EXPECT_EQ(item->mLastError, EINVAL);
      EXPECT_EQ(Bytes(item->Name()), name);
      // The item must still stand for its own name, so this removes "other" or nothing, and t/x
      // keeps its text. It is also why "other" is written again for each tail.
      item->Delete();
    }
    EXPECT_EQ(ReadFile(Path("t/x")), "wrong");
  }
}

// With neither BROWSER nor a usable PATH no opener can be found, and Launch must report that
// instead of claiming success.
TEST_F(UnixItems, LaunchingADocumentWithNoOpenerFails) {
  std::string browser = getenv("BROWSER") ? getenv("BROWSER") : "";
  unsetenv("BROWSER");
  setenv("PATH", Path("nowhere").c_str(), 1);
  ForgetShowURLSettings();
  WriteFile(Path("doc.txt"), "not executable");
  ItemPtr doc = At(Path("doc.txt"));
  EXPECT_FALSE(doc->Launch(Text(""), true));
  EXPECT_EQ(doc->mLastError, ENOENT);
  if (!browser.empty()) setenv("BROWSER", browser.c_str(), 1);
  // Drops what was found under the altered environment, so that later tests search again.
  ForgetShowURLSettings();
}

TEST_F(UnixItems, FindFolder) {
  std::string home = getenv("HOME") ? getenv("HOME") : "";
  unsetenv("HOME");
  // The item serves just to make the calls: its own path, the root, has no influence on the
  // folders returned.
  ItemPtr tmp = At("/");
  EXPECT_EQ(ItemPtr(tmp->FindFolder(kFolderUserHome)), nullptr);
  EXPECT_EQ(ItemPtr(tmp->FindFolder(kFolderHome)), nullptr);
  EXPECT_EQ(ItemPtr(tmp->FindFolder(1002)), nullptr);
  setenv("HOME", mDir.c_str(), 1);
  EXPECT_EQ(Bytes(ItemPtr(tmp->FindFolder(kFolderUserHome))->AbsolutePath()), mDir + "/");
  EXPECT_EQ(Bytes(ItemPtr(tmp->FindFolder(kFolderTemporary))->AbsolutePath()), "/tmp/");
  // SetUp made the test folder the working directory, so it is expected here as well as for HOME.
  EXPECT_EQ(Bytes(ItemPtr(tmp->FindFolder(kFolderWorking))->AbsolutePath()), mDir + "/");
  if (home.empty()) unsetenv("HOME"); else setenv("HOME", home.c_str(), 1);
}

TEST_F(UnixItems, AliasesResolveRelativeToTheirFolder) {
  mkdir(Path("data").c_str(), 0755);
  WriteFile(Path("x"), "x");
  symlink("../x", Path("data/l").c_str());
  ItemPtr link = At(Path("data/l"));
  EXPECT_TRUE(link->IsAlias());
  ItemPtr target(link->ResolveAlias(kResolveAliasFlag));
  ASSERT_TRUE(target);
  // The link's text "../x" is joined to the folder that holds the link, not to the working
  // directory, and the path is not simplified. Joined to the working directory, it would lead out
  // of the test folder.
  EXPECT_EQ(Bytes(target->AbsolutePath()), Path("data/../x"));
  // The link is the only entry in data, so index 0 names it. With the flag, Item returns the
  // target in place of the link.
  ItemPtr viaItem(At(Path("data"))->Item(0, kResolveAliasFlag));
  EXPECT_EQ(Bytes(viaItem->AbsolutePath()), Path("data/../x"));
  EXPECT_EQ(ItemPtr(At(Path("x"))->ResolveAlias(0)), nullptr) << "not an alias";
}

// A file's dates are local times: each instant converts with the offset in
// force at that instant, whatever the season of the moment of asking. Zones
// given by their rules, so that no time-zone files are needed: one north and
// one south of the equator, a summer and a winter instant in each.
TEST_F(UnixItems, DatesConvertEachInstantWithItsOwnOffset) {
  struct Case {
    const char* zone;
    int month;
    int utcHour;  // of the instant that is 12:00 local on the 15th
  };
  // In these zone strings a minus sign means east of Greenwich. Noon in June in the first zone is
  // two hours ahead of UTC, thus 10:00 UTC, and in December one hour, thus 11:00. In the southern
  // zone the offsets are ten hours in June and eleven in December, thus 2:00 and 1:00.
  const Case kCases[] = {
      {"CET-1CEST,M3.5.0,M10.5.0/3", 6, 10},   {"CET-1CEST,M3.5.0,M10.5.0/3", 12, 11},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", 6, 2},  {"AEST-10AEDT,M10.1.0,M4.1.0/3", 12, 1},
  };
  const char* was = getenv("TZ");
  // Copied because the setenv calls below may invalidate the pointer from getenv.
  std::string saved = was ? was : "";
  WriteFile(Path("f"), "x");
  ItemPtr file = At(Path("f"));
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.zone) + " month " + std::to_string(c.month));
    setenv("TZ", c.zone, 1);
    // Makes the C library take up the new TZ value.
    tzset();
    struct tm utc = {};
    utc.tm_year = 2021 - 1900;
    utc.tm_mon = c.month - 1;
    utc.tm_mday = 15;
    utc.tm_hour = c.utcHour;
    // Reads the fields as UTC whatever TZ says, so the expected instant does not depend on the
    // conversion being tested.
    time_t instant = timegm(&utc);
    // Dates are local seconds counted from the start of 1904: whole days times 86400, plus twelve
    // hours for noon.
    double noon = double(DayNumber(2021, c.month, 15) - kDayNumberOf1904) * 86400 + 12 * 3600;
    struct utimbuf times = {instant, instant};
    ASSERT_EQ(utime(Path("f").c_str(), &times), 0);
    EXPECT_EQ(file->ModificationDate(), noon) << "read";
    // One minute later than the time already on the file, so a setter that did nothing would be
    // noticed.
    ASSERT_TRUE(file->SetModificationDate(noon + 60));
    struct stat st;
    ASSERT_EQ(stat(Path("f").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, instant + 60) << "set";
  }
  if (was) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
}

// Dates past what a file time holds, either way, or no number at all, set the
// nearest time the file takes (or are refused) without a fault; the ones it
// takes keep their side of the epoch.
TEST_F(UnixItems, DatesBeyondTheFileTimeRangeAreClampedNotOverflowed) {
  WriteFile(Path("f"), "x");
  ItemPtr file = At(Path("f"));
  const double kLate = 9223372036854775808.0;  // 2^63: the first whole number past a 64-bit time
  const struct {
    double seconds;
    int side;  // of the epoch, for a date the file took
  } kCases[] = {
      {kLate, 1},   {kLate * 4, 1},  {1e300, 1},   {std::numeric_limits<double>::infinity(), 1},
      {-kLate, -1}, {-1e300, -1},    {-std::numeric_limits<double>::infinity(), -1},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  // The values start at the first one past the range, because converting such a double to a 64-bit
  // integer is undefined in C++. They have to be limited before the conversion.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.seconds);
    // A refusal is an accepted outcome; the checks below apply to dates that the file took.
    if (!file->SetModificationDate(c.seconds)) continue;
    double read = file->ModificationDate();
    EXPECT_FALSE(std::isnan(read));
    if (c.side > 0) EXPECT_GT(read, 0);
    // A late date that overflowed would typically come back negative, and an early one positive.
    // NaN has side 0, so it need only read back as a number.
    if (c.side < 0) EXPECT_LT(read, 0);
  }
}

TEST_F(UnixItems, DatesLengthsAndAccess) {
  WriteFile(Path("f"), "12345");
  ItemPtr file = At(Path("f"));
  double d = file->ModificationDate() - 86400 * 3;
  // Cuts off the fraction of a second, so that the date read back can be compared exactly.
  d = double(int64_t(d));
  ASSERT_TRUE(file->SetModificationDate(d));
  EXPECT_EQ(file->ModificationDate(), d);
  // The creation date cannot be set. It stays near the present, about three days after d.
  EXPECT_FALSE(file->SetCreationDate(d));
  EXPECT_GT(file->CreationDate(), d);

  EXPECT_EQ(file->Length(), 5u);
  // This is 3221225472, more than a signed 32-bit length can hold (2147483647), so a narrow type
  // anywhere on the way would show.
  constexpr uint64_t k3GiB = 3ull << 30;
  ASSERT_TRUE(file->SetLength(k3GiB));  // sparse
  EXPECT_EQ(file->Length(), k3GiB);
  EXPECT_TRUE(file->SetLength(0));

  ItemPtr missing = At(Path("missing"));
  // A missing item counts as readable, so this answer does not prove that the file exists. Its
  // length is 0, with the reason left in mLastError.
  EXPECT_TRUE(missing->IsReadable());
  EXPECT_EQ(missing->Length(), 0u);
  EXPECT_EQ(missing->mLastError, ENOENT);
  EXPECT_FALSE(missing->SetLength(1));
  EXPECT_EQ(missing->ModificationDate(), 0);
  EXPECT_FALSE(missing->SetOwner(Text("root")));
  EXPECT_EQ(missing->mLastError, ENOENT) << "chown's error is kept";
  // Cleared so that the code checked next is the one set by SetGroup.
  missing->mLastError = 0;
  EXPECT_FALSE(missing->SetGroup(Text("root")));
  EXPECT_EQ(missing->mLastError, ENOENT);
  EXPECT_FALSE(missing->SetOwner(Text("no such user here")));

  // A path below a plain file fails with ENOTDIR, unlike a merely missing name, which gives
  // ENOENT.
  ItemPtr underFile = At(Path("f/x"));
  EXPECT_FALSE(underFile->Exists());
  EXPECT_EQ(underFile->mLastError, ENOTDIR);
  EXPECT_FALSE(underFile->CreateAsFolder());
  EXPECT_EQ(underFile->mLastError, ENOTDIR);

  EXPECT_TRUE(file->SetPermissions(0600));
  EXPECT_EQ(file->Permissions(), 0600);
  EXPECT_TRUE(file->IsWriteable());
  EXPECT_FALSE(file->Locked());
  EXPECT_TRUE(file->Delete());
  // The item outlives its file, and a second deletion reports that nothing is there.
  EXPECT_FALSE(file->Delete());
  EXPECT_EQ(file->mLastError, ENOENT);
}

TEST_F(UnixItems, DataStreamsAtTheItemsPath) {
  // The trailing slash would make the path name a folder, so CreateDataFile has to drop it before
  // it can create the file.
  ItemPtr item = At(Path("new/"));
  std::unique_ptr<RandomAccessMechanism> created(item->CreateDataFile(Text("????")));
  ASSERT_TRUE(created);
  EXPECT_EQ(Bytes(item->AbsolutePath()), Path("new")) << "a file's path loses its slash";
  EXPECT_TRUE(created->Write("abc", 3));
  EXPECT_TRUE(created->Close());

  std::unique_ptr<RandomAccessMechanism> reading(item->OpenDataFile(kDataFork, false));
  ASSERT_TRUE(reading);
  EXPECT_FALSE(reading->Write("x", 1)) << "opened for reading only";
  reading->Close();
  std::unique_ptr<RandomAccessMechanism> writing(item->OpenDataFile(kDataFork, true));
  ASSERT_TRUE(writing);
  EXPECT_TRUE(writing->Write("x", 1));
  EXPECT_TRUE(writing->Close());
  // Opening for writing keeps the content and starts at the first byte, so one "x" turns "abc"
  // into "xbc".
  EXPECT_EQ(ReadFile(Path("new")), "xbc");

  ItemPtr missing = At(Path("missing"));
  EXPECT_EQ(missing->OpenDataFile(kDataFork, false), nullptr);
  EXPECT_EQ(missing->mLastError, ENOENT);
  ItemPtr underFile = At(Path("new/x"));
  // Creation fails because the parent, "new", is by now a plain file.
  EXPECT_EQ(underFile->CreateDataFile(Text("")), nullptr);
  EXPECT_EQ(underFile->mLastError, ENOTDIR);
}

TEST(UnixItemsNoFixture, ParentOfAMissingFolderIsFlagged) {
  bool missing = false;
  // The flag concerns the folder that holds the item and not the item itself: /tmp/x need not
  // exist for it to stay false.
  FolderItemImpUnix item(Text("/no-such-folder-here/x"), &missing);
  EXPECT_TRUE(missing);
  bool present = false;
  FolderItemImpUnix other(Text("/tmp/x"), &present);
  EXPECT_FALSE(present);
}

}  // namespace
