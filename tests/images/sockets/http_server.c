/* A small HTTP server built on ServerSocket: every request for a path is
   answered with "hello <path>" by a connection made in AddSocket, which closes
   once the reply is sent. It prints the port it listens on; the request for
   /quit ends the application after its reply, printing how many requests were
   served and how many AddSocket calls the pool made. */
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
VQ_STRING(kHttpApp, "HttpApp");
VQ_STRING(kServerSocket, "ServerSocket");
VQ_STRING(kHttpServer, "HttpServer");
VQ_STRING(kTCPSocket, "TCPSocket");
VQ_STRING(kHttpConnection, "HttpConnection");

/* The enumerators in these three lines are indexes into a class's events array: the application's,
   the server's and the connection's. Their order must follow that of the class's events. */
enum { kOpen };
enum { kAddSocket, kServerError };
enum { kDataAvailable, kError, kSendComplete };

static struct Object* gApp;
static struct Object* gServer;
static struct Class* gConnection;
/* gQuitting is 0 while serving, 1 once /quit has been requested and 2 after the application has
   been told to quit. */
static int gAddSocketCalls, gServed, gQuitting;

/* Reads the length stored at byte 12 of the string; nil counts as 0. */
static int Length(stringStorage* s) { return s ? *(int*)((char*)s + 12) : 0; }

/* The offset just past the blank line that ends the request head, or 0. */
static int HeadEnd(const char* text, int length) {
  /* The bound keeps text[i + 3] inside the text. For "GET / HTTP/1.0" and its blank line, the
     match is at i = 14 and the result 18. A match gives at least 4, so 0 can stand for "not yet". */
  for (int i = 0; i + 3 < length; ++i)
    if (text[i] == '\r' && text[i + 1] == '\n' && text[i + 2] == '\r' && text[i + 3] == '\n') return i + 4;
  return 0;
}

static void OnData(struct Object* connection) {
  /* Looks without taking, so a request that arrives in pieces stays in the socket until a later
     event brings the rest of its head. */
  stringStorage* waiting = socketLookahead(connection, 0);
  int complete = waiting && HeadEnd(VQ_TEXT(waiting), Length(waiting));
  RuntimeUnlockString(waiting);
  if (!complete) return;
  stringStorage* request = SocketReadAll(connection, 0);
  const char* text = VQ_TEXT(request);
  int length = Length(request);
  char path[128];
  int n = 0;
  /* The path starts at offset 4, after "GET ", and ends at a space or after 127 characters, which
     leaves room for the terminator. Any other method gives an empty path and still gets a reply. */
  if (length > 4 && strncmp(text, "GET ", 4) == 0)
    for (int i = 4; i < length && text[i] != ' ' && n < (int)sizeof(path) - 1; ++i) path[n++] = text[i];
  path[n] = 0;
  RuntimeUnlockString(request);
  /* The sizes hold the longest path: the body is at most 6 + 127 = 133 characters, and the head
     adds 59 for a three-digit length, 192 in all. Nothing is cut, so bodyLength is the true
     Content-Length. */
  char body[160], reply[320];
  int bodyLength = snprintf(body, sizeof(body), "hello %s", path);
  snprintf(reply, sizeof(reply), "HTTP/1.0 200 OK\r\nContent-Length: %d\r\nConnection: close\r\n\r\n%s", bodyLength,
           body);
  stringStorage* answer = StringFromCString(reply);
  /* The socket is not closed here; OnSendComplete does that, once the reply has gone out. */
  SocketWrite(connection, answer);
  RuntimeUnlockString(answer);
  ++gServed;
  /* Comparing 6 characters takes in the terminator, so "/quitter" does not match. The second test
     keeps a late /quit from turning state 2 back into 1. */
  if (strncmp(path, "/quit", 6) == 0 && !gQuitting) gQuitting = 1;
}

static void OnSendComplete(struct Object* connection, int aborted) {
  socketClose(connection);
  if (gQuitting != 1) return;
  /* Moving on to 2 makes the summary and the quit happen once, even when more connections finish
     sending afterwards. */
  gQuitting = 2;
  printf("served %d, AddSocket calls %d\n", gServed, gAddSocketCalls);
  fflush(0);
  VQ_ApplicationQuit(gApp);
}

static struct Object* OnAddSocket(struct Object* server) {
  ++gAddSocketCalls;
  /* The new connection is returned still locked, which leaves its release to the server. */
  return RuntimeNewObject(gConnection);
}

static void OnServerError(struct Object* server, int code) {
  printf("server error %d\n", code);
  fflush(0);
}

static void OnOpen(struct Object* app) {
  gApp = app;
  AppAutoCloseSetter(app, 0, 0);
  /* gConnection must be ready before ServerSocketListen, because OnAddSocket makes its objects
     from it. */
  gConnection = VQSubclass(RuntimeLookupClass(VQ_STR(kTCPSocket)), VQ_STR(kHttpConnection));
  gConnection->events[kDataAvailable].vector = OnData;
  gConnection->events[kSendComplete].vector = OnSendComplete;
  struct Class* server = VQSubclass(RuntimeLookupClass(VQ_STR(kServerSocket)), VQ_STR(kHttpServer));
  server->events[kAddSocket].vector = OnAddSocket;
  server->events[kServerError].vector = OnServerError;
  gServer = RuntimeNewObject(server);
  /* Port 0 lets the system choose a free port, which is why the number is read back and printed
     only after listening has begun. */
  ServerSocketPortSetter(gServer, 0, 0);
  ServerSocketSetMinSockets(gServer, 0, 4);
  ServerSocketSetMaxSockets(gServer, 0, 64);
  ServerSocketListen(gServer);
  printf("listening %d\n", ServerSocketPortGetter(gServer, 0));
  fflush(0);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* base = RuntimeLookupClass(VQ_STR(kApplication));
  struct Class* mine = VQSubclass(base, VQ_STR(kHttpApp));
  mine->events[kOpen].vector = OnOpen;
  struct Object* app = RuntimeNewObject(mine);
  RuntimeRegisterAppObject(app);
  RuntimeUnlockObject(app);
  RuntimeRun();
  /* The server is kept until the event loop has ended, as its events are delivered from that loop. */
  RuntimeUnlockObject(gServer);
  return RuntimeExit();
}
