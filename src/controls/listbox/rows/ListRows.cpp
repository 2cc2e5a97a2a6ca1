// The listbox's rows and cells: records, hierarchy, texts and borders.
#include "controls/listbox/rows/ListRows.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <new>
#include <utility>

#include "controls/listbox/rows/Room.h"

namespace {

// Cells are numbered 0..255; pieces of a text from 255 on are dropped.
constexpr int32_t kLastCellColumn = 255;
constexpr int32_t kLastPiece = 254;
constexpr char kEndOfLine = '\n';

string TextOf(const char* begin, const char* end) {
  return begin == end ? string() : string(begin, uint32_t(end - begin), kEncodingUTF8);
}

}  // namespace

// ---- Records ----

CellEntry::~CellEntry() {
  if (mPicture) RuntimeUnlockObject(mPicture);
  if (mTag) RuntimeUnlockObject(mTag);
}

void CellEntry::SetPicture(RuntimeObject* picture) {
  if (picture) RuntimeLockObject(picture);
  if (mPicture) RuntimeUnlockObject(mPicture);
  mPicture = picture;
}

void CellEntry::SetTag(RuntimeObject* tag) {
  if (tag) RuntimeLockObject(tag);
  if (mTag) RuntimeUnlockObject(mTag);
  mTag = tag;
}

int32_t& CellEntry::Border(int32_t side) {
  switch (side) {
    case kSideTop: return mBorderTop;
    case kSideLeft: return mBorderLeft;
    case kSideBottom: return mBorderBottom;
    default: return mBorderRight;
  }
}

RowEntry::~RowEntry() { DeleteCells(mCells); }

void DeleteCells(CellEntry* cells) {
  for (CellEntry* cell = cells; cell;) {
    CellEntry* next = cell->mNext;
    delete cell;
    cell = next;
  }
}

std::vector<RowEntry*>& ListRows::CondemnedRows() {
  static std::vector<RowEntry*> condemned;
  return condemned;
}

bool ListRows::ReserveRemoval() {
  std::vector<RowEntry*>& condemned = CondemnedRows();
  return condemned.size() < condemned.capacity() || listroom::Reserve(condemned, condemned.size() + 16);
}

// ---- Row records ----

int32_t ListRows::RowCount() { return mHost->ProviderMode() ? mHost->ProviderRowCount() : mRows.Count(); }

bool ListRows::ReorderRows(const std::vector<int32_t>& order) {
  const int32_t n = mRows.Count();
  if (int32_t(order.size()) != n) {
    mHost->ReportInternalError(__LINE__, "order.size() == mRows.size()");
    return false;
  }
  std::vector<RowEntry*> old;
  try {
    old.resize(static_cast<size_t>(n));
  } catch (const std::exception&) {
    return false;
  }
  mGeneration++;
  for (int32_t i = 0; i < n; i++) old[size_t(i)] = mRows[i];
  for (int32_t i = 0; i < n; i++) {
    mRows[i] = old[size_t(order[size_t(i)])];
    if (mRows[i] == mEdited) mEditedRow = i;
  }
  ExpansionsLost(false);
  return true;
}

void ListRows::InsertEntry(int32_t index, RowEntry* entry) {
  mRows.Insert(index, entry);  // cannot fail: the room is reserved
  mGeneration++;
  RowsInsertedAt(index, entry);
  mHost->RowsInserted(index, 1);
}

int32_t ListRows::AppendRowEntry(CellEntry* cells, int16_t depth, int16_t folderState) {
  return InsertRowEntry(mRows.Count(), cells, depth, folderState);
}

int32_t ListRows::InsertRowEntry(int32_t index, CellEntry* cells, int16_t depth, int16_t folderState) {
  if (mHost->ProviderMode()) {
    DeleteCells(cells);  // the chain was handed over: let it go
    return -1;
  }
  mHost->CommitCellEdit();
  index = std::max(0, std::min(index, mRows.Count()));
  // The room is had first: an insertion that cannot have it changes nothing.
  RowEntry* entry = nullptr;
  if (!mHost->ReserveRowInsertion() || !mRows.Reserve() ||
      !(entry = new (std::nothrow) RowEntry(cells, depth, folderState))) {
    DeleteCells(cells);
    return -1;
  }
  InsertEntry(index, entry);
  return index;
}

int32_t ListRows::AddRow(const string& text, int16_t folderState) {
  if (mHost->ProviderMode()) return -1;
  CellEntry* cell = new (std::nothrow) CellEntry(0);
  if (!cell) return -1;
  cell->mText = text.GetUTF8String();
  return AddRowOfCells(cell, folderState);
}

