// The columns of a listbox apart from any pane: 64 column records with their
// width expressions, the layout that turns them into pixel edges, the limits
// of the user's divider drags, the headings and sort directions, and the
// places and hit test of the header's buttons. The pane (CommonListbox) gives
// it the list area's left and right edges and is told when a layout ran.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/strings/StringStorage.h"

constexpr int32_t kListboxMaxColumns = 64;
// The widest a column, its minimum or its maximum can be, however the width
// comes (pixels, a percentage of a wide list, a star's share, a drag, a
// program's setting). Drawing goes to the window system in 16-bit
// coordinates; with each column held to this, the edges of all 64 columns
// and the horizontal scroll stay far inside 32 bits, and the drawing cuts
// what lies out of view before it narrows a coordinate.
constexpr int32_t kMaxColumnWidth = 32767;
// The farthest the columns scroll either way: past every column at its widest.
constexpr int32_t kMaxHorizontalOffset = kListboxMaxColumns * kMaxColumnWidth;

struct ColumnRecord {
  // The pixel value was set directly: the expression is rebuilt from it when next read.
  bool widthReexpress = false;
  bool minimumReexpress = false;
  bool maximumReexpress = false;
  bool userResizable = false;
  string widthExpression;
  string minimumExpression = string("0");
  string maximumExpression = string("-1");
  int32_t width = 0;
  int32_t minimum = 0;
  int32_t maximum = -1;  // -1: none
  int32_t left = 0;
  int32_t right = 0;
  int32_t alignment = 0;
  int32_t alignmentOffset = 0;
};

// One button of the header: a leading filler, one per column, a trailing filler.
struct HeaderSlot {
  int32_t column;  // -1 for a filler
  int32_t left;
  int32_t right;
  bool filler;
};

// The codes ConstrainColumnWidth answers: the width was free, held at its
// lower limit, or held at its upper limit.
enum ColumnConstraint : int32_t { kWidthFree = 0, kWidthAtLower = 1, kWidthAtUpper = 2 };

// Told after every layout: the pane rebuilds its header or marks its
// horizontal range stale.
class ColumnLayoutListener {
 public:
  virtual ~ColumnLayoutListener() = default;
  virtual void ColumnsLaidOut() = 0;
};

class ColumnLayout {
 public:
  // Column 0 starts as wide as the pane.
  explicit ColumnLayout(int32_t paneWidth);

  void SetListener(ColumnLayoutListener* listener) { mListener = listener; }
  // The list area's edges in the pane's bound coordinates.
  void SetListArea(int32_t left, int32_t right);
  int32_t ListLeft() const { return mListLeft; }
  int32_t ListRight() const { return mListRight; }
  int32_t ListWidth() const { return mListRight - mListLeft; }

  int32_t ColumnCount() const { return mColumnCount; }
  // Clamped to 0..64; the star weights are summed again (a layout follows when any).
  void SetColumnCount(int32_t count);
  double StarWeightSum() const { return mStarWeightSum; }
  int32_t LastStarShare() const { return mLastStarShare; }
  int32_t HorizontalOffset() const { return mHorizontalOffset; }
  // Held within kMaxHorizontalOffset either way.
  void SetHorizontalOffset(int32_t offset);
  int32_t LayoutSlack() const { return mLayoutSlack; }

  // A width, minimum or maximum in pixels held to 0..kMaxColumnWidth; every
  // pixel value a record takes comes through here.
  static int32_t BoundedWidth(double pixels);
  // A maximum: any negative value is none (-1), others as BoundedWidth.
  static int32_t BoundedMaximum(double pixels);

  // Columns outside 0..63 are ignored (answers from a blank record).
  const ColumnRecord& Column(int32_t col) const;
  static bool IsColumnIndex(int32_t col) { return col >= 0 && col < kListboxMaxColumns; }

  // Answer the exception message, empty when the text was stored. A new
  // width expression lays the columns out when star weights are in use.
  string SetWidthExpression(int32_t col, const string& text);
  string SetMinWidthExpression(int32_t col, const string& text);
  string SetMaxWidthExpression(int32_t col, const string& text);
  // The stored expressions, first rebuilt from the pixels when set directly.
  string GetWidthExpression(int32_t col);
  string GetMinWidthExpression(int32_t col);
  string GetMaxWidthExpression(int32_t col);

  // Star weights share what fixed and percentage widths leave of the list
  // width plus the slack; the last star column takes the rounding remainder.
  void LayoutColumns();
  void ComputeColumnEdges();
  // A divider drag's width: kept inside the column's minimum and maximum and,
  // with star widths, the neighbour's and the list area's. Answers the code.
  int32_t ConstrainColumnWidth(int32_t col, int32_t* width, int32_t x) const;
  // The width the user dragged to; with star widths the next column gives or
  // takes the difference and the star expressions are rewritten from the
  // pixels. False when nothing changed (the last column under star widths).
  bool SetColumnWidthActual(int32_t col, int32_t pixels);
  void SetColumnMinWidthActual(int32_t col, int32_t pixels);
  void SetColumnMaxWidthActual(int32_t col, int32_t pixels);
  void SetColumnsUserResizable(bool resizable);
  void SetUserResizable(int32_t col, bool resizable);
  void SetColumnAlignment(int32_t col, int32_t alignment, int32_t offset);

  // An empty heading reads as the column number. Column -1 takes the first
  // line of the text, one tab-separated field per column.
  void SetHeading(int32_t col, const string& text);
  string Heading(int32_t col) const;
  int32_t SortDirection(int32_t col) const;
  void SetSortDirection(int32_t col, int32_t direction);

  // The header's buttons, fillers included, cut to the list area (a button
  // out of view is an empty one at the edge it lies beyond): a filler,
  // each column's, a filler (none without columns).
  int32_t HeaderSlotCount() const;
  HeaderSlot HeaderSlotAt(int32_t i) const;  // 0 <= i < HeaderSlotCount()
  std::vector<HeaderSlot> HeaderSlots() const;
  // The column whose button or right divider holds x (y inside the header
  // strip from top to bottom), -1 when none; onDivider when the column's
  // divider was hit and the column may be dragged.
  int32_t HeaderHitTest(int32_t x, int32_t y, int32_t headerTop, int32_t headerBottom, bool* onDivider) const;
  // Whether the column's divider may be dragged at all (the last column under star widths may not).
  bool DividerDraggable(int32_t col) const;

 private:
  int32_t SharedWidthOf(int32_t col) const;
  void SumStarWeights();
  void RewriteStarExpressions();
  string Reexpress(const string& expression, int32_t pixels, int line);

  ColumnRecord mColumns[kListboxMaxColumns];
  string mHeadings[kListboxMaxColumns];
  int32_t mSortDirections[kListboxMaxColumns];
  int32_t mColumnCount = 1;
  int32_t mLayoutSlack = 2;
  int32_t mLastStarShare = 0;
  int32_t mLastStarColumn = -1;  // the column that took the remainder at the last layout
  int32_t mHorizontalOffset = 0;
  double mStarWeightSum = 0;
  int32_t mListLeft = 0;
  int32_t mListRight = 0;
  ColumnLayoutListener* mListener = nullptr;
};
