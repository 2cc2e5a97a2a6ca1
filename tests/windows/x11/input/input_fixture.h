// Real windows under a real window manager for the input tests: a native
// window and panes that log every pane, delegate and window call they get,
// the main loop's own turn to run them, and xdotool to drive them as a user
// would (pointer positions are given in the window's content coordinates).
#pragma once

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/panes/PaneDelegate.h"
#include "runtime/app/WindowHooks.h"
#include "runtime/loop/MainLoop.h"
#include "support/Desktop.h"
#include "support/XUser.h"
#include "windows/x11/input/turns.h"
#include "windows/edit/EditControl.h"
#include "windows/window/Window.h"
#include "windows/window/WindowEvents.h"
#include "windows/window/WindowList.h"
#include "windows/window/WindowServices.h"

// From GDK's X11 header, whose X "Window" type would hide the native window class.
extern "C" unsigned long gdk_x11_drawable_get_xid(GdkDrawable* drawable);

namespace input {

using Log = std::vector<std::string>;

inline std::string Hex(const char* bytes, size_t n) {
  std::string out;
  char buffer[4];
  for (size_t i = 0; i < n; ++i) {
    snprintf(buffer, sizeof buffer, "%s%02X", i ? " " : "", unsigned(static_cast<unsigned char>(bytes[i])));
    out += buffer;
  }
  return out;
}

inline std::string Hex(const string& s) { return Hex(s.CString(), size_t(s.Length())); }

// The window: logs the window operations a window view overrides.
class LogWindow : public Window {
 public:
  LogWindow(Log* log, const char* title, int left, int top, int width, int height, int32_t kind = kWindowDocument)
      : Window(string(title), VQ::Point{top, left}, VQ::Point{top + height, left + width}, kind, 0, true, 0),
        mLog(log) {}
  bool KeyDown(int character, int, int) override {
    char byte = char(character);
    Note("window KeyDown " + Hex(&byte, 1));
    return false;
  }
  // Characters from 0x80 reach the window as UTF-8 text, as the window view gives them.
  bool KeyDownCodePoint(uint32_t codePoint, int key, int modifiers) override {
    if (codePoint < 128) return Window::KeyDownCodePoint(codePoint, key, modifiers);
    Note("window KeyDown " + Hex(UnicodeChar(codePoint, kEncodingUTF8)));
    return false;
  }
  bool HandleContextualClick(int h, int v) override {
    Note("window contextual " + std::to_string(h) + " " + std::to_string(v));
    return false;
  }
  bool CloseRequested() override {
    Note("window CloseRequested");
    return keepOpen;
  }
  void Minimized() override { Note("window Minimized"), Window::Minimized(); }
  void Maximized() override { Note("window Maximized"), Window::Maximized(); }
  void Restored() override { Note("window Restored"), Window::Restored(); }
  void Note(const std::string& what) {
    if (mLog) mLog->push_back(what);
  }
  bool keepOpen = true;

 protected:
  ~LogWindow() override { Note("window deleted"); }

 private:
  Log* mLog;
};

enum class Widget { kNone, kFixed, kFocusable, kButton, kEntry, kTextView };

// A pane over a widget of the kind, logging its input operations. Every test
// pane is an edit control; its flags count only over a text widget.
class LogPane : public EditControl {
 public:
  LogPane(Log* log, const char* name, SubPane* parent, int left, int top, int right, int bottom,
          Widget widget = Widget::kFixed)
      : EditControl(parent, 0, VQ::Point{top, left}, VQ::Point{bottom, right}), mLog(log), mName(name) {
    GtkWidget* w = nullptr;
    switch (widget) {
      case Widget::kNone: break;
      case Widget::kFixed: w = gtk_fixed_new(); break;
      case Widget::kFocusable:
        w = gtk_drawing_area_new();
        GTK_WIDGET_SET_FLAGS(w, GTK_CAN_FOCUS);
        break;
      case Widget::kButton: w = gtk_button_new_with_label(name); break;
      case Widget::kEntry: w = gtk_entry_new(); break;
      case Widget::kTextView: {
        w = gtk_scrolled_window_new(nullptr, nullptr);
        mTextView = gtk_text_view_new();
        gtk_container_add(GTK_CONTAINER(w), mTextView);
        gtk_widget_show(mTextView);
        SetMultilineFlag(true);
        break;
      }
    }
    if (!w) return;
    SetWidget(w);
    AttachWidgetToWindow(true);
    if (widget != Widget::kFixed) ConnectControlSignals(this, mTextView ? mTextView : w);
    if (widget == Widget::kButton) g_signal_connect(w, "pressed", G_CALLBACK(ButtonPressed), this);
    if (widget == Widget::kEntry) g_signal_connect(w, "changed", G_CALLBACK(TextChanged), this);
    if (mTextView)
      g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(mTextView)), "changed", G_CALLBACK(TextChanged), this);
  }
  bool MouseDown(int h, int v, int) override {
    Note("MouseDown " + std::to_string(h) + " " + std::to_string(v));
    if (tracks) SetMouseTrackingPane(this);
    if (waitsForDrag) Note(WaitForDragStart() ? "drag started" : "no drag");
    if (onMouseDown) onMouseDown();
    return answer;
  }
  void MouseDrag(int, int) override {
    if (mLog->empty() || mLog->back() != mName + " MouseDrag") Note("MouseDrag");
  }
  void MouseUp(int, int) override { Note("MouseUp"); }
  void MouseEnter() override { Note("MouseEnter"); }
  void MouseExit() override { Note("MouseExit"); }
  bool MouseWheel(int, int, int dx, int dy) override {
    Note("MouseWheel " + std::to_string(dx) + " " + std::to_string(dy));
    return true;
  }
  // A text view pane takes the focus in its text view, as edit fields do.
  bool AcceptsFocus() override {
    if (!mTextView) return EditControl::AcceptsFocus();
    return IsEnabled() && IsVisible() && IsPanelShown() && GTK_WIDGET_CAN_FOCUS(mTextView);
  }
  void GotFocus() override {
    Note("GotFocus");
    if (mTextView && !GTK_WIDGET_HAS_FOCUS(mTextView)) gtk_widget_grab_focus(mTextView);
  }
  void LostFocus() override { Note("LostFocus"); }
  void TabFocus() override { Note("TabFocus"); }
  void Press() override { Note("Press"); }
  bool PassesUnhandledClicks() override { return passesClicks; }
  SubPane* GetDefaultButton() override { return isDefault ? this : EditControl::GetDefaultButton(); }
  SubPane* GetCancelButton() override { return isCancel ? this : EditControl::GetCancelButton(); }
  GtkWidget* TextView() const { return mTextView; }
  // The text of the entry or the text view.
  std::string Text() const {
    if (mTextView) {
      GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(mTextView));
      GtkTextIter start, end;
      gtk_text_buffer_get_bounds(buffer, &start, &end);
      gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
      std::string out = text;
      g_free(text);
      return out;
    }
    SubPane* self = const_cast<LogPane*>(this);
    return GTK_IS_ENTRY(self->GetWidget()) ? gtk_entry_get_text(GTK_ENTRY(self->GetWidget())) : "";
  }
  void Note(const std::string& what) { mLog->push_back(mName + " " + what); }
  const std::string& Name() const { return mName; }

  bool answer = true;
  bool tracks = false;
  bool waitsForDrag = false;
  bool passesClicks = false;
  bool isDefault = false;
  bool isCancel = false;
  std::function<void()> onMouseDown;

 protected:
  ~LogPane() override { Note("deleted"); }

 private:
  static void ButtonPressed(GtkButton*, gpointer pane) { static_cast<LogPane*>(pane)->Note("native press"); }
  static void TextChanged(gpointer, gpointer pane) { static_cast<LogPane*>(pane)->Note("text changed"); }
  Log* mLog;
  std::string mName;
  GtkWidget* mTextView = nullptr;
};

