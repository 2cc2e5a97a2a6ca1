// The page cache and transactions of a database file.
#include "database/engine/DatabaseFile.h"

#include <algorithm>
#include <iterator>
#include <cerrno>
#include <cstring>

#include "database/engine/PageBytes.h"
#include "database/engine/TableTree.h"

using namespace vqdb;

vqdbFile::vqdbFile(vqdbFileSystem& fs, std::string path) : m_fs(fs), m_path(std::move(path)) {}

vqdbFile::~vqdbFile() {
  m_insertCursor.reset();  // it releases its pages
  FreeSpareElements();
  for (vqdbRecordTracking* page : m_pages) delete page;
  for (vqdbRecordTracking* page : m_spare) delete page;
}

bool vqdbFile::Fail(int err, const char* call, const std::string& what) {
  m_error.code = kvqdbInternalError;
  m_error.message = std::string(call) + (what.empty() ? "" : " (" + what + ")") + " failed: " + strerror(err);
  if (m_inTransaction) m_failed = true;
  return false;
}

bool vqdbFile::Corrupt(const std::string& why) {
  m_error.code = kvqdbInternalError;
  m_error.message = "the database is damaged: " + why;
  return false;
}

bool vqdbFile::WriteAt(uint64_t offset, const void* bytes, size_t n, const char* what) {
  if (int rc = m_file->Write(offset, bytes, n)) return Fail(rc, "write", what);
  return true;
}

bool vqdbFile::SyncFile(const char* what) {
  if (int rc = m_file->Sync()) return Fail(rc, "sync", what);
  m_headerSynced = true;
  return true;
}

bool vqdbFile::WriteHeaderWords(uint32_t generation, uint32_t flag, bool withRowAndRoot) {
  uint8_t words[16];
  PutU32(words, generation);
  PutU32(words + 4, flag);
  PutU32(words + 8, m_nextRowID);
  PutU32(words + 12, m_catalogRoot);
  if (!WriteAt(kHeaderGeneration, words, withRowAndRoot ? 16 : 8, "header")) return false;
  if (withRowAndRoot) m_savedNextRowID = m_nextRowID;
  return true;
}

// ---- The cache ----

void vqdbFile::Link(vqdbRecordTracking* page) {
  page->m_older = m_newest;
  page->m_newer = nullptr;
  if (m_newest) m_newest->m_newer = page;
  else m_oldest = page;
  m_newest = page;
}

void vqdbFile::Unlink(vqdbRecordTracking* page) {
  if (page->m_older) page->m_older->m_newer = page->m_newer;
  else m_oldest = page->m_newer;
  if (page->m_newer) page->m_newer->m_older = page->m_older;
  else m_newest = page->m_older;
  page->m_older = page->m_newer = nullptr;
}

void vqdbFile::Free(vqdbRecordTracking* page) {
  Forget(page);
  if (page->m_number < m_pages.size() && m_pages[page->m_number] == page) m_pages[page->m_number] = nullptr;
  Retire(page);
}

// A page leaves the sweep's list and count (once).
void vqdbFile::Forget(vqdbRecordTracking* page) {
  if (page->m_apart) return;
  Unlink(page);
  --m_cached;
  page->m_apart = true;
}

// A page object for another page: one evicted before, when there is one, since a
// search that misses the cache loads a page for each one it evicts. Its image is
// whatever the last page left there.
vqdbRecordTracking* vqdbFile::Recycled() {
  if (m_spare.empty()) return new vqdbRecordTracking;
  vqdbRecordTracking* page = m_spare.back();
  m_spare.pop_back();
  page->m_offsets.clear();
  page->m_offsetsKept = false;
  page->m_number = 0;
  page->m_pins = 0;
  page->m_dirty = page->m_keep = page->m_referenced = page->m_orphan = page->m_apart = false;
  page->m_older = page->m_newer = nullptr;
  return page;
}

