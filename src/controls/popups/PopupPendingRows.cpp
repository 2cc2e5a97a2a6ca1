// The side table of the rows added to popup menus before their panes exist.
#include "controls/popups/PopupPendingRows.h"

#include <unordered_map>

#include "runtime/text/EndOfLine.h"

namespace {

// Keeps, per popup object, the rows added before its pane exists, next to the text they were
// joined into. RememberPopupRow grows both together, and TakePopupRows hands the rows out once and
// erases the entry. An entry counts only while the InitialValue is still the very storage recorded
// in joined: addresses are compared, not characters.
struct PendingRows {
  string base;                // the InitialValue before the first remembered row
  std::vector<string> rows;   // each row whole, in order
  string joined;              // the InitialValue these rows made; its record identifies it
};

std::unordered_map<RuntimeObject*, PendingRows>& Table() {
  static std::unordered_map<RuntimeObject*, PendingRows> table;
  return table;
}

}  // namespace

std::vector<string> SplitPopupInitialValue(stringStorage* text) {
  std::vector<string> rows;
  if (!text) return rows;
  string cr("\r");
  string normal = string::Adopt(RuntimeReplaceLineEndings(text, cr.Storage()));
  const char* bytes = normal.CString();
  const int32_t length = normal.Length();
  int32_t start = 0;
  // Runs one step past the last byte so that the end of the text closes the last row: "A\r\rB"
  // gives "A", "" and "B", while "A\r" gives only "A" and an empty text gives no row.
  for (int32_t i = 0; i <= length; ++i) {
    if (i < length && bytes[i] != '\r') continue;
    if (i == length && start == length) break;
    rows.emplace_back(bytes + start, uint32_t(i - start), normal.Encoding());
    start = i + 1;
  }
  return rows;
}

void RememberPopupRow(stringStorage** initialValue, RuntimeObject* popup, const string& row) {
  string current(*initialValue);
  auto it = Table().find(popup);
  // A stale entry is dropped first, so that the current text becomes the new base and rows
  // remembered under the old text do not return.
  if (it != Table().end() && it->second.joined.Storage() != *initialValue) {
    Table().erase(it);
    it = Table().end();
  }
  if (it == Table().end()) it = Table().emplace(popup, PendingRows{current, {}, string()}).first;
  string joined = current.Length() > 0 ? current + string("\r") + row : row;
  it->second.rows.push_back(row);
  stringStorage* stored = joined.ExtractStringStorage();
  stringStorage::RemoveReference(*initialValue);
  *initialValue = stored;
  it->second.joined = joined;
}

void ForgetPopupRows(RuntimeObject* popup) { Table().erase(popup); }

std::vector<string> TakePopupRows(stringStorage* initialValue, RuntimeObject* popup) {
  auto it = Table().find(popup);
  if (it == Table().end() || it->second.joined.Storage() != initialValue) {
    if (it != Table().end()) Table().erase(it);
    return SplitPopupInitialValue(initialValue);
  }
  // With base "A" and one remembered row "B\rC" this gives two rows, where splitting the joined
  // text would give three.
  std::vector<string> rows = SplitPopupInitialValue(it->second.base.Storage());
  rows.insert(rows.end(), it->second.rows.begin(), it->second.rows.end());
  Table().erase(it);
  return rows;
}

size_t PopupRowsPendingCount() { return Table().size(); }
