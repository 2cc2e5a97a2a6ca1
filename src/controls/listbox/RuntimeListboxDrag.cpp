// The Listbox pane's row dragging: a press on a row of a list that lets its
// rows be dragged starts the drag once the pointer moves; the DragRow event
// decides whether rows leave the list; while reordering, the list itself is
// the drop target, tracks the drop position and depth under the pointer,
// draws where the rows would land (grey where they may not), and on the drop
// moves a flat list's rows itself or leaves a hierarchical list's to the
// DragReorderRows event. A list over a data provider has no rows to move.
#include <algorithm>
#include <climits>

#include "controls/listbox/CellGeometry.h"
#include "controls/listbox/ListDrop.h"
#include "controls/listbox/RuntimeListbox.h"
#include "graphics/context/Graphics.h"
#include "windows/drag/DragItem.h"

bool RuntimeListbox::PressRowForDrag(int32_t row) {
  RowEngine& engine = Engine();
  engine.SetCursorRow(-1);
  if (!engine.IsRowSelected(row)) {
    // Selected quietly: the selection is told once the drag happened.
    const int16_t depth = engine.NotificationDepth();
    engine.SetNotificationDepth(int16_t(depth + 1));
    engine.SelectOnlyRow(row, true);
    engine.SetNotificationDepth(depth);
  }
  const bool dragged = DragRows(row);
  if (IsClosing()) return true;
  if (dragged) NotifySelectionChanged();
  else if (engine.IsRowSelected(row)) engine.SetCursorRow(row);
  ClearCurrentPane();
  return dragged;
}

void RuntimeListbox::BeginReorderDrag() {
  mReorderDragging = true;
  mDropRow = -1;
  mDropDepth = 0;
  // Without the room to note the dragged rows there are none: the drop moves nothing.
  listdrop::DraggedRows(Engine(), &mDraggedRows);
}

void RuntimeListbox::EndReorderDrag() {
  mReorderDragging = false;
  mDraggedRows.clear();
  mDropRow = -1;
}

bool RuntimeListbox::DragRows(int32_t row) {
  if (!LockForCallback()) return false;
  const VQ::Point pressed = GetPaneMousePosition(this);
  if (!WaitForDragStart() || IsClosing()) {
    UnlockAfterCallback();
    return false;
  }
  const bool reorder = Engine().enableDragReorder && !ProviderMode();
  if (reorder) BeginReorderDrag();
  RuntimeObject* item = nullptr;
  VQ::Rect r;
  if (Engine().enableDrag && CellRect(row, 0, &r)) {
    const VQ::Rect list = GetListRect();
    const VQ::Point now = GetPaneMousePosition(this);
    item = CreateDragItemForRect(list.left + now.h - pressed.h, r.top + now.v - pressed.v, list.right - list.left,
                                 r.bottom - r.top);
  } else {
    item = CreateDragItemForRect(0, 0, 0, 0);
  }
  const bool drag = FireDragRow(item, row) || reorder;
  if (drag && !IsClosing()) DragItemDrag(item);
  EndReorderDrag();
  if (item) RuntimeUnlockObject(item);
  if (!IsClosing()) InvalidateWhole();
  UnlockAfterCallback();
  return drag;
}

bool RuntimeListbox::AllowDrop() {
  return mDropRow >= 0 && listdrop::AllowDrop(mRows, mDropRow, mDropDepth, mDraggedRows);
}

