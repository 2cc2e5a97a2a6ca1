// Sorting a listbox's rows. Each range of siblings is cut into groups (a row
// and its subtree); the groups are put in order by a merge sort that stays
// inside its arrays whatever the comparison answers (the application's may
// answer anything), and the sorted groups of every level are linked; one walk
// over the links then gives the new row order, and the row list is rebuilt once.
#include "controls/listbox/rows/ListSort.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "runtime/text/TextEntryPoints.h"

namespace {

// A stable merge sort: runs of 8 by insertion, then merges between two
// buffers. Every index stays inside the arrays for any answer of less.
template <typename T, typename Less>
void StableMergeSort(std::vector<T>& items, std::vector<T>& scratch, Less less) {
  const size_t n = items.size();
  if (n < 2) return;
  constexpr size_t kRun = 8;
  for (size_t lo = 0; lo < n; lo += kRun) {
    const size_t hi = std::min(lo + kRun, n);
    for (size_t i = lo + 1; i < hi; i++) {
      T x = items[i];
      size_t j = i;
      for (; j > lo && less(x, items[j - 1]); j--) items[j] = items[j - 1];
      items[j] = x;
    }
  }
  if (n <= kRun) return;
  scratch.resize(n);
  T* from = items.data();
  T* to = scratch.data();
  for (size_t width = kRun; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      const size_t mid = std::min(lo + width, n);
      const size_t hi = std::min(lo + 2 * width, n);
      size_t i = lo, j = mid, k = lo;
      // Two runs already in order are copied whole.
      if (mid < hi && !less(from[mid], from[mid - 1])) {
        std::copy(from + lo, from + hi, to + lo);
        continue;
      }
      while (i < mid && j < hi) to[k++] = less(from[j], from[i]) ? from[j++] : from[i++];
      while (i < mid) to[k++] = from[i++];
      while (j < hi) to[k++] = from[j++];
    }
    std::swap(from, to);
  }
  if (from != items.data()) std::copy(from, from + n, items.data());
}

// A group: its first row, and that row's text in the sorted column when the
// list compares the texts itself.
struct Group {
  stringStorage* key;
  int32_t row;
};

// The rows of one level: [first, end) under parent (-1 for the top level).
struct Range {
  int32_t first;
  int32_t end;
  int32_t parent;
};

stringStorage* SortKey(RowEntry* entry, int32_t column) {
  CellEntry* cell = entry ? entry->mCells : nullptr;
  while (cell && cell->mColumn != column) cell = cell->mNext;
  stringStorage* text = cell ? cell->mText.Storage() : nullptr;
  // A cell with no text sorts as a row without the cell.
  return stringStorage::Length(text) > 0 ? text : nullptr;
}

}  // namespace

