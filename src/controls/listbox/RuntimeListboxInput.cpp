// The Listbox pane's mouse and keys: the application's MouseDown in front of
// the engine, the cell-level actions of a press on a row (CellClick, check
// boxes, editing on a slow second click, the disclosure triangle), the folder
// keys, and the Copy and Select All items of the edit menu.
#include <algorithm>
#include <climits>

#include "controls/listbox/CellGeometry.h"
#include "controls/listbox/ListboxHandlerCalls.h"
#include "controls/listbox/RuntimeListbox.h"
#include "runtime/app/CurrentEvent.h"
#include "runtime/loop/MainLoop.h"
#include "windows/clipboard/ClipboardText.h"
#include "windows/menus/MenuEnabling.h"
#include "windows/menus/MenuItemClass.h"

namespace {


// The last click on an editable cell, shared by every list: a second click
// after more than a double-click interval starts the edit.
uint32_t gLastEditableClick = 0;

// An event time of 0 counts as no time, and the current tick count stands in for it. The result is
// unsigned so that the difference taken in CellClickAt stays right when the counter wraps.
uint32_t ClickTicks() {
  const int32_t ticks = GetCurrentEventTicks();
  return ticks ? uint32_t(ticks) : VQ::TickCount();
}

bool NameIs(const string& name, const char* command) { return name.Compare(string(command)) == 0; }

// A name that yields no menu item is passed over. A reference that was obtained is unlocked again
// once the item is enabled.
void EnableItemNamed(const char* name) {
  string itemName(name);
  if (RuntimeObject* item = RuntimeMenuReference(itemName.Storage())) {
    RuntimeEnableMenu(item);
    RuntimeUnlockObject(item);
  }
}

}  // namespace

// The provider part hands a row press to its pane; true means the press has been used up there.
bool ListboxProviderPart::ClickRow(int32_t row, int32_t x, int32_t y, int32_t modifiers) {
  return ListPane()->PressOnRow(row, x, y, modifiers);
}

// ---- Geometry ----

int32_t RuntimeListbox::ColumnAtX(int32_t x, int32_t* xInCell) {
  // Takes x from the view's left edge and adds the scroll offset to reach the content, then
  // subtracts widths until the rest falls inside a column. With widths 50 and 80, offset 10 and x
  // 60, the rest is 70, then 20: column 1, 20 into the cell. Right of the last column the result
  // equals the column count, so callers must check it before using it as an index.
  int32_t rest = x + Columns().HorizontalOffset();
  const int32_t columns = CommonListbox::ColumnCount();
  int32_t column = 0;
  for (; column < columns && rest >= Columns().Column(column).width; column++) rest -= Columns().Column(column).width;
  if (xInCell) *xInCell = rest;
  return column;
}

// Gives the cell's whole span, not cut to the visible part. A column past the last gets zero width
// at the right edge of the columns. When the engine has no rectangle for the row, the result is
// false and r is left alone.
bool RuntimeListbox::CellRect(int32_t row, int32_t column, VQ::Rect* r) {
  VQ::Rect rows, visible;
  if (!Engine().GetRowsRect(row, 1, Bounds().bottom, &rows, &visible)) return false;
  int32_t left = GetListRect().left - Columns().HorizontalOffset();
  for (int32_t c = 0; c < column && c < CommonListbox::ColumnCount(); c++) left += Columns().Column(c).width;
  const int32_t width = column < CommonListbox::ColumnCount() ? Columns().Column(column).width : 0;
  *r = cellgeometry::CellSpan(left, int64_t(left) + width, rows.top, rows.bottom);
  return true;
}

// True only says that a row was hit: column can still equal the column count when the point lies
// right of the last column.
bool RuntimeListbox::CellFromPoint(int32_t x, int32_t y, int32_t* row, int32_t* column) {
  if (!row || !column) {
    ReportInternalError(__LINE__, "row and col");
    return false;
  }
  int32_t xInRow = 0, yInRow = 0;
  if (!Engine().HitTestRow(x, y, row, &xInRow, &yInRow)) return false;
  *column = ColumnAtX(xInRow, nullptr);
  return true;
}

// ---- The mouse ----

