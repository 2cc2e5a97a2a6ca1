/* An application carrying the control plug-in
   (tests/plugins/libraries/control_plugin.c) with controls of both its classes
   in a window, driven by a user (drive_controls.sh): the pattern in the drawing
   area and in the plug-in's own widget, a redrawing property, idle time, state
   changes and a menu pass; then (from the script) clicks, a drag, Tab and keys,
   of which the application's own KeyDown takes "k". A click on W closes the
   window from inside the plug-in; a second window is closed by the plug-in's
   idle slot. Both windows' controls are language subclasses (MyArea) of the
   plug-in's class, or the plug-in's own (W). */
#include "../windows/windows_image.h"

VQ_STRING(kTestWindow, "TestWindow");
VQ_STRING(kWindowClass, "PluginWindow");
VQ_STRING(kPatternArea, "PatternArea");
VQ_STRING(kPatternWidget, "PatternWidget");
VQ_STRING(kMyArea, "MyArea");
VQ_STRING(kTitle, "Plugin Controls");
VQ_STRING(kSecondTitle, "Idle Closes");
VQ_STRING(kA, "A");
VQ_STRING(kB, "B");
VQ_STRING(kW, "W");
VQ_STRING(kC, "C");

extern void enableMenuItems(void);
extern void intSetter(struct Object* o, int offset, int value);
extern void intInvalidateSetter(struct Object* o, int offset, int value);
typedef void (*Code)(void);
extern Code* RuntimeAllocatePluginEntrypointsTable(int count);
extern Code RuntimeLookupPluginEntrypoint(stringStorage* name);

/* The plug-in's methods, bound by entry name as compiled code binds them; its
   properties (default accessors) through the generic accessors at their
   offsets: Shade at 128 (it redraws), Answer at 132, Mode at 136. */
VQ_STRING(kProbe, "PatternArea.Probe(x As Integer, y As Integer) As Integer");
VQ_STRING(kIdles, "PatternArea.Idles() As Integer");
VQ_STRING(kMenuPasses, "PatternArea.MenuPasses() As Integer");
VQ_STRING(kOwnsWidget, "PatternArea.OwnsWidget() As Boolean");
VQ_STRING(kWidgetProbe, "PatternWidget.Probe(x As Integer, y As Integer) As Integer");
VQ_STRING(kWidgetOwns, "PatternWidget.OwnsWidget() As Boolean");
enum { kShade = 128, kAnswer = 132, kMode = 136 };
static Code* gCodes;
static struct Class* gWidgetClass;
extern unsigned RuntimeTicks(void);

static int gClosed;

/* The plug-in's method of the control's own plug-in class. */
static int Call0(struct Object* o, const char* method) {
  int widget = o->cls == gWidgetClass;
  Code code = method[0] == 'I' ? gCodes[1] : method[0] == 'M' ? gCodes[2] : gCodes[widget ? 5 : 3];
  return ((int (*)(struct Object*))code)(o);
}
static int Probe(struct Object* o, int x, int y) {
  return ((int (*)(struct Object*, int, int))gCodes[o->cls == gWidgetClass ? 4 : 0])(o, x, y);
}
static void PrintProbes(const char* label, struct Object* o) {
  printf("%s %s: left %06X right %06X, plug-in widget %d\n", label, NameOf(o), Probe(o, 5, 5), Probe(o, 95, 55),
         Call0(o, "OwnsWidget") & 0xFF);
  fflush(0);
}
/* Runs the loop until the pixel has the colour (10 s at most). */
static void AwaitPixel(struct Object* o, int x, int y, int colour) {
  for (int i = 0; i < 1000 && Probe(o, x, y) != colour; ++i) DoEvents(1);
}

/* "k" is the application's; "m" runs a menu-enabling pass, which reaches the
   focused control's behaviour. */
