/* An image compiled for debugging: it prepares debugging, then passes four
   line hooks (12, 2, 3 and 4) and a break statement, and ends through the
   debugger's shutdown. Built with VQ_NOT_FOR_DEBUGGING it is the same
   program without a single debugging call, which must never connect. */
#include "vqruntime.h"

extern int printf(const char* format, ...);
extern int fflush(void* stream);
#ifndef VQ_NOT_FOR_DEBUGGING
extern void RemoteDebuggerStartup(stringStorage* host);
extern void DebugRuntimeInit(void);
extern void RuntimeDebuggerEntry(int line);
extern void RuntimeDebuggerBreak(void);
extern int RuntimeDebuggerShutdown(void);
#define LINE(n) RuntimeDebuggerEntry(n)
#else
#define LINE(n)
#endif

VQ_STRING(kLoopback, "127.0.0.1");

/* The first word of the data part, read back through "TOC" and "DW". */
int gKnown = 0x5EED1234;

__attribute__((noinline)) int Add(int a, int b) {
  LINE(3);
  return a + b;
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
#ifndef VQ_NOT_FOR_DEBUGGING
  RemoteDebuggerStartup(VQ_STR(kLoopback));
  DebugRuntimeInit();
#endif
  printf("known %08X\n", (unsigned)&gKnown);
  fflush(0);
  LINE(12);
  int sum = 0;
  LINE(2);
  sum = Add(sum, gKnown);
  LINE(4);
  printf("sum %x\n", sum);
  fflush(0);
#ifndef VQ_NOT_FOR_DEBUGGING
  RuntimeDebuggerBreak();
  return RuntimeDebuggerShutdown();
#else
  return RuntimeExit();
#endif
}
