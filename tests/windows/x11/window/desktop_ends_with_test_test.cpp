// The desktop a test starts ends with it: a test process killed before it
// stops its X server and window manager (a sanitizer's abort) leaves nothing
// holding its output, which CTest reads to the end before it moves on.
#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "support/Desktop.h"

namespace {

TEST(DesktopEndsWithTest, AKilledTestLeavesNothingHoldingItsOutput) {
  int output[2];
  ASSERT_EQ(0, pipe(output));
  pid_t test = fork();
  ASSERT_GE(test, 0);
  if (test == 0) {
    // A test of its own process group (so that whatever it leaves can be
    // ended below) writing to the pipe, as a test writes to CTest's.
    setpgid(0, 0);
    dup2(output[1], 1);
    dup2(output[1], 2);
    close(output[0]);
    close(output[1]);
    // A screen size no shared desktop has: a server of the test's own.
    Desktop desktop;
    if (!desktop.Start("800x600x24")) _exit(3);
    if (write(1, "started\n", 8) != 8) _exit(4);
    kill(getpid(), SIGKILL);
    _exit(5);
  }
  close(output[1]);
  std::string text;
  bool ended = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!ended && std::chrono::steady_clock::now() < deadline) {
    pollfd p = {output[0], POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    char buffer[256];
    ssize_t n = read(output[0], buffer, sizeof buffer);
    if (n > 0) text.append(buffer, size_t(n));
    ended = n == 0;
  }
  close(output[0]);
  int status = 0;
  ASSERT_EQ(test, waitpid(test, &status, 0));
  EXPECT_TRUE(WIFSIGNALED(status)) << "the desktop did not start: " << text;
  EXPECT_NE(std::string::npos, text.find("started\n")) << text;
  // Whatever the killed test left is ended now, however the test went.
  kill(-test, SIGKILL);
  EXPECT_TRUE(ended) << "the output stayed open after the test died";
}

}  // namespace
