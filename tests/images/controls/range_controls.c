/* Scroll bars and sliders of the real classes in a window, driven by a user
   (xdotool, see drive_range_controls.sh): thumbs dragged with live scrolling
   (a ValueChanged per movement) and without (one at release), in both
   orientations of both classes; the wheel; arrow and Page keys on a focused
   slider; an assignment inside ValueChanged that fires nothing more; designer
   values 200..300 at 250 that fire nothing at creation; a MouseDown answering
   True that keeps the thumb still and tracks the mouse; a scroll bar that
   does not accept the focus, skipped by Tab. */
#include "controls_image.h"

VQ_STRING(kScrollBar, "ScrollBar");
VQ_STRING(kSlider, "Slider");
VQ_STRING(kTestWindow, "TestWindow");
VQ_STRING(kBarClass, "LoggingScrollBar");
VQ_STRING(kSliderClass, "LoggingSlider");
VQ_STRING(kWindowClass, "RangesWindow");
VQ_STRING(kTitle, "Ranges");
VQ_STRING(kH, "H");
VQ_STRING(kV, "V");
VQ_STRING(kHS, "HS");
VQ_STRING(kVS, "VS");
VQ_STRING(kD, "D");
VQ_STRING(kA, "A");
VQ_STRING(kM, "M");
VQ_STRING(kN1, "N1");
VQ_STRING(kN2, "N2");
VQ_STRING(kN3, "N3");
VQ_STRING(kQ, "Q");

static struct Object* gWindow;

static void OnValueChanged(struct Object* o) {
  int value = Get(o, "Value");
  printf("ValueChanged %s %d\n", NameOf(o), value);
  fflush(0);
  /* A's handler puts the value back to 10: that assignment fires nothing. */
  if (NameOf(o)[0] == 'A' && value != 10) Set(o, "Value", 10);
}
static void OnGotFocus(struct Object* o) {
  printf("GotFocus %s\n", NameOf(o));
  fflush(0);
}
static int OnMouseDown(struct Object* o, int x, int y) {
  const char* name = NameOf(o);
  if (name[0] == 'Q') {
    Say("MouseDown Q closes the window");
    CallMethod(gWindow, "Close");
    return 1;
  }
  if (name[0] != 'M') return 0;
  printf("MouseDown M %d,%d\n", x, y);
  fflush(0);
  return 1;
}
static void OnMouseDrag(struct Object* o, int x, int y) {
  printf("MouseDrag %s %d,%d\n", NameOf(o), x, y);
  fflush(0);
}
static void OnMouseUp(struct Object* o, int x, int y) {
  printf("MouseUp %s %d,%d\n", NameOf(o), x, y);
  fflush(0);
}

static struct Object* NewRange(struct Class* cls, stringStorage* name, int left, int top, int width, int height,
                               int minimum, int value, int maximum, int lineStep, int pageStep, int live) {
  struct Object* o = NewControl(cls, name, left, top, width, height);
  Set(o, "Minimum", minimum);
  Set(o, "Maximum", maximum);
  Set(o, "Value", value);
  Set(o, "LineStep", lineStep);
  Set(o, "PageStep", pageStep);
  Set(o, "LiveScroll", live);
  if (PropertyIndex(cls, "AcceptFocus") >= 0) Set(o, "AcceptFocus", 1);
  return o;
}

static struct Class* LoggingClass(stringStorage* builtin, stringStorage* name) {
  struct Class* c = ControlSubclass(builtin, name, 0);
  Handle(c, "ValueChanged", OnValueChanged);
  Handle(c, "GotFocus", OnGotFocus);
  Handle(c, "MouseDown", OnMouseDown);
  Handle(c, "MouseDrag", OnMouseDrag);
  Handle(c, "MouseUp", OnMouseUp);
  return c;
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* bar = LoggingClass(VQ_STR(kScrollBar), VQ_STR(kBarClass));
  struct Class* slider = LoggingClass(VQ_STR(kSlider), VQ_STR(kSliderClass));
  printf("instance sizes %d %d\n", RuntimeLookupClass(VQ_STR(kScrollBar))->instanceSize,
         RuntimeLookupClass(VQ_STR(kSlider))->instanceSize);
  struct Class* window = VQSubclass(RuntimeLookupClass(VQ_STR(kTestWindow)), VQ_STR(kWindowClass));
  RuntimeRegisterAppObject(0);

  gWindow = NewTestWindow(window, VQ_STR(kTitle), 100, 100, 520, 320);
  struct Object* controls[12];
  int n = 0;
  controls[n++] = NewRange(bar, VQ_STR(kH), 20, 20, 300, 16, 0, 0, 100, 2, 10, 1);
  controls[n++] = NewRange(bar, VQ_STR(kV), 480, 20, 16, 200, 0, 0, 100, 1, 10, 0);
  controls[n++] = NewRange(slider, VQ_STR(kHS), 20, 60, 300, 24, 0, 0, 100, 5, 20, 0);
  controls[n++] = NewRange(slider, VQ_STR(kVS), 440, 20, 24, 200, 0, 0, 100, 2, 10, 1);
  struct Object* d = controls[n++] = NewRange(bar, VQ_STR(kD), 20, 100, 300, 16, 200, 250, 300, 1, 10, 1);
  struct Object* a = controls[n++] = NewRange(bar, VQ_STR(kA), 20, 130, 300, 16, 0, 0, 100, 1, 10, 1);
  struct Object* m = controls[n++] = NewRange(bar, VQ_STR(kM), 20, 160, 300, 16, 0, 0, 100, 1, 10, 1);
  controls[n++] = NewRange(bar, VQ_STR(kN1), 20, 200, 300, 16, 0, 0, 100, 1, 10, 1);
  struct Object* n2 = controls[n++] = NewRange(bar, VQ_STR(kN2), 20, 230, 300, 16, 0, 0, 100, 1, 10, 1);
  controls[n++] = NewRange(bar, VQ_STR(kN3), 20, 260, 300, 16, 0, 0, 100, 1, 10, 1);
  controls[n++] = NewRange(bar, VQ_STR(kQ), 380, 290, 100, 16, 0, 0, 100, 1, 10, 1);
  Set(n2, "AcceptFocus", 0);
  printf("D stored %d..%d at %d\n", Get(d, "Minimum"), Get(d, "Maximum"), Get(d, "Value"));
  for (int i = 0; i < n; ++i) AddControl(gWindow, controls[i]);
  CallMethod(gWindow, "Show");
  printf("D shown %d..%d at %d\n", Get(d, "Minimum"), Get(d, "Maximum"), Get(d, "Value"));
  Set(a, "Value", 40);
  printf("A reads %d\n", Get(a, "Value"));
  Say("shown");
  RuntimeRun();
  printf("M value %d\n", Get(m, "Value"));
  Say("quit");
  for (int i = 0; i < n; ++i) RuntimeUnlockObject(controls[i]);
  RuntimeUnlockObject(gWindow);
  return RuntimeExit();
}
