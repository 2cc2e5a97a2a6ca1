// Table trees: the cursor that walks a tree of pages (branch pages above leaves,
// one root), the search for a key, insertion with page and root splits, deletion
// and replacement of records, and the stored-table operations built on them.
//
// A cursor keeps a path from the root to its current position. Every element of
// the path keeps its page pinned while it is on the path, so a page cannot be
// evicted and reloaded (and compacted) under an offset the cursor holds.
//
// Several cursors may stand in one tree while any of them (or a cursor of another
// table, or a rollback) changes it. The file tells every open cursor before a page
// of its path changes in a way that moves entries; the cursor then keeps where it
// stands (the current entry's key, row id and version, or the key it sought) and,
// on its next use, finds that place again from the root. A walk thus visits every row
// that is still there when it reaches it, each once, in key order: rows inserted
// behind it are not visited, rows inserted ahead of it are. A rollback makes every
// cursor let go of its pages and drop the rows it would still insert.
//
// Everything read from a page was checked when the page was loaded (entry lengths
// tile the used bytes, branch children lie inside the file); walks bound their
// depth, so a cycle between pages ends in an engine error instead of a hang.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "database/engine/DatabaseFile.h"
#include "database/engine/Keys.h"
#include "database/engine/Records.h"

constexpr int kvqdbKeyViolation = 2005;
constexpr int kvqdbDataTooLong = 2006;

// Sets an entry's status ("A" or "D") with the current generation's stamp.
inline void vqdbStampEntry(vqdbFile& file, uint8_t* entry, uint8_t status) {
  entry[2] = status;
  vqdb::PutU24(entry + 3, file.Generation() & 0xFFFFFF);
}

// A filter on entry keys: operator 0 accepts keys that begin with the bytes; any
// other operator accepts nothing. The child links belong to the filter.
struct vqdbKeyFilter {
  vqdbKeyFilter* left = nullptr;
  vqdbKeyFilter* right = nullptr;
  int op = 0;
  vqdb::Key bytes;
  ~vqdbKeyFilter() {
    delete left;
    delete right;
  }
};

class vqdbTableCursor;

// One level of a cursor's path: a pinned page and the offset of the current entry
// in its data area (`used` means past the last entry).
class vqdbPathElement {
 public:
  vqdbFile* file = nullptr;
  size_t offset = 0;
  vqdbTableCursor* owner = nullptr;
  vqdbRecordTracking* page = nullptr;
  vqdbPathElement* parent = nullptr;
  uint32_t pageNumber = vqdb::kNoPage;

  uint8_t* Data() { return page->Image() + vqdb::kPageHeaderSize; }
  size_t Used() const { return vqdb::GetU16(page->Image() + vqdb::kPageUsed); }
  uint32_t Type() const { return vqdb::GetU32(page->Image() + vqdb::kPageType); }
  bool HasEntry() const { return page && offset < Used(); }
  const uint8_t* Entry() { return Data() + offset; }
  size_t EntryLength() { return vqdb::GetU16(Entry()); }

  // Insert bytes at an offset of this page, splitting it when they do not fit.
  // An entry may come in two pieces, its head and the rest (more), laid down one
  // after the other: a long value then goes from its caller's buffer to the page
  // without first being copied behind its head. Neither piece may lie in a page
  // of the file, which the insert moves.
  bool InsertAt(size_t at, const uint8_t* bytes, size_t n, const uint8_t* more = nullptr, size_t moreLength = 0);
  bool InsertHere(const uint8_t* bytes, size_t n) { return InsertAt(offset, bytes, n); }
  bool InsertAfter(const uint8_t* bytes, size_t n) { return HasEntry() && InsertAt(offset + EntryLength(), bytes, n); }
  // Stamps the current entry deleted by the current transaction.
  bool MarkDeleted();

 private:
  friend class vqdbTableCursor;
  bool Point(uint32_t number, size_t at);
  // Where the bytes of the last InsertAt landed (a split may put them on a new page).
  uint32_t m_landedPage = vqdb::kNoPage;
  size_t m_landedOffset = 0;
};

