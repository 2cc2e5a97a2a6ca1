// The Listbox pane's drawing: the pass over the visible rows, each row's
// cells (background and CellBackgroundPaint, disclosure triangle, check box,
// picture, text and CellTextPaint, merged borders), the focus ring and the
// frame. The pane redraws whole: every invalidation invalidates the pane.
#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>

#include "controls/listbox/CellGeometry.h"
#include "controls/listbox/RuntimeListbox.h"
#include "graphics/context/GraphicsSavers.h"
#include "graphics/drawables/Drawable.h"
#include "graphics/gtk/GraphicsGTK.h"
#include "graphics/gtk/SubPaneDrawing.h"
#include "graphics/language/GraphicsObject.h"
#include "graphics/pictures/Picture.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/text/NumberFormat.h"

namespace {

using namespace cellgeometry;

const char kSource[] = "Common/runListbox";
const RGBColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};
const RGBColor kBlack = {0, 0, 0};

// GdkColor and RGBColor both hold 16 bits a channel, so the values carry over without scaling.
RGBColor FromGdk(const GdkColor& c) { return RGBColor{c.red, c.green, c.blue}; }

// The never shown tree view whose theme draws the disclosure triangles.
GtkWidget* ExpanderWidget() {
  // Made on the first call and kept for good. Sinking the floating reference makes this pointer
  // its owner, as no container ever takes the widget, and the style has to be ensured by hand
  // because the widget is never realized.
  static GtkWidget* view = nullptr;
  if (!view) {
    view = gtk_tree_view_new();
    g_object_ref_sink(view);
    gtk_widget_ensure_style(view);
  }
  return view;
}

// The casts cut to 16 bits and do not clamp, so a sum that may pass INT16_MAX has to be limited
// before it comes here, as DrawPass does with a row's bottom.
VQ::Rect MakeRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  VQ::Rect r;
  VQ::SetRect(&r, int16_t(left), int16_t(top), int16_t(right), int16_t(bottom));
  return r;
}

// The first line of a cell's text: up to the first carriage return, then up
// to the first line feed.
string FirstLine(const string& text) {
  const char* p = text.CString();
  int32_t n = text.Length();
  // Setting n to i also ends the loop, since the condition then fails. The second loop searches
  // only what the first one left: in "ab\ncd\ref" the first cuts to 5 characters and the second to
  // 2, giving "ab". A text that starts with a break gives an empty string.
  for (int32_t i = 0; i < n; i++)
    if (p[i] == '\r') n = i;
  for (int32_t i = 0; i < n; i++)
    if (p[i] == '\n') n = i;
  return n == text.Length() ? text : (n == 0 ? string() : string(p, uint32_t(n), text.Encoding()));
}

// The pixels a border takes across its direction. The double line counts 3: two lines of one pixel
// and the gap between them. Any other kind takes none.
int32_t Thickness(int32_t kind) {
  switch (kind) {
    case kBorderThinDotted:
    case kBorderThinSolid: return 1;
    case kBorderThickSolid: return 2;
    case kBorderDoubleThinSolid: return 3;
    default: return 0;
  }
}

}  // namespace

CellEntry& RuntimeListbox::ProviderCell() {
  // One entry serves every provider cell and is overwritten for the next one, so nothing may keep
  // a pointer to it beyond the cell being drawn. DrawCell tells provider cells by this address,
  // which therefore must stay the same.
  static CellEntry* cell = new CellEntry(0);
  return *cell;
}

// ---- Heights, widths and invalidation ----

int32_t RuntimeListbox::RowHeight(int32_t) {
  // 0 or less: the height of the text.
  const int32_t stored = mOwner ? OwnerFields()->defaultRowHeight : -1;
  // A height set by the owner wins before the cache is looked at, so a change to it works without
  // ForgetRowHeight. The row argument is ignored: all rows are equally high, which DrawPass and
  // DrawDropIndicator count on.
  if (stored > 0) return stored;
  if (mRowHeightCached) return mCachedRowHeight;
  mCachedRowHeight = cellgeometry::RowHeight(-1, ScrollingListbox::RowHeight(-1), mRows.mHierarchical);
  mRowHeightCached = true;
  return mCachedRowHeight;
}

