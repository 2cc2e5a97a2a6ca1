// The listbox's base pane: columns kept in step with the list area, and the
// header of bevel buttons with its presses and divider drags.
#include "controls/listbox/CommonListbox.h"

#include <algorithm>
#include <exception>
#include <new>

#include "graphics/context/Graphics.h"
#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/numbers/NumberTexts.h"
#include "windows/cursors/NativeCursor.h"

namespace {

// The built-in cursors of a divider drag.
constexpr int32_t kCursorResize = 6601;
constexpr int32_t kCursorLeftEdge = 6602;
constexpr int32_t kCursorRightEdge = 6603;

}  // namespace

// The node goes along with each call, because its column and filler fields tell the listbox which
// header was meant.
void CommonListboxHeader::Clicked(BevelButton*) { listbox->HeaderClicked(this); }

void CommonListboxHeader::MouseMoved(BevelButton*, int32_t x, int32_t y) { listbox->UpdateHeaderCursor(x, y); }

void CommonListboxHeader::Hovered(BevelButton*, int32_t, int32_t) { listbox->HeaderHovered(this); }

CommonListbox::CommonListbox(SubPane* parent, int32_t panelIndex, VQ::Point topLeft, VQ::Point bottomRight)
    : ContainerPane(parent, panelIndex, topLeft, bottomRight), mColumns(bottomRight.h - topLeft.h) {
  // The list area is not read here: GetListRect is pure virtual and cannot be called until the
  // derived class is built. The layout starts from the pane's width and gets the real edges at the
  // first SyncListArea.
  mColumns.SetListener(this);
}

// The layout holds only copies of these edges, so they are handed over again before work that
// depends on them. A caller that skips this lays out or hit-tests against the edges of an earlier
// size.
void CommonListbox::SyncListArea() {
  VQ::Rect list = GetListRect();
  mColumns.SetListArea(list.left, list.right);
}

void CommonListbox::RaiseIfRefused(const string& message) {
  if (!message.IsEmpty()) RaiseNewExceptionWithMessage(GetUnsupportedFormatExceptionDefinition(), message, 0);
}

void CommonListbox::Close() {
  // The header goes first, while the pane that its buttons and nodes point to is still whole.
  DeleteHeader();
  ContainerPane::Close();
}

void CommonListbox::SetBounds(const VQ::Rect& r, bool invalidate) {
  ContainerPane::SetBounds(r, invalidate);
  // Star columns share the list's width, so a new size changes them. The base class sets the
  // bounds first, so that GetListRect can answer for the new size.
  if (mColumns.StarWeightSum() > 0) LayoutColumns();
}

void CommonListbox::GetBounds(VQ::Rect* out) {
  *out = Bounds();
  // One pixel comes off each side: bounds of 0 to 100 are reported as 1 to 99.
  VQ::InsetRect(out, 1, 1);
}

void CommonListbox::SetHasHeading(bool has) {
  mHasHeading = has;
  if (has) {
    // The edges come first, because the header's slots are cut from them.
    ComputeColumnEdges();
    RebuildHeader();
  } else {
    DeleteHeader();
    horizontalRangeStale = true;
  }
}

void CommonListbox::SetColumnCount(int32_t count) {
  SyncListArea();
  mColumns.SetColumnCount(count);
  // The layout runs by itself only with star weights, so the edges are computed here for the other
  // case too.
  ComputeColumnEdges();
  if (mHasHeading) RebuildHeader();
}

void CommonListbox::LayoutColumns() {
  SyncListArea();
  mColumns.LayoutColumns();
}

void CommonListbox::ComputeColumnEdges() {
  SyncListArea();
  mColumns.ComputeColumnEdges();
}

// Called back from inside the column layout, so a caller of LayoutColumns need not rebuild the
// header itself. RebuildHeader marks the horizontal range stale at its end, which leaves that to
// be done here only without a heading.
void CommonListbox::ColumnsLaidOut() {
  if (mHasHeading)
    RebuildHeader();
  else
    horizontalRangeStale = true;
}

int32_t CommonListbox::HeaderHeight() {
  if (mHeaderSize != TextSize() || mHeaderStyle != TextStyleBits() || mHeaderFont.CompareWithCase(FontName()) != 0) {
    Graphics* g = NewGraphics();
    // The cache key is left as it was, so the next call measures again. Until then the last known
    // height serves, or 10 when none was measured.
    if (!g) return mHeaderHeight > 0 ? mHeaderHeight : 10;
    g->SetTextFont(FontName());
    g->SetTextSize(TextSize());
    g->SetStyleBits(uint8_t(TextStyleBits()));
    mHeaderHeight = g->TextHeight() + 10;
    DeleteGraphics(g);
    mHeaderFont = FontName();
    mHeaderSize = TextSize();
    mHeaderStyle = TextStyleBits();
  }
  return mHeaderHeight;
}