class vqdbTableCursor {
 public:
  // A cursor at the root of the tree: the catalog's (no parent cursor) or the table
  // whose catalog record the parent cursor stands on (the parent then belongs to
  // this cursor). The filter is not owned.
  vqdbTableCursor(vqdbFile& file, std::unique_ptr<vqdbTableCursor> parent, const vqdbKeyFilter* filter,
                  const uint8_t* keyColumns, size_t n);
  // Inserts the deferred records (Finish) and releases the path.
  ~vqdbTableCursor();
  vqdbTableCursor(const vqdbTableCursor&) = delete;
  vqdbTableCursor& operator=(const vqdbTableCursor&) = delete;

  // Back to the root, offset 0, fresh. False when the root cannot be got (or the
  // table is gone: its catalog record was rolled back).
  bool Reset();
  // Positions on the first entry, live or deleted, not less than the key (or past
  // the last entry of the leaf the search reached); exact when the first live
  // entry from there in that leaf has the key.
  bool Seek(const vqdb::Key& key, bool* exact = nullptr) { return Seek(key.data(), key.size(), exact); }
  bool Seek(const uint8_t* key, size_t keyLength, bool* exact = nullptr);
  // Steps to the next leaf entry, live or deleted; false at the end or on failure
  // (Failed() tells them apart).
  bool Next();
  // Steps until an entry IsMatch accepts.
  bool NextMatch();
  // The step of a walk narrowed to one run of keys (those that begin with the
  // run's bytes, which lie together in key order): to the next entry IsMatch
  // accepts within the run; false past the run, at the end or on failure.
  // Deleted entries are passed on their status alone, as NextMatch passes
  // them; the walk ends at the first live entry past the run, at a leaf whose
  // first entry lies past it, or at a separator past it before entering its
  // page, so that leaves of deleted versions or emptied by a mass delete after
  // the run are not walked. Entries before the run (where a step back left the
  // cursor) are passed.
  bool NextInRun(const uint8_t* run, size_t runLength);
  // The step back (TableCursorBack.cpp): to the last entry IsMatch accepts
  // whose key is less than that of the cursor's place (the entry it stands on,
  // the gone entry's when it is lost, none at the end of the walk: then the
  // tree's last such entry), so that the other versions of its row, a new one
  // another cursor put in front of it included, are passed over. Each step
  // goes to the leaf entry before, climbing to the nearest page on the left
  // and down to its last entry where the page holds none before it. False
  // when no such entry lies before (the cursor then stands at the start, as
  // after Reset) or on failure (Failed()). A next step goes on forward from
  // the entry reached.
  bool PreviousMatch();
  // The step back of a walk narrowed to one run of keys: to the last entry
  // IsMatch accepts within the run before the cursor's place; false before
  // the run, at the start or on failure. The walk ends at the first entry
  // before the run, live or deleted, or at the start of a page whose
  // separator lies before it, so that neither the deleted entries a mass
  // delete left before the run nor the leaves it emptied are walked; the
  // cursor stays there, from where NextInRun's step goes on.
  bool PreviousInRun(const uint8_t* run, size_t runLength);
  bool IsMatch();
  bool Failed() const { return m_failed; }

