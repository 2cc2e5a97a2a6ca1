// The input side of sub-panes: keyboard focus, keys handed to the delegate,
// clicks, moves, enters and exits distributed down the tree, the wheel,
// cursors, default and cancel buttons, and waiting for a drag to start.
#include "graphics/panes/PaneDelegate.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "windows/cursors/NativeCursor.h"
#include "windows/panes/SubPane.h"
#include "windows/panes/WindowPane.h"
#include "windows/window/WindowEvents.h"

namespace {

// Half a second in ticks.
constexpr uint32_t kDragStartTicks = 30;

// Which button of a pane's tree GetDefaultButton and GetCancelButton look for.
SubPane* FirstEnabledButton(const SimpleVector<SubPane*>& children, SubPane* (SubPane::*find)()) {
  for (uint32_t i = 0; i < children.size(); ++i) {
    SubPane* button = (children[i]->*find)();
    if (button && button->IsVisible() && button->IsPanelShown() && button->IsEnabled()) return button;
  }
  return nullptr;
}

// Gives the string to the delegate with the pane locked; true when the
// delegate took it or the pane closed during the call.
bool DelegateKeyDown(SubPane* pane, const string& key) {
  PaneDelegate* delegate = pane->Delegate();
  if (!delegate || !pane->LockForCallback()) return false;
  bool handled = delegate->KeyDown(key);
  return pane->UnlockAfterCallback() || handled;
}

}  // namespace

VQ::Rect PaneHitRect(SubPane* pane) {
  VQ::Rect r = pane->Bounds();
  if (PaneDelegate* delegate = pane->Delegate()) delegate->AdjustHitRect(pane, r);
  return r;
}

bool PaneIsHit(SubPane* pane, int h, int v) {
  if (!pane->IsVisible() || !pane->IsPanelShown()) return false;
  VQ::Rect r = PaneHitRect(pane);
  return VQ::PtInRect(VQ::Point{v, h}, &r);
}

bool SubPane::AcceptsFocus() {
  return mWidget && IsEnabled() && IsVisible() && IsPanelShown() && GTK_WIDGET_CAN_FOCUS(mWidget);
}

bool SubPane::HasFocusableDescendant(SubPane* except) {
  if (this != except && AcceptsFocus()) return true;
  const SimpleVector<SubPane*>& children = Children();
  for (uint32_t i = 0; i < children.size(); ++i) {
    SubPane* child = children[i];
    if (child != except && child->AcceptsFocus()) return true;
    if (child->HasFocusableDescendant(except)) return true;
  }
  return false;
}

void RequestPaneFocus(SubPane* pane) {
  WindowPane* window = GetPaneWindow(pane);
  if (!window || !pane->AcceptsFocus()) return;
  window->RememberFocusPane(pane);
  if (window->IsActive()) {
    SetFocusPane(pane);
    return;
  }
  // GTK gives a window that shows without a focus widget its first focusable
  // widget, and that grab would replace the pane chosen here. The pane's widget
  // becomes the window's focus widget now, quietly: the pane gets the focus
  // itself when the window is activated.
  GtkWidget* widget = pane->GetWidget();
  if (!widget || !GTK_WIDGET_CAN_FOCUS(widget)) return;
  g_signal_handlers_block_by_func(widget, reinterpret_cast<gpointer>(PaneGrabbedFocus), pane);
  gtk_widget_grab_focus(widget);
  g_signal_handlers_unblock_by_func(widget, reinterpret_cast<gpointer>(PaneGrabbedFocus), pane);
}

bool SubPane::MouseDown(int h, int v, int modifiers) {
  SubPane* target = GetEventTarget();
  return target && target != this && target->MouseDown(h, v, modifiers);
}

bool SubPane::MouseWheel(int h, int v, int dx, int dy) {
  SubPane* target = GetEventTarget();
  return target && target != this && target->MouseWheel(h, v, dx, dy);
}