void RuntimeListbox::ForgetRowHeight() {
  // The cached height was worked out from the base class's RowHeight, so both levels have to
  // forget together.
  mRowHeightCached = false;
  NuListbox::ForgetRowHeight();
}

int32_t RuntimeListbox::TotalColumnWidth() {
  int32_t total = 0;
  for (int32_t c = 0; c < CommonListbox::ColumnCount(); c++) total += Columns().Column(c).width;
  return total;
}

void RuntimeListbox::InvalidateCell(int32_t row, int32_t column) {
  // -1 is accepted for the row and for the column; anything lower raises the exception and
  // invalidates nothing. A row or column past the end is not refused.
  if (row < -1 || column < -1) {
    RaiseOutOfBoundsException();
    return;
  }
  InvalidateWhole();
}

void RuntimeListbox::InvalidateWhole() {
  // The visibility test is made here and not in Invalidate, which a direct caller reaches without
  // it.
  if (IsVisible() && IsPanelShown()) Invalidate(false);
}

void RuntimeListbox::Invalidate(bool) {
  VQ::Rect r = Bounds();
  AdjustInvalidRect(&r);
  InvalidateList();
  InvalidateRect(r);
}

// ---- The pass ----

void RuntimeListbox::DrawContent(Graphics* g, bool draw) {
  if (draw) Draw(g);
}

void RuntimeListbox::EraseRowArea(Graphics* g, const VQ::Rect& r) {
  const RGBColor keep = g->ForeColor();
  g->SetForeColor(kWhite);
  g->PaintRect(r);
  g->SetForeColor(keep);
}

void RuntimeListbox::Draw(Graphics* g) {
  if (!g || !IsVisible() || !IsPanelShown()) return;
  // A paint handler may close the window: the pane stays until the pass ends.
  if (!LockForCallback()) return;
  // A pass that cannot have the room it needs (a clip kept, a provider's
  // fields) ends where it is, changing nothing; the next pass draws again.
  try {
    DrawPass(g);
  } catch (const std::exception&) {
    // The same flag that a closing window sets. Catching here also lets the code go on to
    // UnlockAfterCallback, so the lock taken above is given back.
    mStopDrawing = true;
  }
  UnlockAfterCallback();
}

