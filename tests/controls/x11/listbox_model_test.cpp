// A Listbox on a real window driven by long random sequences of its entry
// points (rows added, inserted and removed, rows selected, folders expanded
// by an ExpandRow handler and collapsed, sorts both ways) and checked after
// every step against a plain model: a vector of rows with their text, their
// own mark, depth, folder state and selection. The hierarchy is kept well
// formed (no row more than one level below the row before it), the shape
// every list built by expansion has.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "controls/listbox/RuntimeListbox.h"
#include "windows/GtkDefaults.h"
#include "controls/x11/control_view_fixture.h"
#include "windows/x11/views/view_fixture.h"

extern "C" {
void RuntimeRemoveRow(RuntimeObject* list, int32_t row);
void RuntimeListAddRow(RuntimeObject* list, stringStorage* text);
void RuntimeListAddParent(RuntimeObject* list, stringStorage* text);
void RuntimeListInsertRow(RuntimeObject* list, int32_t row, stringStorage* text, int32_t indent);
void listSetCell(RuntimeObject* list, int32_t row, int32_t column, stringStorage* text);
stringStorage* listGetCell(RuntimeObject* list, int32_t row, int32_t column);
int32_t listGetExpanded(RuntimeObject* list, int32_t row);
void listSetExpanded(RuntimeObject* list, int32_t row, int32_t value);
int32_t listGetSelected(RuntimeObject* list, int32_t row);
void listSetSelected(RuntimeObject* list, int32_t row, int32_t value);
int32_t listCountGetter(RuntimeObject* list, int32_t);
int32_t listSelCountGetter(RuntimeObject* list, int32_t);
}

namespace listbox_model_test {

struct Row {
  std::string text, mark;  // column 0, and column 1 which no two rows share
  int32_t depth;
  int32_t folder;  // -1 a row, 0 collapsed, 1 expanded
  bool selected;
};

using Model = std::vector<Row>;

std::mt19937* gRandom = nullptr;
Model* gModel = nullptr;
int32_t gMarks = 0;
int32_t gChanges = 0;

const char* const kTexts[] = {"a", "B", "b", "c", "A", "d"};

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

int32_t SubtreeEnd(const Model& m, int32_t row) {
  int32_t end = row + 1;
  while (end < int32_t(m.size()) && m[size_t(end)].depth > m[size_t(row)].depth) end++;
  return end;
}

// Stable, by the text without case, every level on its own.
void SortRange(Model& m, int32_t first, int32_t count, bool ascending) {
  if (count <= 1) return;
  const int32_t level = m[size_t(first)].depth;
  std::vector<std::pair<int32_t, int32_t>> groups;  // first row, length
  for (int32_t r = first; r < first + count;) {
    int32_t end = r + 1;
    while (end < first + count && m[size_t(end)].depth > level) end++;
    groups.push_back({r, end - r});
    r = end;
  }
  for (const auto& g : groups) SortRange(m, g.first + 1, g.second - 1, ascending);
  std::vector<std::vector<Row>> blocks;
  for (const auto& g : groups)
    blocks.emplace_back(m.begin() + g.first, m.begin() + g.first + g.second);
  std::stable_sort(blocks.begin(), blocks.end(), [&](const std::vector<Row>& a, const std::vector<Row>& b) {
    return ascending ? Lower(a[0].text) < Lower(b[0].text) : Lower(b[0].text) < Lower(a[0].text);
  });
  int32_t at = first;
  for (const auto& block : blocks)
    for (const Row& row : block) m[size_t(at++)] = row;
}

std::string Text(RuntimeObject* o, int32_t row, int32_t column) {
  return string::Adopt(listGetCell(o, row, column)).CString();
}

// Gives the row the list just added its mark, in the list and in the model row.
void Mark(RuntimeObject* o, int32_t row, Row* modelRow) {
  modelRow->mark = "m" + std::to_string(gMarks++);
  string mark(modelRow->mark.c_str());
  listSetCell(o, row, 1, mark.Storage());
}

extern "C" {
// Adds up to three children, some of them folders, as an application would.
void ModelOnExpandRow(RuntimeObject* o, int32_t row) {
  Model& m = *gModel;
  const int32_t children = int32_t((*gRandom)() % 4);
  for (int32_t k = 0; k < children; k++) {
    const bool folder = (*gRandom)() % 3 == 0;
    Row child{kTexts[(*gRandom)() % 6], "", m[size_t(row)].depth + 1, folder ? 0 : -1, false};
    const int32_t at = SubtreeEnd(m, row);
    string text(child.text.c_str());
    if (folder) RuntimeListAddParent(o, text.Storage());
    else RuntimeListAddRow(o, text.Storage());
    m.insert(m.begin() + at, child);
    Mark(o, at, &m[size_t(at)]);
  }
}
void ModelOnChange(RuntimeObject*) { gChanges++; }
}

class ListboxModelTest : public ControlViewFixture {
 protected:
  void SetUp() override {
    views::ViewFixture::SetUp();
    static bool defaults = (InitGtkDefaults(), true);
    (void)defaults;
  }
  RuntimeObject* NewList() {
    RuntimeObject* w = NewWindow(100, 100, 400, 200);
    RuntimeObject* o = ObjectDefinition::NewInstance(GetListboxDefinition());
    AsControl(o)->visible = AsControl(o)->enabled = 1;
    VQ::SetRect(&AsControl(o)->bounds, 10, 10, 313, 180);
    AsListbox(o)->columnCount = 2;
    AsListbox(o)->defaultRowHeight = 20;
    AsListbox(o)->hierarchical = 1;
    AsListbox(o)->selectionType = 1;
    views::Install(o, "ExpandRow", reinterpret_cast<void*>(&ModelOnExpandRow));
    views::Install(o, "Change", reinterpret_cast<void*>(&ModelOnChange));
    TestWindowAddControl(w, o);
    mControls.push_back(o);
    Show(w);
    return o;
  }
  static RuntimeListbox* PaneOf(RuntimeObject* o) { return dynamic_cast<RuntimeListbox*>(AsControl(o)->pane); }