void CommonListbox::DeleteHeader() {
  for (CommonListboxHeader* node : mHeader) {
    if (node->button) {
      // The button lets go of its delegate before it closes, since that delegate is the node
      // deleted just below.
      node->button->ForgetDelegate();
      node->button->Close();
    }
    delete node;
  }
  mHeader.clear();
  // A divider drag cannot outlive the header it began in.
  mResizing = -1;
}

// Brings the header in line with the columns by reusing the buttons it has, so a pressed button
// stays pressed and a divider drag goes on while its column changes width. Missing buttons are
// made first and surplus ones closed last: going from 3 columns to 2 takes the slots from 5 to 4,
// and one button is closed.
void CommonListbox::RebuildHeader() {
  TextStyle style;
  style.fontName = FontName();
  style.size = TextSize();
  if (mColumns.ColumnCount() == 0) {
    // With no columns the heading is switched off, so the other methods stop rebuilding it until
    // it is shown again.
    mHasHeading = false;
    DeleteHeader();
    horizontalRangeStale = true;
    return;
  }
  // The room to hold every button, and the buttons the header lacks, are
  // had before the header changes: without them it stays as it was.
  const size_t slots = size_t(mColumns.HeaderSlotCount());
  std::vector<CommonListboxHeader*> made;
  // Gives up the nodes made so far. The last of them may have no button yet, hence the check.
  auto letGo = [&] {
    for (CommonListboxHeader* node : made) {
      if (node->button) {
        node->button->ForgetDelegate();
        node->button->Close();
      }
      delete node;
    }
  };
  auto refused = [&] {
    letGo();
    // MendHeader looks at this flag and tries the rebuild again.
    mHeaderShort = true;
  };
  try {
    // With this room reserved, adding nodes in the loop below cannot fail halfway through the
    // header.
    mHeader.reserve(slots);
    // The sizes are unsigned: with 4 slots and 6 nodes a plain subtraction would wrap to a huge
    // number, so a shrinking header reserves 0.
    made.reserve(slots > mHeader.size() ? slots - mHeader.size() : 0);
  } catch (const std::exception&) {
    return refused();
  }
  for (size_t i = mHeader.size(); i < slots; i++) {
    // The filler flag and column are placeholders, filled in when the node gets its slot below.
    auto* node = new (std::nothrow) CommonListboxHeader(false, 0, this);
    if (!node) return refused();
    made.push_back(node);
    try {
      // Failure can come as a null pointer from the allocation or as an exception from the
      // constructor; both end in the same refusal.
      node->button = new (std::nothrow)
          BevelButton(node, style, this, PanelIndex(), VQ::Point{0, 0}, VQ::Point{0, 0}, string(), 1);
    } catch (const std::exception&) {
      node->button = nullptr;
    }
    if (!node->button) return refused();
    // A new button takes over the pane's present state; the buttons already in the header are not
    // touched here.
    node->button->SetEnabled(IsEnabled(), false);
    node->button->SetVisible(IsVisible());
    node->button->SetPanelShown(IsPanelShown());
  }
  mHasHeading = true;
  mHeaderShort = false;
  SyncListArea();
  VQ::Rect list = GetListRect();
  int32_t height = HeaderHeight();
  // With a list top of 40, a height of 22 and a bottom border of 2, top is 19 and bottom is 19 +
  // 22 + 1 - 2 = 40, so the strip ends where the list begins.
  int32_t top = list.top - height + 1;
  int32_t bottom = top + height + 1 - borders.bottom;
  size_t used = 0, taken = 0;
  for (int32_t i = 0; i < mColumns.HeaderSlotCount(); i++) {
    const HeaderSlot slot = mColumns.HeaderSlotAt(i);
    string caption = slot.filler ? string() : mColumns.Heading(slot.column);
    VQ::Rect r;
    // The slots are already cut to the list area, so a column scrolled far out of view does not
    // overflow the 16-bit coordinates.
    VQ::SetRect(&r, int16_t(slot.left), int16_t(top), int16_t(slot.right), int16_t(bottom));
    // Ownership of the node passes from the made list to the header here.
    if (used == mHeader.size()) mHeader.push_back(made[taken++]);
    CommonListboxHeader* node = mHeader[used];
    node->filler = slot.filler;
    node->column = slot.column;
    if (node->button->Caption().Compare(caption) != 0) node->button->SetCaption(caption);
    node->button->SetBounds(r, false);
    if (!slot.filler) {
      const ColumnRecord& column = mColumns.Column(slot.column);
      mHeader[used]->button->SetCaptionAlignment(column.alignment, column.alignmentOffset);
    }
    used++;
  }
  while (mHeader.size() > used) {
    CommonListboxHeader* node = mHeader.back();
    mHeader.pop_back();
    node->button->ForgetDelegate();
    node->button->Close();
    delete node;
  }
  horizontalRangeStale = true;
}

