/* A ServerSocket without an AddSocket handler: the pool's first fill, on the
   first poll after Listen, asks for a socket nobody makes, and the
   NilObjectException it raises is not handled, so the application ends. */
#include "vqruntime.h"

extern int printf(const char* format, ...);
extern int fflush(void* stream);
extern void AppAutoCloseSetter(struct Object* app, int parameter, int value);
extern void ServerSocketPortSetter(struct Object* server, int parameter, int value);
extern void ServerSocketListen(struct Object* server);

VQ_STRING(kApplication, "Application");
VQ_STRING(kBareApp, "BareServerApp");
VQ_STRING(kServerSocket, "ServerSocket");
VQ_STRING(kBareServer, "BareServer");

enum { kOpen };

static struct Object* gServer;

static void OnOpen(struct Object* app) {
  AppAutoCloseSetter(app, 0, 0);
  gServer = RuntimeNewObject(VQSubclass(RuntimeLookupClass(VQ_STR(kServerSocket)), VQ_STR(kBareServer)));
  ServerSocketPortSetter(gServer, 0, 0);
  ServerSocketListen(gServer);
  printf("listening\n");
  fflush(0);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* mine = VQSubclass(RuntimeLookupClass(VQ_STR(kApplication)), VQ_STR(kBareApp));
  mine->events[kOpen].vector = OnOpen;
  struct Object* app = RuntimeNewObject(mine);
  RuntimeRegisterAppObject(app);
  RuntimeUnlockObject(app);
  RuntimeRun();
  return RuntimeExit();
}
