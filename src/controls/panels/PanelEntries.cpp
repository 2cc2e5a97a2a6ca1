// The PagePanel and TabPanel entry points: the making of their panes, Value,
// the pages and tabs, captions, the tab under a point, the destructor, and the
// tab panel's router.
#include "controls/panels/PagePanelPane.h"
#include "controls/panels/PanelPages.h"
#include "controls/panels/RuntimeTabPanelRouter.h"
#include "controls/panels/TabPanelObject.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/text/EndOfLine.h"
#include "windows/controls/ControlInstanceServices.h"

namespace {

// This cast and the next rely on layout: a TabPanelObject begins with a PagePanelObject, which
// begins with the ControlObject. That is why AsPagePanel(o)->value is also right for a tab panel.
TabPanelObject* AsTabPanel(RuntimeObject* o) { return reinterpret_cast<TabPanelObject*>(o); }
PagePanelObject* AsPagePanel(RuntimeObject* o) { return reinterpret_cast<PagePanelObject*>(o); }

// Null when the object has no pane yet or its pane is of the other class. TabPanel and PagePanel
// both derive from ContainerPane and not from each other, so at most one of these two lookups
// succeeds for an object.
TabPanel* TabPaneOf(RuntimeObject* o) { return o ? dynamic_cast<TabPanel*>(AsControl(o)->pane) : nullptr; }
PagePanel* PagePaneOf(RuntimeObject* o) { return o ? dynamic_cast<PagePanel*>(AsControl(o)->pane) : nullptr; }

// Installed as gTabPanelPaneTextStyle when a tab panel's pane is made; a pane of another class is
// left alone.
void ApplyTabPanelStyle(SubPane* pane, const TextStyle& style) {
  if (TabPanel* tabs = dynamic_cast<TabPanel*>(pane)) tabs->SetTextStyle(style);
}

// Calls the handler of the object under the pane's callback lock.
template <typename... Args>
void FireLocked(SubPane* pane, void* code, RuntimeObject* o, Args... args) {
  // The pointer is cast to a function without result that takes the object and args, so the args
  // must match the event's declaration. The unlock comes last, and the pane is not touched after
  // it.
  if (!code || !pane->LockForCallback()) return;
  reinterpret_cast<void (*)(RuntimeObject*, Args...)>(code)(o, args...);
  pane->UnlockAfterCallback();
}

// A panel whose window closed under a running handler fires no more Change.
void FireChange(SubPane* pane, RuntimeObject* o) {
  // The lock is taken here because FirePagePanelChange takes none itself.
  if (pane->CountsAsClosed() || !pane->LockForCallback()) return;
  FirePagePanelChange(o);
  pane->UnlockAfterCallback();
}

// Raising returns to this function, so a true result tells the caller to leave at once. The limit
// is exclusive: with 3 tabs, Insert passes 4 and accepts index 3 (the end), while Remove passes 3
// and rejects it.
bool OutOfBounds(int32_t index, int32_t limit) {
  if (index >= 0 && index < limit) return false;
  RaiseOutOfBoundsException();
  return true;
}

// Without a native window no pane is made, and the other entry points then find none and do
// nothing or return a default.
__attribute__((noinline)) void CreatePaneWork(RuntimeObject* o) {
  if (!o) return;
  ControlObject* c = AsControl(o);
  SubPane* window = static_cast<SubPane*>(c->nativeWindow);
  if (!window) return;
  // A point is given as top, then left: the vertical coordinate comes first.
  VQ::Point topLeft{c->bounds.top, c->bounds.left}, bottomRight{c->bounds.bottom, c->bounds.right};
  SubPane* parent = c->initialParent ? AsControl(c->initialParent)->pane : nullptr;
  // Tested before IsPagePanelObject, which is true for a tab panel as well.
  if (IsTabPanelObject(o)) {
    TabPanelObject* t = AsTabPanel(o);
    gTabPanelPaneTextStyle = ApplyTabPanelStyle;
    // The router must exist before the pane, whose constructor takes it as delegate. The object
    // owns it, and DestructorWork deletes it.
    if (!t->router) t->router = new RuntimeTabPanelRouter(o);
    TabPanel* pane = new TabPanel(t->router, GetControlTextStyle(&t->style), window, c->tabPanelIndex, topLeft,
                                  bottomRight, t->facing);
    c->pane = pane;
    if (parent) pane->SetParent(parent);
    pane->SetObject(o);
    string endOfLine("\r");
    // SplitTabDefinition splits at carriage returns and zero bytes only, so other line endings are
    // converted first: a line feed left between "One" and "Two" would make them a single caption.
    string definition = string::Adopt(RuntimeReplaceLineEndings(t->tabDefinition, endOfLine.Storage()));
    // AppendTab blocks the notebook's switch signal, so filling in the first tabs fires no Change.
    for (const string& caption : SplitTabDefinition(definition)) pane->AppendTab(caption);
  } else if (IsPagePanelObject(o)) {
    PagePanel* pane = new PagePanel(o, window, c->tabPanelIndex, topLeft, bottomRight);
    c->pane = pane;
    if (parent) pane->SetParent(parent);
  }
}

// The panes count pages from 1 and Value counts from 0. A notebook without tabs gives -1, and an
// object without a pane gives 0 whatever its value field holds.
__attribute__((noinline)) int32_t ValueWork(RuntimeObject* o) {
  if (TabPanel* tabs = TabPaneOf(o)) return tabs->GetCurrentPage() - 1;
  if (PagePanel* pages = PagePaneOf(o)) return pages->CurrentPage() - 1;
  return 0;
}

// A tab panel selects an existing tab only; a negative value leaves the choice
// to the notebook (its last tab).
__attribute__((noinline)) void TabValueWork(RuntimeObject* o, int32_t value) {
  if (!o) return;
  // Stored before the range check, so the field holds the last value given even when the exception
  // is raised.
  AsPagePanel(o)->value = value;
  TabPanel* tabs = TabPaneOf(o);
  if (!tabs) return;
  if (value >= tabs->TabCount()) {
    RaiseOutOfBoundsException();
    return;
  }
  // SelectPage subtracts the 1 again, so -1 reaches GTK as -1, which means the last page. Change
  // is not fired here, because SelectPage reports to the router, which fires it.
  tabs->SelectPage(value + 1);
}

__attribute__((noinline)) void PageValueWork(RuntimeObject* o, int32_t value) {
  if (!o) return;
  if (IsTabPanelObject(o)) {
    TabValueWork(o, value);
    return;
  }
  // Stored as given, and replaced by SetCurrentPage once there is a pane: 7 on a panel of 3 pages
  // is stored as 7 and then becomes 2.
  AsPagePanel(o)->value = value;
  PagePanel* pages = PagePaneOf(o);
  if (!pages) return;
  pages->SetCurrentPage(PagePanelTargetPage(value, pages->PageCount()));
  // Fired even when the selected page was already current. A page panel has no router, so the
  // event has to come from here.
  FireChange(pages, o);
}

__attribute__((noinline)) int32_t CountWork(RuntimeObject* o) {
  if (TabPanel* tabs = TabPaneOf(o)) return tabs->TabCount();
  if (PagePanel* pages = PagePaneOf(o)) return pages->PageCount();
  return 0;
}

__attribute__((noinline)) void AppendTabWork(RuntimeObject* o, stringStorage* name) {
  if (TabPanel* tabs = TabPaneOf(o)) {
    // The name is null when the call came through PagePanel's Append. The redraw is asked for here
    // because TabPanel::AppendTab does not do so, whereas InsertTab does.
    tabs->AppendTab(string(name));
    tabs->InvalidateAll();
  }
}

__attribute__((noinline)) void InsertTabWork(RuntimeObject* o, int32_t index, stringStorage* name) {
  TabPanel* tabs = TabPaneOf(o);
  if (!tabs || OutOfBounds(index, tabs->TabCount() + 1)) return;
  tabs->InsertTab(index, string(name));
}

__attribute__((noinline)) void RemoveTabWork(RuntimeObject* o, int32_t index) {
  TabPanel* tabs = TabPaneOf(o);
  // The index has to be checked here: TabPanel::RemoveTab does no check of its own and closes the
  // controls of the page first.
  if (!tabs || OutOfBounds(index, tabs->TabCount())) return;
  tabs->RemoveTab(index);
}

__attribute__((noinline)) void AppendPageWork(RuntimeObject* o) {
  if (IsTabPanelObject(o)) AppendTabWork(o, nullptr);
  else if (PagePanel* pages = PagePaneOf(o)) pages->AddPage();
}

__attribute__((noinline)) void InsertPageWork(RuntimeObject* o, int32_t index) {
  if (IsTabPanelObject(o)) {
    InsertTabWork(o, index, nullptr);
    return;
  }
  PagePanel* pages = PagePaneOf(o);
  // Checked before the call because PagePanel::InsertPage raises the page count before it looks at
  // the index.
  if (!pages || OutOfBounds(index, pages->PageCount() + 1)) return;
  pages->InsertPage(index);
}

__attribute__((noinline)) void RemovePageWork(RuntimeObject* o, int32_t index) {
  if (IsTabPanelObject(o)) {
    RemoveTabWork(o, index);
    return;
  }
  PagePanel* pages = PagePaneOf(o);
  if (!pages || OutOfBounds(index, pages->PageCount())) return;
  pages->RemovePage(index);
}

__attribute__((noinline)) stringStorage* CaptionWork(RuntimeObject* o, int32_t index) {
  TabPanel* tabs = TabPaneOf(o);
  // Closing is tested before the notebook is asked for its tab count.
  if (!tabs || tabs->IsClosing()) return nullptr;
  if (OutOfBounds(index, tabs->TabCount())) return nullptr;
  return tabs->GetTabCaption(index).ExtractStringStorage();
}

__attribute__((noinline)) void SetCaptionWork(RuntimeObject* o, int32_t index, stringStorage* caption) {
  TabPanel* tabs = TabPaneOf(o);
  if (!tabs || tabs->IsClosing() || OutOfBounds(index, tabs->TabCount())) return;
  tabs->SetTabCaption(index, string(caption));
}

// Returns -1 both for a point outside the tabs and for an object without a pane.
__attribute__((noinline)) int32_t ClickedWork(RuntimeObject* o, int32_t x, int32_t y) {
  TabPanel* tabs = TabPaneOf(o);
  return tabs ? tabs->TabAtPoint(x, y) : -1;
}

__attribute__((noinline)) void DestructorWork(RuntimeObject* o) {
  if (!o) return;
  TabPanelObject* t = AsTabPanel(o);
  // The pane must let go of its delegate before the router is deleted below, since it calls the
  // router on page and focus changes, also from an idle callback that may still be waiting.
  if (TabPanel* tabs = TabPaneOf(o)) tabs->ForgetTabDelegate();
  stringStorage::RemoveReference(t->tabDefinition);
  stringStorage::RemoveReference(t->style.fontName);
  t->tabDefinition = t->style.fontName = nullptr;
  delete t->router;
  t->router = nullptr;
}

}  // namespace

