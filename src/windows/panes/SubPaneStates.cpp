// The states that pass down the pane tree: enabled, visible, shown on the
// current page of a tab or page panel, and active with the window.
#include "runtime/loop/MainLoop.h"
#include "windows/panes/SubPane.h"
#include "windows/panes/WindowPane.h"

void SubPane::SetEnabled(bool enabled, bool redraw) {
  if (mEnabled == enabled) return;
  // A pane under a disabled parent stays disabled, and the request is not kept for later.
  if (enabled && GetParent() && !GetParent()->IsEnabled()) return;
  // The flag changes before the children are told, because each child being enabled checks its
  // parent first.
  mEnabled = enabled;
  const SimpleVector<SubPane*>& children = Children();
  for (uint32_t i = 0; i < children.size(); ++i) children[i]->SetEnabled(enabled, redraw);
  if (mWidget) gtk_widget_set_sensitive(mWidget, enabled);
  if (redraw) Invalidate();
  if (!enabled && GetFocusPane() == this) {
    if (WindowPane* window = GetPaneWindow(this)) window->ForgetFocusPane(this);
    ClearKeyboardFocus();
  }
}

void SubPane::SetVisible(bool visible) {
  if (mVisible == visible) return;
  // A pane on a page that is not showing only records the wish, and its widget stays hidden until
  // SetOwnPanelShown shows the page. With an index of 0 or less no page decides, so the panel flag
  // follows the request.
  if (!mPanelShown) {
    if (mPanelIndex > 0) {
      mVisible = visible;
      return;
    }
    mPanelShown = visible;
  }
  if (visible && GetParent() && !GetParent()->IsVisible()) return;
  if (!visible && GetFocusPane() == this) ClearKeyboardFocus();
  // Must precede the loop: a child refuses to show while its parent still counts as hidden.
  mVisible = visible;
  const SimpleVector<SubPane*>& children = Children();
  for (uint32_t i = 0; i < children.size(); ++i) children[i]->SetVisible(visible);
  ShowWidget(visible);
}

void SubPane::SetPanelShown(bool shown) {
  const SimpleVector<SubPane*>& children = Children();
  for (uint32_t i = 0; i < children.size(); ++i) children[i]->SetPanelShown(shown);
  SetOwnPanelShown(shown);
}

void SubPane::SetOwnPanelShown(bool shown) {
  if (mPanelShown == shown) return;
  // The widget of an invisible pane stays as it is, and the flag is there for a later SetVisible.
  if (!mVisible) {
    mPanelShown = shown;
    return;
  }
  if (!shown && GetFocusPane() == this) ClearKeyboardFocus();
  mPanelShown = shown;
  ShowWidget(shown);
}

void SubPane::ShowWidget(bool shown) {
  Invalidate();
  if (!mWidget) return;
  if (shown) {
    gtk_widget_show(mWidget);
  } else {
    if (GetFocusPane() == this) ClearKeyboardFocus();
    gtk_widget_hide(mWidget);
  }
}

void SubPane::SetPanelIndex(int32_t index) {
  if (index != mPanelIndex) {
    mPanelIndex = index;
    // Only panes with the new index can now enclose this one; the window is the fallback.
    ReparentToEnclosing(false, true);
  }
  // The index passes down through ordinary panes but stops at a tab or page panel, whose children
  // keep their own page numbers.
  if (!IsPagePanel() && !IsTabPanel()) {
    const SimpleVector<SubPane*>& children = Children();
    // Runs backwards because a child may move to another parent during its call and so leave this
    // list.
    for (uint32_t i = children.size(); i-- > 0;) {
      SubPane* child = children[i];
      if (child->GetFocusTarget()->FamilyParent() == this) child->SetPanelIndex(index);
    }
  }
  // The nearest enclosing tab or page panel decides: index 2 under a panel showing page 1 hides
  // the pane and its children.
  for (SubPane* p = GetParent(); p; p = p->GetParent()) {
    if (p->IsTabPanel() || p->IsPagePanel()) {
      SetPanelShown(index == p->GetCurrentPage());
      return;
    }
  }
}

void SubPane::ApplyStateChange(int32_t code) {
  switch (code) {
    case kPaneEnable: SetEnabled(true, true); break;
    case kPaneDisable: SetEnabled(false, true); break;
    case kPaneShow: SetVisible(true); break;
    case kPaneHide: SetVisible(false); break;
    default: break;
  }
  // The setters return early when a pane already has the requested state, so the children get the
  // code separately and those that differ still change.
  const SimpleVector<SubPane*>& children = Children();
  for (uint32_t i = 0; i < children.size(); ++i) children[i]->ApplyStateChange(code);
}

void SubPane::Activate() {
  // An already active pane also ends the walk, so its children are not visited again.
  if (mClosing || mActive) return;
  mActive = true;
  const SimpleVector<SubPane*>& children = Children();
  for (uint32_t i = 0; i < children.size(); ++i) children[i]->Activate();
}

void SubPane::Deactivate() {
  if (mClosing || !mActive) return;
  mActive = false;
  const SimpleVector<SubPane*>& children = Children();
  for (uint32_t i = 0; i < children.size(); ++i) children[i]->Deactivate();
}
