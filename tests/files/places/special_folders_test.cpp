// Volumes from a mount table, the folders of the home directory, SpecialFolder
// codes, and temporary items deleted at shutdown without following links.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "files/items/FolderItem.h"
#include "files/items/FolderItemEntries.h"
#include "files/FolderItemTestSupport.h"
#include "files/places/SpecialFolders.h"
#include "files/places/TemporaryItems.h"
#include "runtime/app/ShutdownTasks.h"
#include "runtime/support/ChildProcess.h"

namespace {


std::string WorkingDirectory() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) ? buffer : "";
}

// Uses lstat, so a symbolic link counts as existing by itself, whatever its target. The deletion
// tests need this to see whether the link is gone.
bool PathExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

class Places : public ::testing::Test {
 protected:
  // HOME is pointed at the temporary folder, so the home-based lookups see just what each test
  // creates there. The former value is kept for TearDown.
  void SetUp() override {
    char templ[] = "/tmp/vq-places-XXXXXX";
    mDir = mkdtemp(templ);
    if (const char* home = getenv("HOME")) mOldHome = home;
    setenv("HOME", mDir.c_str(), 1);
  }
  // The environment, mount table path and name maker belong to the whole process, so they are put
  // back before the next test runs.
  void TearDown() override {
    setenv("HOME", mOldHome.c_str(), 1);
    SetMountTablePath(nullptr);
    SetTemporaryNameMaker(nullptr);
    int status, error;
    ChildProcess::Run({"rm", "-rf", mDir}, &status, &error);
  }
  std::string Path(const std::string& name) const { return mDir + "/" + name; }
  void Write(const std::string& name, const std::string& data) const { std::ofstream(Path(name)) << data; }

  std::string mDir;
  std::string mOldHome;
};

TEST_F(Places, VolumesAreTheMountPointsOfDeviceLines) {
  mkdir(Path("my disk").c_str(), 0755);
  // In the table, \040 is the octal escape for a space (octal 40 is 32), which must be decoded to
  // find "my disk". That row also has no final newline, and its last line still counts.
  const struct {
    std::string table;
    int32_t count;
    std::string first, second;
  } cases[] = {
      {"/dev/sda1 / ext3 rw 0 0\nproc /proc proc rw 0 0\n", 1, "/", "(nil)"},
      {"proc /proc proc rw 0 0\n", 1, "(nil)", "(nil)"},
      {"/dev/sda1 / ext3 rw 0 0\n/dev/sdb1 " + Path("my\\040disk") + " ext3 rw 0 0", 2, "/", Path("my disk") + "/"},
      {"/dev/sda1  / ext3\n", 1, "(nil)", "(nil)"},  // two spaces: an empty second field
  };
  for (const auto& c : cases) {
    Write("mtab", c.table);
    SetMountTablePath(Path("mtab").c_str());
    // The count is 1 even when the table names no device, so a count of 1 does not promise that
    // getVolume(0) returns an item.
    EXPECT_EQ(getVolumeCount(), c.count) << c.table;
    Held first(getVolume(0)), second(getVolume(1)), negative(getVolume(-1));
    EXPECT_EQ(PathOf(first), c.first) << c.table;
    EXPECT_EQ(PathOf(second), c.second) << c.table;
    EXPECT_EQ(negative.object, nullptr);
  }
  // A table that cannot be read behaves like one without devices: a count of 1 and no item.
  SetMountTablePath(Path("absent").c_str());
  EXPECT_EQ(getVolumeCount(), 1);
  Held none(getVolume(0));
  EXPECT_EQ(none.object, nullptr);
}

