/* A local-socket server: an IPCSocket listening at the path in IPC_PATH.
   Once a client connects it prints "connected"; each line it reads is
   answered: "big N" with N bytes of 'b' sent with Flush, "quit" with "bye"
   (then the application ends), anything else with "re:<line>". An Error event
   prints its code. */
#include "vqruntime.h"

extern int printf(const char* format, ...);
extern int fflush(void* stream);
extern int snprintf(char* buffer, unsigned long size, const char* format, ...);
extern int strncmp(const char* a, const char* b, unsigned long n);
extern char* getenv(const char* name);
extern void* malloc(unsigned long size);
extern void* memset(void* block, int byte, unsigned long size);
extern void AppAutoCloseSetter(struct Object* app, int parameter, int value);
extern void VQ_ApplicationQuit(struct Object* app);
extern stringStorage* StringFromCString(const char* text);
extern void stringSetter(struct Object* object, int offset, stringStorage* value);
extern void IPCSocketListen(struct Object* socket);
extern void IPCSocketWrite(struct Object* socket, stringStorage* text);
extern void IPCSocketFlush(struct Object* socket);
extern int IPCSocketBytesLeftToSend(struct Object* socket, int parameter);
extern int IPCSocketLastErrorGetter(struct Object* socket, int parameter);
extern stringStorage* IPCSocketLookahead(struct Object* socket, struct Object* encoding);
extern stringStorage* IPCSocketRead(struct Object* socket, int count, struct Object* encoding);

VQ_STRING(kApplication, "Application");
VQ_STRING(kIpcApp, "IpcApp");
VQ_STRING(kIPCSocket, "IPCSocket");
VQ_STRING(kIpcServer, "IpcServer");

enum { kOpen };
/* Indexes into the socket class's events array, so their order must be that of the class's events. */
enum { kConnected, kDataAvailable, kError };
/* The byte offset of the path field inside the socket object, used with stringSetter. */
enum { kPathOffset = 32 };

static struct Object* gApp;
static struct Object* gSocket;

static int Length(stringStorage* s) { return s ? *(int*)((char*)s + 12) : 0; }

/* The text ends at its first zero byte, so it must be terminated. The string is unlocked here, and
   the caller keeps text. */
static void Send(struct Object* socket, const char* text) {
  stringStorage* s = StringFromCString(text);
  IPCSocketWrite(socket, s);
  RuntimeUnlockString(s);
}

static void OnConnected(struct Object* socket) {
  printf("connected\n");
  fflush(0);
}

/* Answers every complete line waiting. */
static void OnData(struct Object* socket) {
  /* One event may bring several lines, so this goes on until no full line is left. With "a\nbc"
     waiting, the first pass finds end = 1 and takes two bytes; the second finds no newline in "bc"
     and leaves it for a later event. */
  while (1) {
    stringStorage* waiting = IPCSocketLookahead(socket, 0);
    int length = Length(waiting), end = 0;
    while (end < length && VQ_TEXT(waiting)[end] != '\n') ++end;
    RuntimeUnlockString(waiting);
    /* No newline was found. Nil or empty input also ends here, with both numbers 0. */
    if (end == length) return;
    /* The extra byte takes the newline as well; left behind, it would be read as an empty line on
       the next pass. */
    stringStorage* taken = IPCSocketRead(socket, end + 1, 0);
    char line[128];
    int n = 0;
    /* Only the first 127 characters are kept for the answer, though the whole line has been taken
       from the socket. */
    for (; n < end && n < (int)sizeof(line) - 1; ++n) line[n] = VQ_TEXT(taken)[n];
    line[n] = 0;
    RuntimeUnlockString(taken);
    if (strncmp(line, "big ", 4) == 0) {
      int count = 0;
      /* Builds the number digit by digit and stops at the first other character: "big 250" goes 2,
         25, 250, and "big x" gives 0. */
      for (int i = 4; line[i] >= '0' && line[i] <= '9'; ++i) count = count * 10 + (line[i] - '0');
      char* bytes = malloc((unsigned long)count + 1);
      memset(bytes, 'b', (unsigned long)count);
      /* Send takes a terminated string, hence the one byte more in the allocation. */
      bytes[count] = 0;
      Send(socket, bytes);
      IPCSocketFlush(socket);
      /* Printed after Flush, so it shows how much of the block is still unsent once that call has
         returned. */
      printf("flushed, %d left\n", IPCSocketBytesLeftToSend(socket, 0));
      fflush(0);
    } else if (strncmp(line, "quit", 5) == 0) {
      Send(socket, "bye\n");
      /* The answer is flushed before the application is told to quit, so that "bye" is not left
         waiting in the socket. */
      IPCSocketFlush(socket);
      VQ_ApplicationQuit(gApp);
      /* Lines that follow "quit" are left unanswered. */
      return;
    } else {
      /* Large enough for "re:", 127 characters, the newline and the terminator, 132 bytes
         together. */
      char reply[160];
      snprintf(reply, sizeof(reply), "re:%s\n", line);
      Send(socket, reply);
    }
  }
}

static void OnError(struct Object* socket) {
  printf("error %d\n", IPCSocketLastErrorGetter(socket, 0));
  fflush(0);
}

static void OnOpen(struct Object* app) {
  gApp = app;
  AppAutoCloseSetter(app, 0, 0);
  /* The handlers are put into the class before the socket is made and starts to listen, so that
     the first connection finds them. */
  struct Class* server = VQSubclass(RuntimeLookupClass(VQ_STR(kIPCSocket)), VQ_STR(kIpcServer));
  server->events[kConnected].vector = OnConnected;
  server->events[kDataAvailable].vector = OnData;
  server->events[kError].vector = OnError;
  gSocket = RuntimeNewObject(server);
  const char* path = getenv("IPC_PATH");
  stringStorage* text = StringFromCString(path ? path : "");
  /* The path must be stored before IPCSocketListen, which is given only the socket. */
  stringSetter(gSocket, kPathOffset, text);
  RuntimeUnlockString(text);
  IPCSocketListen(gSocket);
  printf("listening\n");
  fflush(0);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* base = RuntimeLookupClass(VQ_STR(kApplication));
  struct Class* mine = VQSubclass(base, VQ_STR(kIpcApp));
  mine->events[kOpen].vector = OnOpen;
  struct Object* app = RuntimeNewObject(mine);
  RuntimeRegisterAppObject(app);
  RuntimeUnlockObject(app);
  RuntimeRun();
  /* The socket is released after the loop, since its handlers run from there. */
  RuntimeUnlockObject(gSocket);
  return RuntimeExit();
}