void ReapplyPanelVisibility(RuntimeObject* panel) {
  if (SubPane* pane = panel ? AsControl(panel)->pane : nullptr)
    pane->SetPanelShown(pane->IsVisible() && pane->IsPanelShown());
}

// The controls are switched before Change fires, so the handler already finds those of the new
// page shown.
void RuntimeTabPanelRouter::PageChanged(TabPanel* pane) {
  ReapplyPanelVisibility(mObject);
  FireChange(pane, mObject);
}

void RuntimeTabPanelRouter::GotFocus(TabPanel* pane) {
  FireLocked(pane, TabPanelEventHandler(mObject, kTabPanelGotFocus), mObject);
}

void RuntimeTabPanelRouter::LostFocus(TabPanel* pane) {
  FireLocked(pane, TabPanelEventHandler(mObject, kTabPanelLostFocus), mObject);
}

// A true result means the click is dealt with. Without a handler it is false, so the click is left
// to the caller.
bool RuntimeTabPanelRouter::MouseDown(TabPanel* pane, int32_t x, int32_t y) {
  auto handler = reinterpret_cast<int32_t (*)(RuntimeObject*, int32_t, int32_t)>(
      TabPanelEventHandler(mObject, kTabPanelMouseDown));
  if (!handler) return false;
  // The handler gets coordinates relative to the panel: x 130 on a pane whose left is 100 arrives
  // as 30.
  const int32_t h = x - pane->Left(), v = y - pane->Top();
  if (!pane->LockForCallback()) return true;
  // Only the low byte of the result is a Boolean, so the upper bits are masked off: 0x100 counts
  // as False.
  const bool taken = (handler(mObject, h, v) & 0xFF) != 0;
  // A true result from the unlock ends the call before the pane is used again for tracking.
  if (pane->UnlockAfterCallback()) return true;
  if (!taken) return false;
  SetMouseTrackingPane(pane);
  return true;
}

