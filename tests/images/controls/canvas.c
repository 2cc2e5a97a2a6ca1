/* Canvases in a window, driven by a user (xdotool, see drive_canvas.sh): the
   Paint handler's drawing over the backdrop, read back through the canvas's
   Graphics (the same object on each read); Scroll(10, 0) moving the pixels and
   the control on the canvas by 10 while the uncovered strip is drawn again; a
   click taken by a MouseDown handler (MouseUp at canvas coordinates) and one
   that a canvas without handler passes to the button behind it; Tab reaching
   KeyDown only on the canvas that accepts tabs; a canvas that closes its
   window from its own KeyDown; and Graphics objects kept past the close that
   draw nothing. */
#include "controls_image.h"

extern void RuntimeSetFocus(struct Object* control);
extern struct Object* newPicture(int width, int height, int depth);
extern struct Object* pictureGraphicsGetter(struct Object* p, int parameter);
extern unsigned graphicsPixelGetter(struct Object* g, int x, int y);
extern void graphicsForeColorSetter(struct Object* g, int parameter, unsigned colour);
extern int graphicsWidthGetter(struct Object* g, int parameter);
extern void RuntimeGraphicsFillRect(struct Object* g, int x, int y, int w, int h);
extern struct Object* canvasGraphicsGetter(struct Object* canvas, int parameter);
extern void canvasBackdropSetter(struct Object* canvas, int parameter, struct Object* picture);
extern void canvasScroll(struct Object* canvas, int dx, int dy, int x, int y, int width, int height, int move);

VQ_STRING(kCanvas, "Canvas");
VQ_STRING(kPushButton, "PushButton");
VQ_STRING(kTestControl, "TestControl");
VQ_STRING(kTestWindow, "TestWindow");
VQ_STRING(kArtClass, "ArtCanvas");
VQ_STRING(kKeyClass, "KeyCanvas");
VQ_STRING(kButtonClass, "BehindButton");
VQ_STRING(kTitle, "Canvases");
VQ_STRING(kArt, "Art");
VQ_STRING(kGlass, "Glass");
VQ_STRING(kBehind, "Behind");
VQ_STRING(kChild, "Child");
VQ_STRING(kK1, "K1");
VQ_STRING(kK2, "K2");

static struct Object* gWindow;
static struct Object* gKeptFromPaint;
static int gMarker = 1;

/* The backdrop covers the canvas's top-left 50 x 50 in red; Paint adds a blue
   square beside it and, while the marker is on, a black bar inside it. */
static void OnPaint(struct Object* canvas, struct Object* g) {
  graphicsForeColorSetter(g, 0, 0x0000FF);
  RuntimeGraphicsFillRect(g, 60, 10, 10, 10);
  if (gMarker) {
    graphicsForeColorSetter(g, 0, 0x000000);
    RuntimeGraphicsFillRect(g, 5, 30, 2, 10);
  }
  if (!gKeptFromPaint) {
    gKeptFromPaint = g;
    RuntimeLockObject(g);
  }
}
static int OnMouseDown(struct Object* c, int x, int y) {
  printf("MouseDown %s %d,%d\n", NameOf(c), x, y);
  fflush(0);
  return 1;
}
static void OnMouseUp(struct Object* c, int x, int y) {
  printf("MouseUp %s %d,%d\n", NameOf(c), x, y);
  fflush(0);
}
static int OnKeyDown(struct Object* c, stringStorage* key) {
  printf("KeyDown %s %d\n", NameOf(c), VQ_TEXT(key)[0]);
  fflush(0);
  if (VQ_TEXT(key)[0] == 'q') CallMethod(gWindow, "Close");
  return 1;
}
static void OnGotFocus(struct Object* c) { printf("GotFocus %s\n", NameOf(c)), fflush(0); }
static void OnLostFocus(struct Object* c) { printf("LostFocus %s\n", NameOf(c)), fflush(0); }
static struct Object* gK2;
/* The button gives the keys back to K2, which closes the window on q. */
static void OnAction(struct Object* b) {
  printf("Action %s\n", NameOf(b)), fflush(0);
  RuntimeSetFocus(gK2);
}