int32_t ListRows::AddRowOfCells(CellEntry* cells, int16_t folderState) {
  int32_t folder = 0, end = 0;
  if (LocateExpansion(&folder, &end))
    return InsertRowEntry(end, cells, int16_t(RowDepth(folder) + 1), folderState);
  return AppendRowEntry(cells, 0, folderState);
}

bool ListRows::MakeCells(int32_t row, int32_t count) {
  RowEntry* entry = GetRowEntry(row);
  if (!entry) return false;
  // New cells go after the last one the row has: a refusal takes off what
  // came after it.
  CellEntry** tail = &entry->mCells;
  while (*tail) tail = &(*tail)->mNext;
  CellEntry** end = tail;
  for (int32_t column = 0; column < count; column++) {
    if (FindCell(row, column, false)) continue;
    CellEntry* cell = new (std::nothrow) CellEntry(uint8_t(column));
    if (!cell) {
      DeleteCells(*tail);
      *tail = nullptr;
      return false;
    }
    *end = cell;
    end = &cell->mNext;
  }
  return true;
}

CellEntry* ListRows::CellsOf(const std::vector<string>& pieces, int32_t count) {
  CellEntry* chain = nullptr;
  for (int32_t k = count - 1; k >= 0; k--) {
    CellEntry* cell = new (std::nothrow) CellEntry(uint8_t(k));
    if (!cell) {
      DeleteCells(chain);
      return nullptr;
    }
    cell->mText = pieces[size_t(k)];
    cell->mNext = chain;
    chain = cell;
  }
  return chain;
}

void ListRows::LinkCell(int32_t row, CellEntry* cell) {
  RowEntry* entry = GetRowEntry(row);
  if (!entry) return DeleteCells(cell);
  CellEntry** tail = &entry->mCells;
  while (*tail) tail = &(*tail)->mNext;
  *tail = cell;
}

void ListRows::TakeBackRows(std::vector<RowEntry*>* added) {
  for (; !added->empty(); added->pop_back()) TakeBackRow(added->back());
}

void ListRows::TakeBackRow(RowEntry* entry) {
  const int32_t at = FindRow(entry, -1);
  if (at < 0) return;
  mRows.Remove(at);
  mGeneration++;
  RowRemovedAt(at, entry);
  mHost->RowsRemoved(at, 1, false);
  mHost->SetEngineRowCount(mRows.Count());
  delete entry;
}

void ListRows::RemoveRow(int32_t row) {
  if (mHost->ProviderMode() || row < 0 || row >= mRows.Count()) return;
  RowEntry* entry = GetRowEntry(row);
  std::vector<RowEntry*>& condemned = CondemnedRows();
  if (std::find(condemned.begin(), condemned.end(), entry) != condemned.end()) return;
  // No room to note the removal under way: the row stays.
  if (!ReserveRemoval()) return;
  condemned.push_back(entry);
  // The edit's handlers and the receivers told may each move the row: it is
  // looked for again after each.
  mHost->EndEditForRemoval(row, 1);
  int32_t at = FindRow(entry, row);
  const bool told = at >= 0 && mHost->RowsRemoving(at, 1);
  mGeneration++;
  at = FindRow(entry, at);
  if (at >= 0) {
    mRows.Remove(at);
    RowRemovedAt(at, entry);
  }
  mHost->RowsRemoved(at, at >= 0 ? 1 : 0, told);
  mHost->SetEngineRowCount(mRows.Count());
  delete entry;
  if (condemned.empty()) {
    mHost->ReportInternalError(__LINE__, "sCondemnedRows.size() > 0");
    return;
  }
  if (condemned.back() != entry) mHost->ReportInternalError(__LINE__, "sCondemnedRows.peek_back() == p");
  condemned.pop_back();
}

void ListRows::RemoveAllRows() {
  mHost->EndEditForRemoval(0, RowCount());
  const int32_t before = RowCount();
  const bool told = mHost->RowsRemoving(0, before);
  // Every row there is once the receivers were told goes, those they added too.
  const int32_t count = mHost->ProviderMode() ? before : mRows.Count();
  if (!mHost->ProviderMode()) {
    const std::vector<RowEntry*>& condemned = CondemnedRows();
    for (int32_t i = 0; i < mRows.Count(); i++) {
      RowEntry* entry = GetRowEntry(i);
      if (std::find(condemned.begin(), condemned.end(), entry) == condemned.end()) delete entry;
    }
    AllRowsGone();
  }
  mHost->RowsRemoved(0, count, told);
  // Rows the receivers added once told are counted.
  if (!mHost->ProviderMode()) mHost->SetEngineRowCount(mRows.Count());
}

