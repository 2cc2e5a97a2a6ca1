// The Listbox entry points that reach the rows and cells of the pane: adding
// and removing rows, folders and their expansion, cell texts, checks, types,
// borders and row pictures, the selection and its receivers. Without a
// pane they do nothing and read defaults.
#include "controls/listbox/RuntimeListbox.h"
#include "runtime/binding/BindingInterfaces.h"
#include "runtime/binding/InterfaceMethods.h"
#include "runtime/exceptions/RuntimeExceptions.h"

namespace {

// Each exported function at the bottom forwards to one shared helper and fixes what sets it apart:
// a folder flag, a side number, or a pointer to the cell byte it works on. The helper turns the
// language object into its pane, leaves when there is none, usually checks the row or cell, and
// then acts on the pane, on Engine() for selection and counts, or on Rows() for cells, borders,
// pictures and expansion. Where a failed check raises an out-of-bounds exception, the helper also
// returns at once, so the pane never sees that index. The one field written here in the object
// itself is lastIndex.
RuntimeListbox* PaneOf(RuntimeObject* o) { return ListboxPaneOf(o); }

// The pane must not be null. Valid rows run from 0 to RowCount() - 1: with three rows, 2 passes
// while -1 and 3 fail, and in an empty list no row passes.
bool IsRow(RuntimeListbox* pane, int32_t row) { return row >= 0 && row < pane->Engine().RowCount(); }

// Rows of the list, and cells in columns 0 to 255; false (raised) otherwise.
bool CheckCell(RuntimeListbox* pane, int32_t row, int32_t column, int32_t lastColumn) {
  // lastColumn is inclusive: a limit of 255 accepts column 255 and refuses 256. The row is tested
  // first, so an empty list refuses every cell.
  if (IsRow(pane, row) && column >= 0 && column <= lastColumn) return true;
  RaiseOutOfBoundsException();
  return false;
}

__attribute__((noinline)) void AddRowWork(RuntimeObject* o, stringStorage* text, bool folder) {
  if (RuntimeListbox* pane = PaneOf(o)) {
    const int32_t row = pane->AddRow(string(text), folder);
    // A negative answer means no row to record, so lastIndex keeps the number of the earlier
    // addition.
    if (row >= 0) AsListbox(o)->lastIndex = row;
  }
}

__attribute__((noinline)) void InsertRowWork(RuntimeObject* o, int32_t row, stringStorage* text, int32_t indent,
                                             bool folder) {
  if (RuntimeListbox* pane = PaneOf(o)) {
    // The requested row goes on without a range check here. The index that InsertRow answers, not
    // the one asked for, is what lastIndex records.
    const int32_t at = pane->InsertRow(row, string(text), indent, folder);
    if (at >= 0) AsListbox(o)->lastIndex = at;
  }
}

__attribute__((noinline)) void RemoveRowWork(RuntimeObject* o, int32_t row) {
  RuntimeListbox* pane = PaneOf(o);
  if (!pane) return;
  // The exception is raised and the function left in one statement; without the return, RemoveRow
  // would still run with the bad row.
  if (!IsRow(pane, row)) return RaiseOutOfBoundsException();
  pane->RemoveRow(row);
}

__attribute__((noinline)) void EmptyWork(RuntimeObject* o) {
  if (RuntimeListbox* pane = PaneOf(o)) pane->RemoveAllRows();
}

__attribute__((noinline)) stringStorage* GetCellWork(RuntimeObject* o, int32_t row, int32_t column) {
  RuntimeListbox* pane = PaneOf(o);
  if (!pane) return nullptr;
  // The string is a temporary that ends with this statement, so its storage is taken out of it
  // before being returned.
  return pane->GetCellText(false, row, column).ExtractStringStorage();
}

__attribute__((noinline)) void SetCellWork(RuntimeObject* o, int32_t row, int32_t column, stringStorage* text) {
  if (RuntimeListbox* pane = PaneOf(o)) pane->SetCellText(row, column, string(text), false);
}

__attribute__((noinline)) int32_t GetExpandedWork(RuntimeObject* o, int32_t row) {
  RuntimeListbox* pane = PaneOf(o);
  if (!pane) return 0;
  if (!IsRow(pane, row)) {
    RaiseOutOfBoundsException();
    return 0;
  }
  // A collapsed row, a missing pane and a bad row all answer 0; only the bad row also raises.
  return pane->Rows().IsRowExpanded(row) ? 1 : 0;
}

__attribute__((noinline)) void SetExpandedWork(RuntimeObject* o, int32_t row, int32_t value) {
  RuntimeListbox* pane = PaneOf(o);
  if (!pane) return;
  if (!IsRow(pane, row)) return RaiseOutOfBoundsException();
  // Only the low byte carries the Boolean, so 0x101 expands the row while 0x100 collapses it.
  if (value & 0xFF) pane->ExpandRow(row);
  else pane->CollapseRow(row);
}

__attribute__((noinline)) int32_t GetBorderWork(RuntimeObject* o, int32_t side, int32_t row, int32_t column) {
  // -1, never a border kind, answers without a pane and for a bad index.
  RuntimeListbox* pane = PaneOf(o);
  // The null test must stay first: the column count is read through the pane. The qualified call
  // binds to CommonListbox's own ColumnCount, even where a derived class overrides it.
  if (!pane || !CheckCell(pane, row, column, pane->CommonListbox::ColumnCount())) return -1;
  return pane->Rows().GetCellBorder(side, row, column, false);
}

__attribute__((noinline)) void SetBorderWork(RuntimeObject* o, int32_t side, int32_t row, int32_t column,
                                             int32_t kind) {
  RuntimeListbox* pane = PaneOf(o);
  if (!pane || !CheckCell(pane, row, column, pane->CommonListbox::ColumnCount())) return;
  pane->Rows().SetCellBorder(side, row, column, kind);
}

__attribute__((noinline)) void SetRowPictureWork(RuntimeObject* o, int32_t row, RuntimeObject* picture) {
  RuntimeListbox* pane = PaneOf(o);
  if (!pane) return;
  if (!IsRow(pane, row)) return RaiseOutOfBoundsException();
  pane->Rows().SetRowPicture(row, picture);
}

// A cell's byte property, set in the cell (made when missing) and redrawn.
__attribute__((noinline)) void SetCellByteWork(RuntimeObject* o, int32_t row, int32_t column, uint8_t value,
                                               uint8_t CellEntry::*field) {
  RuntimeListbox* pane = PaneOf(o);
  // Columns up to 255 are accepted whatever the list's current column count, so a cell can be
  // given a property before its column is shown.
  if (!pane || !CheckCell(pane, row, column, 255)) return;
  // FindCell is asked to create the cell, yet its result is still tested; on null nothing is
  // stored and nothing redrawn.
  if (CellEntry* cell = pane->Rows().FindCell(row, column, true)) {
    // The byte is stored before the cell is invalidated, so the repaint finds the new value.
    cell->*field = value;
    pane->InvalidateCell(row, column);
  }
}

__attribute__((noinline)) int32_t GetCellByteWork(RuntimeObject* o, int32_t row, int32_t column,
                                                  uint8_t CellEntry::*field) {
  RuntimeListbox* pane = PaneOf(o);
  if (!pane || !CheckCell(pane, row, column, 255)) return 0;
  // Reading passes false so that a query adds no cell. A missing cell then reads 0, the same as
  // one whose byte is 0.
  CellEntry* cell = pane->Rows().FindCell(row, column, false);
  return cell ? cell->*field : 0;
}

__attribute__((noinline)) int32_t GetSelectedWork(RuntimeObject* o, int32_t row) {
  RuntimeListbox* pane = PaneOf(o);
  // The conditional covers the whole "and" expression, so a missing pane gives 0. The row goes to
  // the engine without a check here, and nothing is raised.
  return pane && pane->Engine().IsRowSelected(row) ? 1 : 0;
}

__attribute__((noinline)) void SetSelectedWork(RuntimeObject* o, int32_t row, int32_t value) {
  RuntimeListbox* pane = PaneOf(o);
  // A row outside the list is ignored silently here, whereas removing or expanding such a row
  // raises.
  if (!pane || !IsRow(pane, row)) return;
  // Selection changes can call out to application code, which may close the pane, so it is locked
  // first. A refused lock returns without unlocking; each lock obtained is released at the end.
  if (!pane->LockForCallback()) return;
  // With selectionType 0 a request to select goes through SelectOnlyRow. Clearing a row, under any
  // type, takes the other branch; a value of 0x100 counts as clearing because its low byte is 0.
  if (pane->Engine().selectionType == 0 && (value & 0xFF)) pane->Engine().SelectOnlyRow(row, false);
  else pane->Engine().SetRowSelected(row, (value & 0xFF) != 0);
  pane->UnlockAfterCallback();
}

__attribute__((noinline)) int32_t CountWork(RuntimeObject* o) {
  RuntimeListbox* pane = PaneOf(o);
  // A list without a pane is indistinguishable from an empty one here.
  return pane ? pane->Engine().RowCount() : 0;
}

__attribute__((noinline)) void InvalidateCellWork(RuntimeObject* o, int32_t row, int32_t column) {
  if (RuntimeListbox* pane = PaneOf(o)) pane->InvalidateCell(row, column);
}

__attribute__((noinline)) void AddReceiverWork(RuntimeObject* o, RuntimeObject* receiver, bool add) {
  RuntimeListbox* pane = PaneOf(o);
  if (!pane) return;
  if (add) pane->AddSelectionReceiver(receiver);
  else pane->RemoveSelectionReceiver(receiver);
}

}  // namespace

