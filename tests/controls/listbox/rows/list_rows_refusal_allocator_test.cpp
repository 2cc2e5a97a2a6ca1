// Allocations refused: a row the list cannot have room for (every allocation
// the growth makes, the cell, the row record, a block of the rows, a block of
// the selection ranges that a selected range split in two needs, refused in
// turn) answers -1 and leaves the rows, the engine's count and the selection
// as they were, with no exception; once all are granted it is made. The same
// for every other operation that allocates. And a freed row record given
// again to the next row made, so that a row that goes and one that comes
// share an address.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "controls/listbox/ListDrop.h"
#include "controls/listbox/rows/ListRows.h"
#include "controls/listbox/rows/ListSort.h"
#include "controls/listbox/rows/RowEngine.h"
#include "controls/listbox/rows/engine_rows_host.h"
#include "controls/listbox/refusing_allocator.h"
#include "controls/listbox/rows/inert_engine_host.h"

namespace {

struct List : EngineRows<InertEngineHost> {
  List() : EngineRows(16, 40) {}
};

std::set<int32_t> Selected(const RowEngine& engine) {
  std::set<int32_t> rows;
  for (int32_t r = 0; r < engine.RowCount(); r++)
    if (engine.IsRowSelected(r)) rows.insert(r);
  return rows;
}

TEST(ListRowsGrowth, ARowThatCannotBeHadIsRefusedAndChangesNothing) {
  struct Case {
    const char* shape;
    int32_t rows;
    int32_t selectedFirst, selectedCount;
    int32_t insertAt;  // -1: AddRow
  };
  const Case cases[] = {
      {"the first row", 0, 0, 0, -1},
      {"a row after a full block", BlockSequence<RowEntry*>::kBlockCapacity, 0, 0, -1},
      {"a row into a selected range", 10, 2, 5, 4},
      {"a row before every selected row", 3, 0, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    bool made = false;
    for (int64_t granted = 0; !made && granted < 16; granted++) {
      List list;
      for (int32_t i = 0; i < c.rows; i++) list.rows.AppendRowEntry(nullptr, 0, -1);
      for (int32_t r = c.selectedFirst; r < c.selectedFirst + c.selectedCount; r++)
        list.engine.SetRowSelected(r, true);
      const std::set<int32_t> before = Selected(list.engine);
      const string text("new");
      int32_t row = -2;
      if (!WithinGrant(granted, [&] {
            row = c.insertAt < 0 ? list.rows.AddRow(text, -1) : list.rows.InsertRowEntry(c.insertAt, nullptr, 0, -1);
          }))
        return;
      made = row >= 0;
      if (made) {
        EXPECT_EQ(c.insertAt < 0 ? c.rows : c.insertAt, row);
        EXPECT_EQ(c.rows + 1, list.rows.Count());
        EXPECT_EQ(c.rows + 1, list.engine.RowCount());
        EXPECT_EQ(int64_t(before.size()), list.engine.SelectedCount());
        continue;
      }
      EXPECT_EQ(-1, row) << granted;
      EXPECT_EQ(c.rows, list.rows.Count()) << granted;
      EXPECT_EQ(c.rows, list.engine.RowCount()) << granted;
      EXPECT_EQ(before, Selected(list.engine)) << granted;
    }
    EXPECT_TRUE(made);
  }
}

// A selection change that needs a new range (a row apart from the others, or
// one taken out of a range's middle) and cannot have its room leaves the
// selection and its count as they were; once the room is had it is made.
// The ranges around a block's capacity: one of those counts leaves no room
// kept for the next range.
TEST(ListRowsGrowth, ASelectionChangeWithoutRoomChangesNothing) {
  struct Case {
    const char* shape;
    int32_t row;
    bool selected;
  };
  const Case cases[] = {
      {"a row apart from every range", 8, true},
      {"a row out of a range's middle", 4, false},
  };
  constexpr int32_t kCapacity = BlockSequence<RowEntry*>::kBlockCapacity;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    bool refused = false;
    for (int32_t ranges = kCapacity - 2; ranges <= kCapacity + 2; ranges++) {
      bool made = false;
      for (int64_t granted = 0; !made && granted < 16; granted++) {
        List list;
        for (int32_t i = 0; i < 10 + 2 * ranges; i++) list.rows.AppendRowEntry(nullptr, 0, -1);
        for (int32_t r = 2; r < 7; r++) list.engine.SetRowSelected(r, true);
        for (int32_t r = 10; r < list.engine.RowCount(); r += 2) list.engine.SetRowSelected(r, true);
        const std::set<int32_t> before = Selected(list.engine);
        gGranted = granted;
        list.engine.SetRowSelected(c.row, c.selected);
        gGranted = -1;
        made = list.engine.IsRowSelected(c.row) == c.selected;
        refused = refused || !made;
        std::set<int32_t> expected = before;
        if (made && c.selected) expected.insert(c.row);
        if (made && !c.selected) expected.erase(c.row);
        EXPECT_EQ(expected, Selected(list.engine)) << ranges << " " << granted;
        EXPECT_EQ(int64_t(expected.size()), list.engine.SelectedCount()) << ranges << " " << granted;
      }
      EXPECT_TRUE(made) << ranges;
    }
    EXPECT_TRUE(refused);
  }
}

}  // namespace