void ListRows::DestroyAll() {
  // No question to the host: this also runs while the pane is destroyed.
  for (int32_t i = 0; i < mRows.Count(); i++) delete mRows[i];
  AllRowsGone();
}

// ---- Lookups ----

RowEntry* ListRows::GetRowEntry(int32_t row) {
  if (mHost->ProviderMode()) return nullptr;
  if (row < 0 || row >= mRows.Count()) {
    mHost->ReportInternalError(__LINE__, "row >= 0 && row < mRows.Count()");
    return nullptr;
  }
  return mRows[row];
}

ListRows::FollowedEntries::FollowedEntries(ListRows* rows, std::vector<const RowEntry*> entries)
    : mRows(rows), mEntries(std::move(entries)) {
  mEntries.erase(std::remove(mEntries.begin(), mEntries.end(), nullptr), mEntries.end());
  std::sort(mEntries.begin(), mEntries.end(), std::less<const RowEntry*>());
  Follow();
}

ListRows::FollowedEntries::FollowedEntries(ListRows* rows, const RowEntry* entry) : mRows(rows) {
  try {
    if (entry) mEntries.push_back(entry);
  } catch (const std::exception&) {
    return;
  }
  Follow();
}

ListRows::FollowedEntries::FollowedEntries(ListRows* rows, const SelectionRanges& selection) : mRows(rows) {
  const int32_t count = rows->mRows.Count();
  try {
    mEntries.reserve(size_t(std::min<int64_t>(selection.SelectedCount(), count)));
    for (size_t i = 0; i < selection.RangeCount(); i++) {
      const SelectionRange range = selection.RangeAt(i);
      for (int32_t r = range.first; r <= range.Last() && r < count; r++) mEntries.push_back(rows->mRows[r]);
    }
  } catch (const std::exception&) {
    std::vector<const RowEntry*>().swap(mEntries);
    return;
  }
  std::sort(mEntries.begin(), mEntries.end(), std::less<const RowEntry*>());
  Follow();
}

// The list learns of it last: a refusal leaves nothing to undo.
void ListRows::FollowedEntries::Follow() {
  try {
    mRows->mFollowed.push_back(this);
  } catch (const std::exception&) {
    mEntries.clear();
    return;
  }
  mLeft = mEntries.size();
  mFollowing = true;
}

ListRows::FollowedEntries::~FollowedEntries() {
  if (!mFollowing) return;
  std::vector<FollowedEntries*>& followed = mRows->mFollowed;
  followed.erase(std::find(followed.begin(), followed.end(), this));
}

// A forgotten entry keeps its place marked in its lowest address bit (a row
// record is aligned past it): it is then between its own address and the
// next entry's, so the order stays, and equals no record's address.
static_assert(alignof(RowEntry) >= 2, "a followed entry is marked forgotten in its lowest address bit");

const RowEntry* ListRows::FollowedEntries::Marked(const RowEntry* entry) {
  return reinterpret_cast<const RowEntry*>(reinterpret_cast<uintptr_t>(entry) | 1);
}

bool ListRows::FollowedEntries::Holds(const RowEntry* entry) const {
  return std::binary_search(mEntries.begin(), mEntries.end(), entry, std::less<const RowEntry*>());
}

int32_t ListRows::FollowedEntries::Row(int32_t hint) const {
  for (const RowEntry* entry : mEntries)
    if (entry != Marked(entry)) return mRows->FindRow(entry, hint);
  return -1;
}

void ListRows::FollowedEntries::Forget(const RowEntry* entry) {
  const auto at = std::lower_bound(mEntries.begin(), mEntries.end(), entry, std::less<const RowEntry*>());
  if (at == mEntries.end() || *at != entry) return;
  *at = Marked(entry);
  mLeft--;
}

void ListRows::FollowedEntries::ForgetAll() {
  mEntries.clear();
  mLeft = 0;
}

int32_t ListRows::FindRow(const RowEntry* entry, int32_t hint) const {
  if (!entry) return -1;
  if (hint >= 0 && hint < mRows.Count() && mRows[hint] == entry) return hint;
  for (int32_t i = 0; i < mRows.Count(); i++)
    if (mRows[i] == entry) return i;
  return -1;
}

CellEntry* ListRows::GetRowCells(int32_t row) {
  RowEntry* entry = GetRowEntry(row);
  return entry ? entry->mCells : nullptr;
}

CellEntry* ListRows::FindCell(int32_t row, int32_t column, bool create) {
  if (mHost->ProviderMode() || row < 0 || row >= mRows.Count() || column < 0 || column > kLastCellColumn)
    return nullptr;
  RowEntry* entry = GetRowEntry(row);
  CellEntry** link = &entry->mCells;
  for (; *link; link = &(*link)->mNext)
    if ((*link)->mColumn == column) return *link;
  if (!create) return nullptr;
  *link = new (std::nothrow) CellEntry(uint8_t(column));
  return *link;
}

