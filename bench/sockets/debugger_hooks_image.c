/* Loops of calls as code compiled for debugging makes them between its
   statements: direct calls to the host's entry points, bound by the loader.
   The hooks and the empty host functions they are measured against are
   called the same way from the same page of this image's code. */
#include "vqimage.h"

extern void RuntimeDebuggerEntry(int line);
extern void DebuggerHook(void);
extern void BenchEmptyLineEntry(int line);
extern void BenchEmptyEntry(void);

typedef void (*HookLoop)(int calls);

static void LineHookLoop(int calls) {
  for (int i = 0; i < calls; ++i) RuntimeDebuggerEntry(7);
}

static void EmptyLineEntryLoop(int calls) {
  for (int i = 0; i < calls; ++i) BenchEmptyLineEntry(7);
}

static void AddressHookLoop(int calls) {
  for (int i = 0; i < calls; ++i) DebuggerHook();
}

static void EmptyEntryLoop(int calls) {
  for (int i = 0; i < calls; ++i) BenchEmptyEntry();
}

/* The image's entry, called by the benchmark rather than run by the host:
   the loop of that number. 0 and 1 are the line hook and its empty function,
   2 and 3 the address hook and its empty function. */
VQ_ENTRY HookLoop ImageMain(int which) {
  switch (which) {
    case 0: return LineHookLoop;
    case 1: return EmptyLineEntryLoop;
    case 2: return AddressHookLoop;
    default: return EmptyEntryLoop;
  }
}