// Answers null when there is no header or the column has no button, so callers check before use.
BevelButton* CommonListbox::HeaderButton(int32_t column) const {
  for (CommonListboxHeader* node : mHeader)
    if (!node->filler && node->column == column) return node->button;
  return nullptr;
}

void CommonListbox::SetWidthExpression(int32_t col, const string& text) {
  // A new width expression can lay the columns out at once, so the edges must be current before it
  // is stored.
  SyncListArea();
  RaiseIfRefused(mColumns.SetWidthExpression(col, text));
}

void CommonListbox::SetMinWidthExpression(int32_t col, const string& text) {
  SyncListArea();
  RaiseIfRefused(mColumns.SetMinWidthExpression(col, text));
}

void CommonListbox::SetMaxWidthExpression(int32_t col, const string& text) {
  SyncListArea();
  RaiseIfRefused(mColumns.SetMaxWidthExpression(col, text));
}

void CommonListbox::SetColumnWidthActual(int32_t col, int32_t pixels) {
  SyncListArea();
  // When the layout changed nothing, the header stays and no one is told.
  if (!mColumns.SetColumnWidthActual(col, pixels)) return;
  if (mHasHeading) RebuildHeader();
  ColumnWidthChanged(col);
}

void CommonListbox::SetColumnAlignment(int32_t col, int32_t alignment, int32_t offset) {
  if (!ColumnLayout::IsColumnIndex(col)) return;
  mColumns.SetColumnAlignment(col, alignment, offset);
  // Alignment moves no edge, so the one button is updated without a rebuild.
  if (BevelButton* button = HeaderButton(col)) button->SetCaptionAlignment(alignment, offset);
  ColumnAlignmentChanged(col);
}

void CommonListbox::SetHeading(int32_t col, const string& text) {
  mColumns.SetHeading(col, text);
  if (mHasHeading) {
    ComputeColumnEdges();
    RebuildHeader();
  }
}

// The headers act as a group with one pressed button: the others are released before this one is
// pressed.
void CommonListbox::HeaderClicked(CommonListboxHeader* node) {
  if (node->filler) return;
  for (CommonListboxHeader* other : mHeader) {
    if (other == node || other->filler || other->button->GetValue() != 1) continue;
    other->button->SetValue(0);
    other->button->Redraw();
  }
  node->button->SetValue(1);
  // Read after SetValue, because pressing a button that is already pressed reverses its direction.
  // HeaderPressed then finds the new direction stored.
  mColumns.SetSortDirection(node->column, node->button->SortDirection());
  node->button->Redraw();
  HeaderPressed(node->column);
}

void CommonListbox::PressHeader(int32_t col) {
  // For the column already sorted the buttons are left alone, which keeps its direction from being
  // reversed; HeaderPressed is still called below.
  if (col != mSortedColumn) {
    for (CommonListboxHeader* node : mHeader) {
      if (node->filler) continue;
      if (node->column == col) {
        node->button->SetValue(1);
        mColumns.SetSortDirection(col, node->button->SortDirection());
      } else if (node->button->GetValue() == 1) {
        node->button->SetValue(0);
      }
    }
  }
  if (col >= 0 && col < mColumns.ColumnCount()) HeaderPressed(col);
}

void CommonListbox::SetColumnSortDirection(int32_t col, int32_t direction, bool force) {
  if (!ColumnLayout::IsColumnIndex(col)) return;
  if (!force && mColumns.SortDirection(col) == direction) return;
  mColumns.SetSortDirection(col, direction);
  BevelButton* button = HeaderButton(col);
  if (!button) return;
  button->SetSortDirection(direction);
  if (button->GetValue() == 1) Invalidate(true);
}

void CommonListbox::RestoreHeaderPresses() {
  // Forced, because the direction passed is the one already stored: without force each call would
  // return before reaching the button.
  for (int32_t col = 0; col < mColumns.ColumnCount(); col++)
    SetColumnSortDirection(col, mColumns.SortDirection(col), true);
  BevelButton* sorted = HeaderButton(mSortedColumn);
  // A fresh button is released; pressing an already pressed one would reverse it.
  if (sorted && sorted->GetValue() != 1) sorted->SetValue(1);
}

void CommonListbox::HeaderHovered(CommonListboxHeader* node) {
  // The others are left before this one is entered, so two buttons do not show as hovered
  // together.
  for (CommonListboxHeader* other : mHeader)
    if (other != node && other->button->IsHovered()) other->button->MouseExit();
  if (!node->button->IsHovered()) node->button->MouseEnter();
}

