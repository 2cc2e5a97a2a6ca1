/* A datagram server on a UDPSocket bound to a port of the system's choice.
   Each datagram is answered from its DataAvailable handler:
     ""              "empty" to the sender, written to "<address>:<port>";
     "to P TEXT"     TEXT to port P, written to "127.0.0.1:P";
     "quit"          "bye" to the sender, then the application ends;
     anything else   the Datagram itself, written back to where it came from.
   It prints the port it is bound to. */
#include "vqruntime.h"

extern int printf(const char* format, ...);
extern int fflush(void* stream);
extern int snprintf(char* buffer, unsigned long size, const char* format, ...);
extern int strncmp(const char* a, const char* b, unsigned long n);
extern void AppAutoCloseSetter(struct Object* app, int parameter, int value);
extern void VQ_ApplicationQuit(struct Object* app);
extern stringStorage* StringFromCString(const char* text);
extern void SocketPortSetter(struct Object* socket, int parameter, int value);
extern int SocketPortGetter(struct Object* socket, int parameter);
extern void SocketConnect(struct Object* socket);
extern struct Object* UDPReadDatagram(struct Object* socket, struct Object* encoding);
extern void UDPSocketWrite(struct Object* socket, stringStorage* address, stringStorage* data);
extern void UDPSocketWriteDatagram(struct Object* socket, struct Object* datagram);

VQ_STRING(kApplication, "Application");
VQ_STRING(kUdpApp, "UdpApp");
VQ_STRING(kUDPSocket, "UDPSocket");
VQ_STRING(kUdpEcho, "UdpEcho");

enum { kOpen };
enum { kDataAvailable, kError, kSendComplete };

/* The Datagram's fields, where compiled code reads them. */
struct Datagram {
  struct Object header;
  stringStorage* address;
  stringStorage* data;
  int port;
};

static struct Object* gApp;
static struct Object* gSocket;

static int Length(stringStorage* s) { return s ? *(int*)((char*)s + 12) : 0; }

/* The text of a string record as a C string, cut to the buffer. */
static void Copy(stringStorage* s, char* out, int size) {
  int n = Length(s);
  if (n > size - 1) n = size - 1;
  for (int i = 0; i < n; ++i) out[i] = VQ_TEXT(s)[i];
  out[n] = 0;
}

static void WriteTo(const char* address, const char* text) {
  stringStorage* to = StringFromCString(address);
  stringStorage* data = StringFromCString(text);
  UDPSocketWrite(gSocket, to, data);
  RuntimeUnlockString(to);
  RuntimeUnlockString(data);
}

static void OnData(struct Object* socket) {
  struct Object* object;
  while ((object = UDPReadDatagram(socket, 0)) != 0) {
    struct Datagram* datagram = (struct Datagram*)object;
    char text[256], from[64], to[64];
    Copy(datagram->data, text, (int)sizeof(text));
    Copy(datagram->address, from, (int)sizeof(from));
    snprintf(to, sizeof(to), "%s:%d", from, datagram->port);
    if (Length(datagram->data) == 0) {
      WriteTo(to, "empty");
    } else if (strncmp(text, "to ", 3) == 0) {
      int port = 0, at = 3;
      while (text[at] >= '0' && text[at] <= '9') port = port * 10 + (text[at++] - '0');
      snprintf(to, sizeof(to), "127.0.0.1:%d", port);
      WriteTo(to, text[at] == ' ' ? text + at + 1 : "");
    } else if (strncmp(text, "quit", 5) == 0) {
      WriteTo(to, "bye");
      VQ_ApplicationQuit(gApp);
    } else {
      UDPSocketWriteDatagram(socket, object);
    }
    RuntimeUnlockObject(object);
  }
}

static void OnError(struct Object* socket) {
  printf("socket error\n");
  fflush(0);
}

static void OnOpen(struct Object* app) {
  gApp = app;
  AppAutoCloseSetter(app, 0, 0);
  struct Class* echo = VQSubclass(RuntimeLookupClass(VQ_STR(kUDPSocket)), VQ_STR(kUdpEcho));
  echo->events[kDataAvailable].vector = OnData;
  echo->events[kError].vector = OnError;
  gSocket = RuntimeNewObject(echo);
  SocketPortSetter(gSocket, 0, 0);
  SocketConnect(gSocket);
  printf("listening %d\n", SocketPortGetter(gSocket, 0));
  fflush(0);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* base = RuntimeLookupClass(VQ_STR(kApplication));
  struct Class* mine = VQSubclass(base, VQ_STR(kUdpApp));
  mine->events[kOpen].vector = OnOpen;
  struct Object* app = RuntimeNewObject(mine);
  RuntimeRegisterAppObject(app);
  RuntimeUnlockObject(app);
  RuntimeRun();
  RuntimeUnlockObject(gSocket);
  return RuntimeExit();
}
