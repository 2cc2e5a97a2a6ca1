// The window's side of input: the hit test of clicks, the wheel, activation
// and the initial focus, the focus order of the pane list and the navigation
// keys (Tab, Return, Enter, Escape).
#include "runtime/loop/MainLoop.h"
#include "windows/window/Window.h"

namespace {

constexpr int kTab = 9, kEnter = 3, kReturn = 13, kEscape = 27;
// The same bits as ModifiersOfState builds, which never sets 0x100.
constexpr int kShift = 0x200, kCommand = 0x100, kOption = 0x800, kControl = 0x1000;

// The index of the pane in the list, or -1.
int32_t IndexIn(const SimpleVector<SubPane*>& list, SubPane* pane) {
  for (uint32_t i = 0; i < list.size(); ++i)
    if (list[i] == pane) return int32_t(i);
  return -1;
}

SubPane* FirstFocusable(const SimpleVector<SubPane*>& list) {
  for (uint32_t i = 0; i < list.size(); ++i)
    if (list[i]->AcceptsFocus()) return list[i];
  return nullptr;
}

}  // namespace

bool Window::MouseDown(int h, int v, int modifiers) {
  mClickedPane = nullptr;
  const SimpleVector<SubPane*>& panes = PaneList();
  for (uint32_t i = panes.size(); i-- > 0 && !IsClosing();) {
    // A handler may have shortened the list. If the pane at index 4 leaves only two panes, indexes
    // 3 and 2 are skipped and the walk resumes at 1.
    if (i >= panes.size()) continue;
    SubPane* pane = panes[i];
    if (!PaneIsHit(pane, h, v)) continue;
    Lock();
    pane->Lock();
    bool handled = pane->MouseDown(h, v, modifiers);
    // True means the pane is gone, so it must not be read again; PassesUnhandledClicks is asked
    // only after that check.
    bool paneGone = pane->Unlock();
    // Read nothing of the window once its own unlock deleted it.
    if (Unlock()) return true;
    if (paneGone || IsClosing() || handled) return true;
    if (!pane->PassesUnhandledClicks()) {
      // Answers true to stop the walk, but PaneButtonPressed sees the clicked pane and returns
      // FALSE, so GTK hands the click to the native widget.
      mClickedPane = pane;
      return true;
    }
  }
  return false;
}

// Locks only the pane: ScrollWindow already holds the window's lock around this call, so the
// window outlives a handler that closes it.
bool Window::MouseWheel(int h, int v, int dx, int dy) {
  const SimpleVector<SubPane*>& panes = PaneList();
  for (uint32_t i = panes.size(); i-- > 0;) {
    if (i >= panes.size()) continue;
    SubPane* pane = panes[i];
    if (!PaneIsHit(pane, h, v)) continue;
    pane->Lock();
    bool handled = pane->MouseWheel(h, v, dx, dy);
    pane->Unlock();
    if (handled) return true;
  }
  return false;
}

bool Window::KeyDownInParent(int, int, int) {
  if (!IsCancelKeyCombination()) return false;
  if (SubPane* cancel = GetCancelButton()) cancel->Press();
  // The cancel combination counts as used even when the window has no cancel button.
  return true;
}

void Window::Activate() {
  SubPane::Activate();
  // These two kinds leave the focus where it is when activated.
  if (mKind == kWindowFloating || mKind == kWindowFixed) return;
  RequestPaneFocus(GetInitialFocus());
}

void Window::Deactivate() {
  // Only a focus held in this window is cleared; a pane focused in another window keeps it.
  if (GetPaneWindow(GetFocusPane()) == this) ClearKeyboardFocus();
  SubPane::Deactivate();
}

SubPane* Window::GetInitialFocus() {
  SubPane* remembered = RememberedFocusPane();
  if (remembered) {
    if (remembered->IsVisible() && remembered->IsPanelShown()) return remembered;
    // A hidden pane is dropped, so later activations start from the first focusable pane instead.
    ForgetFocusPane(remembered);
  }
  SubPane* first = FirstFocusable(PaneList());
  // Falls back to the window itself, so the result is never nil.
  return first ? first : this;
}

SubPane* Window::FindPreviousFocusable(SubPane* pane) {
  const SimpleVector<SubPane*>& list = PaneList();
  if (!pane) return nullptr;
  int32_t at = IndexIn(list, pane->GetFocusTarget());
  // With four panes and the focus at index 1, this tries 0, then the wrap tries 3 and 2. A target
  // not in the list gives -1, which skips straight to the wrap.
  for (int32_t i = at - 1; i >= 0; --i)
    if (list[i]->AcceptsFocus()) return list[i];
  // Wrap around: from the end down to the pane.
  for (int32_t i = int32_t(list.size()) - 1; i >= 0 && list[i] != pane; --i)
    if (list[i]->AcceptsFocus()) return list[i];
  return nullptr;
}

SubPane* Window::FindNextFocusable(SubPane* pane) {
  const SimpleVector<SubPane*>& list = PaneList();
  SubPane* target = pane && pane != this ? pane->GetFocusTarget() : nullptr;
  // For nil or the window itself the index is -1, so the search starts at 0.
  int32_t at = target ? IndexIn(list, target) : -1;
  for (uint32_t i = uint32_t(at + 1); i < list.size(); ++i)
    if (list[i]->AcceptsFocus()) return list[i];
  // Wrap around: from the start up to the target.
  for (uint32_t i = 0; i < list.size() && list[i] != target; ++i)
    if (list[i]->AcceptsFocus()) return list[i];
  return nullptr;
}

bool Window::HandleNavigationKey(int character, int, int modifiers) {
  switch (character) {
    case kTab: {
      // Shift only reverses the direction; Tab with Control, Option or Command is left unhandled.
      if (modifiers & (kControl | kOption | kCommand)) return false;
      SubPane* focus = GetFocusPane();
      SubPane* target = nullptr;
      if (focus && IndexIn(PaneList(), focus) >= 0) {
        target = (modifiers & kShift) ? FindPreviousFocusable(focus) : FindNextFocusable(focus);
      } else if (!focus || focus == this) {
        target = FirstFocusable(PaneList());
      } else if (GetPaneWindow(focus) == this) {
        // A pane nested in another is not in the list: Tab starts over.
        target = FirstFocusable(PaneList());
      }
      // With nowhere else to go the key stays unused, and GTK may still act on it.
      if (!target || target == focus) return false;
      target->TabFocus();
      RequestPaneFocus(target);
      return true;
    }
    case kEnter:
    case kReturn:
      // Both keys press the default button; without one the answer is false and the key is not
      // used up here.
      if (SubPane* button = GetDefaultButton()) {
        button->Press();
        return true;
      }
      return false;
    case kEscape:
      if (SubPane* button = GetCancelButton()) {
        button->Press();
        return true;
      }
      return false;
    default:
      return false;
  }
}