int32_t CommonListbox::HeaderHitTest(int32_t x, int32_t y, bool* onDivider) {
  SyncListArea();
  VQ::Rect header = GetHeaderRect();
  return mColumns.HeaderHitTest(x, y, header.top, header.bottom + 1, onDivider);
}

bool CommonListbox::HeaderMouseDown(int32_t x, int32_t y, int32_t modifiers) {
  mResizing = -1;
  bool onDivider = false;
  int32_t col = HeaderHitTest(x, y, &onDivider);
  if (col < 0) return false;
  if (onDivider) {
    // The pane takes the mouse tracking itself, as a divider drag belongs to no button.
    SetMouseTrackingPane(this);
    mResizing = col;
    headerTracking = true;
    return true;
  }
  BevelButton* button = HeaderButton(col);
  return button ? button->MouseDown(x, y, modifiers) : false;
}

void CommonListbox::HeaderMouseDrag(int32_t x, int32_t y) {
  if (mResizing < 0) return;
  int32_t col = mResizing;
  SyncListArea();
  // The button's right edge as its column puts it, lowered to the list area's
  // right, in 32 bits: the button itself is cut to the list area at both ends
  // and to 16 bits, which would move a divider out of view by the pointer's
  // distance from the edge at every motion instead of to the pointer.
  const int32_t columnRight = mColumns.Column(col).right - 1;
  int32_t buttonRight = HeaderButton(col) ? std::min(columnRight, mColumns.ListRight()) : columnRight;
  // A column 80 wide with its button's right edge at 199 and the pointer at 209 asks for 80 + 209
  // - 199 = 90. ConstrainColumnWidth may then change that width.
  int32_t w = mColumns.Column(col).width + x - buttonRight;
  mColumns.ConstrainColumnWidth(col, &w, x);
  if (w != mColumns.Column(col).width) {
    SetColumnWidthActual(col, w);
    UpdateHeaderCursor(x, y);
  }
}

void CommonListbox::HeaderMouseUp() {
  // Both are cleared together: while headerTracking is set, UpdateHeaderCursor takes its column
  // from mResizing.
  headerTracking = false;
  mResizing = -1;
}

void CommonListbox::HeaderMouseMove(int32_t x, int32_t y) {
  // During a divider drag the widths and cursor are handled by HeaderMouseDrag.
  if (mResizing >= 0) return;
  bool onDivider = false;
  int32_t col = HeaderHitTest(x, y, &onDivider);
  // Over a divider no button counts as hovered, so the loop below takes the hover off all of them.
  BevelButton* over = col >= 0 && !onDivider ? HeaderButton(col) : nullptr;
  for (CommonListboxHeader* node : mHeader)
    if (node->button != over && node->button->IsHovered()) node->button->MouseExit();
  // The button gets the point relative to its own corner: x 130 over a button starting at 100
  // becomes 30.
  if (over) over->MouseMove(x - over->Left(), y - over->Top());
  UpdateHeaderCursor(x, y);
}

void CommonListbox::HeaderMouseExit() {
  for (CommonListboxHeader* node : mHeader)
    if (node->button->IsHovered()) node->button->MouseExit();
  UpdateHeaderCursor(-1, -1);
}

void CommonListbox::UpdateHeaderCursor(int32_t x, int32_t y) {
  int32_t col;
  bool onDivider = false;
  if (headerTracking) {
    // The dragged column is kept even when the pointer has left its divider, so the hit test is
    // not asked.
    col = mResizing;
    onDivider = true;
  } else {
    col = HeaderHitTest(x, y, &onDivider);
    mResizing = -1;
  }
  NativeCursor* cursor = nullptr;
  if (col >= 0 && onDivider && mColumns.DividerDraggable(col)) {
    // A scratch copy: only the answered code is used, and the column keeps its width.
    int32_t w = mColumns.Column(col).width;
    SyncListArea();
    int32_t code = mColumns.ConstrainColumnWidth(col, &w, x);
    // At its lower limit a column can only grow, at its upper limit only shrink, and the cursor
    // tells which.
    cursor = NewBuiltInNativeCursor(code == kWidthFree      ? kCursorResize
                                    : code == kWidthAtLower ? kCursorRightEdge
                                                            : kCursorLeftEdge);
  } else if (NativeCursor* own = NativeCursorOf(MouseCursor())) {
    // This cursor is the pane's own, so the method returns before the deletion that is meant for a
    // cursor made here.
    SetCurrentCursor(own);
    return;
  }
  SetCurrentCursor(cursor);
  DeleteNativeCursor(cursor);
}
