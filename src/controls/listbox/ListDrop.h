// Where rows dragged within a listbox would land, apart from any pane: the
// depth a drop position takes from the pointer's x, the parent row of a drop,
// whether the drop is allowed (never into a dragged row's own subtree), the
// rows a drag takes, and moving them in a flat list to the drop position,
// the selection going with them.
#pragma once

#include <cstdint>
#include <vector>

#include "controls/listbox/rows/ListRows.h"
#include "controls/listbox/rows/RowEngine.h"

namespace listdrop {

// The depth of a drop at position (0 to the row count) for a pointer x from
// the content's left edge (scrolled columns included): between the depth of
// the row at the position and the deepest the row before allows (one level
// under a folder), each level owning the 12 pixels of its indent.
int32_t DropDepth(ListRows& rows, int32_t position, int32_t x);

// The nearest row above the position shallower than the depth; -1 at depth 0.
int32_t DropParent(ListRows& rows, int32_t position, int32_t depth);

// False when the drop's parent is one of the dragged rows (increasing
// indexes) or lies in the subtree of one.
bool AllowDrop(ListRows& rows, int32_t position, int32_t depth, const std::vector<int32_t>& dragged);

// An index as it will be once the dragged rows are taken out.
int32_t IndexWithoutDragged(int32_t index, const std::vector<int32_t>& dragged);

// Takes the dragged rows out and puts them back, in their order, at the drop
// position; answers the index of the first of them afterwards, or -1, with
// nothing moved, when the room for it cannot be had.
int32_t MoveRows(ListRows& rows, const std::vector<int32_t>& dragged, int32_t position);

// The selected rows, in increasing order, as the rows a drag takes; false,
// with none, when the room for them cannot be had.
bool DraggedRows(const RowEngine& engine, std::vector<int32_t>* dragged);

// The drop of a flat list: the dragged rows move to the position and become
// the selection, told with one change. The selection's receivers are told
// first; the rows move only when the list is still the one the drag took
// its rows from (its generation) and the room for the move and for the new
// selection can be had, and otherwise nothing changes. Answers whether the
// rows moved.
bool DropRows(ListRows& rows, RowEngine& engine, const std::vector<int32_t>& dragged, int32_t position,
              uint32_t generation);

}  // namespace listdrop
