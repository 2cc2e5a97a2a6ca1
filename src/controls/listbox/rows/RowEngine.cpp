// The row engine of a listbox: rows, scrolling, selection and input.
#include "controls/listbox/rows/RowEngine.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

RowEngine::RowEngine(RowEngineHost* host, bool constantRowHeight, int32_t selectionType)
    : selectionType(selectionType), mHost(host), mConstantRowHeight(constantRowHeight) {}

// ---- Geometry and scrolling ----

bool RowEngine::HitTestRow(int32_t x, int32_t y, int32_t* row, int32_t* xInRow, int32_t* yInRow) {
  VQ::Rect list = mHost->ListRect();
  int32_t top = list.top;
  for (int32_t r = mTopRow; r < mRowCount && top < list.bottom; r++) {
    // A row may be as high as an int goes: the sum is taken wider.
    int32_t bottom = int32_t(std::min<int64_t>(int64_t(top) + mHost->RowHeight(mConstantRowHeight ? -1 : r), list.bottom));
    if (x >= list.left && x < list.right && y >= top && y < bottom) {
      *row = r;
      *xInRow = x - list.left;
      *yInRow = y - top;
      return true;
    }
    top = bottom;
  }
  return false;
}

bool RowEngine::GetRowsRect(int32_t first, int32_t count, int32_t paneBottom, VQ::Rect* rows, VQ::Rect* visible) {
  if (!mHost->IsShown() || first < mTopRow) return false;
  VQ::Rect list = mHost->ListRect();
  int32_t top = list.top, unionTop = 0, unionBottom = 0;
  bool reached = false;
  const int64_t end = int64_t(first) + std::max(count, 0);
  for (int32_t r = mTopRow; r < mRowCount && r < end && top < paneBottom; r++) {
    // No row reaches further than a pane coordinate goes.
    int32_t bottom = int32_t(std::min<int64_t>(int64_t(top) + mHost->RowHeight(mConstantRowHeight ? -1 : r), INT16_MAX));
    if (r >= first) {
      if (!reached) unionTop = top;
      unionBottom = bottom;
      reached = true;
    }
    top = bottom;
  }
  if (!reached) return false;
  rows->left = list.left;
  rows->right = list.right;
  rows->top = int16_t(unionTop);
  rows->bottom = int16_t(unionBottom);
  return VQ::SectRect(rows, &list, visible);
}

int32_t RowEngine::LastFullyVisibleRow() {
  if (!mConstantRowHeight) mHost->ReportInternalError("mConstantRowHeight");
  VQ::Rect inset = mHost->InsetBounds();
  int32_t height = mHost->RowHeight(-1);
  if (height <= 0) height = 1;
  // A row taller than the list leaves none whole in view, yet the list shows
  // its top row: the last row shown is never above it, so a drag below the
  // list never goes up.
  const int64_t last = (inset.bottom - inset.top) / height + int64_t(mTopRow) - 1;
  return int32_t(std::min<int64_t>(INT32_MAX, std::max<int64_t>(last, mTopRow)));
}

void RowEngine::InvalidateList() {
  mFullRedrawPending = true;
  mHost->InvalidateListArea();
}

void RowEngine::SetTopRow(int32_t oldTop, int32_t newTop) {
  mTopRow = newTop;
  if (mConstantRowHeight) {
    if (!mFullRedrawPending) InvalidateList();
    // A move too far for one pixel count is told as the furthest one.
    const int64_t pixels = (int64_t(oldTop) - newTop) * mHost->RowHeight(-1);
    mHost->Scrolled(int32_t(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, pixels))));
  } else {
    InvalidateList();
  }
  mHost->MarkVerticalRangeStale();
}

void RowEngine::ScrollTo(int32_t row) {
  row = std::max(0, std::min(row, LastTopRow()));
  if (mHost->HasVerticalBar()) {
    mHost->UpdateVerticalScrollBar();
    mHost->SetVerticalBarValue(row);
  } else {
    SetTopRow(mTopRow, row);
  }
}

int32_t RowEngine::LastTopRow() {
  // A row higher than the list still shows as the top one.
  return std::max(0, mRowCount - std::max(mHost->VisibleRowCount(), 1));
}