TEST_F(Places, DesktopIsTheFirstExistingHomeChild) {
  std::string home = mDir + "/";
  // In an empty home, the desktop and documents fall back to the home folder itself, whereas the
  // trash has no fallback and gives null.
  Held plain(getDesktopFolder()), documents(GetDocumentsFolder()), trash(getTrashFolder());
  EXPECT_EQ(PathOf(plain), home);
  EXPECT_EQ(PathOf(documents), home);
  EXPECT_EQ(trash.object, nullptr);
  mkdir(Path(".gnome-desktop").c_str(), 0755);
  // A plain file named Desktop must not be taken for the folder, so the search goes on to
  // .gnome-desktop.
  Write("Desktop", "a file, not a folder");
  Held gnome(getDesktopFolder());
  EXPECT_EQ(PathOf(gnome), Path(".gnome-desktop/"));
  unlink(Path("Desktop").c_str());
  mkdir(Path("Desktop").c_str(), 0755);
  mkdir(Path("Documents").c_str(), 0755);
  mkdir(Path(".Trash").c_str(), 0755);
  // Both desktop candidates are folders now, and Desktop comes first.
  Held desktop(getDesktopFolder()), docs(GetDocumentsFolder()), bin(getTrashFolder());
  EXPECT_EQ(PathOf(desktop), Path("Desktop/"));
  EXPECT_EQ(PathOf(docs), Path("Documents/"));
  EXPECT_EQ(PathOf(bin), Path(".Trash/"));
  // The SpecialFolder class has no desktop here, though getDesktopFolder has one.
  Held special(systemGetSpecialFoldersClass());
  Held classDesktop(GetSpecialFolder(special, 1009));
  EXPECT_EQ(classDesktop.object, nullptr);
  unsetenv("HOME");
  Held homeless(getDesktopFolder()), prefs(getPreferencesFolder());
  EXPECT_EQ(homeless.object, nullptr);
  EXPECT_EQ(prefs.object, nullptr);
}

TEST_F(Places, SpecialFolderCodesAndFourCharacterTexts) {
  Held special(systemGetSpecialFoldersClass());
  const struct {
    int32_t code;
    std::string expected;
  } cases[] = {{1001, "/tmp/"}, {1003, mDir + "/"}, {1034, "/etc/"}, {1045, "/usr/lib/"}, {1000, "(nil)"},
               {1047, WorkingDirectory() + "/"}};
  for (const auto& c : cases) {
    Held folder(GetSpecialFolder(special, c.code));
    EXPECT_EQ(PathOf(folder), c.expected) << c.code;
  }
  // 1001 as four little-endian bytes, a four-letter text, and a text too short for a code.
  const struct {
    std::string text;
    std::string expected;
  } texts[] = {{std::string("\xE9\x03\0\0", 4), "/tmp/"}, {"desk", "(nil)"}, {"ab", "(nil)"},
               {std::string("\xE9\x03", 2), "/tmp/"}};
  // 0xE9 + 3 * 256 = 233 + 768 = 1001, so the two-byte and four-byte texts name the same folder.
  // The explicit lengths in the table keep the zero bytes, which a plain literal would lose.
  for (const auto& t : texts) {
    string text(t.text.data(), uint32_t(t.text.size()), kEncodingUnknown);
    Held folder(GetSpecialFolderFromCode(special, text.Storage()));
    EXPECT_EQ(PathOf(folder), t.expected);
  }
  EXPECT_EQ(GetSpecialFolderFromCode(special, nullptr), nullptr);
}