namespace {

// Selection changes of many rows at once, each allocation they make refused
// in turn: the selection, its count, the cursor and the rows stay as they
// were, or the whole change is made; never part of it, never an exception.
// Each starts from a list whose selection is a range at rows 2-12 and ranges
// of one row at every other row from 60 on, their count around a block's
// capacity so that one more range may need a block, or not.
TEST(ListRowsGrowth, ASelectionChangeOfManyRowsIsMadeWholeOrNotAtAll) {
  struct Case {
    const char* shape;
    // Untimed set-up past the common one, then the change tried.
    std::function<void(List&)> setUp, change;
    std::function<void(std::set<int32_t>&)> expect;
  };
  auto range = [](std::set<int32_t>& rows, int32_t from, int32_t to, bool selected) {
    for (int32_t r = from; r <= to; r++) selected ? void(rows.insert(r)) : void(rows.erase(r));
  };
  auto press = [](List& list, int32_t row, int32_t modifiers) { list.engine.MouseDown(5, row * 16 + 4, modifiers, false); };
  auto drag = [](List& list, int32_t row) { list.engine.MouseDrag(5, row * 16 + 4); };
  const Case cases[] = {
      {"a range apart from every other", [](List&) {}, [](List& l) { l.engine.SelectRange(20, 30); },
       [&](std::set<int32_t>& s) { range(s, 20, 30, true); }},
      {"a range over one selected row", [](List& l) { l.engine.SetRowSelected(16, true); },
       [](List& l) { l.engine.SelectRange(14, 18); }, [&](std::set<int32_t>& s) { range(s, 14, 18, true); }},
      {"a range joining two", [](List& l) { l.engine.SelectRange(16, 18); },
       [](List& l) { l.engine.SelectRange(10, 17); }, [&](std::set<int32_t>& s) { range(s, 10, 17, true); }},
      {"a shift-press from the anchor",
       [&](List& l) { press(l, 20, 0); },
       [&](List& l) { press(l, 30, kListShift); },
       [&](std::set<int32_t>& s) {
         s.clear();
         range(s, 20, 30, true);
       }},
      {"a drag selecting rows apart",
       [&](List& l) {
         press(l, 20, kListControl);
         l.engine.SetRowSelected(20, false);
       },
       [&](List& l) { drag(l, 24); }, [&](std::set<int32_t>& s) { range(s, 20, 24, true); }},
      {"a drag deselecting the middle of a range",
       [&](List& l) {
         press(l, 6, kListControl);
         drag(l, 8);
         l.engine.SelectRange(2, 12);
       },
       [&](List& l) { drag(l, 7); }, [&](std::set<int32_t>& s) { range(s, 7, 8, false); }},
      {"the rows a sort left selected",
       [](List&) {}, [](List& l) { l.engine.SelectOnlyRowsWhere([](int32_t r) { return r % 3 == 0; }); },
       [&](std::set<int32_t>& s) {
         s.clear();
         for (int32_t r = 0; r < 600; r += 3) s.insert(r);
       }},
  };
  constexpr int32_t kCapacity = BlockSequence<RowEntry*>::kBlockCapacity;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    for (int32_t ranges = kCapacity - 2; ranges <= kCapacity + 2; ranges++) {
      bool made = false;
      for (int64_t granted = 0; !made && granted < 200; granted++) {
        List list;
        for (int32_t i = 0; i < 600; i++) list.rows.AppendRowEntry(nullptr, 0, -1);
        list.engine.SelectRange(2, 12);
        for (int32_t r = 60, n = 2; n < ranges; r += 2, n++) list.engine.SetRowSelected(r, true);
        c.setUp(list);
        const std::set<int32_t> before = Selected(list.engine);
        const int32_t cursor = list.engine.CursorRow();
        std::set<int32_t> expected = before;
        c.expect(expected);
        if (!WithinGrant(granted, [&] { c.change(list); })) return;
        const std::set<int32_t> after = Selected(list.engine);
        made = after == expected;
        if (!made) {
          EXPECT_EQ(before, after) << ranges << " " << granted;
          EXPECT_EQ(cursor, list.engine.CursorRow()) << ranges << " " << granted;
        }
        EXPECT_EQ(int64_t(after.size()), list.engine.SelectedCount()) << ranges << " " << granted;
        EXPECT_EQ(600, list.engine.RowCount());
      }
      EXPECT_TRUE(made) << ranges;
    }
  }
}

