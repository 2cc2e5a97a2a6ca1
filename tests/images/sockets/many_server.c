/* A line server on a ServerSocket pool of 1,000 prepared sockets that takes up
   to 1,100 connections at once. Each connection's lines:
     "name X"  remembers X for this connection and answers "ok"; it stays open;
     "list"    answers the names of ActiveConnections in their order ("-" for
               a connection without a name) and closes once sent;
     "quit"    answers "bye" and ends the application once sent;
     anything else is answered "re:<line>" and the connection closes once sent.
   It prints the port it listens on. */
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

struct Array {
  int refCount;
  void* ops;
  struct Object** storage;
};
extern struct Array* ServerSocketGetActiveSockets(struct Object* server);
extern int RuntimeUBound(struct Array* a);
extern void RuntimeUnlockArray(struct Array* a);

VQ_STRING(kApplication, "Application");
VQ_STRING(kManyApp, "ManyApp");
VQ_STRING(kServerSocket, "ServerSocket");
VQ_STRING(kManyServer, "ManyServer");
VQ_STRING(kTCPSocket, "TCPSocket");
VQ_STRING(kManyConnection, "ManyConnection");

enum { kOpen };
enum { kAddSocket, kServerError };
enum { kDataAvailable, kError, kSendComplete };
enum { kNames = 32, kNameLength = 16 };

static struct Object* gApp;
static struct Object* gServer;
static struct Class* gConnection;
static int gQuitting;

/* The named connections; a slot is free when its socket is nil. */
static struct {
  struct Object* socket;
  char name[kNameLength];
} gNames[kNames];

static int Length(stringStorage* s) { return s ? *(int*)((char*)s + 12) : 0; }

static const char* NameOf(struct Object* socket) {
  for (int i = 0; i < kNames; ++i)
    if (gNames[i].socket == socket) return gNames[i].name;
  return "-";
}

static void Forget(struct Object* socket) {
  for (int i = 0; i < kNames; ++i)
    if (gNames[i].socket == socket) gNames[i].socket = 0;
}

static void Remember(struct Object* socket, const char* name) {
  Forget(socket);
  for (int i = 0; i < kNames; ++i) {
    if (gNames[i].socket) continue;
    gNames[i].socket = socket;
    snprintf(gNames[i].name, kNameLength, "%s", name);
    return;
  }
}

/* The names of ActiveConnections, in its order, separated by spaces. */
static void ListActive(char* out, int size) {
  struct Array* active = ServerSocketGetActiveSockets(gServer);
  int used = 0;
  out[0] = 0;
  for (int i = 0; active && i <= RuntimeUBound(active) && used < size; ++i)
    used += snprintf(out + used, (unsigned long)(size - used), "%s%s", i ? " " : "", NameOf(active->storage[i]));
  if (active) RuntimeUnlockArray(active);
}

static void Answer(struct Object* connection, const char* text) {
  stringStorage* answer = StringFromCString(text);
  SocketWrite(connection, answer);
  RuntimeUnlockString(answer);
}

static void OnData(struct Object* connection) {
  stringStorage* waiting = socketLookahead(connection, 0);
  const char* text = waiting ? VQ_TEXT(waiting) : 0;
  int length = Length(waiting), end = 0;
  while (end < length && text[end] != '\n') ++end;
  int complete = end < length;
  RuntimeUnlockString(waiting);
  if (!complete) return;
  stringStorage* request = SocketReadAll(connection, 0);
  char line[64];
  int n = 0;
  for (; n < end && n < (int)sizeof(line) - 1; ++n) line[n] = VQ_TEXT(request)[n];
  line[n] = 0;
  RuntimeUnlockString(request);
  char reply[2048];
  if (strncmp(line, "name ", 5) == 0) {
    Remember(connection, line + 5);
    Answer(connection, "ok\n");
    return;
  }
  if (strncmp(line, "list", 5) == 0) {
    ListActive(reply, (int)sizeof(reply) - 2);
    int used = 0;
    while (reply[used]) ++used;
    reply[used] = '\n';
    reply[used + 1] = 0;
  } else if (strncmp(line, "quit", 5) == 0) {
    if (!gQuitting) gQuitting = 1;
    snprintf(reply, sizeof(reply), "bye\n");
  } else {
    snprintf(reply, sizeof(reply), "re:%s\n", line);
  }
  Answer(connection, reply);
}

/* Only the connections that were answered for good are closed: a named one
   stays open after its "ok". */
static void OnSendComplete(struct Object* connection, int aborted) {
  if (NameOf(connection)[0] != '-') return;
  socketClose(connection);
  if (gQuitting != 1) return;
  gQuitting = 2;
  VQ_ApplicationQuit(gApp);
}

/* The peer went away: the socket leaves ActiveConnections, and its name with it. */
static void OnConnectionError(struct Object* connection) { Forget(connection); }

static struct Object* OnAddSocket(struct Object* server) { return RuntimeNewObject(gConnection); }

static void OnServerError(struct Object* server, int code) {
  printf("server error %d\n", code);
  fflush(0);
}

static void OnOpen(struct Object* app) {
  gApp = app;
  AppAutoCloseSetter(app, 0, 0);
  gConnection = VQSubclass(RuntimeLookupClass(VQ_STR(kTCPSocket)), VQ_STR(kManyConnection));
  gConnection->events[kDataAvailable].vector = OnData;
  gConnection->events[kError].vector = OnConnectionError;
  gConnection->events[kSendComplete].vector = OnSendComplete;
  struct Class* server = VQSubclass(RuntimeLookupClass(VQ_STR(kServerSocket)), VQ_STR(kManyServer));
  server->events[kAddSocket].vector = OnAddSocket;
  server->events[kServerError].vector = OnServerError;
  gServer = RuntimeNewObject(server);
  ServerSocketPortSetter(gServer, 0, 0);
  ServerSocketSetMinSockets(gServer, 0, 1000);
  ServerSocketSetMaxSockets(gServer, 0, 1100);
  ServerSocketListen(gServer);
  printf("listening %d\n", ServerSocketPortGetter(gServer, 0));
  fflush(0);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* base = RuntimeLookupClass(VQ_STR(kApplication));
  struct Class* mine = VQSubclass(base, VQ_STR(kManyApp));
  mine->events[kOpen].vector = OnOpen;
  struct Object* app = RuntimeNewObject(mine);
  RuntimeRegisterAppObject(app);
  RuntimeUnlockObject(app);
  RuntimeRun();
  RuntimeUnlockObject(gServer);
  return RuntimeExit();
}
