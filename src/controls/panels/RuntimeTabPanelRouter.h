// The tab panel's router (the pane's delegate): the page the notebook shows
// applied to the controls of its tabs, then Change; the focus as GotFocus and
// LostFocus. Every call into the application holds the pane's callback lock.
#pragma once

#include "controls/panels/TabPanelPane.h"

class RuntimeTabPanelRouter : public TabPanelDelegate {
 public:
  explicit RuntimeTabPanelRouter(RuntimeObject* object) : mObject(object) {}
  virtual ~RuntimeTabPanelRouter() = default;

  void PageChanged(TabPanel* pane) override;
  void GotFocus(TabPanel* pane) override;
  void LostFocus(TabPanel* pane) override;
  bool MouseDown(TabPanel* pane, int32_t x, int32_t y) override;

 private:
  RuntimeObject* mObject;  // not counted: the object owns the router
};

// The panel's pane shows the current page's controls again when it is shown itself.
void ReapplyPanelVisibility(RuntimeObject* panel);