void RuntimeListbox::DrawPass(Graphics* g) {
  MendHeader();
  // A pass that was cut short leaves the flag set; without this reset no later pass would draw a
  // row.
  mStopDrawing = false;
  const VQ::Rect content = GetListRect();
  // The cell methods cut their clips and GTK areas to this copy, so one pass works with one list
  // area even if a paint handler changes the layout.
  mContentRect = content;
  g->SetTextFont(FontName());
  g->SetTextSize(TextSize());
  g->SetStyleBits(uint8_t(TextStyleBits()));
  EraseRowArea(g, content);
  const int32_t height = RowHeight(-1);
  // When set, the loop goes on below the last row and past the last column, so CellBackgroundPaint
  // also fires for places that hold no cell.
  const bool emptyCells = mOwner && OwnerFields()->paneBuilt;
  {
    GraphicsClipSaver keepClip(g);
    // The last row number ends the pass even where the view goes on.
    int32_t top = content.top;
    // The height test guards the loop: with a height of 0, top would not move on and the pass
    // would not reach the bottom.
    for (int32_t row = std::max(Engine().TopRow(), 0); height > 0 && top < content.bottom && !mStopDrawing; row++) {
      // A paint handler may add or remove rows: the count is read for each row.
      const int32_t count = Engine().RowCount();
      // Without empty cells, the area below the last row stays as EraseRowArea left it.
      if (row >= count && !emptyCells) break;
      // A row may be as high as an int goes: its bottom is summed wider and
      // stops where pane coordinates end.
      const int32_t bottom = int32_t(std::min<int64_t>(int64_t(top) + height, INT16_MAX));
      const VQ::Rect rowRect = MakeRect(content.left, top, content.right, bottom);
      // Moved on before the continue below, so a skipped row still advances the pass. With top at
      // 32000 and a height of 2000, bottom stops at 32767, which no content.bottom exceeds, and
      // the loop ends.
      top = bottom;
      VQ::Rect clip;
      if (!VQ::SectRect(&rowRect, &content, &clip)) continue;
      g->SetClipRect(clip);
      if (row < count) {
        // The highlighted row is drawn as selected without being part of the selection.
        const bool selected = Engine().IsRowSelected(row) || Engine().highlightedRow == row;
        DrawRow(g, row, rowRect, selected);
      } else {
        int32_t left = rowRect.left - Columns().HorizontalOffset();
        // One round more than there are columns: the last cell fills what is left up to the right
        // edge. In a row from 0 to 200 with columns of 80 and 70 it spans 150 to 200. With columns
        // of 150 and 100 its width is -50 and the test below drops it.
        for (int32_t c = 0; c <= CommonListbox::ColumnCount() && !mStopDrawing; c++) {
          const int32_t width = c < CommonListbox::ColumnCount() ? Columns().Column(c).width : rowRect.right - left;
          const VQ::Rect cellRect = CellSpan(left, int64_t(left) + width, rowRect.top, rowRect.bottom);
          left += width;
          if (width > 0 && cellRect.right > rowRect.left && cellRect.left < rowRect.right)
            DrawEmptyCell(g, cellRect, row, c, false);
        }
      }
      // Leaves before row++ would overflow.
      if (row == INT32_MAX) break;
    }
  }
  // Only a pass that ran to its end marks the pane valid and clears the pending redraw. After an
  // early stop nothing more is drawn, as the window may be closing.
  if (!mStopDrawing) {
    DrawFocusRing(g);
    Validate();
    Engine().ClearFullRedrawPending();
    // The frame runs along the pane's edge, outside the list area, so the clip is widened to the
    // whole pane first.
    g->SetClipRect(Bounds());
    DrawFrame(g);
    // Drawn last and again in each pass, since the erase at the start wipes the one HandleDragOver
    // drew.
    if (mReorderDragging) DrawDropIndicator(g);
  }
}

void RuntimeListbox::DrawRow(Graphics* g, int32_t row, const VQ::Rect& rowRect, bool selected) {
  const int32_t columns = CommonListbox::ColumnCount();
  const int32_t firstLeft = rowRect.left - Columns().HorizontalOffset();
  const int32_t lastRight = firstLeft + TotalColumnWidth();
  // Carries the selection, or white, on to the right edge. With a row from 0 to 200, columns 150
  // wide in all and a scroll offset of 30, the columns end at 120 and the strip spans 120 to 200.
  // The max below keeps the strip inside the row when the columns are scrolled out to the left.
  if (lastRight < rowRect.right) {
    g->SetForeColor(selected ? SelectionBackground() : kWhite);
    g->PaintRect(CellSpan(std::max<int32_t>(lastRight, rowRect.left), rowRect.right, rowRect.top, rowRect.bottom));
    g->SetForeColor(kBlack);
  }
  const bool provider = ProviderMode();
  std::vector<string> fields;
  // Fetched once for the whole row; the columns below take their texts from this list.
  if (provider) ProviderFields(row, &fields);
  const bool emptyCells = mOwner && OwnerFields()->paneBuilt;
  int32_t left = firstLeft;
  for (int32_t c = 0; c <= columns && !mStopDrawing; c++) {
    const int32_t width = c < columns ? Columns().Column(c).width : rowRect.right - left;
    const VQ::Rect cellRect = CellSpan(left, int64_t(left) + width, rowRect.top, rowRect.bottom);
    left += width;
    // The test comes after left has moved on, so columns hidden by scrolling still push the later
    // ones to their places.
    if (width <= 0 || cellRect.right <= rowRect.left || cellRect.left >= rowRect.right) continue;
    if (c == columns) {
      if (emptyCells) DrawEmptyCell(g, cellRect, row, c, selected);
      continue;
    }
    CellEntry* cell = nullptr;
    if (provider) {
      cell = &ProviderCell();
      cell->mColumn = uint8_t(c);
      // A row with fewer fields than columns gets empty text. Without that, the shared entry would
      // show the text of the cell drawn before.
      cell->mText = size_t(c) < fields.size() ? fields[size_t(c)] : string();
    } else {
      cell = mRows.FindCell(row, c, false);
    }
    // A provider row has no entry, so DrawCell gives it depth 0 and no triangle.
    RowEntry* entry = !provider && row < mRows.Count() ? mRows.GetRowEntry(row) : nullptr;
    DrawCell(g, cellRect, entry, cell, row, c, selected);
  }
}