TEST_F(Places, TemporaryItemsAreDeletedAtShutdownWithoutFollowingLinks) {
  // Neither path is created between the two calls, so the names must differ without the help of a
  // file already on disk.
  Held a(getTemporaryFolderItem()), b(getTemporaryFolderItem());
  std::string pa = PathOf(a), pb = PathOf(b);
  ASSERT_NE(pa, pb);
  // Searching backwards from position 0 can match at the start alone, which makes this a prefix
  // test.
  EXPECT_EQ(pa.rfind("/tmp/", 0), 0u);
  EXPECT_FALSE(PathExists(pa));
  // a: a folder with files, a subfolder, a link to a folder outside and a locked file.
  ASSERT_EQ(mkdir(pa.c_str(), 0755), 0);
  mkdir((pa + "/sub").c_str(), 0755);
  std::ofstream(pa + "/sub/deep") << "x";
  std::ofstream(pa + "/file") << "x";
  mkdir(Path("outside").c_str(), 0755);
  std::ofstream(Path("outside/keep")) << "x";
  ASSERT_EQ(symlink(Path("outside").c_str(), (pa + "/link").c_str()), 0);
  std::ofstream(pa + "/locked") << "x";
  // b: itself a link to the outside folder.
  ASSERT_EQ(symlink(Path("outside").c_str(), pb.c_str()), 0);
  // The lock belongs to another process, which holds it while shutdown runs.
  int ready[2];
  // The pipe makes the parent wait for the lock: the child writes its byte after flock returns,
  // and the read below blocks until then. Otherwise shutdown could reach the file before it is
  // locked.
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  if (holder == 0) {
    int fd = open((pa + "/locked").c_str(), O_RDWR);
    flock(fd, LOCK_EX);
    char byte = 1;
    (void)!write(ready[1], &byte, 1);
    // The child keeps its descriptor, and with it the lock, open until the parent kills it. It
    // must not return from here, or it would run the rest of the tests a second time.
    pause();
    _exit(0);
  }
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  RunShutdownTasks();
  // The lock goes with the process that held it, and waitpid makes sure that process has ended
  // before the final deletion.
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  // A locked file is left in place, and the folder stays because it is not empty. The unlocked
  // entries beside it are deleted all the same.
  EXPECT_TRUE(PathExists(pa + "/locked"));
  EXPECT_TRUE(PathExists(pa));
  for (const char* gone : {"/file", "/sub", "/link"}) EXPECT_FALSE(PathExists(pa + gone)) << gone;
  EXPECT_FALSE(PathExists(pb));
  EXPECT_TRUE(PathExists(Path("outside/keep")));
  close(ready[0]);
  close(ready[1]);
  // With the lock gone, the same path can be deleted completely.
  DeleteTemporaryPath(pa);
  EXPECT_FALSE(PathExists(pa));
}

// A file system mounted inside a temporary folder is not part of it: its files
// stay when the folder is deleted at shutdown.
TEST_F(Places, TemporaryDeletionStopsAtMountedFileSystems) {
  mkdir(Path("shared").c_str(), 0755);
  Write("shared/keep", "x");
  struct Case {
    const char* what;
    bool bind;
  };
  // The bind mount shares the device number of the folder around it, so comparing device numbers
  // does not reveal it. The tmpfs has a number of its own, and both kinds must stop the deletion.
  for (const Case c : {Case{"a folder bind-mounted from the same disk", true}, Case{"a tmpfs", false}}) {
    SCOPED_TRACE(c.what);
    Held temporary(getTemporaryFolderItem());
    std::string folder = PathOf(temporary);
    std::string mountPoint = folder + "/mounted";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(mountPoint.c_str(), 0755), 0);
    std::ofstream(folder + "/own") << "x";
    int mounted = c.bind ? mount(Path("shared").c_str(), mountPoint.c_str(), nullptr, MS_BIND, nullptr)
                         : mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k");
    if (mounted != 0) {
      // The error is saved first because the clean-up may change errno. GTEST_SKIP then leaves the
      // test, as mounting usually needs privileges.
      int error = errno;
      DeleteTemporaryPath(folder);
      GTEST_SKIP() << "cannot mount here (" << strerror(error) << ")";
    }
    if (!c.bind) std::ofstream(mountPoint + "/keep") << "x";
    RunShutdownTasks();
    EXPECT_TRUE(PathExists(mountPoint + "/keep"));
    EXPECT_FALSE(PathExists(folder + "/own")) << "the folder's own files go";
    // MNT_DETACH takes the mount out of the tree even if it is busy. This has to come before the
    // deletion, since the folder cannot be removed while something is mounted in it.
    umount2(mountPoint.c_str(), MNT_DETACH);
    DeleteTemporaryPath(folder);
    EXPECT_FALSE(PathExists(folder));
  }
  // The bind mount showed this very file, so deleting through the mount point would have removed
  // it here.
  EXPECT_TRUE(PathExists(Path("shared/keep")));
}

TEST_F(Places, NoUniqueNameGivesNoItem) {
  SetTemporaryNameMaker([](char* name) {
    name[0] = 0;
    return false;
  });
  Held none(getTemporaryFolderItem());
  EXPECT_EQ(none.object, nullptr);
  // Shutdown must also cope with a request that produced no path to delete.
  RunShutdownTasks();
}

}  // namespace
