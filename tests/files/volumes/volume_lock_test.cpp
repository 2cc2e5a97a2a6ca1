// The advisory lock of a volume file: a volume another holder has locked is
// refused, with the refusal's code in the item's LastErrorCode, as is formatting
// a volume this process has open; where the file system keeps no locks the
// volume opens and is made without one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "files/TempFolderTest.h"
#include "files/items/FolderItem.h"
#include "files/items/FolderItemEntries.h"
#include "files/posix/FolderItemImpUnix.h"
#include "files/volumes/VHFSVolume.h"
#include "files/volumes/VirtualVolumeClass.h"
#include "runtime/objects/RuntimeObject.h"

namespace volume_lock_test {

// The error every flock of the program fails with while not 0; a file system
// without locks answers so.
int gFlockFails = 0;

}  // namespace volume_lock_test

// Every flock of the test program comes here: the system's, unless a failure
// is asked for.
extern "C" int flock(int fd, int operation) {
  if (volume_lock_test::gFlockFails != 0) {
    errno = volume_lock_test::gFlockFails;
    return -1;
  }
  return int(syscall(SYS_flock, fd, operation));
}

namespace volume_lock_test {

class VolumeLockTest : public TempFolderTest {
 protected:
  void TearDown() override {
    gFlockFails = 0;
    TempFolderTest::TearDown();
  }
  RuntimeObject* DiskItem(const char* name) { return NewFolderItemWithImp(new FolderItemImpUnix(Path(name).c_str())); }
};

TEST_F(VolumeLockTest, WhereTheFileSystemCannotLockVolumesOpenUnlocked) {
  for (int code : {ENOLCK, EOPNOTSUPP, ENOSYS}) {
    SCOPED_TRACE(code);
    RuntimeObject* item = DiskItem(("nolock" + std::to_string(code) + ".vol").c_str());
    gFlockFails = code;
    RuntimeObject* made = FolderItemCreateVirtualVolume(item);
    ASSERT_TRUE(made) << "made";
    VHFSVolume* catalog = VirtualVolumeCatalog(made);
    EXPECT_FALSE(catalog->CreateFolder(catalog->Root(), "kept").IsEmpty());
    RuntimeUnlockObject(made);
    RuntimeObject* opened = FolderItemOpenAsVirtualVolume(item);
    ASSERT_TRUE(opened) << "opened";
    VHFSVolume* reopened = VirtualVolumeCatalog(opened);
    EXPECT_FALSE(reopened->ChildNamed(reopened->Root(), "kept").IsEmpty());
    RuntimeUnlockObject(opened);
    gFlockFails = 0;
    RuntimeUnlockObject(item);
  }
}

// Held through another open of the file (flock locks belong to the open file,
// so this process's own second open conflicts as another process's would), and
// by this process's open volume when formatting.
TEST_F(VolumeLockTest, ARefusedVolumeTellsWhyInLastErrorCode) {
  RuntimeObject* item = DiskItem("held.vol");
  RuntimeObject* made = FolderItemCreateVirtualVolume(item);
  ASSERT_TRUE(made);
  EXPECT_EQ(FolderItemCreateVirtualVolume(item), nullptr) << "formatted over the open volume";
  EXPECT_EQ(FolderItemGetLastError(item, 0), EWOULDBLOCK);
  RuntimeUnlockObject(made);

  for (int held : {LOCK_SH, LOCK_EX}) {
    SCOPED_TRACE(held);
    int fd = open(Path("held.vol").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, held), 0);
    FolderItemSetLastError(item, 0, 0);
    EXPECT_EQ(FolderItemOpenAsVirtualVolume(item), nullptr);
    EXPECT_EQ(FolderItemGetLastError(item, 0), EWOULDBLOCK) << "open";
    FolderItemSetLastError(item, 0, 0);
    EXPECT_EQ(FolderItemCreateVirtualVolume(item), nullptr);
    EXPECT_EQ(FolderItemGetLastError(item, 0), EWOULDBLOCK) << "create";
    close(fd);
  }
  RuntimeObject* again = FolderItemOpenAsVirtualVolume(item);
  EXPECT_TRUE(again) << "the lock outlived its holder";
  if (again) RuntimeUnlockObject(again);
  RuntimeUnlockObject(item);
}

}  // namespace volume_lock_test
