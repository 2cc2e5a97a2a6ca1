/* A plug-in that adds two control classes, as a plug-in written in C does:
   "PatternArea" (drawn in the drawing area the runtime makes; takes the focus
   by its flag) and "PatternWidget" (drawn in a GtkDrawingArea of its own,
   handed over by the widget slot). Both paint a known pattern (the left half in
   the Shade colour, the right half blue) and print every callback but the
   frequent ones (drawing, idle, mouse moves), which they count. Methods read a
   pixel of the control's widget back and the counts; the Mode property makes a
   mouse-down (1) or the idle slot (2) close the control's window. */
#include <gtk/gtk.h>
#include <stdarg.h>
#include <stdio.h>

#include "plugin_records.h"

typedef struct VORNobject VORNobject;
typedef struct VORNstring VORNstring;

static const char* (*StringGetCString)(VORNstring*);
static VORNstring* (*GetControlName)(VORNobject*);
static void (*UnlockString)(VORNstring*);
static void* (*GetControlHandle)(VORNobject*);
static VORNobject* (*GetControlWindow)(VORNobject*);
static void* (*LoadObjectMethod)(VORNobject*, const char*);
static void (*SetForeColor)(VORNobject*, int, unsigned);
static void (*FillRect)(VORNobject*, int, int, int, int);
static int (*GraphicsWidth)(VORNobject*, int);
static int (*GraphicsHeight)(VORNobject*, int);

/* The instance's data, from byte 128. */
struct Data {
  int shade;
  int answer;
  int mode;
  int idles;
  int draws;
  int menuPasses;
};
#define DATA(o) ((struct Data*)((char*)(o) + 128))

static void Log(VORNobject* control, const char* format, ...) {
  VORNstring* name = GetControlName(control);
  printf("%s: ", StringGetCString(name));
  UnlockString(name);
  va_list args;
  va_start(args, format);
  vprintf(format, args);
  va_end(args);
  printf("\n");
  fflush(stdout);
}

static void CloseWindow(VORNobject* control) {
  VORNobject* window = GetControlWindow(control);
  /* A window's Close, or the test window's, which answers whether it closed. */
  void (*close)(VORNobject*) = (void (*)(VORNobject*))LoadObjectMethod(window, "Close()");
  if (!close) close = (void (*)(VORNobject*))LoadObjectMethod(window, "Close() As Boolean");
  if (close) close(window);
}

static void Initialize(VORNobject* control) {
  (void)control;
  printf("initialize\n");
  fflush(stdout);
}
static void Destroy(VORNobject* control) { Log(control, "destroy"); }
static void Draw(VORNobject* control, VORNobject* g) {
  static const unsigned shades[] = {0xFF0000, 0x00FF00};
  int width = GraphicsWidth(g, 0), height = GraphicsHeight(g, 0);
  SetForeColor(g, 0, shades[DATA(control)->shade & 1]);
  FillRect(g, 0, 0, width / 2, height);
  SetForeColor(g, 0, 0x0000FF);
  FillRect(g, width / 2, 0, width - width / 2, height);
  ++DATA(control)->draws;
}
static int MouseDown(VORNobject* control, int x, int y, int modifiers) {
  (void)modifiers;
  Log(control, "mouse down %d,%d answers %d", x, y, DATA(control)->answer);
  if (DATA(control)->mode == 1) CloseWindow(control);
  return DATA(control)->answer;
}
static void MouseDrag(VORNobject* control, int x, int y) { Log(control, "mouse drag %d,%d", x, y); }
static void MouseUp(VORNobject* control, int x, int y) { Log(control, "mouse up %d,%d", x, y); }
static void GotFocus(VORNobject* control) { Log(control, "got focus"); }
static void LostFocus(VORNobject* control) { Log(control, "lost focus"); }
static int KeyDown(VORNobject* control, int character, int keyCode, int modifiers) {
  (void)keyCode;
  (void)modifiers;
  /* Tab is left to the window, which moves the focus. */
  if (character == '\t') return 0;
  Log(control, "key %c", character);
  return 1;
}
static void Opened(VORNobject* control) { Log(control, "opened"); }
static void Closing(VORNobject* control) { Log(control, "closing"); }
static void Idle(VORNobject* control) {
  ++DATA(control)->idles;
  if (DATA(control)->mode == 2) {
    DATA(control)->mode = 0;
    Log(control, "idle closes the window");
    CloseWindow(control);
  }
}
static void StateChanged(VORNobject* control, int code) { Log(control, "state %d", code); }
static void EnableMenuItems(VORNobject* control) { ++DATA(control)->menuPasses; }
static void* OwnWidget(VORNobject* control) {
  (void)control;
  GtkWidget* widget = gtk_drawing_area_new();
  gtk_widget_set_name(widget, "plugin-made");
  return widget;
}