void RowEngine::MakeRowVisible(int32_t row) {
  mHost->UpdateVerticalScrollBar();
  int32_t newTop;
  if (row < mTopRow) {
    newTop = row;
  } else {
    VQ::Rect list = mHost->ListRect();
    int32_t room = list.bottom - list.top;
    newTop = row;
    for (int32_t n = row; n >= 0; n--) {
      int32_t height = mHost->RowHeight(mConstantRowHeight ? -1 : n);
      if (height > room) break;
      room -= height;
      newTop = n;
    }
    if (newTop <= mTopRow) return;
  }
  if (mHost->HasVerticalBar())
    mHost->SetVerticalBarValue(newTop);
  else
    ScrollTo(newTop);
}

void RowEngine::ScrollerValueChanged(bool vertical, int32_t oldValue, int32_t newValue) {
  if (oldValue == newValue) return;
  int32_t cursor = mCursorRow;
  mCursorRow = -1;
  if (vertical)
    SetTopRow(oldValue, newValue);
  else
    mHost->HorizontalScrollChanged(newValue);
  mCursorRow = cursor;
  mHost->UpdateNow();
}

bool RowEngine::MouseWheelVertical(int32_t dy) {
  if (!mHost->ListEnabled()) return true;
  ScrollTo(int32_t(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, int64_t(mTopRow) + dy))));
  return true;
}

// ---- Rows added and removed ----

void RowEngine::InsertRows(int32_t at, int32_t count) {
  if (count <= 0) return;
  mRowCount += count;
  mSelection.InsertRows(at, count);
  mHost->MarkVerticalRangeStale();
  mHost->RowsChanged(at);
}

// Inside a bracket the notifications wait for it to close, as for every
// other change: a removal must not unbalance the pair the bracket sends.
bool RowEngine::RowsRemoving(int32_t first, int32_t count) {
  if (count <= 0 || mDepth != 0 || !mSelection.AnySelectedIn(first, count)) return false;
  mHost->SelectionChanging();
  return true;
}

void RowEngine::RowsRemoved(int32_t first, int32_t count, bool told) {
  // Only rows the list still has go.
  first = std::max(first, 0);
  count = std::min(count, mRowCount - std::min(first, mRowCount));
  if (count > 0) {
    mSelection.RemoveRows(first, count);
    mRowCount -= count;
  }
  // What was told is closed, whatever the receivers changed meanwhile.
  if (told) mHost->SelectionChanged();
  if (count > 0) {
    mHost->MarkVerticalRangeStale();
    mHost->RowsChanged(first);
  }
}

void RowEngine::RemoveRows(int32_t first, int32_t count) {
  if (count <= 0) return;
  const bool told = RowsRemoving(first, count);
  RowsRemoved(first, count, told);
}

void RowEngine::ResetRowCount(int32_t count) {
  mRowCount = std::max(count, 0);
  // Taking the tail off splits no range: it needs no room.
  if (mSelection.LastSelectedRow() >= mRowCount) mSelection.RemoveRange(mRowCount, INT32_MAX - mRowCount);
}

// ---- Selection ----

void RowEngine::NotifyChanging() {
  if (mDepth == 0) mHost->SelectionChanging();
}

void RowEngine::NotifyChanged() {
  if (mDepth == 0) mHost->SelectionChanged();
}

void RowEngine::OpenBracket() {
  if (mDepth == 0) mHost->SelectionChanging();
  mDepth++;
}

void RowEngine::CloseBracket() {
  if (mDepth > 0) mDepth--;
  if (mDepth == 0) mHost->SelectionChanged();
}

void RowEngine::RedrawSelectedShown() {
  if (redrawSuppression > 0) return;
  // Only rows that can be on screen need repainting.
  const int32_t bottom = mTopRow + mHost->VisibleRowCount();
  for (size_t i = mSelection.FirstRangeReaching(mTopRow);
       i < mSelection.RangeCount() && mSelection.RangeAt(i).first <= bottom; i++) {
    const SelectionRange& range = mSelection.RangeAt(i);
    const int32_t to = std::min(range.Last(), bottom);
    for (int32_t r = std::max(range.first, mTopRow); r <= to; r++) mHost->RedrawRow(r);
  }
}

void RowEngine::ClearSelectionQuietly() {
  RedrawSelectedShown();
  mSelection.Clear();
}

