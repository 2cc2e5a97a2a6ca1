// The listbox pane with its two scroll bars: Scroller children made and
// removed as the owner asks, shown and hidden as the rows and columns need
// them, and the list area, header strip and visible rows that depend on them
// (the arithmetic is ListGeometry's).
#pragma once

#include "controls/listbox/CommonListbox.h"
#include "controls/listbox/ListGeometry.h"
#include "windows/controls/Scroller.h"

class ScrollingListbox : public CommonListbox, public ScrollerDelegate {
 public:
  ScrollingListbox(SubPane* parent, int32_t panelIndex, VQ::Point topLeft, VQ::Point bottomRight);

  virtual int32_t TotalColumnWidth();
  // The text height of the pane's text size, measured once.
  virtual int32_t RowHeight(int32_t row);
  virtual void ForgetRowHeight() { mRowHeightCached = false; }
  virtual int32_t RowCount() = 0;
  // Scrolls the rows (the engine's).
  virtual void SetTopRow(int32_t oldTop, int32_t newTop) = 0;

  VQ::Rect GetListRect() override;
  VQ::Rect GetHeaderRect() override;
  void UpdateHorizontalScrollBar() override;
  void SetTextSize(int16_t size) override;
  bool MouseWheel(int h, int v, int dx, int dy) override;
  bool HandleDragOver(int h, int v, RuntimeObject* item) override;

  VQ::Rect InsetForBorders(bool withBorders, bool withHeader);
  VQ::Rect VerticalBarRect();
  VQ::Rect HorizontalBarRect();
  bool VScrollBarShown();
  bool HScrollBarShown();
  int32_t VisibleRowCount();
  void ShowVScrollBar();
  void ShowHScrollBar();
  void HideVScrollBar();
  void HideHScrollBar();
  void UpdateVerticalScrollBar();
  void UpdateScrollBars();
  int32_t ScrollbarWidth() const { return mBarWidth; }
  void SetScrollbarWidth(int32_t width) { mBarWidth = width; }
  void SetScrollbarOffset(int32_t offset) { mBarOffset = offset; }
  Scroller* VerticalBar() const { return mVBar; }
  Scroller* HorizontalBar() const { return mHBar; }
  bool AutoHideScrollbars() const { return mAutoHide; }
  void SetAutoHideScrollbars(bool on) { mAutoHide = on; }

  // The geometry of the pane as it stands.
  ListGeometry Geometry();

 protected:
  ~ScrollingListbox() override = default;

 private:
  // After the vertical bar was shown or hidden.
  void RelayoutAfterVerticalBar();
  void SetBarVisible(Scroller* bar, bool visible);

  bool mRowHeightCached = false;
  int32_t mRowHeight = 0;
  bool mAutoHide = true;
  Scroller* mVBar = nullptr;
  Scroller* mHBar = nullptr;
  int32_t mBarWidth = 16;
  int32_t mBarOffset = 0;
};