void vqdbFile::Retire(vqdbRecordTracking* page) {
  if (m_spare.size() < kSparePages) m_spare.push_back(page);
  else delete page;
}

vqdbRecordTracking* vqdbFile::Cache(uint32_t number, vqdbRecordTracking* page, bool zeroed) {
  if (!page) {
    page = Recycled();
    if (zeroed) ZeroImageFrom(page->m_image, 0);
  }
  page->m_number = number;
  page->m_pins = 1;
  if (m_pages.size() <= number) m_pages.resize(size_t(number) + 1, nullptr);
  m_pages[number] = page;
  Link(page);
  ++m_cached;
  return page;
}

void vqdbFile::Evict() {
  if (m_cached <= m_cacheBound) return;
  // Dirty pages leave together when the journal rule needs a sync first: one
  // sync for the whole batch. Once the journal is durable up to its last image,
  // a dirty page leaves alone, writing it needs no sync, and the others stay
  // where they are likely changed again (random inserts rewrote each page about
  // once more for every time it left). Only the pages next in line to leave
  // after it, when they follow it in the file too (pages appended in turn), go
  // down in the same write; they stay cached, clean, until their turn.
  bool spilled = false;
  size_t budget = 2 * m_cached;
  vqdbRecordTracking* page = m_oldest;
  while (m_cached > m_cacheBound && page && budget--) {
    ++m_sweepSteps;
    vqdbRecordTracking* next = page->m_newer;
    if (page->m_pins || page->m_keep) {
      // in use
    } else if (page->m_referenced) {
      page->m_referenced = false;
      Unlink(page);
      Link(page);
      if (!next) next = page;
    } else if (page->m_dirty && !spilled) {
      if (m_durable && m_journal && !m_journal->NeedsSync()) {
        if (!WritePages(LeavingRun(page))) return;
        continue;  // the same page, clean now
      }
      // Only unpinned pages: a pinned one may be in the middle of a change.
      spilled = true;
      std::vector<vqdbRecordTracking*> dirty;
      for (vqdbRecordTracking* other : m_pages)
        if (other && other->m_dirty && !other->m_pins) dirty.push_back(other);
      if (!WritePages(dirty)) return;
      continue;  // the same page, clean now
    } else if (!page->m_dirty) {
      Free(page);
    }
    page = next;
  }
}

// The dirty page and those after it in the sweep's list that would leave next
// without a second chance and whose numbers follow on from it, at most one
// gathered write's worth.
const std::vector<vqdbRecordTracking*>& vqdbFile::LeavingRun(vqdbRecordTracking* page) {
  m_leavingRun.clear();
  m_leavingRun.push_back(page);
  for (vqdbRecordTracking* next = page->m_newer; next && m_leavingRun.size() < kPagesPerWrite; next = next->m_newer) {
    if (next->m_number != m_leavingRun.back()->m_number + 1 || !next->m_dirty || next->m_pins || next->m_keep ||
        next->m_referenced)
      break;
    m_leavingRun.push_back(next);
  }
  return m_leavingRun;
}

// Drops every page; a pinned one stays with its holder until released.
void vqdbFile::DropCache() {
  for (vqdbRecordTracking*& slot : m_pages) {
    vqdbRecordTracking* page = slot;
    if (!page) continue;
    if (page->m_pins) {
      slot = nullptr;
      page->m_orphan = true;
      page->m_dirty = false;
    } else {
      Free(page);
    }
  }
  m_chainHead = kNoPage;
}

bool vqdbFile::ReadPage(uint32_t number, uint8_t* image, std::vector<uint16_t>* offsets) {
  size_t got;
  if (int rc = m_file->Read(kHeaderSize + uint64_t(number) * kPageSize, image, kPageSize, got)) {
    bool failed = m_failed;  // a failed read leaves the transaction's data as it was
    Fail(rc, "read", "page " + std::to_string(number));
    m_failed = failed;
    return false;
  }
  if (got < kPageSize) return Corrupt("page " + std::to_string(number) + " is incomplete");
  std::string why;
  if (!CheckPage(image, m_pageCount, why, offsets)) return Corrupt("page " + std::to_string(number) + ": " + why);
  return true;
}

