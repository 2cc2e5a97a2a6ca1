// The Mutex class: a CriticalSection whose owner also holds an exclusive lock
// on a file in the temporary folder, so that it excludes other processes too.
#include <cstring>

#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/strings/RuntimeStringFoundation.h"
#include "runtime/threads/CriticalSectionCore.h"
#include "runtime/threads/LockFile.h"
#include "runtime/threads/RuntimeThread.h"

namespace {

// Combines two locks: the section decides between the threads of this process, the file lock
// between processes. A thread checks the section first, then takes the file lock, and takes the
// section last. The file lock stays open while the section is handed from thread to thread, and
// LeaveSection closes it through the released callback when no waiter is left. The constructor
// chooses the path of the lock file, and the finalizer removes that file.
constexpr const char* kSource = "../Common/ClassLib/RuntimeThread";
constexpr const char* kTemporaryFolder = "/tmp/";
// How often a thread waiting for another process's lock tries again.
constexpr uint32_t kOtherProcessPollMs = 10;

MutexObject* AsMutex(RuntimeObject* o) { return reinterpret_cast<MutexObject*>(o); }

// A name that is one entry of the temporary folder.
bool IsPlainName(const string& name) {
  const char* text = name.CString();
  // A length that differs from strlen means a NUL inside the name, which would cut the path short.
  // A name such as "a/b" would lead out of the folder itself.
  if (strlen(text) != size_t(name.Length()) || strchr(text, '/')) return false;
  return strcmp(text, ".") != 0 && strcmp(text, "..") != 0;
}

// Takes the file lock; a Mutex without a lock file excludes only this process's threads.
bool TakeFileLock(MutexObject* m) {
  // The held lock is kept: flock belongs to the open file, so opening the path again and locking
  // it would conflict with the lock already held here.
  if (m->lockFile) return true;
  if (!m->lockPath) return true;
  m->lockFile = LockFile::TryTake(stringStorage::CString(m->lockPath));
  return m->lockFile != nullptr;
}

void ReleaseFileLock(CriticalSectionObject* c) {
  // The cast holds because the section is the first member of MutexObject.
  MutexObject* m = reinterpret_cast<MutexObject*>(c);
  // Deleting the LockFile closes its descriptor, which gives up the flock; with no lock file this
  // does nothing.
  delete m->lockFile;
  m->lockFile = nullptr;
}

}  // namespace

