// The row engine of a listbox apart from any pane: the row count, the top
// row, row heights, hit testing, the selection with its bracket of change
// notifications, double clicks, and how presses, drags and keys change the
// selection and scroll. What it needs of the pane, the scroll bar, the
// content provider and the application comes through RowEngineHost, so the
// pane (NuListbox) stays thin and everything here runs without a display.
#pragma once

#include <cstdint>

#include "controls/listbox/ClickTracker.h"
#include "controls/listbox/rows/SelectionRanges.h"
#include "runtime/support/VQToolbox.h"

// Modifier bits of the pane's mouse and key operations.
enum ListModifier : int32_t { kListShift = 0x200, kListControl = 0x1000, kListAlt = 0x800, kListCommand = 0x100 };
// Key codes the list reacts to.
enum ListKey : int32_t {
  kListKeyHome = 1,
  kListKeyEnd = 4,
  kListKeyPageUp = 11,
  kListKeyPageDown = 12,
  kListKeyLeft = 28,
  kListKeyRight = 29,
  kListKeyUp = 30,
  kListKeyDown = 31,
};

class RowEngineHost {
 public:
  virtual ~RowEngineHost() = default;
  // Geometry (the scrolling layer).
  virtual VQ::Rect ListRect() = 0;
  // The bounds less the borders and the header, less a visible horizontal bar.
  virtual VQ::Rect DragArea() = 0;
  // The bounds less the borders and the header.
  virtual VQ::Rect InsetBounds() = 0;
  virtual int32_t RowHeight(int32_t row) = 0;
  virtual int32_t VisibleRowCount() = 0;
  virtual bool IsShown() = 0;  // visible and shown on its panel
  virtual bool ListEnabled() = 0;
  // The vertical bar: SetVerticalBarValue reports a change back through
  // RowEngine::ScrollerValueChanged, as the bar's delegate does.
  virtual bool HasVerticalBar() = 0;
  virtual int32_t VerticalBarValue() = 0;
  virtual int32_t VerticalBarMaximum() = 0;
  virtual void SetVerticalBarValue(int32_t value) = 0;
  virtual void UpdateVerticalScrollBar() = 0;
  virtual void MarkVerticalRangeStale() = 0;
  virtual void HorizontalScrollChanged(int32_t /*value*/) {}
  // Repainting.
  virtual void InvalidateListArea() = 0;
  virtual void RedrawRow(int32_t row) = 0;
  virtual void RedrawRows(int32_t first, int32_t last) = 0;
  virtual void RowsChanged(int32_t fromRow) = 0;
  virtual void UpdateNow() {}
  // The pane's own press handling (true: taken), focus and mouse tracking.
  virtual bool PaneMouseDown(int32_t, int32_t, int32_t) { return false; }
  virtual void RequestFocus() {}
  virtual bool IsMouseButtonDown() = 0;
  virtual void TrackMouse() = 0;
  virtual uint32_t Ticks() = 0;
  virtual uint32_t DoubleClickTicks() = 0;
  // The content provider.
  virtual bool ClickRow(int32_t row, int32_t x, int32_t y, int32_t modifiers) = 0;
  virtual void MouseDownAt(int32_t x, int32_t y, int32_t modifiers) = 0;
  // The delegate (nothing when the pane has none).
  virtual void DoubleClick() = 0;
  virtual void SelectionChanging() = 0;
  virtual void SelectionChanged() = 0;
  virtual void Scrolled(int32_t pixelDelta) = 0;
  // An internal error, reported with its condition text.
  virtual void ReportInternalError(const char* condition) = 0;
};

class RowEngine {
 public:
  RowEngine(RowEngineHost* host, bool constantRowHeight, int32_t selectionType);

  // Settings the listbox's properties write.
  int32_t selectionType;  // 0: one row at a time
  bool requiresSelection = false;
  bool enableDrag = false;
  bool useFocusRing = true;
  bool enableDragReorder = false;
  int32_t highlightedRow = -1;

  int32_t RowCount() const { return mRowCount; }
  // The owner empties its list directly; no row past the count stays selected.
  void ResetRowCount(int32_t count);
  int32_t TopRow() const { return mTopRow; }
  int32_t ScrollRow() const { return mTopRow; }
  int32_t CursorRow() const { return mCursorRow; }
  void SetCursorRow(int32_t row) { mCursorRow = row; }
  int32_t LastClickedRow() const { return mLastClickedRow; }
  int32_t AnchorRow() const { return mAnchorRow; }
  bool ConstantRowHeight() const { return mConstantRowHeight; }
  bool FullRedrawPending() const { return mFullRedrawPending; }
  void ClearFullRedrawPending() { mFullRedrawPending = false; }
  int16_t NotificationDepth() const { return mDepth; }
  // Set by the owner around changes it makes while the pane is built, which notify no one.
  void SetNotificationDepth(int16_t depth) { mDepth = depth; }
  int16_t redrawSuppression = 0;

