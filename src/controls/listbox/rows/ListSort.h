// Sorting a listbox's rows by one column: every level of the hierarchy on its
// own, each folder keeping its descendants under it, stable, with the
// application's own comparison when it has one. The order is worked out
// first (no row moves while the application is asked) and the row list is
// rebuilt once at the end.
#pragma once

#include <cstdint>

#include "controls/listbox/rows/ListRows.h"
#include "controls/listbox/rows/RowEngine.h"

// Sort directions of a column.
enum ListSortDirection : int32_t { kSortDescending = -1, kSortNone = 0, kSortAscending = 1 };

class ListSortHost {
 public:
  virtual ~ListSortHost() = default;
  // The application's comparison of two rows: false when it left the
  // comparison to the list (no handler, or it answered false).
  virtual bool CompareRows(int32_t row1, int32_t row2, int32_t column, int32_t* result) = 0;
  // The sort must stop: the pane is closing.
  virtual bool SortStopped() { return false; }
};

// Sorts the rows by the column's texts (case-insensitive, the empty text
// first) or by the host's comparison. False when the rows changed or the
// host stopped the sort meanwhile, or the room for it could not be had; the
// rows are then left as they were.
bool SortListRows(ListRows& rows, int32_t column, int32_t direction, ListSortHost* host);

// The rows holding the followed entries become the selection, told with one
// change; the first is scrolled into view and made the cursor row. The rows
// are chosen once the selection's receivers were told, as the list is then.
// Without the room for the new selection the old one, kept by row number,
// would mark other rows once the rows moved: unless it marks those rows
// still, it goes instead (which needs no room).
void SelectFollowedRows(ListRows& rows, RowEngine& engine, const ListRows::FollowedEntries& entries);
