/* What the thread test images share: the host's thread and lock entry points,
   Thread subclasses with a Run handler, a clock, and Guard (../support/guard.S),
   which calls a method and catches what escapes it. */
#ifndef THREADKIT_H
#define THREADKIT_H

#include "vqruntime.h"

struct Thread {
  struct Object header;
  void* imp;
  int stackSize;
  int priority;
};

struct Exception {
  struct Object header;
  int errorNumber;
  stringStorage* message;
  void* stack;
};

extern void threadRun(struct Object* t);
extern void ThreadSuspend(struct Object* t);
extern void ThreadResume(struct Object* t);
extern void ThreadSleep(struct Object* t, int ms, int wakeEarly);
extern void ThreadKill(struct Object* t);
extern int ThreadGetState(struct Object* t, int parameter);
extern int ThreadGetStackSize(struct Object* t, int parameter);
extern void ThreadSetStackSize(struct Object* t, int parameter, int value);
extern void ThreadSetPriority(struct Object* t, int parameter, int value);
extern int ThreadGetID(struct Object* t, int parameter);
extern void YieldToNextThread(void);
extern struct Object* VORNGetCurrentThread(void);

extern void Semaphore_Constructor(struct Object* s, int n);
extern void Semaphore_Signal(struct Object* s);
extern int Semaphore_TrySignal(struct Object* s);
extern void semaphore_release(struct Object* s);
extern void criticalsection_enter(struct Object* c);
extern int CriticalSection_TryEnter(struct Object* c);
extern void criticalsection_leave(struct Object* c);
extern void MutexContructor(struct Object* m, stringStorage* name);
extern void MutexLock(struct Object* m);
extern int MutexTryLock(struct Object* m);
extern void MutexUnlock(struct Object* m);

extern int printf(const char* format, ...);
extern int fflush(void* stream);

/* Guard(method, argument): the method's result, or 9000 when an exception
   escapes it; the caught exception is handed to KeepCaught. */
extern int Guard(void* method, void* argument);

/* A subclass of the named built-in class; with run, a Thread subclass whose Run handler it is. */
struct Class* KitSubclass(stringStorage* super, stringStorage* name, void* run);
struct Object* KitNew(struct Class* cls);
/* Milliseconds of a monotonic clock. */
int KitNow(void);
/* Yields until the thread has ended. */
void KitJoin(struct Object* thread);
/* Runs an application of its own class with the given name: AutoQuit off, a
   Timer firing action every period ms, "Close" said when it closes. Returns
   when RuntimeRun does, the Timer released. */
void KitRunWithTimer(stringStorage* appName, int period, void (*action)(struct Object* timer));
/* The application object of KitRunWithTimer. */
struct Object* KitApp(void);
/* The last exception Guard caught (its reference is kept until the next). */
struct Exception* KitCaught(void);
/* "Class (number): message" of the last caught exception. */
void KitPrintCaught(const char* what);

#endif
