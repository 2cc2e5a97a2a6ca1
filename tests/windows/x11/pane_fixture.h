// Pane trees in a real GTK window for the sub-pane tests: a window pane over a
// GtkWindow whose vertical box holds a bar box (menu bar, tool bars) and the
// GtkFixed content area, as the native window lays them out, and sub-panes
// that log what happens to them. Panes either draw into the window's own
// GdkWindow (a GtkFixed without a window) or have a GdkWindow of their own (a
// drawing area).
#pragma once

#include <gtk/gtk.h>

#include <cctype>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "graphics/panes/PaneDelegate.h"
#include "windows/panes/WindowPane.h"

namespace panes {

using Log = std::vector<std::string>;

inline void Pump() {
  while (gtk_events_pending()) gtk_main_iteration();
}

// Pumps until the condition holds (20 s at most).
template <typename Condition>
bool PumpUntil(Condition condition) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A case's description as a test name: other characters than letters and digits become "_".
inline std::string CaseName(const char* description) {
  std::string name = description;
  for (char& ch : name)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

inline VQ::Rect R(int top, int left, int bottom, int right) {
  return VQ::Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}

class TestWindow : public WindowPane {
 public:
  TestWindow(int width, int height, Log* log = nullptr)
      : WindowPane(VQ::Point{0, 0}, VQ::Point{height, width}), mLog(log) {
    BuildWindowWidgets();
    gtk_window_set_default_size(GetGtkWindow(), width, height);
  }
  // A menu bar with one menu, as the window's menu bar.
  GtkWidget* AddMenuBar() {
    GtkWidget* bar = gtk_menu_bar_new();
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), gtk_menu_item_new_with_label("File"));
    gtk_box_pack_start(GTK_BOX(BarBox()), bar, FALSE, TRUE, 0);
    gtk_widget_show_all(bar);
    SetMenuBarWidget(bar);
    return bar;
  }
  GtkWidget* AddToolbar(int height) {
    GtkWidget* bar = gtk_toolbar_new();
    gtk_widget_set_size_request(bar, -1, height);
    gtk_box_pack_start(GTK_BOX(BarBox()), bar, FALSE, TRUE, 0);
    gtk_widget_show(bar);
    WindowPane::AddToolbar(bar);
    return bar;
  }
  // Shows the window and waits until its content can be drawn.
  void ShowAndWait() {
    gtk_widget_show(GTK_WIDGET(GetGtkWindow()));
    PumpUntil([this] { return GetGdkWindow() && gdk_window_is_viewable(GDK_WINDOW(GetGdkWindow())); });
    PumpUntil([this] { return GetWidget()->allocation.width > 1; });
    Pump();
  }
  void ApplyStateChange(int32_t code) override {
    if (mLog) mLog->push_back("window state " + std::to_string(code));
    WindowPane::ApplyStateChange(code);
  }
  // Closes the tree; the window deletes itself when nobody holds it.
  void Dispose() { Close(); }

 private:
  Log* mLog;
};

enum class Drawing { kIntoWindow, kOwnWindow };

class TestPane : public ContainerPane {
 public:
  TestPane(const char* name, SubPane* parent, const VQ::Rect& r, Log* log, int32_t panelIndex = 0,
           Drawing drawing = Drawing::kIntoWindow)
      : ContainerPane(parent, panelIndex, VQ::Point{r.top, r.left}, VQ::Point{r.bottom, r.right}),
        mName(name),
        mLog(log) {
    SetWidget(drawing == Drawing::kOwnWindow ? gtk_drawing_area_new() : gtk_fixed_new());
    AttachWidgetToWindow(true);
  }
  void BoundsChanged() override { Note("bounds"); }
  void ApplyStateChange(int32_t code) override {
    Note("state " + std::to_string(code));
    ContainerPane::ApplyStateChange(code);
  }
  void ShowWidget(bool shown) override {
    Note(shown ? "show" : "hide");
    ContainerPane::ShowWidget(shown);
  }
  void BecomeCurrent() override { Note("current"); }
  void ResignCurrent() override {}
  bool IsTabPanel() override { return mTabPanel; }
  int32_t GetCurrentPage() override { return mPage; }
  void MakeTabPanel(int32_t page) { mTabPanel = true, mPage = page; }
  bool WidgetShown() { return GetWidget() && GTK_WIDGET_VISIBLE(GetWidget()); }
  bool WidgetSensitive() { return GetWidget() && GTK_WIDGET_SENSITIVE(GetWidget()); }
  const std::string& Name() const { return mName; }

 protected:
  ~TestPane() override {
    if (mLog) mLog->push_back(mName + " deleted");
  }

 private:
  void Note(const std::string& what) {
    if (mLog) mLog->push_back(mName + " " + what);
  }
  std::string mName;
  Log* mLog;
  bool mTabPanel = false;
  int32_t mPage = 0;
};

// Notes PaneClosed.
class LoggingDelegate : public PaneDelegate {
 public:
  explicit LoggingDelegate(Log* log) : mLog(log) {}
  void PaneClosed(Pane* pane) override {
    mLog->push_back(static_cast<TestPane*>(pane)->Name() + " closed");
  }

 private:
  Log* mLog;
};

}  // namespace panes