bool SortListRows(ListRows& rows, int32_t column, int32_t direction, ListSortHost* host) {
  const int32_t n = rows.Count();
  if (n < 2 || direction == kSortNone) return true;
  const uint32_t generation = rows.Generation();

  // All the room the sort takes is had before the application is asked
  // anything: a sort that cannot have it leaves the rows as they are.
  std::vector<RowEntry*> entries;
  std::vector<int32_t> depth, subtreeEnd, pending, next, firstChild, order, parents;
  std::vector<Range> work;
  std::vector<Group> groups, scratch;
  try {
    const size_t rowsRoom = static_cast<size_t>(n);
    entries.resize(rowsRoom);
    depth.resize(rowsRoom);
    subtreeEnd.resize(rowsRoom);
    next.assign(rowsRoom, -1);
    firstChild.assign(rowsRoom, -1);
    for (std::vector<int32_t>* v : {&pending, &order, &parents}) v->reserve(rowsRoom);
    work.reserve(rowsRoom + 1);
    groups.reserve(rowsRoom);
    scratch.reserve(rowsRoom);
  } catch (const std::exception&) {
    return false;
  }

  // The end of each row's subtree: the next row no deeper than it.
  for (int32_t i = 0; i < n; i++) {
    entries[size_t(i)] = rows.GetRowEntry(i);
    depth[size_t(i)] = entries[size_t(i)] ? entries[size_t(i)]->mDepth : 0;
  }
  for (int32_t i = n - 1; i >= 0; i--) {
    while (!pending.empty() && depth[size_t(pending.back())] > depth[size_t(i)]) pending.pop_back();
    subtreeEnd[size_t(i)] = pending.empty() ? n : pending.back();
    pending.push_back(i);
  }

  // The application's comparison, mapped for the direction: a descending
  // sort turns its result around.
  bool stopped = false;
  auto applicationLess = [&](const Group& a, const Group& b) {
    if (stopped) return false;
    int32_t result = 0;
    bool compared = host->CompareRows(a.row, b.row, column, &result);
    if (host->SortStopped() || rows.Generation() != generation) {
      stopped = true;
      return false;
    }
    if (!compared) {
      const int32_t order = RuntimeStringCompare(SortKey(rows.GetRowEntry(a.row), column),
                                                 SortKey(rows.GetRowEntry(b.row), column));
      return direction < 0 ? order > 0 : order < 0;
    }
    return direction < 0 ? result > 0 : result < 0;
  };
  auto textLess = [direction](const Group& a, const Group& b) {
    const int32_t order = RuntimeStringCompare(a.key, b.key);
    return direction < 0 ? order > 0 : order < 0;
  };

  // The sorted groups of every level, linked: the first group of each
  // level under its parent row, each group's next sibling.
  int32_t firstTop = -1;
  work.push_back({0, n, -1});
  while (!work.empty()) {
    const Range range = work.back();
    work.pop_back();
    groups.clear();
    for (int32_t row = range.first; row < range.end;) {
      const int32_t end = std::min(subtreeEnd[size_t(row)], range.end);
      groups.push_back({host ? nullptr : SortKey(entries[size_t(row)], column), row});
      if (end > row + 1) work.push_back({row + 1, end, row});
      row = end;
    }
    if (host) StableMergeSort(groups, scratch, applicationLess);
    else StableMergeSort(groups, scratch, textLess);
    if (stopped) return false;
    (range.parent < 0 ? firstTop : firstChild[size_t(range.parent)]) = groups.front().row;
    for (size_t g = 0; g + 1 < groups.size(); g++) next[size_t(groups[g].row)] = groups[g + 1].row;
    next[size_t(groups.back().row)] = -1;
  }

  // Parents before their children, siblings in their sorted order.
  for (int32_t row = firstTop; row >= 0 || !parents.empty();) {
    if (row < 0) {
      row = next[size_t(parents.back())];
      parents.pop_back();
      continue;
    }
    order.push_back(row);
    if (firstChild[size_t(row)] >= 0) {
      parents.push_back(row);
      row = firstChild[size_t(row)];
    } else {
      row = next[size_t(row)];
    }
  }
  return rows.ReorderRows(order);
}

namespace {

// Whether the selection marks the rows of the entries and no other (a sort
// that did not move them, or left them where they were).
bool MarksOnly(ListRows& rows, const RowEngine& engine, const ListRows::FollowedEntries& entries) {
  if (engine.SelectedCount() != int64_t(entries.Count())) return false;
  const SelectionRanges& selection = engine.Selection();
  for (size_t i = 0; i < selection.RangeCount(); i++) {
    const SelectionRange range = selection.RangeAt(i);
    for (int32_t r = range.first; r <= range.Last(); r++)
      if (r >= rows.Count() || !entries.Holds(rows.GetRowEntry(r))) return false;
  }
  return true;
}

}  // namespace

void SelectFollowedRows(ListRows& rows, RowEngine& engine, const ListRows::FollowedEntries& entries) {
  engine.OpenBracket();
  if (engine.SelectOnlyRowsWhere([&](int32_t r) { return r < rows.Count() && entries.Holds(rows.GetRowEntry(r)); })) {
    const int32_t first = engine.FirstSelectedRow();
    if (first >= 0) {
      engine.MakeRowVisible(first);
      engine.SetCursorRow(first);
    }
  } else if (!MarksOnly(rows, engine, entries)) {
    engine.ClearSelectionQuietly();
  }
  engine.CloseBracket();
}