bool SubPane::ContextualMouseDown(int h, int v, int modifiers) {
  const SimpleVector<SubPane*>& children = Children();
  for (uint32_t i = children.size(); i-- > 0;) {
    if (i >= children.size()) continue;  // a handler closed panes meanwhile
    SubPane* child = children[i];
    if (!PaneIsHit(child, h, v)) continue;
    child->Lock();
    bool handled = child->ContextualMouseDown(h, v, modifiers);
    child->Unlock();
    if (handled) return true;
  }
  return false;
}

void SubPane::MouseMove(int h, int v) {
  if (!IsWindow()) h += Left(), v += Top();
  const SimpleVector<SubPane*>& children = Children();
  // Every exit of one motion comes before any enter.
  for (uint32_t i = 0; i < children.size(); ++i) {
    SubPane* child = children[i];
    if (!child->MouseInside() || PaneIsHit(child, h, v)) continue;
    child->SetMouseInside(false);
    child->Lock();
    child->MouseExit();
    child->Unlock();
  }
  for (uint32_t i = 0; i < children.size(); ++i) {
    SubPane* child = children[i];
    if (!child->IsVisible() || !child->IsPanelShown()) continue;
    VQ::Rect r = PaneHitRect(child);
    if (!VQ::PtInRect(VQ::Point{v, h}, &r)) continue;
    child->Lock();
    if (!child->MouseInside()) {
      child->SetMouseInside(true);
      child->MouseEnter();
    }
    if (!child->IsClosing()) child->MouseMove(h - r.left, v - r.top);
    child->Unlock();
  }
}

bool SubPane::AdjustCursor(int h, int v) {
  const SimpleVector<SubPane*>& children = Children();
  for (uint32_t i = children.size(); i-- > 0;)
    if (PaneIsHit(children[i], h, v) && children[i]->AdjustCursor(h, v)) return true;
  if (!mMouseCursor) return false;
  SetCurrentCursor(NativeCursorOf(mMouseCursor));
  return true;
}

bool SubPane::KeyDown(int character, int, int) {
  if (!Delegate()) return false;
  char byte = char(character);
  return DelegateKeyDown(this, string(&byte, 1, GetSystemEncoding()));
}

bool SubPane::KeyDownCodePoint(uint32_t codePoint, int key, int modifiers) {
  if (codePoint < 128) return KeyDown(int(codePoint), key & 0xFF, modifiers);
  if (!Delegate()) return false;
  return DelegateKeyDown(this, UnicodeChar(codePoint, kEncodingUTF8));
}

bool SubPane::KeyDownInParent(int character, int key, int modifiers) {
  SubPane* parent = GetParent();
  return parent && parent->KeyDownInParent(character, key, modifiers);
}

SubPane* SubPane::GetDefaultButton() { return FirstEnabledButton(Children(), &SubPane::GetDefaultButton); }
SubPane* SubPane::GetCancelButton() { return FirstEnabledButton(Children(), &SubPane::GetCancelButton); }

bool IsMouseButtonDown(SubPane* pane) {
  WindowPane* window = GetPaneWindow(pane);
  GtkWindow* gtkWindow = window ? window->GetGtkWindow() : nullptr;
  if (!gtkWindow || !GTK_WIDGET(gtkWindow)->window) return false;
  GdkModifierType mask = GdkModifierType(0);
  gdk_window_get_pointer(GTK_WIDGET(gtkWindow)->window, nullptr, nullptr, &mask);
  return (mask & GDK_BUTTON1_MASK) != 0;
}

VQ::Point GetPaneMousePosition(SubPane* pane) {
  VQ::Point p{0, 0};
  int v = 0, h = 0;
  GetMouseInWindowContent(GetPaneWindow(pane), &v, &h);
  p.v = v, p.h = h;
  return p;
}

bool SubPane::WaitForDragStart() {
  const uint32_t start = VQ::TickCount();
  const VQ::Point from = GetPaneMousePosition(this);
  while (VQ::TickCount() - start < kDragStartTicks && IsMouseButtonDown(this)) {
    gtk_main_iteration_do(FALSE);
    VQ::Point now = GetPaneMousePosition(this);
    if (now.h != from.h || now.v != from.v) break;
  }
  return IsMouseButtonDown(this);
}