// Fires CellBackgroundPaint with a row at or past the row count, or a column equal to the column
// count, so handlers meet indexes that have no cell. Whether the handler painted makes no
// difference here.
void RuntimeListbox::DrawEmptyCell(Graphics* g, const VQ::Rect& r, int32_t row, int32_t column, bool selected) {
  bool painted = false;
  if (!PaintCellBackground(g, r, row, column, selected, &painted)) return;
  DrawCellBorders(g, r, row, column);
}

// ---- One cell ----

RGBColor RuntimeListbox::SelectionBackground() {
  GtkWidget* widget = GetWidget();
  GtkStyle* style = widget ? gtk_widget_get_style(widget) : nullptr;
  // Stands in while there is no widget or style to ask.
  if (!style) return RGBColor{0x3333, 0x6666, 0xCCCC};
  // A list that is disabled or lacks the focus shows its selection in the insensitive colour.
  const bool active = IsEnabled() && ListHasFocus();
  return FromGdk(style->bg[active ? GTK_STATE_SELECTED : GTK_STATE_INSENSITIVE]);
}

RGBColor RuntimeListbox::SelectedTextColor() {
  GtkWidget* widget = GetWidget();
  GtkStyle* style = widget ? gtk_widget_get_style(widget) : nullptr;
  if (!style) return kWhite;
  return FromGdk(style->text[ListHasFocus() ? GTK_STATE_SELECTED : GTK_STATE_INSENSITIVE]);
}

// Lends g to an event as a Graphics object set up for the given area, then puts the pane back as
// it was. False means the pane must not go on drawing: callers return at once, and mStopDrawing
// ends the loops of DrawRow and DrawPass. Without an owner pane the event is skipped and the
// answer is true, so the default drawing goes on.
template <typename Call>
bool RuntimeListbox::WithPaintGraphics(Graphics* g, const VQ::Rect& area, Call call) {
  Pane* owner = g->OwnerPane();
  if (!owner) {
    ReportFailedAssertion(kSource, __LINE__, "thePane");
    return true;
  }
  GraphicsClipSaver keepClip(g);
  VQ::Rect clip;
  // An area wholly outside the list gets an empty clip; leaving the former clip would let the
  // handler paint elsewhere.
  if (!VQ::SectRect(&area, &mContentRect, &clip)) clip = MakeRect(area.left, area.top, area.left, area.top);
  g->SetClipRect(clip);
  // The Graphics object's origin and size are its owner's bounds: for the
  // event they are the painted area's.
  const VQ::Rect bounds = Bounds();
  const bool own = owner == static_cast<Pane*>(this);
  // While the event runs, Bounds() gives the painted area. It is restored before the result is
  // looked at, so the early returns of the callers leave no wrong bounds behind.
  if (own) StoreBounds(area);
  RuntimeObject* paint = NewBorrowedGraphicsObject(g);
  mPaintGraphics = paint;
  const bool alive = CallApplication([&] { call(paint); });
  mPaintGraphics = nullptr;
  if (own) StoreBounds(bounds);
  EndBorrowedGraphics(paint);
  if (!alive) mStopDrawing = true;
  return alive;
}

