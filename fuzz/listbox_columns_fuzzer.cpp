// libFuzzer target of the listbox's width expressions and column layout: the
// first two bytes pick the list width and the column count, the rest is lines
// of "width|minimum|maximum" expressions, one per column; then every divider
// is dragged to a width the input picks. Layout results must keep the star
// columns inside the width the fixed ones leave, and nothing may read outside
// a record.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "controls/listbox/ColumnLayout.h"
#include "controls/listbox/WidthExpression.h"
#include "runtime/app/RuntimeErrorAlert.h"

namespace {

bool IgnoreReport(const RuntimeErrorReport&) { return true; }

string Piece(const std::string& text) { return string(text.data(), uint32_t(text.size()), kEncodingUTF8); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 4096) return 0;
  SetRuntimeErrorAlertHook(IgnoreReport);
  int32_t listWidth = data[0] * 4;
  ColumnLayout layout(listWidth + 3);
  layout.SetListArea(1, 1 + listWidth);
  layout.SetColumnCount(data[1] % 66);
  layout.SetColumnsUserResizable(true);
  std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
  int32_t col = 0;
  size_t start = 0;
  while (start <= rest.size() && col < kListboxMaxColumns) {
    size_t end = rest.find('\n', start);
    if (end == std::string::npos) end = rest.size();
    std::string line = rest.substr(start, end - start);
    size_t bar1 = line.find('|');
    size_t bar2 = bar1 == std::string::npos ? std::string::npos : line.find('|', bar1 + 1);
    layout.SetWidthExpression(col, Piece(line.substr(0, bar1)));
    if (bar1 != std::string::npos) layout.SetMinWidthExpression(col, Piece(line.substr(bar1 + 1, bar2 - bar1 - 1)));
    if (bar2 != std::string::npos) layout.SetMaxWidthExpression(col, Piece(line.substr(bar2 + 1)));
    col++;
    start = end + 1;
  }
  layout.LayoutColumns();
  if (layout.StarWeightSum() > 0) {
    // Stars share exactly what the fixed widths leave, nothing when those
    // overflow the list, and no star is ever narrower than nothing. A column
    // counts as a star as the layout reads it: the empty text is weight 1.
    int64_t fixed = 0, stars = 0;
    for (int32_t c = 0; c < layout.ColumnCount(); c++) {
      int32_t width = layout.Column(c).width;
      if (ParseWidthExpression(layout.GetWidthExpression(c)).kind != WidthKind::kStar) {
        fixed += width;
      } else {
        if (width < 0) abort();
        stars += width;
      }
    }
    if (stars != std::max<int64_t>(0, listWidth + layout.LayoutSlack() - fixed)) abort();
  }
  for (int32_t c = 0; c < layout.ColumnCount(); c++) {
    int32_t w = data[(c + 2) % size] * 3 - 100;
    layout.ConstrainColumnWidth(c, &w, layout.Column(c).left + w);
    layout.SetColumnWidthActual(c, w);
    layout.GetWidthExpression(c);
    layout.GetMinWidthExpression(c);
    layout.GetMaxWidthExpression(c);
  }
  bool onDivider;
  for (int32_t x = -5; x < listWidth + 10; x += 7) layout.HeaderHitTest(x, 3, 0, 20, &onDivider);
  layout.LayoutColumns();
  return 0;
}
