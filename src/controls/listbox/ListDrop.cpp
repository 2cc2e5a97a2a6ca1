// Drop positions of rows dragged within a listbox.
#include "controls/listbox/ListDrop.h"

#include <algorithm>
#include <exception>

#include "controls/listbox/CellGeometry.h"
#include "controls/listbox/rows/Room.h"

namespace listdrop {

// Turns the pointer's x into a nesting level for a drop before the row at position. The row above
// sets the deepest level, one more if it is a folder; the row below sets the shallowest, so that
// it keeps its place in the tree.
int32_t DropDepth(ListRows& rows, int32_t position, int32_t x) {
  const int32_t count = rows.Count();
  int32_t deepest = 0;
  if (position > 0 && position - 1 < count)
    deepest = rows.RowDepth(position - 1) + (rows.IsFolder(position - 1) ? 1 : 0);
  const int32_t shallowest = position < count ? rows.RowDepth(position) : 0;
  if (shallowest >= deepest) return shallowest;
  // Indents 12 pixels apart: the nearest level to x, within the two.
  const int32_t from = cellgeometry::Indent(true, shallowest);
  // Rounds to the nearest level: 5 pixels right of the indent gives 0 steps, 6 gives 1 and 18
  // gives 2. The left side is worked out apart because integer division cuts towards zero: 6
  // pixels left gives 0, 7 gives -1.
  const int32_t steps = x >= from ? (x - from + 6) / 12 : -((from - x + 5) / 12);
  return std::max(shallowest, std::min(deepest, shallowest + steps));
}

// The parent is the nearest row above with a smaller depth. With depths 0, 1, 1, a drop at
// position 3 and depth 1 finds row 0; -1 means the top level.
int32_t DropParent(ListRows& rows, int32_t position, int32_t depth) {
  if (depth <= 0) return -1;
  for (int32_t r = std::min(position, rows.Count()) - 1; r >= 0; r--)
    if (rows.RowDepth(r) < depth) return r;
  return -1;
}

bool AllowDrop(ListRows& rows, int32_t position, int32_t depth, const std::vector<int32_t>& dragged) {
  const int32_t parent = DropParent(rows, position, depth);
  if (parent < 0) return true;
  for (int32_t row : dragged) {
    // Relies on dragged being in ascending order: later rows lie below the parent and cannot
    // contain it.
    if (row > parent) break;
    // The parent may not be a dragged row or lie under one. For row 2 with a subtree end of 5,
    // parent 4 is refused and parent 5 is not.
    if (parent < rows.SubtreeEnd(row)) return false;
  }
  return true;
}

// Subtracts the dragged rows that lie before index, found by binary search, so the list must be
// ascending. Index 5 with rows 1, 3 and 7 dragged becomes 3.
int32_t IndexWithoutDragged(int32_t index, const std::vector<int32_t>& dragged) {
  return index - int32_t(std::lower_bound(dragged.begin(), dragged.end(), index) - dragged.begin());
}

int32_t MoveRows(ListRows& rows, const std::vector<int32_t>& dragged, int32_t position) {
  const int32_t count = rows.Count();
  std::vector<bool> taken;
  std::vector<int32_t> moving, order;
  try {
    // All the memory is had before the rows are touched, so a failure leaves them in place.
    taken.assign(static_cast<size_t>(count), false);
    moving.reserve(dragged.size());
    order.reserve(size_t(count));
  } catch (const std::exception&) {
    return -1;
  }
  // Rows out of range and repeats are dropped, since the new order must name each row once.
  for (int32_t row : dragged)
    if (row >= 0 && row < count && !taken[size_t(row)]) {
      taken[size_t(row)] = true;
      moving.push_back(row);
    }
  position = std::max(0, std::min(position, count));
  // With 6 rows, 1 and 3 dragged to position 5, the insertion point is 3 and the order becomes 0,
  // 2, 4, 1, 3, 5.
  const int32_t insertAt = IndexWithoutDragged(position, moving);
  for (int32_t r = 0; r < count; r++)
    if (!taken[size_t(r)]) order.push_back(r);
  // Within the room reserved: the order holds every row once.
  order.insert(order.begin() + insertAt, moving.begin(), moving.end());
  return rows.ReorderRows(order) ? insertAt : -1;
}

bool DraggedRows(const RowEngine& engine, std::vector<int32_t>* dragged) {
  dragged->clear();
  const SelectionRanges& selection = engine.Selection();
  if (!listroom::Reserve(*dragged, size_t(std::min<int64_t>(selection.SelectedCount(), engine.RowCount()))))
    return false;
  for (size_t i = 0; i < selection.RangeCount(); i++) {
    const SelectionRange range = selection.RangeAt(i);
    // A range may reach past the last row, so the row count stops it as well.
    for (int32_t r = range.first; r <= range.Last() && r < engine.RowCount(); r++) dragged->push_back(r);
  }
  return true;
}

bool DropRows(ListRows& rows, RowEngine& engine, const std::vector<int32_t>& dragged, int32_t position,
              uint32_t generation) {
  engine.OpenBracket();
  // The receivers told may have changed the rows: the dragged ones are then
  // not known any more, and nothing moves.
  bool moved = false;
  // Room for the new selection is had before the rows move, not after.
  if (!dragged.empty() && rows.Generation() == generation && engine.ReserveSelectionRange()) {
    const int32_t first = MoveRows(rows, dragged, position);
    if (first >= 0) {
      // The moved rows now lie together from first on, so one range selects them and replaces the
      // old selection, whose row numbers no longer fit.
      engine.ClearSelectionQuietly();
      engine.SelectOnlyRange(first, first + int32_t(dragged.size()) - 1);
      engine.SetCursorRow(first);
      moved = true;
    }
  }
  engine.CloseBracket();
  return moved;
}

}  // namespace listdrop