/* The behaviour record: one word per slot, at the slot's offset. */
static proc areaBehaviour[26] = {
    (proc)Initialize, (proc)Destroy, (proc)Draw,   (proc)MouseDown, (proc)MouseDrag,    (proc)MouseUp,
    (proc)GotFocus,   (proc)LostFocus, (proc)KeyDown, (proc)Opened, (proc)Closing,      (proc)Idle,
    0,                0,             0,            0,               0,                  0,
    0,                (proc)StateChanged, 0,       0,               0,                  (proc)EnableMenuItems,
};
static proc widgetBehaviour[26];

static int Probe(VORNobject* control, int x, int y) {
  GtkWidget* widget = GetControlHandle(control);
  if (!widget || !widget->window || !gdk_window_is_viewable(widget->window)) return -1;
  GdkPixbuf* pixel =
      gdk_pixbuf_get_from_drawable(0, widget->window, gdk_colormap_get_system(), x, y, 0, 0, 1, 1);
  if (!pixel) return -1;
  const guchar* p = gdk_pixbuf_get_pixels(pixel);
  int rgb = p[0] << 16 | p[1] << 8 | p[2];
  g_object_unref(pixel);
  return rgb;
}
static int Idles(VORNobject* control) { return DATA(control)->idles; }
static int Draws(VORNobject* control) { return DATA(control)->draws; }
static int MenuPasses(VORNobject* control) { return DATA(control)->menuPasses; }
static int OwnsWidget(VORNobject* control) {
  GtkWidget* widget = GetControlHandle(control);
  return widget && g_strcmp0(gtk_widget_get_name(widget), "plugin-made") == 0;
}

static struct Property properties[] = {
    {0, "Shade", "Integer", 0x1, DEFAULT_ACCESSOR, DEFAULT_ACCESSOR, 0, {0}},
    {0, "Answer", "Integer", 0, DEFAULT_ACCESSOR, DEFAULT_ACCESSOR, 4, {0}},
    {0, "Mode", "Integer", 0, DEFAULT_ACCESSOR, DEFAULT_ACCESSOR, 8, {0}},
};
static struct Method16 methods[] = {
    {(proc)Probe, 0, "Probe(x As Integer, y As Integer) As Integer", 0},
    {(proc)Idles, 0, "Idles() As Integer", 0},
    {(proc)Draws, 0, "Draws() As Integer", 0},
    {(proc)MenuPasses, 0, "MenuPasses() As Integer", 0},
    {(proc)OwnsWidget, 0, "OwnsWidget() As Boolean", 0},
};

static struct ControlRecord area = {8, "PatternArea", sizeof(struct Data), 0x1, {0}, properties, COUNT(properties),
                                    methods, COUNT(methods), 0, 0, areaBehaviour, 0, 0, 0, 0};
static struct ControlRecord widget = {8, "PatternWidget", sizeof(struct Data), 0, {0}, properties, COUNT(properties),
                                      methods, COUNT(methods), 0, 0, widgetBehaviour, 0, 0, 0, 0};

void VORNPluginMain(void* (*resolve)(const char* name)) {
  ((void (*)(int))resolve("RegisterPluginVersion"))(8);
  StringGetCString = resolve("StringGetCString");
  GetControlName = resolve("VORNGetControlName");
  UnlockString = resolve("VORNUnlockString");
  GetControlHandle = resolve("VORNGetControlHandle");
  GetControlWindow = resolve("getControlWindow");
  LoadObjectMethod = resolve("VORNLoadObjectMethod");
  SetForeColor = resolve("graphicsForeColorSetter");
  FillRect = resolve("RuntimeGraphicsFillRect");
  GraphicsWidth = resolve("graphicsWidthGetter");
  GraphicsHeight = resolve("graphicsHeightGetter");
  for (int i = 0; i < 26; ++i) widgetBehaviour[i] = areaBehaviour[i];
  widgetBehaviour[84 / 4] = (proc)OwnWidget;
  void (*registerControl)(void*) = resolve("PluginRegisterControl");
  registerControl(&area);
  registerControl(&widget);
}
