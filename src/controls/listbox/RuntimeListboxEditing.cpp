// The Listbox pane's cell editor: one hidden single-line edit pane with an
// EditField object of its own, moved over the edited cell, filled with its
// text and style and given the focus; its callbacks come back through the
// pane's edit-router part as the cell events. Return and Enter commit, Escape
// cancels, losing the focus commits; the end writes the text back into the
// cell and re-selects the row, followed by its entry, without telling anyone.
#include <algorithm>

#include "controls/fields/EditFieldObject.h"
#include "controls/listbox/CellGeometry.h"
#include "controls/listbox/ListboxHandlerCalls.h"
#include "controls/listbox/RuntimeListbox.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/objects/ObjectDefinition.h"
#include "windows/controls/ControlInstanceServices.h"
#include "windows/edit/EditControlGTK.h"

namespace {

const VQ::Rect kParked = {-10, -10, -10, -10};

// Whether the selection is the one followed: the same rows, however they moved.
bool SelectionIsFollowed(const RowEngine& engine, ListRows& rows, const ListRows::FollowedEntries& followed,
                         int64_t count) {
  if (!followed.Following() || int64_t(followed.Count()) != count || engine.SelectedCount() != count) return false;
  const SelectionRanges& selection = engine.Selection();
  for (size_t i = 0; i < selection.RangeCount(); i++) {
    const SelectionRange range = selection.RangeAt(i);
    for (int32_t r = range.first; r <= range.Last(); r++)
      if (!followed.Holds(rows.GetRowEntry(r))) return false;
  }
  return true;
}

}  // namespace

RuntimeObject* RuntimeListbox::NewCellEditorField() { return ObjectDefinition::NewInstance(GetEditFieldDefinition()); }

void RuntimeListbox::MakeCellEditor(int32_t panelIndex) {
  TextStyle style = mOwner ? GetControlTextStyle(&OwnerFields()->style) : TextStyle();
  mCellEditor = NewEditControlGTK(static_cast<RuntimeEditRouter*>(this), this, panelIndex, VQ::Point{-10, -10},
                                  VQ::Point{-10, -10}, false, style);
  if (mCellEditor) mCellEditor->SetVisible(false);
}

// ---- Beginning and ending ----

void RuntimeListbox::EditCellOnClick(int32_t row, int32_t column) {
  BeginCellEdit(row, column);
  if (mCellEditor && IsEditing() && !IsClosing()) {
    CellEntry* cell = mRows.FindCell(row, column, false);
    mCellEditor->SetSelection(0, cell ? string(cell->mText).Length() : 0);
  }
}

void RuntimeListbox::BeginCellEdit(int32_t row, int32_t column) {
  if (!mCellEditor || ProviderMode() || row < 0 || row >= mRows.Count() || column < 0 ||
      column >= CommonListbox::ColumnCount())
    return;
  if (!LockForCallback()) return;
  if (IsEditing()) {
    ClearKeyboardFocus();
    // Without the focus (an inactive window) the editor hears no loss.
    CommitCellEdit();
  }
  if (IsClosing() || row >= mRows.Count()) {
    UnlockAfterCallback();
    return;
  }
  Engine().SelectOnlyRow(row, true);
  ScrollColumnIntoView(column);
  // A cell that cannot be had is not edited.
  CellEntry* cell = IsClosing() || row >= mRows.Count() ? nullptr : mRows.FindCell(row, column, true);
  if (!cell) {
    UnlockAfterCallback();
    return;
  }
  TextStyle style = mOwner ? GetControlTextStyle(&OwnerFields()->style) : TextStyle();
  style.bold = uint8_t(style.bold | (cell->mStyle & 1));
  style.italic = uint8_t(style.italic | ((cell->mStyle >> 1) & 1));
  style.underline = uint8_t(style.underline | ((cell->mStyle >> 2) & 1));
  style.size = TextSize();
  mCellEditor->SetTextStyle(style);
  mCellEditor->SetText(string(cell->mText));
  const int32_t alignment = mRows.EffectiveCellAlignment(row, column);
  mCellEditor->SetAlignment(alignment == kAlignRight || alignment == kAlignDecimal ? kAlignRight : kAlignLeft);
  mCellEditor->SetVisible(true);
  mRows.FollowEditedRow(row);
  mEditColumn = column;
  ++mEditsBegun;
  PlaceCellEditor(true);
  RequestPaneFocus(mCellEditor);
  InvalidateCell(row, column);
  UnlockAfterCallback();
}

