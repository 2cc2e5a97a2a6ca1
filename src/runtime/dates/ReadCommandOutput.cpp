// Running a shell command and keeping the first line it prints.
#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "runtime/dates/DateImp.h"
#include "runtime/strings/TextEncodingUtil.h"

extern char** environ;

// The child puts standard output and error on one pipe and runs the command
// under /bin/sh; the parent reads to the end of the pipe, then collects the
// child, so that no finished child is left behind.
string ReadCommandOutput(const char* command) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  char sh[] = "sh", dashC[] = "-c";
  char* argv[] = {sh, dashC, const_cast<char*>(command), nullptr};
  // The host ignores SIGXFSZ (host/main.cpp); the shell gets the default.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t child = -1;
  int failed = posix_spawn(&child, "/bin/sh", &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string text;
  if (failed == 0) {
    char chunk[512];
    ssize_t n;
    while ((n = read(fds[0], chunk, sizeof chunk)) != 0) {
      if (n < 0) {
        if (errno == EINTR) continue;
        break;
      }
      text.append(chunk, size_t(n));
    }
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  close(fds[0]);
  size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.resize(end);
  return string(text.data(), uint32_t(text.size()), GetSystemEncoding());
}
