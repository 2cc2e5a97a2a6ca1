// The columns of a listbox: expressions, layout, divider limits, headings.
#include "controls/listbox/ColumnLayout.h"

#include <algorithm>
#include <cmath>

#include "controls/listbox/WidthExpression.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/numbers/NumberTexts.h"
#include "runtime/text/Fields.h"
#include "runtime/text/NumberFormat.h"

namespace {

const char kSource[] = "Common/CommonListbox";

// Every pixel value a record takes is held to the widest column.
int32_t Cut(double value) { return ColumnLayout::BoundedWidth(value); }

bool IsStar(const string& expression) { return ParseWidthExpression(expression).kind == WidthKind::kStar; }

// One expression's share of the width being laid out: pixels and percentages
// take theirs from the remainder, stars only add their weight.
int32_t FixedWidth(const string& text, int64_t* remainder, int32_t whole, int32_t columnsLeft, double* weights) {
  WidthExpression e = ParseWidthExpression(text);
  int32_t w;
  switch (e.kind) {
    case WidthKind::kPixels:
      w = Cut(e.value);
      break;
    case WidthKind::kPercent:
      w = Cut(double(whole) * e.value / 100);
      break;
    case WidthKind::kStar:
      *weights += e.value;
      return 0;
    default:
      w = Cut(double(*remainder / columnsLeft));
      break;
  }
  *remainder -= w;
  return w;
}

const ColumnRecord kBlankColumn;

// A width given as a percentage of the list area, as a setter takes it: the
// product cut to whole pixels, then divided (a percentage is at most
// kMaxWidthValue, so the product fits 64 bits).
int32_t PercentOf(int32_t listWidth, double percent) {
  return Cut(double(int64_t(double(listWidth) * percent) / 100));
}

}  // namespace

int32_t ColumnLayout::BoundedWidth(double pixels) {
  // NaN fails both comparisons and is taken as 0.
  if (!(pixels > 0)) return 0;
  return pixels < kMaxColumnWidth ? int32_t(pixels) : kMaxColumnWidth;
}

int32_t ColumnLayout::BoundedMaximum(double pixels) { return pixels < 0 ? -1 : BoundedWidth(pixels); }

void ColumnLayout::SetHorizontalOffset(int32_t offset) {
  mHorizontalOffset = std::clamp(offset, -kMaxHorizontalOffset, kMaxHorizontalOffset);
}

ColumnLayout::ColumnLayout(int32_t paneWidth) {
  mColumns[0].width = BoundedWidth(paneWidth);
  for (int32_t& direction : mSortDirections) direction = 1;
  SumStarWeights();
}

void ColumnLayout::SetListArea(int32_t left, int32_t right) {
  mListLeft = left;
  mListRight = right;
}

const ColumnRecord& ColumnLayout::Column(int32_t col) const {
  return IsColumnIndex(col) ? mColumns[col] : kBlankColumn;
}

void ColumnLayout::SetColumnCount(int32_t count) {
  mColumnCount = std::min(std::max(count, 0), kListboxMaxColumns);
  SumStarWeights();
  if (mStarWeightSum > 0) LayoutColumns();
}

// The weights of the columns in use, as the next layout will count them.
void ColumnLayout::SumStarWeights() {
  double sum = 0;
  for (int32_t col = 0; col < mColumnCount; col++) {
    WidthExpression e = ParseWidthExpression(mColumns[col].widthExpression);
    if (e.kind == WidthKind::kStar) sum += e.value;
  }
  mStarWeightSum = sum;
}

string ColumnLayout::SetWidthExpression(int32_t col, const string& text) {
  if (!IsColumnIndex(col)) return string();
  WidthExpression e = ParseWidthExpression(text);
  if (e.kind == WidthKind::kUnrecognized) return UnrecognizedWidthMessage(text);
  ColumnRecord& column = mColumns[col];
  if (e.kind == WidthKind::kPixels) column.width = Cut(e.value);
  if (e.kind == WidthKind::kPercent) column.width = PercentOf(ListWidth(), e.value);
  column.widthExpression = text;
  column.widthReexpress = false;
  SumStarWeights();
  if (mStarWeightSum > 0) LayoutColumns();
  return string();
}

string ColumnLayout::SetMinWidthExpression(int32_t col, const string& text) {
  if (!IsColumnIndex(col)) return string();
  WidthExpression e = ParseWidthExpression(text);
  if (e.kind == WidthKind::kUnrecognized) return UnrecognizedWidthMessage(text);
  if (e.kind == WidthKind::kStar) return string(kMinWidthStarMessage);
  ColumnRecord& column = mColumns[col];
  column.minimum = e.kind == WidthKind::kPixels ? Cut(e.value) : PercentOf(ListWidth(), e.value);
  column.minimumExpression = text;
  column.minimumReexpress = false;
  return string();
}

