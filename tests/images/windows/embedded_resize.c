/* A container embedded in a window that a window manager (openbox) resizes:
   the container, locked to all four sides of its host, hears Resized and never
   Resizing (the host's native window does not resize live), and its stored
   size follows; a move of the control alone is Moved. The size is set with
   xdotool. */
#include "windows_image.h"

extern int system(const char* command);
extern void EmbedWithin(struct Object* t, struct Object* w, int left, int top, int width, int height);

VQ_STRING(kWindow, "Window");
VQ_STRING(kContainerControl, "ContainerControl");
VQ_STRING(kHostClass, "ResizedHost");
VQ_STRING(kCardClass, "LockedCard");
VQ_STRING(kTitle, "EWC Host");

static struct Object* gCard;
/* Set once the window is shown: embedding and showing lay the container out too. */
static int gLogging;

static void OnHostLayout(struct Object* w) {
  SetWindowBounds(w, 100, 100, 300, 200);
  FIELD(w, 52, char) = 1;  /* Visible */
  FIELD(w, 54, char) = 1;  /* Resizeable */
  stringSetter(w, 92, VQ_STR(kTitle));
}
static void OnCardLayout(struct Object* t) { SetWindowBounds(t, 0, 0, 200, 100); }
static void OnResized(struct Object* t) {
  if (!gLogging) return;
  printf("Card Resized: Width %d, Height %d\n", Get(t, "Width"), Get(t, "Height"));
  fflush(0);
}
static void OnResizing(struct Object* t) { Say("Card Resizing"); }
static void OnMoved(struct Object* t) {
  if (!gLogging) return;
  printf("Card Moved: Left %d\n", Get(t, "Left"));
  fflush(0);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  RuntimeRegisterAppObject(0);
  struct Class* host = VQSubclass(RuntimeLookupClass(VQ_STR(kWindow)), VQ_STR(kHostClass));
  Handle(host, "Layout", OnHostLayout);
  struct Class* card = VQSubclass(RuntimeLookupClass(VQ_STR(kContainerControl)), VQ_STR(kCardClass));
  Handle(card, "Layout", OnCardLayout);
  Handle(card, "Resized", OnResized);
  Handle(card, "Resizing", OnResizing);
  Handle(card, "Moved", OnMoved);

  struct Object* w = NewDesigned(host);
  gCard = RuntimeNewObject(card);
  Set(gCard, "LockLeft", 1);
  Set(gCard, "LockTop", 1);
  Set(gCard, "LockRight", 1);
  Set(gCard, "LockBottom", 1);
  EmbedWithin(gCard, w, 50, 50, -1, -1);
  for (int i = 0; i < 100 && system("xprop -name 'EWC Host' WM_STATE 2>/dev/null | grep -q Normal") != 0; ++i)
    DoEvents(5);
  DoEvents(20);
  printf("embedded: Width %d, Height %d\n", Get(gCard, "Width"), Get(gCard, "Height"));
  fflush(0);
  gLogging = 1;
  Set(gCard, "Left", 60);
  DoEvents(10);
  system("xdotool search --sync --onlyvisible --name '^EWC Host$' windowsize --sync 340 260");
  for (int i = 0; i < 200 && Get(gCard, "Width") == 200; ++i) DoEvents(5);
  DoEvents(20);
  printf("after the user's resize: Width %d, Height %d\n", Get(gCard, "Width"), Get(gCard, "Height"));
  fflush(0);
  RuntimeUnlockObject(gCard);
  RuntimeUnlockObject(w);
  return RuntimeExit();
}
