/* One of two processes contending for the same Mutex. MUTEX_ROLE "holder"
   enters it, says so with the file "held" in MUTEX_DIR and leaves once the file
   "release" appears; "contender" waits for "held", tries, asks for the release
   and enters, which must wait until the holder has left. */
#include "threadkit.h"

extern char* getenv(const char* name);
extern int access(const char* path, int mode);
extern void* fopen(const char* path, const char* mode);
extern int fclose(void* file);
extern int usleep(unsigned microseconds);
extern int snprintf(char* out, unsigned size, const char* format, ...);
extern int strcmp(const char* a, const char* b);

VQ_STRING(kMutex, "Mutex");
VQ_STRING(kName, "vqhost-peer-x");

static char gPath[512];

static const char* Marker(const char* name) {
  snprintf(gPath, sizeof gPath, "%s/%s", getenv("MUTEX_DIR"), name);
  return gPath;
}

static void Mark(const char* name) { fclose(fopen(Marker(name), "w")); }

static void AwaitMark(const char* name) {
  for (int i = 0; i < 3000 && access(Marker(name), 0) != 0; ++i) usleep(10000);
}

static void Say(const char* text) {
  printf("%s\n", text);
  fflush(0);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Object* m = RuntimeNewObject(RuntimeLookupClass(VQ_STR(kMutex)));
  MutexContructor(m, VQ_STR(kName));
  if (strcmp(getenv("MUTEX_ROLE"), "holder") == 0) {
    MutexLock(m);
    Say("holder entered");
    Mark("held");
    AwaitMark("release");
    Mark("left");
    MutexUnlock(m);
  } else {
    AwaitMark("held");
    printf("contender TryEnter while held: %d\n", MutexTryLock(m));
    Mark("release");
    MutexLock(m);
    printf("contender entered after the holder left: %s\n", access(Marker("left"), 0) == 0 ? "yes" : "no");
    MutexUnlock(m);
  }
  RuntimeUnlockObject(m);
  return 0;
}