// The point comes relative to the pane; rows, the list area and the indents
// are in window coordinates, so it is moved there once, here.
bool RuntimeListbox::HandleDragOver(int paneH, int paneV, RuntimeObject* item) {
  if (!mReorderDragging) return ScrollingListbox::HandleDragOver(paneH, paneV, item);
  const int32_t h = paneH + Bounds().left, v = paneV + Bounds().top;
  const VQ::Rect list = GetListRect();
  RowEngine& engine = Engine();
  // Near the top or the bottom the list scrolls a row each time.
  const int32_t topZone = CommonListbox::HasHeading() ? HeaderHeight() : 5;
  const int32_t bottomZone = HScrollBarShown() ? ScrollbarWidth() : 5;
  const int32_t y = paneV;
  if (y < topZone && engine.TopRow() > 0) ScrollTo(engine.TopRow() - 1);
  else if (y >= Bounds().bottom - Bounds().top - bottomZone && engine.LastFullyVisibleRow() < engine.RowCount() - 1)
    ScrollTo(engine.TopRow() + 1);

  int32_t row = 0, xInRow = 0, yInRow = 0, position = engine.RowCount();
  if (engine.HitTestRow(std::max<int32_t>(list.left, std::min<int32_t>(h, list.right - 1)), v, &row, &xInRow, &yInRow))
    position = row + (yInRow >= RowHeight(row) / 2 ? 1 : 0);
  else if (v < list.top)
    position = engine.TopRow();
  const int32_t depth =
      mRows.mHierarchical ? listdrop::DropDepth(mRows, position, h - list.left + Columns().HorizontalOffset()) : 0;
  if (position != mDropRow || depth != mDropDepth) {
    mDropRow = position;
    mDropDepth = depth;
    InvalidateWhole();
    if (Graphics* g = NewGraphics()) {
      DrawDropIndicator(g);
      DeleteGraphics(g);
    }
  }
  return ScrollingListbox::HandleDragOver(paneH, paneV, item);
}

void RuntimeListbox::DrawDropIndicator(Graphics* g) {
  if (!mReorderDragging || mDropRow < 0 || !g) return;
  const VQ::Rect list = GetListRect();
  // A row may be as high as an int goes: the line's place is worked out wider.
  const int64_t at = int64_t(list.top) + (int64_t(mDropRow) - Engine().TopRow()) * RowHeight(-1);
  if (at < 0 || at > Bounds().bottom) return;
  const int32_t y = int32_t(at);
  const int32_t x1 = list.left - Columns().HorizontalOffset() + cellgeometry::Indent(mRows.mHierarchical, mDropDepth);
  const int32_t x2 = list.right - 2;
  const RGBColor grey = {0x8888, 0x8888, 0x8888}, black = {0, 0, 0};
  g->SetForeColor(AllowDrop() ? black : grey);
  auto line = [g](int32_t xa, int32_t ya, int32_t xb, int32_t yb) {
    g->MoveTo(xa, ya);
    g->LineTo(xb, yb);
  };
  line(x1, y, x2, y);
  line(x1, y - 2, x1, y + 3);
  line(x2, y - 2, x2, y + 3);
  line(x1 + 1, y - 1, x1 + 1, y + 2);
  line(x2 - 1, y - 1, x2 - 1, y + 2);
}

void RuntimeListbox::HandleDrop(int h, int v) {
  if (!mReorderDragging) {
    ScrollingListbox::HandleDrop(h, v);
    return;
  }
  if (!AllowDrop()) return;
  if (!LockForCallback()) return;
  mReorderDragging = false;
  const int32_t parent = listdrop::DropParent(mRows, mDropRow, mDropDepth);
  const int32_t newPosition = listdrop::IndexWithoutDragged(mDropRow, mDraggedRows);
  const int32_t parentRow = parent < 0 ? -1 : listdrop::IndexWithoutDragged(parent, mDraggedRows);
  const uint32_t generation = mRows.Generation();
  const bool moved = FireDragReorderRows(newPosition, parentRow);
  // The rows are moved only as they were when the drag began.
  if (!moved && !IsClosing() && !mRows.mHierarchical && mDropRow >= 0 && mRows.Generation() == generation &&
      !mDraggedRows.empty()) {
    listdrop::DropRows(mRows, Engine(), mDraggedRows, mDropRow, generation);
    if (!IsClosing()) {
      EditedRowMoved();
      InvalidateWhole();
    }
  }
  const bool closing = IsClosing();
  UnlockAfterCallback();
  if (!closing) ScrollingListbox::HandleDrop(h, v);
}

SubPane* RuntimeListbox::FindDropTarget(int h, int v, RuntimeObject* item) {
  if (mReorderDragging) return this;
  return ScrollingListbox::FindDropTarget(h, v, item);
}

void RuntimeListbox::HandleDragExit(RuntimeObject* item) {
  if (mReorderDragging) InvalidateWhole();
  ScrollingListbox::HandleDragExit(item);
}
