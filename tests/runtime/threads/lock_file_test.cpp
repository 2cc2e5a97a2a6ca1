// Lock files: made without truncating or following links, taken by one holder
// at a time, and deleted only by a holder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "runtime/threads/LockFile.h"

namespace {

// Checks a lock whose holder is a LockFile object: TryTake returns one or null, and deleting it
// frees the lock. The fixture clears one path before and after each test, and the tests look at
// the disk between calls to see whether a file was made, kept or deleted.
class LockFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mPath = "/tmp/vqhost-lockfile-test-" + std::to_string(getpid());
    unlink(mPath.c_str());
  }
  void TearDown() override { unlink(mPath.c_str()); }
  bool Exists(const std::string& path) const {
    struct stat st;
    // lstat looks at the link itself, so a link to a missing target exists here; stat would report
    // on the target.
    return lstat(path.c_str(), &st) == 0;
  }
  std::string mPath;
};

TEST_F(LockFileTest, AnExistingFileKeepsItsBytes) {
  std::ofstream(mPath) << "held text";
  ASSERT_TRUE(LockFile::Create(mPath.c_str()));
  LockFile* lock = LockFile::TryTake(mPath.c_str());
  ASSERT_NE(lock, nullptr);
  std::stringstream text;
  text << std::ifstream(mPath).rdbuf();
  EXPECT_EQ(text.str(), "held text");
  delete lock;
}

TEST_F(LockFileTest, ALinkIsNeitherFollowedNorTaken) {
  std::string target = mPath + "-target";
  // The target is never made, so a call that followed the link could create it, and the check on
  // target would show that.
  ASSERT_EQ(symlink(target.c_str(), mPath.c_str()), 0);
  EXPECT_FALSE(LockFile::Create(mPath.c_str()));
  EXPECT_EQ(LockFile::TryTake(mPath.c_str()), nullptr);
  EXPECT_FALSE(Exists(target));
  LockFile::DeleteIfFree(mPath.c_str());
  EXPECT_TRUE(Exists(mPath));
}

TEST_F(LockFileTest, AFolderIsNoLockFile) {
  ASSERT_EQ(mkdir(mPath.c_str(), 0700), 0);
  EXPECT_FALSE(LockFile::Create(mPath.c_str()));
  EXPECT_EQ(LockFile::TryTake(mPath.c_str()), nullptr);
  // TearDown's unlink cannot remove a folder.
  rmdir(mPath.c_str());
}

TEST_F(LockFileTest, OneHolderAtATimeAndOnlyAFreeFileIsDeleted) {
  LockFile* first = LockFile::TryTake(mPath.c_str());  // made when missing
  ASSERT_NE(first, nullptr);
  // Refused although the same process asks: the lock belongs to the object, not to the process.
  EXPECT_EQ(LockFile::TryTake(mPath.c_str()), nullptr);
  LockFile::DeleteIfFree(mPath.c_str());
  EXPECT_TRUE(Exists(mPath));
  delete first;
  LockFile* second = LockFile::TryTake(mPath.c_str());
  ASSERT_NE(second, nullptr);
  second->DeleteFile(mPath.c_str());
  EXPECT_FALSE(Exists(mPath));
  // A new file under the name is a new lock: the old holder's is no longer it.
  LockFile* third = LockFile::TryTake(mPath.c_str());
  EXPECT_NE(third, nullptr);
  delete third;
  delete second;
  LockFile::DeleteIfFree(mPath.c_str());
  EXPECT_FALSE(Exists(mPath));
}

TEST_F(LockFileTest, UniqueFilesAreMadeInTheTemporaryFolder) {
  char a[32], b[32];
  ASSERT_TRUE(LockFile::CreateUnique(a));
  ASSERT_TRUE(LockFile::CreateUnique(b));
  EXPECT_STRNE(a, b);
  EXPECT_EQ(std::string(a).rfind("/tmp/", 0), 0u);
  // TearDown knows only mPath, so these two files are deleted here.
  LockFile::DeleteIfFree(a);
  LockFile::DeleteIfFree(b);
  EXPECT_FALSE(Exists(a));
  EXPECT_FALSE(Exists(b));
}

}  // namespace
