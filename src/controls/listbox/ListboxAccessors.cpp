// The Listbox entry points of the property table and of the row, selection,
// cell and column methods that ListboxEntries.cpp does not hold. Each checks
// its indexes against one rule of the range table below, raises
// OutOfBoundsException with its harmless result, then acts on the pane, or on
// the stored fields while there is no pane.
#include <algorithm>
#include <vector>

#include "controls/fields/RuntimeEditRouter.h"
#include "controls/listbox/ListboxEntryPoints.h"
#include "controls/listbox/RuntimeListbox.h"
#include "controls/listbox/WidthExpression.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/objects/GenericAccessors.h"
#include "windows/controls/ControlInstanceServices.h"

namespace {

// HitWork passes this name to its alert when a hit test is asked of a list without a pane.
const char kAccessorSource[] = "Common/RuntimeListboxAccessors";

// A null answer is read below as the list having no pane; the caller then uses the stored fields
// of the ListboxObject or returns its harmless result.
RuntimeListbox* ListPaneOf(RuntimeObject* o) { return ListboxPaneOf(o); }

// The pane's content operations, public through the rows' host interface.
ListRowsHost* Host(RuntimeListbox* pane) { return pane->ContentHost(); }

// The index families. A bound of kRows is the row count, kColumns the column
// count; the number added to it gives the last admitted index.
enum IndexFamily : int32_t {
  // The values index kIndexRules directly in InRange, so both lists must keep the same order. A
  // new family needs its rule line at the same position, or every family after it is checked
  // against its neighbour's limits.
  kRowOnly,        // row 0 .. r-1
  kRowOrAll,       // row -1 .. r-1
  kCellAny,        // row 0 .. r-1, column 0 .. 255
  // Admits one column past the last: with 3 columns, 0 to 3 pass.
  kCellToCount,    // row 0 .. r-1, column 0 .. c
  kColumnBelow,    // column 0 .. c-1
  kColumnOrNone,   // column -1 .. c-1
  // With 3 columns 0 to 3 pass; with 64 the limit is 63, the last stored slot, and not 64. An
  // index of -1 is refused, which is why the column object getters raise for an object that stands
  // for all columns.
  kColumnToCount,  // column 0 .. min(c, 63)
  kColumnOrAll,    // column -1 .. min(c, 63)
};

// These tell Bound what a rule's number is added to. With kFixed the number is itself the last
// admitted index.
constexpr int32_t kFixed = 0, kRows = 1, kColumns = 2;

// Both ends of a range are inclusive. The low end is a plain number, while the high end is worked
// out by Bound from the base and the number added to it.
struct IndexRule {
  int32_t rowLow, rowBase, rowAdd;  // rowBase kFixed with rowAdd < rowLow: no row checked
  // A fixed base with colAdd 0 means that the column is not checked, as the two row families use
  // it.
  int32_t colLow, colBase, colAdd;
};

// One line per family; the column bound never passes the 64 stored slots.
constexpr IndexRule kIndexRules[] = {
    /* kRowOnly        */ {0, kRows, -1, 0, kFixed, 0},
    /* kRowOrAll       */ {-1, kRows, -1, 0, kFixed, 0},
    /* kCellAny        */ {0, kRows, -1, 0, kFixed, 255},
    /* kCellToCount    */ {0, kRows, -1, 0, kColumns, 0},
    /* kColumnBelow    */ {0, kFixed, 0, 0, kColumns, -1},
    /* kColumnOrNone   */ {0, kFixed, 0, -1, kColumns, -1},
    /* kColumnToCount  */ {0, kFixed, 0, 0, kColumns, 0},
    /* kColumnOrAll    */ {0, kFixed, 0, -1, kColumns, 0},
};

// Gives the last admitted index, not a count: 5 rows with -1 added give 4. An empty list gives -1,
// so kRowOnly then refuses every row while kRowOrAll still admits -1.
int32_t Bound(int32_t base, int32_t add, int32_t rows, int32_t columns) {
  if (base == kRows) return rows + add;
  // The clamp keeps a column index usable in the stored arrays: 64 columns with 0 added would give
  // 64, and become 63. A fixed bound does not come through here, so kCellAny keeps its 255.
  if (base == kColumns) return std::min(columns + add, kListboxStoredColumns - 1);
  return add;
}

// True when the indexes are inside the family's range; raises otherwise.
bool InRange(IndexFamily family, int32_t rows, int32_t columns, int32_t row, int32_t column) {
  // The family's value is the position in the table, with no search.
  const IndexRule& r = kIndexRules[family];
  // The base alone decides whether the row counts; column families ignore the row, so their
  // callers pass 0 for it.
  const bool rowChecked = r.rowBase != kFixed;
  const bool rowOk = !rowChecked || (row >= r.rowLow && row <= Bound(r.rowBase, r.rowAdd, rows, columns));
  const int32_t colHigh = Bound(r.colBase, r.colAdd, rows, columns);
  // kCellAny has a fixed base too, but its 255 is not 0, so its column is checked.
  const bool columnChecked = r.colBase != kFixed || r.colAdd != 0;
  const bool colOk = !columnChecked || (column >= r.colLow && column <= colHigh);
  if (rowOk && colOk) return true;
  // Control comes back here after the raise, so the caller has to test the answer and leave with
  // its own harmless result before it touches a row or column.
  RaiseOutOfBoundsException();
  return false;
}

// Takes the limits from the live pane: rows from the engine, columns from CommonListbox's own
// count, which the qualified call picks whatever a derived class declares.
bool PaneInRange(RuntimeListbox* pane, IndexFamily family, int32_t row, int32_t column) {
  return InRange(family, pane->Engine().RowCount(), pane->CommonListbox::ColumnCount(), row, column);
}

// Without a pane the stored column count bounds the column accessors.
int32_t StoredColumnCount(RuntimeObject* o) {
  // Keeps the count between 1 and 64 whatever the field holds: a stored 0 counts as 1, so column 0
  // can still be reached, and a stored 200 counts as 64, so no index passes the stored arrays.
  return std::max(1, std::min(AsListbox(o)->columnCount, kListboxStoredColumns));
}

// Meant for column families alone. It passes a row count of 0, so a family that checks rows would
// get the bound -1 and refuse row 0.
bool ColumnInRange(RuntimeObject* o, IndexFamily family, int32_t column) {
  RuntimeListbox* pane = ListPaneOf(o);
  const int32_t count = pane ? pane->CommonListbox::ColumnCount() : StoredColumnCount(o);
  // Works with and without a pane, so the column accessors that also have stored fields apply the
  // same rule in both states.
  return InRange(family, 0, count, 0, column);
}

string Text(stringStorage* s) { return string(s); }

// The field owns one reference and the caller keeps its own. The new value is referenced before
// the old one is released, because both may be the same storage: a count of 1 then goes to 2 and
// back to 1 and does not reach 0 in between.
void StoreString(stringStorage** field, stringStorage* value) {
  stringStorage::AddReference(value);
  stringStorage::RemoveReference(*field);
  *field = value;
}

// ---- Text style ----

void ApplyListTextStyle(RuntimeObject* o, const TextStyle& style) {
  // Without a pane there is nothing to do here; the style stays in the object's style block.
  RuntimeListbox* pane = ListPaneOf(o);
  if (!pane) return;
  pane->SetFontName(style.fontName);
  pane->SetTextSize(style.size);
  pane->SetTextStyleBits(style.StyleBits());
  // The header takes the whole style in one call, after the cells' font, size and style bits. The
  // columns are laid out once all of these are in place, and the repaint comes last so that it
  // shows the new layout.
  pane->ApplyHeaderTextStyle(style);
  pane->LayoutColumns();
  pane->InvalidateCell(-1, -1);
}

// Handed to VQ_TEXT_STYLE_ENTRY_POINTS near the end, which reaches the listbox through these
// static members; their names and signatures must fit what that macro uses.
struct ListboxStyle {
  static ControlTextStyleBlock* Block(RuntimeObject* o) { return &AsListbox(o)->style; }
  static bool HasPane(RuntimeObject* o) { return ListPaneOf(o) != nullptr; }
  static void ApplyToPane(RuntimeObject* o, const TextStyle& style) { ApplyListTextStyle(o, style); }
};

// ---- Rows ----

__attribute__((noinline)) stringStorage* GetRowWork(RuntimeObject* o, int32_t row) {
  // Reads column 0 of the row. The provider is not ruled out, as it is in SetRowWork, because the
  // text is asked of the pane and not of the stored cells.
  RuntimeListbox* pane = ListPaneOf(o);
  // Row -1 passes this check and goes on to GetCellText as it is.
  if (!pane || !PaneInRange(pane, kRowOrAll, row, 0)) return nullptr;
  // The returned storage carries a reference that now belongs to the caller.
  return pane->GetCellText(false, row, 0).ExtractStringStorage();
}

// Changes the text of column 0 and leaves the row's other cells alone. A provider's list is
// ignored before the index check, so even a wrong row raises nothing there.
__attribute__((noinline)) void SetRowWork(RuntimeObject* o, int32_t row, stringStorage* text) {
  RuntimeListbox* pane = ListPaneOf(o);
  if (!pane || Host(pane)->ProviderMode() || !PaneInRange(pane, kRowOnly, row, 0)) return;
  if (CellEntry* cell = pane->Rows().GetRowCells(row)) {
    // The text goes straight into the stored cell, so the repaint has to be asked for by hand.
    cell->mText = Text(text);
    pane->InvalidateCell(row, 0);
  }
}

// Answers nil without an exception for a list with no pane or with a provider, and nil with one
// for a row outside the list.
__attribute__((noinline)) RuntimeObject* GetRowPictureWork(RuntimeObject* o, int32_t row) {
  RuntimeListbox* pane = ListPaneOf(o);
  if (!pane || Host(pane)->ProviderMode() || !PaneInRange(pane, kRowOnly, row, 0)) return nullptr;
  RuntimeObject* picture = pane->Rows().GetRowPicture(row);
  // The lock is the caller's own, so the picture outlives a later change to the row. The caller
  // gives it back with RuntimeUnlockObject.
  if (picture) RuntimeLockObject(picture);
  return picture;
}

// Gives -1 without a pane. While a cell is being edited the answer is the edited row, which may
// differ from the engine's first selected row.
__attribute__((noinline)) int32_t SelectionWork(RuntimeObject* o) {
  RuntimeListbox* pane = ListPaneOf(o);
  if (!pane) return -1;
  // The edited row is the list's row until the end of the edit begins.
  if (pane->IsEditing() && !pane->EndingEdit()) return pane->EditRow();
  return pane->Engine().FirstSelectedRow();
}

// Makes the row the sole selection. The index is handed to the engine unchecked, so nothing is
// raised here for a row outside the list.
__attribute__((noinline)) void SetSelectionWork(RuntimeObject* o, int32_t row) {
  RuntimeListbox* pane = ListPaneOf(o);
  // A refused lock ends the call before the selection changes.
  if (!pane || !pane->LockForCallback()) return;
  pane->Engine().SelectOnlyRow(row, true);
  // Nothing may use the pane after this unlock without testing its result, since application code
  // may have closed the window in between. Here there is nothing left to do, so the result is
  // dropped.
  pane->UnlockAfterCallback();
}

// Column 0 of the first selected row, or nil with no selection. It asks the engine and not
// SelectionWork, so an edit in progress does not change which row is read.
__attribute__((noinline)) stringStorage* TextWork(RuntimeObject* o) {
  RuntimeListbox* pane = ListPaneOf(o);
  if (!pane) return nullptr;
  const int32_t row = pane->Engine().FirstSelectedRow();
  return row < 0 ? nullptr : pane->GetCellText(false, row, 0).ExtractStringStorage();
}

// Writes column 0 of the first selected row. With no selection the text is dropped and nothing is
// raised.
__attribute__((noinline)) void SetTextWork(RuntimeObject* o, stringStorage* text) {
  RuntimeListbox* pane = ListPaneOf(o);
  if (!pane || Host(pane)->ProviderMode()) return;
  const int32_t row = pane->Engine().FirstSelectedRow();
  if (row < 0) return;
  if (CellEntry* cell = pane->Rows().GetRowCells(row)) {
    cell->mText = Text(text);
    pane->InvalidateCell(row, 0);
  }
}

__attribute__((noinline)) void RequiresSelectionWork(RuntimeObject* o, int32_t value) {
  if (!o) return;
  // The low byte is what counts, in the field and in the tests below alike: 256 is stored as 0 and
  // also switches the engine off.
  AsListbox(o)->requiresSelection = uint8_t(value);
  RuntimeListbox* pane = ListPaneOf(o);
  if (!pane) return;
  pane->Engine().requiresSelection = (value & 0xFF) != 0;
  // Switching it on with nothing selected selects row 0 at once. SelectionWork gives the edited
  // row during an edit, so an edit keeps this from moving the selection. The step comes last
  // because selecting goes through the callback lock.
  if ((value & 0xFF) && SelectionWork(o) == -1) SetSelectionWork(o, 0);
}

// Sorts again by the column the pane already holds as sorted, for use after rows have changed.
// Without a pane it does nothing.
__attribute__((noinline)) void ResortWork(RuntimeObject* o) {
  if (RuntimeListbox* pane = ListPaneOf(o)) pane->SortByColumn(pane->SortedColumn());
}

// A hit test needs a pane; without one the alert reports it and the answer is -1.
__attribute__((noinline)) int32_t HitWork(RuntimeObject* o, int32_t x, int32_t y, bool wantColumn) {
  // Serves both the row and the column question, since one hit test yields both; wantColumn picks
  // the one returned.
  RuntimeListbox* pane = ListPaneOf(o);
  if (!pane) {
    ReportFailedAssertion(kAccessorSource, wantColumn ? 3171 : 3158, "lb");
    return -1;
  }
  int32_t row = -1, column = -1;
  // The point comes in relative to the list's corner and CellFromPoint wants it in the pane's own
  // frame: with bounds starting at 20, 30 the point 5, 5 is looked up at 25, 35.
  const VQ::Rect b = pane->Bounds();
  if (!pane->CellFromPoint(x + b.left, y + b.top, &row, &column)) return -1;
  return wantColumn ? column : row;
}

// ---- Scrolling and switches ----

__attribute__((noinline)) void ScrollPositionWork(RuntimeObject* o, int32_t row) {
  if (!o) return;
  // Applied before the pane is looked up, so a negative row becomes 0 in the stored field as well
  // as in the live list.
  row = std::max(row, 0);
  RuntimeListbox* pane = ListPaneOf(o);
  if (!pane) {
    AsListbox(o)->scrollPosition = row;
    return;
  }
  // The engine keeps it within the rows, as it does the value kept before the pane was made.
  pane->ScrollTo(row);
}

__attribute__((noinline)) void ScrollBarWork(RuntimeObject* o, int32_t value, bool horizontal) {
  // The object's field is set with or without a pane; the rest brings a live pane into line with
  // it.
  if (!o) return;
  ListboxObject* l = AsListbox(o);
  (horizontal ? l->horizontalScrollBar : l->verticalScrollBar) = uint8_t(value);
  RuntimeListbox* pane = ListPaneOf(o);
  if (!pane) return;
  const bool on = (value & 0xFF) != 0;
  if (horizontal) on ? pane->ShowHScrollBar() : pane->HideHScrollBar();
  else on ? pane->ShowVScrollBar() : pane->HideVScrollBar();
  // The rectangle stays the same. It is set again after the bar has come or gone, so this has to
  // follow the show or hide call.
  const VQ::Rect bounds = pane->Bounds();
  pane->SetBounds(bounds, true);
}

// ---- Cells ----

__attribute__((noinline)) int32_t GetStyleBitWork(RuntimeObject* o, int32_t row, int32_t column, uint8_t bit) {
  // The index is checked before the provider, so a wrong index raises for a provider's list too,
  // and a right one then reads as 0.
  RuntimeListbox* pane = ListPaneOf(o);
  if (!pane || !PaneInRange(pane, kCellAny, row, column) || Host(pane)->ProviderMode()) return 0;
  // Readers pass false as the last argument and writers pass true. A cell that is not there reads
  // as unset.
  CellEntry* cell = pane->Rows().FindCell(row, column, false);
  // Gives 1 and not the bit itself: underline is bit 4, and a set underline still answers 1.
  return cell && (cell->mStyle & bit) ? 1 : 0;
}

__attribute__((noinline)) void SetStyleBitWork(RuntimeObject* o, int32_t row, int32_t column, uint8_t bit,
                                               int32_t value) {
  RuntimeListbox* pane = ListPaneOf(o);
  if (!pane || !PaneInRange(pane, kCellAny, row, column) || Host(pane)->ProviderMode()) return;
  if (CellEntry* cell = pane->Rows().FindCell(row, column, true)) {
    // Changes one bit and leaves the others: style 3 with bit 2 cleared becomes 1, and with bit 4
    // set becomes 7. Any value whose low byte is not 0 counts as on.
    cell->mStyle = (value & 0xFF) ? uint8_t(cell->mStyle | bit) : uint8_t(cell->mStyle & ~bit);
    pane->InvalidateCell(row, column);
  }
}

// One body for the numeric cell fields; the member pointer names the field and its type, and the
// value is widened to int32_t. 0 stands for a missing cell, so it cannot be told from a stored 0.
template <class T>
__attribute__((noinline)) int32_t GetCellFieldWork(RuntimeObject* o, int32_t row, int32_t column, T CellEntry::*field) {
  RuntimeListbox* pane = ListPaneOf(o);
  if (!pane || !PaneInRange(pane, kCellAny, row, column) || Host(pane)->ProviderMode()) return 0;
  CellEntry* cell = pane->Rows().FindCell(row, column, false);
  return cell ? int32_t(cell->*field) : 0;
}

// The type, alignment and offset setters ignore a provider's list before any check.
template <class T>
__attribute__((noinline)) void SetCellFieldWork(RuntimeObject* o, int32_t row, int32_t column, T CellEntry::*field,
                                                int32_t value) {
  // The provider test comes before the range test here, the reverse of SetStyleBitWork, so a wrong
  // index on a provider's list is ignored without an exception.
  RuntimeListbox* pane = ListPaneOf(o);
  if (!pane || Host(pane)->ProviderMode() || !PaneInRange(pane, kCellAny, row, column)) return;
  if (CellEntry* cell = pane->Rows().FindCell(row, column, true)) {
    // The cast keeps what the field's own type can hold; a larger value is cut down without
    // notice.
    cell->*field = T(value);
    pane->InvalidateCell(row, column);
  }
}

// Nil covers a missing pane, a provider's list, a missing cell and a cell without a tag.
__attribute__((noinline)) RuntimeObject* GetCellTagWork(RuntimeObject* o, int32_t row, int32_t column) {
  RuntimeListbox* pane = ListPaneOf(o);
  if (!pane || !PaneInRange(pane, kCellAny, row, column) || Host(pane)->ProviderMode()) return nullptr;
  CellEntry* cell = pane->Rows().FindCell(row, column, false);
  RuntimeObject* tag = cell ? cell->mTag : nullptr;
  // The cell keeps its own hold on the tag. This lock is for the caller, who may still be using
  // the object after the cell has been given another.
  if (tag) RuntimeLockObject(tag);
  return tag;
}

__attribute__((noinline)) void SetCellTagWork(RuntimeObject* o, int32_t row, int32_t column, RuntimeObject* tag) {
  RuntimeListbox* pane = ListPaneOf(o);
  // Checks the range first, as the tag getter does, so both raise for the same indexes.
  if (!pane || !PaneInRange(pane, kCellAny, row, column) || Host(pane)->ProviderMode()) return;
  if (CellEntry* cell = pane->Rows().FindCell(row, column, true)) {
    cell->SetTag(tag);
    pane->InvalidateCell(row, column);
  }
}

__attribute__((noinline)) void EditCellWork(RuntimeObject* o, int32_t row, int32_t column) {
  RuntimeListbox* pane = ListPaneOf(o);
  // The column after the last is admitted, as for the borders; there is no
  // cell there to edit, so nothing opens.
  if (!pane || Host(pane)->ProviderMode() || !PaneInRange(pane, kCellToCount, row, column)) return;
  pane->BeginCellEdit(row, column);
}

__attribute__((noinline)) RuntimeObject* ActiveCellWork(RuntimeObject* o) {
  RuntimeListbox* pane = ListPaneOf(o);
  // Nil until the pane has a cell editor.
  if (!pane || !pane->CellEditor()) return nullptr;
  // The cast selects the edit router's Object, the field being edited in, rather than one the
  // listbox itself may declare.
  RuntimeObject* field = static_cast<RuntimeEditRouter*>(pane)->Object();
  if (!field) return nullptr;
  // Reading the property also writes here: the editor may remain between edits, and its visible
  // flag is brought up to date so that the caller can see whether an edit is open.
  AsControl(field)->visible = pane->IsEditing() ? 1 : 0;
  RuntimeLockObject(field);
  return field;
}

// ---- Columns ----

__attribute__((noinline)) int32_t ColumnCountWork(RuntimeObject* o) {
  if (!o) return 0;
  RuntimeListbox* pane = ListPaneOf(o);
  // The stored count is returned as it is, without the limits that StoredColumnCount puts on it.
  return pane ? pane->CommonListbox::ColumnCount() : AsListbox(o)->columnCount;
}

__attribute__((noinline)) void SetColumnCountWork(RuntimeObject* o, int32_t count) {
  if (!o) return;
  // 0 and below give one column, more than 64 (and -1 read as all) give 64.
  if (count < 0) count = kListboxStoredColumns;
  // Negative counts have already become 64 by now, so the lower limit catches just 0: -5 gives 64,
  // 0 gives 1 and 100 gives 64.
  count = std::max(1, std::min(count, kListboxStoredColumns));
  if (RuntimeListbox* pane = ListPaneOf(o)) {
    // With a pane the stored count is left alone, as ColumnCountWork asks the pane.
    Host(pane)->SetColumnCount(count);
    pane->InvalidateCell(-1, -1);
  } else {
    AsListbox(o)->columnCount = count;
  }
}

__attribute__((noinline)) stringStorage* ColumnWidthsWork(RuntimeObject* o) {
  if (!o) return nullptr;
  RuntimeListbox* pane = ListPaneOf(o);
  if (!pane) {
    // The caller receives a reference of its own, just as it does with the string built below;
    // without this its release would take the field's.
    stringStorage::AddReference(AsListbox(o)->columnWidths);
    return AsListbox(o)->columnWidths;
  }
  string out;
  // Joins the live expressions in column order: two columns with "50" and "80" give "50, 80".
  for (int32_t col = 0; col < pane->CommonListbox::ColumnCount(); col++) {
    if (col > 0) out += ", ";
    out += pane->Columns().GetWidthExpression(col);
  }
  return out.ExtractStringStorage();
}

__attribute__((noinline)) void SetColumnWidthsWork(RuntimeObject* o, stringStorage* text) {
  if (!o) return;
  RuntimeListbox* pane = ListPaneOf(o);
  // Without a pane the text is kept whole and is not parsed here.
  if (!pane) return StoreString(&AsListbox(o)->columnWidths, text);
  // Every expression is had before any column changes.
  std::vector<string> expressions;
  // Nil text is split as an empty string. A failed split leaves every column as it was.
  if (!SplitColumnWidths(text ? stringStorage::CString(text) : "", pane->CommonListbox::ColumnCount(), &expressions))
    return;
  // Sets as many columns as the split returned; the layout runs once after the loop instead of
  // after every column.
  for (int32_t col = 0; col < int32_t(expressions.size()); col++) pane->SetWidthExpression(col, expressions[size_t(col)]);
  pane->LayoutColumns();
  pane->InvalidateCell(-1, -1);
}

// A live pane answers for itself; otherwise the answer is headingIndex, the field
// SetSortedColumnWork fills while there is no pane.
__attribute__((noinline)) int32_t SortedColumnWork(RuntimeObject* o) {
  if (!o) return -1;
  RuntimeListbox* pane = ListPaneOf(o);
  return pane ? pane->SortedColumn() : AsListbox(o)->headingIndex;
}

// The sort flag separates the two properties that share this: the heading index presses the
// header, while the sorted column just marks it. Column -1 means none.
__attribute__((noinline)) void SetSortedColumnWork(RuntimeObject* o, int32_t column, bool sort) {
  if (!o || !ColumnInRange(o, kColumnOrNone, column)) return;
  RuntimeListbox* pane = ListPaneOf(o);
  if (!pane) {
    AsListbox(o)->headingIndex = column;
    return;
  }
  // A press runs the application's HeaderPressed, which may close the window.
  if (!pane->LockForCallback()) return;
  // Column -1 has no header to press, so it goes to SetSortedColumn even when a sort is asked for.
  if (sort && column >= 0) pane->PressHeader(column);
  else pane->SetSortedColumn(column);
  // A true result means the pane must not be touched any more, so the repaint depends on it.
  if (!pane->UnlockAfterCallback()) pane->Invalidate(true);
}

// ---- Column objects ----

// The columns an index stands for: -1 is every column of the list.
template <typename Action>
void ForEachColumn(RuntimeListbox* pane, int32_t column, Action action) {
  // With 3 columns, -1 runs over 0, 1 and 2, while 2 runs over 2 alone. The caller must have
  // checked the index, which is used as given.
  const int32_t first = column < 0 ? 0 : column;
  const int32_t last = column < 0 ? pane->CommonListbox::ColumnCount() - 1 : column;
  for (int32_t col = first; col <= last; col++) action(col);
}

// The own copies of a fresh object for index -1: the settings of no column.
void FillAllColumnsCopies(ListColumnObject* c) {
  // A column object holds copies beside its link to the list. The getters read the copies when the
  // list has no pane, and ColumnSetWork reads them directly, so they need values even for an index
  // that names no single column.
  c->userResizable = 0;
  // The order is width, minimum, maximum, the same that the which argument follows throughout the
  // column object methods.
  const char* defaults[kListColumnExpressions] = {"0", "0", "-1"};
  for (int32_t i = 0; i < kListColumnExpressions; i++) {
    stringStorage* text = string(defaults[i]).ExtractStringStorage();
    StoreString(&c->expressions[i], text);
    // The extracted string came with one reference and StoreString added the field's. Releasing
    // the first leaves the field as sole owner; without this the string would leak.
    stringStorage::RemoveReference(text);
  }
  c->actualWidths[0] = c->actualWidths[1] = 0;
  c->actualWidths[2] = -1;
}

void FillColumnCopies(ListColumnObject* c, RuntimeListbox* pane, int32_t col) {
  ColumnLayout& columns = pane->Columns();
  // Taken by reference, so the record has to stay in place until the last line has read it.
  const ColumnRecord& record = columns.Column(col);
  c->userResizable = record.userResizable ? 1 : 0;
  const string expressions[kListColumnExpressions] = {columns.GetWidthExpression(col),
                                                      columns.GetMinWidthExpression(col),
                                                      columns.GetMaxWidthExpression(col)};
  for (int32_t i = 0; i < kListColumnExpressions; i++) {
    stringStorage* text = string(expressions[i]).ExtractStringStorage();
    StoreString(&c->expressions[i], text);
    stringStorage::RemoveReference(text);
  }
  // Same order as the expressions above: width, minimum, maximum.
  c->actualWidths[0] = record.width;
  c->actualWidths[1] = record.minimum;
  c->actualWidths[2] = record.maximum;
}

// Makes a fresh object at every call, so two reads of one column give two objects. Both act on the
// same live column, but their copies are separate.
__attribute__((noinline)) RuntimeObject* ColumnGetWork(RuntimeObject* o, int32_t column) {
  RuntimeListbox* pane = ListPaneOf(o);
  if (!pane || !PaneInRange(pane, kColumnOrAll, 0, column)) return nullptr;
  RuntimeObject* made = RuntimeNewObject(ObjectDefinition::GetRuntimeClass(GetListColumnDefinition()));
  if (!made) return nullptr;
  ListColumnObject* c = AsListColumn(made);
  // The column object keeps its list alive through this lock, and RuntimeListColumnDestructor
  // gives it back. The link is set just after it, so a list that is linked is also locked.
  RuntimeLockObject(o);
  c->listbox = o;
  c->column = column;
  // The index may be one past the last column, up to 63, and is then read from the layout like the
  // others.
  if (column < 0) FillAllColumnsCopies(c);
  else FillColumnCopies(c, pane, column);
  return made;
}

// The width expression and the actual width change the columns' edges; the
// list is laid out and shown again after them.
void RefreshColumnEdges(RuntimeObject* list, RuntimeListbox* pane) {
  // The edges come first, since the header is rebuilt from the columns; the whole list is
  // repainted at the end.
  pane->CommonListbox::ComputeColumnEdges();
  if (AsListbox(list)->hasHeading) pane->RebuildHeader();
  pane->Invalidate(true);
}

// Every value other than 0 and 1 sets the maximum, so callers check it with ValidWhich or loop
// below kListColumnExpressions.
void SetLiveExpression(RuntimeListbox* pane, int32_t col, int32_t which, const string& text) {
  if (which == 0) pane->SetWidthExpression(col, text);
  else if (which == 1) pane->SetMinWidthExpression(col, text);
  else pane->SetMaxWidthExpression(col, text);
}

void SetLiveActual(RuntimeListbox* pane, int32_t col, int32_t which, int32_t pixels) {
  // The width goes through the pane, while the two limits are set on the column layout directly.
  if (which == 0) pane->SetColumnWidthActual(col, pixels);
  else if (which == 1) pane->Columns().SetColumnMinWidthActual(col, pixels);
  else pane->Columns().SetColumnMaxWidthActual(col, pixels);
}

// Assigning nil raises: there are no settings to copy.
__attribute__((noinline)) void ColumnSetWork(RuntimeObject* o, int32_t column, RuntimeObject* value) {
  // The index is checked before the value, so a wrong index with nil raises OutOfBoundsException
  // and not the nil exception. Without a pane neither is raised.
  RuntimeListbox* pane = ListPaneOf(o);
  if (!pane || !PaneInRange(pane, kColumnOrAll, 0, column)) return;
  if (!value) {
    RaiseNilObjectException();
    return;
  }
  // Reads the copies in the value object, not the live column it may belong to. An object taken
  // from one list can thus be assigned to another.
  const ListColumnObject* v = AsListColumn(value);
  ForEachColumn(pane, column, [&](int32_t col) {
    pane->Columns().SetUserResizable(col, v->userResizable != 0);
    // The expressions go in first and the pixel widths after them, so the pixels are the last word
    // on the widths copied.
    for (int32_t i = 0; i < kListColumnExpressions; i++) SetLiveExpression(pane, col, i, Text(v->expressions[i]));
    for (int32_t i = 0; i < kListColumnExpressions; i++) SetLiveActual(pane, col, i, v->actualWidths[i]);
  });
  pane->InvalidateCell(-1, -1);
}

// The list's pane while the object is live, else nil.
RuntimeListbox* LivePaneOf(ListColumnObject* c) { return c->listbox ? ListPaneOf(c->listbox) : nullptr; }

// Guards the index into the copies and keeps unknown values out of the branches that treat
// everything else as the maximum.
bool ValidWhich(int32_t which) { return which >= 0 && which < kListColumnExpressions; }

__attribute__((noinline)) int32_t ColUserResizableWork(RuntimeObject* o) {
  if (!o) return 0;
  ListColumnObject* c = AsListColumn(o);
  RuntimeListbox* pane = LivePaneOf(c);
  if (!pane) return c->userResizable;
  // The index is checked again at every use, because the list may have lost columns since the
  // object was made. An object for column -1 raises here and answers 0, as there is no single
  // value for all columns.
  if (!PaneInRange(pane, kColumnToCount, 0, c->column)) return 0;
  return pane->Columns().Column(c->column).userResizable ? 1 : 0;
}

__attribute__((noinline)) void SetColUserResizableWork(RuntimeObject* o, int32_t value) {
  if (!o) return;
  ListColumnObject* c = AsListColumn(o);
  if (RuntimeListbox* pane = LivePaneOf(c)) {
    // Unlike the getter, this admits -1 and then changes every column. A refused index returns
    // before the copy below is touched.
    if (!PaneInRange(pane, kColumnOrAll, 0, c->column)) return;
    ForEachColumn(pane, c->column, [&](int32_t col) { pane->Columns().SetUserResizable(col, uint8_t(value) != 0); });
  }
  // Written with and without a pane, so the copy follows what was set through this object. A
  // change made through another object does not reach it.
  c->userResizable = uint8_t(value);
}

__attribute__((noinline)) stringStorage* ColExpressionWork(RuntimeObject* o, int32_t which) {
  if (!o || !ValidWhich(which)) return nullptr;
  ListColumnObject* c = AsListColumn(o);
  RuntimeListbox* pane = LivePaneOf(c);
  if (!pane) {
    stringStorage::AddReference(c->expressions[which]);
    return c->expressions[which];
  }
  // As for the resizable flag, an object for all columns has no single expression to give.
  if (!PaneInRange(pane, kColumnToCount, 0, c->column)) return nullptr;
  ColumnLayout& columns = pane->Columns();
  const string text = which == 0   ? columns.GetWidthExpression(c->column)
                      : which == 1 ? columns.GetMinWidthExpression(c->column)
                                   : columns.GetMaxWidthExpression(c->column);
  return string(text).ExtractStringStorage();
}

__attribute__((noinline)) void SetColExpressionWork(RuntimeObject* o, int32_t which, stringStorage* text) {
  if (!o || !ValidWhich(which)) return;
  ListColumnObject* c = AsListColumn(o);
  if (RuntimeListbox* pane = LivePaneOf(c)) {
    if (!PaneInRange(pane, kColumnOrAll, 0, c->column)) return;
    // The same text goes to every column the index stands for.
    ForEachColumn(pane, c->column, [&](int32_t col) { SetLiveExpression(pane, col, which, Text(text)); });
    // The width moves the column edges, so the list is refreshed; the minimum and maximum are set
    // without a refresh here.
    if (which == 0) RefreshColumnEdges(c->listbox, pane);
  }
  StoreString(&c->expressions[which], text);
}

__attribute__((noinline)) int32_t ColActualWork(RuntimeObject* o, int32_t which) {
  if (!o || !ValidWhich(which)) return 0;
  ListColumnObject* c = AsListColumn(o);
  RuntimeListbox* pane = LivePaneOf(c);
  if (!pane) return c->actualWidths[which];
  if (!PaneInRange(pane, kColumnToCount, 0, c->column)) return 0;
  const ColumnRecord& record = pane->Columns().Column(c->column);
  // The live record may differ from the copy, as the copy changes when a value is set through this
  // object and not when the list lays out its columns.
  return which == 0 ? record.width : which == 1 ? record.minimum : record.maximum;
}

__attribute__((noinline)) void SetColActualWork(RuntimeObject* o, int32_t which, int32_t pixels) {
  if (!o || !ValidWhich(which)) return;
  ListColumnObject* c = AsListColumn(o);
  if (RuntimeListbox* pane = LivePaneOf(c)) {
    if (!PaneInRange(pane, kColumnOrAll, 0, c->column)) return;
    ForEachColumn(pane, c->column, [&](int32_t col) { SetLiveActual(pane, col, which, pixels); });
    // Runs once after all columns have been set, and for the width alone.
    if (which == 0) RefreshColumnEdges(c->listbox, pane);
  }
  c->actualWidths[which] = pixels;
}

__attribute__((noinline)) stringStorage* HeadingWork(RuntimeObject* o, int32_t column) {
  RuntimeListbox* pane = ListPaneOf(o);
  // Without a pane the answer is nil before any index check, so nothing is raised.
  if (!pane || !ColumnInRange(o, kColumnOrAll, column)) return nullptr;
  if (column >= 0) return pane->Columns().Heading(column).ExtractStringStorage();
  // All headings, tab-separated, as the setter takes them.
  string out;
  // Headings "Name" and "Size" come out with one tab between them and none at the ends. An empty
  // heading still keeps its place between tabs.
  for (int32_t col = 0; col < pane->CommonListbox::ColumnCount(); col++) {
    if (col > 0) out += "\t";
    out += pane->Columns().Heading(col);
  }
  return out.ExtractStringStorage();
}

__attribute__((noinline)) void SetHeadingWork(RuntimeObject* o, int32_t column, stringStorage* text) {
  RuntimeListbox* pane = ListPaneOf(o);
  if (!pane || !ColumnInRange(o, kColumnOrAll, column)) return;
  // Column -1 is passed on to the pane, which receives the whole text unsplit.
  pane->SetHeading(column, Text(text));
}

__attribute__((noinline)) int32_t ColumnTypeWork(RuntimeObject* o, int32_t column) {
  if (!o || !ColumnInRange(o, kColumnBelow, column)) return 0;
  // The type lives in the object with or without a pane. The check before it keeps the index below
  // the column count and at most 63, within the array.
  return AsListbox(o)->columnTypes[column];
}

__attribute__((noinline)) void SetColumnTypeWork(RuntimeObject* o, int32_t column, int32_t type) {
  if (!o || !ColumnInRange(o, kColumnBelow, column)) return;
  AsListbox(o)->columnTypes[column] = uint8_t(type);
  // The object already holds the new type, so the pane just has to repaint the column.
  if (RuntimeListbox* pane = ListPaneOf(o)) pane->InvalidateCell(-1, column);
}

__attribute__((noinline)) int32_t ColumnAlignmentWork(RuntimeObject* o, int32_t column, bool offset) {
  if (!o || !ColumnInRange(o, kColumnBelow, column)) return 0;
  if (RuntimeListbox* pane = ListPaneOf(o))
    return offset ? Host(pane)->ColumnAlignmentOffset(column) : Host(pane)->ColumnAlignment(column);
  return offset ? AsListbox(o)->columnAlignmentOffsets[column] : AsListbox(o)->columnAlignments[column];
}

// With a pane the value goes to the pane and the stored arrays stay as they are; without one, the
// stored arrays take it.
__attribute__((noinline)) void SetColumnAlignmentWork(RuntimeObject* o, int32_t column, bool offset, int32_t value) {
  if (!o || !ColumnInRange(o, kColumnBelow, column)) return;
  ListboxObject* l = AsListbox(o);
  if (RuntimeListbox* pane = ListPaneOf(o)) {
    // The pane sets alignment and offset together, so the one that was not given is read back and
    // passed again; otherwise setting an offset would reset the alignment.
    const int32_t alignment = offset ? Host(pane)->ColumnAlignment(column) : value;
    const int32_t by = offset ? value : Host(pane)->ColumnAlignmentOffset(column);
    pane->SetColumnAlignment(column, alignment, by);
    return;
  }
  // The stored offset is cut to 16 bits and the alignment to 8: an alignment of 300 would be kept
  // as 44.
  if (offset) l->columnAlignmentOffsets[column] = int16_t(value);
  else l->columnAlignments[column] = uint8_t(value);
}

__attribute__((noinline)) int32_t SortDirectionWork(RuntimeObject* o, int32_t column) {
  RuntimeListbox* pane = ListPaneOf(o);
  if (!pane || !ColumnInRange(o, kColumnToCount, column)) return 0;
  return pane->Columns().SortDirection(column);
}

__attribute__((noinline)) void SetSortDirectionWork(RuntimeObject* o, int32_t column, int32_t direction) {
  RuntimeListbox* pane = ListPaneOf(o);
  if (!pane || !ColumnInRange(o, kColumnOrAll, column)) return;
  if (column >= 0) return pane->SetColumnSortDirection(column, direction, false);
  // Column -1 covers all 64 slots and not just the columns shown, so a column that appears when
  // the count grows has the direction too.
  for (int32_t col = 0; col < kListboxStoredColumns; col++) pane->SetColumnSortDirection(col, direction, false);
}

__attribute__((noinline)) void PressHeaderWork(RuntimeObject* o, int32_t column) {
  RuntimeListbox* pane = ListPaneOf(o);
  // Takes real columns alone: neither -1 nor the index after the last has a header to press.
  if (!pane || !ColumnInRange(o, kColumnBelow, column)) return;
  pane->PressHeader(column);
}

// The debugger names a cell by one integer: the column in the high 8 bits.
int32_t DebugRow(int32_t encoded) { return int32_t(uint32_t(encoded) & 0xFFFFFF); }
// The unsigned cast keeps high columns positive: 0x80000003 is row 3, column 128, where a signed
// shift would give a negative column. Eight bits reach 255, the last column kCellAny admits; the
// row has the other 24.
int32_t DebugColumn(int32_t encoded) { return int32_t(uint32_t(encoded) >> 24); }

}  // namespace

