// Static text, group box, progress bar, line and shape controls with their
// panes in a real GTK window, drawn into pictures and clicked through their
// panes: white text stays white, the group box's frame leaves a gap for its
// caption, a determinate bar's fill, a rectangle's two border colours and
// fill, a thick shallow line without gaps, the line's 6-pixel hit distance
// and Enabled, the progress bar's pulse task, and the static text's mouse and
// accelerator events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/display/GroupBoxObject.h"
#include "controls/display/GroupBoxPane.h"
#include "controls/display/ProgressBarObject.h"
#include "controls/display/ProgressBarPane.h"
#include "controls/display/StaticTextGeneric.h"
#include "controls/display/StaticTextObject.h"
#include "controls/shapes/ShapeObjects.h"
#include "controls/shapes/ShapePanes.h"
#include "graphics/context/Graphics.h"
#include "graphics/gtk/GraphicsGTK.h"
#include "graphics/language/GraphicsObject.h"
#include "graphics/pictures/Picture.h"
#include "runtime/loop/BackgroundTask.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "windows/Windows.h"
#include "controls/x11/control_view_fixture.h"
#include "windows/x11/views/view_fixture.h"

namespace display_controls_test {

using Log = std::vector<std::string>;
// Shared by the handlers below. Tests compare the whole vector, so an extra, missing or reordered
// event fails them; SetUp empties it because it outlives each test.
Log gDisplayLog;
// What the MouseDown handler answers: 1 takes the click, 0 lets it go on. SetUp puts back 1 after
// a test that changed it.
int32_t gDisplayMouseDownAnswer = 1;

extern "C" {
// x and y arrive relative to the control, not the window: a click at (15, 12) on a label placed at
// (10, 10) is logged as "5,2".
int32_t DisplayTestMouseDown(RuntimeObject* o, int32_t x, int32_t y) {
  gDisplayLog.push_back("MouseDown " + std::string(stringStorage::CString(AsControl(o)->name)) + " " +
                        std::to_string(x) + "," + std::to_string(y));
  return gDisplayMouseDownAnswer;
}
void DisplayTestMouseUp(RuntimeObject* o, int32_t x, int32_t y) {
  gDisplayLog.push_back("MouseUp " + std::string(stringStorage::CString(AsControl(o)->name)) + " " +
                        std::to_string(x) + "," + std::to_string(y));
}
// New installs only the two mouse handlers, so a test that wants this event installs it itself
// before showing the window.
void DisplayTestAccelerator(RuntimeObject* o) {
  gDisplayLog.push_back("AcceleratorKey " + std::string(stringStorage::CString(AsControl(o)->name)));
}
}

// A picture of the size, filled with the colour, and its Graphics object.
struct Canvas {
  // The fill gives every pixel a known colour, so a probe can tell drawn from untouched. Width and
  // height pass through int16_t and must fit in it.
  Canvas(int w, int h, uint32_t fill) : width(w), height(h) {
    picture = newPicture(width, height, 32);
    g = pictureGraphicsGetter(picture, 0);
    Graphics* c = GraphicsContextOf(g);
    c->SetForeColor(RGBFromColor(fill));
    VQ::Rect all;
    VQ::SetRect(&all, 0, 0, int16_t(width), int16_t(height));
    c->PaintRect(all);
  }
  // The pixbuf exists only if At was called. The Graphics object is let go before the picture it
  // draws into.
  ~Canvas() {
    if (pixels) g_object_unref(pixels);
    RuntimeUnlockObject(g);
    RuntimeUnlockObject(picture);
  }
  // The pixel, from one read of the whole picture made after the drawing.
  uint32_t At(int x, int y) {
    // The first call freezes the picture in `pixels`: later drawing on this canvas would not be
    // seen, so a test that draws again makes a new Canvas. One read also keeps thousands of probes
    // cheap, since the image is not fetched for each pixel.
    if (!pixels) pixels = gdk_pixbuf_get_from_drawable(nullptr, GraphicsGdkDrawable(Context()),
                                                       gdk_colormap_get_system(), 0, 0, 0, 0, width, height);
    // Rows may be padded, so the row step is the rowstride and not width × channels. There is no
    // range check: x and y must lie inside the picture.
    const guchar* p = gdk_pixbuf_get_pixels(pixels) + y * gdk_pixbuf_get_rowstride(pixels) +
                      x * gdk_pixbuf_get_n_channels(pixels);
    // Packed as 0xRRGGBB, the form of the colours the tests compare with; an alpha channel, if
    // present, is ignored.
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
  Graphics* Context() const { return GraphicsContextOf(g); }
  int width, height;
  RuntimeObject* picture;
  RuntimeObject* g;
  GdkPixbuf* pixels = nullptr;
};

class DisplayControls : public ControlViewFixture {
 protected:
  void SetUp() override {
    views::ViewFixture::SetUp();
    gDisplayLog.clear();
    gDisplayMouseDownAnswer = 1;
    mWindow = NewWindow(100, 100, 400, 300);
  }
  // Makes a visible, enabled control with logging mouse handlers but does not add it to the
  // window; ShowWith does that. Values set between the two calls are therefore set before the
  // window is shown. Left 10 and width 200 give a right edge of 210.
  RuntimeObject* New(ObjectDefinition* definition, const char* name, int left, int top, int width, int height) {
    RuntimeObject* o = ObjectDefinition::NewInstance(definition);
    stringSetter(o, int32_t(offsetof(ControlObject, name)), string(name).Storage());
    AsControl(o)->visible = AsControl(o)->enabled = 1;
    VQ::SetRect(&AsControl(o)->bounds, int16_t(left), int16_t(top), int16_t(left + width), int16_t(top + height));
    views::Install(o, "MouseDown", reinterpret_cast<void*>(&DisplayTestMouseDown));
    views::Install(o, "MouseUp", reinterpret_cast<void*>(&DisplayTestMouseUp));
    mControls.push_back(o);
    return o;
  }
  // Adds the controls to the window and shows it (their panes come with it).
  void ShowWith(std::initializer_list<RuntimeObject*> controls) {
    for (RuntimeObject* o : controls) TestWindowAddControl(mWindow, o);
    Show(mWindow);
  }
  static SubPane* PaneOf(RuntimeObject* o) { return AsControl(o)->pane; }
  // The class's property of the name (its table entry, as compiled code calls it).
  static const RuntimeProperty* Property(RuntimeObject* o, const char* name) {
    RuntimeClass* cls = o->classPtr;
    // The "%" added to the name ends it, so the prefix test finds "FillColor%…" but not a longer
    // name that merely begins with FillColor.
    for (int32_t i = 0; i < cls->propertyCount; ++i)
      if (std::string(stringStorage::CString(cls->properties[i].name)).rfind(std::string(name) + "%", 0) == 0)
        return &cls->properties[i];
    // ADD_FAILURE marks the test failed but lets it run on, so callers must cope with null:
    // SetProperty then does nothing and GetProperty answers 0.
    ADD_FAILURE() << "no property " << name;
    return nullptr;
  }
  // The cast fixes the setter's signature as object, parameter, 32-bit value, and the compiler
  // cannot check it. Use it only for properties whose value is an int32_t or a colour.
  static void SetProperty(RuntimeObject* o, const char* name, int32_t value) {
    if (const RuntimeProperty* p = Property(o, name))
      reinterpret_cast<void (*)(RuntimeObject*, int32_t, int32_t)>(p->setter)(o, p->parameter, value);
  }
  static int32_t GetProperty(RuntimeObject* o, const char* name) {
    const RuntimeProperty* p = Property(o, name);
    return p ? reinterpret_cast<int32_t (*)(RuntimeObject*, int32_t)>(p->getter)(o, p->parameter) : 0;
  }

