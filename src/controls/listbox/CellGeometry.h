// Where the parts of a listbox cell go, apart from any drawing: the row
// height, the content's indent, the disclosure triangle, the check box, the
// picture and the text area, the x offset of an aligned text, and how far a
// border line moves so that two cells share it.
#pragma once

#include <algorithm>
#include <cstdint>

#include "controls/listbox/ListboxObject.h"
#include "runtime/support/VQToolbox.h"

namespace cellgeometry {

constexpr int32_t kTriangleSize = 12;
constexpr int32_t kCheckBoxSize = 12;
constexpr int32_t kSlot = 20;  // the check box's and the picture's room
constexpr int32_t kTextRightMargin = 5;
constexpr int32_t kLeastTextOffset = -4;

// DefaultRowHeight when set (above 0); else the text height, at least 18 in
// a hierarchical list, plus 4.
inline int32_t RowHeight(int32_t defaultRowHeight, int32_t textHeight, bool hierarchical) {
  if (defaultRowHeight > 0) return defaultRowHeight;
  if (hierarchical) textHeight = std::max(textHeight, 18);
  return textHeight + 4;
}

// Column 0 of a hierarchical list leaves room for the triangle at its depth.
inline int32_t Indent(bool hierarchicalColumn0, int32_t depth) { return hierarchicalColumn0 ? 12 * depth + 20 : 4; }

// Pane coordinates reach the drawing in 16 bits, moved there by the pane's
// place in its window. A cell edge farther out than this, as a column wider
// than the view or scrolled far from it has, is cut to it: what lies between
// keeps its place, and nothing far away wraps round into view.
constexpr int32_t kFarthestEdge = 16383;

inline int16_t WithinReach(int64_t x) { return int16_t(std::clamp<int64_t>(x, -kFarthestEdge, kFarthestEdge)); }

// A cell's rectangle from its edges, summed wider, and its row's top and bottom.
inline VQ::Rect CellSpan(int64_t left, int64_t right, int16_t top, int16_t bottom) {
  VQ::Rect r;
  VQ::SetRect(&r, WithinReach(left), top, WithinReach(right), bottom);
  return r;
}

inline VQ::Rect Square(int32_t left, int32_t top, int32_t size) {
  VQ::Rect r;
  VQ::SetRect(&r, int16_t(left), int16_t(top), int16_t(left + size), int16_t(top + size));
  return r;
}

inline int32_t CentreY(const VQ::Rect& cell) { return (cell.top + cell.bottom) / 2; }

inline VQ::Rect DisclosureSquare(const VQ::Rect& cell, int32_t depth) {
  return Square(cell.left + 12 * depth + 4, CentreY(cell) - kTriangleSize / 2, kTriangleSize);
}

inline VQ::Rect CheckBoxRect(const VQ::Rect& cell, int32_t indent) {
  return Square(cell.left + indent, CentreY(cell) - kCheckBoxSize / 2, kCheckBoxSize);
}

// The horizontal centre of the picture.
inline int32_t PictureCentreX(const VQ::Rect& cell, int32_t indent, bool checkBox) {
  return cell.left + indent + (checkBox ? kSlot : 0) + 8;
}

inline VQ::Rect TextArea(const VQ::Rect& cell, int32_t indent, bool checkBox, bool picture) {
  VQ::Rect r = cell;
  r.left = int16_t(cell.left + indent + (checkBox ? kSlot : 0) + (picture ? kSlot : 0));
  return r;
}

// The text's x offset from the text area's left edge. beforeSeparator is the
// width of the text before its first decimal separator, -1 when it has none.
inline int32_t TextOffset(int32_t alignment, int32_t alignmentOffset, int32_t areaWidth, int32_t textWidth,
                          int32_t beforeSeparator) {
  const int32_t usable = areaWidth - kTextRightMargin;
  int32_t x = alignmentOffset;
  if (alignment == kAlignDecimal && beforeSeparator < 0) alignment = kAlignRight;
  switch (alignment) {
    case kAlignCenter: x += (usable - textWidth) / 2; break;
    case kAlignRight: x += usable - textWidth; break;
    case kAlignDecimal: x += usable - beforeSeparator; break;
    default: break;
  }
  return std::max(x, kLeastTextOffset);
}

// How far a side of the cell moves up or left so that the line is shared.
inline int32_t LineShift(int32_t thickness) { return std::max((thickness + 1) / 2, 1); }

}  // namespace cellgeometry