int32_t ListRows::RowDepth(int32_t row) {
  RowEntry* entry = row >= 0 && row < mRows.Count() ? GetRowEntry(row) : nullptr;
  return entry ? entry->mDepth : 0;
}

int32_t ListRows::SubtreeEnd(int32_t row) {
  if (mHost->ProviderMode()) return row + 1;
  const int32_t depth = RowDepth(row);
  int32_t end = row + 1;
  while (end < mRows.Count() && RowDepth(end) > depth) end++;
  return end;
}

bool ListRows::IsRowExpanded(int32_t row) {
  RowEntry* entry = row >= 0 && row < mRows.Count() ? GetRowEntry(row) : nullptr;
  return entry && entry->mFolderState == 1;
}

bool ListRows::IsFolder(int32_t row) {
  RowEntry* entry = row >= 0 && row < mRows.Count() ? GetRowEntry(row) : nullptr;
  return entry && entry->mFolderState >= 0;
}

uint8_t ListRows::EffectiveCellType(int32_t row, int32_t column) {
  if (column < 0 || column >= kListboxStoredColumns) return kTypeDefault;
  CellEntry* cell = FindCell(row, column, false);
  if (cell && cell->mType != kTypeDefault) return cell->mType;
  return mHost->ColumnType(column);
}

int32_t ListRows::EffectiveCellAlignment(int32_t row, int32_t column) {
  if (column < 0 || column >= kListboxStoredColumns) return kAlignDefault;
  CellEntry* cell = FindCell(row, column, false);
  if (cell && cell->mAlignment != kAlignDefault) return cell->mAlignment;
  return mHost->ColumnAlignment(column);
}

int32_t ListRows::EffectiveAlignmentOffset(int32_t row, int32_t column) {
  if (column < 0 || column >= kListboxStoredColumns) return 0;
  CellEntry* cell = FindCell(row, column, false);
  if (cell && (cell->mAlignment != kAlignDefault || cell->mAlignmentOffset != 0)) return cell->mAlignmentOffset;
  return mHost->ColumnAlignmentOffset(column);
}

int32_t ListRows::GetCellBorder(int32_t side, int32_t row, int32_t column, bool merged) {
  if (!merged) {
    if (row < 0 || row >= mRows.Count() || column < 0 || column >= kListboxStoredColumns) return kBorderDefault;
    CellEntry* cell = FindCell(row, column, false);
    return cell ? cell->Border(side) : kBorderDefault;
  }
  int32_t kind = GetCellBorder(side, row, column, false);
  switch (side) {
    case kSideTop: kind = std::max(kind, GetCellBorder(kSideBottom, row - 1, column, false)); break;
    case kSideLeft: kind = std::max(kind, GetCellBorder(kSideRight, row, column - 1, false)); break;
    case kSideBottom:
      // The last row number has no row below it.
      if (row < INT32_MAX) kind = std::max(kind, GetCellBorder(kSideTop, row + 1, column, false));
      break;
    default: kind = std::max(kind, GetCellBorder(kSideLeft, row, column + 1, false)); break;
  }
  if (kind != kBorderDefault) return kind;
  return side == kSideTop || side == kSideBottom ? mHorizontalGridLines : mVerticalGridLines;
}

int32_t ListRows::BorderThickness(int32_t side, int32_t row, int32_t column) {
  switch (GetCellBorder(side, row, column, true)) {
    case kBorderThinDotted:
    case kBorderThinSolid: return 1;
    case kBorderThickSolid: return 2;
    case kBorderDoubleThinSolid: return 3;
    default: return 0;
  }
}

RuntimeObject* ListRows::GetCellPicture(int32_t row, int32_t column) {
  CellEntry* cell = FindCell(row, column, false);
  return cell ? cell->mPicture : nullptr;
}

// ---- Changes ----

void ListRows::SetCellPicture(int32_t row, int32_t column, RuntimeObject* picture) {
  CellEntry* cell = FindCell(row, column, false);
  if (cell && cell->mPicture == picture) return;
  if (!cell) cell = FindCell(row, column, true);
  if (!cell) return;
  cell->SetPicture(picture);
  mHost->InvalidateCell(row, column);
}