  RuntimeObject* mWindow = nullptr;
};

TEST_F(DisplayControls, WhiteStaticTextOnADarkBackgroundIsWhite) {
  RuntimeObject* label = New(GetStaticTextDefinition(), "Label", 10, 10, 200, 40);
  staticCaptionSetter(label, 0, string("WWWW").Storage());
  staticTextColorSetter(label, int32_t(offsetof(StaticTextObject, color)), 0xFFFFFF);
  staticTextSizeSetter(label, int32_t(offsetof(StaticTextObject, style.size)), 24);
  staticAttributeSetter(label, int32_t(offsetof(StaticTextObject, style.bold)), 1);
  ShowWith({label});
  GtkWidget* widget = PaneOf(label)->GetWidget();
  // GDK channels have 16 bits: 0xFF × 257 = 65535, the full value.
  EXPECT_EQ(widget->style->fg[GTK_STATE_NORMAL].red, 65535) << "the label's colour × 257";
  for (bool enabled : {true, false}) {
    controlEnabledSetter(label, 0, enabled);
    Canvas canvas(200, 40, 0x202020);
    // The last two arguments say where the pane's corner lands on the canvas, so a label at (10,
    // 10) in its window is drawn here from (0, 0).
    PaneOf(label)->DrawInto(canvas.Context(), 0, 0);
    int white = 0, grey = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 200; ++x) {
        // Only exact matches count. Smoothed letter edges blend with the dark background, so the
        // test asks for more than 20 such pixels and not for a fixed number.
        white += canvas.At(x, y) == 0xFFFFFF;
        // 40959 is 0x9FFF, whose high byte 0x9F is what an 8-bit channel shows.
        grey += canvas.At(x, y) == 0x9F9F9F;  // (65535 + 98304) / 4 = 40959
      }
    if (enabled) EXPECT_GT(white, 20) << "white text probes white";
    else EXPECT_GT(grey, 20) << "disabled text is grey";
  }
}

TEST_F(DisplayControls, GroupBoxFrameLeavesAGapForItsCaption) {
  RuntimeObject* box = New(GetGroupBoxDefinition(), "Box", 0, 0, 200, 100);
  groupCaptionSetter(box, 0, string("Options").Storage());
  ShowWith({box});
  stringStorage* caption = groupCaptionGetter(box, 0);
  EXPECT_STREQ(stringStorage::CString(caption), "Options");
  // The getter hands over a reference, which the caller must release once it has finished with the
  // text.
  stringStorage::RemoveReference(caption);
  EXPECT_EQ(static_cast<GroupBoxPane*>(PaneOf(box))->GetCaption().Encoding(), uint32_t(kEncodingUTF8));
  Canvas canvas(200, 100, 0xFFFFFF);
  PaneOf(box)->DrawInto(canvas.Context(), 0, 0);
  // Measured with the canvas's own Graphics, so the probes below follow whatever font is in use.
  int textHeight = canvas.Context()->TextHeight();
  int textWidth = int(canvas.Context()->StringWidth(string("Options"), false));
  // Stays -1 if no row matches. Three rows are tried to allow for rounding: a text height of 16
  // tries 7, 8 and 9.
  int frameRow = -1;
  // The frame's top line: the row through the middle of the caption's height
  // that is drawn at the right end of the box.
  for (int y = textHeight / 2 - 1; y <= textHeight / 2 + 1 && frameRow < 0; ++y)
    if (canvas.At(190, y) != 0xFFFFFF) frameRow = y;
  // Must stop the test here: a row of -1 would make the probes below read before the pixel data.
  ASSERT_GE(frameRow, 0) << "no top line";
  EXPECT_NE(canvas.At(2, frameRow), 0xFFFFFFu) << "the line before the gap";
  // Inside the gap (from 4, the caption's width + 2) nothing of the line but the caption's letters.
  int lineInGap = 0;
  // Letters may cross this row in the line's own colour, so some matches are allowed. An unbroken
  // line would match in all textWidth - 1 columns, well above the limit of half the width.
  for (int x = 5; x < 4 + textWidth; ++x) lineInGap += canvas.At(x, frameRow) == canvas.At(190, frameRow);
  EXPECT_LT(lineInGap, textWidth / 2) << "a gap in the line for the caption";
  // The gap ends at 4 + textWidth + 2, so this probe lies 4 pixels beyond it.
  EXPECT_EQ(canvas.At(4 + textWidth + 6, frameRow), canvas.At(190, frameRow)) << "the line after the gap";
}

TEST_F(DisplayControls, DeterminateBarFillAndTheIndeterminatePulse) {
  // A width of 104 less 2 pixels at each end leaves 100 columns, 2 to 101, so with a maximum of
  // 100 one column stands for one unit.
  RuntimeObject* bar = New(GetProgressBarDefinition(), "Bar", 10, 10, 104, 20);
  progressMaximumSetter(bar, 0, 100);
  progressValueSetter(bar, 0, 50);
  ShowWith({bar});
  ProgressBarPane* pane = static_cast<ProgressBarPane*>(PaneOf(bar));
  EXPECT_EQ(pane->PulseTask(), nullptr);
  auto filled = [&](int32_t value) {
    progressValueSetter(bar, 0, value);
    Canvas canvas(104, 20, 0xFFFFFF);
    pane->DrawInto(canvas.Context(), 0, 0);
    // Column 101 is the reference and also the last one counted, so the count can reach 99 at
    // most; that is why a full bar is expected near 99. If the fill covered this column, a full
    // bar would count as 0.
    uint32_t trough = canvas.At(101, 10);
    int n = 0;
    for (int x = 2; x < 102; ++x) n += canvas.At(x, 10) != trough;
    return n;
  };
  EXPECT_NEAR(filled(50), 50, 2);
  EXPECT_EQ(filled(0), 0);
  EXPECT_NEAR(filled(150), 99, 2) << "above the maximum: full, not longer";

  // Maximum 0: one pulse task of 10 ticks (166 ms), pulsing only while shown.
  progressMaximumSetter(bar, 0, 0);
  BackgroundTask* task = pane->PulseTask();
  ASSERT_NE(task, nullptr);
  EXPECT_TRUE(task->HasTimer());
  // A tick is 1/60 second: 10 × 1000 / 60 = 166.67, cut to 166.
  EXPECT_EQ(BackgroundTaskIntervalMilliseconds(task->Period()), 166u);
  progressMaximumSetter(bar, 0, -1);
  EXPECT_EQ(pane->PulseTask(), task) << "still the one task";
  progressValueSetter(bar, 0, 30);
  EXPECT_EQ(progressValueGetter(bar, 0), 30) << "stored while indeterminate";
  // Run is called directly, so the pulse count does not depend on waiting for the timer.
  task->Run();
  EXPECT_EQ(pane->Pulses(), 1);
  ControlVisibleSetter(bar, 0, 0);
  task->Run();
  EXPECT_EQ(pane->Pulses(), 1) << "a hidden bar does not pulse";
  ControlVisibleSetter(bar, 0, 1);
  // Going back to a determinate bar ends the task, so `task` must not be used after this line.
  progressMaximumSetter(bar, 0, 100);
  EXPECT_EQ(pane->PulseTask(), nullptr) << "the task and its timeout go";
  // The 30 stored while the bar was indeterminate now takes effect: 30 / 100 = 0.3.
  EXPECT_NEAR(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(pane->GetWidget())), 0.3, 1e-9);
}