  bool HasEntry() { return Sync() && m_head && m_head->HasEntry(); }
  // Whether the entry the cursor stood on has gone (a rollback took it away): the
  // cursor then has no entry, and its next step returns the first entry past the
  // gone one's key that is there then.
  bool Lost() { return Sync() && m_lost; }
  // Whether a rollback took the lost entry away: it was live when the cursor
  // last stood on it, or a version that the rolled-back transaction made. One
  // deleted already left its page when the page shed its deleted entries.
  bool LostByRollback() { return Lost() && m_saved.live; }
  // Whether the rollback took away the row itself: no row of the lost entry's
  // key was left by it (one the rolled-back transaction inserted), so that a
  // row given that key later is another row.
  bool RowTakenByRollback() { return Lost() && m_saved.keyGone; }
  // The data record of the version the cursor stands on, without finding its
  // place again: the current entry, or, while a change of its page made the
  // path stale, the entry's bytes as they were then (the cursor finds that
  // version again, or none). False without one. Valid until the cursor's next
  // use or the next change of its page.
  bool StoodEntry(const uint8_t*& entry, size_t& length);
  // The current leaf entry, or nil. Its page stays pinned while the cursor is on it.
  const uint8_t* CurrentEntry() { return HasEntry() ? m_head->Entry() : nullptr; }
  size_t CurrentLength() { return HasEntry() ? m_head->EntryLength() : 0; }
  void Unpin() {}
  // Before a change of the current entry's bytes that moves no entry (its stamp).
  bool MarkCurrentPageDirty() { return Sync() && m_head && m_file.MarkDirty(m_head->page, false); }
  // A column of the current entry; type 0 without one. In line: a lookup reads
  // one per condition and one per value handed out.
  vqdb::FoundColumn GetColumn(uint8_t columnID) __attribute__((always_inline)) {
    vqdb::FoundColumn column;
    if (HasEntry() && m_head->Type() == vqdb::kDataLeaf)
      vqdb::vqdbFindColumn(m_head->Entry(), m_head->EntryLength(), columnID, column);
    return column;
  }
  // The key of the current entry as this cursor builds keys.
  vqdb::Key CurrentKey();
  // vqdbCompareKeyPrefix of the current entry's key (empty without one) against
  // a filter, without building the key.
  int CompareCurrentKeyPrefix(const vqdb::Key& filter) { return CompareCurrentKeyPrefix(filter.data(), filter.size()); }
  int CompareCurrentKeyPrefix(const uint8_t* filter, size_t filterLength) {
    // No entry: an empty key, which only an empty filter begins.
    if (!HasEntry()) return filterLength ? -1 : 0;
    return vqdb::vqdbCompareEntryKeyPrefix(m_head->Type(), m_head->Entry(), m_head->EntryLength(),
                                           m_keyColumns.data(), m_keyColumns.size(), filter, filterLength);
  }

  // Resets, seeks the key and inserts the stamped record there; with key checking
  // a live record of an equal key refuses it with 2005 (see vqdbInsertRecord).
  bool InsertChecked(std::vector<uint8_t>& record, const vqdb::Key& key, bool checkKey);
  // The same for a record in two pieces (see vqdbPathElement::InsertAt).
  bool InsertChecked(const uint8_t* head, size_t headLength, const uint8_t* more, size_t moreLength,
                     const vqdb::Key& key, bool checkKey);
  bool Insert(const uint8_t* record, size_t length, const uint8_t* more = nullptr, size_t moreLength = 0);
  bool DeleteCurrent();
  // Replaces the current live record: the old version is stamped deleted. With an
  // unchanged key the new version, with a new row id, is inserted here and
  // becomes the cursor's current entry (its next step passes over the old
  // version); in a table without key columns, whose rows lie in row-id order,
  // every update keeps the key: the new version keeps the row's id. With a
  // changed key the new version waits for the cursor's end or the next commit
  // (Finish), and a scan on this cursor never meets it; the new key is checked
  // first: one that a live row holds, or that another waiting change goes to,
  // refuses the update at once with 2005, nothing changed. While the change
  // waits its new key stays held (an insert of it is refused with 2005, as if
  // the row were there), and its old key is free, as if the row had gone. The
  // blob values the new version no longer
  // names (oldBlobs) are deleted once it is in place; when it is refused, the old
  // row comes back and the blobs written for the new version (newBlobs) go.
  bool UpdateCurrent(const uint8_t* record, size_t length, const vqdb::Key& newKey,
                     std::vector<uint32_t> oldBlobs = {}, std::vector<uint32_t> newBlobs = {});
  // Inserts the deferred records, each with its key checked: on a refusal the
  // old row is made live again and 2005 is the file's last error, kept for the
  // commit (vqdbFile::FinishPendingRows); an old row that cannot be found again,
  // or whose key a live row holds by then (never two live rows of one key),
  // fails the transaction. False when any deferred record was not inserted. A
  // walk in progress goes on from where it stood, passing over the new versions.
  bool Finish() { return m_deferred.empty() || FinishDeferred(); }
  bool HasDeferred() const { return !m_deferred.empty(); }
  // A walk that turns back meets the rows where they now stand: the deferred
  // records go in at once, and the new versions a forward walk passes over are
  // met again, before or after the place like any other row.
  void TurnBack() {
    Finish();
    if (!m_moved.empty()) m_moved.clear();
  }
  // The tree's identity among its file's trees (vqdbFile::TableStamp).
  uint32_t Tree() const { return m_tree; }
  // The key the last key change made through this cursor sends its row to,
  // while the change waits for the cursor's end (Finish); nil when none waits.
  const vqdb::Key* WaitingKey() const { return m_deferred.empty() ? nullptr : &m_deferred.back().newKey; }
  // Releases the path (and its pins) until the next Reset.
  // The walk is over: the rows it passed over are forgotten too.
  void LetGo() {
    ClearPath();
    m_stale = false;
    m_sought = false;
    m_lost = false;
    if (!m_moved.empty()) m_moved.clear();
  }

