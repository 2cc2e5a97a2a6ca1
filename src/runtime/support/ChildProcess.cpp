// Child processes started by argument vector. Everything the child needs (the
// program's path, both argument arrays) is prepared before the fork, so the child
// calls only async-signal-safe functions. A close-on-exec pipe carries the errno of
// a failed exec back to the parent; it closes without a word when exec succeeds.
#include "runtime/support/ChildProcess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace ChildProcess {

namespace {

constexpr char kDefaultPath[] = "/bin:/usr/bin";
constexpr char kShell[] = "/bin/sh";
constexpr size_t kReadPiece = 512;

// The program and its argument arrays, ready for exec.
struct Prepared {
  std::string path;
  std::vector<std::string> arguments;
  std::vector<char*> argv;       // arguments, argv[0] as given
  std::vector<char*> shellArgv;  // "sh", path, arguments[1...]: how execvp runs a file without "#!"

  bool Prepare(const std::vector<std::string>& given, int* error) {
    if (given.empty() || given[0].empty()) {
      *error = ENOENT;
      return false;
    }
    path = FindProgram(given[0]);
    if (path.empty()) {
      *error = ENOENT;
      return false;
    }
    arguments = given;
    for (std::string& a : arguments) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    shellArgv.push_back(const_cast<char*>("sh"));
    shellArgv.push_back(&path[0]);
    for (size_t i = 1; i < arguments.size(); ++i) shellArgv.push_back(&arguments[i][0]);
    shellArgv.push_back(nullptr);
    return true;
  }
};

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A close-on-exec pipe whose descriptors lie above the standard three, so that the
// child's dup2 onto 0 to 2 cannot hit them.
bool MakePipe(int fds[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  for (int i = 0; i < 2; ++i) {
    if (fds[i] > 2) continue;
    int moved = fcntl(fds[i], F_DUPFD_CLOEXEC, 3);
    close(fds[i]);
    fds[i] = moved;
  }
  if (fds[0] >= 0 && fds[1] >= 0) return true;
  if (fds[0] >= 0) close(fds[0]);
  if (fds[1] >= 0) close(fds[1]);
  return false;
}

void CloseRange(int first, int last) {
  if (first > last) return;
  if (close_range(unsigned(first), unsigned(last), 0) == 0) return;
  for (int fd = first; fd <= last; ++fd) close(fd);
}

// In the child: output goes to outputFd (kept when negative), every descriptor
// from 3 up except errorFd is closed, and the program replaces the child. On
// failure the errno goes down errorFd.
[[noreturn]] void ExecChild(const Prepared& p, int outputFd, int errorFd, int maxDescriptors) {
  if (outputFd >= 0) {
    dup2(outputFd, STDOUT_FILENO);
    dup2(STDOUT_FILENO, STDERR_FILENO);
  }
  CloseRange(3, errorFd - 1);
  CloseRange(errorFd + 1, maxDescriptors - 1);
  // The host ignores SIGXFSZ (host/main.cpp); a program it starts gets the default.
  signal(SIGXFSZ, SIG_DFL);
  execv(p.path.c_str(), p.argv.data());
  if (errno == ENOEXEC) execv(kShell, p.shellArgv.data());
  int error = errno ? errno : ENOEXEC;
  ssize_t ignored = write(errorFd, &error, sizeof error);
  (void)ignored;
  _exit(127);
}

void Reap(pid_t pid, int* status) {
  int ignored;
  while (waitpid(pid, status ? status : &ignored, 0) < 0 && errno == EINTR) {
  }
}

// Reads the exec error from the pipe (to its end) and closes it; 0 when exec succeeded.
int ReadExecError(int fd) {
  int error = 0;
  size_t got = 0;
  auto* bytes = reinterpret_cast<char*>(&error);
  while (got < sizeof error) {
    ssize_t n = read(fd, bytes + got, sizeof error - got);
    if (n > 0) {
      got += size_t(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  close(fd);
  return got == sizeof error ? (error ? error : ENOEXEC) : 0;
}

int MaxDescriptors() {
  long max = sysconf(_SC_OPEN_MAX);
  return max > 0 && max < 1 << 20 ? int(max) : 1 << 20;
}

// Forks a child that execs the program with output to outputFd; answers the pid,
// or -1 with *error set. errorPipe receives the pipe's read end.
pid_t Spawn(const Prepared& p, int outputFd, bool detached, int* errorRead, int* error) {
  int errorPipe[2];
  if (!MakePipe(errorPipe)) {
    *error = errno ? errno : EMFILE;
    return -1;
  }
  int maxDescriptors = MaxDescriptors();
  pid_t pid = fork();
  if (pid == 0) {
    close(errorPipe[0]);
    if (!detached) ExecChild(p, outputFd, errorPipe[1], maxDescriptors);
    pid_t grandchild = _Fork();
    if (grandchild == 0) ExecChild(p, outputFd, errorPipe[1], maxDescriptors);
    if (grandchild < 0) {
      int e = errno;
      ssize_t ignored = write(errorPipe[1], &e, sizeof e);
      (void)ignored;
    }
    _exit(0);
  }
  close(errorPipe[1]);
  if (pid < 0) {
    *error = errno ? errno : EAGAIN;
    close(errorPipe[0]);
    return -1;
  }
  *errorRead = errorPipe[0];
  return pid;
}

}  // namespace

std::string FindProgram(const std::string& name) {
  if (name.empty()) return std::string();
  if (name.find('/') != std::string::npos) return name;
  const char* variable = getenv("PATH");
  std::string folders = variable ? variable : kDefaultPath;
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string folder = folders.substr(start, end - start);
    std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
    start = end + 1;
  }
  return std::string();
}

bool Run(const std::vector<std::string>& arguments, int* status, int* error) {
  Prepared p;
  if (!p.Prepare(arguments, error)) return false;
  int errorRead = -1;
  pid_t pid = Spawn(p, -1, false, &errorRead, error);
  if (pid < 0) return false;
  int execError = ReadExecError(errorRead);
  Reap(pid, status);
  if (execError) *error = execError;
  return execError == 0;
}

bool RunCollectingOutput(const std::vector<std::string>& arguments, std::string* output, int* error) {
  Prepared p;
  if (!p.Prepare(arguments, error)) return false;
  int outputPipe[2];
  if (!MakePipe(outputPipe)) {
    *error = errno ? errno : EMFILE;
    return false;
  }
  int errorRead = -1;
  pid_t pid = Spawn(p, outputPipe[1], false, &errorRead, error);
  close(outputPipe[1]);
  if (pid < 0) {
    close(outputPipe[0]);
    return false;
  }
  char piece[kReadPiece];
  for (;;) {
    ssize_t n = read(outputPipe[0], piece, sizeof piece);
    if (n > 0) {
      output->append(piece, size_t(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  close(outputPipe[0]);
  int execError = ReadExecError(errorRead);
  Reap(pid, nullptr);
  if (execError) *error = execError;
  return execError == 0;
}

bool Start(const std::vector<std::string>& arguments, Output output, int* error) {
  Prepared p;
  if (!p.Prepare(arguments, error)) return false;
  int devNull = -1;
  if (output == Output::kDiscard) {
    devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull >= 0 && devNull <= 2) {
      int moved = fcntl(devNull, F_DUPFD_CLOEXEC, 3);
      close(devNull);
      devNull = moved;
    }
  }
  int errorRead = -1;
  pid_t pid = Spawn(p, devNull, true, &errorRead, error);
  if (devNull >= 0) close(devNull);
  if (pid < 0) return false;
  Reap(pid, nullptr);
  int execError = ReadExecError(errorRead);
  if (execError) *error = execError;
  return execError == 0;
}

}  // namespace ChildProcess