bool RuntimeListbox::MouseDown(int h, int v, int modifiers) {
  mInMouseDown = true;
  mMouseDownHandled = false;
  if (void* code = Handler(kListMouseDown)) {
    bool handled = false;
    const int32_t x = h - Bounds().left, y = v - Bounds().top;
    // A false result means the call did not leave a usable pane, so the press ends here without
    // reading another member.
    if (!CallApplication([&] { handled = listboxcalls::CallBoolean(code, mOwner, x, y); })) return true;
    // Kept for the whole press: while it is set, MouseDrag and MouseUp go to the application's
    // handlers and never to the engine.
    mMouseDownHandled = handled;
    if (handled) {
      SetMouseTrackingPane(this);
      return true;
    }
  }
  // A press inside the open editor goes straight to it. Through the list it would reach
  // PressOnRow, which takes the focus away and so commits the edit.
  if (mCellEditor && IsEditing() && PaneIsHit(mCellEditor, h, v)) return mCellEditor->MouseDown(h, v, modifiers);
  return NuListbox::MouseDown(h, v, modifiers);
}

void RuntimeListbox::MouseDrag(int h, int v) {
  if (mMouseDownHandled) {
    if (void* code = Handler(kListMouseDrag)) {
      const int32_t x = h - Bounds().left, y = v - Bounds().top;
      CallApplication([&] { listboxcalls::CallPlain(code, mOwner, x, y); });
    }
    return;
  }
  NuListbox::MouseDrag(h, v);
}

void RuntimeListbox::MouseUp(int h, int v) {
  // Both flags are reset before the MouseUp handler runs, so nothing of the pane has to be written
  // after application code.
  mInMouseDown = false;
  if (mMouseDownHandled) {
    mMouseDownHandled = false;
    headerTracking = false;
    if (void* code = Handler(kListMouseUp)) {
      const int32_t x = h - Bounds().left, y = v - Bounds().top;
      CallApplication([&] { listboxcalls::CallPlain(code, mOwner, x, y); });
    }
    return;
  }
  NuListbox::MouseUp(h, v);
  headerTracking = false;
}

// True ends the press, false leaves it to the caller. The order matters: first the open edit ends,
// then CellClick and the cell's own action run, then the disclosure triangle, and last a possible
// drag.
bool RuntimeListbox::PressOnRow(int32_t row, int32_t x, int32_t y, int32_t modifiers) {
  if (IsEditing()) ClearKeyboardFocus();  // commits the edit
  // Committing the edit runs the CellAction and CellLostFocus handlers, which may have begun
  // closing the list.
  if (IsClosing()) return true;
  int32_t xInCell = 0;
  const int32_t column = ColumnAtX(x, &xInCell);
  if (CellClickAt(row, column, xInCell, y)) return true;
  if (!ProviderMode() && mRows.mHierarchical && row < mRows.Count() && mRows.IsFolder(row) &&
      ToggleDisclosure(row, x, y))
    return true;
  // With Shift or Control held, the press does not start a drag and false is returned.
  if ((Engine().enableDrag || Engine().enableDragReorder) && !(modifiers & (kListShift | kListControl)))
    return PressRowForDrag(row);
  return false;
}

// Here x counts from the cell's left edge and y from the row's top. The application's handler
// comes first and can suppress the built-in check box and editing actions by returning true.
bool RuntimeListbox::CellClickAt(int32_t row, int32_t column, int32_t x, int32_t y) {
  bool handled = false;
  if (void* code = Handler(kListCellClick))
    if (!CallApplication([&] { handled = listboxcalls::CallBoolean(code, mOwner, row, column, x, y); })) return true;
  // The handler may have removed rows, so the row number is tested again before it is used to look
  // up a cell.
  if (handled || IsClosing() || row >= Engine().RowCount()) return true;
  // A press right of the last column arrives with column equal to the column count and has no cell
  // type to look up.
  if (column >= CommonListbox::ColumnCount() || ProviderMode()) return false;
  switch (mRows.EffectiveCellType(row, column)) {
    case kTypeCheckbox:
      return ToggleCheckBox(row, column, x, y);
    case kTypeEditable: {
      const uint32_t now = ClickTicks();
      // Editing needs a row that is already the first selected one and a pause longer than the
      // double-click interval. With an interval of 30 and a last click at 1000, a click at 1020
      // only moves the stored time; one at 1060 is 40 later and starts the edit.
      if (row == Engine().FirstSelectedRow() && now - gLastEditableClick > VQ::GetDblTime()) {
        EditCellOnClick(row, column);
        return true;
      }
      // Each click that starts no edit restarts the wait, so a quick series of clicks never opens
      // the editor. False lets the press go on to the rest of PressOnRow.
      gLastEditableClick = now;
      return false;
    }
    default:
      return false;
  }
}

