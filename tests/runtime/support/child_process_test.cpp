// Programs run by argument vector: the PATH lookup, exit statuses, errors of
// starting, and what the child inherits.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

#include "runtime/support/ChildProcess.h"

namespace {

class Programs : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/vq-child-XXXXXX";
    mDir = mkdtemp(templ);
    mOldPath = getenv("PATH") ? getenv("PATH") : "";
  }
  void TearDown() override {
    setenv("PATH", mOldPath.c_str(), 1);
    int status, error;
    ChildProcess::Run({"/bin/rm", "-rf", mDir}, &status, &error);
  }
  std::string Make(const std::string& relative, mode_t mode) {
    std::string path = mDir + "/" + relative;
    std::ofstream(path) << "#!/bin/sh\nexit 3\n";
    chmod(path.c_str(), mode);
    return path;
  }
  std::string mDir;
  std::string mOldPath;
};

TEST_F(Programs, FindProgramSearchesPathAsTheShellDoes) {
  mkdir((mDir + "/a").c_str(), 0755);
  mkdir((mDir + "/b").c_str(), 0755);
  Make("a/tool", 0644);  // not executable: skipped
  std::string tool = Make("b/tool", 0755);
  mkdir((mDir + "/a/dir").c_str(), 0755);  // a folder of the name: skipped
  Make("b/dir", 0755);
  setenv("PATH", (mDir + "/a:" + mDir + "/b").c_str(), 1);
  struct Case {
    std::string name;
    std::string found;
  } cases[] = {
      {"tool", tool},
      {"dir", mDir + "/b/dir"},
      {"missing", ""},
      {"./relative/name", "./relative/name"},  // a name with a slash stands as it is
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ChildProcess::FindProgram(c.name), c.found) << c.name;

  unsetenv("PATH");
  EXPECT_EQ(ChildProcess::FindProgram("sh"), "/bin/sh") << "the default path";
}

TEST_F(Programs, StatusesAndErrorsOfStarting) {
  int status = 0, error = 0;
  ASSERT_TRUE(ChildProcess::Run({Make("three", 0755)}, &status, &error));
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);

  struct Case {
    std::vector<std::string> arguments;
    int error;
  } failures[] = {
      {{mDir + "/missing"}, ENOENT},
      {{Make("unreadable", 0644)}, EACCES},
      {{"no-such-program-anywhere"}, ENOENT},
      {{}, ENOENT},
  };
  for (const Case& c : failures) {
    error = 0;
    EXPECT_FALSE(ChildProcess::Run(c.arguments, &status, &error));
    EXPECT_EQ(error, c.error);
    error = 0;
    EXPECT_FALSE(ChildProcess::Start(c.arguments, ChildProcess::Output::kDiscard, &error));
    EXPECT_EQ(error, c.error);
  }
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "nothing left to reap";
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(Programs, TheChildInheritsNoDescriptorAboveTwo) {
  int fd = open("/dev/null", O_RDONLY);  // not close-on-exec
  ASSERT_GT(fd, 2);
  std::string output;
  int error = 0;
  ASSERT_TRUE(ChildProcess::RunCollectingOutput({"/bin/sh", "-c", "ls /proc/self/fd; echo err >&2"}, &output, &error));
  close(fd);
  // ls itself opens one descriptor to list the folder.
  EXPECT_EQ(output.substr(0, 6), "0\n1\n2\n");
  EXPECT_LE(output.size(), std::string("0\n1\n2\n3\nerr\n").size());
  EXPECT_NE(output.find("err\n"), std::string::npos) << "standard error joins the output";
}

// The host ignores SIGXFSZ (a write past a file size limit then fails instead of
// ending it); a program it starts gets the default disposition back.
TEST_F(Programs, TheChildDoesNotIgnoreSIGXFSZ) {
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  std::string output;
  int error = 0;
  bool ran = ChildProcess::RunCollectingOutput({"/bin/sh", "-c", "grep SigIgn /proc/self/status"}, &output, &error);
  sigaction(SIGXFSZ, &previous, nullptr);
  ASSERT_TRUE(ran) << error;
  ASSERT_EQ(output.substr(0, 7), "SigIgn:") << output;
  unsigned long long mask = strtoull(output.c_str() + 7, nullptr, 16);
  EXPECT_EQ(mask & (1ull << (SIGXFSZ - 1)), 0u) << output;
}

}  // namespace
