// SelectColor answered as a user answers it: a colour typed into the dialog's
// colour name and confirmed with OK comes back, Cancel and the close box leave
// the value alone, and the prompt is the window's title in UTF-8.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <mutex>
#include <string>
#include <thread>

#include "support/AnsweredDialog.h"
#include "support/Desktop.h"
#include "support/XUser.h"
#include "windows/dialogs/SelectColor.h"

extern "C" unsigned long gdk_x11_drawable_get_xid(GdkDrawable* drawable);

namespace {

using namespace std::chrono_literals;

TEST(ColourChannels, SixteenBitChannelsBecomeEightBits) {
  const struct {
    uint16_t channel;
    uint32_t bits;
  } cases[] = {{65535, 255}, {257, 1}, {256, 0}, {0, 0}, {0x3333, 0x33}, {65534, 254}};
  for (const auto& c : cases) EXPECT_EQ(ColourChannelTo8Bits(c.channel), c.bits) << c.channel;
}

struct Centre {
  int x = 0, y = 0;
};

Centre CentreOf(GtkWidget* w) {
  int x = 0, y = 0;
  gdk_window_get_origin(w->window, &x, &y);
  return {x + w->allocation.x + w->allocation.width / 2, y + w->allocation.y + w->allocation.height / 2};
}

// The hue ring and triangle of the colour selection.
void FindWheel(GtkWidget* widget, gpointer data) {
  auto* found = static_cast<GtkWidget**>(data);
  if (*found) return;
  if (GTK_IS_HSV(widget)) *found = widget;
  else if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), FindWheel, data);
}

struct Shown {
  bool found = false;
  std::string window;
  Centre wheel, ok, cancel;
  bool okEntered = false, cancelEntered = false;  // the pointer is in it, as the button saw it come
  uint32_t current = 0;  // the selection's colour, as 8-bit channels
};

class SelectColorTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDesktop.Start("1024x768x24"));
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    mObserver = g_timeout_add(50, Observe, this);
  }
  void TearDown() override { g_source_remove(mObserver); }

  // Runs SelectColor here while user() answers it from another thread.
  int32_t Run(uint32_t* colour, const char* prompt, std::function<std::string(const Shown&)> user) {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mShown = mLast = Shown();
    }
    auto answerShown = [&]() -> std::string {
      Shown shown;
      if (!xuser::PollUntil(std::chrono::milliseconds(120s), [&] {
            std::lock_guard<std::mutex> lock(mMutex);
            shown = mShown;
            return shown.found;
          }))
        return "no colour dialog appeared";
      return user(shown);
    };
    string text(prompt, uint32_t(strlen(prompt)), kEncodingUTF8);
    int32_t answer = 0;
    EXPECT_EQ(xuser::RunAnswered([&] { answer = selectColor(colour, text.Storage()); }, answerShown, 120s), "");
    return answer;
  }

  // Clicks a button of the dialog once the button has seen the pointer come
  // in: it takes a release as a click only then. Its crossing is lost while
  // another widget holds the pointer (the wheel grabs it from the press its
  // loop takes until the release, which a busy machine takes late), so the
  // pointer comes in from the screen's corner again every few seconds until
  // the button has seen it.
  std::string ClickButton(Centre Shown::*centre, bool Shown::*entered) {
    auto lastMove = std::chrono::steady_clock::time_point();
    bool moved = true;
    const bool in = xuser::PollUntil(60s, [&] {
      Shown now;
      {
        std::lock_guard<std::mutex> lock(mMutex);
        now = mLast;
      }
      if (!now.found) return false;
      if (now.*entered) return true;
      if (std::chrono::steady_clock::now() - lastMove > 3s) {
        lastMove = std::chrono::steady_clock::now();
        const Centre at = now.*centre;
        moved = xuser::Run("xdotool mousemove --sync 0 0 mousemove --sync " + std::to_string(at.x) + " " +
                           std::to_string(at.y)).status == 0;
      }
      return !moved;
    });
    if (!moved) return "xdotool could not move the pointer";
    if (!in) return "the pointer never showed in the button";
    return xuser::Run("xdotool click 1").status == 0 ? "" : "xdotool could not click";
  }

  Shown LastShown() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mFinal;
  }

 private:
  static gboolean Observe(gpointer data) {
    SelectColorTest* t = static_cast<SelectColorTest*>(data);
    GList* toplevels = gtk_window_list_toplevels();
    GtkWidget* dialog = nullptr;
    for (GList* l = toplevels; l && !dialog; l = l->next)
      if (GTK_IS_COLOR_SELECTION_DIALOG(l->data) && GTK_WIDGET(l->data)->window &&
          gdk_window_is_viewable(GTK_WIDGET(l->data)->window))
        dialog = GTK_WIDGET(l->data);
    g_list_free(toplevels);
    Shown s;
    if (dialog) {
      GtkWidget* wheel = nullptr;
      FindWheel(dialog, &wheel);
      GtkColorSelectionDialog* d = GTK_COLOR_SELECTION_DIALOG(dialog);
      if (wheel && gtk_widget_get_mapped(wheel) && gtk_widget_get_mapped(d->ok_button)) {
        s.found = true;
        s.window = std::to_string(gdk_x11_drawable_get_xid(dialog->window));
        s.wheel = CentreOf(wheel);
        GdkColor c = {};
        gtk_color_selection_get_current_color(GTK_COLOR_SELECTION(d->colorsel), &c);
        s.current = uint32_t(c.red / 257) << 16 | uint32_t(c.green / 257) << 8 | uint32_t(c.blue / 257);
        s.ok = CentreOf(d->ok_button);
        s.cancel = CentreOf(d->cancel_button);
        s.okEntered = GTK_BUTTON(d->ok_button)->in_button;
        s.cancelEntered = GTK_BUTTON(d->cancel_button)->in_button;
      }
    }
    std::lock_guard<std::mutex> lock(t->mMutex);
    // Found once two looks a poll apart agree: the window manager has placed it.
    const bool placed = s.found && t->mLast.found && s.ok.x == t->mLast.ok.x && s.ok.y == t->mLast.ok.y;
    t->mLast = s;
    if (s.found) t->mFinal = s;
    if (!t->mShown.found || !s.found) t->mShown = s;
    t->mShown.found = placed;
    return TRUE;
  }

  Desktop mDesktop;
  guint mObserver = 0;
  std::mutex mMutex;
  Shown mShown;
  Shown mLast;
  Shown mFinal;  // the last look at a dialog before it went
};

// The user clicks into the colour triangle and confirms: the colour the
// selection shows comes back.
TEST_F(SelectColorTest, OKAnswersTheChosenColour) {
  uint32_t colour = 0x123456;
  std::string title;
  int32_t answer = Run(&colour, "Farbe wählen", [&](const Shown& s) -> std::string {
    title = xuser::Run("xprop -id " + s.window + " _NET_WM_NAME").output;
    if (!xuser::Click(s.wheel.x, s.wheel.y)) return "xdotool could not click the colour triangle";
    return ClickButton(&Shown::ok, &Shown::okEntered);
  });
  EXPECT_EQ(answer, 1);
  EXPECT_NE(colour, 0x123456u);
  EXPECT_NE(colour, 0xFFFFFFu) << "the click chose a colour";
  EXPECT_EQ(colour, LastShown().current);
  EXPECT_NE(title.find("\"Farbe wählen\""), std::string::npos) << title;
}

TEST_F(SelectColorTest, CancelAndTheCloseBoxLeaveTheColour) {
  const struct {
    const char* name;
    std::function<std::string(const Shown&)> user;
  } cases[] = {
      {"Cancel", [this](const Shown&) { return ClickButton(&Shown::cancel, &Shown::cancelEntered); }},
      {"close box", [](const Shown& s) { return xuser::PressKeys(s.window, "alt+F4") ? "" : "no keys"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t colour = 0x123456;
    EXPECT_EQ(Run(&colour, "Colour", c.user), 0);
    EXPECT_EQ(colour, 0x123456u);
    for (int i = 0; i < 20; ++i) g_main_context_iteration(nullptr, FALSE);
  }
}

}  // namespace
