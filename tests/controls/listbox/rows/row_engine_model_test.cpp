// The row engine driven by long random sequences of presses, drags, keys,
// selection calls and rows added and removed, while a receiver of the
// selection's Changing notification removes and adds rows and changes the
// selection itself. After every step: no selected row past the row count,
// the selected count that of the rows selected, ranges in order and apart,
// one row at most in the single mode, every Changing closed by a Changed.
// Rows of 12 pixels and rows taller than the list.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>

#include "controls/listbox/rows/RowEngine.h"
#include "controls/listbox/rows/scrolling_engine_host.h"

namespace row_engine_model_test {

// The receiver acts when Changing reaches it from the engine's own change,
// not from a change it makes itself.
class ReceiverHost : public ScrollingEngineHost {
 public:
  ReceiverHost(int32_t visibleRows, bool withBar, std::mt19937* random)
      : ScrollingEngineHost(visibleRows, withBar), mRandom(random) {}
  void Attach(RowEngine* engine) {
    ScrollingEngineHost::Attach(engine);
    mEngine = engine;
  }
  void SelectionChanging() override {
    ScrollingEngineHost::SelectionChanging();
    if (!receiverActs || mInReceiver) return;
    mInReceiver = true;
    Receive();
    mInReceiver = false;
  }
  bool receiverActs = true;

 private:
  int32_t Below(int32_t n) { return n > 0 ? int32_t((*mRandom)() % uint32_t(n)) : 0; }
  void Receive() {
    RowEngine& e = *mEngine;
    const int32_t rows = e.RowCount();
    switch (Below(6)) {
      case 0: break;
      case 1:
        if (rows > 0) e.RemoveRows(Below(rows), 1 + Below(3));
        break;
      case 2:
        if (e.selectionType == 0) e.SelectOnlyRow(Below(rows + 1), false);
        else e.SetRowSelected(Below(rows), Below(2) == 0);
        break;
      case 3: e.InsertRows(Below(rows + 1), 1 + Below(2)); break;
      case 4: e.RemoveRows(0, rows); break;
      default:
        if (rows > 0) e.RemoveRows(Below(rows), 1);
        e.SelectAll();
        break;
    }
  }
  std::mt19937* mRandom;
  RowEngine* mEngine = nullptr;
  bool mInReceiver = false;
};

void ExpectSound(const RowEngine& e, const ReceiverHost& host) {
  const SelectionRanges& ranges = e.Selection();
  int64_t held = 0;
  int32_t end = -1;
  for (size_t i = 0; i < ranges.RangeCount(); i++) {
    const SelectionRange r = ranges.RangeAt(i);
    ASSERT_GT(r.count, 0);
    ASSERT_GT(r.first, end) << "ranges out of order or overlapping";
    end = r.Last();
    held += r.count;
  }
  ASSERT_LT(e.LastSelectedRow(), e.RowCount()) << "a row past the count selected";
  int64_t counted = 0;
  for (int32_t r = 0; r < e.RowCount(); r++) counted += e.IsRowSelected(r) ? 1 : 0;
  ASSERT_EQ(held, counted);
  ASSERT_EQ(counted, e.SelectedCount());
  if (e.selectionType == 0) ASSERT_LE(e.SelectedCount(), 1);
  ASSERT_EQ(0, host.openBrackets) << host.log.substr(host.log.size() > 200 ? host.log.size() - 200 : 0);
  ASSERT_EQ(0, e.NotificationDepth());
}

// One sequence: seed, mode, row height, bar.
void RunSequence(uint32_t seed, int32_t selectionType, int32_t rowHeight, bool withBar, int steps) {
  std::mt19937 random(seed);
  auto below = [&](int32_t n) { return n > 0 ? int32_t(random() % uint32_t(n)) : 0; };
  ReceiverHost host(4 + below(4), withBar, &random);
  host.rowHeight = rowHeight;
  RowEngine e(&host, true, selectionType);
  host.Attach(&e);
  e.InsertRows(0, 5 + below(20));
  const int32_t modifiers[] = {0, 0, kListShift, kListControl, kListShift | kListControl};
  const int32_t keys[] = {kListKeyDown, kListKeyUp, kListKeyPageDown, kListKeyPageUp, kListKeyHome, kListKeyEnd};
  for (int step = 0; step < steps; step++) {
    SCOPED_TRACE("step " + std::to_string(step));
    host.UpdateVerticalScrollBar();
    host.now += 100;
    const int32_t rows = e.RowCount();
    // A point on the list's rows, or past its bottom or top.
    auto y = [&] { return below(4) == 0 ? (below(2) ? 1000 : -5) : below(int32_t(host.ListRect().bottom) + 1); };
    // The single mode is asked only what its entry points ask.
    int32_t what = below(12);
    if (selectionType == 0 && (what == 3 || what == 4 || what == 5 || what == 6 || what == 10)) what = 7;
    switch (what) {
      case 0:
      case 1: {
        host.buttonDown = below(2) == 0;
        e.MouseDown(50, y(), modifiers[below(5)], false);
        for (int drags = below(4); drags > 0; drags--) e.MouseDrag(50, y());
        host.buttonDown = false;
        e.MouseUp();
        break;
      }
      case 2: e.KeyDown(keys[below(6)], below(3) == 0 ? kListShift : 0); break;
      case 3: e.SelectAll(); break;
      case 4: e.SelectRange(below(rows + 2) - 1, below(rows + 2) - 1); break;
      case 5: e.SelectOnlyRange(below(rows + 1), below(rows + 1)); break;
      case 6: e.SetRowSelected(below(rows + 1), below(2) == 0); break;
      case 7: e.SelectOnlyRow(below(rows + 1) - 1, below(2) == 0); break;
      case 8: e.InsertRows(below(rows + 1), 1 + below(4)); break;
      case 9:
        if (rows > 0) e.RemoveRows(below(rows), 1 + below(3));
        break;
      case 10: {
        const int32_t k = below(3);
        e.SelectOnlyRowsWhere([&](int32_t r) { return r % 3 == k; });
        break;
      }
      default: e.ScrollTo(below(rows + 2)); break;
    }
    // A list the receiver emptied starts again.
    if (e.RowCount() == 0 && below(2) == 0) e.InsertRows(0, 1 + below(10));
    ExpectSound(e, host);
    if (testing::Test::HasFatalFailure()) return;
  }
}

TEST(ListboxRowEngineModel, AReceiverThatChangesRowsLeavesTheSelectionSound) {
  for (uint32_t seed = 1; seed <= 40; seed++)
    for (int32_t selectionType : {0, 1})
      for (int32_t height : {12, 500, INT32_MAX}) {
        const bool withBar = seed % 2 == 0;
        SCOPED_TRACE("seed " + std::to_string(seed) + " mode " + std::to_string(selectionType) + " rows of " +
                     std::to_string(height) + (withBar ? " with a bar" : ""));
        RunSequence(seed, selectionType, height, withBar, 300);
        if (HasFatalFailure()) return;
      }
}

}  // namespace row_engine_model_test