string ColumnLayout::SetMaxWidthExpression(int32_t col, const string& text) {
  if (!IsColumnIndex(col)) return string();
  WidthExpression e = ParseWidthExpression(text);
  if (e.kind == WidthKind::kUnrecognized) return UnrecognizedWidthMessage(text);
  if (e.kind == WidthKind::kStar) return string(kMaxWidthStarMessage);
  ColumnRecord& column = mColumns[col];
  // A negative text ("-1") means no maximum, as the layout reads it.
  if (ValCore(text, nullptr) < 0)
    column.maximum = -1;
  else
    column.maximum = e.kind == WidthKind::kPixels ? Cut(e.value) : PercentOf(ListWidth(), e.value);
  column.maximumExpression = text;
  column.maximumReexpress = false;
  return string();
}

// The expression in its own kind, rebuilt from pixels.
string ColumnLayout::Reexpress(const string& expression, int32_t pixels, int line) {
  WidthExpression e = ParseWidthExpression(expression);
  if (e.kind == WidthKind::kPixels) return DecimalText(pixels);
  if (e.kind == WidthKind::kPercent) {
    // Without a list area there is nothing to take a percentage of.
    if (ListWidth() <= 0) return expression;
    return NumberToString(pixels * 100.0 / ListWidth(), -1, 7) + string("%");
  }
  ReportFailedAssertion(kSource, line, "0");
  return expression;
}

string ColumnLayout::GetWidthExpression(int32_t col) {
  if (!IsColumnIndex(col)) return string();
  ColumnRecord& column = mColumns[col];
  if (column.widthReexpress) {
    column.widthExpression = Reexpress(column.widthExpression, column.width, 1729);
    column.widthReexpress = false;
  }
  return column.widthExpression;
}

string ColumnLayout::GetMinWidthExpression(int32_t col) {
  if (!IsColumnIndex(col)) return string();
  ColumnRecord& column = mColumns[col];
  if (column.minimumReexpress) {
    column.minimumExpression = Reexpress(column.minimumExpression, column.minimum, 1790);
    column.minimumReexpress = false;
  }
  return column.minimumExpression;
}

string ColumnLayout::GetMaxWidthExpression(int32_t col) {
  if (!IsColumnIndex(col)) return string();
  ColumnRecord& column = mColumns[col];
  if (column.maximumReexpress) {
    // No maximum stays no maximum.
    column.maximumExpression =
        column.maximum < 0 ? string("-1") : Reexpress(column.maximumExpression, column.maximum, 1839);
    column.maximumReexpress = false;
  }
  return column.maximumExpression;
}

void ColumnLayout::LayoutColumns() {
  const int32_t whole = ListWidth() + mLayoutSlack;
  int64_t widthLeft = whole, minimumLeft = whole, maximumLeft = whole;
  double widthWeights = 0, minimumWeights = 0, maximumWeights = 0;
  for (int32_t col = 0; col < mColumnCount; col++) {
    // A width the user dragged to is laid out as it now reads, not as it was typed.
    GetWidthExpression(col);
    GetMinWidthExpression(col);
    GetMaxWidthExpression(col);
    ColumnRecord& column = mColumns[col];
    int32_t columnsLeft = mColumnCount - col;
    column.width = FixedWidth(column.widthExpression, &widthLeft, whole, columnsLeft, &widthWeights);
    column.minimum = FixedWidth(column.minimumExpression, &minimumLeft, whole, columnsLeft, &minimumWeights);
    column.maximum = ValCore(column.maximumExpression, nullptr) >= 0
                         ? FixedWidth(column.maximumExpression, &maximumLeft, whole, columnsLeft, &maximumWeights)
                         : -1;
  }
  mStarWeightSum = widthWeights;
  if (mStarWeightSum != 0) {
    // Stars share only what the fixed widths leave. When those overflow the
    // list there is nothing to share: a negative unit would give the stars
    // negative widths that the last star column then gained back.
    double unit = double(std::max<int64_t>(widthLeft, 0)) / mStarWeightSum;
    mLastStarColumn = -1;
    for (int32_t col = 0; col < mColumnCount; col++)
      if (IsStar(mColumns[col].widthExpression)) mLastStarColumn = col;
    for (int32_t col = 0; col < mColumnCount; col++) {
      if (widthLeft < 0) widthLeft = 0;
      WidthExpression e = ParseWidthExpression(mColumns[col].widthExpression);
      if (e.kind != WidthKind::kStar) continue;
      int32_t w = Cut(unit * e.value);
      if (col == mLastStarColumn) {
        mColumns[col].width = Cut(double(widthLeft));
        mLastStarShare = w;
      } else {
        mColumns[col].width = w;
      }
      widthLeft -= w;
    }
  }
  ComputeColumnEdges();
  if (mListener) mListener->ColumnsLaidOut();
}

