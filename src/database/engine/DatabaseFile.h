// One open database file: its page cache with pins, the transaction over it kept
// safe by a rollback journal, and recovery at open. The trees above reach the
// file only through this interface: GetPage/NewPage hand out pinned page images,
// MarkDirty must come before any change of an image, Commit and Rollback end the
// transaction that the first change began.
//
// Durability: a page that existed when the transaction began is overwritten only
// after its before-image is in the journal on stable storage; commit writes the
// pages and the header, syncs, then invalidates the journal (the commit point)
// and removes it. Recovery at open rolls back from a journal of the header's
// generation, or of a transaction that began on the header the disk still holds.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/engine/FileLayer.h"
#include "database/engine/Format.h"
#include "database/engine/HeldKeys.h"
#include "database/engine/Journal.h"
#include "database/engine/OpenCursorList.h"

// The engine's error: 0, or a code with a message. I/O failures and damaged
// pages are 2001.
struct vqdbError {
  int code = 0;
  std::string message;
  explicit operator bool() const { return code != 0; }
};
constexpr int kvqdbInternalError = 2001;

// A table's or a column's name with its ASCII letters in one case, every other
// byte as it is: names that differ only so name one table.
std::string vqdbFoldedName(const std::string& name);

class vqdbFile;
class vqdbTableCursor;
class vqdbPathElement;
struct vqdbKeyFilter;
namespace vqdb {
struct Value;
struct vqdbFieldDescriptor;
}  // namespace vqdb

// One cached page.
class vqdbRecordTracking {
 public:
  uint8_t* Image() { return m_image; }
  const uint8_t* Image() const { return m_image; }
  uint32_t Number() const { return m_number; }
  bool Dirty() const { return m_dirty; }
  uint32_t Pins() const { return m_pins; }

  // The offsets of the entries, kept by the trees' search so that a seek through a
  // cached page halves over them instead of walking every entry's length first.
  // Only the cache holds them, never the file. MarkDirty, which precedes every
  // change of the image, drops them; a change that moves entries keeps them only
  // by taking them before and handing them back adjusted after (an insertion).
  // A page read or restored is a new object without them.
  const std::vector<uint16_t>* EntryOffsets() const { return m_offsetsKept ? &m_offsets : nullptr; }
  void KeepEntryOffsets(const std::vector<uint16_t>& offsets) {
    m_offsets = offsets;
    m_offsetsKept = true;
  }
  void KeepEntryOffsets(std::vector<uint16_t>&& offsets) {
    m_offsets = std::move(offsets);
    m_offsetsKept = true;
  }
  // Moves the kept offsets out (false without them); the page has none afterwards.
  bool TakeEntryOffsets(std::vector<uint16_t>& out) {
    if (!m_offsetsKept) return false;
    out = std::move(m_offsets);
    m_offsets.clear();
    m_offsetsKept = false;
    return true;
  }

 private:
  friend class vqdbFile;
  alignas(8) uint8_t m_image[vqdb::kPageSize];
  std::vector<uint16_t> m_offsets;
  bool m_offsetsKept = false;
  uint32_t m_number = 0;
  uint32_t m_pins = 0;
  bool m_dirty = false;
  bool m_keep = false;     // read from the journal or a recovery overlay: never evicted
  bool m_apart = false;    // out of the sweep's list and count (see Forget)
  bool m_referenced = false;  // got since the eviction sweep last passed it
  bool m_orphan = false;   // dropped by a rollback while pinned: freed at release
  vqdbRecordTracking* m_older = nullptr;
  vqdbRecordTracking* m_newer = nullptr;
};

class vqdbFile {
 public:
  // Opens a database for reading and writing, or read-only when that is all the
  // file allows; recovers an interrupted transaction first. Nil with the error when
  // the file cannot be opened, is locked by a writer, or is refused.
  static std::unique_ptr<vqdbFile> Open(const std::string& path, vqdbError& error,
                                        vqdbFileSystem& fs = vqdbPosixFileSystem());
  // Creates a new file (replacing one of that name and removing any journal
  // beside it): the header, then page 0 as the catalog leaf, in a transaction
  // left open.
  static std::unique_ptr<vqdbFile> Create(const std::string& path, vqdbError& error,
                                          vqdbFileSystem& fs = vqdbPosixFileSystem());
  // Without Close the file is left as a crash leaves it (the journal recovers it).
  ~vqdbFile();
  vqdbFile(const vqdbFile&) = delete;
  vqdbFile& operator=(const vqdbFile&) = delete;

