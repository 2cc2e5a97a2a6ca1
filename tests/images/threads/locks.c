/* Semaphore, CriticalSection and Mutex between language threads: waiting and
   handing over, re-entry, errors of misuse, a thread killed while it waits, a
   wait with every thread blocked, and the Mutex's lock file. */
#include "threadkit.h"

extern void SignalShared(struct Object* thread);
/* The lock under test. Jobs take no argument, so main puts it here before it starts a thread, and
   must not replace it while one still uses it. */
extern struct Object* gShared;

extern int unlink(const char* path);
extern int symlink(const char* target, const char* path);
extern int access(const char* path, int mode);
extern int readlink(const char* path, char* buffer, int size);
extern void* fopen(const char* path, const char* mode);
extern int fputs(const char* text, void* file);
extern char* fgets(char* buffer, int size, void* file);
extern int fclose(void* file);

VQ_STRING(kThread, "Thread");
VQ_STRING(kSemaphore, "Semaphore");
VQ_STRING(kCriticalSection, "CriticalSection");
VQ_STRING(kMutex, "Mutex");
VQ_STRING(kWorker, "Worker");
VQ_STRING(kWaiter, "Waiter");
VQ_STRING(kMutexName, "vqhost-locks-mutex");
VQ_STRING(kSlashName, "a/b");
VQ_STRING(kDotDot, "..");
VQ_STRING(kLinkName, "vqhost-locks-link");
VQ_STRING(kKeepName, "vqhost-locks-keep");

static struct Class* gWorker;
/* A single slot, read by RunJob when its thread begins: a second OnThread before that would give
   both threads the later job. */
static void (*gJob)(void);

static void RunJob(struct Object* self) { gJob(); }

/* Runs the job on a new thread and answers the thread, running or ended. */
static struct Object* OnThread(void (*job)(void)) {
  gJob = job;
  struct Object* t = KitNew(gWorker);
  threadRun(t);
  return t;
}

/* Waits for the thread to end before the reference is dropped, so that its output comes before
   whatever main prints next. */
static void Finish(struct Object* t) {
  KitJoin(t);
  RuntimeUnlockObject(t);
}

static struct Object* NewLock(stringStorage* className) { return RuntimeNewObject(RuntimeLookupClass(className)); }

/* Signal takes a unit of the semaphore and release gives one back. The two lines around Signal
   show in the output where the worker had to wait. */
static void SemaphoreJob(void) {
  printf("  worker signals\n");
  Semaphore_Signal(gShared);
  printf("  worker has it\n");
  semaphore_release(gShared);
}
/* Fits the two-argument constructor to Guard, which passes only the object. */
static void ZeroSemaphore(struct Object* s) { Semaphore_Constructor(s, 0); }

/* Enters once and leaves once; started while main owns the section, it cannot print until main has
   left. */
static void EnterTwiceJob(void) {
  criticalsection_enter(gShared);
  printf("  worker entered\n");
  criticalsection_leave(gShared);
}
/* Leaves only what it entered, since a Leave by a thread that is not the owner is an error, as
   WrongLeaveJob shows. */
static void TryEnterJob(void) {
  int entered = CriticalSection_TryEnter(gShared);
  printf("  worker TryEnter: %d\n", entered);
  if (entered) criticalsection_leave(gShared);
}
/* Ends without leaving, on purpose, to show what becomes of a section whose owner is gone. */
static void EnterAndEndJob(void) { criticalsection_enter(gShared); }

static void WrongLeaveJob(void) {
  Guard(criticalsection_leave, gShared);
  KitPrintCaught("  worker's Leave");
}
static void MutexTryJob(void) {
  int entered = MutexTryLock(gShared);
  printf("  worker TryEnter: %d\n", entered);
  if (entered) MutexUnlock(gShared);
}
static void MutexWrongLeaveJob(void) {
  Guard(MutexUnlock, gShared);
  KitPrintCaught("  worker's Leave");
}
static void MutexEnterJob(void) {
  MutexLock(gShared);
  printf("  worker entered the Mutex\n");
  MutexUnlock(gShared);
}

/* The sleep gives main time to start waiting for the unit taken here; the thread then ends without
   giving it back. */
static void TakeAndEnd(void) {
  Semaphore_Signal(gShared);
  ThreadSleep(VORNGetCurrentThread(), 100, 0);
  printf("  worker ends holding the Semaphore\n");
}

