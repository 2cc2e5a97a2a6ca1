// The bevel button in a real GTK window, driven through its pane operations:
// the caption's place by alignment with and without the sort arrow, the value
// and sort direction, and press, drag out and back in, and release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/buttons/BevelButton.h"
#include "windows/GtkDefaults.h"
#include "windows/x11/pane_fixture.h"

namespace bevel_button_test {

using panes::Log;

class LogDelegate : public BevelButtonDelegate {
 public:
  void Clicked(BevelButton*) override { log.push_back("Clicked"); }
  void Pressed(BevelButton*) override { log.push_back("Pressed"); }
  void Dragged(BevelButton* b, int32_t x, int32_t y) override {
    log.push_back(std::string("Dragged ") + (b->IsPressed() ? "in" : "out") + " " + std::to_string(x) + "," +
                  std::to_string(y));
  }
  Log log;
};

class BevelButtonPane : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    static bool defaults = (InitGtkDefaults(), true);
    (void)defaults;
    mWindow = new panes::TestWindow(400, 200);
  }
  void TearDown() override {
    mWindow->Dispose();
    panes::Pump();
  }
  // A 100 x 20 button at (10, 10).
  BevelButton* Make(const char* caption) {
    TextStyle style;
    style.fontName = string("System");
    style.size = 12;
    return new BevelButton(&mDelegate, style, mWindow, 0, VQ::Point{10, 10}, VQ::Point{30, 110}, string(caption), 1);
  }
  panes::TestWindow* mWindow = nullptr;
  LogDelegate mDelegate;
};

TEST_F(BevelButtonPane, TheCaptionIsPlacedByItsAlignment) {
  BevelButton* b = Make("Size");
  struct Case {
    int32_t alignment, offset, value, captionWidth;
    int32_t x;
  } cases[] = {
      {0, 0, 0, 30, 15},    // left: 5 in
      {1, 3, 0, 30, 18},    // the offset moves it
      {2, 0, 0, 30, 45},    // centred
      {2, 0, 0, 95, 15},    // too wide to centre: left
      {3, 0, 0, 30, 75},    // right: ends 5 from the edge
      {3, 0, 1, 30, 60},    // selected: the arrow's 15 more
      {3, 0, 1, 80, 15},    // no room beside the arrow: left
      {4, 7, 0, 30, 75},    // decimal: the offset is not used
      {0, -20, 0, 30, 11},  // never left of the face
  };
  for (const Case& c : cases) {
    b->SetCaptionAlignment(c.alignment, c.offset);
    if (b->GetValue() != c.value) b->SetValue(c.value);
    EXPECT_EQ(c.x, b->CaptionX(c.captionWidth)) << c.alignment << "/" << c.offset << "/" << c.value;
  }
}

TEST_F(BevelButtonPane, SettingTheValueAgainReversesTheArrowOnce) {
  BevelButton* b = Make("Name");
  b->SetValue(1);
  EXPECT_EQ(1, b->SortDirection());  // 0 to 1 keeps the direction
  b->SetValue(1);
  EXPECT_EQ(-1, b->SortDirection());
  b->SetValue(0);
  b->SetValue(0);
  EXPECT_EQ(-1, b->SortDirection());
  b->SetValue(1);
  EXPECT_EQ(-1, b->SortDirection());
}

TEST_F(BevelButtonPane, PressDragOutAndBackInThenReleaseClicksOnce) {
  BevelButton* b = Make("Name");
  EXPECT_FALSE(b->MouseDown(200, 15, 0));  // outside
  ASSERT_TRUE(b->MouseDown(20, 15, 0));
  EXPECT_TRUE(b->IsPressed());
  b->MouseDrag(200, 15);
  b->MouseDrag(30, 20);
  b->MouseUp(30, 20);
  EXPECT_EQ((Log{"Pressed", "Dragged out 200,15", "Dragged in 30,20", "Clicked"}), mDelegate.log);
  // Released outside: no click.
  mDelegate.log.clear();
  b->MouseDown(20, 15, 0);
  b->MouseDrag(200, 15);
  b->MouseUp(200, 15);
  EXPECT_EQ((Log{"Pressed", "Dragged out 200,15"}), mDelegate.log);
  // A disabled button ignores presses and hovering.
  mDelegate.log.clear();
  b->SetEnabled(false, false);
  EXPECT_FALSE(b->MouseDown(20, 15, 0));
  b->MouseEnter();
  EXPECT_FALSE(b->IsHovered());
  EXPECT_EQ(Log{}, mDelegate.log);
  // State change 2000 clicks.
  b->ApplyStateChange(kBevelButtonClick);
  EXPECT_EQ(Log{"Clicked"}, mDelegate.log);
}

}  // namespace bevel_button_test