extern "C" {

// The entry points the class tables refer to. The unnamed integer of the property accessors is
// ignored, since these find their data through the pane.
void PagePanelCreatePane(RuntimeObject* panel) { CreatePaneWork(panel); }
int32_t PagePanelValueGetter(RuntimeObject* panel, int32_t) { return ValueWork(panel); }
void PagePanelValueSetter(RuntimeObject* panel, int32_t, int32_t value) { PageValueWork(panel, value); }
int32_t PagePanelCountGetter(RuntimeObject* panel, int32_t) { return CountWork(panel); }
void PagePanelAppendPage(RuntimeObject* panel) { AppendPageWork(panel); }
void PagePanelInsertPage(RuntimeObject* panel, int32_t index) { InsertPageWork(panel, index); }
void PagePanelRemovePage(RuntimeObject* panel, int32_t index) { RemovePageWork(panel, index); }
int32_t tabPanelValueGetter(RuntimeObject* panel, int32_t) { return ValueWork(panel); }
void tabPanelValueSetter(RuntimeObject* panel, int32_t, int32_t value) { TabValueWork(panel, value); }
stringStorage* tabPanelCaptionGetter(RuntimeObject* panel, int32_t index) { return CaptionWork(panel, index); }
void tabPanelCaptionSetter(RuntimeObject* panel, int32_t index, stringStorage* caption) {
  SetCaptionWork(panel, index, caption);
}
void TabPanelAppendTab(RuntimeObject* panel, stringStorage* name) { AppendTabWork(panel, name); }
void TabPanelInsertTab(RuntimeObject* panel, int32_t index, stringStorage* name) {
  InsertTabWork(panel, index, name);
}
void TabPanelRemoveTab(RuntimeObject* panel, int32_t index) { RemoveTabWork(panel, index); }
int32_t TabPanelTabClickedOn(RuntimeObject* panel, int32_t x, int32_t y) { return ClickedWork(panel, x, y); }
void tabPanelDestructor(RuntimeObject* panel) { DestructorWork(panel); }

}  // extern "C"
