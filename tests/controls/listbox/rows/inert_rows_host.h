// A row list's host that does nothing: no provider, no engine, no handlers,
// a fixed number of columns of the default type. Tests and benchmarks of the
// row list itself derive from it and override what they watch.
#pragma once

#include <cstdint>
#include <vector>

#include "controls/listbox/rows/ListRows.h"

class InertRowsHost : public ListRowsHost {
 public:
  explicit InertRowsHost(int32_t columns = 1) : mColumns(columns) {}
  bool ProviderMode() override { return false; }
  int32_t ProviderRowCount() override { return 0; }
  bool ProviderFields(int32_t, std::vector<string>*) override { return false; }
  void RowsInserted(int32_t, int32_t) override {}
  bool RowsRemoving(int32_t, int32_t) override { return false; }
  void RowsRemoved(int32_t, int32_t, bool) override {}
  void SetEngineRowCount(int32_t) override {}
  void FireExpandRow(int32_t) override {}
  void FireCollapseRow(int32_t) override {}
  void InvalidateCell(int32_t, int32_t) override {}
  void InvalidateFrom(int32_t) override {}
  int32_t ColumnCount() override { return mColumns; }
  void SetColumnCount(int32_t) override {}
  void SetHeadings(const string&) override {}
  bool HasHeading() override { return false; }
  uint8_t ColumnType(int32_t) override { return kTypeDefault; }
  int32_t ColumnAlignment(int32_t) override { return kAlignDefault; }
  int32_t ColumnAlignmentOffset(int32_t) override { return 0; }
  void RaiseOutOfBounds() override {}
  void ReportInternalError(int, const char*) override {}

 private:
  int32_t mColumns;
};