bool RuntimeListbox::PaintCellBackground(Graphics* g, const VQ::Rect& r, int32_t row, int32_t column, bool selected,
                                         bool* painted) {
  *painted = false;
  // The default background goes down first, so a handler paints on top of it.
  g->SetForeColor(selected ? SelectionBackground() : kWhite);
  g->PaintRect(r);
  g->SetForeColor(kBlack);
  if (void* code = Handler(kListCellBackgroundPaint)) {
    RuntimeObject* owner = mOwner;
    bool answer = false;
    if (!WithPaintGraphics(g, r, [&](RuntimeObject* paint) {
          // Only the low byte of the result counts as the Boolean: 0x01 is True, 0x100 is False.
          answer = (reinterpret_cast<int32_t (*)(RuntimeObject*, RuntimeObject*, int32_t, int32_t)>(code)(
                        owner, paint, row, column) & 0xFF) != 0;
        }))
      return false;
    *painted = answer;
  }
  // In a flat list a handler that answers False has its drawing on a selected row covered by the
  // selection colour. A hierarchical list keeps what the handler drew.
  if (!*painted && selected && !mRows.mHierarchical) {
    g->SetForeColor(SelectionBackground());
    g->PaintRect(r);
    g->SetForeColor(kBlack);
  }
  return true;
}

bool RuntimeListbox::DrawCell(Graphics* g, const VQ::Rect& r, RowEntry* entry, CellEntry* cell, int32_t row,
                              int32_t column, bool selected) {
  const bool provider = cell == &ProviderCell();
  bool painted = false;
  if (!PaintCellBackground(g, r, row, column, selected, &painted)) return false;
  // The handler may have changed the rows: find the cell again.
  if (!provider) {
    entry = row < mRows.Count() ? mRows.GetRowEntry(row) : nullptr;
    cell = entry ? mRows.FindCell(row, column, false) : nullptr;
  }
  const bool hierarchicalColumn = mRows.mHierarchical && column == 0 && !provider;
  const int32_t depth = entry ? entry->mDepth : 0;
  // Only the first column of a hierarchical list is indented; the check box, picture and text all
  // start from this indent.
  const int32_t indent = Indent(hierarchicalColumn, depth);
  // A negative folder state means no triangle, 1 an open one, and any other value a closed one.
  if (hierarchicalColumn && entry && entry->mFolderState >= 0)
    DrawDisclosureTriangle(g, DisclosureSquare(r, depth), entry->mFolderState == 1);
  // The type comes from the row and column, not from the cell, so a box is drawn, unchecked, even
  // where no cell was found.
  const bool checkBox = mRows.EffectiveCellType(row, column) == kTypeCheckbox;
  if (checkBox) DrawCheckBox(g, CheckBoxRect(r, indent), cell && cell->mChecked == 1);
  if (cell) {
    if (cell->mPicture) DrawCellPicture(g, cell->mPicture, PictureCentreX(r, indent, checkBox), r);
    const VQ::Rect area = TextArea(r, indent, checkBox, cell->mPicture != nullptr);
    VQ::Rect textRect = area;
    // The text rectangle starts at least kLeastTextOffset into the area, also when the alignment
    // offset is smaller or negative. The text itself is laid out in the whole area, not in this
    // rectangle.
    textRect.left = int16_t(area.left + std::max(mRows.EffectiveAlignmentOffset(row, column), kLeastTextOffset));
    textRect.right = int16_t(area.right - kTextRightMargin);
    cell->mTextRect = textRect;
    // The cell being edited gets neither its text nor a CellTextPaint event, but still its
    // background and borders.
    if (!(row == EditRow() && column == mEditColumn))
      if (!DrawCellText(g, area, cell, row, column, selected, selected && !painted)) return false;
  }
  GraphicsClipSaver keepClip(g);
  VQ::Rect clip;
  if (VQ::SectRect(&r, &mContentRect, &clip)) {
    // The borders are shared with the neighbours, so they reach out of the row's clip.
    g->SetClipRect(mContentRect);
    DrawCellBorders(g, r, row, column);
  }
  return true;
}

