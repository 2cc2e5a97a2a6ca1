// File-system items of POSIX paths: each operation is one POSIX call, a program
// run by argument vector (never a shell), or a service of the run time.
#include "files/posix/FolderItemImpUnix.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <vector>

#include "files/types/FileTypes.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/app/RuntimeGlobals.h"
#include "runtime/image/ExecutablePath.h"
#include "runtime/support/ChildProcess.h"
#include "runtime/system/ShowURL.h"

namespace {

constexpr char kSource[] = "../Common/Linux/FolderItemImpUnix";
constexpr size_t kWorkingDirectorySize = 4096;
constexpr size_t kLinkBufferSize = 1024;
// The longest link target read: far past any the system makes (PATH_MAX).
constexpr size_t kMaxLinkTarget = size_t(1) << 20;
// Bytes that mean something to the shell somewhere in a word.
constexpr char kShellSpecialBytes[] = " \t'\"\\()&|;<>$`*?[]#~=%{}!^,";

std::string Bytes(const string& s) {
  string utf8 = s.GetUTF8String();
  return std::string(utf8.CString(), size_t(utf8.Length()));
}

string Text(std::string_view bytes) {
  return bytes.empty() ? string() : string(bytes.data(), uint32_t(bytes.size()), kEncodingUTF8);
}

bool EndsWithSlash(std::string_view path) { return !path.empty() && path.back() == '/'; }

bool IsDiskItem(const FolderItemImp* item) { return dynamic_cast<const FolderItemImpUnix*>(item) != nullptr; }

// rename that never replaces an existing entry (EEXIST instead). A file system
// without the flag gets a check first.
bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  struct stat st;
  if (lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return rename(from.c_str(), to.c_str()) == 0;
}

// The length of the last component: the text after the last "/" before the final byte.
size_t NameLength(std::string_view path) {
  if (path == "/") return 1;
  size_t end = EndsWithSlash(path) ? path.size() - 1 : path.size();
  if (end == 0) return 0;
  size_t slash = path.rfind('/', end - 1);
  return slash == std::string_view::npos ? 0 : end - slash - 1;
}

std::string WorkingDirectory() {
  char buffer[kWorkingDirectorySize];
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

// The program's path and its folder, worked out once.
struct ApplicationPaths {
  bool programKnown = false;
  std::string program;
  bool folderKnown = false;
  std::string folder;
};
ApplicationPaths gApplicationPaths;

std::string StartedAs() {
  if (const char* name = InvokedProgramName()) return name;
  char** argv = gRuntimeGlobals.argumentVector;
  return argv && argv[0] ? argv[0] : "";
}

// A path relative to the working directory, walked component by component.
std::string WalkFromWorkingDirectory(const std::string& relative) {
  std::string cwd = WorkingDirectory();
  if (cwd.empty()) return std::string();
  std::unique_ptr<FolderItemImp> item(new FolderItemImpUnix(Text(cwd)));
  size_t start = 0;
  while (item && start <= relative.size()) {
    size_t slash = relative.find('/', start);
    if (slash == std::string::npos) slash = relative.size();
    std::string part = relative.substr(start, slash - start);
    item.reset(item->Child(Text(part), 0));
    start = slash + 1;
  }
  return item ? Bytes(item->AbsolutePath()) : std::string();
}

const std::string& ProgramPath() {
  if (!gApplicationPaths.programKnown) {
    gApplicationPaths.programKnown = true;
    std::string name = StartedAs();
    // A bare name was found on PATH, as start-up found the executable.
    if (!name.empty() && name.find('/') == std::string::npos) name = ChildProcess::FindProgram(name);
    gApplicationPaths.program = name.empty() || name[0] == '/' ? name : WalkFromWorkingDirectory(name);
  }
  return gApplicationPaths.program;
}

const char* FolderPath(int32_t code) {
  switch (code) {
    case kFolderTemporary: return "/tmp";
    case kFolderEtc: return "/etc";
    case kFolderBin: return "/bin";
    case kFolderUsrBin: return "/usr/bin";
    case kFolderSbin: return "/sbin";
    case kFolderUsrSbin: return "/usr/sbin";
    case kFolderVar: return "/var";
    case kFolderVarLog: return "/var/log";
    case kFolderHomes: return "/home";
    case kFolderMnt: return "/mnt";
    case kFolderLib: return "/lib";
    case kFolderUsrLib: return "/usr/lib";
    default: return nullptr;
  }
}

// Calls visit(name) for each entry of the folder other than "." and "..", in the
// order the system lists them, until visit answers false. False when the folder
// cannot be opened.
template <typename Visit>
bool ForEachEntry(const char* folder, Visit visit) {
  DIR* dir = opendir(folder);
  if (!dir) return false;
  while (dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    if (!visit(name)) break;
  }
  closedir(dir);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and the program's own path

// An item and a path of up to ItemPathBytes::kInlineBytes take one block of 64
// bytes on i386 (60 asked for, with the allocator's word of size).
static_assert(sizeof(void*) != 4 || sizeof(FolderItemImpUnix) <= 60, "an item outgrows its block");

FolderItemImpUnix::FolderItemImpUnix(const string& path, bool* parentMissing)
    : FolderItemImpUnix(Processed(), Bytes(path), parentMissing) {}

FolderItemImpUnix::FolderItemImpUnix(Processed, std::string_view p, bool* parentMissing) {
  if (p.empty() || p[0] != '/') {
    std::string folder = Bytes(GetApplicationPath(true));
    if (EndsWithSlash(folder)) folder.pop_back();
    mPath = folder + "/" + std::string(p);
  } else {
    mPath = p;
  }
  struct stat st;
  if (!EndsWithSlash(mPath) && stat(mPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) mPath += '/';
  if (parentMissing) {
    std::unique_ptr<FolderItemImp> parent(Parent());
    if (parent && !parent->Exists()) *parentMissing = true;
  }
}

FolderItemImp* NewItemForPath(const string& path) { return new FolderItemImpUnix(path); }

FolderItemImp* NewItemForPathBytes(std::string_view path) {
  return new FolderItemImpUnix(FolderItemImpUnix::Processed(), path, nullptr);
}

FolderItemImp* NewExecutableFileImp() {
  return new FolderItemImpUnix(FolderItemImpUnix::Unprocessed(), Bytes(GetApplicationPath(false)));
}

string GetApplicationPath(bool folder) {
  const std::string& program = ProgramPath();
  if (!folder) return Text(program);
  if (!gApplicationPaths.folderKnown) {
    gApplicationPaths.folderKnown = true;
    FolderItemImpUnix item(Text(program));
    if (item.IsDirectory()) {
      gApplicationPaths.folder = item.Path();
    } else {
      std::unique_ptr<FolderItemImp> parent(item.Parent());
      if (parent) gApplicationPaths.folder = Bytes(parent->AbsolutePath());
    }
  }
  return Text(gApplicationPaths.folder);
}

void ForgetApplicationPath() { gApplicationPaths = ApplicationPaths(); }

// ---------------------------------------------------------------------------
// Identity and names

FolderItemImp* FolderItemImpUnix::Assign(const FolderItemImp& other) {
  if (other.IsVirtual()) {
    ReportFailedAssertion(kSource, 378, "not other.IsVirtual()");
    return this;
  }
  mPath = Bytes(other.AbsolutePath());
  return this;
}

string FolderItemImpUnix::AbsolutePath() const { return Text(mPath); }

FolderItemImp* FolderItemImpUnix::Clone() const { return new FolderItemImpUnix(Unprocessed(), mPath); }

bool FolderItemImpUnix::StatPath(struct stat* st) { return stat(mPath.c_str(), st) == 0 || KeepError(); }

bool FolderItemImpUnix::KeepError() {
  mLastError = errno;
  return false;
}

bool FolderItemImpUnix::Exists() { return access(mPath.c_str(), F_OK) == 0 || KeepError(); }

std::string FolderItemImpUnix::EntryPath() const {
  return EndsWithSlash(mPath) && mPath.size() > 1 ? mPath.substr(0, mPath.size() - 1) : mPath.String();
}

bool FolderItemImpUnix::IsAlias() {
  struct stat st;
  return (lstat(EntryPath().c_str(), &st) == 0 || KeepError()) && S_ISLNK(st.st_mode);
}

bool FolderItemImpUnix::IsDirectory() {
  struct stat st;
  return StatPath(&st) && S_ISDIR(st.st_mode);
}

string FolderItemImpUnix::Name() const {
  if (mPath == "/") return string("/");
  size_t length = NameLength(mPath);
  size_t end = EndsWithSlash(mPath) ? mPath.size() - 1 : mPath.size();
  return Text(mPath.substr(end - length, length));
}

std::string FolderItemImpUnix::PathWithoutName() const {
  size_t cut = NameLength(mPath) + (EndsWithSlash(mPath) ? 1 : 0);
  return mPath.substr(0, mPath.size() - cut);
}

bool FolderItemImpUnix::SetName(const string& name) {
  // A name names an entry of the item's folder: it never moves the item elsewhere,
  // and holds no zero byte, which would end the path at another entry.
  std::string bytes = Bytes(name);
  if (bytes.find_first_of(std::string("/\0", 2)) != std::string::npos) {
    mLastError = EINVAL;
    return false;
  }
  std::string renamed = PathWithoutName() + bytes;
  if (Exists() && !RenameWithoutReplacing(EntryPath(), renamed)) return KeepError();
  mPath = renamed;
  return true;
}

bool FolderItemImpUnix::Visible() {
  string name = Name();
  return !(name.Length() > 0 && name.CString()[0] == '.');
}

bool FolderItemImpUnix::SetVisible(bool visible) {
  if (Visible() == visible) return true;
  std::string name = Bytes(Name());
  return SetName(Text(visible ? name.substr(1) : "." + name));
}

string FolderItemImpUnix::Type() { return FileTypeForName(AbsolutePath()); }

std::string ShellWord(const std::string& path) {
  std::string word;
  for (char c : path) {
    if (c == '\n') {
      // A backslash would join the lines; quoted, the line feed stays itself.
      word += "'\n'";
      continue;
    }
    if (c != 0 && strchr(kShellSpecialBytes, c)) word += '\\';
    word += c;
  }
  return word;
}

string FolderItemImpUnix::ShellPath() { return Text(ShellWord(mPath.String())); }

// ---------------------------------------------------------------------------
// Permissions and owners

int32_t FolderItemImpUnix::Permissions() {
  struct stat st;
  return stat(mPath.c_str(), &st) == 0 ? int32_t(st.st_mode & 0xFFF) : 0;
}

bool FolderItemImpUnix::SetPermissions(int32_t mode) {
  return chmod(mPath.c_str(), mode_t(mode & 0xFFFF)) == 0 || KeepError();
}

bool FolderItemImpUnix::SetOwner(const string& user) {
  struct passwd* pw = getpwnam(Bytes(user).c_str());
  if (!pw) return false;
  return chown(mPath.c_str(), pw->pw_uid, gid_t(-1)) == 0 || KeepError();
}

string FolderItemImpUnix::Owner() {
  struct stat st;
  if (stat(mPath.c_str(), &st) != 0) return string();
  struct passwd* pw = getpwuid(st.st_uid);
  return pw ? Text(pw->pw_name) : string();
}

bool FolderItemImpUnix::SetGroup(const string& group) {
  struct group* gr = getgrnam(Bytes(group).c_str());
  if (!gr) return false;
  return chown(mPath.c_str(), uid_t(-1), gr->gr_gid) == 0 || KeepError();
}

string FolderItemImpUnix::Group() {
  struct stat st;
  if (stat(mPath.c_str(), &st) != 0) return string();
  struct group* gr = getgrgid(st.st_gid);
  return gr ? Text(gr->gr_name) : string();
}

bool FolderItemImpUnix::IsReadable() { return access(mPath.c_str(), R_OK) == 0 || FolderItemImp::IsReadable(); }

bool FolderItemImpUnix::IsWriteable() { return access(mPath.c_str(), W_OK) == 0 || FolderItemImp::IsWriteable(); }

// ---------------------------------------------------------------------------
// Dates and length

// Dates count seconds of local time from 1904-01-01; a file time converts with
// the offset from UTC in force at that instant, not at the time of asking.
constexpr double kUnixEpochSince1904 = 2082844800.0;

double FileTimeToTotalSeconds(time_t t) {
  struct tm local;
  double offset = localtime_r(&t, &local) ? double(local.tm_gmtoff) : 0;
  return double(t) + offset + kUnixEpochSince1904;
}

time_t TotalSecondsToFileTime(double seconds) {
  // The local time's fields, read as if it were UTC, and made a file time by
  // the local rules (an hour that a change skips or repeats as mktime takes it).
  // Totals past what a file time holds take the nearest end, and no number the
  // least: the least time is a power of two, exact as a double, and its
  // negation is the first whole number past the most.
  double wall = std::trunc(seconds - kUnixEpochSince1904);
  constexpr double kLeast = double(std::numeric_limits<time_t>::min());
  if (!(wall >= kLeast)) return std::numeric_limits<time_t>::min();
  if (!(wall < -kLeast)) return std::numeric_limits<time_t>::max();
  time_t asUtc = time_t(wall);
  struct tm fields;
  if (!gmtime_r(&asUtc, &fields)) return asUtc;
  fields.tm_isdst = -1;
  time_t t = mktime(&fields);
  return t == time_t(-1) ? asUtc : t;
}

double FolderItemImpUnix::CreationDate() {
  struct stat st;
  return StatPath(&st) ? FileTimeToTotalSeconds(st.st_ctime) : 0;
}

double FolderItemImpUnix::ModificationDate() {
  struct stat st;
  return StatPath(&st) ? FileTimeToTotalSeconds(st.st_mtime) : 0;
}

bool FolderItemImpUnix::SetModificationDate(double seconds) {
  struct stat st;
  if (!StatPath(&st)) return false;
  struct utimbuf times = {st.st_atime, TotalSecondsToFileTime(seconds)};
  return utime(mPath.c_str(), &times) == 0 || KeepError();
}

uint64_t FolderItemImpUnix::Length() {
  struct stat st;
  return StatPath(&st) ? uint64_t(st.st_size) : 0;
}

bool FolderItemImpUnix::SetLength(uint64_t length) {
  if (length <= uint64_t(INT64_MAX) && truncate(mPath.c_str(), off_t(length)) == 0) return true;
  mLastError = length > uint64_t(INT64_MAX) ? EFBIG : errno;
  return false;
}

// ---------------------------------------------------------------------------
// Relatives

FolderItemImp* FolderItemImpUnix::Parent() {
  if (mPath == "/") return nullptr;
  return new FolderItemImpUnix(Text(PathWithoutName()));
}

FolderItemImp* FolderItemImpUnix::FindFolder(int32_t code) {
  std::string path;
  if (code == kFolderHome || code == kFolderUserHome) {
    const char* home = getenv("HOME");
    if (!home) return nullptr;
    path = home;
  } else if (code == kFolderWorking) {
    path = WorkingDirectory();
    if (path.empty()) return nullptr;
  } else if (const char* fixed = FolderPath(code)) {
    path = fixed;
  } else {
    return nullptr;
  }
  return new FolderItemImpUnix(Text(path));
}

int32_t FolderItemImpUnix::Count() {
  int32_t count = 0;
  ForEachEntry(mPath.c_str(), [&](const char*) {
    ++count;
    return true;
  });
  return count;
}

FolderItemImp* FolderItemImpUnix::Item(int32_t index, int32_t flags) {
  if (index < 0) return nullptr;
  // The folder is listed anew on each call, up to the entry asked for.
  std::string path;
  int32_t at = 0;
  ForEachEntry(mPath.c_str(), [&](const char* name) {
    if (at++ < index) return true;
    path = mPath.String() + name;
    return false;
  });
  if (path.empty()) return nullptr;
  FolderItemImp* item = new FolderItemImpUnix(Text(path));
  if (flags != 0) {
    if (FolderItemImp* resolved = item->ResolveAlias(flags)) {
      delete item;
      item = resolved;
    }
  }
  return item;
}

FolderItemImp* FolderItemImpUnix::Child(const string& name, int32_t) {
  if (!IsDirectory() || !Exists()) return nullptr;
  std::string n = Bytes(name);
  // A zero byte ends a path: the name would stand for the one before it.
  if (n.find('\0') != std::string::npos) return nullptr;
  if (n == ".") return Clone();
  if (n == "..") return Parent();
  return new FolderItemImpUnix(Text(mPath.String() + n));
}

FolderItemImp* FolderItemImpUnix::ResolveAlias(int32_t) {
  if (!IsAlias()) return nullptr;
  // The whole target, however long: a buffer the target fills may have cut it.
  std::string target(kLinkBufferSize, '\0');
  for (;;) {
    ssize_t length = readlink(EntryPath().c_str(), &target[0], target.size());
    if (length < 0) {
      KeepError();
      return nullptr;
    }
    if (size_t(length) < target.size()) {
      target.resize(size_t(length));
      break;
    }
    if (target.size() >= kMaxLinkTarget) {
      mLastError = ENAMETOOLONG;
      return nullptr;
    }
    target.resize(target.size() * 2);
  }
  // A target is a path: a zero byte cannot be in one.
  std::string resolved = !target.empty() && target[0] == '/' ? target : PathWithoutName() + target;
  return new FolderItemImpUnix(Text(resolved));
}

// ---------------------------------------------------------------------------
// Creating, deleting, copying and launching

bool FolderItemImpUnix::CreateAsFolder() {
  bool made = mkdir(mPath.c_str(), 0777) == 0;
  if (!made) mLastError = errno;
  if (!EndsWithSlash(mPath)) mPath += '/';
  return made;
}

bool FolderItemImpUnix::Delete() {
  // A link goes as a link, whatever it points to.
  if (IsAlias()) return unlink(EntryPath().c_str()) == 0 || KeepError();
  int result = IsDirectory() ? rmdir(mPath.c_str()) : remove(mPath.c_str());
  return result == 0 || KeepError();
}

bool FolderItemImpUnix::RunFileCommand(const char* program, const char* option, const FolderItemImp* destination) {
  std::vector<std::string> arguments = {program};
  if (option) arguments.emplace_back(option);
  arguments.push_back(mPath.String());
  if (destination) arguments.push_back(Bytes(destination->AbsolutePath()));
  int status = 0;
  int error = 0;
  if (!ChildProcess::Run(arguments, &status, &error)) {
    mLastError = error;
    return false;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  // The program ran and failed; its reason is on its standard error, not in errno.
  mLastError = EIO;
  return false;
}

bool FolderItemImpUnix::CopyFileTo(FolderItemImp* destination) {
  if (!destination) {
    ReportFailedAssertion(kSource, 597, "destination");
    return false;
  }
  // cp reaches only items of the disk; any other destination (an item inside a
  // volume, whose path means nothing to the disk) gets the stream copy.
  if (!IsDiskItem(destination)) return FolderItemImp::CopyFileTo(destination);
  return RunFileCommand("cp", nullptr, destination);
}

bool FolderItemImpUnix::MoveFileTo(FolderItemImp* destination) {
  if (!destination) {
    ReportFailedAssertion(kSource, 1726, "destination");
    return false;
  }
  // The source is deleted only after the stream copy succeeded.
  if (!IsDiskItem(destination)) return FolderItemImp::MoveFileTo(destination);
  return RunFileCommand("mv", "-f", destination);
}

void FolderItemImpUnix::MakeExecutable() {
  std::vector<std::string> arguments = {"chmod", "+x", mPath.String()};
  int status = 0;
  int error = 0;
  ChildProcess::Run(arguments, &status, &error);
}

bool FolderItemImpUnix::Launch(const string& parameters, bool) {
  struct stat st;
  if (stat(mPath.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || (st.st_mode & 0111) == 0)) {
    // No opener that started is a failure, as for a program that cannot start.
    int32_t error = ShowURLCore(AbsolutePath(), parameters);
    if (error == 0) return true;
    mLastError = error;
    return false;
  }
  std::vector<std::string> arguments = {mPath.String()};
  if (!parameters.IsEmpty()) arguments.push_back(Bytes(parameters));
  int error = 0;
  if (ChildProcess::Start(arguments, ChildProcess::Output::kInherit, &error)) return true;
  mLastError = error;
  return false;
}
