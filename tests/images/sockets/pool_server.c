/* A line server on a ServerSocket pool of at most one connection with at
   least two sockets prepared: each connection's first line is answered with
   "<line> <AddSocket calls so far>" and the connection closes once the answer
   is sent. It prints the port it listens on; the line "quit" ends the
   application after its answer. */
#include "vqruntime.h"

extern int printf(const char* format, ...);
extern int fflush(void* stream);
extern int snprintf(char* buffer, unsigned long size, const char* format, ...);
extern int strncmp(const char* a, const char* b, unsigned long n);
extern void AppAutoCloseSetter(struct Object* app, int parameter, int value);
extern void VQ_ApplicationQuit(struct Object* app);
extern stringStorage* StringFromCString(const char* text);
extern void ServerSocketPortSetter(struct Object* server, int parameter, int value);
extern int ServerSocketPortGetter(struct Object* server, int parameter);
extern void ServerSocketSetMinSockets(struct Object* server, int parameter, int value);
extern void ServerSocketSetMaxSockets(struct Object* server, int parameter, int value);
extern void ServerSocketListen(struct Object* server);
extern stringStorage* socketLookahead(struct Object* socket, struct Object* encoding);
extern stringStorage* SocketReadAll(struct Object* socket, struct Object* encoding);
extern void SocketWrite(struct Object* socket, stringStorage* text);
extern void socketClose(struct Object* socket);

VQ_STRING(kApplication, "Application");
VQ_STRING(kPoolApp, "PoolApp");
VQ_STRING(kServerSocket, "ServerSocket");
VQ_STRING(kPoolServer, "PoolServer");
VQ_STRING(kTCPSocket, "TCPSocket");
VQ_STRING(kPoolConnection, "PoolConnection");

enum { kOpen };
enum { kAddSocket, kServerError };
enum { kDataAvailable, kError, kSendComplete };

static struct Object* gApp;
static struct Object* gServer;
static struct Class* gConnection;
/* gQuitting goes from 0 to 1 when a "quit" line has been answered, and to 2 once the application
   has been told to end, so that the end is requested a single time. */
static int gAddSocketCalls, gQuitting;

/* Reads the length field 12 bytes into the string's storage; a null string counts as length 0. */
static int Length(stringStorage* s) { return s ? *(int*)((char*)s + 12) : 0; }

/* Looks at the waiting text without consuming it, so a line that arrives in pieces stays in the
   socket until a later call finds its newline. */
static void OnData(struct Object* connection) {
  stringStorage* waiting = socketLookahead(connection, 0);
  const char* text = waiting ? VQ_TEXT(waiting) : 0;
  int length = Length(waiting), end = 0;
  while (end < length && text[end] != '\n') ++end;
  int complete = end < length;
  /* text points into this string, so from here on only end and complete may be used. */
  RuntimeUnlockString(waiting);
  if (!complete) return;
  /* Takes everything that has arrived, so whatever followed the first newline is dropped with it. */
  stringStorage* request = SocketReadAll(connection, 0);
  char line[128];
  int n = 0;
  /* Copies the line without its newline and cuts it at 127 characters, which leaves room for the
     terminator. */
  for (; n < end && n < (int)sizeof(line) - 1; ++n) line[n] = VQ_TEXT(request)[n];
  line[n] = 0;
  RuntimeUnlockString(request);
  /* Large enough for the longest answer: 127 characters, a space, up to 11 for the number, the
     newline and the terminator make 141. */
  char reply[192];
  snprintf(reply, sizeof(reply), "%s %d\n", line, gAddSocketCalls);
  stringStorage* answer = StringFromCString(reply);
  SocketWrite(connection, answer);
  RuntimeUnlockString(answer);
  /* Comparing 5 characters includes the terminator, so "quit" matches but "quits" does not. */
  if (strncmp(line, "quit", 5) == 0 && !gQuitting) gQuitting = 1;
}

/* Closing waits for this event because the answer written in OnData may still be on its way out
   when that handler returns. */
static void OnSendComplete(struct Object* connection, int aborted) {
  socketClose(connection);
  if (gQuitting != 1) return;
  gQuitting = 2;
  printf("AddSocket calls %d\n", gAddSocketCalls);
  fflush(0);
  VQ_ApplicationQuit(gApp);
}

static struct Object* OnAddSocket(struct Object* server) {
  ++gAddSocketCalls;
  return RuntimeNewObject(gConnection);
}

static void OnServerError(struct Object* server, int code) {
  printf("server error %d\n", code);
  fflush(0);
}

static void OnOpen(struct Object* app) {
  gApp = app;
  AppAutoCloseSetter(app, 0, 0);
  /* The connection class has to be ready before Listen, as OnAddSocket makes its sockets from it. */
  gConnection = VQSubclass(RuntimeLookupClass(VQ_STR(kTCPSocket)), VQ_STR(kPoolConnection));
  gConnection->events[kDataAvailable].vector = OnData;
  gConnection->events[kSendComplete].vector = OnSendComplete;
  struct Class* server = VQSubclass(RuntimeLookupClass(VQ_STR(kServerSocket)), VQ_STR(kPoolServer));
  server->events[kAddSocket].vector = OnAddSocket;
  server->events[kServerError].vector = OnServerError;
  gServer = RuntimeNewObject(server);
  /* Port 0 lets the system pick a free port, which is why the number is read back after Listen. */
  ServerSocketPortSetter(gServer, 0, 0);
  ServerSocketSetMinSockets(gServer, 0, 2);
  ServerSocketSetMaxSockets(gServer, 0, 1);
  ServerSocketListen(gServer);
  printf("listening %d\n", ServerSocketPortGetter(gServer, 0));
  /* Flushed at once, since a script reading through a pipe would otherwise wait for the port
     number. */
  fflush(0);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* base = RuntimeLookupClass(VQ_STR(kApplication));
  struct Class* mine = VQSubclass(base, VQ_STR(kPoolApp));
  mine->events[kOpen].vector = OnOpen;
  struct Object* app = RuntimeNewObject(mine);
  RuntimeRegisterAppObject(app);
  RuntimeUnlockObject(app);
  RuntimeRun();
  RuntimeUnlockObject(gServer);
  return RuntimeExit();
}