// Logs the keys given to a pane's delegate; answers false unless told.
class LogDelegate : public PaneDelegate {
 public:
  LogDelegate(Log* log, const char* name) : mLog(log), mName(name) {}
  bool KeyDown(const string& key) override {
    mLog->push_back(mName + " delegate KeyDown " + Hex(key));
    if (onKey) onKey();
    return answer;
  }
  bool answer = false;
  std::function<void()> onKey;

 private:
  Log* mLog;
  std::string mName;
};

class InputTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDesktop.Start("1024x768x24"));
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    WindowHooks hooks = {};
    InstallWindowServices(&hooks);
    SetWindowHooks(hooks);
  }
  void TearDown() override {
    while (GetWindowChainCount() > 0) GetWindowChainEntry(0)->Close();
    SetWindowHooks(WindowHooks{});
  }

  static void Turns(int extra = 3) { input::Turns(extra); }
  template <typename Condition>
  static bool TurnUntil(Condition condition) {
    return input::TurnUntil(condition);
  }
  // Shows the window from the main loop's turn. The window manager may still
  // frame or move a window that is already viewable, so it waits until the
  // content's place on the screen and its size held for a few checks: points
  // computed from them then stay where the test aims.
  static bool Show(Window* w) {
    if (!TurnUntil([&] { return w->HasGdkWindow() && gdk_window_is_viewable(GTK_WIDGET(w->GetGtkWindow())->window); }))
      return false;
    int last[4] = {-1, -1, -1, -1}, steady = 0;
    return TurnUntil([&] {
      int now[4] = {0, 0, w->GetWidget()->allocation.width, w->GetWidget()->allocation.height};
      ContentToRoot(w, 0, 0, &now[0], &now[1]);
      steady = std::equal(now, now + 4, last) ? steady + 1 : 0;
      std::copy(now, now + 4, last);
      return steady >= 2;
    });
  }
  // Shows the window and waits until it has the keyboard focus of the window manager.
  static bool ShowAndFocus(Window* w) {
    if (!Show(w)) return false;
    xuser::Run("xdotool windowactivate --sync " + Xid(w));
    return TurnUntil([&] { return w->IsActive(); });
  }
  static std::string Xid(Window* w) { return std::to_string(gdk_x11_drawable_get_xid(GTK_WIDGET(w->GetGtkWindow())->window)); }
  // The screen position of a point of the window's content.
  static void ContentToRoot(Window* w, int h, int v, int* x, int* y) {
    gint ox = 0, oy = 0;
    gdk_window_get_origin(w->GetWidget()->window, &ox, &oy);
    GtkAllocation a = w->GetWidget()->allocation;
    *x = ox + a.x + h;
    *y = oy + a.y + v;
  }
  // Runs xdotool with the arguments; "@h,v" stands for that content point on screen.
  static void Xdo(Window* w, const std::string& arguments) {
    std::istringstream in(arguments);
    std::string word, command = "xdotool";
    while (in >> word) {
      if (word[0] == '@') {
        int h = 0, v = 0, x = 0, y = 0;
        sscanf(word.c_str() + 1, "%d,%d", &h, &v);
        ContentToRoot(w, h, v, &x, &y);
        word = std::to_string(x) + " " + std::to_string(y);
      }
      command += " " + word;
    }
    ASSERT_EQ(0, xuser::Run(command).status) << command;
  }

  Desktop mDesktop;
  // What the panes and windows log; it outlives them, since the windows left
  // open are closed after the test body.
  Log mLog;
};

}  // namespace input