  // Commits an open transaction (rolls back one that failed), writes the next row
  // id and releases the file. The object is spent afterwards whatever the result.
  bool Close();

  // A pinned page, or nil (error set) when it lies past the end, cannot be read
  // or fails its checks.
  vqdbRecordTracking* GetPage(uint32_t number) {
    if (number < m_pages.size()) {
      if (vqdbRecordTracking* page = m_pages[number]) {
        ++page->m_pins;
        page->m_referenced = true;
        return page;
      }
    }
    return LoadPage(number);
  }
  void ReleasePage(vqdbRecordTracking* page) {
    if (page && page->m_pins && --page->m_pins == 0 && page->m_orphan) FreeOrphan(page);
  }
  // A page's image as it is now, without caching it: the cached one, or the
  // page read from the file into the buffer (checked). Nil when it cannot be
  // read; the file's error stays as it was.
  const uint8_t* PeekPage(uint32_t number, std::vector<uint8_t>& buffer);
  // A new pinned page at the end of the file, already dirty; nil on failure. Its
  // data area holds the pieces laid one after another (`used` their total, at
  // most the data area) and zeros after them: a page made by a split is filled
  // at once instead of zeroed first and then overwritten. piecesSwept tells
  // that the pieces hold no deleted entry of an earlier transaction (they come
  // from a page Swept answers true for).
  vqdbRecordTracking* NewPage(uint32_t pageType, uint32_t treeNumber, const vqdbFileHandle::Piece* pieces = nullptr,
                              size_t count = 0, bool piecesSwept = false);
  // True when, in the open transaction, the page holds no deleted entry of an
  // earlier transaction: a load inside it shed them, or the page was made in it
  // from such pages. Its later loads then need not look for them: every entry
  // deleted since carries this transaction's stamp.
  bool Swept(uint32_t number) const { return number < m_pageFlags.size() && (m_pageFlags[number] & kSwept); }
  // A new page whose tree number is its own number; kNoPage on failure.
  uint32_t NewRootPage(uint32_t pageType);
  // Must precede every change of a page image; false (error set) when the
  // transaction could not begin or the page's before-image not be saved (or the
  // page was dropped by a rollback): the caller then leaves the page unchanged.
  // A change that moves entries (inserts, compaction) first tells the open
  // cursors that stand on the page; one that only rewrites bytes in place (a
  // stamp, a child number) passes movesEntries false.
  bool MarkDirty(vqdbRecordTracking* page, bool movesEntries = true);

  // The open table cursors, which the file tells of changes and rollbacks.
  void RegisterCursor(vqdbTableCursor* cursor);
  void UnregisterCursor(vqdbTableCursor* cursor);
  // Records the tree a page was reached from (a table's catalog row id, or 0
  // for the catalog); false (2001) when another tree reached it first:
  // trees that share a page are damaged and never written through.
  // Inline for the page a search reaches again, already its tree's.
  bool ClaimPage(uint32_t number, uint32_t tree) {
    return (number < m_owners.size() && m_owners[number] == tree) || ClaimNewPage(number, tree);
  }
  // Inserts the records that open cursors deferred (keys changed through them),
  // so that a commit keeps them; false with the first refusal of the
  // transaction as the last error (the row then keeps its old version), be it
  // now or at a cursor's end before: the commit reports it.
  bool FinishPendingRows();
  // A deferred record refused: the first of the transaction is kept for its commit.
  void NoteRefusedRow(const vqdbError& error) {
    if (!m_refusedRow) m_refusedRow = error;
  }
  // A change the transaction can neither complete nor undo: its commit is
  // refused, and only a rollback ends it (2001 with the reason as the last error).
  void FailTransaction(const std::string& why) {
    m_error = {kvqdbInternalError, "the database is damaged: " + why};
    if (m_inTransaction) m_failed = true;
  }
  // The keys such records go to, per tree (vqdbTableCursor's identity of it),
  // kept by the cursors that defer them: an insert of a held key is refused.
  size_t PendingRows() const { return m_heldKeys.Count(); }
  vqdbHeldKeys& HeldKeys() { return m_heldKeys; }

