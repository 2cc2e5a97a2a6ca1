// The tab panel pane: a container over a GtkNotebook whose tabs are the pages.
// The notebook's pages stay empty: the controls of a tab are children of the
// pane, shown while their tab is current. Inserting a tab appends a notebook
// page and moves the captions instead, so the notebook keeps its pages.
#pragma once

#include <vector>

#include "graphics/context/TextStyle.h"
#include "windows/panes/SubPane.h"

class TabPanel;

// The callbacks of a tab panel pane; points are in window coordinates.
class TabPanelDelegate {
 public:
  virtual void PageChanged(TabPanel* pane) = 0;
  virtual void GotFocus(TabPanel* pane) = 0;
  virtual void LostFocus(TabPanel* pane) = 0;
  virtual bool MouseDown(TabPanel* pane, int32_t x, int32_t y) = 0;

 protected:
  ~TabPanelDelegate() = default;
};

class TabPanel : public ContainerPane {
 public:
  TabPanel(TabPanelDelegate* delegate, const TextStyle& style, SubPane* window, int32_t panelIndex,
           VQ::Point topLeft, VQ::Point bottomRight, int32_t facing);

  // 0 top, 1 bottom, 2 right, 3 left; any other value is stored only.
  virtual void SetFacing(int32_t facing);
  virtual void SetTextStyle(const TextStyle& style);
  virtual void InsertTab(int32_t index, const string& caption);
  virtual void RemoveTab(int32_t index);
  virtual void SetTabCaption(int32_t index, const string& caption);
  // The label's text (without mnemonic marks), UTF-8; an empty string when GTK has none.
  virtual string GetTabCaption(int32_t index);
  virtual int32_t TabCount();
  // The tab under the point (pane coordinates), or -1.
  virtual int32_t TabAtPoint(int32_t x, int32_t y);

  void AppendTab(const string& caption);
  // The notebook's current page + 1: 0 without pages.
  int32_t GetCurrentPage() override;
  // Page counted from 1; the delegate hears of it once.
  void SelectPage(int32_t page);
  int32_t Facing() const { return mFacing; }
  RuntimeObject* Object() const { return mObject; }
  void SetObject(RuntimeObject* object) { mObject = object; }
  void ForgetTabDelegate() { mDelegate = nullptr; }

  bool MouseDown(int h, int v, int modifiers) override { return SubPane::MouseDown(h, v, modifiers); }
  void MouseDrag(int, int) override {}
  void MouseUp(int, int) override {}
  bool Encloses(SubPane* other, bool requireVisible, bool samePanel) override;
  void LostFocus() override;
  void GotFocus() override;
  bool AcceptsFocus() override;
  void SetPanelShown(bool shown) override;
  void ShowWidget(bool shown) override;
  void DrawAll(Graphics* g) override;
  bool IsTabPanel() override { return true; }

 protected:
  ~TabPanel() override = default;

 private:
  static void Switched(GtkNotebook* notebook, GtkNotebookPage* page, guint number, gpointer pane);
  GtkNotebook* Notebook() { return GTK_NOTEBOOK(GetWidget()); }
  GtkLabel* TabLabel(int32_t index);
  // The widths of the captions without their "&" marks, and the tab height, in the pane's style.
  std::vector<int32_t> CaptionWidths(Graphics* g);

  TextStyle mStyle;
  TabPanelDelegate* mDelegate;  // not owned
  int32_t mFacing = 0;
  RuntimeObject* mObject = nullptr;  // not counted
  gulong mSwitchHandler = 0;
  // Set while the program changes this panel's page: the "switch-page" it sets
  // off is not the user's and is ignored (another panel's is not).
  bool mSwitching = false;
};
