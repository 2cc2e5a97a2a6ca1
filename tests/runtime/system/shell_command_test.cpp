// The runtime's shell commands: output collected whole and in order, no
// descriptor handed on, and the reaper of commands left running, which takes one
// child off its list per pass, leaves no zombie and deletes itself.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "runtime/system/ShellCommand.h"

namespace shell_command_test {

std::string RunWaiting(const char* command) {
  string out = RunShellCommand(string(command), true);
  EXPECT_EQ(out.IsEmpty() ? uint32_t(kEncodingUnknown) : out.Encoding(), uint32_t(kEncodingUnknown));
  return std::string(out.CString(), size_t(out.Length()));
}

// The process's state letter from /proc ('Z' for a zombie), or 0 when it is gone.
char ProcessState(int32_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return 0;
  size_t paren = line.rfind(')');
  return paren != std::string::npos && paren + 2 < line.size() ? line[paren + 2] : 0;
}

// Waits (at most ten seconds) until the child has ended and waits to be reaped.
bool AwaitZombie(int32_t pid) {
  for (int i = 0; i < 1000; ++i) {
    if (ProcessState(pid) == 'Z') return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(ShellCommand, WaitingCollectsStandardOutputAndErrorInOrder) {
  EXPECT_EQ(RunWaiting("true"), "");
  EXPECT_EQ(RunWaiting("echo only-error >&2"), "only-error\n");
  std::string expected;
  for (int i = 1; i <= 300; ++i) expected += "out" + std::to_string(i) + "\nerr" + std::to_string(i) + "\n";
  ASSERT_GT(expected.size(), 512u * 4);
  EXPECT_EQ(RunWaiting("for i in $(seq 1 300); do echo out$i; echo err$i >&2; done"), expected);
  EXPECT_NE(RunWaiting("no-such-command-here").find("not found"), std::string::npos) << "bash's own message";
}

TEST(ShellCommand, TheChildInheritsNoDescriptorAboveTwo) {
  int leaked = open("/dev/null", O_RDONLY);  // no close-on-exec
  ASSERT_GE(leaked, 0);
  int high = dup2(leaked, 77);
  ASSERT_EQ(high, 77);
  // ls lists its own descriptors: the three standard ones and the folder it reads.
  EXPECT_EQ(RunWaiting("exec ls /proc/self/fd"), "0\n1\n2\n3\n");
  close(leaked);
  close(high);
}

// The host ignores SIGXFSZ (a write past a file size limit then fails instead of
// ending it); the shell gets the default back, which it could not do itself.
TEST(ShellCommand, TheShellDoesNotIgnoreSIGXFSZ) {
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  std::string output = RunWaiting("grep SigIgn /proc/self/status");
  sigaction(SIGXFSZ, &previous, nullptr);
  ASSERT_EQ(output.substr(0, 7), "SigIgn:") << output;
  unsigned long long mask = strtoull(output.c_str() + 7, nullptr, 16);
  EXPECT_EQ(mask & (1ull << (SIGXFSZ - 1)), 0u) << output;
}

TEST(ShellCommand, AWaitedCommandIsReapedEvenWhenItOutlivesItsOutput) {
  // The output ends at once (descriptors closed) while the shell goes on.
  std::string pid = RunWaiting("echo $$; exec 1>&- 2>&-; sleep 0.3; :");
  ASSERT_FALSE(pid.empty());
  EXPECT_EQ(ProcessState(std::stoi(pid)), 0) << "reaped, not left a zombie";
  EXPECT_EQ(ShellChildList().size(), 0u) << "a waited command is never left for the reaper";
}

TEST(ShellCommand, TheReaperTakesOneChildPerPassAndDeletesItself) {
  ASSERT_EQ(ShellReaper(), nullptr);
  RunShellCommand(string("exit 0"), false);
  RunShellCommand(string("exit 3"), false);
  ASSERT_EQ(ShellChildList().size(), 2u);
  ShellBackgroundTask* reaper = ShellReaper();
  ASSERT_NE(reaper, nullptr) << "one reaper for both";
  EXPECT_FALSE(reaper->HasTimer()) << "it runs from the main loop's pass";
  EXPECT_EQ(reaper->Period(), 60);
  int32_t first = ShellChildList()[0], second = ShellChildList()[1];
  ASSERT_TRUE(AwaitZombie(first));
  ASSERT_TRUE(AwaitZombie(second));
  reaper->Run();
  EXPECT_EQ(ShellChildList().size(), 1u) << "one per pass";
  EXPECT_EQ(ShellReaper(), reaper);
  reaper->Run();
  EXPECT_EQ(ShellChildList().size(), 0u);
  EXPECT_EQ(ShellReaper(), nullptr) << "deleted itself with the list empty";
  EXPECT_EQ(ProcessState(first), 0) << "no zombie left";
  EXPECT_EQ(ProcessState(second), 0);
}

TEST(ShellCommand, AChildKilledBySignalLeavesTheListOnTheNextPass) {
  RunShellCommand(string("kill -9 $$"), false);
  ShellBackgroundTask* reaper = ShellReaper();
  ASSERT_NE(reaper, nullptr);
  int32_t pid = ShellChildList()[0];
  ASSERT_TRUE(AwaitZombie(pid));
  reaper->Run();
  EXPECT_EQ(ShellChildList().size(), 1u) << "reaped, but stays for one more pass";
  EXPECT_EQ(ProcessState(pid), 0);
  reaper->Run();
  EXPECT_EQ(ShellChildList().size(), 0u);
  EXPECT_EQ(ShellReaper(), nullptr);
}

TEST(ShellCommand, ARunningChildStaysListedUntilItEnds) {
  RunShellCommand(string("sleep 0.2"), false);
  ShellBackgroundTask* reaper = ShellReaper();
  ASSERT_NE(reaper, nullptr);
  int32_t pid = ShellChildList()[0];
  reaper->Run();
  EXPECT_EQ(ShellChildList().size(), 1u);
  ASSERT_TRUE(AwaitZombie(pid));
  reaper->Run();
  EXPECT_EQ(ShellReaper(), nullptr);
  EXPECT_EQ(ProcessState(pid), 0);
}

}  // namespace shell_command_test