TEST_F(DisplayControls, RectangleBordersAndFill) {
  RuntimeObject* rect = New(GetRectangleDefinition(), "Rect", 0, 0, 40, 30);
  SetProperty(rect, "FillColor", 0x00FF00);
  SetProperty(rect, "TopLeftColor", 0xFF0000);
  SetProperty(rect, "BottomRightColor", 0x0000FF);
  SetProperty(rect, "BorderWidth", 2);
  ShowWith({rect});
  EXPECT_EQ(GetProperty(rect, "TopLeftColor"), 0xFF0000) << "read back from the pane";
  Canvas canvas(40, 30, 0xFFFFFF);
  PaneOf(rect)->DrawInto(canvas.Context(), 0, 0);
  // With a border of 2 on a 40 × 30 box, the top left colour has columns and rows 0 and 1, the
  // bottom right colour columns 38 and 39 and rows 28 and 29, and the fill the rest. The corners
  // where the two colours meet are not probed.
  struct Probe {
    int x, y;
    uint32_t colour;
  } probes[] = {{0, 15, 0xFF0000},  {1, 15, 0xFF0000},  {20, 0, 0xFF0000},  {20, 1, 0xFF0000},
                {39, 15, 0x0000FF}, {38, 15, 0x0000FF}, {20, 29, 0x0000FF}, {20, 28, 0x0000FF},
                {2, 15, 0x00FF00},  {20, 15, 0x00FF00}, {37, 27, 0x00FF00}};
  for (const Probe& p : probes) EXPECT_EQ(canvas.At(p.x, p.y), p.colour) << p.x << "," << p.y;
  // A new colour reaches the pane's copy and shows.
  SetProperty(rect, "FillColor", 0x000000);
  Canvas again(40, 30, 0xFFFFFF);
  PaneOf(rect)->DrawInto(again.Context(), 0, 0);
  EXPECT_EQ(again.At(20, 15), 0x000000u);
}

