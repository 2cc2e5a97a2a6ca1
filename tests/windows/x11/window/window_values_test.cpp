// What a native window keeps for its creator: named values, tool bars, the
// background paint, and the reports of nil arguments.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include "support/AlertCapture.h"
#include "windows/window/Window.h"
#include "windows/window/WindowList.h"

namespace {

// Builds an unshown document window with key 7 and checks what it stores and reports without a
// display round trip through a window manager. Each test closes its own window, which also takes
// it out of the window list.
Window* NewWindow() {
  return new Window(string("values"), VQ::Point{50, 10}, VQ::Point{150, 210}, kWindowDocument, 7, true, 0);
}

TEST(WindowValues, NamedValuesCompareNamesWithoutCase) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  Window* w = NewWindow();
  int32_t value = -1;
  EXPECT_FALSE(w->GetProperty(string("RuntimeViewWindow"), &value));
  // A failed lookup overwrites the caller's -1 with 0.
  EXPECT_EQ(0, value);
  w->SetProperty(string("RuntimeViewWindow"), 1);
  w->SetProperty(string("other"), 5);
  w->SetProperty(string("runtimeviewWINDOW"), 3);  // replaces the first
  ASSERT_TRUE(w->GetProperty(string("RUNTIMEVIEWWINDOW"), &value));
  EXPECT_EQ(3, value);
  ASSERT_TRUE(w->GetProperty(string("Other"), &value));
  EXPECT_EQ(5, value);
  EXPECT_EQ(7, w->Key());
  // Bottom 150 less top 50 gives 100; right 210 less left 10 gives 200.
  EXPECT_EQ(100, w->Height());
  EXPECT_EQ(200, w->Width());
  EXPECT_EQ(0, w->Top());
  VQ::Rect frame;
  w->GetFrameBounds(&frame);  // not shown yet: the saved frame
  EXPECT_EQ(10, frame.left);
  EXPECT_EQ(150, frame.bottom);
  w->Close();
  EXPECT_EQ(0, GetWindowChainCount());
  EXPECT_EQ(nullptr, GetFrontWindow());
}

TEST(WindowValues, NilArgumentsAreReported) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  Window* w = NewWindow();
  AlertCapture alerts;
  w->PaintBackground(nullptr);
  PlaceWindowRect(nullptr, 4, kWindowDocument);
  // One report for each call, named after its nil argument, in call order.
  EXPECT_EQ((std::vector<std::string>{"gfx", "rBounds"}), alerts.conditions());
  w->Close();
}

TEST(WindowValues, OwnerCellAndReferenceAreClearedWhenTheWindowDies) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  Window* w = NewWindow();
  Window* cell = w;
  // The window keeps the cell's address, so the cell must outlive it; closing writes null there.
  w->SetOwnerCell(&cell);
  w->Close();
  EXPECT_EQ(nullptr, cell);
}

}  // namespace