  // An insert takes its row's id before its first change begins the
  // transaction: the first id taken outside one is where the next one's
  // rows begin.
  uint32_t NextRowID() {
    if (!m_inTransaction && !m_idsTakenOutside) m_firstIdOutside = m_nextRowID, m_idsTakenOutside = true;
    return m_nextRowID++;
  }
  uint32_t PeekNextRowID() const { return m_nextRowID; }
  // The next row id when the open transaction began: rows it inserted have
  // ids from there on.
  uint32_t StartNextRowID() const { return m_startNextRowID; }
  uint32_t Generation() const { return m_generation; }
  uint32_t CatalogRoot() const { return m_catalogRoot; }
  // The catalog tree got a new root: kept with the header at commit. Call inside
  // a transaction (after MarkDirty of the new root).
  void SetCatalogRoot(uint32_t root) {
    m_catalogRoot = root;
    ++m_catalogChanges;
  }
  // Changes of catalog pages, of the catalog root and rollbacks so far: a tree
  // cursor kept while this is unchanged stands where opening its table would.
  uint64_t CatalogChanges() const { return m_catalogChanges; }
  // The change stamp of a table's rows (its tree, vqdbTableCursor::Tree): it
  // moves with every change of a page of the tree (an insert, a delete, an
  // update, a key change waiting for its cursor's end), of a page no tree has
  // reached yet, of the catalog, and with every rollback. While it stands
  // still, counts of the table's rows taken before are exact (TableStamps.cpp).
  uint64_t TableStamp(uint32_t tree) const;
  uint32_t PageCount() const { return m_pageCount; }
  // The work the trees' walks did, for tests that hold a cost flat by counting
  // it: pages a walk or search entered and leaf entries it stepped onto or
  // compared with. Never reset by the file.
  struct WalkCounts {
    uint64_t pages = 0;
    uint64_t entries = 0;
  };
  WalkCounts& Walked() { return m_walked; }
  bool InTransaction() const { return m_inTransaction; }
  bool ReadOnly() const { return m_readOnly; }

  bool BeginTransaction();
  // Inserts the cursors' deferred records, then commits.
  bool Commit();
  // Restores the start of the transaction; every open cursor finds its place
  // again on its next use.
  bool Rollback();
  // Writes every dirty page back (inside a transaction, after the journal rule).
  bool FlushPages();

  // The path elements of table cursors that ended, for the next cursors (in
  // TableTree.cpp): nil when none is kept; past kSpareElements they are freed.
  vqdbPathElement* TakeSpareElement();
  void KeepSpareElement(vqdbPathElement* element);

  // Stored tables (in StoredTables.cpp and Blobs.cpp). A cursor on the table
  // found in the catalog by its name, its ASCII letters in either case, or nil:
  // a search by the name as given, and only where no table has it, by the name
  // the catalog holds for its fold (the first in the catalog's order).
  std::unique_ptr<vqdbTableCursor> OpenTableCursor(const std::string& name, const vqdbKeyFilter* filter,
                                                   const uint8_t* keyColumns, size_t n);
  // A new table: a data leaf as its root and its catalog record (names are not
  // checked for duplicates here).
  bool CreateTable(const std::string& name);
  bool AddCatalogRecord(uint32_t root, const std::string& name);
  bool InsertCatalogRecord(std::vector<uint8_t> record);
  // The cursor of the last record insertion, kept for the next one into the same
  // table (vqdbInsertRecord): opening a table walks the catalog and builds two
  // cursors, which costs more than inserting a short record. It is handed back
  // only while the catalog is unchanged since it was kept, so it stands where
  // opening the table again would; nil otherwise. A kept cursor pins only the
  // catalog page it stands on.
  std::unique_ptr<vqdbTableCursor> TakeInsertCursor(const std::string& table, const uint8_t* keyColumns, size_t n);
  void KeepInsertCursor(std::unique_ptr<vqdbTableCursor> cursor, const std::string& table, const uint8_t* keyColumns,
                        size_t n);
  // Calls back with the decoded values of every live record whose first n key
  // columns equal the prefix, in key order. False when the table cannot be opened
  // or the walk fails.
  bool ScanMatching(const std::string& name, const std::vector<uint8_t>& prefix, vqdb::Value* values,
                    const vqdb::vqdbFieldDescriptor* slots, size_t count,
                    const std::function<void(const vqdb::Value*)>& callback, const uint8_t* keyColumns, size_t n);
  // Blob values of "sys$blob": chunks of at most 4000 bytes, lists of at most 500.
  bool WriteBlob(const uint8_t* bytes, size_t length, uint32_t& blobID);
  bool WriteBlobChunk(const uint8_t* bytes, size_t length, uint32_t& id);
  bool WriteBlobList(const uint8_t* items, size_t count, uint32_t& id);

