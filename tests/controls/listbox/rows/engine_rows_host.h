// A row list's host that tells a row engine of every row added and removed,
// as the pane does, and hands the ExpandRow and CollapseRow events to the
// test, and the handlers of an edit a removal ends; and a row list so hosted
// over an engine of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "controls/listbox/rows/ListRows.h"
#include "controls/listbox/rows/RowEngine.h"
#include "controls/listbox/rows/inert_rows_host.h"

class EngineRowsHost : public InertRowsHost {
 public:
  explicit EngineRowsHost(RowEngine* engine) : mEngine(engine) {}
  bool ReserveRowInsertion() override { return mEngine->ReserveRowInsertion(); }
  void RowsInserted(int32_t at, int32_t count) override { mEngine->InsertRows(at, count); }
  bool RowsRemoving(int32_t first, int32_t count) override { return mEngine->RowsRemoving(first, count); }
  void RowsRemoved(int32_t first, int32_t count, bool told) override { mEngine->RowsRemoved(first, count, told); }
  void SetEngineRowCount(int32_t count) override { mEngine->ResetRowCount(count); }
  void CommitCellEdit() override {
    if (onCommit) std::exchange(onCommit, nullptr)();
  }
  void EndEditForRemoval(int32_t first, int32_t count) override {
    if (onEndEdit) std::exchange(onEndEdit, nullptr)(first, count);
  }
  void FireExpandRow(int32_t row) override {
    if (onExpand) onExpand(row);
  }
  void FireCollapseRow(int32_t row) override {
    if (onCollapse) onCollapse(row);
  }
  std::function<void(int32_t)> onExpand, onCollapse;
  // Once, as the next removal ends a running edit, or as the next row made
  // commits it.
  std::function<void(int32_t, int32_t)> onEndEdit;
  std::function<void()> onCommit;

 private:
  RowEngine* mEngine;
};

// A row list whose engine (of one column) has an EngineHost made from the
// arguments given.
template <typename EngineHost>
struct EngineRows {
  template <typename... Args>
  explicit EngineRows(Args&&... args) : engineHost(std::forward<Args>(args)...) {}
  EngineHost engineHost;
  RowEngine engine{&engineHost, true, 1};
  EngineRowsHost host{&engine};
  ListRows rows{&host};
};