void ListRows::SetCellBorder(int32_t side, int32_t row, int32_t column, int32_t kind) {
  if (mHost->ProviderMode() || row < 0 || column < 0) return;
  CellEntry* cell = FindCell(row, column, true);
  if (!cell) return;
  cell->Border(side) = kind;
  mHost->InvalidateCell(row, column);
  int32_t r = row, c = column;
  switch (side) {
    case kSideTop: r--; break;
    case kSideLeft: c--; break;
    case kSideBottom: r++; break;
    default: c++; break;
  }
  if (r >= 0 && c >= 0) mHost->InvalidateCell(r, c);
}

void ListRows::SetCellText(int32_t row, int32_t column, const string& text, bool heading) {
  if (mHost->ProviderMode()) return;
  // A whole row's text may name the row after the last, which it appends.
  const bool rowOk = row >= -1 && (column == -1 ? row <= mRows.Count() : row < mRows.Count());
  if (!rowOk || column < -1 || column > kLastCellColumn) {
    mHost->RaiseOutOfBounds();
    return;
  }
  const string utf8 = text.GetUTF8String();
  if (row >= 0 && column >= 0) {
    // A cell that cannot be had is not set.
    CellEntry* cell = FindCell(row, column, true);
    if (!cell) return;
    cell->mText = utf8;
    mHost->InvalidateCell(row, column);
  } else if (row >= 0) {
    SetRowText(row, utf8);
  } else if (column >= 0) {
    SetColumnText(column, utf8);
  } else {
    SetListText(utf8, heading);
  }
}

bool ListRows::CutAtTabs(const char* begin, const char* end, std::vector<string>* pieces) {
  pieces->clear();
  try {
    for (const char* p = begin;; p++) {
      if (p == end || *p == '\t') {
        pieces->push_back(TextOf(begin, p));
        if (p == end) return true;
        begin = p + 1;
      }
    }
  } catch (const std::exception&) {
    pieces->clear();
    return false;
  }
}

void ListRows::SetRowText(int32_t row, const string& text) {
  if (text.IsEmpty()) return;
  if (row < 0) return mHost->ReportInternalError(__LINE__, "row >= 0");
  if (mHost->ProviderMode()) return mHost->ReportInternalError(__LINE__, "not mOwner->mBoundData");
  const char* begin = text.CString();
  const char* end = begin + text.Length();
  if (const char* lineEnd = static_cast<const char*>(memchr(begin, kEndOfLine, size_t(end - begin)))) end = lineEnd;
  std::vector<string> pieces;
  if (!CutAtTabs(begin, end, &pieces)) return;
  const int32_t n = int32_t(pieces.size());
  const int32_t cells = std::min(n, kLastPiece + 1);
  // Every cell is had before any text changes: a row that cannot have them
  // all keeps its texts, and a new one is not added.
  if (row >= mRows.Count()) {
    CellEntry* chain = CellsOf(pieces, cells);
    // Inside an ExpandRow handler the added row goes under the folder, not to
    // the index asked for.
    if (!chain || (row = AddRowOfCells(chain, -1)) < 0) return;
  } else {
    if (!MakeCells(row, cells)) return;
    for (int32_t k = 0; k < cells; k++) FindCell(row, k, false)->mText = pieces[size_t(k)];
  }
  mHost->SetColumnCount(std::min(std::max(mHost->ColumnCount(), n), kListboxStoredColumns));
  mHost->InvalidateCell(row, -1);
}