  const vqdbError& LastError() const { return m_error; }
  // An error of the layers above (key violations, damaged trees); returns false.
  bool SetError(int code, const std::string& message) {
    m_error.code = code;
    m_error.message = message;
    return false;
  }
  void ClearError() { m_error = vqdbError(); }

  // The most clean pages the cache keeps; past it the least recently used
  // unpinned pages leave (dirty ones written back under the journal rule).
  void SetCacheBound(size_t pages) { m_cacheBound = pages; }
  size_t CachedPages() const { return m_cached; }
  // The pages the eviction sweep has looked at since the file opened: tests hold
  // the cost of making room flat with it.
  uint64_t SweepSteps() const { return m_sweepSteps; }
  static constexpr size_t kDefaultCacheBound = 2048;

 private:
  vqdbFile(vqdbFileSystem& fs, std::string path);

  bool Fail(int err, const char* call, const std::string& what = std::string());
  bool Corrupt(const std::string& why);
  bool WriteAt(uint64_t offset, const void* bytes, size_t n, const char* what);
  bool SyncFile(const char* what);
  bool WriteHeaderWords(uint32_t generation, uint32_t flag, bool withRowAndRoot);
  // Before any write to the file other than the header words: the journal is
  // durable, and the file's header as the transaction found it; with images false,
  // only the journal's header (before the file grows).
  bool MakeJournalDurable(bool images = true);
  // Writes the dirty pages back (in ascending numbers) and marks them clean, at
  // most kPagesPerWrite in one call.
  bool WritePages(vqdbRecordTracking* const* pages, size_t count);
  bool WritePages(const std::vector<vqdbRecordTracking*>& pages) { return WritePages(pages.data(), pages.size()); }
  static constexpr size_t kPagesPerWrite = 32;

  bool GrowFile();
  bool ClaimNewPage(uint32_t number, uint32_t tree);
  bool ReadPage(uint32_t number, uint8_t* image, std::vector<uint16_t>* offsets = nullptr);
  vqdbRecordTracking* LoadPage(uint32_t number);
  void FreeOrphan(vqdbRecordTracking* page);
  // Caches a page object (a zeroed one when nil) under a number, pinned once.
  vqdbRecordTracking* Cache(uint32_t number, vqdbRecordTracking* page = nullptr, bool zeroed = true);
  vqdbRecordTracking* Recycled();
  void Retire(vqdbRecordTracking* page);
  void Link(vqdbRecordTracking* page);
  void Unlink(vqdbRecordTracking* page);
  void Free(vqdbRecordTracking* page);
  void Forget(vqdbRecordTracking* page);
  void Evict();
  const std::vector<vqdbRecordTracking*>& LeavingRun(vqdbRecordTracking* page);
  void DropCache();
  void RemoveOldDeleted(vqdbRecordTracking* page);
  bool EndTransaction();
  // Moves the stamp of the tree that owns the page (TableStamps.cpp).
  void CountTreeChange(uint32_t number);

  // Recovery at open (in Recovery.cpp).
  bool ReadHeaderAndRecover();
  bool RollBackFromJournal(vqdbFileHandle& journal, const vqdb::JournalHeader& header, bool write);
  bool RollBackStamps(uint32_t generation);
  bool ValidateTrees();
  bool CheckTableRoots();
  void RestampOldEntries(vqdbRecordTracking* page);

