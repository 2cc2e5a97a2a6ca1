// The Listbox control's pane: the row engine completed by the content (the
// rows and cells of ListRows), its drawing, and the events it fires into the
// application. The pane is its own router: it fires the Listbox object's
// events itself, looking each handler up when it fires, with the pane locked.
#pragma once

#include <typeinfo>
#include <vector>

#include "controls/fields/RuntimeEditRouter.h"
#include "controls/listbox/ListboxObject.h"
#include "controls/listbox/NuListbox.h"
#include "controls/listbox/rows/ListRows.h"
#include "controls/listbox/rows/ListSort.h"
#include "graphics/panes/PaneDelegate.h"
#include "windows/edit/EditControl.h"

class RuntimeListbox;

// The engine's delegate: each notification goes to the pane's own operation.
class ListboxDelegatePart : public NuListboxDelegate {
 public:
  void DoubleClick(NuListbox*) override;
  void SelectionChanging(NuListbox*) override;
  void SelectionChanged(NuListbox*) override;
  void Scrolled(NuListbox*, int32_t pixelDelta) override;
  bool DragReorderRows(NuListbox*, int32_t newPosition, int32_t parentRow) override;

 private:
  RuntimeListbox* ListPane();
};

// The engine's provider: the rows are drawn by the pane's drawing pass.
class ListboxProviderPart : public NuListboxProvider {
 public:
  void PrepareRow(void*, int32_t) override {}
  void DrawRow(Graphics* g, int32_t row, const VQ::Rect& rowRect, int32_t flag) override;
  void DrawRowBuffered(Graphics* g, int32_t row, int32_t, int32_t flags) override;
  void MouseDownAt(int32_t x, int32_t y, int32_t modifiers) override;
  bool ClickRow(int32_t row, int32_t x, int32_t y, int32_t modifiers) override;

 private:
  RuntimeListbox* ListPane();
};

// The cell editor's pane delegate: it places the editor in the list.
class ListboxPaneDelegatePart : public PaneDelegate {
 public:
  ::Pane* GetPreferredParent(::Pane* pane) override;

 private:
  RuntimeListbox* ListPane();
};