const uint8_t* vqdbFile::PeekPage(uint32_t number, std::vector<uint8_t>& buffer) {
  if (number < m_pages.size() && m_pages[number]) return m_pages[number]->m_image;
  if (number >= m_pageCount) return nullptr;
  buffer.resize(kPageSize);
  const vqdbError error = m_error;
  const bool failed = m_failed;
  const bool read = ReadPage(number, buffer.data());
  m_error = error;
  m_failed = failed;
  return read ? buffer.data() : nullptr;
}

vqdbRecordTracking* vqdbFile::LoadPage(uint32_t number) {
  if (number >= m_pageCount) {
    Corrupt("page " + std::to_string(number) + " lies past the end of the file");
    return nullptr;
  }
  // Read straight into the page object; the check leaves the entries' offsets,
  // which the trees' searches then halve over.
  vqdbRecordTracking* page = Recycled();
  if (!ReadPage(number, page->m_image, &page->m_offsets)) {
    Retire(page);
    return nullptr;
  }
  page->m_offsetsKept = true;
  Evict();
  Cache(number, page);
  if (m_inTransaction && !m_failed && GetU32(page->m_image + kPageType) == kDataLeaf && !Swept(number))
    RemoveOldDeleted(page);
  return page;
}

// A data leaf loaded inside a transaction sheds the deleted records of earlier
// transactions; a pure read changes nothing. Stamps keep the generation's low 24
// bits and are compared by equality only.
void vqdbFile::RemoveOldDeleted(vqdbRecordTracking* page) {
  uint32_t stamp = m_generation & 0xFFFFFF;
  bool any = false;
  // A page just read has its entries' offsets from the check: the look for old
  // deleted entries, which nearly every page loaded while rows are inserted
  // passes with none, reads one status byte per entry instead of each length.
  if (page->m_offsetsKept) {
    const uint8_t* data = page->m_image + kPageHeaderSize;
    for (uint16_t at : page->m_offsets) {
      if (data[at + 2] == kDeleted && GetU24(data + at + 3) != stamp) {
        any = true;
        break;
      }
    }
  } else {
    for (EntryWalk walk(page->m_image); !walk.AtEnd(); walk.Next()) {
      if (walk.Entry()[2] == kDeleted && GetU24(walk.Entry() + 3) != stamp) {
        any = true;
        break;
      }
    }
  }
  const uint32_t number = page->m_number;
  if (!any) {
    if (number < m_pageFlags.size()) m_pageFlags[number] |= kSwept;
    return;
  }
  if (!MarkDirty(page)) return;
  if (number < m_pageFlags.size()) m_pageFlags[number] |= kSwept;
  uint8_t* data = page->m_image + kPageHeaderSize;
  size_t used = GetU16(page->m_image + kPageUsed);
  size_t offset = 0;
  while (offset < used) {
    size_t length = GetU16(data + offset);
    if (data[offset + 2] == kDeleted && GetU24(data + offset + 3) != stamp) {
      memmove(data + offset, data + offset + length, used - offset - length);
      used -= length;
      memset(data + used, 0, length);
    } else {
      offset += length;
    }
  }
  PutU16(page->m_image + kPageUsed, uint16_t(used));
}

void vqdbFile::FreeOrphan(vqdbRecordTracking* page) {
  Forget(page);
  Retire(page);
}

