// Bounds: moving a pane with its widget and its children, the layout of
// children locked to the right and bottom edges, and placing the widget in the
// window's GtkFixed content area.
#include <algorithm>

#include "runtime/app/RuntimeErrorAlert.h"
#include "windows/panes/ControlObject.h"
#include "windows/panes/SubPane.h"
#include "windows/panes/WindowPane.h"

namespace {

constexpr const char* kSource = "../Common/Linux/GTKHelper";

// The window's content area, or a report when the pane is in no window.
GtkFixed* ContentOf(SubPane* pane, int line) {
  WindowPane* window = GetPaneWindow(pane);
  if (!window || !window->ContentFixed()) {
    ReportFailedAssertion(kSource, line, "window", "No window?  Blasphemy!");
    return nullptr;
  }
  return window->ContentFixed();
}

void RequestSize(GtkWidget* widget, int width, int height) {
  gtk_widget_set_size_request(widget, std::max(width, 0), std::max(height, 0));
}

}  // namespace

void SubPane::AttachWidgetToWindow(bool show) {
  GtkFixed* fixed = ContentOf(this, 2229);
  if (!fixed || !mWidget) return;
  gtk_fixed_put(fixed, mWidget, Left(), Top());
  RequestSize(mWidget, Width(), Height());
  if (show) gtk_widget_show(mWidget);
}

void SubPane::MoveWidgetInWindow() {
  if (!mWidget) return;
  GtkFixed* fixed = ContentOf(this, 2157);
  if (!fixed) return;
  // The window's own widget is the content area: the window sizes it.
  if (mWidget == GTK_WIDGET(fixed)) return;
  if (gtk_widget_get_parent(mWidget) == GTK_WIDGET(fixed)) gtk_fixed_move(fixed, mWidget, Left(), Top());
  RequestSize(mWidget, Width(), Height());
}

void SubPane::SetBounds(const VQ::Rect& r, bool invalidate) {
  if (VQ::EqualRect(&r, &Bounds())) return;
  VQ::Rect old = Bounds();
  SetCurrentPane(this);
  if (mVisible && mPanelShown && invalidate) Invalidate();
  StoreBounds(r);
  if (mRunControl) mRunControl->bounds = r;
  MoveWidgetInWindow();
  int dh = r.left - old.left, dv = r.top - old.top;
  const SimpleVector<SubPane*>& children = Children();
  for (uint32_t i = 0; i < children.size(); ++i) {
    VQ::Rect moved = children[i]->Bounds();
    VQ::OffsetRect(&moved, int16_t(dh), int16_t(dv));
    children[i]->SetBounds(moved, invalidate);
  }
  BoundsChanged();
}

void SubPane::Resize(const VQ::Rect& r, bool invalidate) {
  SetBounds(r, true);
  LayoutLockedChildren(invalidate);
}

void SubPane::LayoutLockedChildren(bool invalidate) {
  const VQ::Rect& saved = SavedBounds();
  int dW = Width() - (saved.right - saved.left);
  int dH = Height() - (saved.bottom - saved.top);
  const SimpleVector<SubPane*>& children = Children();
  for (uint32_t i = 0; i < children.size(); ++i) {
    SubPane* child = children[i];
    ControlObject* control = child->RunControl();
    if (!control || !(control->lockRight || control->lockBottom)) continue;
    VQ::Rect r = child->Bounds();
    if (control->lockRight) {
      r.right = int16_t(r.right + dW);
      if (!control->lockLeft) r.left = int16_t(r.left + dW);
    }
    if (control->lockBottom) {
      r.bottom = int16_t(r.bottom + dH);
      if (!control->lockTop) r.top = int16_t(r.top + dH);
    }
    control->bounds = r;
    child->Resize(r, invalidate);
  }
  StoreSavedBounds(Bounds());
}
