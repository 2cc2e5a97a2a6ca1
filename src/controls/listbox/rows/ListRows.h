// The content of a listbox apart from any pane: one RowEntry per row with its
// depth, folder state and chain of CellEntry records; the hierarchy (nothing
// but the sequence of depths), the expansion context that places rows added
// by an ExpandRow handler, removal guarded against re-entry, cell texts and
// the row, column and list texts cut at tabs and line ends, and merged cell
// borders. What it needs of the pane (the engine's row count, events,
// invalidation, the columns, a data provider) comes through ListRowsHost.
#pragma once

#include <cstdint>
#include <vector>

#include "controls/listbox/ListboxObject.h"
#include "controls/listbox/rows/BlockSequence.h"
#include "controls/listbox/rows/SelectionRanges.h"
#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"
#include "runtime/support/VQToolbox.h"

// One (row, column) that has been given any property.
class CellEntry {
 public:
  explicit CellEntry(uint8_t column = 0) : mColumn(column) {}
  virtual ~CellEntry();
  CellEntry(const CellEntry&) = delete;
  CellEntry& operator=(const CellEntry&) = delete;

  // Takes one reference to the new object and lets the old one go.
  void SetPicture(RuntimeObject* picture);
  void SetTag(RuntimeObject* tag);

  CellEntry* mNext = nullptr;  // in order of creation, not of column
  uint8_t mStyle = 0;          // 1 bold, 2 italic, 4 underline, added to the list's
  string mText;                // UTF-8
  RuntimeObject* mPicture = nullptr;
  uint8_t mColumn;
  uint8_t mType = kTypeDefault;
  uint8_t mChecked = 0;
  int32_t mAlignment = kAlignDefault;
  int32_t mAlignmentOffset = 0;
  VQ::Rect mTextRect = {-1, -1, -1, -1};
  RuntimeObject* mTag = nullptr;
  int32_t mBorderTop = kBorderDefault;
  int32_t mBorderLeft = kBorderDefault;
  int32_t mBorderBottom = kBorderDefault;
  int32_t mBorderRight = kBorderDefault;

  int32_t& Border(int32_t side);
};

class RowEntry {
 public:
  RowEntry(CellEntry* cells = nullptr, int16_t depth = 0, int16_t folderState = -1)
      : mFolderState(folderState), mDepth(depth), mCells(cells) {}
  // Destroys the whole chain.
  virtual ~RowEntry();
  RowEntry(const RowEntry&) = delete;
  RowEntry& operator=(const RowEntry&) = delete;

  int16_t mFolderState;  // -1 a row, 0 a collapsed folder, 1 an expanded one
  int16_t mDepth;
  CellEntry* mCells;
};

// Deletes a chain of cells.
void DeleteCells(CellEntry* cells);

class ListRowsHost {
 public:
  virtual ~ListRowsHost() = default;
  // The rows come from a data provider: no row records, setters inert.
  virtual bool ProviderMode() = 0;
  virtual int32_t ProviderRowCount() = 0;
  // The fields of the provider's row (fieldCount of them); false without a row object.
  virtual bool ProviderFields(int32_t row, std::vector<string>* fields) = 0;
  // A running cell edit is committed before rows are added.
  virtual void CommitCellEdit() {}
  // The text of the cell being edited, when (row, column) is it.
  virtual bool EditedCellText(int32_t /*row*/, int32_t /*column*/, string* /*text*/) { return false; }
  // The engine: room for a row to come (false when it cannot be had), rows
  // inserted, rows about to go (a running edit ends, the selection's
  // receivers are told: the answer says whether they were), rows gone where
  // they were once that was done (count 0: none went), the count.
  virtual bool ReserveRowInsertion() { return true; }
  // Rows about to go end a running edit (its handlers may move the rows):
  // called before the rows are looked for where they are to go from.
  virtual void EndEditForRemoval(int32_t /*first*/, int32_t /*count*/) {}
  virtual void RowsInserted(int32_t at, int32_t count) = 0;
  virtual bool RowsRemoving(int32_t first, int32_t count) = 0;
  virtual void RowsRemoved(int32_t first, int32_t count, bool told) = 0;
  virtual void SetEngineRowCount(int32_t count) = 0;
  // The application's handlers (nothing when it has none).
  virtual void FireExpandRow(int32_t row) = 0;
  virtual void FireCollapseRow(int32_t row) = 0;
  // Repainting: a cell (-1 for every row or column), everything from a row down.
  virtual void InvalidateCell(int32_t row, int32_t column) = 0;
  virtual void InvalidateFrom(int32_t row) = 0;
  // The columns.
  virtual int32_t ColumnCount() = 0;
  // Sets the count and lays the columns out again.
  virtual void SetColumnCount(int32_t count) = 0;
  virtual void SetHeadings(const string& line) = 0;
  virtual bool HasHeading() = 0;
  virtual uint8_t ColumnType(int32_t column) = 0;
  virtual int32_t ColumnAlignment(int32_t column) = 0;
  virtual int32_t ColumnAlignmentOffset(int32_t column) = 0;
  // Failures the application can handle, and internal ones.
  virtual void RaiseOutOfBounds() = 0;
  virtual void ReportInternalError(int line, const char* condition) = 0;
};