class RuntimeListbox : public NuListbox,
                       public ListboxDelegatePart,
                       public ListboxProviderPart,
                       public RuntimeEditRouter,
                       public ListboxPaneDelegatePart,
                       public DataAwareClass,
                       private ListRowsHost,
                       private ListSortHost {
 public:
  RuntimeListbox(RuntimeObject* owner, SubPane* parent, int32_t panelIndex, VQ::Point topLeft,
                 VQ::Point bottomRight);

  RuntimeObject* Owner() const { return mOwner; }
  ListboxObject* OwnerFields() const { return AsListbox(mOwner); }
  ListRows& Rows() { return mRows; }

  // Selection notifications and events.
  virtual void FireDoubleClick();
  virtual void NotifySelectionChanging();
  virtual void NotifySelectionChanged();
  virtual bool FireDragReorderRows(int32_t newPosition, int32_t parentRow);
  virtual bool FireDragRow(RuntimeObject* dragItem, int32_t row);
  virtual void FireExpandRow(int32_t row) override;
  virtual void FireCollapseRow(int32_t row) override;
  virtual void RepositionCellEditor(int32_t pixelDelta);
  void AddSelectionReceiver(RuntimeObject* receiver);
  void RemoveSelectionReceiver(RuntimeObject* receiver);
  void ReleaseSelectionReceivers();

  // Content operations that may fire events: each holds the pane meanwhile.
  int32_t AddRow(const string& text, bool folder);
  int32_t InsertRow(int32_t row, const string& text, int32_t depth, bool folder);
  virtual void RemoveRow(int32_t row);
  virtual void RemoveAllRows();
  bool ExpandRow(int32_t row);
  bool CollapseRow(int32_t row);
  void SetCellText(int32_t row, int32_t column, const string& text, bool heading);
  string GetCellText(bool selectedOnly, int32_t row, int32_t column);
  // The object's InitialValue, its line ends made the platform's, with its
  // heading line given to the headings.
  void ApplyInitialValue();
  void SetHierarchical(bool on);
  // The HasHeading property changed: the header shown again keeps its sort
  // directions and presses the sorted column again (which sorts, through the
  // HeaderPressed event), or is removed; the list is laid out for it.
  void ApplyHasHeading(bool has);
  void SetGridLines(int32_t horizontal, int32_t vertical);

  // Drawing.
  void Draw(Graphics* g) override;
  // Draw's pass, the pane held.
  void DrawPass(Graphics* g);
  void DrawContent(Graphics* g, bool draw) override;
  virtual void DrawRow(Graphics* g, int32_t row, const VQ::Rect& rowRect, bool selected);
  virtual void EraseRowArea(Graphics* g, const VQ::Rect& r);
  virtual void DrawFrame(Graphics* g);
  void DrawFocusRing(Graphics* g) override;
  int32_t RowHeight(int32_t row) override;
  void ForgetRowHeight() override;
  int32_t TotalColumnWidth() override;
  void InvalidateCell(int32_t row, int32_t column) override;
  void InvalidateRow(int32_t row) { InvalidateCell(row, -1); }
  void InvalidateColumn(int32_t column) { InvalidateCell(-1, column); }
  void RedrawRows(int32_t row, int32_t column) override { InvalidateCell(row, column); }
  void RedrawRow(int32_t row) override { InvalidateRow(row); }
  void ColumnAlignmentChanged(int32_t column) override { InvalidateColumn(column); }
  void RowsChanged(int32_t) override { InvalidateWhole(); }
  void ColumnWidthChanged(int32_t) override { InvalidateWhole(); }
  void Invalidate(bool erase = true) override;
  void RemoveRows(int32_t first, int32_t count) override;

  // Horizontal scrolling moves the columns (and the header with them).
  void HorizontalScrollChanged(int32_t offset) override;
  void ScrollHorizontallyTo(int32_t offset) override;
  // The Listbox's font, size and style setters give the header the new style.
  void ApplyHeaderTextStyle(const TextStyle& style);

  // Sorting by a column in its sort direction (the header's click, Sort,
  // HeadingIndex); the HeaderPressed event may keep a click from sorting.
  void SortByColumn(int32_t column) override;
  void HeaderPressed(int32_t column) override;

  // The mouse and keys (RuntimeListboxInput.cpp).
  bool MouseDown(int h, int v, int modifiers) override;
  void MouseDrag(int h, int v) override;
  void MouseUp(int h, int v) override;
  // A press on a row (x from the content's left, y from the row's top),
  // before the engine selects: true when the pane took it.
  bool PressOnRow(int32_t row, int32_t x, int32_t y, int32_t modifiers);
  bool KeyDown(int character, int key, int modifiers) override;
  bool KeyDownInParent(int character, int key, int modifiers) override;
  void EnableMenuItems() override;
  bool MenuItemAction(RuntimeObject* item) override;
  // The row and column under a point of the window; false when on no row.
  bool CellFromPoint(int32_t x, int32_t y, int32_t* row, int32_t* column);
  // The cell's rectangle in the window; false when its row is not in view.
  bool CellRect(int32_t row, int32_t column, VQ::Rect* r);

  // Cell editing (RuntimeListboxEditing.cpp).
  bool IsEditing() const { return mRows.EditedRow() != -1 && mEditColumn != -1; }
  // Where the edited row is now: the edit is held by its row's entry.
  int32_t EditRow() const { return mRows.EditedRow(); }
  int32_t EditColumn() const { return mEditColumn; }
  bool EndingEdit() const { return mEndingEdit; }
  // The content operations the entry points reach (provider mode, column count
  // and alignments), which the rows call through the same interface.
  ListRowsHost* ContentHost() { return this; }
  EditControl* CellEditor() const { return mCellEditor; }
  void BeginCellEdit(int32_t row, int32_t column);
  // BeginCellEdit with all of the text selected.
  void EditCellOnClick(int32_t row, int32_t column);
  // Ends the edit under way: commit keeps the editor's text; quiet (the pane
  // closing) keeps nothing and fires nothing. The handlers may move, remove
  // or select rows and begin another edit: the edited row is followed, and
  // selected again only when they left the selection as the edit left it.
  // Answers the edited row's place then, or -1 when it was not selected
  // again (gone, the selection changed, another edit begun, the pane closing).
  int32_t EndCellEdit(bool commit, bool quiet);
  void CommitCellEdit() override;
  void CancelCellEdit();
  // The editor's notifications, through the edit-router part.
  void GotFocus(EditControl* pane) override;
  void LostFocus(EditControl* pane) override;
  void TextChanged(EditControl* pane) override;
  bool KeyDown(EditControl* pane, const string& key, int32_t modifiers, int16_t extra) override;

  // Dragging rows out and within the list (RuntimeListboxDrag.cpp).
  // Runs the drag of the row pressed; true when a drag took place.
  bool DragRows(int32_t row);
  // A reordering drag begins (the selected rows are the dragged ones) and ends.
  void BeginReorderDrag();
  void EndReorderDrag();
  bool IsReorderDragging() const { return mReorderDragging; }
  int32_t DropRow() const { return mDropRow; }
  int32_t DropDepth() const { return mDropDepth; }
  bool AllowDrop();
  void DrawDropIndicator(Graphics* g);
  bool HandleDragOver(int h, int v, RuntimeObject* item) override;
  void HandleDrop(int h, int v) override;
  SubPane* FindDropTarget(int h, int v, RuntimeObject* item) override;
  void HandleDragExit(RuntimeObject* item) override;

  // Focus.
  void GotFocus() override;
  void LostFocus() override;
  // Whether the pane (or its cell editor) has the keyboard focus.
  bool ListHasFocus();

  // Data binding (the data control of the window named by mDataSource).
  virtual void Bind() override;
  virtual void Unbind() override;
  virtual ::Pane* PreferredParentOf(::Pane* pane);

  void Close() override;

  // The Graphics object lent to a running paint event; nil between events.
  RuntimeObject* mPaintGraphics = nullptr;

 protected:
  ~RuntimeListbox() override;

 private:
  // ListRowsHost.
  bool ProviderMode() override;
  int32_t ProviderRowCount() override;
  bool ProviderFields(int32_t row, std::vector<string>* fields) override;
  bool ReserveRowInsertion() override { return Engine().ReserveRowInsertion(); }
  void RowsInserted(int32_t at, int32_t count) override {
    InsertRows(at, count);
    EditedRowMoved();
  }
  bool RowsRemoving(int32_t first, int32_t count) override { return Engine().RowsRemoving(first, count); }
  void RowsRemoved(int32_t first, int32_t count, bool told) override {
    Engine().RowsRemoved(first, count, told);
    EditedRowMoved();
  }
  void EndEditForRemoval(int32_t first, int32_t count) override;
  void SetEngineRowCount(int32_t count) override { Engine().ResetRowCount(count); }
  void InvalidateFrom(int32_t) override { InvalidateWhole(); }
  int32_t ColumnCount() override { return CommonListbox::ColumnCount(); }
  void SetColumnCount(int32_t count) override;
  void SetHeadings(const string& line) override { SetHeading(-1, line); }
  bool HasHeading() override { return OwnerFields()->hasHeading != 0; }
  uint8_t ColumnType(int32_t column) override;
  int32_t ColumnAlignment(int32_t column) override { return Columns().Column(column).alignment; }
  int32_t ColumnAlignmentOffset(int32_t column) override { return Columns().Column(column).alignmentOffset; }
  void RaiseOutOfBounds() override;
  void ReportInternalError(int line, const char* condition) override;
  using NuListbox::ReportInternalError;
  // ListSortHost: the CompareRows event.
  bool CompareRows(int32_t row1, int32_t row2, int32_t column, int32_t* result) override;
  bool SortStopped() override { return mSortStopped; }
  // The sort of SortByColumn, between its lock and unlock.
  void SortHoldingSelection(int32_t column);
  void* mCompareRowsHandler = nullptr;  // of the sort under way
  bool mSortStopped = false;

  // A press on a row, cell by cell.
  int32_t ColumnAtX(int32_t x, int32_t* xInCell);
  bool CellClickAt(int32_t row, int32_t column, int32_t x, int32_t y);
  bool ToggleCheckBox(int32_t row, int32_t column, int32_t x, int32_t y);
  bool ToggleDisclosure(int32_t row, int32_t x, int32_t y);
  bool PressRowForDrag(int32_t row);
  static RuntimeObject* NewCellEditorField();
  void MakeCellEditor(int32_t panelIndex);
  void PlaceCellEditor(bool redraw);
  void ScrollColumnIntoView(int32_t column);
  // The rows moved: a running edit's editor goes where its row is now, and an
  // edit whose row went ends quietly (one being ended is left to its end).
  void EditedRowMoved();
  // The editor hidden and parked, no edit running.
  void StopEditing();
  bool EditedCellText(int32_t row, int32_t column, string* text) override;
  EditControl* mCellEditor = nullptr;  // a child pane, closed with the list
  bool mEndingEdit = false;
  bool mReorderDragging = false;
  std::vector<int32_t> mDraggedRows;  // increasing; while reordering
  int32_t mDropRow = -1;
  int32_t mDropDepth = 0;
  bool mMouseDownHandled = false;  // the application's MouseDown took the press
  bool mInMouseDown = false;

  // Calls into the application with the pane locked; false when the pane was
  // closing or closed meanwhile (nothing more may be done with it).
  template <typename Call>
  bool CallApplication(Call call) {
    if (!LockForCallback()) return false;
    call();
    return !UnlockAfterCallback();
  }
  // The handler of the event, looked up now; nil when the application has none.
  void* Handler(ListboxEvent event);
  void InvalidateWhole();

  // Drawing (RuntimeListboxDrawing.cpp).
  void DrawEmptyCell(Graphics* g, const VQ::Rect& r, int32_t row, int32_t column, bool selected);
  bool DrawCell(Graphics* g, const VQ::Rect& r, RowEntry* entry, CellEntry* cell, int32_t row, int32_t column,
                bool selected);
  // Background and CellBackgroundPaint; *painted when the application painted it.
  bool PaintCellBackground(Graphics* g, const VQ::Rect& r, int32_t row, int32_t column, bool selected,
                           bool* painted);
  bool DrawCellText(Graphics* g, const VQ::Rect& area, CellEntry* cell, int32_t row, int32_t column, bool selected,
                    bool themed);
  int32_t LayoutCellText(Graphics* g, const VQ::Rect& area, const string& text, int32_t row, int32_t column);
  void DrawCellBorders(Graphics* g, const VQ::Rect& r, int32_t row, int32_t column);
  void DrawDisclosureTriangle(Graphics* g, const VQ::Rect& square, bool expanded);
  void DrawCheckBox(Graphics* g, const VQ::Rect& box, bool checked);
  void DrawCellPicture(Graphics* g, RuntimeObject* picture, int32_t centreX, const VQ::Rect& cell);
  // Calls a paint handler with a Graphics object whose origin is the area's top left.
  template <typename Call>
  bool WithPaintGraphics(Graphics* g, const VQ::Rect& area, Call call);
  RGBColor SelectionBackground();
  RGBColor SelectedTextColor();
  VQ::Rect mContentRect = {0, 0, 0, 0};  // of the drawing pass under way
  // The provider's cell, refilled for every cell drawn.
  static CellEntry& ProviderCell();

  RuntimeObject* mOwner;
  ListRows mRows;
  // Their method of the selection receiver interface, each in turn.
  void TellSelectionReceivers(const char* method);
  std::vector<RuntimeObject*> mSelectionReceivers;  // each locked
  bool mRowHeightCached = false;
  int32_t mCachedRowHeight = 0;
  bool mStopDrawing = false;  // a paint handler closed the pane
  bool mRaisePending = false;  // raised once the pane is let go
  int32_t mEditColumn = -1;  // the edited row is mRows's
  uint32_t mEditsBegun = 0;  // tells an edit begun by the end's handlers from the one ending
  uint32_t mEditEnding = 0;  // the number of the edit being ended, while mEndingEdit
};

// The pane of a Listbox object, nil without one. A Listbox's pane is always a
// RuntimeListbox, which nothing derives from, so its exact type is compared:
// entry points called for every cell cannot afford a search of the class tree.
inline RuntimeListbox* ListboxPaneOf(RuntimeObject* o) {
  SubPane* pane = o ? AsControl(o)->pane : nullptr;
  return pane && typeid(*pane) == typeid(RuntimeListbox) ? static_cast<RuntimeListbox*>(pane) : nullptr;
}
