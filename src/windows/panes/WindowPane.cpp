// The window as the root of a pane tree: its widgets, its pane list and
// remembered focus pane, and clearing the keyboard focus.
#include "windows/panes/WindowPane.h"

#include "runtime/loop/MainLoop.h"

namespace {

WindowPane* (*gFrontWindowQuery)() = nullptr;

void RemoveFirst(SimpleVector<SubPane*>& list, SubPane* pane) {
  for (uint32_t i = 0; i < list.size(); ++i)
    if (list[i] == pane) {
      list.RemoveAt(i);
      return;
    }
}

}  // namespace

WindowPane::WindowPane(VQ::Point topLeft, VQ::Point bottomRight)
    : ContainerPane(nullptr, -1, VQ::Point{0, 0},
                    VQ::Point{bottomRight.v - topLeft.v, bottomRight.h - topLeft.h}) {}

WindowPane::~WindowPane() {
  // The GtkWindow goes with every widget in it, the content area included.
  if (mGtkWindow) {
    SetWidget(nullptr);
    gtk_widget_destroy(GTK_WIDGET(mGtkWindow));
  }
}

void WindowPane::SetWindowWidgets(GtkWindow* window, GtkWidget* barBox, GtkWidget* content) {
  mGtkWindow = window;
  mBarBox = barBox;
  mContent = content;
  SetWidget(content);
}

void WindowPane::RemoveChild(SubPane* pane) {
  SubPane::RemoveChild(pane);
  if (pane->IsClosing()) RemoveFromPaneList(pane);
}

void WindowPane::RemoveFromPaneList(SubPane* pane) { RemoveFirst(mPaneList, pane); }

void WindowPane::RemoveToolbar(GtkWidget* toolbar) {
  for (uint32_t i = 0; i < mToolbars.size(); ++i)
    if (mToolbars[i] == toolbar) {
      mToolbars.RemoveAt(i);
      return;
    }
}

void SetFrontWindowQuery(WindowPane* (*query)()) { gFrontWindowQuery = query; }
WindowPane* FrontWindowPane() { return gFrontWindowQuery ? gFrontWindowQuery() : nullptr; }

void ClearKeyboardFocus() {
  SetFocusPane(nullptr);
  if (WindowPane* front = FrontWindowPane())
    if (front->GetGtkWindow()) gtk_window_set_focus(front->GetGtkWindow(), nullptr);
}