vqdbRecordTracking* vqdbFile::NewPage(uint32_t pageType, uint32_t treeNumber, const vqdbFileHandle::Piece* pieces,
                                      size_t count, bool piecesSwept) {
  size_t filled = 0;
  for (size_t i = 0; i < count; ++i) filled += pieces[i].n;
  if (filled > maxRecordBlockLength) {
    Corrupt("a new page filled past its data area");
    return nullptr;
  }
  if (m_failed) {
    Fail(EIO, "new page", "an earlier write of this transaction failed");
    return nullptr;
  }
  // Growing the file overwrites nothing a before-image holds: only the journal's
  // header (the length to cut back to) must be durable first, not the images
  // appended since, which are synced before their pages are written.
  if (!BeginTransaction() || !MakeJournalDurable(false)) return nullptr;
  Evict();
  if (m_failed) return nullptr;
  uint32_t number = m_pageCount;
  if (m_grownPages == 0 && !GrowFile()) return nullptr;
  --m_grownPages;
  m_pageCount = number + 1;
  if (m_pageFlags.size() < m_pageCount) m_pageFlags.resize(m_pageCount, 0);
  if (count == 0 || piecesSwept) m_pageFlags[number] |= kSwept;
  // The bytes the pieces fill are not zeroed first. The header (used 0) is
  // in place before MarkDirty, which walks the entries of a page it stamps.
  vqdbRecordTracking* page = Cache(number, nullptr, false);
  uint8_t* image = page->m_image;
  memset(image, 0, kPageHeaderSize);
  ZeroImageFrom(image, kPageHeaderSize + filled);
  PutU32(image + kPageType, pageType);
  PutU32(image + kPageTree, treeNumber);
  MarkDirty(page);  // a new page needs no before-image: this cannot fail
  uint8_t* data = image + kPageHeaderSize;
  for (size_t i = 0; i < count; data += pieces[i].n, ++i)
    CopyBytes(data, static_cast<const uint8_t*>(pieces[i].bytes), pieces[i].n);
  PutU16(image + kPageUsed, uint16_t(filled));
  return page;
}

// Lengthens the file ahead of the pages a transaction adds: by as many pages as
// it has added so far (at least one, at most kGrowthPages), so that a long value
// or a run of inserts pays a few calls instead of one per page. A file size
// limit or a full disk that refuses the step is asked for the one page needed,
// so a transaction runs out of room at the very page it did before. The pages
// grown and not used are cut off again at commit, and a rollback cuts the file
// back to its length at the start.
bool vqdbFile::GrowFile() {
  const uint32_t added = m_pageCount - std::min(m_pageCount, m_startPageCount);
  uint32_t step = std::min<uint32_t>(std::max<uint32_t>(added, 1), kGrowthPages);
  int rc = m_file->Truncate(kHeaderSize + uint64_t(m_pageCount + step) * kPageSize);
  if ((rc == EFBIG || rc == ENOSPC) && step > 1) {
    step = 1;
    rc = m_file->Truncate(kHeaderSize + uint64_t(m_pageCount + 1) * kPageSize);
  }
  if (rc) return Fail(rc, "truncate", "extending the file");
  m_grownPages = step;
  return true;
}

uint32_t vqdbFile::NewRootPage(uint32_t pageType) {
  vqdbRecordTracking* page = NewPage(pageType, m_pageCount);
  if (!page) return kNoPage;
  uint32_t number = page->m_number;
  ReleasePage(page);
  return number;
}

bool vqdbFile::MarkDirty(vqdbRecordTracking* page, bool movesEntries) {
  // A page a rollback dropped while it was pinned is no longer the file's: a
  // change of it would be journaled and then never written.
  if (page->m_orphan) return Corrupt("a change of a page that a rollback dropped");
  if (GetU32(page->m_image + kPageType) == kCatalogLeaf ||
      (page->m_number < m_owners.size() && m_owners[page->m_number] == 0))
    ++m_catalogChanges;
  CountTreeChange(page->m_number);
  if (movesEntries) {
    page->m_offsetsKept = false;
    m_cursors.ForEach([page](vqdbTableCursor* cursor) { cursor->PageChanging(page); });
  }
  if (page->m_dirty) return true;
  if (m_failed) return Fail(EIO, "change", "an earlier write of this transaction failed");
  if (!BeginTransaction()) return false;
  uint32_t number = page->m_number;
  if (number < m_startPageCount && !(m_pageFlags[number] & kJournaled)) {
    if (int rc = m_journal->Append(number, page->m_image)) return Fail(rc, "write", "journal");
    m_pageFlags[number] |= kJournaled;
  }
  page->m_dirty = true;
  if (GetU32(page->m_image + kPageGeneration) != m_generation) {
    RestampOldEntries(page);
    PutU32(page->m_image + kPageGeneration, m_generation);
    PutU32(page->m_image + kPageLink, m_chainHead);
    m_chainHead = number;
  }
  return true;
}