void RuntimeListbox::ScrollColumnIntoView(int32_t column) {
  int32_t left = 0;
  for (int32_t c = 0; c < column; c++) left += Columns().Column(c).width;
  const int32_t right = left + Columns().Column(column).width;
  const int32_t offset = Columns().HorizontalOffset();
  const int32_t width = GetListRect().right - GetListRect().left;
  // Just enough to show the column, its left edge first when it is wider than the view.
  if (left < offset) ScrollHorizontallyTo(left);
  else if (right > offset + width) ScrollHorizontallyTo(std::min(left, right - width));
}

void RuntimeListbox::PlaceCellEditor(bool redraw) {
  if (!mCellEditor || !IsEditing()) return;
  const int32_t row = EditRow();
  VQ::Rect r;
  CellEntry* cell = mRows.FindCell(row, mEditColumn, true);
  if (!cell || !CellRect(row, mEditColumn, &r)) {
    mCellEditor->SetBounds(kParked, false);
    return;
  }
  const bool hierarchicalColumn = mRows.mHierarchical && mEditColumn == 0;
  r.left = int16_t(r.left + cellgeometry::Indent(hierarchicalColumn, mRows.RowDepth(row)));
  if (mRows.EffectiveCellType(row, mEditColumn) == kTypeCheckbox) r.left = int16_t(r.left + cellgeometry::kSlot);
  if (cell->mPicture) r.left = int16_t(r.left + cellgeometry::kSlot);
  cell->mTextRect = r;
  r.left = int16_t(r.left + std::max(mRows.EffectiveAlignmentOffset(row, mEditColumn), cellgeometry::kLeastTextOffset));
  r.right = int16_t(r.right - cellgeometry::kTextRightMargin);
  const VQ::Rect list = GetListRect();
  r.left = std::max<int16_t>(r.left, int16_t(list.left + 2));
  r.right = std::min<int16_t>(r.right, int16_t(list.right - 2));
  r.top = std::max(r.top, list.top);
  r.bottom = std::min(r.bottom, list.bottom);
  if (r.right <= r.left || r.bottom <= r.top) r = kParked;
  mCellEditor->SetBounds(r, redraw);
  if (redraw) mCellEditor->Redraw();
}

void RuntimeListbox::RepositionCellEditor(int32_t) { PlaceCellEditor(false); }

void RuntimeListbox::EditedRowMoved() {
  if (mEditColumn == -1 || (mEndingEdit && mEditsBegun == mEditEnding)) return;
  if (EditRow() >= 0) PlaceCellEditor(false);
  else StopEditing();
}

void RuntimeListbox::StopEditing() {
  mRows.ForgetEditedRow();
  mEditColumn = -1;
  if (mCellEditor && !IsClosing()) {
    mCellEditor->SetBounds(kParked, false);
    mCellEditor->SetVisible(false);
  }
}

int32_t RuntimeListbox::EndCellEdit(bool commit, bool quiet) {
  if (mEndingEdit || !IsEditing() || !mCellEditor) return -1;
  if (!LockForCallback()) return -1;
  mEndingEdit = true;
  const int32_t row = EditRow(), column = mEditColumn;
  const uint32_t edit = mEditEnding = mEditsBegun;
  int32_t selectedAgain = -1;
  {
    // The handlers may sort, insert, remove or select rows: the edited row and
    // the rows the edit left selected are followed by their entries.
    const ListRows::FollowedEntries edited(&mRows, mRows.GetRowEntry(row));
    const int64_t selectedCount = Engine().SelectedCount();
    const ListRows::FollowedEntries selected(&mRows, Engine().Selection());
    auto editedRow = [&] { return edited.Following() ? edited.Row(row) : -1; };
    auto otherEdit = [&] { return mEditsBegun != edit; };
    bool alive = true;
    if (CellEntry* cell = mRows.FindCell(row, column, true)) {
      if (commit && !quiet) {
        cell->mText = mCellEditor->GetText(kEncodingUTF8).GetUTF8String();
        if (void* code = Handler(kListCellAction))
          alive = CallApplication([&] { listboxcalls::CallPlain(code, mOwner, row, column); });
      }
    }
    int32_t at = editedRow();
    if (alive && !IsClosing()) {
      // An edit the handler began keeps the editor where it put it.
      if (!otherEdit()) mCellEditor->SetBounds(kParked, false);
      if (at >= 0) InvalidateCell(at, column);
      if (!quiet && at >= 0)
        if (void* code = Handler(kListCellLostFocus))
          alive = CallApplication([&] { listboxcalls::CallPlain(code, mOwner, at, column); });
    }
    at = editedRow();
    if (alive && !IsClosing() && !otherEdit() && at >= 0 &&
        SelectionIsFollowed(Engine(), mRows, selected, selectedCount)) {
      // The row was selected before the edit: selecting it again tells no one.
      const int16_t depth = Engine().NotificationDepth();
      Engine().SetNotificationDepth(int16_t(depth + 1));
      Engine().SelectOnlyRow(at, false);
      Engine().SetNotificationDepth(depth);
      selectedAgain = at;
    }
  }
  if (mEditsBegun == edit) {
    mRows.ForgetEditedRow();
    mEditColumn = -1;
    if (mCellEditor && !IsClosing()) mCellEditor->SetVisible(false);
  }
  mEndingEdit = false;
  UnlockAfterCallback();
  return selectedAgain;
}

