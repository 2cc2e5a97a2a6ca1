// The pane tree: children, enclosing panes, moving a pane under another, and
// walks over the tree.
#include "graphics/panes/PaneDelegate.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "windows/panes/SubPane.h"
#include "windows/panes/WindowPane.h"

bool SubPane::AddChild(SubPane* pane) {
  // Appending makes the pane the last to be drawn and the first that the backward hit loops try.
  // An old parent's list is not touched here; SetParent clears that first.
  mFamily->children.Append(pane);
  pane->mFamily->parent = this;
  return true;
}

void SubPane::RemoveChild(SubPane* pane) {
  SimpleVector<SubPane*>& children = mFamily->children;
  // A pane that is not in the list is ignored. The removed pane keeps its parent pointer, which
  // the caller has to replace or abandon.
  for (uint32_t i = 0; i < children.size(); ++i)
    if (children[i] == pane) {
      children.RemoveAt(i);
      return;
    }
}

bool SubPane::HasChild(SubPane* pane, bool recursive) {
  const SimpleVector<SubPane*>& children = mFamily->children;
  for (uint32_t i = children.size(); i-- > 0;)
    if (children[i] == pane || (recursive && children[i]->HasChild(pane, true))) return true;
  return false;
}

bool SubPane::Encloses(SubPane* other, bool requireVisible, bool samePanel) {
  const VQ::Rect& b = Bounds();
  if (b.left >= b.right || b.top >= b.bottom) return false;
  if (requireVisible && !IsVisible()) return false;
  if (samePanel && PanelIndex() != other->PanelIndex()) return false;
  const VQ::Rect& o = other->Bounds();
  // Shared edges count as enclosed, so two panes with equal bounds enclose each other.
  return o.left >= b.left && o.top >= b.top && o.right <= b.right && o.bottom <= b.bottom;
}

void SubPane::SetParent(SubPane* newParent) {
  if (!newParent) {
    ReportFailedAssertion("../Common/SubPane", 3213, "newParent");
    return;
  }
  // Leaving the old list first keeps the pane from being listed, drawn and closed under two
  // parents.
  if (SubPane* old = GetParent()) old->RemoveChild(this);
  newParent->AddChild(this);
}

void SubPane::ReparentToEnclosing(bool requireVisible, bool samePanel) {
  if (Delegate()) {
    // The delegate's choice overrides the geometry, the visibility and the page index.
    if (Pane* preferred = Delegate()->GetPreferredParent(this)) {
      // Only sub-panes hold children; a delegate names one of the window's panes.
      SubPane* target = static_cast<SubPane*>(preferred);
      if (target != GetParent()) SetParent(target);
      return;
    }
  }
  WindowPane* window = GetPaneWindow(this);
  if (!window || !GetParent()) return;
  SubPane* candidate = window;
  const SimpleVector<SubPane*>& panes = window->PaneList();
  // The last enclosing pane listed before this one wins: with A at 0 to 200, then B at 10 to 100,
  // a later pane at 20 to 50 goes under B. Stopping at this pane keeps two panes with equal bounds
  // from each choosing the other.
  for (uint32_t i = 0; i < panes.size() && panes[i] != this; ++i)
    if (panes[i]->Encloses(this, requireVisible, samePanel)) candidate = panes[i];
  if (candidate->GetFocusTarget() != GetParent()) SetParent(candidate);
}

bool SubPane::ForEachLeafPane(bool (*function)(SubPane* pane, void* argument), void* argument) {
  const SimpleVector<SubPane*>& children = mFamily->children;
  // A pane without children is its own leaf. The first false from the function ends the whole
  // walk.
  if (children.size() == 0) return function(this, argument);
  for (uint32_t i = 0; i < children.size(); ++i)
    if (!children[i]->ForEachLeafPane(function, argument)) return false;
  return true;
}

void SubPane::OffsetTree(int dh, int dv) {
  VQ::Rect b = Bounds();
  VQ::OffsetRect(&b, int16_t(dh), int16_t(dv));
  // Stores the bounds directly instead of calling SetBounds, so nothing is invalidated and no
  // widget moves. Children share the parent's coordinate space and take the same offset.
  StoreBounds(b);
  const SimpleVector<SubPane*>& children = mFamily->children;
  for (uint32_t i = 0; i < children.size(); ++i) children[i]->OffsetTree(dh, dv);
}

void SubPane::GetBounds(VQ::Rect* out) { *out = Bounds(); }
bool SubPane::AdjustInvalidRect(VQ::Rect*) { return false; }

bool SubPane::GetVisibleBounds(VQ::Rect* out) {
  VQ::Rect r = Bounds();
  AdjustInvalidRect(&r);
  bool any = r.left < r.right && r.top < r.bottom;
  for (SubPane* p = GetParent(); p; p = p->GetParent()) {
    VQ::Rect bounds;
    p->GetBounds(&bounds);
    // Each ancestor cuts the rectangle further: 50 to 150 inside a parent of 0 to 100 leaves 50 to
    // 100. Once empty it stays empty, so the last result holds for the whole chain.
    any = VQ::SectRect(&r, &bounds, &r);
  }
  *out = r;
  return any;
}
