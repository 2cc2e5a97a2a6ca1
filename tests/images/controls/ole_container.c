/* An OLEContainer in a window: it shows as an empty white control on screen
   and when the window is drawn into a picture, it takes no focus, and its
   events (ShowObject, EventTriggered, GotFocus, LostFocus) never fire, not
   even when Create and Destroy are called and the focus is asked for. */
#include "controls_image.h"

/* Puts one subclassed control into a test window, samples screen and picture pixels in and around
   it, and prints the results as text. ImageMain attaches the handlers to the class before it makes
   an instance, shows the window, and then calls FindWindowContent, which fills gOriginX and
   gOriginY. Probe adds that origin to window coordinates, so a probe made earlier would read the
   wrong part of the screen. The handlers print a line when called, so an event that did fire would
   show in the output. */
extern struct Object* getSystemObject(void);
extern int systemPixel(struct Object* system, int x, int y);
extern void RuntimeSetFocus(struct Object* control);
extern struct Object* newPicture(int width, int height, int depth);
extern struct Object* pictureGraphicsGetter(struct Object* p, int parameter);
extern unsigned graphicsPixelGetter(struct Object* g, int x, int y);
extern void graphicsForeColorSetter(struct Object* g, int parameter, unsigned colour);
extern void RuntimeGraphicsFillRect(struct Object* g, int x, int y, int w, int h);
extern void formDrawInto(struct Object* w, struct Object* g, int x, int y, int flags);
extern int OLEContainerCreateObject(struct Object* o, int show);
extern void OLEContainerDestroyObject(struct Object* o);
extern struct Object* OLEContainerContentGetter(struct Object* o, int parameter);

VQ_STRING(kOLEContainer, "OLEContainer");
VQ_STRING(kTestWindow, "TestWindow");
VQ_STRING(kContainerClass, "LoggingContainer");
VQ_STRING(kTitle, "Automation");
VQ_STRING(kName, "Sheet");
VQ_STRING(kProgramID, "Excel.Sheet");

static void OnShowObject(struct Object* c) { Say("ShowObject fired"); }
static struct Object* OnEventTriggered(struct Object* c, stringStorage* name, void* parameters) {
  Say("EventTriggered fired");
  return 0;
}
static void OnGotFocus(struct Object* c) { Say("GotFocus fired"); }
static void OnLostFocus(struct Object* c) { Say("LostFocus fired"); }

enum { kLeft = 100, kTop = 100, kWidth = 200, kHeight = 150 };

static int gOriginX, gOriginY;

/* The mask drops the top byte, so a white pixel equals 0xFFFFFF whatever that byte holds. The
   system object is fetched and unlocked again for each pixel, so the long scans below do not pile
   up references. */
static int ScreenPixel(int x, int y) {
  struct Object* system = getSystemObject();
  int pixel = systemPixel(system, x, y) & 0xFFFFFF;
  RuntimeUnlockObject(system);
  return pixel;
}

/* Where the window's content lies on the screen: the first pixels that differ
   from the empty screen's along a row and a column through the window. */
static void FindWindowContent(void) {
  /* Pixel (0, 0) stands for the empty screen, so the window must not cover that corner; it is
     placed at (100, 100). */
  int screen = ScreenPixel(0, 0);
  /* The row scanned is y = 100 + 150 = 250. If no pixel differs, the scan ends with gOriginX at
     1024. */
  for (gOriginX = 0; gOriginX < 1024 && ScreenPixel(gOriginX, kTop + kHeight) == screen; ++gOriginX) {
  }
  /* The column scanned is x = 100 + 200 / 2 = 200, with 768 as the limit. */
  for (gOriginY = 0; gOriginY < 768 && ScreenPixel(kLeft + kWidth / 2, gOriginY) == screen; ++gOriginY) {
  }
}

static void Probe(const char* where, int x, int y) {
  printf("%s (%d, %d): %06X\n", where, x, y, ScreenPixel(gOriginX + x, gOriginY + y));
  fflush(0);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* container = ControlSubclass(VQ_STR(kOLEContainer), VQ_STR(kContainerClass), 0);
  printf("OLEContainer instance size %d\n", RuntimeLookupClass(VQ_STR(kOLEContainer))->instanceSize);
  fflush(0);
  Handle(container, "ShowObject", OnShowObject);
  Handle(container, "EventTriggered", OnEventTriggered);
  Handle(container, "GotFocus", OnGotFocus);
  Handle(container, "LostFocus", OnLostFocus);
  struct Class* window = RuntimeLookupClass(VQ_STR(kTestWindow));
  RuntimeRegisterAppObject(0);

  struct Object* w = NewTestWindow(window, VQ_STR(kTitle), kLeft, kTop, kWidth, kHeight);
  struct Object* c = NewControl(container, VQ_STR(kName), 40, 30, 80, 60);
  SetText(c, "ProgramID", VQ_STR(kProgramID));
  AddControl(w, c);
  CallMethod(w, "Show");
  DoEvents(50);
  FindWindowContent();
  printf("window background is not white: %d\n", ScreenPixel(gOriginX + 10, gOriginY + 10) != 0xFFFFFF);
  Probe("container", 40, 30);
  Probe("container", 80, 60);
  /* The last pixel inside the control: 40 + 80 - 1 = 119 and 30 + 60 - 1 = 89. */
  Probe("container", 119, 89);
  printf("beside the container is not white: %d\n", ScreenPixel(gOriginX + 121, gOriginY + 60) != 0xFFFFFF);

  struct Object* picture = newPicture(kWidth, kHeight, 32);
  struct Object* g = pictureGraphicsGetter(picture, 0);
  graphicsForeColorSetter(g, 0, 0x0000FF);
  /* The picture starts out blue, so a pixel that formDrawInto leaves alone reads 0000FF and cannot
     be mistaken for white. */
  RuntimeGraphicsFillRect(g, 0, 0, kWidth, kHeight);
  formDrawInto(w, g, 0, 0, 0);
  printf("DrawInto over blue: (10, 10) %06X, container (40, 30) %06X, (119, 89) %06X, (120, 90) %06X\n",
         graphicsPixelGetter(g, 10, 10) & 0xFFFFFF, graphicsPixelGetter(g, 40, 30) & 0xFFFFFF,
         graphicsPixelGetter(g, 119, 89) & 0xFFFFFF, graphicsPixelGetter(g, 120, 90) & 0xFFFFFF);
  fflush(0);
  RuntimeUnlockObject(g);
  RuntimeUnlockObject(picture);

  RuntimeSetFocus(c);
  /* Events run here so that a focus change, if there were one, could reach its handler before
     Create is called. */
  DoEvents(10);
  /* Content is read before the printf calls Create, so the line reports the content as it was
     beforehand. */
  struct Object* content = OLEContainerContentGetter(c, 0);
  printf("Create %d, Content %s\n", OLEContainerCreateObject(c, 1), content ? "object" : "nil");
  OLEContainerDestroyObject(c);
  DoEvents(10);
  CallMethod(w, "Close");
  DoEvents(10);
  Say("closed");
  RuntimeUnlockObject(c);
  RuntimeUnlockObject(w);
  return RuntimeExit();
}
