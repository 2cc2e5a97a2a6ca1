// The PopupMenu and ComboBox entry points: the making of the pane from the
// stored rows, index and style, the destructor, rows, selection, text and the
// entry's selection, and the text style. Row numbers are checked here; the
// pane trusts them.
#include "controls/TextStyleAccessors.h"
#include "controls/popups/PopupMenuObject.h"
#include "controls/popups/PopupMenuPane.h"
#include "controls/popups/PopupPendingRows.h"
#include "runtime/arrays/RuntimeArray.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/objects/GenericAccessors.h"

namespace {

// Gives null both for a null object and for one whose pane is not made yet, so a single test
// covers both. Methods that must tell the two apart, such as AddRowWork and SetSelectionWork, test
// the object first.
ComboBox* PaneOf(RuntimeObject* o) { return o ? AsPopupMenu(o)->comboPane : nullptr; }

// Takes the reference to the new string before dropping the old one, so storing a string over
// itself cannot free it in between. Passing null empties the field.
void StoreString(stringStorage** field, stringStorage* value) {
  stringStorage::AddReference(value);
  stringStorage::RemoveReference(*field);
  *field = value;
}

// Raises OutOfBoundsException for a row outside 0 to limit - 1.
bool RowOutOfRange(int32_t row, int32_t limit) {
  if (row >= 0 && row < limit) return false;
  // The true result makes the caller leave before it touches the pane, so nothing here depends on
  // the raise call not returning.
  RaiseOutOfBoundsException();
  return true;
}

// The hooks that the text style macro near the end of the file works through. ApplyToPane uses the
// pane without a null test, so HasPane must have answered true first.
struct PopupTextStyle {
  static ControlTextStyleBlock* Block(RuntimeObject* o) { return &AsPopupMenu(o)->style; }
  static bool HasPane(RuntimeObject* o) { return PaneOf(o) != nullptr; }
  static void ApplyToPane(RuntimeObject* o, const TextStyle& style) {
    ComboBox* pane = PaneOf(o);
    pane->Style() = style;
    pane->TextStyleChanged();
  }
};

// Turns the stored state into a live pane. The order matters: the pane is made and recorded, then
// the rows go in, then the selection, which can only name a row that is already there, and last
// the data source is bound.
__attribute__((noinline)) void CreatePaneWork(RuntimeObject* o) {
  if (!o) return;
  PopupMenuObject* p = AsPopupMenu(o);
  ControlObject* c = &p->control;
  SubPane* window = static_cast<SubPane*>(c->nativeWindow);
  // Without a window nothing is taken from the object, so its stored rows and index stay as they
  // are.
  if (!window) return;
  const bool editable = IsComboBoxObject(o);
  PopupMenu* pane = new PopupMenu(o, GetControlTextStyle(&p->style), window, c->tabPanelIndex,
                                  VQ::Point{c->bounds.top, c->bounds.left},
                                  VQ::Point{c->bounds.bottom, c->bounds.right}, editable);
  p->comboPane = pane;
  c->pane = pane;
  // The pane is put under the parent control's pane only if that one exists by now; otherwise it
  // stays directly in the window.
  if (c->initialParent && AsControl(c->initialParent)->pane) pane->SetParent(AsControl(c->initialParent)->pane);
  // The rows must be taken before the next line clears initialValue, which is one of the two
  // sources they are read from.
  std::vector<string> rows = TakePopupRows(p->initialValue, o);
  StoreString(&p->initialValue, nullptr);
  if (!rows.empty()) {
    if (editable) {
      for (const string& row : rows) pane->AddRow(row, nullptr);
    } else {
      pane->AddRows(rows);
    }
  }
  // Applied after the rows, since the newer widgets ignore an index at or past the row count: a
  // stored 2 needs at least three rows. Passing false keeps this first selection from raising
  // Change.
  if (p->storedListIndex != -1) pane->SetListIndex(p->storedListIndex, false);
  pane->mDataSource = string(p->dataSource);
  pane->mDataControl = nullptr;
  pane->Bind();
}

// Cuts the link to the pane first, then drops what was kept for this object elsewhere, then its
// own references. The pane is not deleted here; it only loses its object.
__attribute__((noinline)) void DestructorWork(RuntimeObject* o) {
  if (!o) return;
  PopupMenuObject* p = AsPopupMenu(o);
  if (p->comboPane) {
    p->comboPane->ClearObject();
    p->comboPane = nullptr;
  }
  ForgetPopupRows(o);
  ForgetPopupRowTagProviders(o);
  ClearNotificationReceivers(&p->dataReceivers);
  RuntimeUnlockObject(p->listProvider);
  p->listProvider = nullptr;
  // Storing null through StoreString both releases each string and leaves its field null.
  for (stringStorage** s : {&p->style.fontName, &p->initialValue, &p->dataSource, &p->dataField}) StoreString(s, nullptr);
}

// With a pane the row goes straight in. Before that it is remembered with initialValue, and
// CreatePaneWork collects it.
__attribute__((noinline)) void AddRowWork(RuntimeObject* o, stringStorage* text) {
  if (!o) return;
  if (ComboBox* pane = PaneOf(o)) {
    pane->AddRow(string(text), nullptr);
    return;
  }
  RememberPopupRow(&AsPopupMenu(o)->initialValue, o, string(text));
}

// Works on a live pane only; without one the call does nothing and no rows are remembered.
__attribute__((noinline)) void AddRowsWork(RuntimeObject* o, RuntimeArray* items) {
  ComboBox* pane = PaneOf(o);
  if (!pane || !items) return;
  // The upper bound is the last index, not the count: an array of three gives 2, hence the + 1 in
  // the reserve and the <= in the loop. An empty array gives -1 and leaves here.
  const int32_t last = RuntimeUBound(items);
  if (last < 0) return;
  std::vector<string> rows;
  rows.reserve(size_t(last) + 1);
  for (int32_t i = 0; i <= last; ++i) rows.push_back(string::Adopt(RuntimeDirectReadStringArray(items, i)));
  // Handing over all rows in one call lets the older GtkCombo rebuild its list once instead of
  // once for each row.
  pane->AddRows(rows);
}

__attribute__((noinline)) void InsertRowWork(RuntimeObject* o, int32_t row, stringStorage* text) {
  ComboBox* pane = PaneOf(o);
  // The limit is one more than the row count because inserting at the end is allowed: with three
  // rows, 0 to 3 pass and 4 raises. With no pane the range is not checked, so nothing is raised.
  if (!pane || RowOutOfRange(row, pane->GetRowCount() + 1)) return;
  pane->InsertRow(row, string(text), nullptr);
}

__attribute__((noinline)) void RemoveRowWork(RuntimeObject* o, int32_t row) {
  ComboBox* pane = PaneOf(o);
  if (!pane || RowOutOfRange(row, pane->GetRowCount())) return;
  pane->RemoveRow(row);
}

// Returns null both without a pane and after a range error; otherwise the caller receives the
// string storage taken out of the temporary.
__attribute__((noinline)) stringStorage* GetRowWork(RuntimeObject* o, int32_t row) {
  ComboBox* pane = PaneOf(o);
  if (!pane || RowOutOfRange(row, pane->GetRowCount())) return nullptr;
  return pane->GetRowText(row).ExtractStringStorage();
}

// The index is not range checked here. On a live pane the change is reported through Change;
// before that it is only stored, and CreatePaneWork applies it silently.
__attribute__((noinline)) void SetSelectionWork(RuntimeObject* o, int32_t index) {
  if (!o) return;
  if (ComboBox* pane = PaneOf(o)) pane->SetListIndex(index, true);
  else AsPopupMenu(o)->storedListIndex = index;
}

__attribute__((noinline)) stringStorage* TextWork(RuntimeObject* o) {
  ComboBox* pane = PaneOf(o);
  return pane ? pane->GetText().ExtractStringStorage() : nullptr;
}

__attribute__((noinline)) void SetTextWork(RuntimeObject* o, stringStorage* text) {
  if (ComboBox* pane = PaneOf(o)) pane->SetText(string(text));
}

__attribute__((noinline)) RuntimeObject* GetRowTagWork(RuntimeObject* o, int32_t row) {
  ComboBox* pane = PaneOf(o);
  if (!pane || RowOutOfRange(row, pane->GetRowCount())) return nullptr;
  RuntimeObject* tag = pane->GetRowTag(row);
  // The pane returns its own tag without adding a reference, so one is added here for the caller,
  // who has to release it.
  RuntimeLockObject(tag);
  return tag;
}

__attribute__((noinline)) void SetRowTagWork(RuntimeObject* o, int32_t row, RuntimeObject* tag) {
  ComboBox* pane = PaneOf(o);
  if (!pane || RowOutOfRange(row, pane->GetRowCount())) return;
  // No reference is taken here, because the pane locks the tag itself when it stores it.
  pane->SetRowTag(row, tag);
}

__attribute__((noinline)) void InitialValueWork(RuntimeObject* o, int32_t offset, stringStorage* value) {
  if (!o) return;
  // Rows remembered from earlier AddRow calls are dropped first, so the pane is later built from
  // the new value and not from them.
  ForgetPopupRows(o);
  stringSetter(o, offset, value);
}

__attribute__((noinline)) void AutoCompleteWork(RuntimeObject* o, int32_t value) {
  if (!o) return;
  // Any nonzero value is stored as 1, so 5 and 1 leave the same state. The flag is kept on the
  // object even when a pane receives it too.
  AsPopupMenu(o)->autoComplete = value ? 1 : 0;
  if (ComboBox* pane = PaneOf(o)) pane->SetAutoComplete(value != 0);
}

// The getter is a template argument, so one body serves the row count and both selection numbers,
// with 0 as the answer when there is no pane.
template <int32_t (ComboBox::*kRead)()>
__attribute__((noinline)) int32_t PaneNumber(RuntimeObject* o) {
  ComboBox* pane = PaneOf(o);
  return pane ? (pane->*kRead)() : 0;
}

template <void (ComboBox::*kWrite)(int32_t)>
__attribute__((noinline)) void SetPaneNumber(RuntimeObject* o, int32_t value) {
  if (ComboBox* pane = PaneOf(o)) (pane->*kWrite)(value);
}

}  // namespace