extern "C" {

// Produces the text style entry points under the list prefix, all acting through ListboxStyle.
VQ_TEXT_STYLE_ENTRY_POINTS(list, ListboxStyle)

int32_t listSelectionGetter(RuntimeObject* list, int32_t) { return SelectionWork(list); }
// The unnamed argument is the extra one that the property functions receive. The list's own
// properties ignore it, while the column object's use it as which.
void listSelectionSetter(RuntimeObject* list, int32_t, int32_t row) { SetSelectionWork(list, row); }
stringStorage* listTextGetter(RuntimeObject* list, int32_t) { return TextWork(list); }
void listTextSetter(RuntimeObject* list, int32_t, stringStorage* text) { SetTextWork(list, text); }
int32_t listColumnCountGetter(RuntimeObject* list, int32_t) { return ColumnCountWork(list); }
void listColumnCountSetter(RuntimeObject* list, int32_t, int32_t count) { SetColumnCountWork(list, count); }
stringStorage* listColumnWidthsGetter(RuntimeObject* list, int32_t) { return ColumnWidthsWork(list); }
void listColumnWidthsSetter(RuntimeObject* list, int32_t, stringStorage* text) { SetColumnWidthsWork(list, text); }

void listHierarchicalSetter(RuntimeObject* list, int32_t, int32_t value) {
  if (!list) return;
  AsListbox(list)->hierarchical = uint8_t(value);
  // The pane becomes hierarchical for exactly 1 in the low byte; 2 is stored in the field but
  // passed on as false.
  if (RuntimeListbox* pane = ListPaneOf(list)) pane->SetHierarchical(uint8_t(value) == 1);
}

// Read from the object, with or without a pane; -1 for a nil list.
int32_t listLastIndexGetter(RuntimeObject* list, int32_t) { return list ? AsListbox(list)->lastIndex : -1; }

void listEnableDragSetter(RuntimeObject* list, int32_t, int32_t value) {
  if (!list) return;
  AsListbox(list)->enableDrag = uint8_t(value);
  if (RuntimeListbox* pane = ListPaneOf(list)) pane->Engine().enableDrag = uint8_t(value) != 0;
}

void ListEnableDragReorderSetter(RuntimeObject* list, int32_t, int32_t value) {
  if (!list) return;
  AsListbox(list)->enableDragReorder = uint8_t(value);
  if (RuntimeListbox* pane = ListPaneOf(list)) pane->Engine().enableDragReorder = uint8_t(value) != 0;
}

void listSelectionTypeSetter(RuntimeObject* list, int32_t, int32_t type) {
  if (!list) return;
  AsListbox(list)->selectionType = type;
  // The object keeps the whole number and the engine gets 0 or 1 from its low byte: 2 is stored as
  // 2 and selects as 1.
  if (RuntimeListbox* pane = ListPaneOf(list)) pane->Engine().selectionType = (type & 0xFF) ? 1 : 0;
}

int32_t listSelCountGetter(RuntimeObject* list, int32_t) {
  RuntimeListbox* pane = ListPaneOf(list);
  return pane ? int32_t(pane->Engine().SelectedCount()) : 0;
}

void RuntimeListInitialValueSetter(RuntimeObject* list, int32_t, stringStorage* text) {
  if (!list) return;
  StoreString(&AsListbox(list)->initialValue, text);
  // The string is stored first, then a live pane applies it at once; without a pane it waits in
  // the field.
  if (RuntimeListbox* pane = ListPaneOf(list)) pane->ApplyInitialValue();
}

void listHasHeadingSetter(RuntimeObject* list, int32_t, int32_t value) {
  if (!list) return;
  AsListbox(list)->hasHeading = uint8_t(value);
  if (RuntimeListbox* pane = ListPaneOf(list)) pane->ApplyHasHeading(uint8_t(value) != 0);
}

int32_t listboxUseFocusRingGetter(RuntimeObject* list, int32_t) { return list ? AsListbox(list)->useFocusRing : 0; }
void listboxUseFocusRingSetter(RuntimeObject* list, int32_t, int32_t value) {
  if (!list) return;
  AsListbox(list)->useFocusRing = uint8_t(value);
  if (RuntimeListbox* pane = ListPaneOf(list)) {
    pane->Engine().useFocusRing = uint8_t(value) != 0;
    pane->Invalidate(false);
  }
}

int32_t listSortedColumnGetter(RuntimeObject* list, int32_t) { return SortedColumnWork(list); }
// Setting this on a live list presses the header, so it can run application code; the sorted
// column setter below marks the column without a press.
void listHeadingIndexSetter(RuntimeObject* list, int32_t, int32_t column) { SetSortedColumnWork(list, column, true); }
void listSortedColumnSetter(RuntimeObject* list, int32_t, int32_t column) {
  SetSortedColumnWork(list, column, false);
}

int32_t listScrollPositionGetter(RuntimeObject* list, int32_t) {
  if (!list) return 0;
  RuntimeListbox* pane = ListPaneOf(list);
  // Once there is a pane the engine's row is the true one; the stored field is not updated as the
  // user scrolls.
  return pane ? pane->Engine().ScrollRow() : AsListbox(list)->scrollPosition;
}
void listScrollPositionSetter(RuntimeObject* list, int32_t, int32_t row) { ScrollPositionWork(list, row); }

int32_t listScrollPositionXGetter(RuntimeObject* list, int32_t) {
  if (!list) return 0;
  RuntimeListbox* pane = ListPaneOf(list);
  return pane ? pane->Columns().HorizontalOffset() : AsListbox(list)->scrollPositionX;
}
void listScrollPositionXSetter(RuntimeObject* list, int32_t, int32_t x) {
  if (!list) return;
  if (RuntimeListbox* pane = ListPaneOf(list)) pane->ScrollHorizontallyTo(x);
  else AsListbox(list)->scrollPositionX = x;
}

void listHScrollBarSetter(RuntimeObject* list, int32_t, int32_t value) { ScrollBarWork(list, value, true); }
void listVScrollBarSetter(RuntimeObject* list, int32_t, int32_t value) { ScrollBarWork(list, value, false); }

void listHGridLinesSetter(RuntimeObject* list, int32_t, int32_t kind) {
  if (!list) return;
  AsListbox(list)->gridLinesHorizontal = kind;
  // The pane takes both kinds in one call, so the other direction is passed from its stored field
  // to keep it unchanged.
  if (RuntimeListbox* pane = ListPaneOf(list)) pane->SetGridLines(kind, AsListbox(list)->gridLinesVertical);
}
void listVGridLinesSetter(RuntimeObject* list, int32_t, int32_t kind) {
  if (!list) return;
  AsListbox(list)->gridLinesVertical = kind;
  if (RuntimeListbox* pane = ListPaneOf(list)) pane->SetGridLines(AsListbox(list)->gridLinesHorizontal, kind);
}
void listDefaultRowHeightSetter(RuntimeObject* list, int32_t, int32_t height) {
  if (!list) return;
  AsListbox(list)->defaultRowHeight = height;
  if (RuntimeListbox* pane = ListPaneOf(list)) {
    // The remembered height has to go before the repaint, or the rows would still be drawn with
    // the old one.
    pane->ForgetRowHeight();
    pane->InvalidateCell(-1, -1);
  }
}

RuntimeObject* listActiveCellGetter(RuntimeObject* list, int32_t) { return ActiveCellWork(list); }
void listRequiresSelectionSetter(RuntimeObject* list, int32_t, int32_t value) { RequiresSelectionWork(list, value); }

void listAutoHideScrollbarSetter(RuntimeObject* list, int32_t, int32_t value) {
  if (!list) return;
  AsListbox(list)->autoHideScrollbars = uint8_t(value);
  if (RuntimeListbox* pane = ListPaneOf(list)) {
    pane->SetAutoHideScrollbars(uint8_t(value) != 0);
    // The bars are brought up to date after the switch is set, as in the two setters that follow.
    pane->UpdateScrollBars();
  }
}
void listScrollbarWidthSetter(RuntimeObject* list, int32_t, int32_t width) {
  if (!list) return;
  AsListbox(list)->scrollWidth = width;
  if (RuntimeListbox* pane = ListPaneOf(list)) {
    pane->SetScrollbarWidth(width);
    pane->UpdateScrollBars();
  }
}
void listScrollbarOffsetSetter(RuntimeObject* list, int32_t, int32_t offset) {
  if (!list) return;
  AsListbox(list)->scrollOffset = offset;
  if (RuntimeListbox* pane = ListPaneOf(list)) {
    pane->SetScrollbarOffset(offset);
    pane->UpdateScrollBars();
  }
}

stringStorage* RuntimeGetRow(RuntimeObject* list, int32_t row) { return GetRowWork(list, row); }
void RuntimeSetRow(RuntimeObject* list, int32_t row, stringStorage* text) { SetRowWork(list, row, text); }
void RuntimeListResort(RuntimeObject* list) { ResortWork(list); }
RuntimeObject* listGetRowPicture(RuntimeObject* list, int32_t row) { return GetRowPictureWork(list, row); }

// The last argument is the bit in the cell's style: 1 for bold, 2 for italic and 4 for underline.
int32_t listGetCellBold(RuntimeObject* list, int32_t row, int32_t column) { return GetStyleBitWork(list, row, column, 1); }
int32_t listGetCellItalic(RuntimeObject* list, int32_t row, int32_t column) {
  return GetStyleBitWork(list, row, column, 2);
}
int32_t listGetCellUnderline(RuntimeObject* list, int32_t row, int32_t column) {
  return GetStyleBitWork(list, row, column, 4);
}
void listSetCellBold(RuntimeObject* list, int32_t row, int32_t column, int32_t v) {
  SetStyleBitWork(list, row, column, 1, v);
}
void listSetCellItalic(RuntimeObject* list, int32_t row, int32_t column, int32_t v) {
  SetStyleBitWork(list, row, column, 2, v);
}
void listSetCellUnderline(RuntimeObject* list, int32_t row, int32_t column, int32_t v) {
  SetStyleBitWork(list, row, column, 4, v);
}
int32_t listCellTypeGetter(RuntimeObject* list, int32_t row, int32_t column) {
  return GetCellFieldWork(list, row, column, &CellEntry::mType);
}
int32_t listCellAlignmentGetter(RuntimeObject* list, int32_t row, int32_t column) {
  return GetCellFieldWork(list, row, column, &CellEntry::mAlignment);
}
void listCellAlignmentSetter(RuntimeObject* list, int32_t row, int32_t column, int32_t v) {
  SetCellFieldWork(list, row, column, &CellEntry::mAlignment, v);
}
int32_t listCellAlignmentOffsetGetter(RuntimeObject* list, int32_t row, int32_t column) {
  return GetCellFieldWork(list, row, column, &CellEntry::mAlignmentOffset);
}
void listCellAlignmentOffsetSetter(RuntimeObject* list, int32_t row, int32_t column, int32_t v) {
  SetCellFieldWork(list, row, column, &CellEntry::mAlignmentOffset, v);
}
RuntimeObject* listGetCellTag(RuntimeObject* list, int32_t row, int32_t column) {
  return GetCellTagWork(list, row, column);
}
void listSetCellTag(RuntimeObject* list, int32_t row, int32_t column, RuntimeObject* tag) {
  SetCellTagWork(list, row, column, tag);
}
void listEditCell(RuntimeObject* list, int32_t row, int32_t column) { EditCellWork(list, row, column); }
int32_t listRowFromXY(RuntimeObject* list, int32_t x, int32_t y) { return HitWork(list, x, y, false); }
int32_t listColFromXY(RuntimeObject* list, int32_t x, int32_t y) { return HitWork(list, x, y, true); }
stringStorage* DebuggerCellTextGetter(RuntimeObject* list, int32_t encoded) {
  // Uses the ordinary cell getter, so the debugger is bound by the same index checks as the
  // application.
  return listGetCell(list, DebugRow(encoded), DebugColumn(encoded));
}
RuntimeObject* DebuggerCellTagGetter(RuntimeObject* list, int32_t encoded) {
  return GetCellTagWork(list, DebugRow(encoded), DebugColumn(encoded));
}

stringStorage* listGetHeading(RuntimeObject* list, int32_t column) { return HeadingWork(list, column); }
void listSetHeading(RuntimeObject* list, int32_t column, stringStorage* text) { SetHeadingWork(list, column, text); }
int32_t listColumnTypeGetter(RuntimeObject* list, int32_t column) { return ColumnTypeWork(list, column); }
void listColumnTypeSetter(RuntimeObject* list, int32_t column, int32_t type) { SetColumnTypeWork(list, column, type); }
int32_t listColumnAlignmentGetter(RuntimeObject* list, int32_t column) {
  return ColumnAlignmentWork(list, column, false);
}
void listColumnAlignmentSetter(RuntimeObject* list, int32_t column, int32_t v) {
  SetColumnAlignmentWork(list, column, false, v);
}
int32_t listColumnAlignmentOffsetGetter(RuntimeObject* list, int32_t column) {
  return ColumnAlignmentWork(list, column, true);
}
void listColumnAlignmentOffsetSetter(RuntimeObject* list, int32_t column, int32_t v) {
  SetColumnAlignmentWork(list, column, true, v);
}
int32_t listColumnSortDirectionGetter(RuntimeObject* list, int32_t column) { return SortDirectionWork(list, column); }
void listColumnSortDirectionSetter(RuntimeObject* list, int32_t column, int32_t direction) {
  SetSortDirectionWork(list, column, direction);
}
// Found by name only: the header's height, 0 while the list shows none.
int32_t listGetHeadingHeight(RuntimeObject* list, int32_t) {
  RuntimeListbox* pane = ListPaneOf(list);
  // The conditional covers the whole test, so a list with no pane answers 0 as well.
  return pane && pane->CommonListbox::HasHeading() ? pane->HeaderHeight() : 0;
}
void listColumnPressHeader(RuntimeObject* list, int32_t column) { PressHeaderWork(list, column); }

stringStorage* ListboxDataSourceGetter(RuntimeObject* list, int32_t) {
  if (!list) return nullptr;
  // The caller gets its own reference, separate from the one the field holds.
  stringStorage::AddReference(AsListbox(list)->dataSource);
  return AsListbox(list)->dataSource;
}
void ListboxDataSourceSetter(RuntimeObject* list, int32_t, stringStorage* source) {
  if (!list) return;
  StoreString(&AsListbox(list)->dataSource, source);
  if (RuntimeListbox* pane = ListPaneOf(list)) {
    // The old binding is undone while the pane still holds the old source name, and the new one is
    // made after the name has changed. Swapping the steps would unbind under the wrong name.
    pane->Unbind();
    pane->mDataSource = string(source);
    pane->Bind();
  }
}
// Unbinds before it binds, so that each change leaves one registration.
void ListboxDataFieldSetter(RuntimeObject* list, int32_t, stringStorage* field) {
  if (!list) return;
  StoreString(&AsListbox(list)->dataField, field);
  if (RuntimeListbox* pane = ListPaneOf(list)) {
    pane->Unbind();
    pane->Bind();
  }
}

// The provider's own notifications: its rows moved under the list.
void listListDataInsertedRow(RuntimeObject* list, int32_t row) {
  RuntimeListbox* pane = ListPaneOf(list);
  if (!pane || !Host(pane)->ProviderMode()) return;
  // The row is brought into the list instead of raising: with 5 rows, 9 becomes 5 and appends, and
  // -1 becomes 0.
  pane->InsertRows(std::max(0, std::min(row, pane->Engine().RowCount())), 1);
  pane->InvalidateCell(-1, -1);
}
void listListDataRemovedRow(RuntimeObject* list, int32_t row) {
  RuntimeListbox* pane = ListPaneOf(list);
  // A row outside the list is ignored here and not moved to the nearest one, since that would
  // remove a row the provider still has.
  if (!pane || !Host(pane)->ProviderMode() || row < 0 || row >= pane->Engine().RowCount()) return;
  pane->RemoveRows(row, 1);
  pane->InvalidateCell(-1, -1);
}
void listListDataReload(RuntimeObject* list) {
  RuntimeListbox* pane = ListPaneOf(list);
  if (!pane || !Host(pane)->ProviderMode()) return;
  // Emptied first, so that the provider's present count is inserted from row 0 and not added to
  // the old rows.
  pane->Engine().ResetRowCount(0);
  pane->InsertRows(0, Host(pane)->ProviderRowCount());
  pane->InvalidateCell(-1, -1);
}

RuntimeObject* listColumnGetter(RuntimeObject* list, int32_t column) { return ColumnGetWork(list, column); }
void listColumnSetter(RuntimeObject* list, int32_t column, RuntimeObject* value) { ColumnSetWork(list, column, value); }

void RuntimeListColumnConstructor(RuntimeObject* column) {
  // The destructor unlocks whatever list it finds here, so the link must be nil until
  // ColumnGetWork has locked one.
  if (column) AsListColumn(column)->listbox = nullptr;
}
void RuntimeListColumnDestructor(RuntimeObject* column) {
  if (!column) return;
  ListColumnObject* c = AsListColumn(column);
  for (stringStorage*& s : c->expressions) {
    stringStorage::RemoveReference(s);
    s = nullptr;
  }
  RuntimeObject* list = c->listbox;
  // Cleared before the unlock, which may release the last hold on the list; nothing can then reach
  // it through this object.
  c->listbox = nullptr;
  if (list) RuntimeUnlockObject(list);
}
int32_t listColUserResizableGetter(RuntimeObject* column, int32_t) { return ColUserResizableWork(column); }
void listColUserResizableSetter(RuntimeObject* column, int32_t, int32_t value) {
  SetColUserResizableWork(column, value);
}
// Here which comes in the property's extra argument: 0 is the width, 1 the minimum and 2 the
// maximum. Other values give nil.
stringStorage* listColWidthExpressionGetter(RuntimeObject* column, int32_t which) {
  return ColExpressionWork(column, which);
}
void listColWidthExpressionSetter(RuntimeObject* column, int32_t which, stringStorage* text) {
  SetColExpressionWork(column, which, text);
}
int32_t listColWidthActualGetter(RuntimeObject* column, int32_t which) { return ColActualWork(column, which); }
void listColWidthActualSetter(RuntimeObject* column, int32_t which, int32_t pixels) {
  SetColActualWork(column, which, pixels);
}

}  // extern "C"
