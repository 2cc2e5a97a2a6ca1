// A window's backdrop and Paint event in a real window: the backdrop drawn at
// full size under what Paint draws (white see-through when the picture is
// transparent), Paint again with its pixels back after another window covered
// the window and went away, and a Graphics object (and a clip of it) kept from
// Paint drawing nothing after the call.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include "graphics/language/GraphicsObject.h"
#include "graphics/pictures/Picture.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/objects/ObjectDefinition.h"
#include "support/AlertCapture.h"
#include "support/XUser.h"
#include "windows/GtkDefaults.h"
#include "windows/views/WindowPaint.h"
#include "windows/window/Window.h"
#include "windows/window/WindowList.h"

namespace {

// Shows windows whose Paint hands a shared object and an optional backdrop to PaintWindowObject,
// with OnPaint as the handler, and reads the result back from the screen pixel by pixel. OnPaint
// counts its calls and stores its Graphics and a clip of it in these globals, so that a test can
// draw with them after the call has ended. SetUp resets the count, and TearDown releases the kept
// objects once the windows are closed.
int gPaints = 0;
RuntimeObject* gKept = nullptr;
RuntimeObject* gKeptClip = nullptr;

// Locks the new object and unlocks the one the cell held; a null object just empties the cell.
void Keep(RuntimeObject** cell, RuntimeObject* o) {
  RuntimeLockUnlockObjects(o, *cell);
  *cell = o;
}

// Paints a blue square at (5, 5) and keeps the Graphics and a clip of it.
void OnPaint(RuntimeObject*, RuntimeObject* g) {
  ++gPaints;
  graphicsForeColorSetter(g, 0, 0x0000FF);
  // Covers pixels 5 to 14 in both directions, which is why the tests probe (7, 7) and (14, 14).
  RuntimeGraphicsFillRect(g, 5, 5, 10, 10);
  Keep(&gKept, g);
  RuntimeObject* clip = RuntimeGraphicsClip(g, 1, 1, 5, 5);
  Keep(&gKeptClip, clip);
  // Gives up the lock that came with the new clip; the one taken by Keep holds it from here on.
  RuntimeUnlockObject(clip);
}

class PaintedWindow : public Window {
 public:
  // Both pointers are stored without a lock, so the creator has to keep the objects alive until
  // the window is closed.
  PaintedWindow(RuntimeObject* object, RuntimeObject* backdrop)
      : Window(string("painted"), VQ::Point{0, 0}, VQ::Point{120, 160}, kWindowDocument, 0, true, 0),
        mObject(object),
        mBackdrop(backdrop) {}
  void Paint(Graphics* g) override { PaintWindowObject(g, mObject, mBackdrop, OnPaint); }

 private:
  RuntimeObject* mObject;
  RuntimeObject* mBackdrop;
};

void Pump() {
  while (gtk_events_pending()) gtk_main_iteration();
}

bool ShowNow(Window* w) {
  return xuser::PollUntil(std::chrono::seconds(20), [&] {
    SyncAllWindows();
    Pump();
    GtkWidget* widget = GTK_WIDGET(w->GetGtkWindow());
    return widget->window && gdk_window_is_viewable(widget->window);
  });
}

// Reads one pixel in the window's coordinates as 0xRRGGBB. The failure value has bits above the
// low 24 set, so it equals no colour.
uint32_t PixelOf(Window* w, int x, int y) {
  GdkPixbuf* p = gdk_pixbuf_get_from_drawable(nullptr, GTK_WIDGET(w->GetGtkWindow())->window,
                                              gdk_colormap_get_system(), x, y, 0, 0, 1, 1);
  if (!p) return 0xDEADBEEF;
  const guchar* px = gdk_pixbuf_get_pixels(p);
  uint32_t rgb = uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2];
  g_object_unref(p);
  return rgb;
}

// A 40 x 40 red backdrop whose pixel (0, 0) is white.
RuntimeObject* Backdrop(int32_t transparent) {
  RuntimeObject* picture = newPicture(40, 40, 32);
  RuntimeObject* g = pictureGraphicsGetter(picture, 0);
  graphicsForeColorSetter(g, 0, 0xFF0000);
  RuntimeGraphicsFillRect(g, 0, 0, 40, 40);
  // One white pixel in the corner is enough to tell the two modes apart: it stays white in an
  // opaque picture and shows the window's background in a transparent one.
  graphicsPixelSetter(g, 0, 0, 0xFFFFFF);
  pictureTransparentSetter(picture, 0, transparent);
  // Only the Graphics is released; the picture goes to the caller, who unlocks it.
  RuntimeUnlockObject(g);
  return picture;
}