static int OnKeyDown(struct Object* c, stringStorage* key) {
  int handled = VQ_TEXT(key)[0] == 'k';
  if (VQ_TEXT(key)[0] == '\t') return 0;
  if (VQ_TEXT(key)[0] == 'm') {
    int before = Call0(c, "MenuPasses");
    enableMenuItems();
    printf("menu pass reached %s: %s\n", NameOf(c), Call0(c, "MenuPasses") > before ? "yes" : "no");
  }
  printf("KeyDown %s %s%s\n", NameOf(c), VQ_TEXT(key), handled ? " (handled)" : "");
  fflush(0);
  return handled;
}
static void OnWindowClose(struct Object* w) {
  ++gClosed;
  Say("window Close");
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  RuntimeRegisterAppObject(0);
  struct Class* pattern = RuntimeLookupClass(VQ_STR(kPatternArea));
  struct Class* widget = gWidgetClass = RuntimeLookupClass(VQ_STR(kPatternWidget));
  gCodes = RuntimeAllocatePluginEntrypointsTable(6);
  stringStorage* names[] = {VQ_STR(kProbe), VQ_STR(kIdles), VQ_STR(kMenuPasses), VQ_STR(kOwnsWidget),
                            VQ_STR(kWidgetProbe), VQ_STR(kWidgetOwns)};
  for (int i = 0; i < 6; ++i) gCodes[i] = RuntimeLookupPluginEntrypoint(names[i]);
  printf("instance sizes: PatternArea %d, PatternWidget %d\n", pattern->instanceSize, widget->instanceSize);
  struct Class* mine = VQSubclass(pattern, VQ_STR(kMyArea));
  Handle(mine, "KeyDown", OnKeyDown);
  struct Class* windowClass = VQSubclass(RuntimeLookupClass(VQ_STR(kTestWindow)), VQ_STR(kWindowClass));
  Handle(windowClass, "Close", OnWindowClose);

  struct Object* w = NewTestWindow(windowClass, VQ_STR(kTitle), 100, 100, 400, 250);
  struct Object* a = NewControl(mine, VQ_STR(kA), 10, 10, 100, 60);
  struct Object* b = NewControl(mine, VQ_STR(kB), 10, 100, 100, 60);
  struct Object* own = NewControl(widget, VQ_STR(kW), 150, 10, 100, 60);
  intSetter(b, kAnswer, 1);
  AddControl(w, a);
  AddControl(w, b);
  AddControl(w, own);
  CallMethod(w, "Show");
  AwaitPixel(a, 5, 5, 0xFF0000);
  AwaitPixel(own, 95, 55, 0x0000FF);
  PrintProbes("drawn", a);
  PrintProbes("drawn", own);

  /* Shade redraws through its default setter. */
  intInvalidateSetter(a, kShade, 1);
  AwaitPixel(a, 5, 5, 0x00FF00);
  PrintProbes("shaded", a);

  /* Idle runs every 10 ticks: about 12 times in two seconds. */
  int idles = Call0(a, "Idles");
  unsigned until = RuntimeTicks() + 120;
  while (RuntimeTicks() < until) DoEvents(1);
  idles = Call0(a, "Idles") - idles;
  printf("idle calls in two seconds: %s\n", idles >= 6 && idles <= 14 ? "about 12" : "wrong");
  if (idles < 6 || idles > 14) printf("(%d)\n", idles);
  fflush(0);

  Set(a, "Enabled", 0);
  Set(a, "Enabled", 1);
  Set(a, "Visible", 0);
  Set(a, "Visible", 1);

  intSetter(own, kMode, 1);
  Say("shown");
  while (!gClosed) DoEvents(1);
  Say("first window closed");

  struct Object* second = NewTestWindow(windowClass, VQ_STR(kSecondTitle), 100, 100, 200, 100);
  struct Object* c = NewControl(mine, VQ_STR(kC), 10, 10, 100, 60);
  AddControl(second, c);
  intSetter(c, kMode, 2);
  /* Disabled: it takes no focus when its window opens, and idles all the same. */
  Set(c, "Enabled", 0);
  CallMethod(second, "Show");
  while (gClosed < 2) DoEvents(1);
  Say("second window closed");

  struct Object* controls[] = {a, b, own, c};
  for (int i = 0; i < 4; ++i) RuntimeUnlockObject(controls[i]);
  RuntimeUnlockObject(w);
  RuntimeUnlockObject(second);
  Say("quit");
  return RuntimeExit();
}
