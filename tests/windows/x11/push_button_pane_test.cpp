// The push-button pane in a real GTK window, with a delegate that logs: which
// release ends in Action and which in MouseUp, the default and cancel answers,
// Push on a disabled button, the caption's mnemonic, the style on the label
// (the system font's style shared, another font shown and taken back),
// delegates that close the window from inside a callback, and the button drawn
// into a picture with its caption centred.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "graphics/language/GraphicsObject.h"
#include "graphics/pictures/Picture.h"
#include "runtime/loop/MainLoop.h"
#include "windows/controls/PushButtonGTK.h"
#include "windows/x11/pane_fixture.h"

namespace push_button_pane_test {

using panes::Log;
using panes::Pump;
using panes::R;

class LoggingDelegate : public PushButtonDelegate {
 public:
  explicit LoggingDelegate(Log* log) : mLog(log) {}
  void Action(PushButtonGTK*) override { Note("Action"); }
  bool MouseDown(PushButtonGTK*, int32_t x, int32_t y) override {
    Note("MouseDown " + std::to_string(x) + "," + std::to_string(y));
    return mConsume;
  }
  bool MouseUp(PushButtonGTK*, int32_t x, int32_t y) override {
    Note("MouseUp " + std::to_string(x) + "," + std::to_string(y));
    return false;
  }
  void GotFocus(PushButtonGTK*) override { Note("GotFocus"); }
  void LostFocus(PushButtonGTK*) override { Note("LostFocus"); }

  bool mConsume = false;
  std::function<void()> mThen;  // run after logging, once

 private:
  void Note(const std::string& what) {
    mLog->push_back(what);
    if (auto then = std::move(mThen)) then();
  }
  Log* mLog;
};

TextStyle Style(const char* font, int16_t size, bool bold) {
  TextStyle s;
  s.fontName = string(font);
  s.size = size;
  s.bold = bold;
  return s;
}

class PushButtonPane : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    mWindow = new panes::TestWindow(300, 200);
  }
  void TearDown() override {
    ClearMouseTrackingPane();
    if (mWindow) mWindow->Dispose();
    Pump();
  }
  // A 100 x 30 button at (20, 10).
  PushButtonGTK* NewButton(const char* caption = "OK", LoggingDelegate* delegate = nullptr) {
    return NewPushButtonGTK(delegate ? delegate : &mDelegate, Style("System", 0, false), mWindow, 0, R(10, 20, 40, 120),
                            string(caption));
  }

  Log mLog;
  LoggingDelegate mDelegate{&mLog};
  panes::TestWindow* mWindow = nullptr;
};

TEST_F(PushButtonPane, AReleaseEndsInActionOrMouseUpAsMouseDownAnswered) {
  struct Case {
    bool consume;
    int releaseH, releaseV;
    Log expected;
  } cases[] = {
      {false, 60, 20, {"MouseDown 5,7", "Action"}},
      {false, 119, 39, {"MouseDown 5,7", "Action"}},  // the last pixel inside
      {false, 120, 20, {"MouseDown 5,7"}},            // the right edge is outside
      {false, 60, 5, {"MouseDown 5,7"}},
      {true, 60, 20, {"MouseDown 5,7", "MouseUp 40,10"}},
      {true, 200, 100, {"MouseDown 5,7", "MouseUp 180,90"}},
  };
  PushButtonGTK* button = NewButton();
  for (const Case& c : cases) {
    mLog.clear();
    mDelegate.mConsume = c.consume;
    EXPECT_EQ(button->MouseDown(25, 17, 0), c.consume);
    EXPECT_EQ(GetMouseTrackingPane(), button);
    ClearMouseTrackingPane();
    button->MouseUp(c.releaseH, c.releaseV);
    EXPECT_EQ(mLog, c.expected) << c.consume << " " << c.releaseH << "," << c.releaseV;
  }
  // A disabled button takes no press; Push still acts.
  mLog.clear();
  button->ApplyStateChange(kPaneDisable);
  EXPECT_FALSE(button->MouseDown(25, 17, 0));
  button->Push();
  button->Press();
  EXPECT_EQ(mLog, (Log{"Action", "Action"}));
}

TEST_F(PushButtonPane, DefaultAndCancelAnswerOnlyWhenVisibleShownAndEnabled) {
  PushButtonGTK* first = NewButton("First");
  PushButtonGTK* second = NewPushButtonGTK(&mDelegate, TextStyle(), mWindow, 0, R(50, 20, 80, 120), string("Second"));
  EXPECT_EQ(mWindow->GetDefaultButton(), nullptr);
  second->SetDefault(true);
  first->SetDefault(true);
  first->SetCancel(true);
  EXPECT_EQ(mWindow->GetDefaultButton(), first) << "the first the window's panes report";
  EXPECT_EQ(mWindow->GetCancelButton(), first);
  first->ApplyStateChange(kPaneHide);
  EXPECT_EQ(first->GetDefaultButton(), nullptr);
  EXPECT_EQ(mWindow->GetDefaultButton(), second);
  EXPECT_EQ(mWindow->GetCancelButton(), nullptr);
  first->ApplyStateChange(kPaneShow);
  first->ApplyStateChange(kPaneDisable);
  EXPECT_EQ(mWindow->GetDefaultButton(), second);
  second->SetDefault(false);
  EXPECT_EQ(mWindow->GetDefaultButton(), nullptr);
  EXPECT_FALSE(GTK_WIDGET_CAN_DEFAULT(second->GetWidget()));
  EXPECT_TRUE(GTK_WIDGET_CAN_DEFAULT(first->GetWidget()));
}