void RuntimeListbox::CommitCellEdit() { EndCellEdit(true, false); }
void RuntimeListbox::CancelCellEdit() { EndCellEdit(false, false); }

bool RuntimeListbox::EditedCellText(int32_t row, int32_t column, string* text) {
  // Once the end began, the cell holds what the edit left (a cancel's old text).
  if (!IsEditing() || mEndingEdit || row != EditRow() || column != mEditColumn || !mCellEditor) return false;
  *text = mCellEditor->GetText(kEncodingUTF8);
  return true;
}

void RuntimeListbox::EndEditForRemoval(int32_t first, int32_t count) {
  // Removing the edited row cancels the edit; removing others commits it.
  if (IsEditing()) {
    if (EditRow() >= first && EditRow() - first < count) CancelCellEdit();
    else CommitCellEdit();
  }
}

void RuntimeListbox::RemoveRows(int32_t first, int32_t count) {
  EndEditForRemoval(first, count);
  NuListbox::RemoveRows(first, count);
}

// ---- The editor's notifications ----

void RuntimeListbox::GotFocus(EditControl* pane) {
  if (!IsEditing()) return;
  RuntimeEditRouter::GotFocus(pane);
  const int32_t row = EditRow(), column = mEditColumn;
  if (void* code = Handler(kListCellGotFocus)) CallApplication([&] { listboxcalls::CallPlain(code, mOwner, row, column); });
}

void RuntimeListbox::TextChanged(EditControl* pane) {
  if (!IsEditing()) return;
  RuntimeEditRouter::TextChanged(pane);
  const int32_t row = EditRow(), column = mEditColumn;
  if (void* code = Handler(kListCellTextChange))
    CallApplication([&] { listboxcalls::CallPlain(code, mOwner, row, column); });
}

void RuntimeListbox::LostFocus(EditControl* pane) {
  RuntimeEditRouter::LostFocus(pane);
  CommitCellEdit();
}

bool RuntimeListbox::KeyDown(EditControl* pane, const string& key, int32_t modifiers, int16_t extra) {
  if (!IsEditing()) return false;
  const int32_t row = EditRow(), column = mEditColumn;
  Engine().MakeRowVisible(row);
  if (RuntimeEditRouter::KeyDown(pane, key, modifiers, extra)) return true;
  if (void* code = Handler(kListCellKeyDown)) {
    bool handled = false;
    if (!CallApplication([&] { handled = listboxcalls::CallBoolean(code, mOwner, row, column, key.Storage()); }))
      return true;
    if (handled) return true;
  }
  const string utf8 = key.GetUTF8String();
  const uint8_t first = utf8.Length() > 0 ? uint8_t(utf8.CString()[0]) : 0;
  if (first != 27 && first != 13 && first != 3) return false;
  if (!LockForCallback()) return true;
  const uint32_t edit = mEditsBegun;
  const int32_t at = EndCellEdit(first != 27, false);
  // An edit the handlers began keeps the focus; the edited row, selected
  // again where it is now, is told as a selection of the list's own.
  if (!IsClosing() && mEditsBegun == edit) {
    SetFocusPane(this);
    if (at >= 0) Engine().SelectOnlyRow(at, true);
  }
  UnlockAfterCallback();
  return true;
}