class WindowPaint : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    // A static initializer runs once per process, so later tests do not set the defaults again.
    static bool defaults = (InitGtkDefaults(), true);
    (void)defaults;
    mObject = ObjectDefinition::NewInstance(GetObjectDefinition());
    gPaints = 0;
  }
  void TearDown() override {
    while (GetWindowChainCount() > 0) GetWindowChainEntry(0)->Close();
    Pump();
    Keep(&gKeptClip, nullptr);
    Keep(&gKept, nullptr);
    RuntimeUnlockObject(mObject);
  }
  RuntimeObject* mObject = nullptr;
};

TEST_F(WindowPaint, BackdropUnderPaintTransparentOrNot) {
  for (int32_t transparent : {0, 1}) {
    SCOPED_TRACE(transparent);
    RuntimeObject* backdrop = Backdrop(transparent);
    Window* w = new PaintedWindow(mObject, backdrop);
    ASSERT_TRUE(ShowNow(w));
    // The count is not reset between the two passes, so in the second it is the blue pixel that
    // proves the new window has painted.
    ASSERT_TRUE(xuser::PollUntil(std::chrono::seconds(20), [&] {
      Pump();
      return gPaints > 0 && PixelOf(w, 7, 7) == 0x0000FF;
    }));
    // (100, 100) lies outside both the 40 x 40 backdrop and the blue square, so it gives the bare
    // background to compare with.
    uint32_t background = PixelOf(w, 100, 100);
    EXPECT_NE(0xFF0000u, background);
    EXPECT_NE(0xFFFFFFu, background);
    EXPECT_EQ(transparent ? background : 0xFFFFFFu, PixelOf(w, 0, 0));
    EXPECT_EQ(0xFF0000u, PixelOf(w, 30, 30));
    EXPECT_EQ(0x0000FFu, PixelOf(w, 14, 14));
    // One pixel past the backdrop's last row and column, 39, and a bit: the picture is neither
    // stretched nor repeated over the window.
    EXPECT_EQ(background, PixelOf(w, 41, 41));
    w->Close();
    Pump();
    // Unlocked only after the window is closed and its events are handled, as the window holds a
    // bare pointer to it.
    RuntimeUnlockObject(backdrop);
  }
}

TEST_F(WindowPaint, UncoveredWindowPaintsAgainAndKeptGraphicsDrawNothing) {
  Window* w = new PaintedWindow(mObject, nullptr);
  ASSERT_TRUE(ShowNow(w));
  ASSERT_TRUE(xuser::PollUntil(std::chrono::seconds(20), [&] {
    Pump();
    return PixelOf(w, 7, 7) == 0x0000FF;
  }));
  int before = gPaints;
  // Same corner and size as the painted window, so it lies over the probed pixel.
  Window* cover = new Window(string("cover"), VQ::Point{0, 0}, VQ::Point{120, 160}, kWindowDocument, 0, true, 0);
  ASSERT_TRUE(ShowNow(cover));
  HideWindow(cover);
  EXPECT_TRUE(xuser::PollUntil(std::chrono::seconds(20), [&] {
    Pump();
    return gPaints > before && PixelOf(w, 7, 7) == 0x0000FF;
  }));
  cover->Close();

  // The Graphics kept from the last Paint and its clip: nothing drawn, nothing reported.
  AlertCapture alerts;
  ASSERT_NE(nullptr, gKept);
  graphicsForeColorSetter(gKept, 0, 0x00FF00);
  // This area includes (7, 7), so a fill that still reached the window would turn the probed pixel
  // green.
  RuntimeGraphicsFillRect(gKept, 0, 0, 100, 100);
  RuntimeGraphicsFillRect(gKeptClip, 0, 0, 100, 100);
  EXPECT_EQ(0, graphicsWidthGetter(gKept, 0));
  EXPECT_EQ(0, graphicsHeightGetter(gKeptClip, 0));
  EXPECT_EQ(0u, graphicsPixelGetter(gKept, 7, 7));
  Pump();
  EXPECT_EQ(0x0000FFu, PixelOf(w, 7, 7));
  EXPECT_EQ(0u, alerts.count());
}

TEST_F(WindowPaint, ContextWithoutPaneIsReported) {
  AlertCapture alerts;
  // Without a Graphics the call reports the condition and returns without running OnPaint.
  PaintWindowObject(nullptr, mObject, nullptr, OnPaint);
  EXPECT_EQ(std::vector<std::string>{"thePane"}, alerts.conditions());
  EXPECT_EQ(0, gPaints);
}

}  // namespace