// Stamps keep the generation's low 24 bits. An entry of a page that this
// generation has not changed yet cannot be of this generation, however its
// stamp reads: one 2^24 generations old is moved back a generation, so that a
// recovery without a journal (which flips this generation's stamps on the pages
// this generation changed) never takes it for this transaction's.
void vqdbFile::RestampOldEntries(vqdbRecordTracking* page) {
  const uint32_t type = GetU32(page->m_image + kPageType);
  if (type != kDataLeaf && type != kCatalogLeaf) return;
  const uint32_t stamp = m_generation & 0xFFFFFF;
  for (EntryWalk walk(page->m_image); !walk.AtEnd(); walk.Next()) {
    uint8_t* entry = page->m_image + kPageHeaderSize + walk.Offset();
    if (GetU24(entry + 3) == stamp) PutU24(entry + 3, (m_generation - 1) & 0xFFFFFF);
  }
}

void vqdbFile::RegisterCursor(vqdbTableCursor* cursor) { m_cursors.Add(cursor); }
void vqdbFile::UnregisterCursor(vqdbTableCursor* cursor) { m_cursors.Remove(cursor); }

bool vqdbFile::ClaimNewPage(uint32_t number, uint32_t tree) {
  if (number >= m_owners.size()) {
    if (number >= m_pageCount) return true;  // past the end: reading it fails on its own
    m_owners.resize(m_pageCount, kNoPage);
  }
  uint32_t& owner = m_owners[number];
  if (owner == kNoPage) owner = tree;
  else if (owner != tree) return Corrupt("page " + std::to_string(number) + " belongs to two trees");
  return true;
}

bool vqdbFile::FinishPendingRows() {
  // Finishing opens and closes cursors of its own: the list is copied first.
  for (vqdbTableCursor* cursor : m_cursors.Snapshot())
    if (cursor->HasDeferred()) cursor->Finish();
  // Each refusal was noted (NoteRefusedRow): the transaction's first answers.
  if (!m_refusedRow) return true;
  m_error = m_refusedRow;
  return false;
}

// ---- Transactions ----

bool vqdbFile::BeginTransaction() {
  if (m_inTransaction) return true;
  if (m_readOnly) {
    m_error = {kvqdbInternalError, "the database is open read-only"};
    return false;
  }
  uint64_t length;
  if (int rc = m_file->Length(length)) return Fail(rc, "length");
  JournalHeader header;
  header.generation = m_generation;
  header.databaseLength = length;
  size_t got;
  if (int rc = m_file->Read(0, header.databaseHeader, kHeaderSize, got)) return Fail(rc, "read", "header");
  auto journal = std::make_unique<JournalWriter>(m_fs, m_path + "-journal");
  if (int rc = journal->Create(header)) return Fail(rc, "create", "journal " + journal->Path());
  m_journal = std::move(journal);
  m_inTransaction = true;
  m_failed = false;
  m_durable = false;
  m_startPageCount = m_pageCount;
  m_startNextRowID = m_idsTakenOutside ? m_firstIdOutside : m_nextRowID;
  m_idsTakenOutside = false;
  m_startLength = length;
  memcpy(m_startHeader, header.databaseHeader, kHeaderSize);
  m_pageFlags.assign(m_pageCount, 0);
  return WriteHeaderWords(m_generation, 1, true);
}