void ColumnLayout::ComputeColumnEdges() {
  if (mColumnCount == 0) return;
  int32_t left = mListLeft - mHorizontalOffset;
  for (ColumnRecord& column : mColumns) {
    column.left = left;
    column.right = left + column.width;
    left = column.right;
  }
}

// A column's width as the star layout shared it: the column that took the
// rounding remainder counts by its share alone.
int32_t ColumnLayout::SharedWidthOf(int32_t col) const {
  if (col == mLastStarColumn && col == mColumnCount - 1) return mLastStarShare;
  return mColumns[col].width;
}

int32_t ColumnLayout::ConstrainColumnWidth(int32_t col, int32_t* width, int32_t x) const {
  if (!IsColumnIndex(col)) return kWidthFree;
  const ColumnRecord& column = mColumns[col];
  int32_t w = *width;
  int32_t code = kWidthFree;
  int32_t lower = w, upper = w;
  if (w <= column.minimum) {
    code = kWidthAtLower;
    lower = column.minimum;
  } else if (column.maximum != -1 && w >= column.maximum) {
    code = kWidthAtUpper;
    upper = column.maximum;
  }
  if (mStarWeightSum != 0 && col + 1 < mColumnCount) {
    const ColumnRecord& next = mColumns[col + 1];
    int32_t nextWidth = SharedWidthOf(col + 1);
    int32_t n = nextWidth + (column.width - w);
    if (n > 0 && n > next.minimum) {
      if (next.maximum != -1 && n >= next.maximum) {
        code = kWidthAtLower;
        lower = std::max(lower, column.width + nextWidth - next.maximum);
      }
    } else {
      code = kWidthAtUpper;
      upper = std::min(upper, column.width + nextWidth - next.minimum + (col + 1 == mColumnCount - 1 ? 1 : 0));
    }
    if (x <= mListLeft) {
      w += mListLeft - x;
      code = kWidthAtLower;
    } else if (x > mListRight) {
      w += mListRight - x + 1;
      code = kWidthAtUpper;
    }
  }
  if (code == kWidthAtLower) w = std::max(w, lower);
  if (code == kWidthAtUpper) w = std::min(w, upper);
  *width = w;
  return code;
}

bool ColumnLayout::SetColumnWidthActual(int32_t col, int32_t asked) {
  if (!IsColumnIndex(col)) return false;
  const int32_t pixels = BoundedWidth(asked);
  ColumnRecord& column = mColumns[col];
  if (mStarWeightSum == 0) {
    // A star column of weight 0 keeps its expression: stars are never rebuilt from pixels.
    column.width = pixels;
    column.widthReexpress = !IsStar(column.widthExpression);
  } else {
    if (col >= mColumnCount - 1) return false;
    int32_t change = column.width - pixels;
    column.width = pixels;
    ColumnRecord& next = mColumns[col + 1];
    const int32_t nextWas = next.width;
    next.width = BoundedWidth(double(next.width) + change);
    // The share moves by what the neighbour took: held at 0 or at the widest,
    // it gives and takes from there.
    if (col + 1 == mLastStarColumn && col + 1 == mColumnCount - 1) mLastStarShare += next.width - nextWas;
    bool starHere = IsStar(column.widthExpression), starNext = IsStar(next.widthExpression);
    if (!starHere) column.widthReexpress = true;
    if (!starNext) next.widthReexpress = true;
    if (starHere || starNext) RewriteStarExpressions();
  }
  ComputeColumnEdges();
  return true;
}

// Each star column's weight becomes its width over the narrowest star column's.
void ColumnLayout::RewriteStarExpressions() {
  int32_t unit = 0;
  for (int32_t col = 0; col < mColumnCount; col++) {
    if (!IsStar(mColumns[col].widthExpression)) continue;
    int32_t w = col == mLastStarColumn ? mLastStarShare : mColumns[col].width;
    if (w > 0 && (unit == 0 || w < unit)) unit = w;
  }
  if (unit == 0) unit = 1;
  for (int32_t col = 0; col < mColumnCount; col++) {
    ColumnRecord& column = mColumns[col];
    if (!IsStar(column.widthExpression)) continue;
    int32_t w = col == mLastStarColumn ? mLastStarShare : column.width;
    column.widthExpression = NumberToString(double(std::max(w, 0)) / unit, -1, 7) + string("*");
  }
  SumStarWeights();
}

