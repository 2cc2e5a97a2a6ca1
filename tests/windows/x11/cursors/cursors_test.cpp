// The cursors as the X server shows them over a real window: each is set on the
// window's GdkWindow with the pointer inside, and the X fixes extension reads back
// the image and hot spot on screen. Also the sharing rules of the MouseCursor
// objects the global functions and the _Cursors module answer.
#include <gtest/gtest.h>

#include <X11/extensions/Xfixes.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <vector>

#include "support/XUser.h"
#include "windows/cursors/CursorBitmaps.h"
#include "windows/cursors/CursorsModule.h"
#include "windows/cursors/MouseCursorClass.h"

namespace {

// A cursor image as the server shows it: size, hot spot, ARGB pixels.
struct ShownCursor {
  // The defaults, 0 by 0 with no pixels, are also what a failed read of the server's cursor
  // leaves.
  int width = 0, height = 0, hotX = 0, hotY = 0;
  std::vector<uint32_t> pixels;
  bool operator==(const ShownCursor& o) const {
    return width == o.width && height == o.height && hotX == o.hotX && hotY == o.hotY && pixels == o.pixels;
  }
};

// What a cursor bitmap record should look like on screen: black, white or clear.
std::vector<uint32_t> ExpectedPixels(const uint8_t* record) {
  // The record holds 16 image rows of two bytes each, then 16 mask rows from byte 32. Pixels go
  // out row by row from the top, so row r, column c lands at index 16 * r + c, the order in which
  // the server's image is read back.
  std::vector<uint32_t> pixels;
  for (int row = 0; row < 16; ++row) {
    // Each row is stored high byte first, and its leftmost pixel is the top bit: column 0 tests
    // 0x8000, column 7 tests 0x0100.
    uint16_t image = uint16_t(record[2 * row] << 8 | record[2 * row + 1]);
    // For the last row, 15, this reads bytes 62 and 63, so the mask ends just before the hot spot
    // at byte 64.
    uint16_t mask = uint16_t(record[32 + 2 * row] << 8 | record[33 + 2 * row]);
    for (int column = 0; column < 16; ++column) {
      uint16_t bit = uint16_t(0x8000u >> column);
      // The mask decides first: where its bit is clear the pixel is transparent whatever the image
      // bit says. Under a set mask bit, a set image bit is black and a clear one white.
      pixels.push_back(!(mask & bit) ? 0u : (image & bit) ? 0xFF000000u : 0xFFFFFFFFu);
    }
  }
  return pixels;
}

// One window serves the whole suite, with the pointer left standing inside it. Each reading sets
// the window's cursor first, so a test does not depend on what an earlier one left there.
class CursorsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    sWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(sWindow), "cursors");
    gtk_widget_set_size_request(sWindow, 120, 120);
    gtk_widget_show(sWindow);
    // The window gets mapped only as its events are handled, so the condition turns the GTK loop
    // itself on every look before asking.
    ASSERT_TRUE(xuser::PollUntil(std::chrono::milliseconds(20000), [] {
      while (gtk_events_pending()) gtk_main_iteration();
      return gtk_widget_get_mapped(sWindow) != 0;
    }));
    int event = 0, error = 0;
    ASSERT_TRUE(XFixesQueryExtension(Display(), &event, &error));
    // With no source window the pointer moves wherever it was. The target is relative to the
    // window: 60, 60 is the middle of the 120 by 120 asked for.
    XWarpPointer(Display(), None, GDK_WINDOW_XID(sWindow->window), 0, 0, 0, 0, 60, 60);
    XSync(Display(), False);
    // GDK sets a window's cursor on the server once it has seen the pointer enter.
    PumpEvents();
    // This must come after the warp and the pumping: it is the picture the arrow tests compare
    // with, so the pointer has to be over this window already.
    sUnset = Show(nullptr);
  }
  static void TearDownTestSuite() { gtk_widget_destroy(sWindow); }

  static void PumpEvents() {
    // The round trip brings in the events the server has already sent for earlier requests, so the
    // loop below finds them pending.
    gdk_display_sync(gdk_display_get_default());
    while (gtk_events_pending()) gtk_main_iteration();
  }
  static ::Display* Display() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

  // Sets the cursor on the window as the panes do (nil: the default arrow) and
  // reads back what the server shows under the pointer.
  static ShownCursor Show(const NativeCursor* cursor) {
    // A null record and a record whose GDK cursor is null come to the same call: the window loses
    // its own cursor and shows the inherited one.
    gdk_window_set_cursor(sWindow->window, cursor ? cursor->cursor : nullptr);
    gdk_display_sync(gdk_display_get_default());
    PumpEvents();
    ShownCursor shown;
    XFixesCursorImage* image = XFixesGetCursorImage(Display());
    if (!image) return shown;
    shown.width = image->width, shown.height = image->height;
    shown.hotX = image->xhot, shown.hotY = image->yhot;
    // Xfixes hands each 32-bit ARGB pixel in an unsigned long, which is 64 bits wide on 64-bit
    // Linux, so each one is narrowed rather than the block copied.
    for (int i = 0; i < image->width * image->height; ++i) shown.pixels.push_back(uint32_t(image->pixels[i]));
    XFree(image);
    return shown;
  }
  static ShownCursor ShowObject(RuntimeObject* cursor) { return Show(NativeCursorOf(cursor)); }

  static GtkWidget* sWindow;
  static ShownCursor sUnset;  // the pointer over the window without a cursor of its own
};

