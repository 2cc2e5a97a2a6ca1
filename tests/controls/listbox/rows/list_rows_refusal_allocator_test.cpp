// A row the list cannot have room for: every allocation the growth makes
// (the cell, the row record, a block of the rows, a block of the selection
// ranges that a selected range split in two needs) refused in turn, the
// insertion answers -1 and leaves the rows, the engine's count and the
// selection as they were, with no exception; once all are granted it is made.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <set>
#include <vector>

#include "controls/listbox/rows/ListRows.h"
#include "controls/listbox/rows/RowEngine.h"
#include "controls/listbox/rows/inert_engine_host.h"
#include "controls/listbox/rows/inert_rows_host.h"

namespace {

// While not negative: how many more allocations are granted before they
// are refused.
int64_t gGranted = -1;

void* Granted(std::size_t size) noexcept {
  if (gGranted == 0) return nullptr;
  if (gGranted > 0) gGranted--;
  return std::malloc(size ? size : 1);
}

}  // namespace

// This program's allocations, counted down while a test asks: a refused
// one throws, or answers nil when asked without exceptions.
void* operator new(std::size_t size) {
  if (void* p = Granted(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Granted(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

class EngineRowsHost : public InertRowsHost {
 public:
  explicit EngineRowsHost(RowEngine* engine) : mEngine(engine) {}
  bool ReserveRowInsertion() override { return mEngine->ReserveRowInsertion(); }
  void RowsInserted(int32_t at, int32_t count) override { mEngine->InsertRows(at, count); }
  bool RowsRemoving(int32_t first, int32_t count) override { return mEngine->RowsRemoving(first, count); }
  void RowsRemoved(int32_t first, int32_t count, bool told) override { mEngine->RowsRemoved(first, count, told); }
  void SetEngineRowCount(int32_t count) override { mEngine->ResetRowCount(count); }

 private:
  RowEngine* mEngine;
};

struct List {
  InertEngineHost engineHost{16, 40};
  RowEngine engine{&engineHost, true, 1};
  EngineRowsHost host{&engine};
  ListRows rows{&host};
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
      gGranted = granted;
      try {
        row = c.insertAt < 0 ? list.rows.AddRow(text, -1) : list.rows.InsertRowEntry(c.insertAt, nullptr, 0, -1);
      } catch (...) {
        gGranted = -1;
        FAIL() << "an exception after " << granted << " allocations";
      }
      gGranted = -1;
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
        gGranted = granted;
        try {
          c.change(list);
        } catch (...) {
          gGranted = -1;
          FAIL() << "an exception after " << granted << " allocations";
        }
        gGranted = -1;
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
    gGranted = granted;
    try {
      list.rows.RemoveRow(3);
    } catch (...) {
      gGranted = -1;
      FAIL() << "an exception after " << granted << " allocations";
    }
    gGranted = -1;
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
    gGranted = granted;
    bool collapsed = false;
    try {
      collapsed = list.rows.CollapseRow(0);
    } catch (...) {
      gGranted = -1;
      FAIL() << "an exception after " << granted << " allocations";
    }
    gGranted = -1;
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