bool RowEngine::SetRowsSelected(int32_t from, int32_t to, bool selected) {
  auto unchanged = [&] {
    from = std::max(from, 0);
    to = std::min(to, mRowCount - 1);
    if (from > to) return true;
    const int32_t count = to - from + 1;
    return selected ? mSelection.AllSelectedIn(from, count) : !mSelection.AnySelectedIn(from, count);
  };
  if (unchanged()) return true;
  NotifyChanging();
  // The receivers told may have changed the rows or the selection: the rows
  // are taken against the list as it is now.
  bool made = true;
  if (!unchanged()) {
    const int32_t count = to - from + 1;
    made = selected ? mSelection.AddRange(from, count) : mSelection.RemoveRange(from, count);
  }
  if (made && from <= to) {
    // Only rows that can be on screen need repainting.
    const int32_t bottom = std::min(to, mTopRow + mHost->VisibleRowCount());
    for (int32_t r = std::max(from, mTopRow); r <= bottom; r++) mHost->RedrawRow(r);
  }
  NotifyChanged();
  return made;
}

void RowEngine::SelectOnlyRow(int32_t row, bool scrollIntoView) {
  // The room for the new range is had first: without it the old selection stays.
  if (IsRow(row) && !mSelection.ReserveRange()) return;
  NotifyChanging();
  // The receivers told may have changed the rows: the row is taken against
  // the list as it is now, with the room had again (theirs may have taken it).
  if (!IsRow(row)) row = -1;
  if (row != -1 && !mSelection.ReserveRange()) {
    NotifyChanged();
    return;
  }
  ClearSelectionQuietly();
  if (row != -1) {
    mSelection.Push(row, 1);
    if (redrawSuppression <= 0) {
      mHost->RedrawRow(row);
      if (scrollIntoView) MakeRowVisible(row);
    }
  }
  NotifyChanged();
}

void RowEngine::SetRowSelected(int32_t row, bool selected) {
  if (!IsRow(row) || IsRowSelected(row) == selected) return;
  NotifyChanging();
  // Against the list as the receivers told left it.
  if (IsRow(row) && IsRowSelected(row) != selected) {
    if (selected)
      mSelection.Add(row);
    else
      mSelection.Remove(row);
    mHost->RedrawRow(row);
  }
  NotifyChanged();
}

bool RowEngine::SelectRange(int32_t a, int32_t b) {
  if (!IsRow(a)) a = b;
  if (!IsRow(b)) b = a;
  return SetRowsSelected(std::min(a, b), std::max(a, b), true);
}

bool RowEngine::SelectOnlyRange(int32_t a, int32_t b) {
  if (!IsRow(a)) a = b;
  if (!IsRow(b)) b = a;
  if (!IsRow(a)) return true;
  if (!mSelection.ReserveRange()) return false;
  NotifyChanging();
  // The receivers told may have removed rows: the range stops at the last one.
  const int32_t first = std::min(a, b), last = std::min(std::max(a, b), mRowCount - 1);
  if (first <= last && !mSelection.ReserveRange()) {
    NotifyChanged();
    return false;
  }
  ClearSelectionQuietly();
  if (first <= last) mSelection.Push(first, last - first + 1);
  RedrawSelectedShown();
  NotifyChanged();
  return true;
}

void RowEngine::SelectAll() {
  if (selectionType == 0) return;
  auto whole = [this] {
    if (mSelection.RangeCount() != 1) return false;
    const SelectionRange only = mSelection.RangeAt(0);
    return only.first == 0 && only.count == mRowCount;
  };
  if (whole()) return;
  // The room for the one range is had before the old ranges go.
  if (!mSelection.ReserveRange()) return;
  NotifyChanging();
  if (!whole()) {
    if (!mSelection.ReserveRange()) {
      NotifyChanged();
      return;
    }
    ClearSelectionQuietly();
    // An empty list has nothing to select.
    if (mRowCount > 0) mSelection.Push(0, mRowCount);
    mHost->RedrawRows(-1, -1);
  }
  NotifyChanged();
}

// ---- Mouse ----