  // Called by the file before a page changes in a way that moves its entries.
  void PageChanging(const vqdbRecordTracking* page);
  // Called by the file's rollback before it drops its pages: the cursor releases
  // its path (found again on its next use) and forgets its deferred records.
  void DropForRollback();
  // Called by the file once a rollback got through: a cursor whose entry it
  // took away notes whether a row of the entry's key is left
  // (RowTakenByRollback), before any later write can give the key again.
  void NoteRollbackLoss();
  // Called by the file before a commit: a kept place that counts versions by
  // this transaction's stamps is found again while they are this transaction's.
  void SettleBeforeCommit();

  // The parent element of an element, making a new root above the root when needed.
  vqdbPathElement* EnsureParent(vqdbPathElement* element);
  vqdbFile& File() { return m_file; }
  // The key of an entry of a page of the given type, as this cursor builds keys.
  vqdb::Key KeyOf(uint32_t pageType, const uint8_t* entry, size_t length) const;
  // The same for a data record, built in room the cursor keeps from one record
  // to the next (a kept insertion cursor builds one per row); valid until the
  // next call.
  const vqdb::Key& RecordKeyOf(const uint8_t* record, size_t length);

  // The deepest path a real tree reaches (a page holds at least two entries, so
  // even 2^40 rows stay far below it).
  static constexpr size_t kMaxDepth = 40;

  size_t openSlot = 0;  // its place among the file's open cursors (OpenCursorList)

 private:
  friend class vqdbPathElement;
  uint32_t RootPage();
  bool Push(uint32_t number, size_t at);
  // Releases the page (when given) and fails with the reason, after the page's
  // number unless that is kNoPage.
  __attribute__((noinline, cold)) bool PushFailed(uint32_t number, vqdbRecordTracking* page, const char* why);
  void Pop();
  vqdbPathElement* NewElement(vqdbRecordTracking* page, uint32_t number, size_t at);
  void ClearPath();
  bool Fail(const std::string& why);
  // After a split moved the head's bytes to another page: the head goes to where
  // they landed, and each parent onto the separator that leads there.
  void Relocate(vqdbPathElement* element, uint32_t number, size_t at);
  // Whether a live entry of the key lies from the current position on (where a
  // search for it stopped), which may be leaves further on behind deleted
  // versions of the key; the walk ends at the first entry past the key. False
  // on failure.
  bool LiveKeyAhead(const vqdb::Key& key, bool& taken);
  // Resets and seeks the key; with checkKey, taken tells whether a live record
  // holds it (the search's own answer, or LiveKeyAhead's). False
  // on failure. The path then stands where an insert of the key goes.
  bool SeekKey(const vqdb::Key& key, bool checkKey, bool& taken);
  // Whether a live record of the table holds the key, asked through a cursor
  // of its own over this tree (m_probe), so that this one keeps its place;
  // false on failure.
  bool KeyTakenInTree(const vqdb::Key& key, bool& taken);
  bool Restore(const vqdb::Key& key, uint32_t rowID);
  // The order of the key against an entry's key (-1, 0, 1).
  int CompareWithEntry(const vqdb::Key& key, uint32_t type, const uint8_t* entry, size_t length);