bool RuntimeListbox::ToggleCheckBox(int32_t row, int32_t column, int32_t x, int32_t y) {
  CellEntry* cell = mRows.FindCell(row, column, true);
  if (!cell) return false;
  const int32_t height = RowHeight(row);
  // The box is centred in the row and at most 20 high: a row of 30 gives top 5 and accepts y from
  // 5 to 24. Across, 16 units after the indent count, so a press on the cell's text toggles
  // nothing.
  const int32_t size = std::min(20, height);
  const int32_t left = cellgeometry::Indent(mRows.mHierarchical && column == 0, mRows.RowDepth(row));
  const int32_t top = (height - size) / 2;
  if (x < left || x >= left + 16 || y < top || y >= top + size) return false;
  // The flip relies on the field holding just 0 or 1.
  cell->mChecked = uint8_t(1 - cell->mChecked);
  InvalidateCell(row, column);
  if (void* code = Handler(kListCellAction)) CallApplication([&] { listboxcalls::CallPlain(code, mOwner, row, column); });
  return true;
}

bool RuntimeListbox::ToggleDisclosure(int32_t row, int32_t x, int32_t y) {
  // The triangle's square, with the row's top at 0 and the content's left at 0.
  const VQ::Rect cell =
      cellgeometry::CellSpan(-Columns().HorizontalOffset(), 0, 0, int16_t(std::min<int32_t>(RowHeight(row), INT16_MAX)));
  // The square is shifted left by the scroll offset because x comes in view coordinates: at offset
  // 12 it lies 12 further left. The row height was capped because rectangle coordinates are 16
  // bits wide.
  const VQ::Rect square = cellgeometry::DisclosureSquare(cell, mRows.RowDepth(row));
  if (x < square.left || x >= square.right || y < square.top || y >= square.bottom) return false;
  // A CollapseRow handler may remove the folder: the collapse then stops
  // without touching the rows after it.
  if (mRows.IsRowExpanded(row)) CollapseRow(row);
  else ExpandRow(row);
  InvalidateWhole();
  ClearCurrentPane();
  return true;
}

// ---- Keys ----

bool RuntimeListbox::KeyDown(int character, int key, int modifiers) {
  // The lock spans the first key call, which may run application code. If unlocking reports true,
  // the key counts as handled and the base class is not called on this pane.
  if (!LockForCallback()) return true;
  bool handled = SubPane::KeyDown(character, key, modifiers);
  if (UnlockAfterCallback()) return true;
  return handled || NuListbox::KeyDown(character, key, modifiers);
}

// Left collapses and Right expands the first selected row. When that changes nothing, as with Left
// on a collapsed row, the key goes on to the base class.
bool RuntimeListbox::KeyDownInParent(int character, int key, int modifiers) {
  const int32_t row = Engine().FirstSelectedRow();
  if (!ProviderMode() && mRows.mHierarchical && row >= 0 && (key == kListKeyLeft || key == kListKeyRight)) {
    const bool changed = key == kListKeyLeft ? CollapseRow(row) : ExpandRow(row);
    if (changed) return true;
  }
  return NuListbox::KeyDownInParent(character, key, modifiers);
}

// ---- The edit menu ----

void RuntimeListbox::EnableMenuItems() {
  // MenuItemAction tests these same two conditions again; change them in both places together.
  if (Engine().selectionType != 0) EnableItemNamed("EditSelectAll");
  if (Engine().FirstSelectedRow() >= 0) EnableItemNamed("EditCopy");
  if (void* code = Handler(kListEnableMenuItems))
    if (!CallApplication([&] { listboxcalls::CallPlain(code, mOwner); })) return;
  NuListbox::EnableMenuItems();
}

bool RuntimeListbox::MenuItemAction(RuntimeObject* item) {
  if (!item) return false;
  const string name = string::Adopt(RuntimeMenuItemNameGetter(item, 0));
  if (NameIs(name, "EditSelectAll") && Engine().selectionType != 0) {
    // The item counts as handled even when the lock cannot be had; in that case nothing is
    // selected.
    if (LockForCallback()) {
      Engine().SelectAll();
      UnlockAfterCallback();
    }
    return true;
  }
  if (NameIs(name, "EditCopy") && Engine().FirstSelectedRow() >= 0) {
    string text = GetCellText(true, -1, -1);
    SetClipboardText(text, false);
    return true;
  }
  return NuListbox::MenuItemAction(item);
}