static void Probe(const char* what, struct Object* g, int x, int y) {
  printf("%s (%d, %d): %06X\n", what, x, y, graphicsPixelGetter(g, x, y) & 0xFFFFFF);
  fflush(0);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* canvas = RuntimeLookupClass(VQ_STR(kCanvas));
  printf("Canvas instance size %d\n", canvas->instanceSize);
  struct Class* art = ControlSubclass(VQ_STR(kCanvas), VQ_STR(kArtClass), 0);
  Handle(art, "Paint", OnPaint);
  Handle(art, "MouseDown", OnMouseDown);
  Handle(art, "MouseUp", OnMouseUp);
  struct Class* keyed = ControlSubclass(VQ_STR(kCanvas), VQ_STR(kKeyClass), 0);
  Handle(keyed, "KeyDown", OnKeyDown);
  Handle(keyed, "GotFocus", OnGotFocus);
  Handle(keyed, "LostFocus", OnLostFocus);
  struct Class* button = ControlSubclass(VQ_STR(kPushButton), VQ_STR(kButtonClass), 0);
  Handle(button, "Action", OnAction);
  RuntimeRegisterAppObject(0);

  gWindow = NewTestWindow(RuntimeLookupClass(VQ_STR(kTestWindow)), VQ_STR(kTitle), 100, 100, 400, 300);
  struct Object* behind = NewControl(button, VQ_STR(kBehind), 20, 200, 100, 30);
  struct Object* glass = NewControl(canvas, VQ_STR(kGlass), 10, 190, 150, 60);
  struct Object* a = NewControl(art, VQ_STR(kArt), 20, 20, 120, 100);
  struct Object* child = NewControl(RuntimeLookupClass(VQ_STR(kTestControl)), VQ_STR(kChild), 100, 80, 20, 20);
  struct Object* k1 = NewControl(keyed, VQ_STR(kK1), 200, 20, 80, 40);
  struct Object* k2 = NewControl(keyed, VQ_STR(kK2), 200, 80, 80, 40);
  Set(k1, "AcceptFocus", 1);
  Set(k2, "AcceptFocus", 1);
  Set(k2, "AcceptTabs", 1);
  gK2 = k2;
  printf("Graphics without a pane: %s\n", canvasGraphicsGetter(a, 0) ? "object" : "nil");

  struct Object* red = newPicture(50, 50, 32);
  struct Object* pg = pictureGraphicsGetter(red, 0);
  graphicsForeColorSetter(pg, 0, 0xFF0000);
  RuntimeGraphicsFillRect(pg, 0, 0, 50, 50);
  RuntimeUnlockObject(pg);
  canvasBackdropSetter(a, 0, red);
  RuntimeUnlockObject(red);

  struct Object* controls[] = {behind, glass, a, child, k1, k2};
  for (int i = 0; i < 6; ++i) AddControl(gWindow, controls[i]);
  CallMethod(gWindow, "Show");
  DoEvents(50);

  struct Object* g = canvasGraphicsGetter(a, 0);
  struct Object* again = canvasGraphicsGetter(a, 0);
  printf("Graphics read twice: %s\n", g == again ? "the same object" : "two objects");
  RuntimeUnlockObject(again);
  Probe("backdrop", g, 20, 20);
  Probe("marker over the backdrop", g, 5, 35);
  Probe("Paint beside the backdrop", g, 65, 15);
  Probe("neither", g, 100, 40);

  gMarker = 0;
  printf("child Left %d\n", Get(child, "Left"));
  canvasScroll(a, 0, 0, 0, 0, -10000, -10000, 1);
  printf("Scroll(0, 0): child Left %d\n", Get(child, "Left"));
  /* Pixels first: a control that moves has GTK draw the whole window again. */
  canvasScroll(a, 10, 0, 0, 0, -10000, -10000, 0);
  DoEvents(30);
  printf("Scroll(10, 0) leaving the controls: child Left %d\n", Get(child, "Left"));
  Probe("marker moved by 10", g, 15, 35);
  Probe("uncovered strip drawn again", g, 5, 35);
  Probe("Paint's square moved by 10", g, 75, 15);
  Probe("and not drawn again where it was", g, 65, 15);
  canvasScroll(a, 10, 0, 0, 0, -10000, -10000, 1);
  DoEvents(30);
  printf("Scroll(10, 0): child Left %d\n", Get(child, "Left"));

  RuntimeSetFocus(k1);
  DoEvents(20);
  Say("shown");
  RuntimeRun();
  Say("quit");

  RuntimeGraphicsFillRect(g, 0, 0, 50, 50);
  RuntimeGraphicsFillRect(gKeptFromPaint, 0, 0, 50, 50);
  printf("after the close: kept Graphics Width %d and %d, drawing through them did nothing\n",
         graphicsWidthGetter(g, 0), graphicsWidthGetter(gKeptFromPaint, 0));
  RuntimeUnlockObject(g);
  RuntimeUnlockObject(gKeptFromPaint);
  for (int i = 0; i < 6; ++i) RuntimeUnlockObject(controls[i]);
  RuntimeUnlockObject(gWindow);
  return RuntimeExit();
}
