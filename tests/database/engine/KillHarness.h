// The pieces of the killed-process tests: a forked child that runs transactions
// and writes each committed transaction's number to a pipe once Commit returned,
// the folder in memory they run in, and how long one transaction takes here.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

#include "database/engine/DatabaseTestSupport.h"

namespace kill_harness {

// The child's body: runs transactions from firstTx on, reporting to reportFd,
// until killed. It never returns.
using ChildBody = std::function<void(const std::string& path, long firstTx, uint32_t seed, int reportFd)>;

// Starts a child on path; answers its pid and the read end of its reports once
// it has opened the database (its first report, 0), or -1.
inline pid_t StartChild(const ChildBody& body, const std::string& path, long firstTx, uint32_t seed, int& reports) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    body(path, firstTx, seed, fds[1]);
    _exit(2);
  }
  close(fds[1]);
  reports = fds[0];
  pollfd ready{fds[0], POLLIN, 0};
  long tx = -1;
  if (child < 0 || poll(&ready, 1, 30000) != 1 || read(fds[0], &tx, sizeof tx) != sizeof tx || tx != 0) {
    if (child > 0) kill(child, SIGKILL);
    return -1;
  }
  return child;
}

// How long a transaction takes here (a loaded machine, the emulator): a child's
// first commits are timed on the database at path, made fresh by the caller.
inline double MicrosecondsPerCommit(const ChildBody& body, const std::string& path) {
  int reports = -1;
  pid_t child = StartChild(body, path, 1, 1, reports);
  if (child < 0) return 0;
  auto start = std::chrono::steady_clock::now();
  long tx;
  int commits = 0;
  pollfd more{reports, POLLIN, 0};
  double first = 0;
  while (commits < 8 && poll(&more, 1, 30000) == 1 && read(reports, &tx, sizeof tx) == sizeof tx) {
    if (++commits == 1) first = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  }
  double micros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(reports);
  // The first commit of a run counts most: a run is killed within a few.
  return commits ? std::max(first, micros / commits) : 0;
}

// Waits for the child's next count reports, handing each to report: a run
// killed only after so many commits makes as much progress on a loaded machine
// as on an idle one, where a delay measured before the load came may end before
// the first commit. False when the child stops reporting (30 s) or has ended.
template <typename Report>
bool AwaitReports(int reports, int count, Report report) {
  pollfd more{reports, POLLIN, 0};
  long tx;
  for (int i = 0; i < count; ++i) {
    if (poll(&more, 1, 30000) != 1 || read(reports, &tx, sizeof tx) != sizeof tx) return false;
    report(tx);
  }
  return true;
}

// Kills the child and collects the transactions it reported; false when it had
// stopped by itself.
template <typename Report>
bool KillAndCollect(pid_t child, int reports, Report report) {
  kill(child, SIGKILL);
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFSIGNALED(status)) {
    close(reports);
    return false;
  }
  long tx;
  while (read(reports, &tx, sizeof tx) == sizeof tx) report(tx);
  close(reports);
  return true;
}

// A killed process loses nothing the kernel holds, so syncs add nothing here but
// time: the files go to memory (/dev/shm) where the machine has it.
class KilledProcessFolderTest : public database_test_support::DatabaseFolderTest {
 protected:
  void SetUp() override {
    char pattern[] = "/dev/shm/vq-database-kill-XXXXXX";
    if (mkdtemp(pattern)) m_folder = pattern;
    else DatabaseFolderTest::SetUp();
  }
};

}  // namespace kill_harness