/* Guard passes one argument, so the name travels in gShared, cast to an object and back. During
   the name tests gShared is therefore a string and no lock. */
static void NameMutex(struct Object* m) { MutexContructor(m, gShared ? (stringStorage*)gShared : 0); }

/* Mode 0 asks only whether the path exists. access follows links, so a link without its target
   counts as missing. */
static const char* Exists(const char* path) { return access(path, 0) == 0 ? "exists" : "missing"; }

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  gWorker = KitSubclass(VQ_STR(kThread), VQ_STR(kWorker), RunJob);

  printf("Semaphore(2):\n");
  gShared = NewLock(VQ_STR(kSemaphore));
  Semaphore_Constructor(gShared, 2);
  Semaphore_Signal(gShared);
  Semaphore_Signal(gShared);
  /* Both units are taken by now, so TrySignal has to answer at once instead of waiting. */
  printf("  two Signals passed; TrySignal: %d\n", Semaphore_TrySignal(gShared));
  struct Object* t = OnThread(SemaphoreJob);
  /* Gives the worker several turns; it has to be still waiting after them, as no unit was
     released. */
  for (int i = 0; i < 3; ++i) YieldToNextThread();
  printf("  worker State after three yields: %d\n", ThreadGetState(t, 0));
  printf("  main releases\n");
  semaphore_release(gShared);
  Finish(t);
  semaphore_release(gShared);
  /* Main took two units and has given back two, and the worker returned its own, so the count is
     at its initial 2 and this release would make it 3. */
  printf("  Release above the initial count: %d\n", Guard(semaphore_release, gShared));
  KitPrintCaught("  caught");
  printf("  TrySignal twice: %d %d\n", Semaphore_TrySignal(gShared), Semaphore_TrySignal(gShared));
  RuntimeUnlockObject(gShared);
  struct Object* zero = NewLock(VQ_STR(kSemaphore));
  printf("  Semaphore(0): %d\n", Guard(ZeroSemaphore, zero));
  KitPrintCaught("  caught");
  RuntimeUnlockObject(zero);

  printf("CriticalSection:\n");
  gShared = NewLock(VQ_STR(kCriticalSection));
  criticalsection_enter(gShared);
  criticalsection_enter(gShared);
  /* Each enter needs a leave of its own; the TryEnter by a worker that follows shows that the
     section is really free after the second. */
  criticalsection_leave(gShared);
  criticalsection_leave(gShared);
  printf("  entered and left twice by main\n");
  Finish(OnThread(TryEnterJob));
  /* Owned by main for the next three workers: one that tries, one that leaves without owning, and
     one that waits until main leaves. */
  criticalsection_enter(gShared);
  Finish(OnThread(TryEnterJob));
  Finish(OnThread(WrongLeaveJob));
  t = OnThread(EnterTwiceJob);
  printf("  worker State while main owns it: %d\n", ThreadGetState(t, 0));
  printf("  main leaves\n");
  criticalsection_leave(gShared);
  Finish(t);
  printf("  main TryEnter: %d\n", CriticalSection_TryEnter(gShared));
  criticalsection_leave(gShared);
  printf("  a worker ends inside it; the next worker and main try to enter:\n");
  Finish(OnThread(EnterAndEndJob));
  Finish(OnThread(TryEnterJob));
  printf("  main TryEnter: %d\n", CriticalSection_TryEnter(gShared));
  RuntimeUnlockObject(gShared);

  printf("Kill of a thread waiting for a Semaphore:\n");
  /* No constructor is called with a count here; the test works with what a new object starts with.
     Main takes a unit first, so that the worker has to wait. */
  gShared = NewLock(VQ_STR(kSemaphore));
  Semaphore_Signal(gShared);
  t = KitNew(KitSubclass(VQ_STR(kThread), VQ_STR(kWaiter), SignalShared));
  threadRun(t);
  printf("  State: %d\n", ThreadGetState(t, 0));
  ThreadKill(t);
  printf("  State after the kill: %d\n", ThreadGetState(t, 0));
  RuntimeUnlockObject(t);
  /* The unit must not go to the killed waiter; the TrySignal after it shows whether main can take
     it. */
  printf("  Release after the kill: %d\n", Guard(semaphore_release, gShared));
  printf("  TrySignal: %d\n", Semaphore_TrySignal(gShared));

  printf("Signal with no other thread to release it:\n");
  /* Main took the unit in the line above and no other thread is left, so this wait could never
     end. It runs under Guard to catch the error raised instead. */
  printf("  Signal: %d\n", Guard(Semaphore_Signal, gShared));
  KitPrintCaught("  caught");
  /* Repeated to show that the first failed wait left nothing behind that changes the second. */
  printf("  once more: %d\n", Guard(Semaphore_Signal, gShared));
  KitPrintCaught("  caught");
  semaphore_release(gShared);
  printf("  TrySignal after the release: %d\n", Semaphore_TrySignal(gShared));
  /* Gives the unit back, so that the worker of the next test can take it. */
  semaphore_release(gShared);
  printf("A thread that ends while main waits for what it holds:\n");
  t = OnThread(TakeAndEnd);
  printf("  main signals: %d\n", Guard(Semaphore_Signal, gShared));
  KitPrintCaught("  caught");
  Finish(t);
  RuntimeUnlockObject(gShared);

  printf("Mutex:\n");
  /* Removes a file left by an earlier run, so that the next line shows what the constructor itself
     made. */
  unlink("/tmp/vqhost-locks-mutex");
  struct Object* m = NewLock(VQ_STR(kMutex));
  MutexContructor(m, VQ_STR(kMutexName));
  printf("  lock file %s\n", Exists("/tmp/vqhost-locks-mutex"));
  gShared = m;
  MutexLock(m);
  MutexLock(m);
  MutexUnlock(m);
  MutexUnlock(m);
  printf("  entered and left twice by main\n");
  Finish(OnThread(MutexTryJob));
  MutexLock(m);
  Finish(OnThread(MutexTryJob));
  /* Main still owns the Mutex here, so the worker's Leave comes from the wrong thread. */
  Finish(OnThread(MutexWrongLeaveJob));
  t = OnThread(MutexEnterJob);
  printf("  worker State while main owns it: %d\n", ThreadGetState(t, 0));
  MutexUnlock(m);
  Finish(t);
  RuntimeUnlockObject(m);
  printf("  lock file after the Mutex is gone: %s\n", Exists("/tmp/vqhost-locks-mutex"));

  printf("Mutex names:\n");
  /* One object serves both refused names; it never becomes a usable Mutex and is only released. */
  struct Object* bad = NewLock(VQ_STR(kMutex));
  gShared = (struct Object*)VQ_STR(kSlashName);
  printf("  \"a/b\": %d\n", Guard(NameMutex, bad));
  KitPrintCaught("  caught");
  gShared = (struct Object*)VQ_STR(kDotDot);
  printf("  \"..\": %d\n", Guard(NameMutex, bad));
  KitPrintCaught("  caught");
  RuntimeUnlockObject(bad);

  unlink("/tmp/vqhost-locks-link");
  unlink("/tmp/vqhost-locks-target");
  /* The target was just removed, so the link points to nothing. Opening it for creation while
     following links would make the target appear, which the check below would reveal. */
  symlink("/tmp/vqhost-locks-target", "/tmp/vqhost-locks-link");
  struct Object* linked = NewLock(VQ_STR(kMutex));
  MutexContructor(linked, VQ_STR(kLinkName));
  printf("  a link's target: %s\n", Exists("/tmp/vqhost-locks-target"));
  RuntimeUnlockObject(linked);
  char target[64];
  /* readlink writes no terminating zero, so only its length is used. It fails on anything but a
     link, so a positive length proves the link was not replaced by a plain file. */
  printf("  the link stays: %s\n", readlink("/tmp/vqhost-locks-link", target, sizeof target) > 0 ? "yes" : "no");
  unlink("/tmp/vqhost-locks-link");

  void* f = fopen("/tmp/vqhost-locks-keep", "w");
  fputs("kept\n", f);
  fclose(f);
  struct Object* kept = NewLock(VQ_STR(kMutex));
  MutexContructor(kept, VQ_STR(kKeepName));
  /* The file is read only after locking, so that neither opening nor locking can have emptied it
     unnoticed. */
  MutexLock(kept);
  /* Zeroed so that an emptied file prints as empty text, as fgets then stores nothing. The newline
     printed below comes from the file. */
  char line[16] = {0};
  f = fopen("/tmp/vqhost-locks-keep", "r");
  fgets(line, sizeof line, f);
  fclose(f);
  printf("  an existing file keeps its text: %s", line);
  MutexUnlock(kept);
  RuntimeUnlockObject(kept);
  printf("done\n");
  return 0;
}