GtkWidget* CursorsTest::sWindow = nullptr;
ShownCursor CursorsTest::sUnset;

TEST_F(CursorsTest, BitmapCursorsShowTheirPixelsAndHotSpots) {
  const struct {
    RuntimeObject* (*getter)(RuntimeObject*, int32_t);
    CursorBitmap which;
  } cases[] = {
      {GetHandOpenCursor, CursorBitmap::kHandOpen},
      {GetHandClosedCursor, CursorBitmap::kHandClosed},
      {GetEastWestCursor, CursorBitmap::kArrowEastWest},
      {GetNorthSouthCursor, CursorBitmap::kArrowNorthSouth},
      {GetNorthEastSouthWestCursor, CursorBitmap::kArrowNortheastSouthwest},
      {GetNorthWestSouthEastCursor, CursorBitmap::kArrowNorthwestSoutheast},
      {GetSplitterEastWestCursor, CursorBitmap::kSplitterEastWest},
      {GetSplitterNorthSouthCursor, CursorBitmap::kSplitterNorthSouth},
      {GetFingerPointerCursor, CursorBitmap::kFingerPointer},
      {GetMagLargeCursor, CursorBitmap::kMagnifyLarger},
      {GetMagSmallCursor, CursorBitmap::kMagnifySmaller},
      {GetInvisibleCursor, CursorBitmap::kInvisible},
  };
  RuntimeObject* cursors = GetCursorsClass();
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.which));
    const uint8_t* record = CursorBitmapRecord(c.which);
    RuntimeObject* object = c.getter(cursors, 0);
    ASSERT_NE(nullptr, NativeCursorOf(object));
    // This compares addresses, not bytes: the cursor must point at the very record in the table.
    EXPECT_EQ(record, NativeCursorOf(object)->source);
    ShownCursor shown = ShowObject(object);
    ASSERT_EQ(16, shown.width);
    ASSERT_EQ(16, shown.height);
    // The vertical hot spot comes first in the record, at byte 64, and the horizontal one at byte
    // 66.
    EXPECT_EQ(record[66], shown.hotX);
    EXPECT_EQ(record[64], shown.hotY);
    EXPECT_EQ(ExpectedPixels(record), shown.pixels);
    RuntimeUnlockObject(object);
  }
  RuntimeUnlockObject(cursors);
}

TEST_F(CursorsTest, FingerPointerPointsWithItsTipAndInvisibleShowsNothing) {
  RuntimeObject* finger = GetFingerPointerCursor(nullptr, 0);
  ShownCursor shown = ShowObject(finger);
  EXPECT_EQ(7, shown.hotX);
  EXPECT_EQ(0, shown.hotY);
  // Index 7 is row 0, column 7, the same pixel as the hot spot checked above.
  EXPECT_EQ(0xFF000000u, shown.pixels[7]) << "the fingertip is black";
  RuntimeUnlockObject(finger);

  RuntimeObject* invisible = GetInvisibleCursor(nullptr, 0);
  shown = ShowObject(invisible);
  // Without this the loop below would pass on an empty image, having looked at nothing.
  ASSERT_FALSE(shown.pixels.empty());
  for (uint32_t pixel : shown.pixels) EXPECT_EQ(0u, pixel >> 24) << "a pixel is not transparent";
  RuntimeUnlockObject(invisible);
}