TEST_F(DisplayControls, AThickShallowLineHasNoGaps) {
  // The bounds can be empty because a line's box comes from its endpoints and width.
  RuntimeObject* line = New(GetLineDefinition(), "Line", 0, 0, 0, 0);
  LineObject* l = reinterpret_cast<LineObject*>(line);
  l->x1 = 10, l->y1 = 10, l->x2 = 70, l->y2 = 14;
  l->borderWidth = 3;
  l->lineColor = 0xFF0000;
  ShowWith({line});
  Canvas canvas(100, 40, 0xFFFFFF);
  PaneOf(line)->DrawInto(canvas.Context(), 10, 10);
  // The 3-pixel width extends right and down from the points, so the last column is 70 + 3 - 1 =
  // 72. The line climbs only 4 pixels over 60 columns, and each step must still leave 3 red pixels
  // in every column.
  for (int x = 10; x < 73; ++x) {
    int red = 0;
    for (int y = 5; y < 25; ++y) red += canvas.At(x, y) == 0xFF0000;
    EXPECT_GE(red, 3) << "column " << x;
  }
}

TEST_F(DisplayControls, LineHitDistanceAndEnabled) {
  // A diagonal of slope 4/3: (20, 20) to (80, 100).
  RuntimeObject* line = New(GetLineDefinition(), "Line", 0, 0, 0, 0);
  LineObject* l = reinterpret_cast<LineObject*>(line);
  l->x1 = 20, l->y1 = 20, l->x2 = 80, l->y2 = 100;
  l->borderWidth = 1;
  RuntimeObject* oval = New(GetOvalDefinition(), "Oval", 200, 20, 60, 40);
  ShowWith({line, oval});
  SubPane* pane = PaneOf(line);
  EXPECT_EQ(pane->Left(), 20);
  // The lower endpoint, 100, plus the border width of 1.
  EXPECT_EQ(pane->Bounds().bottom, 101);
  // (50, 60) is on the line; the normal is (0.8, -0.6).
  EXPECT_TRUE(pane->MouseDown(50 + 4, 60 - 3, 0)) << "5 pixels away";
  // The offset from (50, 60) is (0, -10), and along the normal that is 10 × 0.6 = 6. Exactly 6
  // already misses, so the limit itself is outside.
  EXPECT_FALSE(pane->MouseDown(50, 50, 0)) << "6 pixels away";
  // Only the hit is logged, relative to the box's corner (20, 20): 54 - 20 = 34 and 57 - 20 = 37.
  EXPECT_EQ(gDisplayLog, Log{"MouseDown Line 34,37"});
  gDisplayLog.clear();
  controlEnabledSetter(line, 0, 0);
  controlEnabledSetter(oval, 0, 0);
  EXPECT_TRUE(pane->MouseDown(50, 60, 0)) << "a disabled line still takes the click";
  // (230, 40) is the oval's centre, so the refusal comes from Enabled and not from the shape.
  EXPECT_FALSE(PaneOf(oval)->MouseDown(230, 40, 0)) << "a disabled oval does not";
  EXPECT_EQ(gDisplayLog, Log{"MouseDown Line 30,40"});

  // Moving an endpoint moves the pane to the new box, grown by the width.
  linePosSetter(line, int32_t(offsetof(LineObject, x2)), 120);
  EXPECT_EQ(pane->Bounds().right, 121);
  // The control's stored bounds must follow the pane's, not just the pane itself.
  EXPECT_EQ(AsControl(line)->bounds.right, 121);
}