bool vqdbFile::MakeJournalDurable(bool images) {
  if (!m_durable) {
    if (int rc = m_journal->Sync()) return Fail(rc, "sync", "journal");
    // The header words that opened the transaction need not be on the disk before
    // the pages: recovery also knows the journal by the generation the header held
    // when the transaction began, and the commit's sync takes them along. Only a
    // header written outside a transaction and not yet synced (a new file's, a
    // flag) has to go down first, so that the disk shows that start.
    if (!m_headerSynced && !SyncFile("database header")) return false;
    m_durable = true;
  } else if (images && m_journal->NeedsSync()) {
    if (int rc = m_journal->Sync()) return Fail(rc, "sync", "journal");
  }
  return true;
}

bool vqdbFile::WritePages(vqdbRecordTracking* const* pages, size_t count) {
  if (count == 0) return true;
  if (!MakeJournalDurable()) return false;
  // Each run of consecutive pages goes down in one call: a call per page cost
  // more than the copying of its bytes.
  vqdbFileHandle::Piece pieces[kPagesPerWrite];
  for (size_t first = 0; first < count;) {
    size_t end = first + 1;
    while (end < count && end - first < kPagesPerWrite && pages[end]->m_number == pages[end - 1]->m_number + 1)
      ++end;
    for (size_t i = first; i < end; ++i) pieces[i - first] = {pages[i]->m_image, kPageSize};
    if (int rc = m_file->WritePieces(kHeaderSize + uint64_t(pages[first]->m_number) * kPageSize, pieces, end - first))
      return Fail(rc, "write", "page");
    for (size_t i = first; i < end; ++i) pages[i]->m_dirty = false;
    first = end;
  }
  return true;
}

bool vqdbFile::FlushPages() {
  std::vector<vqdbRecordTracking*> dirty;
  for (vqdbRecordTracking* page : m_pages)
    if (page && page->m_dirty) dirty.push_back(page);
  return WritePages(dirty);
}

bool vqdbFile::EndTransaction() {
  m_refusedRow = vqdbError();
  m_journal.reset();
  m_pageFlags.clear();
  m_grownPages = 0;
  m_inTransaction = false;
  m_failed = false;
  m_chainHead = kNoPage;
  ++m_generation;
  return true;
}

bool vqdbFile::Commit() {
  if (!m_inTransaction) return true;
  if (!m_failed) FinishPendingRows();
  if (!m_failed)
    for (vqdbTableCursor* cursor : m_cursors.Snapshot()) cursor->SettleBeforeCommit();
  if (m_failed) {
    m_error = {kvqdbInternalError, "the transaction cannot commit: an earlier write failed; roll it back"};
    return false;
  }
  if (!FlushPages()) return false;
  if (!MakeJournalDurable()) return false;
  if (m_grownPages) {
    if (int rc = m_file->Truncate(kHeaderSize + uint64_t(m_pageCount) * kPageSize))
      return Fail(rc, "truncate", "cutting the pages grown and not used");
    m_grownPages = 0;
  }
  if (!WriteHeaderWords(m_generation, 0, true) || !SyncFile("database")) return false;
  if (int rc = m_journal->Invalidate()) return Fail(rc, "invalidate", "journal");  // the commit point
  m_journal->Remove();
  return EndTransaction();
}