  static void ExpectAgrees(RuntimeObject* o, const Model& m) {
    RuntimeListbox* pane = PaneOf(o);
    ASSERT_EQ(int32_t(m.size()), listCountGetter(o, 0));
    int32_t selected = 0, first = -1;
    for (int32_t r = 0; r < int32_t(m.size()); r++) {
      const Row& row = m[size_t(r)];
      ASSERT_EQ(row.text, Text(o, r, 0)) << "row " << r;
      ASSERT_EQ(row.mark, Text(o, r, 1)) << "row " << r;
      ASSERT_EQ(row.depth, pane->Rows().RowDepth(r)) << "row " << r;
      ASSERT_EQ(row.folder >= 0, pane->Rows().IsFolder(r)) << "row " << r;
      ASSERT_EQ(row.folder == 1, listGetExpanded(o, r) != 0) << "row " << r;
      ASSERT_EQ(row.selected, listGetSelected(o, r) != 0) << "row " << r;
      if (row.selected && first < 0) first = r;
      selected += row.selected;
    }
    ASSERT_EQ(selected, listSelCountGetter(o, 0));
    ASSERT_EQ(first, pane->Engine().FirstSelectedRow());
  }
};

TEST_F(ListboxModelTest, RandomSequencesAgreeWithAPlainModel) {
  for (uint32_t seed : {7u, 19u, 2024u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    Model m;
    gRandom = &random;
    gModel = &m;
    RuntimeObject* o = NewList();
    RuntimeListbox* pane = PaneOf(o);
    for (int step = 0; step < 1500; step++) {
      const int32_t n = int32_t(m.size());
      const int32_t r = n ? int32_t(random() % uint32_t(n)) : 0;
      // Lists grow to about forty rows, then shrink as often as they grow.
      const uint32_t op = random() % (n > 40 ? 9 : 8);
      std::string what;
      switch (op) {
        case 0:
        case 1: {
          Row row{kTexts[random() % 6], "", 0, op == 1 ? 0 : -1, false};
          string text(row.text.c_str());
          if (op == 1) RuntimeListAddParent(o, text.Storage());
          else RuntimeListAddRow(o, text.Storage());
          m.push_back(row);
          Mark(o, n, &m.back());
          what = "add";
          break;
        }
        case 2: {
          // The depth keeps the hierarchy well formed on both sides.
          const int32_t at = int32_t(random() % uint32_t(n + 1));
          const int32_t low = at < n ? std::max(0, m[size_t(at)].depth - 1) : 0;
          const int32_t high = at > 0 ? m[size_t(at - 1)].depth + 1 : 0;
          const int32_t depth = low + int32_t(random() % uint32_t(std::max(high - low, 0) + 1));
          Row row{kTexts[random() % 6], "", std::min(depth, high), -1, false};
          string text(row.text.c_str());
          RuntimeListInsertRow(o, at, text.Storage(), row.depth);
          m.insert(m.begin() + at, row);
          Mark(o, at, &m[size_t(at)]);
          what = "insert " + std::to_string(at);
          break;
        }
        case 3:
        case 8: {
          // Only where the rows after it still hang well.
          if (!n) break;
          const int32_t next = r + 1 < n ? m[size_t(r + 1)].depth : 0;
          const int32_t room = r > 0 ? m[size_t(r - 1)].depth + 1 : 0;
          if (next > room) break;
          RuntimeRemoveRow(o, r);
          m.erase(m.begin() + r);
          what = "remove " + std::to_string(r);
          break;
        }
        case 4: {
          if (!n) break;
          const bool on = random() % 3 != 0;
          listSetSelected(o, r, on);
          m[size_t(r)].selected = on;
          what = "select " + std::to_string(r);
          break;
        }
        case 5: {
          if (!n) break;
          listSetExpanded(o, r, 1);  // the handler keeps the model
          if (m[size_t(r)].folder == 0) m[size_t(r)].folder = 1;
          what = "expand " + std::to_string(r);
          break;
        }
        case 6: {
          if (!n) break;
          listSetExpanded(o, r, 0);
          if (m[size_t(r)].folder == 1) {
            m[size_t(r)].folder = 0;
            m.erase(m.begin() + r + 1, m.begin() + SubtreeEnd(m, r));
          }
          what = "collapse " + std::to_string(r);
          break;
        }
        default: {
          const bool ascending = random() % 2 == 0;
          pane->SetColumnSortDirection(0, ascending ? kSortAscending : kSortDescending, true);
          const bool anySelected = std::any_of(m.begin(), m.end(), [](const Row& row) { return row.selected; });
          gChanges = 0;
          pane->SortByColumn(0);
          if (n) SortRange(m, 0, n, ascending);
          // The selection moves with its rows and is told once.
          EXPECT_EQ(n && anySelected ? 1 : 0, gChanges) << "step " << step;
          what = "sort";
          break;
        }
      }
      SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
      ExpectAgrees(o, m);
      if (HasFatalFailure()) return;
    }
  }
  gRandom = nullptr;
  gModel = nullptr;
}

}  // namespace listbox_model_test
