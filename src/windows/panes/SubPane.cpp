// Sub-pane construction and destruction, and the operations that forward to
// the delegate or the parent.
#include "windows/panes/SubPane.h"

#include "graphics/panes/PaneDelegate.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/loop/MainLoop.h"
#include "windows/panes/WindowPane.h"

namespace {
// Builds a sub-pane into its window's tree and takes it apart again, and passes requests the pane
// does not settle itself to its delegate or up the tree. Construction picks a container, links the
// pane there and copies the parent's panel-shown state. Current-pane changes climb the family
// parents directly, while menu calls climb through GetParent, which asks the focus target first.
// Destruction gives up focus and current state before it frees the family links and the widget.
constexpr const char* kSource = "../Common/SubPane";
}  // namespace

SubPane::SubPane(SubPane* parent, int32_t panelIndex, VQ::Point topLeft, VQ::Point bottomRight, bool)
    : Pane(topLeft, bottomRight), mPanelIndex(panelIndex), mFamily(new PaneFamily) {
  if (!parent) return;
  WindowPane* window = GetPaneWindow(parent);
  SubPane* container = parent;
  if (window && parent == window) {
    const SimpleVector<SubPane*>& panes = window->PaneList();
    // The loop does not stop at the first match, so the last enclosing pane in the list wins: if
    // panes 2 and 5 both enclose this one, 5 becomes the container.
    for (uint32_t i = 0; i < panes.size(); ++i)
      if (panes[i]->Encloses(this, false, true)) container = panes[i];
  }
  // A container may refuse the child; the window then takes it.
  if (!container->AddChild(this) && window) window->AddChild(this);
  // Joining the list after the search keeps the pane from being considered as its own container.
  if (window && parent == window) window->AppendToPaneList(this);
  SetPanelShown(parent->IsPanelShown());
}

SubPane::~SubPane() {
  if (GetFocusPane() == this) ClearKeyboardFocus();
  if (currentPane == this) {
    ResignCurrent();
    currentPane = nullptr;
  }
  if (GetFocusPane() == this) ReportFailedAssertion(kSource, 824, "this != GetFocusPane()");
  if (currentPane == this) ReportFailedAssertion(kSource, 825, "this != currentPane");
  if (mLockCount > 0) ReportFailedAssertion(kSource, 826, "mLockCount <= 0");
  // ResignCurrent above reads the parent through mFamily, so the family can be freed only now.
  delete mFamily;
  ReleaseGC();
  if (mTooltips) {
    gtk_object_destroy(GTK_OBJECT(mTooltips));
    g_object_unref(mTooltips);
  }
  if (mWidget) {
    // The widget's handlers must not reach this pane while it is destroyed.
    g_signal_handlers_disconnect_matched(mWidget, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
    // Destroying twice is harmless (the window may have destroyed it already).
    gtk_widget_destroy(mWidget);
    g_object_unref(mWidget);
  }
}

void SubPane::SetWidget(GtkWidget* widget) {
  // The new reference is taken before the old one is dropped, so passing the current widget again
  // does not free it.
  if (widget) g_object_ref_sink(widget);
  if (mWidget) g_object_unref(mWidget);
  mWidget = widget;
}

void SubPane::SetRunControl(ControlObject* control) {
  if (mRunControl) ReportFailedAssertion(kSource, 905, "mRunControl == nil");
  mRunControl = control;
}

void SubPane::BecomeCurrent() {
  // A true answer from the delegate ends the climb; otherwise each ancestor is asked in turn up to
  // the top.
  if (Delegate() && Delegate()->BecomeCurrent()) return;
  if (SubPane* parent = FamilyParent()) parent->BecomeCurrent();
}

void SubPane::ResignCurrent() {
  if (Delegate() && Delegate()->ResignCurrent()) return;
  if (SubPane* parent = FamilyParent()) parent->ResignCurrent();
}

void SubPane::FinishInit() {}
SubPane* SubPane::GetFocusTarget() { return this; }
SubPane* SubPane::GetEventTarget() { return this; }

SubPane* SubPane::GetParent() {
  // A subclass may let another pane stand for it, and the parent is then that pane's.
  SubPane* target = GetFocusTarget();
  if (!target) {
    ReportFailedAssertion(kSource, 2112, "owner", "No owner");
    return nullptr;
  }
  return target->FamilyParent();
}

void SubPane::EnableMenuItems() {
  if (SubPane* parent = GetParent()) parent->EnableMenuItems();
}

bool SubPane::MenuItemAction(RuntimeObject* menuItem) {
  SubPane* parent = GetParent();
  return parent && parent->MenuItemAction(menuItem);
}

bool SubPane::GetTextBaseline(int32_t*) { return false; }

void SubPane::SetHelpTag(const string& tag) {
  if (tag.Length() > 0) {
    // Made with the first tip: most panes never have one.
    if (!mTooltips) {
      mTooltips = gtk_tooltips_new();
      g_object_ref_sink(mTooltips);
    }
    if (mWidget) gtk_tooltips_set_tip(mTooltips, mWidget, tag.CString(), nullptr);
    gtk_tooltips_enable(mTooltips);
  } else if (mTooltips) {
    // An empty tag only disables the tips; the tooltips object stays for the next tag.
    gtk_tooltips_disable(mTooltips);
  }
}

bool SubPane::IsInsideTabPanel() {
  // The walk starts at the parent, so a tab panel does not count as inside itself.
  for (SubPane* p = GetParent(); p; p = p->GetParent())
    if (p->IsTabPanel()) return true;
  return false;
}

WindowPane* GetPaneWindow(SubPane* pane) {
  if (!pane) return nullptr;
  while (SubPane* parent = pane->GetParent()) pane = parent;
  // The top of a tree need not be a window; the check guards the cast and gives nil for a detached
  // tree.
  return pane->IsWindow() ? static_cast<WindowPane*>(pane) : nullptr;
}