// The first removal of a process notes itself in a list it makes room for:
// refused, the row and the selection stay, with no exception.
TEST(ListRowsGrowth, ARemovalThatCannotNoteItselfChangesNothing) {
  bool made = false;
  for (int64_t granted = 0; !made && granted < 8; granted++) {
    std::vector<RowEntry*>().swap(ListRows::CondemnedRows());
    List list;
    for (int32_t i = 0; i < 10; i++) list.rows.AppendRowEntry(nullptr, 0, -1);
    list.engine.SelectRange(2, 5);
    if (!WithinGrant(granted, [&] { list.rows.RemoveRow(3); })) return;
    made = list.rows.Count() == 9;
    if (made) {
      EXPECT_EQ((std::set<int32_t>{2, 3, 4}), Selected(list.engine));
    } else {
      EXPECT_EQ(10, list.engine.RowCount());
      EXPECT_EQ((std::set<int32_t>{2, 3, 4, 5}), Selected(list.engine));
    }
  }
  EXPECT_TRUE(made);
}

}  // namespace

namespace {

// A collapse follows its folder, and the removal of its rows the folder too,
// through the handlers it calls; each allocation refused in turn (the first
// collapse of a process has no room kept for that yet): no exception, and
// either the folder is collapsed with its rows gone or nothing changed.
TEST(ListRowsGrowth, ACollapseThatCannotFollowItsFolderChangesNothing) {
  bool made = false;
  for (int64_t granted = 0; !made && granted < 16; granted++) {
    std::vector<RowEntry*>().swap(ListRows::CondemnedRows());
    List list;
    list.rows.mHierarchical = true;
    list.rows.AppendRowEntry(nullptr, 0, 1);
    for (int32_t i = 0; i < 3; i++) list.rows.AppendRowEntry(nullptr, 1, -1);
    list.rows.AppendRowEntry(nullptr, 0, -1);
    bool collapsed = false;
    if (!WithinGrant(granted, [&] { collapsed = list.rows.CollapseRow(0); })) return;
    made = collapsed && !list.rows.IsRowExpanded(0);
    EXPECT_EQ(made ? 2 : 5, list.rows.Count()) << granted;
    EXPECT_EQ(list.rows.Count(), list.engine.RowCount()) << granted;
    if (!made) EXPECT_TRUE(list.rows.IsRowExpanded(0)) << granted;
  }
  EXPECT_TRUE(made);
}

}  // namespace

namespace {

// A sort follows the selected rows' entries through its handlers: each
// allocation that takes refused in turn, no exception, and the entries are
// either all followed or none (the sort then leaves the rows as they are).
TEST(ListRowsGrowth, TheSelectedRowsAreFollowedWholeOrNotAtAll) {
  bool made = false;
  for (int64_t granted = 0; !made && granted < 8; granted++) {
    List list;
    for (int32_t i = 0; i < 600; i++) list.rows.AppendRowEntry(nullptr, 0, -1);
    list.engine.SelectRange(2, 400);
    for (int32_t r = 450; r < 600; r += 2) list.engine.SetRowSelected(r, true);
    gGranted = granted;
    try {
      const ListRows::FollowedEntries selected(&list.rows, list.engine.Selection());
      gGranted = -1;
      made = selected.Following();
      EXPECT_EQ(made ? size_t(list.engine.SelectedCount()) : 0u, selected.Count()) << granted;
      if (made) EXPECT_TRUE(selected.Holds(list.rows.GetRowEntry(598)));
    } catch (...) {
      gGranted = -1;
      FAIL() << "an exception after " << granted << " allocations";
    }
  }
  EXPECT_TRUE(made);
}

}  // namespace