  // Where the cursor stands, kept while its path is stale.
  enum class Spot : uint8_t { kEnd, kStart, kSought, kEntry };
  struct Position {
    Spot spot = Spot::kEnd;
    bool fresh = true;
    vqdb::Key key;
    uint32_t rowID = 0;
    bool live = false;  // the entry (kEntry) was live
    // Which version of the row (kEntry). A row of a table with key columns has
    // one entry of its key and row id (an update gives the new version a new
    // id). A row of a table without key columns keeps its id from version to
    // version, newest first: the kept version is told apart from the others by
    // what stays true of it until the cursor next looks, whatever other cursors
    // write, whichever pages leave and come back shed of their old deleted
    // entries, and across a rollback:
    //  - kOwn: the only entry of its key and row id.
    //  - kOfThisTransaction: the version is live or was deleted by the open
    //    transaction. Entries of that kind are never shed, and those older than
    //    it (deleted by this transaction too) stay as many: new versions go in
    //    front. `older` counts them, across pages. A commit finds such a place
    //    again before the stamps it counts by become old (SettleBeforeCommit).
    //  - kOlder: deleted by an earlier transaction. It stays as it is until its
    //    page sheds it; `stamp` and `content` (a hash of its row id and values)
    //    find it. Another entry of the same stamp and content would be a version
    //    that reads, and is refused, exactly as this one.
    //  - kGone: a rollback took the version away.
    enum class Version : uint8_t { kOwn, kOfThisTransaction, kOlder, kGone } version = Version::kOwn;
    uint32_t older = 0;
    uint32_t stamp = 0;
    uint64_t content = 0;
    bool unread = false;  // a page of its older versions could not be read
    bool keyGone = false;  // lost by a rollback that left no row of its key
    // The entry's bytes (kEntry of a data leaf): what the version names, read
    // while the path is stale without finding the place again (StoodEntry).
    std::vector<uint8_t> entry;
  };
  // Finds the kept position again when a change made the path stale; false when
  // that fails (the cursor then has no entry).
  bool Sync() { return !m_stale || Reseat(); }
  bool Reseat();
  // A lost cursor's next step starts here: it stands before the first entry whose
  // key is past the kept one. False on failure.
  bool Refind();
  void SavePosition();
  // The versions of the current entry's row after it, deleted by this
  // transaction, on its page and the leaves that follow (read as they are,
  // without loading them into the cache); false when a page cannot be read.
  bool CountOlderOfThisTransaction(uint32_t rowID, uint32_t stamp, uint32_t& count);
  // Finds the kept version of a row of a table without key columns again from
  // where Seek put the path; false when it is not there.
  bool FindVersion(const Position& saved);
  bool SeekPath(const uint8_t* key, size_t keyLength, bool* exact);
  bool Step();
  // The step; bounded, it ends (false) at a live separator past the run
  // instead of entering its page.
  template <bool kBounded>
  bool StepWithin(const uint8_t* run, size_t runLength);
  // One step back to the leaf entry before, live or deleted; the pages it
  // enters count against a bound that a walk back over many entries shares (a
  // cycle between pages fails). Narrowed to a run (not nil), it ends (false)
  // at the start of a page whose separator lies before the run instead of
  // leaving the page to the left.
  bool StepBack(size_t& entered, const uint8_t* run = nullptr, size_t runLength = 0);
  // The order of a branch entry's key against a run of keys (negative before
  // it, 0 in it, positive past it) when the entry is live; 0 for a deleted
  // one, which bounds nothing. Every entry under a live separator and after it
  // is not less than the separator, and every entry before it not greater: the
  // bound both narrowed steps and the key check (whose run is the whole key)
  // end at.
  int SeparatorOrder(const uint8_t* entry, size_t length, const uint8_t* run, size_t runLength) const {
    if (entry[2] != vqdb::kLive) return 0;
    return vqdb::vqdbCompareEntryKeyPrefix(vqdb::kBranchPage, entry, length, m_keyColumns.data(),
                                           m_keyColumns.size(), run, runLength);
  }
  int SeparatorOrder(vqdbPathElement& element, const uint8_t* run, size_t runLength) const {
    return SeparatorOrder(element.Entry(), element.EntryLength(), run, runLength);
  }
  // Push and Pop, out of line.
  bool Descend(uint32_t number, size_t at);
  void Ascend();
  bool Matches();
  bool FinishDeferred();
  // The table's catalog record, or nil when the parent no longer stands on it.
  const uint8_t* TableRecord();

