// Controls on the pages of tab and page panels.
#include "windows/controls/ControlPages.h"

#include "windows/controls/ControlTree.h"
#include "windows/panes/SubPane.h"
#include "windows/views/RuntimeViewWindow.h"

// Sets the shown state of each tab or page panel in the window again from what its pane reports
// now, skipping other controls and those without a pane.
void ApplyPanelPageVisibility(RuntimeViewWindow* window) {
  RuntimeObject* object = window ? window->Object() : nullptr;
  for (ControlObject* c : ControlsOfMap(WindowControlMap(object))) {
    SubPane* pane = c->pane;
    if (pane && (pane->IsTabPanel() || pane->IsPagePanel()))
      pane->SetPanelShown(pane->IsVisible() && pane->IsPanelShown());
  }
}