extern "C" {

void RuntimeListAddRow(RuntimeObject* list, stringStorage* text) { AddRowWork(list, text, false); }
void RuntimeListAddParent(RuntimeObject* list, stringStorage* text) { AddRowWork(list, text, true); }
void RuntimeListInsertRow(RuntimeObject* list, int32_t row, stringStorage* text, int32_t indent) {
  InsertRowWork(list, row, text, indent, false);
}
void RuntimeListInsertParent(RuntimeObject* list, int32_t row, stringStorage* text, int32_t indent) {
  InsertRowWork(list, row, text, indent, true);
}
void RuntimeRemoveRow(RuntimeObject* list, int32_t row) { RemoveRowWork(list, row); }
void RuntimeListEmpty(RuntimeObject* list) { EmptyWork(list); }
stringStorage* listGetCell(RuntimeObject* list, int32_t row, int32_t column) { return GetCellWork(list, row, column); }
void listSetCell(RuntimeObject* list, int32_t row, int32_t column, stringStorage* text) {
  SetCellWork(list, row, column, text);
}
int32_t listGetExpanded(RuntimeObject* list, int32_t row) { return GetExpandedWork(list, row); }
void listSetExpanded(RuntimeObject* list, int32_t row, int32_t value) { SetExpandedWork(list, row, value); }
int32_t listGetCellBorderTop(RuntimeObject* list, int32_t row, int32_t column) {
  return GetBorderWork(list, kSideTop, row, column);
}
int32_t listGetCellBorderLeft(RuntimeObject* list, int32_t row, int32_t column) {
  return GetBorderWork(list, kSideLeft, row, column);
}
int32_t listGetCellBorderBottom(RuntimeObject* list, int32_t row, int32_t column) {
  return GetBorderWork(list, kSideBottom, row, column);
}
int32_t listGetCellBorderRight(RuntimeObject* list, int32_t row, int32_t column) {
  return GetBorderWork(list, kSideRight, row, column);
}
void listSetCellBorderTop(RuntimeObject* list, int32_t row, int32_t column, int32_t kind) {
  SetBorderWork(list, kSideTop, row, column, kind);
}
void listSetCellBorderLeft(RuntimeObject* list, int32_t row, int32_t column, int32_t kind) {
  SetBorderWork(list, kSideLeft, row, column, kind);
}
void listSetCellBorderBottom(RuntimeObject* list, int32_t row, int32_t column, int32_t kind) {
  SetBorderWork(list, kSideBottom, row, column, kind);
}
void listSetCellBorderRight(RuntimeObject* list, int32_t row, int32_t column, int32_t kind) {
  SetBorderWork(list, kSideRight, row, column, kind);
}
void listSetRowPicture(RuntimeObject* list, int32_t row, RuntimeObject* picture) {
  SetRowPictureWork(list, row, picture);
}
int32_t listCellCheckGetter(RuntimeObject* list, int32_t row, int32_t column) {
  return GetCellByteWork(list, row, column, &CellEntry::mChecked);
}
void listCellCheckSetter(RuntimeObject* list, int32_t row, int32_t column, int32_t value) {
  // Any nonzero low byte is stored as 1, so 2 reads back as 1, while 0x100 stores 0.
  SetCellByteWork(list, row, column, (value & 0xFF) ? 1 : 0, &CellEntry::mChecked);
}
void listCellTypeSetter(RuntimeObject* list, int32_t row, int32_t column, int32_t type) {
  // The cast keeps the low eight bits: 258 is stored as 2, which is kTypeCheckbox.
  SetCellByteWork(list, row, column, uint8_t(type), &CellEntry::mType);
}
int32_t listGetSelected(RuntimeObject* list, int32_t row) { return GetSelectedWork(list, row); }
void listSetSelected(RuntimeObject* list, int32_t row, int32_t value) { SetSelectedWork(list, row, value); }
// The unnamed integer is ignored; it fills the index position that the property accessors share.
int32_t listCountGetter(RuntimeObject* list, int32_t) { return CountWork(list); }
void listInvalidateCell(RuntimeObject* list, int32_t row, int32_t column) { InvalidateCellWork(list, row, column); }
void listAddLSNR(RuntimeObject* list, RuntimeObject* receiver) { AddReceiverWork(list, receiver, true); }
void listRemoveLSNR(RuntimeObject* list, RuntimeObject* receiver) { AddReceiverWork(list, receiver, false); }

}  // extern "C"