TEST_F(PushButtonPane, CaptionMnemonicAndStyleReachTheLabel) {
  PushButtonGTK* button = NewButton("&&Save &As");
  button->SetTextStyle(Style("Serif", 14, true));
  GtkLabel* label = GTK_LABEL(gtk_bin_get_child(GTK_BIN(button->GetWidget())));
  EXPECT_STREQ(gtk_label_get_text(label), "&Save As");
  EXPECT_EQ(gtk_label_get_mnemonic_keyval(label), guint(GDK_KEY_a));
  EXPECT_STREQ(button->Caption().CString(), "&&Save &As");
  // The label's own font, as the style gave it.
  auto weight = [label] { return pango_font_description_get_weight(gtk_widget_get_modifier_style(GTK_WIDGET(label))->font_desc); };
  EXPECT_EQ(weight(), PANGO_WEIGHT_BOLD);
  // A caption set later keeps the style.
  button->SetCaption(string("&Go"));
  EXPECT_STREQ(gtk_label_get_text(label), "Go");
  EXPECT_EQ(gtk_label_get_mnemonic_keyval(label), guint(GDK_KEY_g));
  EXPECT_EQ(weight(), PANGO_WEIGHT_BOLD);
}

// Buttons in the system font share their labels' style; a button given another
// font shows it, and shows the system font again when given it back.
TEST_F(PushButtonPane, TheSystemFontIsSharedAndAnotherFontComesAndGoes) {
  PushButtonGTK* first = NewButton("One");
  PushButtonGTK* second = NewPushButtonGTK(&mDelegate, Style("System", 0, false), mWindow, 0, R(50, 20, 80, 120),
                                           string("Two"));
  auto label = [](PushButtonGTK* b) { return gtk_bin_get_child(GTK_BIN(b->GetWidget())); };
  auto font = [&](PushButtonGTK* b) { return gtk_widget_get_style(label(b))->font_desc; };
  EXPECT_EQ(gtk_widget_get_style(label(first)), gtk_widget_get_style(label(second)));
  PangoFontDescription* system = pango_font_description_copy(font(first));
  const struct {
    TextStyle style;
    const char* family;  // nil: the system font
    PangoWeight weight;
  } steps[] = {
      {Style("Serif", 14, true), "Serif", PANGO_WEIGHT_BOLD},
      {Style("Serif", 14, false), "Serif", PANGO_WEIGHT_NORMAL},
      {Style("System", 0, false), nullptr, PANGO_WEIGHT_NORMAL},
      {Style("System", 0, true), nullptr, PANGO_WEIGHT_BOLD},
      {Style("", 0, false), nullptr, PANGO_WEIGHT_NORMAL},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.style.fontName.CString() + std::string(step.style.bold ? " bold" : ""));
    second->SetTextStyle(step.style);
    const PangoFontDescription* shown = font(second);
    EXPECT_EQ(pango_font_description_get_weight(shown), step.weight);
    if (step.family) {
      EXPECT_STREQ(pango_font_description_get_family(shown), step.family);
      EXPECT_EQ(pango_font_description_get_size(shown), 12 * PANGO_SCALE);
    } else {
      EXPECT_STREQ(pango_font_description_get_family(shown), pango_font_description_get_family(system));
      EXPECT_EQ(pango_font_description_get_size(shown), pango_font_description_get_size(system));
    }
    EXPECT_TRUE(pango_font_description_equal(font(first), system));
  }
  pango_font_description_free(system);
}

// The delegate closes the window from inside each kind of callback: the pane
// is destroyed at the unlock and nothing of it is touched afterwards.
TEST_F(PushButtonPane, ADelegateThatClosesTheWindowIsNoCrash) {
  const struct {
    const char* what;
    std::function<void(PushButtonGTK*)> trigger;
  } cases[] = {
      {"MouseDown", [](PushButtonGTK* b) { EXPECT_TRUE(b->MouseDown(25, 17, 0)); }},
      {"Action", [](PushButtonGTK* b) { gtk_widget_activate(b->GetWidget()); }},
      {"GotFocus", [](PushButtonGTK* b) { b->GotFocus(); }},
      {"Push", [](PushButtonGTK* b) { b->Push(); }},
  };
  for (const auto& c : cases) {
    if (!mWindow) mWindow = new panes::TestWindow(300, 200);
    mWindow->ShowAndWait();
    PushButtonGTK* button = NewButton();
    panes::TestWindow* window = mWindow;
    mDelegate.mThen = [&, window] {
      window->Dispose();
      mWindow = nullptr;
    };
    mLog.clear();
    c.trigger(button);
    EXPECT_EQ(mWindow, nullptr) << c.what;
    EXPECT_EQ(GetMouseTrackingPane(), nullptr) << c.what;
    ASSERT_FALSE(mLog.empty());
    Pump();
  }
}

// Drawn into a picture: the caption's ink is centred across the button.
TEST_F(PushButtonPane, DrawnIntoAPictureWithTheCaptionCentred) {
  mWindow->ShowAndWait();
  PushButtonGTK* button = NewButton("MMMM");
  RuntimeObject* picture = newPicture(140, 50, 32);
  RuntimeObject* g = pictureGraphicsGetter(picture, 0);
  button->DrawInto(GraphicsContextOf(g), 0, 0);
  // The darkest columns of the button's middle row band are the caption's.
  int left = -1, right = -1;
  for (int x = 3; x < 97; ++x)
    for (int y = 8; y < 22; ++y) {
      uint32_t p = graphicsPixelGetter(g, x, y);
      if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 0x50) {
        if (left < 0) left = x;
        right = x;
      }
    }
  ASSERT_GE(left, 0) << "the caption was drawn";
  EXPECT_NEAR((left + right) / 2.0, 50.0, 3.0) << left << ".." << right;
  RuntimeUnlockObject(g);
  RuntimeUnlockObject(picture);
}

}  // namespace push_button_pane_test