bool vqdbFile::Rollback() {
  if (!m_inTransaction) {
    uint8_t zero[4] = {};
    if (!m_readOnly && !WriteAt(kHeaderFlag, zero, 4, "header")) return false;
    m_headerSynced = false;
    ++m_generation;
    return true;
  }
  // The open cursors let go of their pages (so that none is left pinned with the
  // transaction's content) and find their place again on their next use.
  m_cursors.ForEach([](vqdbTableCursor* cursor) { cursor->DropForRollback(); });
  ++m_catalogChanges;
  std::unique_ptr<vqdbFileHandle> journal;
  if (int rc = m_fs.Open(m_journal->Path(), vqdbOpenMode::kReadOnly, journal)) return Fail(rc, "open", "journal");
  JournalHeader header;
  header.generation = m_generation;
  header.databaseLength = m_startLength;
  memcpy(header.databaseHeader, m_startHeader, kHeaderSize);
  bool restored = RollBackFromJournal(*journal, header, true);
  // The cache holds the transaction's pages, which the file (or part of it) no
  // longer has: it is dropped whether or not the rollback got through.
  DropCache();
  m_grownPages = 0;  // the file is back at its start length, or the transaction is failed
  if (!restored) {
    // The file holds some of the transaction's pages still, and some of its
    // before-images: reads come from the journal's images instead, kept in
    // the cache, so that they show the state last committed until a rollback
    // (or the next open) gets through. The transaction stays failed.
    const vqdbError failure = m_error;
    if (RollBackFromJournal(*journal, header, false)) {
      if (m_owners.size() > m_pageCount) m_owners.resize(m_pageCount);
    }
    m_error = failure;
    m_failed = true;
    return false;
  }
  journal.reset();
  m_pageCount = m_startPageCount;
  if (m_owners.size() > m_pageCount) m_owners.resize(m_pageCount);
  m_catalogRoot = GetU32(m_startHeader + kHeaderCatalogRoot);
  // Applying the journal again would give the same file: a failure here loses nothing.
  if (int rc = m_journal->Invalidate()) return Fail(rc, "invalidate", "journal");
  m_journal->Remove();
  if (!EndTransaction()) return false;
  // A look that fails leaves the cursor as it was and no error of the file's.
  const vqdbError error = m_error;
  for (vqdbTableCursor* cursor : m_cursors.Snapshot()) cursor->NoteRollbackLoss();
  m_error = error;
  return true;
}

// Writes the before-images back, restores the length and the header (with the
// rolled-back generation, flag 0 and the current next row id), and syncs. Read-only
// (write false): the images become kept pages of the cache instead.
bool vqdbFile::RollBackFromJournal(vqdbFileHandle& journal, const JournalHeader& header, bool write) {
  JournalReader reader(journal);
  reader.SetGeneration(header.generation);
  uint32_t pagesAtStart = uint32_t((header.databaseLength - std::min<uint64_t>(header.databaseLength, kHeaderSize)) / kPageSize);
  int rc = reader.ForEachRecord([&](uint32_t number, const uint8_t* image) -> int {
    if (number >= pagesAtStart) return 0;  // cannot come from this journal's writer; ignore it
    if (write) return m_file->Write(kHeaderSize + uint64_t(number) * kPageSize, image, kPageSize);
    if (number < m_pages.size() && m_pages[number]) return 0;  // the first image of a page counts
    vqdbRecordTracking* page = Cache(number);
    memcpy(page->m_image, image, kPageSize);
    page->m_pins = 0;
    // Never evicted, it stays out of the eviction sweep's list and count: there
    // it would only lengthen the sweep of every later load.
    Forget(page);
    page->m_keep = true;
    return 0;
  });
  if (rc) return Fail(rc, write ? "write" : "read", "rolling back from the journal");
  Header start;
  std::string why;
  if (!ParseHeader(header.databaseHeader, kHeaderSize, start, why)) return Corrupt("journal: " + why);
  m_nextRowID = std::max(m_nextRowID, start.nextRowID);
  m_catalogRoot = start.catalogRoot;
  m_pageCount = pagesAtStart;
  if (!write) return true;
  uint8_t bytes[kHeaderSize];
  memcpy(bytes, header.databaseHeader, kHeaderSize);
  PutU32(bytes + kHeaderGeneration, header.generation);
  PutU32(bytes + kHeaderFlag, 0);
  PutU32(bytes + kHeaderNextRowID, m_nextRowID);
  if (int rc2 = m_file->Truncate(header.databaseLength)) return Fail(rc2, "truncate", "rolling back");
  if (!WriteAt(0, bytes, kHeaderSize, "header") || !SyncFile("database")) return false;
  m_savedNextRowID = m_nextRowID;
  return true;
}

