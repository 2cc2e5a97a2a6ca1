// Finding the executable from the name it was started under: as given with a
// slash, through PATH without a shell, through chains of links (relative ones
// against their folder), bounded against cycles.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "runtime/image/ExecutablePath.h"

namespace {

// Gives each test its own folder under /tmp, with a small executable in bin and an empty folder
// for links, and passes names to ResolveExecutablePath through Resolve. PATH and the working
// directory belong to the whole process, so SetUp records both and TearDown restores them before
// it removes the folder.
class ExecutablePathTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X characters, so this must be a writable array.
    char pattern[] = "/tmp/vqpathXXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    mDir = pattern;
    mkdir((mDir + "/bin").c_str(), 0755);
    mkdir((mDir + "/links").c_str(), 0755);
    std::ofstream(mDir + "/bin/app") << "#!/bin/sh\n";
    // The stream creates the file without execute permission, so it is added here.
    chmod((mDir + "/bin/app").c_str(), 0755);
    const char* path = getenv("PATH");
    mSavedPath = path ? path : "";
    char cwd[4096];
    mSavedCwd = getcwd(cwd, sizeof cwd) ? cwd : "/";
  }
  void TearDown() override {
    setenv("PATH", mSavedPath.c_str(), 1);
    ASSERT_EQ(chdir(mSavedCwd.c_str()), 0);
    std::string command = "rm -rf '" + mDir + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }
  std::string Resolve(const std::string& argv0) {
    char out[kExecutablePathSize];
    ResolveExecutablePath(argv0.c_str(), out);
    return out;
  }
  void Link(const std::string& target, const std::string& at) { ASSERT_EQ(symlink(target.c_str(), at.c_str()), 0); }

  std::string mDir, mSavedPath, mSavedCwd;
};

TEST_F(ExecutablePathTest, ANameWithASlashIsTakenAsItStands) {
  EXPECT_EQ(Resolve(mDir + "/bin/app"), mDir + "/bin/app");
  EXPECT_EQ(Resolve("no/such/file"), "no/such/file");
}

TEST_F(ExecutablePathTest, ChainsOfLinksEndAtTheFile) {
  Link("../bin/app", mDir + "/links/relative");  // relative to the link's folder
  Link(mDir + "/links/relative", mDir + "/links/absolute");
  // The relative target is joined to the folder of its link and the two dots are kept; the path is
  // not normalised.
  EXPECT_EQ(Resolve(mDir + "/links/absolute"), mDir + "/links/../bin/app");
}

TEST_F(ExecutablePathTest, ABareNameIsSearchedOnPath) {
  // The list puts a missing folder and an empty element before the right one, and the search has
  // to get past both.
  setenv("PATH", ("/nonexistent::" + mDir + "/bin").c_str(), 1);
  EXPECT_EQ(Resolve("app"), mDir + "/bin/app");
  // Shell metacharacters in the name reach no shell.
  ASSERT_EQ(chdir(mDir.c_str()), 0);
  EXPECT_EQ(Resolve("app;touch pwned"), "");
  EXPECT_EQ(Resolve("$(touch pwned)"), "");
  // The working directory is mDir by now, so a touch run by a shell would have left its file here.
  EXPECT_NE(access((mDir + "/pwned").c_str(), F_OK), 0);
  EXPECT_EQ(Resolve("missing"), "");
}

TEST_F(ExecutablePathTest, ACycleOfLinksEnds) {
  Link(mDir + "/links/b", mDir + "/links/a");
  Link(mDir + "/links/a", mDir + "/links/b");
  std::string result = Resolve(mDir + "/links/a");
  // Where the walk stops depends on its bound, so either link is accepted.
  EXPECT_TRUE(result == mDir + "/links/a" || result == mDir + "/links/b") << result;
}

TEST_F(ExecutablePathTest, LongPathsAreCutToTheBuffer) {
  std::string name = "/" + std::string(4000, 'x');
  // The name has 4001 characters and the last byte of the buffer holds the zero, so this cuts only
  // while kExecutablePathSize is at most 4001.
  EXPECT_EQ(Resolve(name).size(), kExecutablePathSize - 1);
}

}  // namespace
