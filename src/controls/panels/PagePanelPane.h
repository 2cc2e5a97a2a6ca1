// The page panel pane: a container without a widget of its own whose pages are
// only numbers (the object's PanelCount and the panel indexes of the controls
// on it); it shows the controls of its current page.
#pragma once

#include "windows/panes/SubPane.h"

class PagePanel : public ContainerPane {
 public:
  PagePanel(RuntimeObject* object, SubPane* window, int32_t panelIndex, VQ::Point topLeft, VQ::Point bottomRight)
      : ContainerPane(window, panelIndex, topLeft, bottomRight), mObject(object) {}

  // Adds 1 to the object's panel count (nothing without object).
  virtual void AddPage();
  // The object's panel count; 0 without object.
  virtual int32_t PageCount();
  // The current page, counted from 1.
  virtual int32_t CurrentPage() { return mCurrentPage; }
  // A page at index (from 0): the controls on that page and after move up one.
  virtual void InsertPage(int32_t index);
  // Closes the controls of page index (from 0); those after it move down one.
  virtual void RemovePage(int32_t index);

  // Page n (from 0) becomes current and its controls show; the object's Value is n.
  void SetCurrentPage(int32_t n);
  void ForgetObject() { mObject = nullptr; }

  bool Encloses(SubPane* other, bool requireVisible, bool samePanel) override;
  void SetPanelShown(bool shown) override;
  void ShowWidget(bool shown) override;
  bool IsPagePanel() override { return true; }
  bool PassesUnhandledClicks() override { return true; }
  int32_t GetCurrentPage() override { return mCurrentPage; }

 protected:
  ~PagePanel() override = default;

 private:
  int32_t mCurrentPage = 1;
  RuntimeObject* mObject;  // not counted; may be nil
};