bool RowEngine::MouseDown(int32_t x, int32_t y, int32_t modifiers, bool contextual) {
  VQ::Rect list = mHost->ListRect();
  if (!mHost->ListEnabled()) return true;
  mClicks.Record(x, y, mHost->Ticks(), contextual, modifiers, mHost->DoubleClickTicks());
  mDragDeselects = false;
  if (x < list.left || x >= list.right || y < list.top || y >= list.bottom) {
    if (y < list.top && x <= list.right) {
      mHost->MouseDownAt(x, y, modifiers);
      return true;
    }
    return false;
  }
  if (mHost->PaneMouseDown(x, y, modifiers)) return true;
  mHost->RequestFocus();

  int32_t row, xInRow, yInRow;
  if (HitTestRow(x, y, &row, &xInRow, &yInRow)) {
    bool sameRow = row == mLastClickedRow;
    if (mHost->ClickRow(row, xInRow, yInRow, modifiers)) return true;
    if (mClicks.isDouble && sameRow && !mPressLeftRow) {
      mHost->DoubleClick();
      return true;
    }
  }
  // Either way the press brackets its (possibly empty) change, so the
  // delegate always sees a Changing before a Changed.
  OpenBracket();
  mPressBracketOpen = true;
  PressAt(x, y, modifiers);
  if (mHost->IsMouseButtonDown() && !contextual) {
    mHost->TrackMouse();
  } else {
    mPressBracketOpen = false;
    CloseBracket();
  }
  mPressLeftRow = false;
  return true;
}

void RowEngine::PressAt(int32_t x, int32_t y, int32_t modifiers) {
  // The receivers told as the bracket opened may have changed the rows: the
  // press is on the row under it now.
  int32_t row, xInRow, yInRow;
  if (HitTestRow(x, y, &row, &xInRow, &yInRow)) {
    bool modifiersCount = selectionType != 0 && !mSelection.IsEmpty();
    bool shift = modifiersCount && (modifiers & kListShift);
    bool control = modifiersCount && (modifiers & kListControl);
    // A selection change refused for want of room moves neither the cursor
    // nor the row a drag goes on from.
    bool made = true;
    if (shift && control) {
      made = SelectRange(mLastClickedRow, row);
    } else if (control) {
      bool select = (requiresSelection && SelectedCount() <= 1) || !IsRowSelected(row);
      mDragDeselects = !select;
      SetRowSelected(row, select);
    } else if (shift) {
      made = SelectOnlyRange(mAnchorRow, row);
    } else {
      mAnchorRow = row;
      SelectOnlyRow(row, false);
    }
    if (made) {
      if (!(shift && control)) mCursorRow = row;
      mLastClickedRow = row;
    }
  } else if (!requiresSelection) {
    // A press below the rows clears the selection, unless one is required.
    mLastClickedRow = -1;
    SelectOnlyRow(-1, false);
  }
}

void RowEngine::DragToRow(int32_t target) {
  if (target != mLastClickedRow) mPressLeftRow = true;
  if (selectionType != 0) {
    if (target == mLastClickedRow && IsRowSelected(target) == !mDragDeselects) return;
    int32_t from = std::max(std::min(mLastClickedRow, target), 0);
    int32_t to = std::max(mLastClickedRow, target);
    // Without the room for it the drag goes on from where it was.
    if (!SetRowsSelected(from, to, !mDragDeselects)) return;
    mLastClickedRow = target;
    mCursorRow = target;
  } else if (target != FirstSelectedRow()) {
    SelectOnlyRow(target, false);
    mCursorRow = target;
  }
}

void RowEngine::MouseDrag(int32_t x, int32_t y) {
  VQ::Rect area = mHost->DragArea();
  const bool bar = mHost->HasVerticalBar();
  // Above the list the selection goes up, bar or no bar: the rows under it
  // are never the ones a drag below the list reaches.
  if (y < area.top) {
    const int32_t value = bar ? mHost->VerticalBarValue() : mTopRow;
    if (value > 0) {
      if (bar)
        mHost->SetVerticalBarValue(value - 1);
      else
        ScrollTo(mTopRow - 1);
      if (FirstSelectedRow() != mTopRow) DragToRow(mTopRow);
    } else if (selectionType != 0) {
      // Nothing above row 0 to select.
    } else if (requiresSelection) {
      SelectOnlyRow(0, true);
    } else if (!(mCursorRow == 0 && mSelection.IsEmpty())) {
      SelectOnlyRow(-1, true);
      mCursorRow = 0;
    }
    return;
  }
  if (bar && y >= area.bottom) {
    int32_t value = mHost->VerticalBarValue();
    if (value < mHost->VerticalBarMaximum()) mHost->SetVerticalBarValue(value + 1);
  }
  int32_t row, xInRow, yInRow;
  if (HitTestRow(x, y, &row, &xInRow, &yInRow)) {
    DragToRow(row);
    return;
  }
  if (selectionType != 0) return;
  if (requiresSelection) {
    SelectOnlyRow(std::min(mRowCount - 1, LastFullyVisibleRow()), true);
  } else if (!mSelection.IsEmpty()) {
    int32_t next = LastFullyVisibleRow() + 1;
    SelectOnlyRow(next < mRowCount ? next : -1, true);
    mCursorRow = mRowCount > 0 ? mRowCount - 1 : 0;
  }
}