extern "C" {

void MutexInitializer(RuntimeObject* mutex) noexcept { CriticalSectionInitializer(mutex); }

void MutexFinalizer(RuntimeObject* mutex) noexcept {
  MutexObject* m = AsMutex(mutex);
  // The name is removed while the lock is still held, and before the path string is released. A
  // process that had already opened the old file then finds in TryTake that the name no longer
  // leads to it. Without a lock of its own, this Mutex deletes the file only if nobody else holds
  // it.
  if (m->lockPath) {
    const char* path = stringStorage::CString(m->lockPath);
    if (m->lockFile) m->lockFile->DeleteFile(path);
    else LockFile::DeleteIfFree(path);
  }
  ReleaseFileLock(&m->section);
  RuntimeUnlockString(m->lockPath);
  m->lockPath = nullptr;
  CriticalSectionFinalizer(mutex);
}

void MutexContructor(RuntimeObject* mutex, stringStorage* name) noexcept {
  if (!mutex) return RaiseNilObjectException();
  MutexObject* m = AsMutex(mutex);
  string path;
  if (stringStorage::Length(name) == 0) {
    char unique[32];
    if (!LockFile::CreateUnique(unique)) {
      ReportFailedAssertion(kSource, 2781, "tempFolder");
      // This return leaves lockPath as it was; while that is null, TakeFileLock succeeds without a
      // file.
      return;
    }
    path = string(unique);
  } else {
    string plain = string(name).GetUTF8String();
    if (!IsPlainName(plain)) {
      RaiseNewExceptionWithMessage(GetIllegalLockingExceptionDefinition(),
                                   string("The name of a Mutex must be a file name without \"/\"."), 0);
      return;
    }
    path = string(kTemporaryFolder) + plain;
    if (!LockFile::Create(path.CString())) {
      ReportFailedAssertion(kSource, 2791, "mutex->mLockFile");
      return;
    }
  }
  RuntimeUnlockString(m->lockPath);
  m->lockPath = path.ExtractStringStorage();
}

void MutexLock(RuntimeObject* mutex) noexcept {
  if (!mutex) return RaiseNilObjectException();
  MutexObject* m = AsMutex(mutex);
  CriticalSectionObject* c = &m->section;
  // The owner only deepens its nesting; the file lock was taken with the first entry.
  if (IsOwnedBy(c, GetCurrentThreadImp()) && c->count > 0) {
    ++c->count;
    return;
  }
  // Each pass asks about the section again, because another thread of this process may have taken
  // the Mutex during the sleep; then this thread queues instead of polling the file.
  for (;;) {
    if (OwnedByOtherThread(c)) {
      WaitForLock(mutex, c->waiters);  // handed over with the file lock
      return;
    }
    if (TakeFileLock(m)) {
      TakeSection(c);
      return;
    }
    // Another process holds it: try again shortly, letting the other threads run.
    if (SleepThread(GetCurrentThreadImp(), kOtherProcessPollMs, false) != kYieldNormal) return;
  }
}

int32_t MutexTryLock(RuntimeObject* mutex) noexcept {
  if (!mutex) {
    RaiseNilObjectException();
    return 0;
  }
  MutexObject* m = AsMutex(mutex);
  CriticalSectionObject* c = &m->section;
  if (OwnedByOtherThread(c)) return 0;
  // An owner entering again skips the file lock. Anyone else needs it before TakeSection, so a
  // failure here leaves the section untouched.
  if (!IsOwnedBy(c, GetCurrentThreadImp()) && !TakeFileLock(m)) return 0;
  TakeSection(c);
  return 1;
}

void MutexUnlock(RuntimeObject* mutex) noexcept {
  if (!mutex) return RaiseNilObjectException();
  static const LeaveRules rules = {"The thread which Signaled the Mutex must be the thread to Release the Mutex", 3,
                                   2759, ReleaseFileLock};
  LeaveSection(&AsMutex(mutex)->section, rules);
}
}

ObjectDefinition* GetMutexDefinition() {
  VQ_BUILTIN_DEFINITION(d);
  static ParameterRecord constructorParameters[] = {{"name", BuiltinType(kTypeString), 0, 0, 0, 0}};
  // Enter, TryEnter and Leave are bound anew here, because the CriticalSection functions of those
  // names would neither take nor release the file lock.
  static MethodDescriptor methods[] = {
      {"Constructor", nullptr, constructorParameters, CountOf(constructorParameters),
       VQ_FUNCTION_REF(MutexContructor), {}, kExtendsNone, kDescriptorConsole, 0},
      {"Enter", nullptr, nullptr, 0, VQ_FUNCTION_REF(MutexLock), {}, kExtendsNone, kDescriptorConsole, 0},
      {"TryEnter", BuiltinType(kTypeBoolean), nullptr, 0, VQ_FUNCTION_REF(MutexTryLock), {}, kExtendsNone,
       kDescriptorConsole, 0},
      {"Leave", nullptr, nullptr, 0, VQ_FUNCTION_REF(MutexUnlock), {}, kExtendsNone, kDescriptorConsole, 0},
  };
  return CompleteLockDefinition(d, "Mutex", GetCriticalSectionDefinition(), int32_t(sizeof(MutexObject)),
                                VQ_FUNCTION_REF(MutexInitializer), VQ_FUNCTION_REF(MutexFinalizer), methods,
                                CountOf(methods));
}