  vqdbFile& m_file;
  vqdbPathElement* m_head = nullptr;
  vqdbPathElement* m_spare = nullptr;  // elements off the path, chained by parent
  size_t m_depth = 0;
  bool m_fresh = true;
  bool m_failed = false;
  uint32_t m_entered = 0;  // pages Next entered since the last Reset
  bool m_stale = false;    // the path's offsets may no longer fit its pages
  bool m_writing = false;  // this cursor's own insert keeps its path true
  bool m_sought = false;   // the path comes from Seek, with no step since
  bool m_exactKnown = false;  // the last search met a live entry or one past its key in the leaf
  bool m_rollbackTook = false;  // a rollback is taking the entry's version away (DropForRollback)
  bool m_lost = false;     // the entry stood on has gone, kept in m_saved; no path (see Lost)
  vqdb::Key m_seekKey;
  Position m_saved;
  // The tree's identity for the file's page owners: the catalog record's row id
  // of a table, 0 for the catalog.
  uint32_t m_tree = 0;
  // New versions of rows whose key this cursor changed, already inserted while
  // it walks: its walk passes over them.
  std::unordered_set<uint32_t> m_moved;
  std::vector<uint8_t> m_keyColumns;
  std::unique_ptr<vqdbTableCursor> m_parent;
  // The cursor that checks changed keys (KeyTakenInTree), made at the first.
  std::unique_ptr<vqdbTableCursor> m_probe;
  const vqdbKeyFilter* m_filter = nullptr;
  // Deferred records: [4-byte length][record], then the old row's id and key.
  struct Deferred {
    std::vector<uint8_t> record;
    uint32_t oldRowID;
    vqdb::Key oldKey;
    vqdb::Key newKey;
    std::vector<uint32_t> oldBlobs;
    std::vector<uint32_t> newBlobs;
  };
  std::vector<Deferred> m_deferred;
  // Room Seek reuses: the offsets of a page's entries.
  std::vector<uint16_t> m_offsets;
  // Room RecordKeyOf reuses.
  vqdb::Key m_recordKey;
};

// One slot of ScanMatching's values: column id, slot type (3: 32-bit integer,
// 2: 16-bit integer, 5 or 14: text) and the index into the values buffer.
using vqdbScanCallback = std::function<void(const vqdb::Value* values)>;

// Inserts a record into a stored table: stamps it with a new row id (used up even
// when the insert fails), seeks its key and inserts it there. With key checking,
// a live record of the same key (the next live one in key order, wherever it
// lies) refuses it with 2005; a record longer than a page's data area is refused
// with 2006. The errors are the file's last error.
bool vqdbInsertRecord(vqdbFile& file, const std::string& table, std::vector<uint8_t> record,
                      const uint8_t* keyColumns, size_t n, bool checkKey);

// The blob value of an id as a new buffer, or nil when it is missing or damaged.
std::unique_ptr<std::vector<uint8_t>> vqdbReadBlob(vqdbFile& file, uint32_t blobID);
// Deletes a blob's rows; true when its first row was found and deleted.
bool vqdbDeleteBlob(vqdbFile& file, uint32_t blobID);