void RowEngine::MouseUp() {
  if (!mPressBracketOpen) return;
  mPressBracketOpen = false;
  CloseBracket();
}

// ---- Keys ----

void RowEngine::ScrollToTop() {
  if (mHost->HasVerticalBar())
    mHost->SetVerticalBarValue(0);
  else
    ScrollTo(0);
}

void RowEngine::ScrollToEnd() {
  if (mHost->HasVerticalBar()) {
    mHost->UpdateVerticalScrollBar();
    mHost->SetVerticalBarValue(mHost->VerticalBarMaximum());
  } else {
    ScrollTo(LastTopRow());
  }
}

bool RowEngine::KeyDown(int32_t key, int32_t modifiers) {
  if (modifiers & kListCommand) return false;
  int64_t n = SelectedCount();
  int32_t first = FirstSelectedRow(), last = LastSelectedRow();
  bool multi = selectionType != 0, shift = (modifiers & kListShift) != 0;
  // A page is at least one row however tall the rows are, and a page key
  // moves by at least one row: the row at one edge comes to the other.
  const int32_t page = std::max(mHost->VisibleRowCount(), 1);
  const int32_t step = std::max(page - 1, 1);
  auto selectVisible = [this](int32_t row) {
    MakeRowVisible(row);
    SelectOnlyRow(row, true);
    mCursorRow = row;
  };
  switch (key) {
    case kListKeyDown:
      if (multi && shift) {
        if (n > 0 && IsRow(last + 1)) {
          MakeRowVisible(last + 1);
          SetRowSelected(last + 1, true);
          mCursorRow = last + 1;
        }
      } else if (n > 1) {
        selectVisible(last);
      } else if (n == 1) {
        if (IsRow(last + 1)) selectVisible(last + 1);
      } else if (mRowCount > 0) {
        selectVisible(0);
      }
      return true;
    case kListKeyUp:
      if (multi && shift) {
        if (n > 0 && first > 0) {
          MakeRowVisible(first - 1);
          SetRowSelected(first - 1, true);
          mCursorRow = first - 1;
        }
      } else if (n > 1) {
        selectVisible(first);
      } else if (n == 1) {
        if (first > 0) selectVisible(first - 1);
      } else if (mRowCount > 0) {
        selectVisible(0);
      }
      return true;
    case kListKeyPageUp: {
      int32_t scroll = ScrollRow();
      if (mCursorRow > scroll) {
        SelectOnlyRow(scroll, false);
        mCursorRow = scroll;
      } else {
        int32_t t = int32_t(std::max<int64_t>(0, int64_t(scroll) - step));
        ScrollTo(t);
        SelectOnlyRow(t, true);
        mCursorRow = t;
      }
      return true;
    }
    case kListKeyPageDown: {
      const int32_t scroll = ScrollRow();
      int32_t bottom = int32_t(std::min<int64_t>(INT32_MAX, int64_t(scroll) + page - 1));
      if (mCursorRow < bottom) {
        int32_t r = std::min(mRowCount - 1, bottom);
        SelectOnlyRow(r, false);
        mCursorRow = r;
      } else {
        int32_t t = int32_t(std::min<int64_t>(mRowCount - 1, int64_t(scroll) + step));
        ScrollTo(t);
        int32_t r = int32_t(std::min<int64_t>(mRowCount - 1, int64_t(t) + page - 1));
        SelectOnlyRow(r, true);
        mCursorRow = r;
      }
      return true;
    }
    case kListKeyHome:
      ScrollToTop();
      SelectOnlyRow(0, false);
      mCursorRow = 0;
      return true;
    case kListKeyEnd:
      ScrollToEnd();
      SelectOnlyRow(mRowCount - 1, false);
      mCursorRow = mRowCount - 1;
      return true;
    case kListKeyLeft:
    case kListKeyRight:
      return true;
    default:
      return false;
  }
}
