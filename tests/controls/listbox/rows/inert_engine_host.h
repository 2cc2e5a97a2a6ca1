// A row engine's host that does nothing: a list area of one screen of rows of
// one height, no bar, nothing drawn, no mouse. Benchmarks of the engine and
// the row list derive from it or use it as it is.
#pragma once

#include <cstdint>

#include "controls/listbox/rows/RowEngine.h"

class InertEngineHost : public RowEngineHost {
 public:
  InertEngineHost(int32_t rowHeight, int32_t screenRows) : mRowHeight(rowHeight), mScreenRows(screenRows) {}
  VQ::Rect ListRect() override { return Area(); }
  VQ::Rect DragArea() override { return Area(); }
  VQ::Rect InsetBounds() override { return Area(); }
  int32_t RowHeight(int32_t) override { return mRowHeight; }
  int32_t VisibleRowCount() override { return mScreenRows; }
  bool IsShown() override { return true; }
  bool ListEnabled() override { return true; }
  bool HasVerticalBar() override { return false; }
  int32_t VerticalBarValue() override { return 0; }
  int32_t VerticalBarMaximum() override { return 0; }
  void SetVerticalBarValue(int32_t) override {}
  void UpdateVerticalScrollBar() override {}
  void MarkVerticalRangeStale() override {}
  void InvalidateListArea() override {}
  void RedrawRow(int32_t) override {}
  void RedrawRows(int32_t, int32_t) override {}
  void RowsChanged(int32_t) override {}
  bool IsMouseButtonDown() override { return false; }
  void TrackMouse() override {}
  uint32_t Ticks() override { return 0; }
  uint32_t DoubleClickTicks() override { return 30; }
  bool ClickRow(int32_t, int32_t, int32_t, int32_t) override { return false; }
  void MouseDownAt(int32_t, int32_t, int32_t) override {}
  void DoubleClick() override {}
  void SelectionChanging() override {}
  void SelectionChanged() override {}
  void Scrolled(int32_t) override {}
  void ReportInternalError(const char*) override {}

 private:
  VQ::Rect Area() const {
    VQ::Rect r;
    VQ::SetRect(&r, 0, 0, 400, int16_t(mScreenRows * mRowHeight));
    return r;
  }
  int32_t mRowHeight, mScreenRows;
};
