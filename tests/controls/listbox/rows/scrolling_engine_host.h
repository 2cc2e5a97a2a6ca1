// A row engine's host that keeps a list area of 12-pixel rows with an
// optional vertical bar (whose changes come back to the engine, as the pane's
// do) and logs what reaches the application: the header, double clicks, the
// bracket of selection notifications, scrolls and internal errors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls/listbox/ListGeometry.h"
#include "controls/listbox/rows/RowEngine.h"
#include "windows/controls/ScrollRange.h"

class ScrollingEngineHost : public RowEngineHost {
 public:
  static constexpr int32_t kRowHeight = 12;
  // A list area of visibleRows rows at (0, 0), 100 pixels wide.
  ScrollingEngineHost(int32_t visibleRows, bool withBar) : mWithBar(withBar) {
    VQ::SetRect(&geometry.bounds, -1, -1, 102, int16_t(visibleRows * kRowHeight + 2));
    geometry.vertical.wanted = withBar;
    geometry.vertical.exists = geometry.vertical.visible = withBar;
    geometry.barWidth = 0;
  }
  void Attach(RowEngine* engine) { mEngine = engine; }

  VQ::Rect ListRect() override {
    VQ::Rect r = geometry.GetListRect();
    if (mWithBar) r.right = int16_t(r.right + 2);  // the test bar takes no room
    return r;
  }
  VQ::Rect DragArea() override { return geometry.DragArea(); }
  VQ::Rect InsetBounds() override { return geometry.InsetForBorders(true, true); }
  int32_t RowHeight(int32_t) override { return rowHeight; }
  int32_t VisibleRowCount() override { return geometry.VisibleRowCount(rowHeight); }
  bool IsShown() override { return true; }
  bool ListEnabled() override { return enabled; }
  bool HasVerticalBar() override { return mWithBar; }
  int32_t VerticalBarValue() override { return bar.Value(); }
  int32_t VerticalBarMaximum() override { return bar.Maximum(); }
  void SetVerticalBarValue(int32_t value) override {
    int32_t old = bar.Value();
    if (bar.SetValue(value)) mEngine->ScrollerValueChanged(true, old, bar.Value());
  }
  void UpdateVerticalScrollBar() override {
    BarPlan plan = geometry.PlanVerticalBar(mEngine->RowCount(), VisibleRowCount(), bar.Value());
    bar.SetMaximum(plan.maximum > 0 ? plan.maximum : 0);
  }
  void MarkVerticalRangeStale() override {}
  void InvalidateListArea() override {}
  void RedrawRow(int32_t) override {}
  void RedrawRows(int32_t, int32_t) override {}
  void RowsChanged(int32_t) override {}
  bool IsMouseButtonDown() override { return buttonDown; }
  void TrackMouse() override { tracking = true; }
  uint32_t Ticks() override { return now; }
  uint32_t DoubleClickTicks() override { return 30; }
  bool ClickRow(int32_t row, int32_t, int32_t, int32_t) override { return consumeRow == row; }
  void MouseDownAt(int32_t, int32_t, int32_t) override { log += "header "; }
  void DoubleClick() override { log += "double "; }
  void SelectionChanging() override {
    log += "changing ";
    openBrackets++;
  }
  void SelectionChanged() override {
    log += "changed ";
    openBrackets--;
  }
  void Scrolled(int32_t delta) override { scrolled.push_back(delta); }
  void ReportInternalError(const char* condition) override { log += std::string("error:") + condition + " "; }

  ListGeometry geometry;
  int32_t rowHeight = kRowHeight;
  ScrollRange bar;
  bool enabled = true;
  bool buttonDown = false;
  bool tracking = false;
  uint32_t now = 1000;
  int32_t consumeRow = -1;
  int openBrackets = 0;  // Changing minus Changed
  std::string log;
  std::vector<int32_t> scrolled;

 private:
  bool mWithBar;
  RowEngine* mEngine = nullptr;
};
