/* A tab panel in a window, driven by a user (xdotool, see drive_tab_panel.sh):
   its tabs from a TabDefinition, a canvas on each of the first two tabs (red
   on the first, blue on the second) of which only the current tab's shows, a
   click on the second tab (found through _TabClickedOn) and Ctrl+Page Down on
   the notebook that has the focus then, each firing Change once; the window
   closes on the third tab. */
#include "controls_image.h"

extern struct Object* windowGraphicsGetter(struct Object* w, int parameter);
extern unsigned graphicsPixelGetter(struct Object* g, int x, int y);
extern void graphicsForeColorSetter(struct Object* g, int parameter, unsigned colour);
extern void RuntimeGraphicsFillRect(struct Object* g, int x, int y, int w, int h);
extern int TabPanelTabClickedOn(struct Object* panel, int x, int y);
extern int PagePanelCountGetter(struct Object* panel, int parameter);

VQ_STRING(kTabPanel, "TabPanel");
VQ_STRING(kCanvas, "Canvas");
VQ_STRING(kTestWindow, "TestWindow");
VQ_STRING(kPanelClass, "LoggingTabs");
VQ_STRING(kCanvasClass, "ColourCanvas");
VQ_STRING(kTitle, "Tabs");
VQ_STRING(kTabs, "Tabs");
VQ_STRING(kRed, "Red");
VQ_STRING(kBlue, "Blue");
VQ_STRING(kDefinition, "One\r\nTwo\r\nThree");

enum { kPanelLeft = 20, kPanelTop = 20 };

static struct Object* gWindow;

static void OnPaint(struct Object* canvas, struct Object* g) {
  graphicsForeColorSetter(g, 0, NameOf(canvas)[0] == 'R' ? 0xFF0000 : 0x0000FF);
  RuntimeGraphicsFillRect(g, 0, 0, 60, 40);
}

/* What shows at the middle of each canvas's place. */
static void ProbePages(const char* when) {
  struct Object* g = windowGraphicsGetter(gWindow, 0);
  printf("%s: (70, 100) %06X, (170, 100) %06X\n", when, graphicsPixelGetter(g, 70, 100) & 0xFFFFFF,
         graphicsPixelGetter(g, 170, 100) & 0xFFFFFF);
  fflush(0);
  RuntimeUnlockObject(g);
}

/* One line once the new page is drawn: the driver's next step waits for it. */
static void OnChange(struct Object* panel) {
  int value = Get(panel, "Value");
  DoEvents(20);
  char what[32] = "Change: Value ";
  what[14] = (char)('0' + value);
  what[15] = 0;
  ProbePages(what);
  if (value == 2) CallMethod(gWindow, "Close");
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  printf("PagePanel %d, TabPanel %d bytes\n", RuntimeLookupClass(VQ_STR(kTabPanel))->super->instanceSize,
         RuntimeLookupClass(VQ_STR(kTabPanel))->instanceSize);
  struct Class* tabs = ControlSubclass(VQ_STR(kTabPanel), VQ_STR(kPanelClass), 0);
  Handle(tabs, "Change", OnChange);
  struct Class* canvas = ControlSubclass(VQ_STR(kCanvas), VQ_STR(kCanvasClass), 0);
  Handle(canvas, "Paint", OnPaint);
  RuntimeRegisterAppObject(0);

  gWindow = NewTestWindow(RuntimeLookupClass(VQ_STR(kTestWindow)), VQ_STR(kTitle), 100, 100, 400, 300);
  struct Object* panel = NewControl(tabs, VQ_STR(kTabs), kPanelLeft, kPanelTop, 300, 200);
  SetText(panel, "TabDefinition", VQ_STR(kDefinition));
  struct Object* red = NewControl(canvas, VQ_STR(kRed), 40, 80, 60, 40);
  struct Object* blue = NewControl(canvas, VQ_STR(kBlue), 140, 80, 60, 40);
  Set(red, "PanelIndex", 0);
  Set(blue, "PanelIndex", 1);
  AddControl(gWindow, panel);
  AddControl(gWindow, red);
  AddControl(gWindow, blue);
  CallMethod(gWindow, "Show");
  DoEvents(50);
  printf("%d tabs, Value %d\n", PagePanelCountGetter(panel, 0), Get(panel, "Value"));
  ProbePages("first tab");
  /* The middle of the second tab, in window coordinates, for the user's click. */
  int first = -1, last = -1;
  for (int x = 0; x < 300; ++x)
    if (TabPanelTabClickedOn(panel, x, 5) == 1) {
      if (first < 0) first = x;
      last = x;
    }
  printf("second tab at %d\n", kPanelLeft + (first + last) / 2);
  printf("below the tabs: %d\n", TabPanelTabClickedOn(panel, (first + last) / 2, 150));
  fflush(0);
  Say("shown");
  RuntimeRun();
  Say("quit");
  RuntimeUnlockObject(panel);
  RuntimeUnlockObject(red);
  RuntimeUnlockObject(blue);
  RuntimeUnlockObject(gWindow);
  return RuntimeExit();
}