void RuntimeListbox::DrawDisclosureTriangle(Graphics* g, const VQ::Rect& square, bool expanded) {
  GtkWidget* widget = GetWidget();
  GdkDrawable* drawable = GraphicsGdkDrawable(g);
  if (!widget || !drawable) return;
  VQ::Rect cut;
  if (!VQ::SectRect(&square, &mContentRect, &cut)) return;
  const VQ::Rect s = ToDrawableRect(g, square, false);
  const VQ::Rect a = ToDrawableRect(g, cut, false);
  GdkRectangle area = {a.left, a.top, a.right - a.left, a.bottom - a.top};
  // GTK paints on the drawable itself, so the visible part of the square is passed as its clip
  // area. The expander is placed by its centre, unlike the check box below, which is placed by its
  // top left corner.
  gtk_paint_expander(gtk_widget_get_style(widget), drawable, IsEnabled() ? GTK_STATE_NORMAL : GTK_STATE_INSENSITIVE,
                     &area, ExpanderWidget(), "treeview", (s.left + s.right) / 2, (s.top + s.bottom) / 2,
                     expanded ? GTK_EXPANDER_EXPANDED : GTK_EXPANDER_COLLAPSED);
}

void RuntimeListbox::DrawCheckBox(Graphics* g, const VQ::Rect& box, bool checked) {
  GtkWidget* widget = GetWidget();
  GdkDrawable* drawable = GraphicsGdkDrawable(g);
  GtkStyle* style = widget ? gtk_widget_get_style(widget) : nullptr;
  if (!style || !drawable) return;
  VQ::Rect cut;
  if (!VQ::SectRect(&box, &mContentRect, &cut)) return;
  const VQ::Rect b = ToDrawableRect(g, box, false);
  const VQ::Rect a = ToDrawableRect(g, cut, false);
  GdkRectangle area = {a.left, a.top, a.right - a.left, a.bottom - a.top};
  const bool clipped = a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom;
  GdkGC* gcs[] = {style->text_gc[GTK_STATE_NORMAL], style->base_gc[GTK_STATE_NORMAL]};
  // These GCs belong to the style and are shared with its other users, so the clip must be taken
  // off again after the painting. It is set only when the list area really cuts the box.
  if (clipped)
    for (GdkGC* gc : gcs) gdk_gc_set_clip_rectangle(gc, &area);
  gtk_paint_check(style, drawable, GTK_STATE_NORMAL, checked ? GTK_SHADOW_IN : GTK_SHADOW_OUT, &area, widget,
                  "cellcheck", b.left, b.top, kCheckBoxSize, kCheckBoxSize);
  if (clipped)
    for (GdkGC* gc : gcs) gdk_gc_set_clip_rectangle(gc, nullptr);
}

void RuntimeListbox::DrawCellPicture(Graphics* g, RuntimeObject* picture, int32_t centreX, const VQ::Rect& cell) {
  Drawable* drawable = PictureDrawable(picture);
  if (!drawable) return;
  int width = 0, height = 0;
  drawable->GetSize(width, height);
  // Centred and not scaled: a picture 16 high in a cell from 20 to 40 starts at 30 - 8 = 22. One
  // higher than the row is cut by the row's clip.
  const int32_t left = centreX - width / 2;
  const int32_t top = (cell.top + cell.bottom) / 2 - height / 2;
  g->DrawDrawableAt(left, top, drawable, 0, 0, width, height, PictureTransparent(picture) != 0);
}

// Gives the text's start as an offset from the area's left edge, not as a pane coordinate.
int32_t RuntimeListbox::LayoutCellText(Graphics* g, const VQ::Rect& area, const string& text, int32_t row,
                                       int32_t column) {
  const int32_t alignment = mRows.EffectiveCellAlignment(row, column);
  const int32_t textWidth = int32_t(g->StringWidth(text, false));
  // -1 tells TextOffset that there is no separator to align on, either because the alignment is
  // another one or because the text has none. A text that begins with the separator gives 0
  // instead.
  int32_t beforeSeparator = -1;
  if (alignment == kAlignDecimal) {
    string thousands, decimal, date, time;
    GetLocaleSeparators(&thousands, &decimal, &date, &time);
    const char* separator = decimal.Length() > 0 ? decimal.CString() : ".";
    // The first separator counts: for "12.50" with a point, the width of "12" is measured.
    if (const char* at = strstr(text.CString(), separator)) {
      const int32_t n = int32_t(at - text.CString());
      beforeSeparator = n == 0 ? 0 : int32_t(g->StringWidth(string(text.CString(), uint32_t(n), text.Encoding()), false));
    }
  }
  return TextOffset(alignment, mRows.EffectiveAlignmentOffset(row, column), area.right - area.left, textWidth,
                    beforeSeparator);
}