extern "C" {

void PopupMenuCreatePane(RuntimeObject* popup) { CreatePaneWork(popup); }
void popupMenuDestructor(RuntimeObject* popup) { DestructorWork(popup); }
void popupInitialValueSetter(RuntimeObject* popup, int32_t offset, stringStorage* value) {
  InitialValueWork(popup, offset, value);
}

void RuntimeComboBoxAddRow(RuntimeObject* popup, stringStorage* text) { AddRowWork(popup, text); }
void RuntimeComboBoxAddRows(RuntimeObject* popup, RuntimeArray* items) { AddRowsWork(popup, items); }
void RuntimeComboBoxAddSeparator(RuntimeObject* popup) {
  if (ComboBox* pane = PaneOf(popup)) pane->AddSeparator();
}
void RuntimeComboBoxInsertRow(RuntimeObject* popup, int32_t row, stringStorage* text) {
  InsertRowWork(popup, row, text);
}
void RuntimeComboBoxRemoveRow(RuntimeObject* popup, int32_t row) { RemoveRowWork(popup, row); }
void RuntimeComboBoxEmpty(RuntimeObject* popup) {
  if (ComboBox* pane = PaneOf(popup)) pane->DeleteAllRows();
}
stringStorage* RuntimeComboBoxGetRow(RuntimeObject* popup, int32_t row) { return GetRowWork(popup, row); }
int32_t RuntimeComboBoxCountGetter(RuntimeObject* popup, int32_t) { return PaneNumber<&ComboBox::GetRowCount>(popup); }
int32_t RuntimeComboBoxSelectionGetter(RuntimeObject* popup, int32_t) {
  ComboBox* pane = PaneOf(popup);
  // PaneNumber does not fit here: its fallback of 0 would name the first row, while -1 means no
  // selection.
  return pane ? pane->GetListIndex() : -1;
}
void RuntimeComboBoxSelectionSetter(RuntimeObject* popup, int32_t, int32_t index) { SetSelectionWork(popup, index); }
stringStorage* RuntimeComboBoxTextGetter(RuntimeObject* popup, int32_t) { return TextWork(popup); }
stringStorage* RuntimeComboBoxGetString(RuntimeObject* popup) { return TextWork(popup); }
void RuntimeComboBoxTextSetter(RuntimeObject* popup, int32_t, stringStorage* text) { SetTextWork(popup, text); }
int32_t RuntimeComboBoxSelStartGetter(RuntimeObject* popup, int32_t) {
  return PaneNumber<&ComboBox::GetSelStart>(popup);
}
int32_t RuntimeComboBoxSelLengthGetter(RuntimeObject* popup, int32_t) {
  return PaneNumber<&ComboBox::GetSelLength>(popup);
}
void RuntimeComboBoxSelStartSetter(RuntimeObject* popup, int32_t, int32_t value) {
  SetPaneNumber<&ComboBox::SetSelStart>(popup, value);
}
void RuntimeComboBoxSelLengthSetter(RuntimeObject* popup, int32_t, int32_t value) {
  SetPaneNumber<&ComboBox::SetSelLength>(popup, value);
}
void RuntimeComboBoxAutoCompleteSetter(RuntimeObject* popup, int32_t, int32_t value) { AutoCompleteWork(popup, value); }

// Makes the font, size, bold, italic and underline getters and setters that the header declares
// under the RuntimeComboBox prefix.
VQ_TEXT_STYLE_ENTRY_POINTS(RuntimeComboBox, PopupTextStyle)

RuntimeObject* getPopupRowTag(RuntimeObject* popup, int32_t row) { return GetRowTagWork(popup, row); }
void setPopupRowTag(RuntimeObject* popup, int32_t row, RuntimeObject* tag) { SetRowTagWork(popup, row, tag); }

}  // extern "C"