void ListRows::SetColumnText(int32_t column, const string& text) {
  if (text.IsEmpty()) return;
  if (column < 0) return mHost->ReportInternalError(__LINE__, "column >= 0");
  if (mHost->ProviderMode()) return mHost->ReportInternalError(__LINE__, "not mOwner->mBoundData");
  // Every line's text, the cells the rows there lack and the room to note
  // the rows to come are had before anything changes; a row to come that
  // cannot be had takes those added before it off again. A refusal anywhere
  // leaves the list as it was.
  struct Line {
    bool has;
    string text;
    CellEntry* made;
    RowEntry* row;  // the row it goes into, followed through the adds
    int32_t at;     // where that row was last seen
  };
  std::vector<Line> lines;
  std::vector<RowEntry*> added;
  auto letGo = [&] {
    for (Line& line : lines) DeleteCells(line.made);
  };
  try {
    std::vector<string> pieces;
    for (const char *p = text.CString(), *end = p + text.Length(); p < end;) {
      const char* lineEnd = static_cast<const char*>(memchr(p, kEndOfLine, size_t(end - p)));
      if (!lineEnd) lineEnd = end;
      if (!CutAtTabs(p, lineEnd, &pieces)) return letGo();
      const bool has = column <= kLastPiece && size_t(column) < pieces.size();
      lines.push_back({has, has ? pieces[size_t(column)] : string(), nullptr, nullptr, int32_t(lines.size())});
      p = lineEnd == end ? end : lineEnd + 1;
    }
    added.reserve(lines.size());
  } catch (const std::exception&) {
    return letGo();
  }
  const int32_t there = std::min(int32_t(lines.size()), mRows.Count());
  // The rows there are followed: the first row added commits a running edit,
  // whose handlers may remove them (and make others where they were).
  std::vector<const RowEntry*> known;
  if (!listroom::Reserve(known, size_t(there))) return letGo();
  for (int32_t line = 0; line < there; line++) known.push_back(lines[size_t(line)].row = GetRowEntry(line));
  const FollowedEntries followed(this, std::move(known));
  if (!followed.Following()) return letGo();
  for (int32_t line = 0; line < int32_t(lines.size()); line++) {
    Line& l = lines[size_t(line)];
    // A row to come has its first cell from its add.
    const bool lacks = line < there ? !FindCell(line, column, false) : column != 0;
    if (!l.has || !lacks) continue;
    if (!(l.made = new (std::nothrow) CellEntry(uint8_t(column)))) return letGo();
  }
  // A line past the last row goes into the row its add made (under the
  // expanding folder inside an ExpandRow handler).
  for (size_t line = size_t(there); line < lines.size(); line++) {
    const int32_t row = AddRow(string(), -1);
    if (row < 0) {
      TakeBackRows(&added);
      return letGo();
    }
    added.push_back(GetRowEntry(row));
    lines[line].row = added.back();
    lines[line].at = row;
  }
  for (size_t line = 0; line < lines.size(); line++) {
    Line& l = lines[line];
    const int32_t row = line >= size_t(there) || followed.Holds(l.row) ? FindRow(l.row, l.at) : -1;
    if (l.made) {
      // Rows an edit's handlers changed meanwhile may have the cell now.
      if (row < 0 || row >= mRows.Count() || FindCell(row, column, false)) {
        DeleteCells(l.made);
        l.made = nullptr;
      } else {
        LinkCell(row, l.made);
        l.made = nullptr;
      }
    }
    if (!l.has || row < 0 || row >= mRows.Count()) continue;
    if (CellEntry* cell = FindCell(row, column, false)) cell->mText = l.text;
  }
  if (mHost->ColumnCount() < column + 1) mHost->SetColumnCount(std::min(column + 1, kListboxStoredColumns));
  mHost->InvalidateCell(-1, column);
}

void ListRows::SetListText(const string& text, bool heading) {
  if (mHost->ProviderMode()) return mHost->ReportInternalError(__LINE__, "not mOwner->mBoundData");
  const char* p = text.CString();
  const char* end = p + text.Length();
  auto nextLine = [&](const char** lineEnd) {
    *lineEnd = static_cast<const char*>(memchr(p, kEndOfLine, size_t(end - p)));
    if (!*lineEnd) *lineEnd = end;
  };
  // The new rows, whole, and the room to hold them are had before the old
  // rows go: a text that cannot have them leaves the list as it was.
  BlockSequence<RowEntry*> fresh;
  std::vector<RowEntry*> added;
  auto letGo = [&] {
    for (int32_t i = 0; i < fresh.Count(); i++) delete fresh[i];
  };
  const char* lineEnd;
  string headings;
  const bool headingLine = !text.IsEmpty() && heading && mHost->HasHeading();
  int32_t widest = 0;
  try {
    if (headingLine) {
      nextLine(&lineEnd);
      headings = TextOf(p, lineEnd);
      p = lineEnd == end ? end : lineEnd + 1;
    }
    std::vector<string> pieces;
    while (p < end) {
      nextLine(&lineEnd);
      if (!CutAtTabs(p, lineEnd, &pieces)) return letGo();
      const int32_t cells = int32_t(std::min(pieces.size(), size_t(kLastPiece) + 1));
      CellEntry* chain = CellsOf(pieces, cells);
      RowEntry* entry = chain ? new (std::nothrow) RowEntry(chain, 0, -1) : nullptr;
      if (!entry) {
        DeleteCells(chain);
        return letGo();
      }
      if (!fresh.Insert(fresh.Count(), entry)) {
        delete entry;
        return letGo();
      }
      widest = std::max(widest, int32_t(pieces.size()));
      p = lineEnd == end ? end : lineEnd + 1;
    }
    // Room to note the rows added one at a time, should receivers add rows
    // while the list empties.
    added.reserve(size_t(fresh.Count()));
  } catch (const std::exception&) {
    return letGo();
  }
  RemoveAllRows();
  if (text.IsEmpty()) return;
  if (headingLine) mHost->SetHeadings(headings);
  int32_t folder = 0, folderEnd = 0;
  if (mRows.Count() == 0 && !LocateExpansion(&folder, &folderEnd)) {
    // In place of the list emptied: nothing selected there needs room.
    const int32_t count = fresh.Count();
    mRows.Swap(fresh);
    mGeneration++;
    for (int32_t i = 0; i < count; i++) RowsInsertedAt(i, mRows[i]);
    if (count > 0) mHost->RowsInserted(0, count);
  } else {
    // The receivers told of the rows going added rows meanwhile: the new
    // ones go where an add puts them, all of them; a row refused takes those
    // added before it off again, and the receivers' rows stay.
    for (int32_t i = 0; i < fresh.Count(); i++) {
      RowEntry* entry = fresh[i];
      fresh.Set(i, nullptr);
      // The add takes the cells, made or not.
      const int32_t row = AddRowOfCells(std::exchange(entry->mCells, nullptr), -1);
      delete entry;
      if (row < 0) {
        TakeBackRows(&added);
        letGo();
        mHost->InvalidateCell(-1, -1);
        return;
      }
      added.push_back(GetRowEntry(row));
    }
  }
  if (!heading) mHost->SetColumnCount(std::min(widest, kListboxStoredColumns));
  mHost->InvalidateCell(-1, -1);
}