bool RuntimeListbox::DrawCellText(Graphics* g, const VQ::Rect& area, CellEntry* cell, int32_t row, int32_t column,
                                  bool selected, bool themed) {
  g->SetTextFont(FontName());
  g->SetTextSize(TextSize());
  g->SetStyleBits(uint8_t(TextStyleBits() | cell->mStyle));
  g->SetForeColor(selected ? kWhite : kBlack);
  // The cell may go while the event runs: keep its text.
  string text = FirstLine(cell->mText);
  const int32_t areaHeight = area.bottom - area.top;
  // Centres the line and moves down to its baseline: in an area 20 high, with a text height of 14
  // and an ascent of 11, it is 3 + 11 = 14. Like x it is relative to the area, which is the origin
  // the handler sees, so the default drawing adds area.left and area.top.
  int32_t baseline = (areaHeight - g->TextHeight()) / 2 + g->TextAscent();
  int32_t x = LayoutCellText(g, area, text, row, column);
  if (void* code = Handler(kListCellTextPaint)) {
    RuntimeObject* owner = mOwner;
    bool done = false;
    if (!WithPaintGraphics(g, area, [&](RuntimeObject* paint) {
          done = (reinterpret_cast<int32_t (*)(RuntimeObject*, RuntimeObject*, int32_t, int32_t, int32_t, int32_t)>(
                      code)(owner, paint, row, column, x, baseline) & 0xFF) != 0;
        }))
      return false;
    if (done) {
      g->SetStyleBits(uint8_t(TextStyleBits()));
      return true;
    }
    // The handler drew with the same Graphics and may have changed its font, size or style, so
    // both places are measured again.
    baseline = (areaHeight - g->TextHeight()) / 2 + g->TextAscent();
    x = LayoutCellText(g, area, text, row, column);
  }
  if (text.Length() > 0) {
    // Set after the event, so it replaces a colour the handler chose. Where the selection is not
    // themed, the colour the handler left stays in use for the text.
    if (themed) g->SetForeColor(SelectedTextColor());
    // The room runs from the text's start to the area's right edge: in an area from 100 to 180
    // with x at 6 it is 74 pixels, and a longer text is shortened with the dots.
    g->DrawStringCondensed(text, area.left + x, area.top + baseline, area.right - (area.left + x), string("..."), 0);
  }
  g->SetStyleBits(uint8_t(TextStyleBits()));
  return true;
}