bool vqdbFile::Close() {
  m_insertCursor.reset();
  bool ok = true;
  if (m_file && !m_readOnly) {
    if (m_inTransaction) ok = m_failed ? Rollback() : Commit();
    if (ok && m_headerValid && m_nextRowID != m_savedNextRowID) {
      uint8_t word[4];
      PutU32(word, m_nextRowID);
      ok = WriteAt(kHeaderNextRowID, word, 4, "header") && SyncFile("database");
    }
  }
  for (vqdbRecordTracking*& page : m_pages) {
    delete page;
    page = nullptr;
  }
  m_oldest = m_newest = nullptr;
  m_cached = 0;
  m_journal.reset();
  m_file.reset();
  return ok;
}

// ---- Open and create ----

std::unique_ptr<vqdbFile> vqdbFile::Open(const std::string& path, vqdbError& error, vqdbFileSystem& fs) {
  std::unique_ptr<vqdbFile> db(new vqdbFile(fs, path));
  int rc = fs.Open(path, vqdbOpenMode::kReadWrite, db->m_file);
  if (rc == EACCES || rc == EROFS || rc == EPERM) {
    db->m_readOnly = true;
    rc = fs.Open(path, vqdbOpenMode::kReadOnly, db->m_file);
  }
  if (rc) {
    error = {kvqdbInternalError, "cannot open " + path + ": " + strerror(rc)};
    return nullptr;
  }
  rc = db->m_file->Lock(!db->m_readOnly);
  if (rc) {
    error = {kvqdbInternalError, rc == EWOULDBLOCK ? "the database is open for writing in another process"
                                                   : std::string("lock failed: ") + strerror(rc)};
    return nullptr;
  }
  if (!db->ReadHeaderAndRecover()) {
    error = db->m_error;
    return nullptr;
  }
  return db;
}

std::unique_ptr<vqdbFile> vqdbFile::Create(const std::string& path, vqdbError& error, vqdbFileSystem& fs) {
  std::unique_ptr<vqdbFile> db(new vqdbFile(fs, path));
  int rc = fs.Open(path, vqdbOpenMode::kReadWrite, db->m_file);
  if (rc == ENOENT) rc = fs.Open(path, vqdbOpenMode::kCreate, db->m_file);
  if (!rc) rc = db->m_file->Lock(true);
  if (rc) {
    error = {kvqdbInternalError, rc == EWOULDBLOCK ? "the database is open for writing in another process"
                                                   : "cannot create " + path + ": " + strerror(rc)};
    return nullptr;
  }
  // A journal beside a file being replaced belongs to the old file.
  int removed = fs.Remove(path + "-journal");
  if (!removed) removed = fs.SyncFolderOf(path);
  if (removed && removed != ENOENT) {
    error = {kvqdbInternalError, "cannot remove the old journal: " + std::string(strerror(removed))};
    return nullptr;
  }
  uint8_t header[kHeaderSize];
  EncodeHeader(Header(), header);
  if ((rc = db->m_file->Truncate(0)) || (rc = db->m_file->Write(0, header, kHeaderSize))) {
    error = {kvqdbInternalError, "cannot create " + path + ": " + strerror(rc)};
    return nullptr;
  }
  db->m_headerValid = true;
  db->m_headerSynced = false;
  db->m_generation = 1;
  db->m_nextRowID = db->m_savedNextRowID = 1;
  db->m_catalogRoot = 0;
  vqdbRecordTracking* root = db->NewPage(kCatalogLeaf, 0);
  if (!root) {
    error = db->m_error;
    return nullptr;
  }
  db->ReleasePage(root);
  return db;
}
