/* What the window manager sees of a window object: FullScreen sets
   _NET_WM_STATE_FULLSCREEN and the position setters do nothing meanwhile,
   leaving it gives the frame back; Maximize, Minimize and Restore reach the
   window manager; a modal window (Frame 2) is transient for the front window.
   The states are read with xprop. */
#include "windows_image.h"

extern int system(const char* command);
extern void RuntimeCloseWindow(struct Object* w);
extern void WindowMaximize(struct Object* w);
extern void WindowMinimize(struct Object* w);
extern void WindowRestore(struct Object* w);

VQ_STRING(kWindow, "Window");
VQ_STRING(kPlain, "Plain");
VQ_STRING(kFullTitle, "WM Full");
VQ_STRING(kParentTitle, "WM Parent");
VQ_STRING(kModalTitle, "WM Modal");

static int gFrame;
static stringStorage* gTitle;

static void OnLayout(struct Object* w) {
  SetWindowBounds(w, 100, 100, 300, 200);
  FIELD(w, 52, char) = 1;
  FIELD(w, 54, char) = 1;
  FIELD(w, 104, int) = gFrame;
  stringSetter(w, 92, gTitle);
}

/* Whether xprop shows the text in the property of the window with the title. */
static int Shows(const char* title, const char* property, const char* text) {
  char command[256];
  char* p = command;
  const char* parts[] = {"xprop -name '", title, "' ", property, " 2>/dev/null | grep -q ", text, 0};
  for (int i = 0; parts[i]; ++i)
    for (const char* q = parts[i]; *q; ++q) *p++ = *q;
  *p = 0;
  return system(command) == 0;
}

/* Turns the loop until xprop agrees, for at most about five seconds. */
static int AwaitState(const char* title, const char* property, const char* text, int wanted) {
  for (int i = 0; i < 100; ++i) {
    if (Shows(title, property, text) == wanted) return 1;
    DoEvents(5);
  }
  return 0;
}

static struct Object* Open(struct Class* cls, int frame, stringStorage* title) {
  gFrame = frame;
  gTitle = title;
  struct Object* w = NewDesigned(cls);
  AwaitState(VQ_TEXT(title), "WM_STATE", "Normal", 1);
  DoEvents(20);
  return w;
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  RuntimeRegisterAppObject(0);
  struct Class* plain = VQSubclass(RuntimeLookupClass(VQ_STR(kWindow)), VQ_STR(kPlain));
  Handle(plain, "Layout", OnLayout);

  struct Object* w = Open(plain, 0, VQ_STR(kFullTitle));
  int left = Get(w, "Left"), width = Get(w, "Width"), height = Get(w, "Height");
  printf("shown: Width %d Height %d\n", width, height);
  Set(w, "FullScreen", 1);
  printf("FullScreen: _NET_WM_STATE_FULLSCREEN %d\n",
         AwaitState("WM Full", "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN", 1));
  DoEvents(20);
  int fullLeft = Get(w, "Left");
  Set(w, "Left", fullLeft + 40);
  Set(w, "Width", 50);
  printf("setters while full screen: Left moved %d, Width %d\n", Get(w, "Left") - fullLeft, Get(w, "Width"));
  Set(w, "FullScreen", 0);
  int left_state = AwaitState("WM Full", "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN", 0);
  for (int i = 0; i < 100 && Get(w, "Width") != width; ++i) DoEvents(5);
  printf("left full screen: state gone %d, Width %d Height %d, Left back %d\n", left_state, Get(w, "Width"),
         Get(w, "Height"), Get(w, "Left") == left);

  WindowMaximize(w);
  printf("Maximize: %d\n", AwaitState("WM Full", "_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_VERT", 1));
  WindowRestore(w);
  printf("Restore: maximized state gone %d\n",
         AwaitState("WM Full", "_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_VERT", 0));
  WindowMinimize(w);
  printf("Minimize: %d\n", AwaitState("WM Full", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", 1));
  WindowRestore(w);
  printf("Restore: hidden state gone %d\n", AwaitState("WM Full", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", 0));
  RuntimeCloseWindow(w);
  RuntimeUnlockObject(w);

  struct Object* parent = Open(plain, 0, VQ_STR(kParentTitle));
  struct Object* modal = Open(plain, 2, VQ_STR(kModalTitle));
  printf("Frame 2 window: WM_TRANSIENT_FOR %d\n", Shows("WM Modal", "WM_TRANSIENT_FOR", "window"));
  printf("document window: WM_TRANSIENT_FOR %d\n", Shows("WM Parent", "WM_TRANSIENT_FOR", "window"));
  RuntimeCloseWindow(modal);
  RuntimeCloseWindow(parent);
  RuntimeUnlockObject(modal);
  RuntimeUnlockObject(parent);
  fflush(0);
  return 0;
}