namespace {

// What a list shows: its rows (their records, texts, depths and folder
// states), the engine's count and the selected rows.
struct Snapshot {
  std::vector<const RowEntry*> entries;
  std::vector<std::string> texts;
  std::vector<int32_t> depths, folders;
  int32_t engineRows = 0;
  std::set<int32_t> selected;
  bool operator==(const Snapshot& o) const {
    return entries == o.entries && texts == o.texts && depths == o.depths && folders == o.folders &&
           engineRows == o.engineRows && selected == o.selected;
  }
};

Snapshot Take(List& list) {
  Snapshot s;
  for (int32_t r = 0; r < list.rows.Count(); r++) {
    s.entries.push_back(list.rows.GetRowEntry(r));
    s.texts.push_back(list.rows.GetCellText(false, r, -1).CString());
    s.depths.push_back(list.rows.RowDepth(r));
    s.folders.push_back(list.rows.GetRowEntry(r)->mFolderState);
  }
  s.engineRows = list.engine.RowCount();
  s.selected = Selected(list.engine);
  return s;
}

std::vector<std::string> Texts(List& list) { return Take(list).texts; }

void AddRows(List& list, std::initializer_list<const char*> texts) {
  for (const char* t : texts) list.rows.AddRow(string(t), -1);
}

// The rows of the texts, by their records.
std::set<const RowEntry*> EntriesOf(List& list, std::initializer_list<const char*> texts) {
  std::set<const RowEntry*> entries;
  for (int32_t r = 0; r < list.rows.Count(); r++)
    for (const char* t : texts)
      if (std::string(list.rows.GetCellText(false, r, 0).CString()) == t) entries.insert(list.rows.GetRowEntry(r));
  return entries;
}

std::set<const RowEntry*> SelectedEntries(List& list) {
  std::set<const RowEntry*> entries;
  for (int32_t r : Selected(list.engine)) entries.insert(list.rows.GetRowEntry(r));
  return entries;
}

// A sort as the pane makes it: the selected rows followed, sorted, and the
// selection taken to where they went.
void SortFollowingSelectionOf(ListRows& rows, RowEngine& engine) {
  const ListRows::FollowedEntries selected(&rows, engine.Selection());
  if (!selected.Following()) return;
  SortListRows(rows, 0, kSortAscending, nullptr);
  if (selected.Count() > 0) SelectFollowedRows(rows, engine, selected);
}

void SortFollowingSelection(List& list) { SortFollowingSelectionOf(list.rows, list.engine); }

// Every operation that allocates, each allocation refused in turn: no
// exception, and either the whole change is made or nothing changed (a sort
// may also leave its rows sorted and the selection cleared: the old one, by
// row number, would mark other rows). The first count of granted
// allocations that makes the change ends the case.
TEST(ListRowsGrowth, EveryOperationThatAllocatesIsMadeWholeOrChangesNothing) {
  struct Case {
    const char* shape;
    std::function<void(List&)> setUp, change;
    // The change is made, whole; false when it is not made at all or is
    // still allowed (a sort leaving no selection).
    std::function<bool(List&)> made;
    std::function<bool(List&)> allowed;
  };
  auto none = [](List&) { return false; };
  const Case cases[] = {
      {"expanding a folder whose handler adds a row",
       [](List& l) {
         l.rows.mHierarchical = true;
         l.rows.AddRow(string("f"), 0);
         AddRows(l, {"x"});
         l.engine.SetRowSelected(1, true);
         l.host.onExpand = [&l](int32_t) { l.rows.AddRow(string("c"), -1); };
       },
       [](List& l) { l.rows.ExpandRow(0); },
       [](List& l) {
         return l.rows.IsRowExpanded(0) && Texts(l) == std::vector<std::string>{"f", "c", "x"} &&
                l.rows.RowDepth(1) == 1 && Selected(l.engine) == std::set<int32_t>{2};
       },
       // The handler ran but its own add was refused: that add answered -1.
       [](List& l) { return l.rows.IsRowExpanded(0) && Texts(l) == std::vector<std::string>{"f", "x"}; }},
      {"collapsing a folder",
       [](List& l) {
         l.rows.mHierarchical = true;
         l.rows.AddRow(string("f"), 0);
         l.host.onExpand = [&l](int32_t) { AddRows(l, {"c1", "c2", "c3"}); };
         l.rows.ExpandRow(0);
         AddRows(l, {"x"});
         l.engine.SelectRange(2, 4);
       },
       [](List& l) { l.rows.CollapseRow(0); },
       [](List& l) {
         return !l.rows.IsRowExpanded(0) && Texts(l) == std::vector<std::string>{"f", "x"} &&
                Selected(l.engine) == std::set<int32_t>{1};
       },
       none},
      {"sorting with several rows selected",
       [](List& l) {
         AddRows(l, {"d", "b", "e", "a", "c"});
         l.engine.SetRowSelected(1, true);
         l.engine.SetRowSelected(2, true);
       },
       SortFollowingSelection,
       [](List& l) {
         return Texts(l) == std::vector<std::string>{"a", "b", "c", "d", "e"} &&
                Selected(l.engine) == std::set<int32_t>{1, 4};
       },
       [](List& l) { return Texts(l) == std::vector<std::string>{"a", "b", "c", "d", "e"} && Selected(l.engine).empty(); }},
      {"sorting with one row selected",
       [](List& l) {
         AddRows(l, {"d", "b", "e", "a", "c"});
         l.engine.SelectOnlyRow(0, false);
       },
       SortFollowingSelection,
       [](List& l) {
         return Texts(l) == std::vector<std::string>{"a", "b", "c", "d", "e"} && Selected(l.engine) == std::set<int32_t>{3};
       },
       [](List& l) { return Texts(l) == std::vector<std::string>{"a", "b", "c", "d", "e"} && Selected(l.engine).empty(); }},
      // Past eight rows the sort merges its runs of eight through its second buffer.
      {"sorting nine rows with several rows selected",
       [](List& l) {
         AddRows(l, {"i", "c", "g", "a", "e", "b", "h", "d", "f"});
         l.engine.SetRowSelected(1, true);
         l.engine.SetRowSelected(2, true);
       },
       SortFollowingSelection,
       [](List& l) {
         return Texts(l) == std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h", "i"} &&
                Selected(l.engine) == std::set<int32_t>{2, 6};
       },
       [](List& l) {
         return Texts(l) == std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h", "i"} &&
                Selected(l.engine).empty();
       }},
      {"dropping rows apart from each other",
       [](List& l) {
         AddRows(l, {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7"});
         for (int32_t r : {1, 2, 5}) l.engine.SetRowSelected(r, true);
       },
       [](List& l) {
         std::vector<int32_t> dragged;
         if (listdrop::DraggedRows(l.engine, &dragged)) listdrop::DropRows(l.rows, l.engine, dragged, 7, l.rows.Generation());
       },
       [](List& l) {
         return Texts(l) == std::vector<std::string>{"r0", "r3", "r4", "r6", "r1", "r2", "r5", "r7"} &&
                Selected(l.engine) == std::set<int32_t>{4, 5, 6} && l.engine.CursorRow() == 4;
       },
       none},
      {"a cell's text in a new column",
       [](List& l) { AddRows(l, {"a", "b"}); },
       [](List& l) { l.rows.SetCellText(1, 3, string("x"), false); },
       [](List& l) { return Texts(l) == std::vector<std::string>{"a", "b\t\t\tx"}; }, none},
      {"a row's text over new columns",
       [](List& l) { AddRows(l, {"a", "b"}); },
       [](List& l) { l.rows.SetCellText(1, -1, string("p\tq\tr\ts"), false); },
       [](List& l) { return Texts(l) == std::vector<std::string>{"a", "p\tq\tr\ts"}; }, none},
      {"the text of a row after the last",
       [](List& l) { AddRows(l, {"a", "b"}); },
       [](List& l) { l.rows.SetCellText(2, -1, string("p\tq"), false); },
       [](List& l) { return Texts(l) == std::vector<std::string>{"a", "b", "p\tq"}; }, none},
      {"a column's text over the rows there and new ones",
       [](List& l) { AddRows(l, {"a", "b\tc"}); },
       [](List& l) { l.rows.SetColumnText(2, string("x\ty\tz\nw\tv\nq\tr\ts\nm\tn\to")); },
       [](List& l) { return Texts(l) == std::vector<std::string>{"a\t\tz", "b\tc", "\t\ts", "\t\to"}; }, none},
      {"a column's text over the rows there only",
       [](List& l) { AddRows(l, {"a", "b", "c"}); },
       [](List& l) { l.rows.SetColumnText(1, string("x\ty\nw\tv\nq\tr")); },
       [](List& l) { return Texts(l) == std::vector<std::string>{"a\ty", "b\tv", "c\tr"}; }, none},
      {"the whole list's text",
       [](List& l) {
         AddRows(l, {"a", "b"});
         l.engine.SetRowSelected(1, true);
       },
       [](List& l) { l.rows.SetListText(string("p\tq\nr\ns\tt\tu"), false); },
       [](List& l) {
         return Texts(l) == std::vector<std::string>{"p\tq", "r", "s\tt\tu"} && Selected(l.engine).empty();
       },
       none},
      {"Select All over one selected row",
       [](List& l) {
         AddRows(l, {"a", "b", "c", "d"});
         l.engine.SelectOnlyRow(2, false);
       },
       [](List& l) { l.engine.SelectAll(); },
       [](List& l) { return Selected(l.engine) == std::set<int32_t>{0, 1, 2, 3}; }, none},
      {"a range apart from the selected row",
       [](List& l) {
         AddRows(l, {"a", "b", "c", "d", "e", "f"});
         l.engine.SelectOnlyRow(0, false);
       },
       [](List& l) { l.engine.SelectRange(3, 4); },
       [](List& l) { return Selected(l.engine) == std::set<int32_t>{0, 3, 4}; }, none},
  };
  // The text comparison builds its case tables on first use: built here,
  // they are not among the allocations counted.
  {
    List warm;
    AddRows(warm, {"b", "a"});
    SortListRows(warm.rows, 0, kSortAscending, nullptr);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    bool made = false;
    for (int64_t granted = 0; !made && granted < 64; granted++) {
      std::vector<RowEntry*>().swap(ListRows::CondemnedRows());
      List list;
      c.setUp(list);
      const Snapshot before = Take(list);
      if (!WithinGrant(granted, [&] { c.change(list); })) continue;
      made = c.made(list);
      if (!made && !c.allowed(list)) EXPECT_TRUE(before == Take(list)) << "half a change after " << granted << " allocations";
      EXPECT_EQ(list.rows.Count(), list.engine.RowCount()) << granted;
    }
    EXPECT_TRUE(made);
  }
}

// A row a sort, a collapse or anyone else follows is removed, and the next
// row made takes its record's address: the follower forgets the old row and
// never takes the new one for it.
TEST(ListRowsFollowing, ARowMadeWhereAFollowedOneWasIsNotTakenForIt) {
  struct Case {
    const char* shape;
    std::function<void(List&)> check;
  };
  // Removes the row of the text, and adds a row "new" whose record is made
  // where the removed one's was.
  auto replace = [](List& l, const char* text) {
    for (int32_t r = 0; r < l.rows.Count(); r++) {
      if (std::string(l.rows.GetCellText(false, r, 0).CString()) != text) continue;
      const RowEntry* old = l.rows.GetRowEntry(r);
      gKeepAt = old;
      gKeptSize = sizeof(RowEntry);
      l.rows.RemoveRow(r);
      const int32_t row = l.rows.AddRow(string("new"), -1);
      gKeepAt = nullptr;
      gKept = nullptr;
      ASSERT_EQ(old, l.rows.GetRowEntry(row)) << "the new row's record is not where the old one's was";
      return;
    }
  };
  const Case cases[] = {
      {"a row followed on its own",
       [&](List& l) {
         AddRows(l, {"a", "b", "c"});
         const ListRows::FollowedEntries followed(&l.rows, l.rows.GetRowEntry(1));
         ASSERT_TRUE(followed.Following());
         replace(l, "b");
         EXPECT_EQ(0u, followed.Count());
         EXPECT_EQ(-1, followed.Row(1));
         EXPECT_FALSE(followed.Holds(l.rows.GetRowEntry(2)));
       }},
      {"the selected rows of a sort whose CompareRows handler removes one",
       [&](List& l) {
         AddRows(l, {"d", "b", "c", "a"});
         l.engine.SetRowSelected(0, true);
         l.engine.SetRowSelected(1, true);
         const ListRows::FollowedEntries selected(&l.rows, l.engine.Selection());
         struct Replacing : ListSortHost {
           std::function<void()> once;
           bool CompareRows(int32_t, int32_t, int32_t, int32_t*) override {
             if (once) std::exchange(once, nullptr)();
             return false;
           }
         } host;
         host.once = [&] { replace(l, "b"); };
         SortListRows(l.rows, 0, kSortAscending, &host);
         SelectFollowedRows(l.rows, l.engine, selected);
         EXPECT_EQ(EntriesOf(l, {"d"}), SelectedEntries(l));
       }},
      {"the rows of a column's text whose running edit, committed by a row made, replaces one",
       [&](List& l) {
         AddRows(l, {"a", "b", "c"});
         l.host.onCommit = [&] { replace(l, "b"); };
         l.rows.SetColumnText(1, string("-\t1\n-\t2\n-\t3\n-\t4"));
         EXPECT_EQ((std::vector<std::string>{"a\t1", "c\t3", "new", "\t4"}), Texts(l));
       }},
      {"the folder of a collapse whose handler removes it",
       [&](List& l) {
         l.rows.mHierarchical = true;
         AddRows(l, {"x"});
         l.rows.AddRow(string("f"), 0);
         l.host.onExpand = [&l](int32_t) { AddRows(l, {"c1", "c2"}); };
         l.rows.ExpandRow(1);
         l.host.onCollapse = [&](int32_t) { replace(l, "f"); };
         EXPECT_TRUE(l.rows.CollapseRow(1));
         // The new row is no folder, and the old one's rows stay.
         EXPECT_EQ((std::vector<std::string>{"x", "c1", "c2", "new"}), Texts(l));
         EXPECT_EQ(-1, l.rows.GetRowEntry(3)->mFolderState);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    std::vector<RowEntry*>().swap(ListRows::CondemnedRows());
    List list;
    c.check(list);
  }
}

}  // namespace

namespace {

// The selection's receivers, told first, change the rows before the change
// asked for takes its room: once, on the first Changing.
class ReceivingHost : public InertEngineHost {
 public:
  ReceivingHost() : InertEngineHost(16, 40) {}
  void SelectionChanging() override {
    open++;
    if (receiver && !inReceiver) {
      inReceiver = true;
      receiver();
      receiver = nullptr;
      inReceiver = false;
    }
  }
  void SelectionChanged() override { open--; }
  std::function<void()> receiver;
  bool inReceiver = false;
  int open = 0;
};

using ReceivingList = EngineRows<ReceivingHost>;

// Every operation that changes the selection, its receiver changing the rows
// first, each allocation (the receiver's and the operation's) refused in
// turn: no exception, no selected row past the count, the selected count
// that of the rows selected, every Changing closed, the engine's count the
// list's.
TEST(ListRowsGrowth, AnOperationWhoseReceiverChangesTheRowsKeepsItsCountsWithoutRoom) {
  struct Case {
    const char* shape;
    std::function<void(ReceivingList&)> receiver, change;
  };
  auto removeLast = [](ReceivingList& l) {
    if (l.rows.Count() > 0) l.rows.RemoveRow(l.rows.Count() - 1);
  };
  auto emptyAll = [](ReceivingList& l) { l.rows.RemoveAllRows(); };
  auto addTwo = [](ReceivingList& l) {
    l.rows.InsertRowEntry(0, nullptr, 0, -1);
    l.rows.AddRow(string("z"), -1);
  };
  auto sortAll = [](ReceivingList& l) { SortFollowingSelectionOf(l.rows, l.engine); };
  const Case cases[] = {
      {"a range, the last row removed", removeLast, [](ReceivingList& l) { l.engine.SelectRange(1, 7); }},
      {"a range, the list emptied", emptyAll, [](ReceivingList& l) { l.engine.SelectRange(1, 7); }},
      {"Select All, rows added", addTwo, [](ReceivingList& l) { l.engine.SelectAll(); }},
      {"Select All, the list sorted", sortAll, [](ReceivingList& l) { l.engine.SelectAll(); }},
      {"a row apart, the list emptied", emptyAll, [](ReceivingList& l) { l.engine.SetRowSelected(6, true); }},
      {"the only row, rows added", addTwo, [](ReceivingList& l) { l.engine.SelectOnlyRow(7, true); }},
      {"a selected row removed, rows added", addTwo, [](ReceivingList& l) { l.rows.RemoveRow(3); }},
      {"every row removed, rows added", addTwo, [](ReceivingList& l) { l.rows.RemoveAllRows(); }},
      {"a sort, the last row removed", removeLast, sortAll},
      {"a drop, rows added",
       addTwo,
       [](ReceivingList& l) {
         std::vector<int32_t> dragged;
         if (listdrop::DraggedRows(l.engine, &dragged))
           listdrop::DropRows(l.rows, l.engine, dragged, 8, l.rows.Generation());
       }},
      {"a drop, the list emptied",
       emptyAll,
       [](ReceivingList& l) {
         std::vector<int32_t> dragged;
         if (listdrop::DraggedRows(l.engine, &dragged))
           listdrop::DropRows(l.rows, l.engine, dragged, 8, l.rows.Generation());
       }},
  };
  {
    List warm;
    AddRows(warm, {"b", "a"});
    SortListRows(warm.rows, 0, kSortAscending, nullptr);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    for (int64_t granted = 0; granted < 48; granted++) {
      std::vector<RowEntry*>().swap(ListRows::CondemnedRows());
      ReceivingList list;
      for (const char* t : {"h", "c", "f", "a", "g", "b", "e", "d"}) list.rows.AddRow(string(t), -1);
      list.engine.SetRowSelected(2, true);
      list.engine.SetRowSelected(3, true);
      list.engine.SetRowSelected(5, true);
      list.engineHost.receiver = [&] { c.receiver(list); };
      if (!WithinGrant(granted, [&] { c.change(list); })) continue;
      EXPECT_EQ(list.rows.Count(), list.engine.RowCount()) << granted;
      EXPECT_LT(list.engine.LastSelectedRow(), list.engine.RowCount()) << granted;
      EXPECT_EQ(int64_t(Selected(list.engine).size()), list.engine.SelectedCount()) << granted;
      EXPECT_EQ(0, list.engineHost.open) << granted;
    }
  }
}


// A whole-list text whose emptying has the rows' receivers add rows once
// they are told the rows went: the text's rows then go in after theirs, all
// of them or, refused anywhere, none, with no exception; the receivers' rows
// stay either way.
TEST(ListRowsGrowth, AWholeListTextAfterTheReceiversAddedRowsGoesInWholeOrNotAtAll) {
  struct AddingHost : EngineRowsHost {
    using EngineRowsHost::EngineRowsHost;
    void RowsRemoved(int32_t first, int32_t count, bool told) override {
      EngineRowsHost::RowsRemoved(first, count, told);
      if (std::function<void()> add = std::exchange(receiver, nullptr)) add();
    }
    std::function<void()> receiver;
  };
  const std::vector<std::string> texts = {"x1", "x2", "x3", "x4", "x5"};
  std::string whole;
  for (const std::string& t : texts) whole += (whole.empty() ? "" : "\n") + t;
  bool madeWhole = false;
  for (int64_t granted = 0; granted < 64 && !madeWhole; granted++) {
    std::vector<RowEntry*>().swap(ListRows::CondemnedRows());
    InertEngineHost engineHost{16, 40};
    RowEngine engine{&engineHost, true, 1};
    AddingHost host{&engine};
    ListRows rows{&host};
    for (const char* t : {"h", "c", "f"}) rows.AddRow(string(t), -1);
    engine.SetRowSelected(1, true);
    // The receiver's own rows are granted whatever the text is left.
    host.receiver = [&] {
      const int64_t left = std::exchange(gGranted, -1);
      rows.AddRow(string("r1"), -1);
      rows.AddRow(string("r2"), -1);
      gGranted = left;
    };
    if (!WithinGrant(granted, [&] { rows.SetCellText(-1, -1, string(whole.c_str()), false); })) continue;
    size_t fromText = 0;
    for (int32_t r = 0; r < rows.Count(); r++) fromText += rows.GetCellText(false, r, 0, nullptr).CString()[0] == 'x';
    EXPECT_TRUE(fromText == 0 || fromText == texts.size()) << granted << ": " << fromText << " of the text's rows";
    EXPECT_EQ(rows.Count(), engine.RowCount()) << granted;
    madeWhole = fromText == texts.size();
  }
  EXPECT_TRUE(madeWhole);
}

}  // namespace
