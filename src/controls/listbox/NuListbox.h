// The row engine's pane: a scrolling listbox whose rows, selection, scrolling
// and input are the RowEngine's, with the content asked of a provider and the
// notifications sent to a delegate, each call into them made with the pane
// locked. The Listbox control's pane derives from it and draws the rows.
#pragma once

#include "controls/listbox/ScrollingListbox.h"
#include "controls/listbox/rows/RowEngine.h"

class Graphics;
class NuListbox;

// The content: drawing (the owner's own drawing calls these) and presses.
class NuListboxProvider {
 public:
  virtual ~NuListboxProvider() = default;
  virtual void PrepareRow(void* port, int32_t row) = 0;
  virtual void DrawRow(Graphics* g, int32_t row, const VQ::Rect& rowRect, int32_t flag) = 0;
  virtual void DrawRowBuffered(Graphics* g, int32_t first, int32_t second, int32_t flags) = 0;
  // A press above the list area (the header strip).
  virtual void MouseDownAt(int32_t x, int32_t y, int32_t modifiers) = 0;
  // A press on a row (x and y inside the row): true when the content took it.
  virtual bool ClickRow(int32_t row, int32_t x, int32_t y, int32_t modifiers) = 0;
};

class NuListboxDelegate {
 public:
  virtual ~NuListboxDelegate() = default;
  virtual void DoubleClick(NuListbox*) {}
  virtual void SelectionChanging(NuListbox*) {}
  virtual void SelectionChanged(NuListbox*) {}
  // The top row changed in the constant-height mode; the rows moved by the delta.
  virtual void Scrolled(NuListbox*, int32_t /*pixelDelta*/) {}
  // Asked by the owner's row reordering, never by the engine.
  virtual bool DragReorderRows(NuListbox*, int32_t /*firstRow*/, int32_t /*targetRow*/) { return false; }
};

class NuListbox : public ScrollingListbox, protected RowEngineHost {
 public:
  NuListbox(NuListboxDelegate* delegate, NuListboxProvider* provider, SubPane* parent, int32_t panelIndex,
            VQ::Point topLeft, VQ::Point bottomRight, bool constantRowHeight, int32_t selectionType);

  RowEngine& Engine() { return mEngine; }
  int32_t RowCount() override { return mEngine.RowCount(); }
  void SetTopRow(int32_t oldTop, int32_t newTop) override { mEngine.SetTopRow(oldTop, newTop); }
  void InsertRows(int32_t at, int32_t count) { mEngine.InsertRows(at, count); }
  virtual void RemoveRows(int32_t first, int32_t count) { mEngine.RemoveRows(first, count); }
  void MakeRowVisible(int32_t row) { mEngine.MakeRowVisible(row); }
  // The engine keeps the top row and holds every scroll within the rows.
  int32_t ScrollRow() const { return mEngine.TopRow(); }
  void ScrollTo(int32_t row) { mEngine.ScrollTo(row); }
  void InvalidateList() { mEngine.InvalidateList(); }
  bool HasFocus() const { return mHasFocus; }
  int32_t DrawingDepth() const { return mDrawingDepth; }
  void ForgetDelegate() { mDelegate = nullptr; }

  virtual bool TakesFocusOnClick() { return true; }
  virtual void HorizontalScrollChanged(int32_t) {}
  virtual void ScrollHorizontallyTo(int32_t) {}
  virtual void DrawFocusRing(Graphics*) {}
  virtual void UpdateNow();

  int32_t TotalColumnWidth() override { return 0; }
  // Both the scrolling layer's and the engine's.
  int32_t RowHeight(int32_t row) override { return ScrollingListbox::RowHeight(row); }
  int32_t VisibleRowCount() override { return ScrollingListbox::VisibleRowCount(); }
  bool MouseDown(int h, int v, int modifiers) override;
  void MouseDrag(int h, int v) override;
  void MouseUp(int h, int v) override;
  bool KeyDown(int character, int key, int modifiers) override;
  bool KeyDownInParent(int, int, int) override { return false; }
  bool MouseWheel(int h, int v, int dx, int dy) override;
  void GotFocus() override;
  void LostFocus() override;
  bool AcceptsFocus() override;
  bool AdjustInvalidRect(VQ::Rect* r) override;
  void SetBounds(const VQ::Rect& r, bool invalidate) override;
  void ApplyStateChange(int32_t code) override;
  void DrawAll(Graphics* g) override;
  // The scroll bars' delegate.
  void ValueChanged(Scroller* scroller, int32_t oldValue, int32_t newValue) override;

 protected:
  ~NuListbox() override = default;

  // RowEngineHost.
  VQ::Rect ListRect() override { return GetListRect(); }
  VQ::Rect DragArea() override { return Geometry().DragArea(); }
  VQ::Rect InsetBounds() override { return InsetForBorders(true, true); }
  bool IsShown() override { return IsVisible() && IsPanelShown(); }
  bool ListEnabled() override { return IsEnabled(); }
  bool HasVerticalBar() override { return VerticalBar() != nullptr; }
  int32_t VerticalBarValue() override;
  int32_t VerticalBarMaximum() override;
  void SetVerticalBarValue(int32_t value) override;
  void UpdateVerticalScrollBar() override { ScrollingListbox::UpdateVerticalScrollBar(); }
  void MarkVerticalRangeStale() override { verticalRangeStale = true; }
  void InvalidateListArea() override;
  void RedrawRow(int32_t row) override = 0;
  void RedrawRows(int32_t first, int32_t last) override = 0;
  void RowsChanged(int32_t fromRow) override = 0;
  bool PaneMouseDown(int32_t h, int32_t v, int32_t modifiers) override;
  void RequestFocus() override;
  bool IsMouseButtonDown() override;
  void TrackMouse() override;
  uint32_t Ticks() override;
  uint32_t DoubleClickTicks() override;
  bool ClickRow(int32_t row, int32_t x, int32_t y, int32_t modifiers) override;
  void MouseDownAt(int32_t x, int32_t y, int32_t modifiers) override;
  void DoubleClick() override;
  void SelectionChanging() override;
  void SelectionChanged() override;
  void Scrolled(int32_t pixelDelta) override;
  void ReportInternalError(const char* condition) override;

  NuListboxProvider* mProvider;
  NuListboxDelegate* mDelegate;

 private:
  // Calls into the application with the pane locked; false when it was
  // closing or closed meanwhile.
  template <typename Call>
  bool CallOut(Call call);

  RowEngine mEngine;
  bool mHasFocus = false;
  int32_t mDrawingDepth = 0;
};