// A row's cells in column order, from column 0 to the last one the row has,
// an empty field for each column without a cell: the text goes back into the
// same columns when it is given to the row again.
string ListRows::RowText(int32_t row, int32_t column) {
  string edited;
  if (column >= 0) {
    if (mHost->EditedCellText(row, column, &edited)) return edited;
    CellEntry* cell = FindCell(row, column, false);
    return cell ? cell->mText : string();
  }
  int32_t last = -1;
  for (CellEntry* cell = GetRowCells(row); cell; cell = cell->mNext) last = std::max(last, int32_t(cell->mColumn));
  string text;
  for (int32_t c = 0; c <= last; c++) {
    if (c > 0) text += "\t";
    text += RowText(row, c);
  }
  return text;
}

bool ListRows::ReadOwnCell(int32_t row, int32_t column, string* text) const {
  if (row < 0 || row >= mRows.Count() || column < 0 || column > kLastCellColumn) return false;
  const CellEntry* cell = mRows[row]->mCells;
  while (cell && cell->mColumn != column) cell = cell->mNext;
  *text = cell ? cell->mText : string();
  return true;
}

string ListRows::GetCellText(bool selectedOnly, int32_t row, int32_t column, const std::vector<int32_t>* selected) {
  const int32_t count = RowCount();
  if (!selectedOnly && (row < -1 || row >= count || column < -1 || column > kLastCellColumn)) {
    mHost->RaiseOutOfBounds();
    return string();
  }
  // One row of the list's own texts, the common read: nothing to gather or join.
  if (!selectedOnly && row >= 0 && !mHost->ProviderMode()) return RowText(row, column);
  std::vector<int32_t> rows;
  if (selectedOnly) {
    if (selected) rows = *selected;
    column = -1;
  } else if (row == -1) {
    for (int32_t r = 0; r < count; r++) rows.push_back(r);
  } else {
    rows.push_back(row);
  }
  string text;
  std::vector<string> fields;
  for (int32_t r : rows) {
    string one;
    if (mHost->ProviderMode()) {
      if (!mHost->ProviderFields(r, &fields)) fields.clear();
      if (column >= 0) {
        if (size_t(column) >= fields.size()) {
          mHost->RaiseOutOfBounds();
          return string();
        }
        one = fields[size_t(column)];
      } else {
        for (size_t f = 0; f < fields.size(); f++) {
          if (f > 0) one += "\t";
          one += fields[f];
        }
      }
    } else {
      one = RowText(r, column);
    }
    if (!text.IsEmpty()) text += "\n";
    text += one;
  }
  return text;
}

// ---- Hierarchy ----

void ListRows::FireExpandRow(int32_t row) {
  mExpandingDepth++;
  mExpansions.push_back({GetRowEntry(row), row, -1});
  mHost->FireExpandRow(row);
  mExpansions.pop_back();
  mExpandingDepth--;
}

bool ListRows::LocateExpansion(int32_t* row, int32_t* end) {
  if (mExpansions.empty()) return false;
  Expansion& e = mExpansions.back();
  if (!e.entry) return false;
  // Not where it was kept when the rows were reordered: the folder is still
  // one of them, its removal having ended the expansion.
  const int32_t at = FindRow(e.entry, e.row);
  if (at < 0) {
    e.entry = nullptr;
    return false;
  }
  if (at != e.row) {
    e.row = at;
    e.end = -1;
  }
  if (e.end < 0) e.end = SubtreeEnd(e.row);
  *row = e.row;
  *end = e.end;
  return true;
}