void RuntimeListbox::DrawCellBorders(Graphics* g, const VQ::Rect& r, int32_t row, int32_t column) {
  int32_t kinds[4];
  for (int32_t side = 0; side < 4; side++) kinds[side] = mRows.GetCellBorder(side, row, column, true);
  // Each side moves by the shift of its own line, and the moved sides are also the ends of the
  // lines that cross it, so the corners meet.
  VQ::Rect m = r;
  m.top = int16_t(m.top - LineShift(Thickness(kinds[kSideTop])));
  m.left = int16_t(m.left - LineShift(Thickness(kinds[kSideLeft])));
  m.bottom = int16_t(m.bottom - LineShift(Thickness(kinds[kSideBottom])));
  m.right = int16_t(m.right - LineShift(Thickness(kinds[kSideRight])));
  const RGBColor keepColor = g->ForeColor();
  g->SetForeColor(kBlack);
  // A line of the kind across [from, to] at the fixed coordinate, thickness
  // pixels wide to the right of or below it: dotted lines every other pixel
  // (continuing the checkerboard of their neighbours), double lines their
  // first and third pixel, solid ones whole.
  auto line = [&](int32_t kind, bool vertical, int32_t fixed, int32_t from, int32_t to) {
    if (kind < kBorderThinDotted) return;
    // Both ends are included, hence the b + 1: PaintRect leaves out the right and bottom edges. A
    // dot is a band with a equal to b.
    auto band = [&](int32_t offset, int32_t a, int32_t b, int32_t width) {
      g->PaintRect(vertical ? MakeRect(fixed + offset, a, fixed + offset + width, b + 1)
                            : MakeRect(a, fixed + offset, b + 1, fixed + offset + width));
    };
    switch (kind) {
      case kBorderThinDotted: {
        // Only the dots the list area shows: a cell may be far wider than it.
        const int32_t first = std::max<int32_t>(from, vertical ? mContentRect.top : mContentRect.left);
        const int32_t last = std::min<int32_t>(to, vertical ? mContentRect.bottom : mContentRect.right);
        // Dots fall where p + fixed is even. With first at 5, a line at 2 starts at 6 and a line
        // at 3 starts at 5, so a cell drawn from another start still hits the same pixels.
        for (int32_t p = first + ((first + fixed) & 1); p <= last; p += 2) band(0, p, p, 1);
        break;
      }
      case kBorderDoubleThinSolid:
        band(0, from, to, 1);
        band(2, from, to, 1);
        break;
      default:
        band(0, from, to, Thickness(kind));
        break;
    }
  };
  // Column 0 draws no left line and row 0 no top line, as they have no neighbour there to share it
  // with.
  if (column != 0) line(kinds[kSideLeft], true, m.left, m.top, m.bottom);
  line(kinds[kSideRight], true, m.right, m.top, m.bottom);
  if (row != 0) line(kinds[kSideTop], false, m.top, m.left, m.right);
  line(kinds[kSideBottom], false, m.bottom, m.left, m.right);
  g->SetForeColor(keepColor);
}

// ---- Focus ring and frame ----

void RuntimeListbox::DrawFocusRing(Graphics* g) {
  if (!HasFocus() || mRows.mHierarchical || !Engine().useFocusRing) return;
  const int32_t row = Engine().CursorRow();
  // The cursor row may be -1, as a row press sets it, or may lie past the end.
  if (row < 0 || row >= Engine().RowCount()) return;
  VQ::Rect rows, visible;
  if (!Engine().GetRowsRect(row, 1, Bounds().bottom, &rows, &visible)) return;
  GtkWidget* widget = GetWidget();
  GdkDrawable* drawable = GraphicsGdkDrawable(g);
  if (!widget || !drawable) return;
  GraphicsClipSaver keepClip(g);
  g->SetClipRect(GetListRect());
  const VQ::Rect d = ToDrawableRect(g, visible, false);
  gtk_paint_focus(gtk_widget_get_style(widget), drawable, GTK_STATE_NORMAL, nullptr, widget, nullptr, d.left, d.top,
                  d.right - d.left, d.bottom - d.top);
}

void RuntimeListbox::DrawFrame(Graphics* g) {
  GtkWidget* widget = GetWidget();
  GtkStyle* style = widget ? gtk_widget_get_style(widget) : nullptr;
  if (!style) return;
  const VQ::Rect list = GetListRect();
  const VQ::Rect r = MakeRect(Bounds().left, Bounds().top, list.right + 1, list.bottom + 1);
  const RGBColor keep = g->ForeColor();
  g->SetForeColor(FromGdk(style->fg[GTK_STATE_INSENSITIVE]));
  g->FrameRect(r);
  g->SetForeColor(FromGdk(style->light[GTK_STATE_NORMAL]));
  // Covers the right and bottom sides of the frame just drawn with the light colour. The
  // rectangle's edges are exclusive: with list.right at 199, r.right is 200 and the line runs at
  // 199.
  g->MoveTo(r.right - 1, r.top);
  g->LineTo(r.right - 1, r.bottom - 1);
  g->LineTo(r.left, r.bottom - 1);
  g->SetForeColor(keep);
}
