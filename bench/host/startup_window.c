/* The image of the start-up benchmark: an application whose one window opens
   with it (its Layout makes it visible) and which quits at the window's first
   Paint, so the process runs from exec to the first drawing and ends. */
#include "windows_image.h"

extern void WindowDefaultConstructor(struct Object* w);
extern void ApplicationQuit(struct Object* app, int raiseEnd);

VQ_STRING(kWindow, "Window");
VQ_STRING(kStartupWindow, "StartupWindow");

static void OnLayout(struct Object* w) {
  Set(w, "Left", 50);
  Set(w, "Top", 60);
  Set(w, "Width", 300);
  Set(w, "Height", 200);
  FIELD(w, 52, char) = 1; /* visible */
}

static int gPainted;

static void OnPaint(struct Object* w, struct Object* g) {
  if (gPainted++) return;
  ApplicationQuit(0, 0);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  RuntimeRegisterAppObject(0);
  struct Class* startup = VQSubclass(RuntimeLookupClass(VQ_STR(kWindow)), VQ_STR(kStartupWindow));
  Handle(startup, "Layout", OnLayout);
  Handle(startup, "Paint", OnPaint);
  struct Object* w = RuntimeNewObject(startup);
  WindowDefaultConstructor(w);
  RuntimeRun();
  RuntimeUnlockObject(w);
  return RuntimeExit();
}
