// The base pane of the listbox: the columns (ColumnLayout) kept in step with
// the list area, and the header, a chain of nodes each owning the bevel
// button drawn above its column (a leading and a trailing filler around
// them), through which the user presses headers and drags the dividers.
#pragma once

#include <cstdint>
#include <vector>

#include "controls/buttons/BevelButton.h"
#include "controls/listbox/ColumnLayout.h"
#include "controls/listbox/ListGeometry.h"
#include "windows/panes/SubPane.h"

class CommonListbox;

// One header button: a column's, or a filler standing for no column.
class CommonListboxHeader : public BevelButtonDelegate {
 public:
  CommonListboxHeader(bool filler, int32_t column, CommonListbox* listbox) : filler(filler), column(column), listbox(listbox) {}
  void Clicked(BevelButton* button) override;
  void MouseMoved(BevelButton* button, int32_t x, int32_t y) override;
  void Hovered(BevelButton* button, int32_t x, int32_t y) override;

  bool filler;
  int32_t column;
  CommonListbox* listbox;
  BevelButton* button = nullptr;
};

class CommonListbox : public ContainerPane, public ColumnLayoutListener {
 public:
  CommonListbox(SubPane* parent, int32_t panelIndex, VQ::Point topLeft, VQ::Point bottomRight);

  // What the layers above answer.
  virtual void ColumnLayoutChanged() {}
  virtual VQ::Rect GetListRect() = 0;
  virtual VQ::Rect GetHeaderRect() = 0;
  virtual void UpdateHorizontalScrollBar() = 0;
  virtual void RedrawRows(int32_t first, int32_t last) = 0;
  virtual void RedrawRow(int32_t row) = 0;
  virtual void ColumnAlignmentChanged(int32_t column) = 0;
  virtual void RowsChanged(int32_t fromRow) = 0;
  virtual void ColumnWidthChanged(int32_t column) = 0;
  virtual void SortByColumn(int32_t) {}
  virtual void HeaderPressed(int32_t) {}

  void Close() override;
  void SetBounds(const VQ::Rect& r, bool invalidate) override;
  void GetBounds(VQ::Rect* out) override;

  ColumnLayout& Columns() { return mColumns; }
  bool HasHeading() const { return mHasHeading; }
  // Shows or hides the header (rebuilt when shown).
  void SetHasHeading(bool has);
  int32_t ColumnCount() const { return mColumns.ColumnCount(); }
  void SetColumnCount(int32_t count);
  void LayoutColumns();
  void ComputeColumnEdges();
  void RebuildHeader();
  // Rebuilds a header whose last rebuild was refused.
  void MendHeader() {
    if (mHeaderShort && mHasHeading) RebuildHeader();
  }
  // The text height of the pane's font + 10, cached for this pane's font
  // name, size and style.
  int32_t HeaderHeight();
  int32_t SortedColumn() const { return mSortedColumn; }
  void SetSortedColumn(int32_t column) { mSortedColumn = column; }

  // Each raises UnsupportedFormatException with the layout's message and
  // stores nothing when the text is refused.
  void SetWidthExpression(int32_t col, const string& text);
  void SetMinWidthExpression(int32_t col, const string& text);
  void SetMaxWidthExpression(int32_t col, const string& text);
  void SetColumnWidthActual(int32_t col, int32_t pixels);
  void SetColumnAlignment(int32_t col, int32_t alignment, int32_t offset);
  void SetHeading(int32_t col, const string& text);
  void PressHeader(int32_t col);
  void SetColumnSortDirection(int32_t col, int32_t direction, bool force);
  // After the header was built again: every button takes its column's sort
  // direction and the sorted column's button shows pressed, as before.
  void RestoreHeaderPresses();

  // The header's mouse handling (the owner calls these for presses in the strip).
  bool HeaderMouseDown(int32_t x, int32_t y, int32_t modifiers);
  void HeaderMouseDrag(int32_t x, int32_t y);
  // A divider drag ended.
  void HeaderMouseUp();
  void HeaderMouseMove(int32_t x, int32_t y);
  void HeaderMouseExit();
  void UpdateHeaderCursor(int32_t x, int32_t y);
  // The column whose divider is being dragged, -1 when none.
  int32_t ResizingColumn() const { return mResizing; }
  bool headerTracking = false;

  // The header buttons, fillers included, in order.
  const std::vector<CommonListboxHeader*>& HeaderNodes() const { return mHeader; }
  BevelButton* HeaderButton(int32_t column) const;
  // A header button was clicked.
  void HeaderClicked(CommonListboxHeader* node);
  void HeaderHovered(CommonListboxHeader* node);

  bool verticalRangeStale = true;
  bool horizontalRangeStale = true;
  ListBorders borders;  // top 1, left 1, bottom 2, right 2

 protected:
  ~CommonListbox() override = default;
  void ColumnsLaidOut() override;
  // The list area's edges, given to the column layout before it works.
  void SyncListArea();
  void RaiseIfRefused(const string& message);

 private:
  void DeleteHeader();
  int32_t HeaderHitTest(int32_t x, int32_t y, bool* onDivider);

  ColumnLayout mColumns;
  bool mHasHeading = false;
  // The header's last rebuild was refused: it is rebuilt again when drawn.
  bool mHeaderShort = false;
  std::vector<CommonListboxHeader*> mHeader;
  int32_t mSortedColumn = 0;
  int32_t mResizing = -1;
  // The header-height cache: font name, size and style it was measured for.
  string mHeaderFont;
  int32_t mHeaderSize = -1;
  uint32_t mHeaderStyle = 0;
  int32_t mHeaderHeight = 0;
};
