// Rows removed while the selection's receivers, told of the change first,
// change the rows themselves: the row that goes is the one asked for, found
// where the receivers left it; the selection keeps the rows it marked and
// marks none past the count; every Changing is closed by a Changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "controls/listbox/rows/ListRows.h"
#include "controls/listbox/rows/RowEngine.h"
#include "controls/listbox/rows/engine_rows_host.h"
#include "controls/listbox/rows/scrolling_engine_host.h"

namespace list_rows_receivers_test {

// The receiver acts once, on the first Changing it is told.
class ReceiverHost : public ScrollingEngineHost {
 public:
  ReceiverHost() : ScrollingEngineHost(10, false) {}
  void SelectionChanging() override {
    ScrollingEngineHost::SelectionChanging();
    if (receiver) std::exchange(receiver, nullptr)();
  }
  std::function<void()> receiver;
};

struct List : EngineRows<ReceiverHost> {
  List() {
    engineHost.Attach(&engine);
    for (const char* t : {"a", "b", "c", "d", "e"}) rows.AddRow(string(t), -1);
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (int32_t r = 0; r < rows.Count(); r++) texts.push_back(rows.GetCellText(false, r, 0).CString());
    return texts;
  }
  std::set<std::string> SelectedTexts() {
    std::set<std::string> texts;
    for (int32_t r = 0; r < engine.RowCount(); r++)
      if (engine.IsRowSelected(r)) texts.insert(rows.GetCellText(false, r, 0).CString());
    return texts;
  }
};

TEST(ListRowsReceivers, ARemovalTakesItsRowWhereTheReceiversLeftIt) {
  struct Case {
    const char* shape;
    std::function<void(List&)> receiver, remove;
    std::vector<std::string> texts;
    std::set<std::string> selected;
  };
  const Case cases[] = {
      {"a row above removed", [](List& l) { l.rows.RemoveRow(0); }, [](List& l) { l.rows.RemoveRow(2); },
       {"b", "d", "e"}, {"e"}},
      {"a row added above", [](List& l) { l.rows.InsertRowEntry(0, nullptr, 0, -1); },
       [](List& l) { l.rows.RemoveRow(2); }, {"", "a", "b", "d", "e"}, {"e"}},
      {"another row selected", [](List& l) { l.engine.SetRowSelected(0, true); },
       [](List& l) { l.rows.RemoveRow(2); }, {"a", "b", "d", "e"}, {"a", "e"}},
      {"the selection cleared and the last row removed",
       [](List& l) {
         l.engine.SelectOnlyRow(-1, false);
         l.rows.RemoveRow(4);
       },
       [](List& l) { l.rows.RemoveRow(2); }, {"a", "b", "d"}, {}},
      {"every row removed", [](List& l) { l.rows.RemoveAllRows(); }, [](List& l) { l.rows.RemoveRow(2); }, {}, {}},
      {"a row added while every row goes", [](List& l) { l.rows.AddRow(string("new"), -1); },
       [](List& l) { l.rows.RemoveAllRows(); }, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    std::vector<RowEntry*>().swap(ListRows::CondemnedRows());
    List list;
    list.engine.SetRowSelected(2, true);
    list.engine.SetRowSelected(4, true);
    list.engineHost.log.clear();
    list.engineHost.receiver = [&] { c.receiver(list); };
    c.remove(list);
    EXPECT_EQ(c.texts, list.Texts());
    EXPECT_EQ(list.rows.Count(), list.engine.RowCount());
    EXPECT_EQ(c.selected, list.SelectedTexts());
    EXPECT_EQ(int64_t(c.selected.size()), list.engine.SelectedCount());
    EXPECT_LT(list.engine.LastSelectedRow(), list.engine.RowCount());
    EXPECT_EQ(0, list.engineHost.openBrackets) << list.engineHost.log;
  }
}


// A removal ends a running edit first, whose handlers may move the rows: the
// selection's receivers are told exactly when the row that goes, found where
// the handlers left it, is selected (and only then), once.
TEST(ListRowsReceivers, AnEditEndedByARemovalMovesRowsBeforeTheReceiversAreTold) {
  struct Case {
    const char* shape;
    std::vector<int32_t> selected;  // before the removal
    std::function<void(List&)> edit, remove;
    std::vector<std::string> texts;
    std::set<std::string> left;
    bool told;
  };
  auto addAbove = [](List& l) { l.rows.InsertRowEntry(0, nullptr, 0, -1); };
  auto removeAbove = [](List& l) { l.rows.RemoveRow(0); };
  auto removeC = [](List& l) { l.rows.RemoveRow(2); };
  const Case cases[] = {
      {"the selected row pushed down", {2}, addAbove, removeC, {"", "a", "b", "d", "e"}, {}, true},
      {"the row above the selected one pushed to its place", {1}, addAbove, removeC, {"", "a", "b", "d", "e"},
       {"b"}, false},
      {"the selected row pulled up", {2}, removeAbove, removeC, {"b", "d", "e"}, {}, true},
      {"the row below the selected one pulled to its place", {3}, removeAbove, removeC, {"b", "d", "e"}, {"d"},
       false},
      {"the edit taking the row itself", {1}, removeC, removeC, {"a", "b", "d", "e"}, {"b"}, false},
      {"every row going, a row added above", {}, addAbove, [](List& l) { l.rows.RemoveAllRows(); }, {}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    std::vector<RowEntry*>().swap(ListRows::CondemnedRows());
    List list;
    for (int32_t r : c.selected) list.engine.SetRowSelected(r, true);
    list.engineHost.log.clear();
    list.host.onEndEdit = [&](int32_t, int32_t) { c.edit(list); };
    c.remove(list);
    EXPECT_EQ(c.texts, list.Texts());
    EXPECT_EQ(list.rows.Count(), list.engine.RowCount());
    EXPECT_EQ(c.left, list.SelectedTexts());
    EXPECT_EQ(c.told ? "changing changed " : "", list.engineHost.log);
  }
}

}  // namespace list_rows_receivers_test