void ColumnLayout::SetColumnMinWidthActual(int32_t col, int32_t pixels) {
  if (!IsColumnIndex(col)) return;
  mColumns[col].minimum = BoundedWidth(pixels);
  mColumns[col].minimumReexpress = true;
}

void ColumnLayout::SetColumnMaxWidthActual(int32_t col, int32_t pixels) {
  if (!IsColumnIndex(col)) return;
  mColumns[col].maximum = BoundedMaximum(pixels);
  mColumns[col].maximumReexpress = true;
}

void ColumnLayout::SetColumnsUserResizable(bool resizable) {
  for (ColumnRecord& column : mColumns) column.userResizable = resizable;
}

void ColumnLayout::SetUserResizable(int32_t col, bool resizable) {
  if (IsColumnIndex(col)) mColumns[col].userResizable = resizable;
}

void ColumnLayout::SetColumnAlignment(int32_t col, int32_t alignment, int32_t offset) {
  if (!IsColumnIndex(col)) return;
  mColumns[col].alignment = alignment;
  mColumns[col].alignmentOffset = offset;
}

void ColumnLayout::SetHeading(int32_t col, const string& text) {
  if (IsColumnIndex(col)) {
    mHeadings[col] = text;
    return;
  }
  if (col != -1) return;
  const char* bytes = text.CString();
  int32_t length = text.Length(), lineEnd = 0;
  while (lineEnd < length && bytes[lineEnd] != '\r') lineEnd++;
  string line = left(text, lineEnd);
  for (int32_t c = 0; c < mColumnCount; c++) mHeadings[c] = NthFieldCore(line, string("\t"), c + 1);
}

string ColumnLayout::Heading(int32_t col) const {
  if (!IsColumnIndex(col)) return string();
  return mHeadings[col].IsEmpty() ? DecimalText(col) : mHeadings[col];
}

int32_t ColumnLayout::SortDirection(int32_t col) const { return IsColumnIndex(col) ? mSortDirections[col] : 1; }

void ColumnLayout::SetSortDirection(int32_t col, int32_t direction) {
  if (IsColumnIndex(col)) mSortDirections[col] = direction;
}

int32_t ColumnLayout::HeaderSlotCount() const { return mColumnCount == 0 ? 0 : mColumnCount + 2; }

HeaderSlot ColumnLayout::HeaderSlotAt(int32_t i) const {
  HeaderSlot slot;
  if (i == 0)
    slot = {-1, mListLeft, mColumns[0].left - 1, true};
  else if (i <= mColumnCount)
    slot = {i - 1, mColumns[i - 1].left - 1, mColumns[i - 1].right - 1, false};
  else
    slot = {-1, mColumns[mColumnCount - 1].right - 1, mListRight, true};
  // Both edges within the list area: a button out of view is an empty one
  // at its edge, whose place fits the header's 16-bit rectangles.
  const int32_t listRight = std::max(mListLeft, mListRight);
  slot.left = std::clamp(slot.left, mListLeft, listRight);
  slot.right = std::clamp(slot.right, mListLeft, listRight);
  return slot;
}

std::vector<HeaderSlot> ColumnLayout::HeaderSlots() const {
  std::vector<HeaderSlot> slots;
  for (int32_t i = 0; i < HeaderSlotCount(); i++) slots.push_back(HeaderSlotAt(i));
  return slots;
}

bool ColumnLayout::DividerDraggable(int32_t col) const {
  return mStarWeightSum == 0 || col != mColumnCount - 1;
}

int32_t ColumnLayout::HeaderHitTest(int32_t x, int32_t y, int32_t headerTop, int32_t headerBottom,
                                    bool* onDivider) const {
  *onDivider = false;
  // Slot by slot: a hit test on a press needs no room.
  for (int32_t i = 1; i + 1 < HeaderSlotCount(); i++) {
    const HeaderSlot slot = HeaderSlotAt(i);
    const HeaderSlot next = HeaderSlotAt(i + 1);
    int32_t col = slot.column;
    if (x >= slot.right - 3 && x < next.left + 3) {
      // Columns dragged down to nothing hide behind this divider: the first
      // resizable one of them is the one the user pulls out again.
      int32_t hit = col;
      if (!IsStar(mColumns[col].widthExpression)) {
        for (int32_t j = col + 1; j < mColumnCount && mColumns[j].width <= 0; j++) {
          if (mColumns[j].userResizable) {
            hit = j;
            break;
          }
        }
      }
      *onDivider = mColumns[hit].userResizable;
      return hit;
    }
    if (x >= slot.left && x < slot.right && y >= headerTop && y < headerBottom) return col;
  }
  return -1;
}