class ListRows {
 public:
  explicit ListRows(ListRowsHost* host) : mHost(host) {}
  ~ListRows() { DestroyAll(); }
  ListRows(const ListRows&) = delete;
  ListRows& operator=(const ListRows&) = delete;

  bool mHierarchical = false;
  int32_t mHorizontalGridLines = kBorderDefault;
  int32_t mVerticalGridLines = kBorderDefault;

  int32_t Count() const { return mRows.Count(); }
  // The engine's count: the provider's in data-provider mode.
  int32_t RowCount();

  // Bumped by every change to the row list (not to the cells): whoever holds
  // row indexes across a call into the application compares it before and after.
  uint32_t Generation() const { return mGeneration; }

  // Row records.
  // The row now at i becomes the one that was at order[i]; order is a
  // permutation of 0 .. Count() - 1. False, with nothing moved, when the
  // room for it cannot be had.
  bool ReorderRows(const std::vector<int32_t>& order);
  // The new row's index; -1 when it cannot be had (no room for it, or a
  // provider's list), the cells then let go and nothing changed.
  int32_t AppendRowEntry(CellEntry* cells, int16_t depth, int16_t folderState);
  int32_t InsertRowEntry(int32_t index, CellEntry* cells, int16_t depth, int16_t folderState);
  void RemoveRow(int32_t row);
  void RemoveAllRows();
  // Destroys every record without telling anyone (the pane closing).
  void DestroyAll();
  // AddRow and AddFolder: appended at depth 0, or, inside an ExpandRow
  // handler, at the end of the expanding row's subtree one level deeper.
  int32_t AddRow(const string& text, int16_t folderState);

  // Lookups.
  RowEntry* GetRowEntry(int32_t row);
  CellEntry* GetRowCells(int32_t row);
  // A cell made on demand is nil when the room for it cannot be had.
  CellEntry* FindCell(int32_t row, int32_t column, bool create);
  int32_t RowDepth(int32_t row);
  int32_t SubtreeEnd(int32_t row);
  bool IsRowExpanded(int32_t row);
  bool IsFolder(int32_t row);
  uint8_t EffectiveCellType(int32_t row, int32_t column);
  int32_t EffectiveCellAlignment(int32_t row, int32_t column);
  int32_t EffectiveAlignmentOffset(int32_t row, int32_t column);
  int32_t GetCellBorder(int32_t side, int32_t row, int32_t column, bool merged);
  int32_t BorderThickness(int32_t side, int32_t row, int32_t column);
  RuntimeObject* GetCellPicture(int32_t row, int32_t column);
  RuntimeObject* GetRowPicture(int32_t row) { return GetCellPicture(row, 0); }

  // Changes.
  void SetCellPicture(int32_t row, int32_t column, RuntimeObject* picture);
  void SetRowPicture(int32_t row, RuntimeObject* picture) { SetCellPicture(row, 0, picture); }
  void SetCellBorder(int32_t side, int32_t row, int32_t column, int32_t kind);
  void SetCellText(int32_t row, int32_t column, const string& text, bool heading);
  void SetRowText(int32_t row, const string& text);
  void SetColumnText(int32_t column, const string& text);
  void SetListText(const string& text, bool heading);
  string GetCellText(bool selectedOnly, int32_t row, int32_t column, const std::vector<int32_t>* selected = nullptr);
  // One cell of the list's own rows (not a provider's) straight from its row's
  // chain, the read compiled code makes most; false, with nothing read, for an
  // index that is not one cell's, which GetCellText answers.
  bool ReadOwnCell(int32_t row, int32_t column, string* text) const;

  // Hierarchy.
  bool ExpandRow(int32_t row);
  bool CollapseRow(int32_t row);
  void RemoveDescendants(int32_t row);
  // The expansion context: how many ExpandRow events run.
  uint8_t ExpandingDepth() const { return mExpandingDepth; }

  // The row of the running cell edit, held by its entry: kept where the entry
  // is through every insertion, removal and reordering, and -1 once its row
  // went (or when no edit runs).
  void FollowEditedRow(int32_t row);
  void ForgetEditedRow();
  int32_t EditedRow() const { return mEditedRow; }

