/* Connections whose peers send far more than the application reads: a pool
   of a ServerSocket takes them, and nothing reads while they flood. Each
   Error prints its code (the first five are kept). A connection that says
   "ping" is answered "pong", "STAT" is answered with the errors and the bytes
   the errored connections keep ("errors <n> held <n>"), "read" has each one's
   bytes read whole and counted ("kept <n> read <n>", then "all read <total>"),
   and "quit" ends the application. */
#include "vqruntime.h"

/* Runs an application whose Open handler starts a listening server, and whose server supplies a
   connection object each time it is asked for one. Data on a connection goes to OnData, which acts
   on five-byte commands and leaves larger amounts waiting. When a connection errors, OnError
   stores it with a lock in gErrored. AnswerStat then sums what the stored connections hold, and
   ReadEveryFlood drains and releases them. The handlers share gErrored and gErrors, where gErrors
   counts the slots filled so far. */
extern int printf(const char* format, ...);
extern int snprintf(char* text, unsigned long size, const char* format, ...);
extern int fflush(void* stream);
extern int strncmp(const char* a, const char* b, unsigned long n);
extern void AppAutoCloseSetter(struct Object* app, int parameter, int value);
extern void VQ_ApplicationQuit(struct Object* app);
extern stringStorage* StringFromCString(const char* text);
extern void ServerSocketPortSetter(struct Object* server, int parameter, int value);
extern int ServerSocketPortGetter(struct Object* server, int parameter);
extern void ServerSocketSetMinSockets(struct Object* server, int parameter, int value);
extern void ServerSocketSetMaxSockets(struct Object* server, int parameter, int value);
extern void ServerSocketListen(struct Object* server);
extern int SocketBytesAvailable(struct Object* socket, int parameter);
extern int socketLastErrorCode(struct Object* socket, int parameter);
extern stringStorage* socketLookahead(struct Object* socket, struct Object* encoding);
extern stringStorage* SocketReadAll(struct Object* socket, struct Object* encoding);
extern void SocketWrite(struct Object* socket, stringStorage* text);

VQ_STRING(kApplication, "Application");
VQ_STRING(kFloodApp, "FloodApp");
VQ_STRING(kServerSocket, "ServerSocket");
VQ_STRING(kFloodServer, "FloodServer");
VQ_STRING(kTCPSocket, "TCPSocket");
VQ_STRING(kFloodConnection, "FloodConnection");

enum { kOpen };
enum { kAddSocket, kServerError };
enum { kDataAvailable, kError, kSendComplete };
enum { kFloods = 5 };

static struct Object* gApp;
static struct Object* gServer;
static struct Class* gConnection;
/* Slots below gErrors hold a locked connection, or null once ReadEveryFlood has released it, so
   readers must test for null. */
static struct Object* gErrored[kFloods];
static int gErrors;

/* Reads the length as an int 12 bytes into the record; a null string has length 0. */
static int Length(stringStorage* s) { return s ? *(int*)((char*)s + 12) : 0; }

static void Answer(struct Object* connection, const char* text) {
  stringStorage* answer = StringFromCString(text);
  SocketWrite(connection, answer);
  RuntimeUnlockString(answer);
}

static void ReadEveryFlood(void);

static void AnswerStat(struct Object* connection) {
  long long held = 0;
  for (int i = 0; i < gErrors; ++i)
    if (gErrored[i]) held += SocketBytesAvailable(gErrored[i], 0);
  char text[64];
  snprintf(text, sizeof text, "errors %d held %lld\n", gErrors, held);
  Answer(connection, text);
}

/* The length test comes first, so a null or short string is rejected before its text is touched.
   Commands include the newline: "ping\n" is 5 bytes. */
static int Is(stringStorage* waiting, const char* command) {
  return Length(waiting) == 5 && strncmp(VQ_TEXT(waiting), command, 5) == 0;
}

/* Only a few bytes can be a command; the floods are never read here. */
static void OnData(struct Object* connection) {
  /* Exactly five waiting bytes can match. A partial "pin" matches nothing and stays, so a later
     event can see the whole command, while two commands waiting together make 10 bytes and are
     passed over. */
  if (SocketBytesAvailable(connection, 0) > 5) return;
  stringStorage* waiting = socketLookahead(connection, 0);
  int ping = Is(waiting, "ping\n"), quit = Is(waiting, "quit\n");
  int stat = Is(waiting, "STAT\n"), readAll = Is(waiting, "read\n");
  RuntimeUnlockString(waiting);
  /* The command was matched on a lookahead, so it is taken out here, before answering; otherwise
     it would still be waiting in front of the next one. */
  if (ping || quit || stat || readAll) RuntimeUnlockString(SocketReadAll(connection, 0));
  if (ping) Answer(connection, "pong\n");
  if (stat) AnswerStat(connection);
  if (readAll) ReadEveryFlood();
  if (quit) VQ_ApplicationQuit(gApp);
}

static void ReadEveryFlood(void) {
  long long total = 0;
  for (int i = 0; i < gErrors; ++i) {
    if (!gErrored[i]) continue;
    /* Taken before the read, so the two printed numbers can be compared. */
    int kept = SocketBytesAvailable(gErrored[i], 0);
    stringStorage* all = SocketReadAll(gErrored[i], 0);
    printf("kept %d read %d\n", kept, Length(all));
    total += Length(all);
    RuntimeUnlockString(all);
    /* Gives back the lock from OnError and empties the slot, so a second "read" or "STAT" skips
       it. gErrors stays as it was, so "STAT" still reports the errors seen. */
    RuntimeUnlockObject(gErrored[i]);
    gErrored[i] = 0;
  }
  printf("all read %lld\n", total);
  fflush(0);
}

static void OnError(struct Object* connection) {
  /* Keeps the index below inside the five slots; later errors are neither printed nor stored. */
  if (gErrors >= kFloods) return;
  printf("error %d\n", socketLastErrorCode(connection, 0));
  fflush(0);
  /* The stored pointer outlives this handler, so it needs a reference of its own. */
  RuntimeLockObject(connection);
  gErrored[gErrors++] = connection;
}

/* The new object's reference passes to the caller. gConnection has to be set before the server
   listens, as OnOpen does. */
static struct Object* OnAddSocket(struct Object* server) { return RuntimeNewObject(gConnection); }

static void OnServerError(struct Object* server, int code) {
  printf("server error %d\n", code);
  fflush(0);
}

static void OnOpen(struct Object* app) {
  gApp = app;
  AppAutoCloseSetter(app, 0, 0);
  gConnection = VQSubclass(RuntimeLookupClass(VQ_STR(kTCPSocket)), VQ_STR(kFloodConnection));
  gConnection->events[kDataAvailable].vector = OnData;
  gConnection->events[kError].vector = OnError;
  struct Class* server = VQSubclass(RuntimeLookupClass(VQ_STR(kServerSocket)), VQ_STR(kFloodServer));
  server->events[kAddSocket].vector = OnAddSocket;
  server->events[kServerError].vector = OnServerError;
  gServer = RuntimeNewObject(server);
  /* Port 0 leaves the choice to the system, so the real number is read back after Listen and
     printed for the peers. */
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
  struct Class* mine = VQSubclass(base, VQ_STR(kFloodApp));
  mine->events[kOpen].vector = OnOpen;
  struct Object* app = RuntimeNewObject(mine);
  RuntimeRegisterAppObject(app);
  /* The creating reference is dropped after registration, so the object is still held while it is
     being registered. */
  RuntimeUnlockObject(app);
  RuntimeRun();
  RuntimeUnlockObject(gServer);
  return RuntimeExit();
}
