/* A TCP round trip on loopback between sockets of the demo: a ServerSocket on
   a port the system chooses hands each connection to a TCPSocket made in its
   AddSocket, which answers a line with "pong"; a second TCPSocket connects,
   sends "ping" and reads the answer. */
#include "demo.h"

/* StartRoundTrip only prepares the classes and begins to connect; the rest happens in event
   handlers. OnConnected sends the question, OnQuestion replies on the accepted socket and OnAnswer
   prints the result. Success and both error handlers end in Finish, which sets gDone, the flag
   demo.c's timer polls through RoundTripDone. ReleaseSockets comes last, after RuntimeRun has
   returned. */
extern int ServerSocketPortGetter(struct Object* server, int parameter);
extern void ServerSocketListen(struct Object* server);
extern void ServerSocketClose(struct Object* server);
extern void SocketConnect(struct Object* socket);
extern int socketLastErrorCode(struct Object* socket, int parameter);
extern stringStorage* socketLookahead(struct Object* socket, struct Object* encoding);
extern stringStorage* SocketReadAll(struct Object* socket, struct Object* encoding);
extern void SocketWrite(struct Object* socket, stringStorage* text);
extern void socketClose(struct Object* socket);

VQ_STRING(kServerSocket, "ServerSocket");
VQ_STRING(kTCPSocket, "TCPSocket");
VQ_STRING(kDemoServer, "DemoServer");
VQ_STRING(kAnsweringSocket, "AnsweringSocket");
VQ_STRING(kAskingSocket, "AskingSocket");
VQ_STRING(kLoopback, "127.0.0.1");
VQ_STRING(kPing, "ping\n");
VQ_STRING(kPong, "pong\n");

static struct Object* gServer;
static struct Object* gClient;
/* Kept here because OnAddSocket is handed only the server. */
static struct Class* gAnswering;
/* Nonzero once the trip has ended, by failure as well as by an answer. */
static int gDone;

/* Takes the socket's waiting text once a whole line is there; nil before. */
static stringStorage* TakeLine(struct Object* socket) {
  /* Looking ahead leaves the bytes in the socket, so half a line such as "pi" stays there until a
     later DataAvailable completes it. */
  stringStorage* waiting = socketLookahead(socket, 0);
  const char* text = waiting ? StringToCString(waiting) : "";
  unsigned long n = strlen(text);
  int whole = n > 0 && text[n - 1] == '\n';
  RuntimeUnlockString(waiting);
  /* The caller owns the text returned and must unlock it. */
  return whole ? SocketReadAll(socket, 0) : 0;
}

/* Once, whichever way the round trip ends: both sockets close. */
static void Finish(void) {
  if (gDone) return;
  gDone = 1;
  /* Still null when the server fails while it starts to listen, before the client is made. */
  if (gClient) socketClose(gClient);
  ServerSocketClose(gServer);
  fflush(0);
}

static struct Object* OnAddSocket(struct Object* server) { return RuntimeNewObject(gAnswering); }

static void OnServerError(struct Object* server, int code) {
  printf("The ServerSocket failed with error %d.\n", code);
  Finish();
}

/* May run more than once for a question; it answers only when the newline has arrived. */
static void OnQuestion(struct Object* socket) {
  stringStorage* line = TakeLine(socket);
  if (!line) return;
  RuntimeUnlockString(line);
  SocketWrite(socket, VQ_STR(kPong));
}

static void OnConnected(struct Object* socket) { SocketWrite(socket, VQ_STR(kPing)); }

static void OnAnswer(struct Object* socket) {
  stringStorage* line = TakeLine(socket);
  if (!line) return;
  const char* text = StringToCString(line);
  /* The precision leaves out the newline: "pong\n" has 5 bytes, so 4 are printed. */
  printf(
      "A TCP round trip on loopback: a TCPSocket sent \"ping\" to the ServerSocket's port, "
      "the TCPSocket that took the connection answered \"%.*s\".\n",
      (int)strlen(text) - 1, text);
  RuntimeUnlockString(line);
  Finish();
}

static void OnClientError(struct Object* socket) {
  printf("The TCP round trip failed with error %d.\n", socketLastErrorCode(socket, 0));
  Finish();
}

void StartRoundTrip(void) {
  gAnswering = VQSubclass(RuntimeLookupClass(VQ_STR(kTCPSocket)), VQ_STR(kAnsweringSocket));
  Handle(gAnswering, "DataAvailable", OnQuestion);
  struct Class* server = VQSubclass(RuntimeLookupClass(VQ_STR(kServerSocket)), VQ_STR(kDemoServer));
  Handle(server, "AddSocket", OnAddSocket);
  Handle(server, "Error", OnServerError);
  struct Class* asking = VQSubclass(RuntimeLookupClass(VQ_STR(kTCPSocket)), VQ_STR(kAskingSocket));
  Handle(asking, "Connected", OnConnected);
  Handle(asking, "DataAvailable", OnAnswer);
  Handle(asking, "Error", OnClientError);

  gServer = RuntimeNewObject(server);
  Set(gServer, "Port", NUMBER(0));
  ServerSocketListen(gServer);
  /* An Error raised during the listen has already run Finish, so there is no server to connect to. */
  if (gDone) return;
  gClient = RuntimeNewObject(asking);
  Set(gClient, "Address", VQ_STR(kLoopback));
  /* Read after the listen, since port 0 left the choice to the system. */
  Set(gClient, "Port", NUMBER(ServerSocketPortGetter(gServer, 0)));
  SocketConnect(gClient);
}

int RoundTripDone(void) { return gDone; }

/* Gives up the references StartRoundTrip got from RuntimeNewObject; Finish closes the sockets but
   keeps these. */
void ReleaseSockets(void) {
  RuntimeUnlockObject(gClient);
  RuntimeUnlockObject(gServer);
}