  // Geometry.
  bool HitTestRow(int32_t x, int32_t y, int32_t* row, int32_t* xInRow, int32_t* yInRow);
  // The union of rows first..first+count-1 drawn from the top row down to
  // paneBottom, and its part inside the list area; false when nothing of it shows.
  bool GetRowsRect(int32_t first, int32_t count, int32_t paneBottom, VQ::Rect* rows, VQ::Rect* visible);
  int32_t LastFullyVisibleRow();
  void SetTopRow(int32_t oldTop, int32_t newTop);
  void MakeRowVisible(int32_t row);
  // Every scroll the owner asks for: the top row is kept from 0 to where the
  // last row shows at the bottom.
  void ScrollTo(int32_t row);
  void InvalidateList();
  // The vertical (or horizontal) bar moved from oldValue to newValue.
  void ScrollerValueChanged(bool vertical, int32_t oldValue, int32_t newValue);
  // The vertical half of the wheel; true (handled).
  bool MouseWheelVertical(int32_t dy);

  // Rows added and removed by the owner.
  // Makes sure the next InsertRows has the room it may need (a selected
  // range split in two); false when it cannot be had.
  bool ReserveRowInsertion() { return mSelection.ReserveSplit(); }
  // Makes sure that, once cleared, the selection can take one range.
  bool ReserveSelectionRange() { return mSelection.ReserveRange(); }
  void InsertRows(int32_t at, int32_t count);
  // Rows about to go: when a selected row is among them the selection's
  // receivers are told it changes, and the answer says so. What they do then
  // may move the rows: RowsRemoved takes them where they are afterwards
  // (count 0 when they went meanwhile), and closes what this told.
  bool RowsRemoving(int32_t first, int32_t count);
  void RowsRemoved(int32_t first, int32_t count, bool told);
  // Both, for rows known only by their place.
  void RemoveRows(int32_t first, int32_t count);

  // The selection.
  const SelectionRanges& Selection() const { return mSelection; }
  bool IsRow(int32_t row) const { return row >= 0 && row < mRowCount; }
  bool IsRowSelected(int32_t row) const { return mSelection.IsRowSelected(row); }
  int64_t SelectedCount() const { return mSelection.SelectedCount(); }
  int32_t FirstSelectedRow() const { return mSelection.FirstSelectedRow(mRowCount); }
  int32_t LastSelectedRow() const { return mSelection.LastSelectedRow(); }
  void ClearSelectionQuietly();
  void SelectOnlyRow(int32_t row, bool scrollIntoView);
  void SetRowSelected(int32_t row, bool selected);
  // Selects the rows from a to b (either way round) with one change; a row
  // outside the list stands for the other end alone. A change that cannot
  // have its room changes nothing.
  bool SelectRange(int32_t a, int32_t b);
  // The same rows become the whole selection.
  bool SelectOnlyRange(int32_t a, int32_t b);
  // Every row, in the multiple mode; a Select All without the room for it
  // changes nothing.
  void SelectAll();
  // The rows held(row) answers true for become the whole selection, told with
  // one change; they are chosen once the receivers were told, against the
  // list as it is then. False, with nothing changed, when the room for it
  // cannot be had.
  template <typename Held>
  bool SelectOnlyRowsWhere(Held held) {
    NotifyChanging();
    SelectionRanges chosen;
    for (int32_t r = 0; r < mRowCount; r++) {
      if (!held(r)) continue;
      int32_t end = r + 1;
      while (end < mRowCount && held(end)) end++;
      if (!chosen.Push(r, end - r)) {
        NotifyChanged();
        return false;
      }
      r = end;
    }
    ClearSelectionQuietly();
    mSelection.Swap(chosen);
    RedrawSelectedShown();
    NotifyChanged();
    return true;
  }

  // The bracket: SelectionChanging when it opens at depth 0, SelectionChanged
  // when it closes back to 0. The owner raises it around its bulk changes.
  void OpenBracket();
  void CloseBracket();

  // Input (window coordinates).
  bool MouseDown(int32_t x, int32_t y, int32_t modifiers, bool contextual);
  void MouseDrag(int32_t x, int32_t y);
  void MouseUp();
  bool KeyDown(int32_t key, int32_t modifiers);

 private:
  void NotifyChanging();
  void NotifyChanged();
  void DragToRow(int32_t row);
  // Rows from..to (in the list) selected or not, with one change.
  // False when the room for it could not be had (nothing changed then).
  bool SetRowsSelected(int32_t from, int32_t to, bool selected);
  // The press on the point, once its bracket is open (on a row or not).
  void PressAt(int32_t x, int32_t y, int32_t modifiers);
  // Repaints the selected rows that can be on screen.
  void RedrawSelectedShown();
  void ScrollToTop();
  void ScrollToEnd();
  int32_t LastTopRow();

  RowEngineHost* mHost;
  SelectionRanges mSelection;
  ClickTracker mClicks;
  bool mDragDeselects = false;
  int32_t mRowCount = 0;
  bool mFullRedrawPending = true;
  int32_t mTopRow = 0;
  bool mConstantRowHeight;
  int32_t mCursorRow = 0;
  bool mPressLeftRow = false;
  int32_t mLastClickedRow = -1;
  int32_t mAnchorRow = -1;
  int16_t mDepth = 0;
  // The press being tracked opened a bracket that its MouseUp closes.
  bool mPressBracketOpen = false;
};