TEST_F(DisplayControls, StaticTextMouseAndAcceleratorKey) {
  RuntimeObject* label = New(GetStaticTextDefinition(), "Label", 10, 10, 100, 20);
  // The ampersand makes N the mnemonic, which the activation below relies on.
  staticCaptionSetter(label, 0, string("&Name").Storage());
  views::Install(label, "AcceleratorKey", reinterpret_cast<void*>(&DisplayTestAccelerator));
  ShowWith({label});
  StaticTextGeneric* pane = static_cast<StaticTextGeneric*>(PaneOf(label));
  EXPECT_TRUE(pane->MouseDown(15, 12, 0));
  pane->MouseUp(20, 14);
  gDisplayMouseDownAnswer = 0;
  EXPECT_FALSE(pane->MouseDown(15, 12, 0)) << "falls through to the panes behind";
  pane->MouseUp(20, 14);
  // There is no second MouseUp: after a refused MouseDown the pane does not pass the release on to
  // the handler.
  EXPECT_EQ(gDisplayLog, (Log{"MouseDown Label 5,2", "MouseUp Label 10,4", "MouseDown Label 5,2"}));
  gDisplayLog.clear();
  EXPECT_TRUE(gtk_widget_mnemonic_activate(pane->GetWidget(), FALSE));
  // The second activation must add nothing to the log. Its return value is not checked, only that
  // the event stays away.
  controlEnabledSetter(label, 0, 0);
  gtk_widget_mnemonic_activate(pane->GetWidget(), FALSE);
  EXPECT_EQ(gDisplayLog, Log{"AcceleratorKey Label"}) << "only while enabled";
}

}  // namespace display_controls_test