  // The removals under way, shared by every list.
  static std::vector<RowEntry*>& CondemnedRows();
  // Room to note one more removal under way; false when it cannot be had.
  static bool ReserveRemoval();

  // Row entries held across calls that may remove them (the folder of a
  // collapse, the selected rows of a sort): each is forgotten when its row is
  // removed or every row goes, so that a record made since at the same
  // address is never taken for one of them.
  class FollowedEntries {
   public:
    // The entries in any order; nil ones are left out. Without the room to
    // follow them nothing is followed: Following() answers false.
    FollowedEntries(ListRows* rows, std::vector<const RowEntry*> entries);
    FollowedEntries(ListRows* rows, const RowEntry* entry);
    // The entries of the selected rows.
    FollowedEntries(ListRows* rows, const SelectionRanges& selection);
    ~FollowedEntries();
    FollowedEntries(const FollowedEntries&) = delete;
    FollowedEntries& operator=(const FollowedEntries&) = delete;
    // Whether the entry is one of them and its row still there.
    bool Holds(const RowEntry* entry) const;
    // Whether the entries are followed (false: no room could be had for it).
    bool Following() const { return mFollowing; }
    // How many are left.
    size_t Count() const { return mLeft; }
    // The row of the first one left (of a single entry followed), looked for
    // at hint first; -1 when none is left.
    int32_t Row(int32_t hint) const;

   private:
    friend class ListRows;
    // In the time of a binary search, however many are followed.
    void Forget(const RowEntry* entry);
    void ForgetAll();
    void Follow();
    static const RowEntry* Marked(const RowEntry* entry);
    ListRows* mRows;
    bool mFollowing = false;
    std::vector<const RowEntry*> mEntries;  // in order of address, those forgotten marked
    size_t mLeft = 0;
  };

 private:
  // One running ExpandRow event: the folder, where it is now and where its
  // subtree ends, both kept up to date as rows come and go so that the rows
  // its handler adds find their place without a scan. A position of -1 is
  // not known (the rows were reordered); a nil entry is a folder removed.
  struct Expansion {
    RowEntry* entry;
    int32_t row;
    int32_t end;
  };
  // The descendants of the folder at row, followed by folder.
  void RemoveDescendants(int32_t row, const FollowedEntries& folder);
  // A row of the cells given, where AddRow puts it; -1 when it cannot be had
  // (the cells then let go).
  int32_t AddRowOfCells(CellEntry* cells, int16_t folderState);
  // The cells of columns 0 .. count - 1 the row lacks are made; false, with
  // none made, when the room for them cannot be had.
  bool MakeCells(int32_t row, int32_t count);
  // Cells of columns 0 .. count - 1 holding the pieces, chained; nil when
  // the room for them cannot be had.
  static CellEntry* CellsOf(const std::vector<string>& pieces, int32_t count);
  // The cell goes after the row's last one.
  void LinkCell(int32_t row, CellEntry* cell);
  // A row just added goes again, quietly: nothing else saw it.
  void TakeBackRow(RowEntry* entry);
  // The rows just added go again, the last first; added is left empty.
  void TakeBackRows(std::vector<RowEntry*>* added);
  // In the room reserved for it.
  void InsertEntry(int32_t index, RowEntry* entry);
  void RowsInsertedAt(int32_t index, const RowEntry* entry);
  void RowRemovedAt(int32_t index, const RowEntry* entry);
  // The row of an entry, looked for at hint first; -1 when it is gone.
  int32_t FindRow(const RowEntry* entry, int32_t hint) const;
  void ExpansionsLost(bool rowsGone);
  // Every row went (its record deleted already): the list lets its room go,
  // and no expansion or followed entry is left.
  void AllRowsGone();
  // The innermost expansion's folder row and subtree end; false when the
  // folder is gone (its removal ends the expansion).
  bool LocateExpansion(int32_t* row, int32_t* end);
  void FireExpandRow(int32_t row);
  string RowText(int32_t row, int32_t column);
  // Pieces of one line cut at tabs; false when the room for them cannot be had.
  static bool CutAtTabs(const char* begin, const char* end, std::vector<string>* pieces);

  ListRowsHost* mHost;
  // In blocks: an insertion or removal anywhere costs about the same however
  // many rows there are.
  BlockSequence<RowEntry*> mRows;
  uint8_t mExpandingDepth = 0;
  std::vector<Expansion> mExpansions;  // the innermost last
  std::vector<FollowedEntries*> mFollowed;  // the innermost last
  const RowEntry* mEdited = nullptr;
  int32_t mEditedRow = -1;
  uint32_t mGeneration = 0;
};