TEST_F(CursorsTest, ArrowCursorAndStandardPointerShowTheDefaultArrow) {
  // The watch goes on the window first so that the arrow has something to replace; otherwise
  // matching the unset window would prove nothing.
  RuntimeObject* watch = getWatchCursor();
  ASSERT_NE(nullptr, NativeCursorOf(watch));
  ASSERT_NE(nullptr, NativeCursorOf(watch)->cursor);
  EXPECT_FALSE(ShowObject(watch) == sUnset) << "the watch differs from the default arrow";

  RuntimeObject* arrow = getArrowCursor();
  ASSERT_NE(nullptr, NativeCursorOf(arrow));
  // The arrow has a native record, but no GDK cursor in it.
  EXPECT_EQ(nullptr, NativeCursorOf(arrow)->cursor);
  EXPECT_TRUE(ShowObject(arrow) == sUnset);

  // Puts a visible cursor back, so that the standard pointer too must be seen to clear it.
  EXPECT_FALSE(ShowObject(watch) == sUnset);
  RuntimeObject* standard = GetStandardPointerCursor(nullptr, 0);
  EXPECT_EQ(nullptr, NativeCursorOf(standard)->cursor);
  EXPECT_TRUE(ShowObject(standard) == sUnset);

  // Neither leaves a current cursor behind.
  SetCurrentCursor(NativeCursorOf(watch));
  // Shows that a current cursor was really set, so the null after the arrow comes from clearing
  // it.
  ASSERT_NE(nullptr, GetCurrentCursor());
  SetCurrentCursor(NativeCursorOf(arrow));
  EXPECT_EQ(nullptr, GetCurrentCursor());
  SetCurrentCursor(NativeCursorOf(watch));
  SetCurrentCursor(NativeCursorOf(standard));
  EXPECT_EQ(nullptr, GetCurrentCursor());

  for (RuntimeObject* o : {watch, arrow, standard}) RuntimeUnlockObject(o);
}

TEST_F(CursorsTest, GlobalFunctionsMakeNewObjectsAndTheModuleKeepsItsOwn) {
  RuntimeObject* cursors = GetCursorsClass();
  RuntimeObject* again = GetCursorsClass();
  EXPECT_EQ(cursors, again);
  EXPECT_STREQ("_Cursors", stringStorage::CString(cursors->classPtr->name));
  // Read while both returned references are held, so giving one back must lower the count by
  // exactly one.
  int32_t references = cursors->refCount;
  RuntimeUnlockObject(again);
  EXPECT_EQ(references - 1, cursors->refCount) << "every return is counted";

  RuntimeObject* (*const functions[])() = {getWatchCursor, getIBeamCursor, getArrowCursor};
  for (auto function : functions) {
    RuntimeObject* first = function();
    RuntimeObject* second = function();
    // Both objects are still held here, so equal addresses could not come from memory being
    // reused.
    EXPECT_NE(first, second);
    EXPECT_NE(NativeCursorOf(first), NativeCursorOf(second));
    // The caller holds the only reference, so unlocking it below ends the object.
    EXPECT_EQ(1, first->refCount);
    EXPECT_STREQ("MouseCursor", stringStorage::CString(first->classPtr->name));
    RuntimeUnlockObject(first);
    RuntimeUnlockObject(second);
  }

  RuntimeObject* wait = GetWaitCursor(cursors, 0);
  RuntimeObject* waitAgain = GetWaitCursor(cursors, 0);
  EXPECT_EQ(wait, waitAgain);
  EXPECT_EQ(GDK_WATCH, gdk_cursor_get_cursor_type(NativeCursorOf(wait)->cursor));
  RuntimeObject* beam = GetTheIBeamCursor(cursors, 0);
  EXPECT_EQ(GDK_XTERM, gdk_cursor_get_cursor_type(NativeCursorOf(beam)->cursor));
  RuntimeObject* all = GetAllDirectionsCursor(cursors, 0);
  EXPECT_EQ(GDK_FLEUR, gdk_cursor_get_cursor_type(NativeCursorOf(all)->cursor));
  // The wait cursor is unlocked twice, since the module counted a reference for each of its two
  // returns.
  for (RuntimeObject* o : {wait, waitAgain, beam, all, cursors}) RuntimeUnlockObject(o);
}

TEST_F(CursorsTest, StandardKindsWithoutACursor) {
  // These kinds give no record at all, unlike those below, which give a record with a null GDK
  // cursor. A caller must tell the two apart before reading the record's cursor field.
  for (int32_t kind : {13, 14, 15}) EXPECT_EQ(nullptr, NewStandardNativeCursor(kind)) << kind;
  for (int32_t kind : {-1, 8, 19}) {
    NativeCursor* cursor = NewStandardNativeCursor(kind);
    ASSERT_NE(nullptr, cursor) << kind;
    EXPECT_EQ(nullptr, cursor->cursor) << kind;
    DeleteNativeCursor(cursor);
  }
}

}  // namespace