void ListRows::FollowEditedRow(int32_t row) {
  mEdited = row >= 0 && row < mRows.Count() ? GetRowEntry(row) : nullptr;
  mEditedRow = mEdited ? row : -1;
}

void ListRows::ForgetEditedRow() {
  mEdited = nullptr;
  mEditedRow = -1;
}

void ListRows::RowsInsertedAt(int32_t index, const RowEntry* entry) {
  if (mEdited && index <= mEditedRow) mEditedRow++;
  for (Expansion& e : mExpansions) {
    if (!e.entry || e.row < 0) continue;
    if (index <= e.row) {
      e.row++;
      if (e.end >= 0) e.end++;
    } else if (e.end >= 0 && index <= e.end) {
      // A deeper row joins the subtree; any other ends it.
      e.end = entry->mDepth > e.entry->mDepth ? e.end + 1 : index;
    }
  }
}

void ListRows::RowRemovedAt(int32_t index, const RowEntry* entry) {
  for (FollowedEntries* followed : mFollowed) followed->Forget(entry);
  if (entry == mEdited) ForgetEditedRow();
  else if (mEdited && index < mEditedRow) mEditedRow--;
  for (Expansion& e : mExpansions) {
    // The folder is known by its entry: its row may not be known.
    if (e.entry == entry) e.entry = nullptr;
    if (!e.entry || e.row < 0) continue;
    if (index < e.row) {
      e.row--;
      if (e.end >= 0) e.end--;
    } else if (e.end >= 0 && index < e.end) {
      e.end--;
    } else if (index == e.end) {
      e.end = -1;  // deeper rows after it may now follow the subtree
    }
  }
}

void ListRows::AllRowsGone() {
  mGeneration++;
  mRows.Release();
  ExpansionsLost(true);
  for (FollowedEntries* followed : mFollowed) followed->ForgetAll();
  ForgetEditedRow();
}

void ListRows::ExpansionsLost(bool rowsGone) {
  for (Expansion& e : mExpansions) {
    if (rowsGone) e.entry = nullptr;
    e.row = -1;
    e.end = -1;
  }
}

bool ListRows::ExpandRow(int32_t row) {
  if (mHost->ProviderMode() || row < 0 || row >= mRows.Count()) return false;
  RowEntry* entry = GetRowEntry(row);
  if (!entry || entry->mFolderState != 0) return false;
  // The room to follow the expansion through its handler is had before the
  // folder changes: without it the folder stays collapsed.
  if (!listroom::Reserve(mExpansions, mExpansions.size() + 1)) return false;
  entry->mFolderState = 1;
  FireExpandRow(row);
  mHost->InvalidateFrom(row);
  return true;
}

bool ListRows::CollapseRow(int32_t row) {
  if (mHost->ProviderMode() || row < 0 || row >= mRows.Count()) return false;
  RowEntry* entry = GetRowEntry(row);
  if (!entry || entry->mFolderState != 1) return false;
  // Without the room to follow the folder through the handler and to note
  // the removals of its rows, nothing changes.
  const FollowedEntries folder(this, entry);
  if (!folder.Following() || !ReserveRemoval()) return false;
  mHost->FireCollapseRow(row);
  // The handler may have removed or moved the row.
  if ((row = folder.Row(row)) < 0) return true;
  entry->mFolderState = 0;
  RemoveDescendants(row, folder);
  mHost->InvalidateFrom(row);
  return true;
}

// From the last descendant up, so that no removal moves the rows still to go;
// the end is found once and again only when the events fired meanwhile
// changed the rows, from where the folder is then.
void ListRows::RemoveDescendants(int32_t row) {
  if (mHost->ProviderMode() || !mHierarchical || row < 0 || row >= mRows.Count()) return;
  const FollowedEntries folder(this, mRows[row]);
  if (folder.Following()) RemoveDescendants(row, folder);
}

void ListRows::RemoveDescendants(int32_t row, const FollowedEntries& folder) {
  if (mHost->ProviderMode() || !mHierarchical || row < 0 || row >= mRows.Count()) return;
  int32_t end = SubtreeEnd(row);
  while (end > row + 1 && end <= mRows.Count()) {
    const int32_t before = mRows.Count();
    const uint32_t generation = mGeneration;
    RemoveRow(end - 1);
    // A child whose removal is already under way stays; stop rather than spin.
    if (mRows.Count() == before) break;
    if (mGeneration == generation + 1) {
      end--;
      continue;
    }
    if ((row = folder.Row(row)) < 0) break;
    end = SubtreeEnd(row);
  }
}
