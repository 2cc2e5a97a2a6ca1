// The page panel pane's pages.
#include "controls/panels/PagePanelPane.h"

#include "controls/panels/PanelPages.h"
#include "controls/panels/TabPanelObject.h"
#include "windows/panes/PaneHold.h"

namespace {
PagePanelObject* AsPagePanel(RuntimeObject* o) { return reinterpret_cast<PagePanelObject*>(o); }
}  // namespace

void PagePanel::AddPage() {
  if (mObject) AsPagePanel(mObject)->panelCount += 1;
}

int32_t PagePanel::PageCount() { return mObject ? AsPagePanel(mObject)->panelCount : 0; }

void PagePanel::InsertPage(int32_t index) {
  if (!mObject) return;
  AddPage();
  if (index < 0 || index > PageCount()) return;
  ShiftPanelIndexes(this, index, 1);
  if (mCurrentPage == index + 1) SetPanelShown(IsVisible() && IsPanelShown());
}

void PagePanel::RemovePage(int32_t index) {
  if (!mObject) return;
  // The Close handlers of the page's controls may close the panel or its
  // window: the pane is held across them, and the removal stops once it closed.
  PaneHold hold(this);
  if (!hold.Open()) return;
  AsPagePanel(mObject)->panelCount -= 1;
  ClosePageChildren(this, index + 1);
  if (!hold.Open()) return;
  ShiftPanelIndexes(this, index, -1);
  if (PageCount() > 0 && mCurrentPage == index + 1) SetCurrentPage(index < PageCount() ? index : PageCount() - 1);
  // A page before the shown one: the same page stays shown, one lower.
  else if (mCurrentPage > index + 1) SetCurrentPage(mCurrentPage - 2);
}

void PagePanel::SetCurrentPage(int32_t n) {
  if (mObject) AsPagePanel(mObject)->value = n;
  mCurrentPage = n + 1;
  if (IsVisible()) SetPanelShown(IsPanelShown());
}

bool PagePanel::Encloses(SubPane* other, bool, bool) { return PanelEncloses(this, other); }

void PagePanel::SetPanelShown(bool shown) {
  ShowCurrentPage(this, mCurrentPage, shown);
  SetOwnPanelShown(shown);
}

void PagePanel::ShowWidget(bool shown) {
  if (shown) ShowCurrentPage(this, mCurrentPage, IsPanelShown());
  SubPane::ShowWidget(shown);
}