  vqdbFileSystem& m_fs;
  std::string m_path;
  std::unique_ptr<vqdbFileHandle> m_file;
  bool m_readOnly = false;
  bool m_headerValid = false;
  // No header write outside a transaction since the file was last synced: the
  // disk holds the header that the next transaction's journal records as its start.
  bool m_headerSynced = true;
  vqdbError m_error;

  uint32_t m_nextRowID = 1;
  uint32_t m_savedNextRowID = 1;
  uint32_t m_catalogRoot = 0;
  uint32_t m_generation = 1;
  uint32_t m_pageCount = 0;
  uint32_t m_chainHead = vqdb::kNoPage;

  // The cache: pages by number, and the eviction sweep's list (oldest first; a
  // page got since the sweep last passed it gets a second chance).
  std::vector<vqdbRecordTracking*> m_pages;
  vqdbRecordTracking* m_oldest = nullptr;
  vqdbRecordTracking* m_newest = nullptr;
  size_t m_cached = 0;
  size_t m_cacheBound = kDefaultCacheBound;
  uint64_t m_sweepSteps = 0;
  std::vector<vqdbRecordTracking*> m_spare;  // freed page objects kept for reuse
  std::vector<vqdbRecordTracking*> m_leavingRun;  // LeavingRun's answer
  static constexpr size_t kSparePages = 8;

  // The open transaction.
  bool m_inTransaction = false;
  bool m_failed = false;    // a write failed: only a rollback ends it
  bool m_durable = false;   // journal synced since it began (header too when it needed it)
  uint32_t m_startPageCount = 0;
  uint32_t m_startNextRowID = 1;
  uint32_t m_firstIdOutside = 0;
  bool m_idsTakenOutside = false;
  // Pages past m_pageCount that the file's length already holds: grown ahead by
  // GrowFile, zeros on the disk, cut off at commit.
  uint32_t m_grownPages = 0;
  static constexpr uint32_t kGrowthPages = 128;
  uint64_t m_startLength = 0;
  uint8_t m_startHeader[vqdb::kHeaderSize] = {};
  // Per page of the transaction: kJournaled once the before-image of a page
  // existing at the start is saved; kSwept once the page holds no deleted entry
  // of an earlier transaction (see Swept).
  std::vector<uint8_t> m_pageFlags;
  static constexpr uint8_t kJournaled = 1;
  static constexpr uint8_t kSwept = 2;
  std::unique_ptr<vqdb::JournalWriter> m_journal;

  OpenCursorList<vqdbTableCursor> m_cursors;
  vqdbHeldKeys m_heldKeys;  // see PendingRows
  vqdbError m_refusedRow;   // see NoteRefusedRow
  void FreeSpareElements();
  vqdbPathElement* m_spareElements = nullptr;  // chained by parent
  size_t m_spareElementCount = 0;
  static constexpr size_t kSpareElements = 64;
  std::vector<uint32_t> m_owners;  // per page: its tree, kNoPage while no tree reached it
  // Changes per tree, and of pages no tree reached (every table's stamp).
  std::unordered_map<uint32_t, uint64_t> m_treeChanges;
  uint64_t m_unownedChanges = 0;
  // Counts changes of catalog pages (and of the catalog root, and rollbacks).
  uint64_t m_catalogChanges = 0;
  // The kept insertion cursor (TakeInsertCursor), its table and key columns, and
  // the catalog's change count when it was kept.
  std::unique_ptr<vqdbTableCursor> m_insertCursor;
  std::string m_insertTable;
  std::vector<uint8_t> m_insertKeyColumns;
  uint64_t m_insertCatalogChanges = 0;
  // The catalog cursor standing on the live record of exactly that name, or nil.
  std::unique_ptr<vqdbTableCursor> SeekCatalog(const std::string& name);
  // The names the catalog holds by their folds (vqdbFoldedName), the first in
  // the catalog's order for each, made by one walk of the catalog when a name
  // is not found as given, and kept while the catalog is unchanged since
  // (m_foldedNamesChanges).
  std::unordered_map<std::string, std::string> m_foldedNames;
  uint64_t m_foldedNamesChanges = UINT64_MAX;
  WalkCounts m_walked;
};
