// Message dialogs shown as a user meets them: a desktop with a window manager,
// the host's window services, and a run of a record on this thread while a
// user on another thread looks at the dialog (its widget allocations, as read
// from inside the modal loop, and a screenshot) and answers it with xdotool.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/Desktop.h"
#include "support/XUser.h"
#include "windows/x11/dialogs/dialog_services.h"

extern "C" unsigned long gdk_x11_drawable_get_xid(GdkDrawable* drawable);

namespace dialogs {

using namespace std::chrono_literals;
using xuser::Clock;

// Under emulation GTK takes seconds to start; each wait is generous and polled.
constexpr auto kAppearTimeout = std::chrono::milliseconds(120s);
constexpr auto kWatchdog = 240s;

struct ShownButton {
  std::string caption;
  int left = 0, width = 0;  // in the window's content area
  int x = 0, y = 0;         // the centre on the screen
  bool isDefault = false, isCancel = false;
  bool entered = false;  // the pointer is in it, as the button saw it come
};

// What the dialog showed.
struct Shown {
  std::string window;  // the X window id, for xdotool
  int width = 0, height = 0;  // the content area
  int contentX = 0, contentY = 0;  // its top-left on the screen
  std::vector<ShownButton> buttons;  // left to right
  VQ::Rect message = {}, explanation = {};
  std::string title, messageText, explanationText;
  int32_t icon = 0;
  xuser::Screenshot screenshot;
};

// The area of a content rectangle on the screen.
inline xuser::Rect OnScreen(const Shown& s, int left, int top, int right, int bottom) {
  return xuser::Rect{s.contentX + left, s.contentY + top, right - left, bottom - top};
}

// The dialog's buttons as its loop last saw them (see DialogTest::Observe):
// each one's centre on the screen, and whether it has seen the pointer come in.
struct Pointed {
  std::mutex mutex;
  std::vector<ShownButton> buttons;
};
inline Pointed gPointed;

// Presses a button of the dialog by clicking it, once the button has seen the
// pointer come in: a button takes a release as a click only then, and one
// that has not yet (its dialog mapped under a pointer standing still, or the
// motion not yet taken) loses the click. The pointer follows the button if it
// moved since it was shown.
inline std::string Click(const Shown& s, const std::string& caption) {
  if (std::none_of(s.buttons.begin(), s.buttons.end(), [&](const ShownButton& b) { return b.caption == caption; }))
    return "no button " + caption;
  int x = -1, y = -1;
  bool moved = true;
  bool in = xuser::PollUntil(kAppearTimeout, [&] {
    int toX = x, toY = y;
    bool entered = false;
    {
      std::lock_guard<std::mutex> lock(gPointed.mutex);
      for (const ShownButton& b : gPointed.buttons)
        if (b.caption == caption) toX = b.x, toY = b.y, entered = b.entered;
    }
    if (toX != x || toY != y) {
      // From the corner of the screen: a pointer already standing on the spot
      // would not move, and the button would see no crossing.
      x = toX, y = toY;
      moved = xuser::Run("xdotool mousemove --sync 0 0 mousemove --sync " + std::to_string(x) + " " +
                         std::to_string(y)).status == 0;
      return false;
    }
    return moved && entered;
  });
  if (!moved) return "xdotool could not move the pointer";
  if (!in) return "the pointer never showed in " + caption;
  return xuser::Run("xdotool click 1").status == 0 ? "" : "xdotool could not click";
}
inline std::string Keys(const Shown& s, const std::string& keys) {
  return xuser::PressKeys(s.window, keys) ? "" : "xdotool could not press " + keys;
}

class DialogTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDesktop.Start("1024x768x24"));
    ASSERT_TRUE(InstallDialogServices());
  }
  void TearDown() override { RemoveDialogServices(); }

  // Runs run() here while user(shown) answers the dialog from another thread;
  // the user's complaint ("" when it could answer) lands in *problem.
  template <typename Run>
  void RunWithUser(Run run, std::function<std::string(const Shown&)> user, std::string* problem) {
    mFound = mSeen = false;
    {
      std::lock_guard<std::mutex> lock(gPointed.mutex);
      gPointed.buttons.clear();
    }
    mDeadline = Clock::now() + kWatchdog;
    guint observer = g_timeout_add(50, Observe, this);
    std::thread driver([&] { *problem = Answer(user); });
    run();
    driver.join();
    g_source_remove(observer);
    EXPECT_FALSE(mWatchdogFired) << "the dialog had to be closed by the watchdog";
  }

  Shown mShown;

 private:
  static MessageDialog::Imp* FindDialog() {
    for (int32_t i = 0; i < GetWindowChainCount(); ++i)
      if (auto* d = dynamic_cast<MessageDialog::Imp*>(GetWindowChainEntry(i))) return d;
    return nullptr;
  }

  static bool Record(MessageDialog::Imp* d, Shown* s) {
    GtkWidget* top = GTK_WIDGET(d->GetGtkWindow());
    GtkWidget* content = d->GetWidget();
    if (!top->window || !gdk_window_is_viewable(top->window) || content->allocation.width <= 1) return false;
    int originX = 0, originY = 0;
    gdk_window_get_origin(content->window, &originX, &originY);
    s->contentX = originX + content->allocation.x;
    s->contentY = originY + content->allocation.y;
    s->width = d->Width();
    s->height = d->Height();
    s->window = std::to_string(gdk_x11_drawable_get_xid(top->window));
    s->message = d->MessageRect();
    s->explanation = d->ExplanationRect();
    s->title = gtk_window_get_title(d->GetGtkWindow());
    s->messageText = d->Record()->mMessage.GetUTF8String().CString();
    s->explanationText = d->Record()->mExplanation.GetUTF8String().CString();
    s->icon = d->Record()->mIcon;
    s->buttons.clear();
    for (PushButtonGTK* pane : {d->ActionPane(), d->AlternatePane(), d->CancelPane()}) {
      if (!pane) continue;
      GtkWidget* w = pane->GetWidget();
      if (!gtk_widget_get_mapped(w) || w->allocation.width <= 1) return false;
      ShownButton b;
      // The text the button's label shows (mnemonic marks removed).
      b.caption = gtk_label_get_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(w))));
      b.left = w->allocation.x - content->allocation.x;
      b.width = w->allocation.width;
      b.x = originX + w->allocation.x + w->allocation.width / 2;
      b.y = originY + w->allocation.y + w->allocation.height / 2;
      b.isDefault = gtk_widget_has_default(w) && pane->IsDefault();
      b.isCancel = pane->IsCancel();
      b.entered = GTK_BUTTON(w)->in_button;
      s->buttons.push_back(b);
    }
    std::sort(s->buttons.begin(), s->buttons.end(),
              [](const ShownButton& a, const ShownButton& b) { return a.left < b.left; });
    return true;
  }

  static gboolean Observe(gpointer data) {
    DialogTest* t = static_cast<DialogTest*>(data);
    MessageDialog::Imp* d = FindDialog();
    if (!d) return TRUE;
    std::lock_guard<std::mutex> lock(t->mMutex);
    if (Clock::now() >= t->mDeadline) {
      t->mWatchdogFired = true;
      d->CloseRequested();
      return TRUE;
    }
    // Found once two looks a poll apart agree: the window manager has placed it.
    Shown now;
    if (!Record(d, &now)) return TRUE;
    {
      std::lock_guard<std::mutex> lock(gPointed.mutex);
      gPointed.buttons = now.buttons;
    }
    if (!t->mFound) {
      t->mFound = t->mSeen && now.contentX == t->mShown.contentX && now.contentY == t->mShown.contentY &&
                  now.buttons.size() == t->mShown.buttons.size();
      t->mSeen = true;
      t->mShown = now;
    }
    return TRUE;
  }

  std::string Answer(const std::function<std::string(const Shown&)>& user) {
    bool ready = xuser::PollUntil(kAppearTimeout, [&] {
      std::lock_guard<std::mutex> lock(mMutex);
      return mFound;
    });
    if (!ready) return "no message dialog appeared";
    Shown shown;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      shown = mShown;
    }
    // Under emulation painting lags: shots until the message shows, or the last.
    const xuser::Rect message = OnScreen(shown, shown.message.left, shown.message.top, shown.message.right,
                                         shown.message.bottom);
    for (int shot = 0; shot < 60; ++shot) {
      std::this_thread::sleep_for(300ms);
      if (!xuser::TakeScreenshot(&shown.screenshot)) return "no screenshot";
      if (shown.screenshot.ColoursIn(message) > 1) break;
    }
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mShown.screenshot = shown.screenshot;
    }
    return user(shown);
  }

  Desktop mDesktop;
  std::mutex mMutex;
  bool mFound = false;
  bool mSeen = false;
  bool mWatchdogFired = false;
  Clock::time_point mDeadline;
};

}  // namespace dialogs
