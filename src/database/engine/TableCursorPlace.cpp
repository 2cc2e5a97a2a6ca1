// A table cursor staying true while others write: before a page of its path
// changes in a way that moves entries, or a rollback drops the pages, the cursor
// keeps where it stands (its entry's key, row id and version, or the key it
// sought) and, on its next use, finds that place again from the root.
//
// The rule for the versions of a row: a cursor keeps the version it read. It
// reads that version unchanged, and its writes to it are refused (2001) once
// another cursor replaced or deleted it; only its own update moves it, onto its
// own new version. A version that is no longer there (a rollback took it away,
// or its page shed it, deleted by an earlier transaction) leaves the cursor
// without a row until its next step.
#include "database/engine/PageBytes.h"
#include "database/engine/TableTree.h"

using namespace vqdb;

namespace {

// A hash of an entry's row id and values, which no later write changes (its
// status and stamp do).
uint64_t ContentOf(const uint8_t* entry, size_t length) {
  uint64_t hash = 14695981039346656037ull ^ length;
  for (size_t i = 6; i < length; ++i) hash = (hash ^ entry[i]) * 1099511628211ull;
  return hash;
}

bool SameRow(const uint8_t* entry, size_t length, uint32_t rowID) {
  return length >= 10 && GetU32(entry + 6) == rowID;
}

}  // namespace

void vqdbTableCursor::SavePosition() {
  if (m_lost) return;  // m_saved keeps the gone entry's place
  m_saved = Position();
  m_saved.fresh = m_fresh;
  if (!m_head) {
    m_saved.spot = Spot::kEnd;
  } else if (m_sought) {
    m_saved.spot = Spot::kSought;
    m_saved.key = m_seekKey;
  } else if (m_fresh && !m_head->parent && m_head->offset == 0) {
    m_saved.spot = Spot::kStart;
  } else if (m_head->HasEntry() && m_head->Type() != kBranchPage) {
    m_saved.spot = Spot::kEntry;
    const uint8_t* entry = m_head->Entry();
    const size_t length = m_head->EntryLength();
    m_saved.key = KeyOf(m_head->Type(), entry, length);
    if (length >= 10) m_saved.rowID = GetU32(entry + 6);
    m_saved.live = entry[2] == kLive;
    if (m_head->Type() == kDataLeaf) m_saved.entry.assign(entry, entry + length);
    if (m_keyColumns.empty() && m_head->Type() == kDataLeaf && m_saved.rowID) {
      const uint32_t now = m_file.Generation() & 0xFFFFFF;
      if (m_saved.live || GetU24(entry + 3) == now) {
        m_saved.version = Position::Version::kOfThisTransaction;
        m_saved.unread = !CountOlderOfThisTransaction(m_saved.rowID, now, m_saved.older);
      } else {
        m_saved.version = Position::Version::kOlder;
        m_saved.stamp = GetU24(entry + 3);
        m_saved.content = ContentOf(entry, length);
      }
    }
  } else {
    m_saved.spot = Spot::kEnd;
  }
}

bool vqdbTableCursor::StoodEntry(const uint8_t*& entry, size_t& length) {
  if (!m_stale) {
    if (!m_head || !m_head->HasEntry() || m_head->Type() != kDataLeaf) return false;
    entry = m_head->Entry();
    length = m_head->EntryLength();
    return true;
  }
  if (m_lost || m_saved.spot != Spot::kEntry || m_saved.entry.empty()) return false;
  entry = m_saved.entry.data();
  length = m_saved.entry.size();
  return true;
}

bool vqdbTableCursor::CountOlderOfThisTransaction(uint32_t rowID, uint32_t stamp, uint32_t& count) {
  count = 0;
  // The levels of the path, root first, as page numbers and offsets: the walk
  // goes on from them to the leaves that follow, reading pages as they are.
  struct Level {
    uint32_t page;
    size_t offset;
  };
  std::vector<Level> levels;
  for (vqdbPathElement* e = m_head; e; e = e->parent) levels.insert(levels.begin(), Level{e->pageNumber, e->offset});
  std::vector<uint8_t> buffer;
  const uint8_t* image = m_head->page->Image();
  size_t at = m_head->offset + m_head->EntryLength();
  size_t visited = 0;
  for (;;) {
    const uint8_t* data = image + kPageHeaderSize;
    const size_t used = GetU16(image + kPageUsed);
    for (; at < used; at += GetU16(data + at)) {
      ++m_file.Walked().entries;
      const uint8_t* entry = data + at;
      if (!SameRow(entry, GetU16(entry), rowID) || entry[2] != kDeleted || GetU24(entry + 3) != stamp) return true;
      ++count;
    }
    // The run reaches the end of the leaf: on to the next one.
    levels.pop_back();
    for (;;) {
      if (levels.empty()) return true;
      if (++visited > m_file.PageCount() * 2 + 16) return false;
      Level& up = levels.back();
      ++m_file.Walked().pages;
      const uint8_t* upImage = m_file.PeekPage(up.page, buffer);
      if (!upImage) return false;
      const size_t upUsed = GetU16(upImage + kPageUsed);
      if (up.offset < upUsed) up.offset += GetU16(upImage + kPageHeaderSize + up.offset);
      if (up.offset >= upUsed) {
        levels.pop_back();
        continue;
      }
      uint32_t child = GetU32(upImage + kPageHeaderSize + up.offset + 8);
      // Down the first entries to a leaf.
      for (;;) {
        if (levels.size() >= kMaxDepth) return false;
        levels.push_back(Level{child, 0});
        ++m_file.Walked().pages;
        image = m_file.PeekPage(child, buffer);
        if (!image) return false;
        if (GetU32(image + kPageType) != kBranchPage) break;
        if (GetU16(image + kPageUsed) == 0) return false;
        child = GetU32(image + kPageHeaderSize + 8);
      }
      if (GetU32(image + kPageType) != kDataLeaf) return false;
      break;
    }
    at = 0;
  }
}

void vqdbTableCursor::PageChanging(const vqdbRecordTracking* page) {
  if (m_stale || m_writing) return;
  for (vqdbPathElement* e = m_head; e; e = e->parent) {
    if (e->page == page) {
      SavePosition();
      m_stale = true;
      return;
    }
  }
}

void vqdbTableCursor::DropForRollback() {
  if (!m_stale) SavePosition();
  m_stale = true;
  ClearPath();
  for (const Deferred& d : m_deferred) m_file.HeldKeys().Release(m_tree, d.newKey);
  m_deferred.clear();
  // A version with a row id new in the transaction goes with it: once the
  // rollback got through, NoteRollbackLoss looks whether a row of its key is left.
  m_rollbackTook = !m_lost && m_saved.spot == Spot::kEntry && m_saved.rowID >= m_file.StartNextRowID();
  // What the rollback leaves of a version of this transaction: the version
  // live when it began, live again and with no version of the next transaction
  // after it; a version the transaction made (a row it inserted, or replaced
  // since) is gone. Versions deleted before it stay as they were.
  if (!m_lost && m_saved.spot == Spot::kEntry && m_saved.version == Position::Version::kOfThisTransaction) {
    if (m_saved.older == 0 && m_saved.rowID < m_file.StartNextRowID() && !m_saved.unread) {
      m_saved.live = true;
    } else {
      m_saved.version = Position::Version::kGone;
      m_saved.live = true;  // lost by the rollback
    }
  }
}

// The cursor stays stale, to find its entry again on its next use as before:
// a look now could meet versions that a later transaction's load of the page
// sheds. A look that fails counts the key as left (the row as it was).
void vqdbTableCursor::NoteRollbackLoss() {
  const bool took = m_rollbackTook;
  m_rollbackTook = false;
  if (!took || !m_stale || m_lost || m_saved.spot != Spot::kEntry) return;
  Position saved = m_saved;
  const bool fresh = m_fresh;
  bool kept = true;
  if (Reset() && Seek(saved.key)) {
    kept = false;
    while (!kept && Next()) {
      const int order = CompareWithEntry(saved.key, m_head->Type(), m_head->Entry(), m_head->EntryLength());
      if (order < 0) break;
      kept = order == 0 && m_head->Entry()[2] == kLive;
    }
  }
  if (m_failed) kept = true;
  ClearPath();
  m_failed = false;
  m_sought = false;
  m_lost = false;
  m_stale = true;
  m_fresh = fresh;
  m_saved = std::move(saved);
  m_saved.keyGone = !kept;
}

void vqdbTableCursor::SettleBeforeCommit() {
  if (m_stale && !m_lost && m_saved.spot == Spot::kEntry && m_saved.version == Position::Version::kOfThisTransaction)
    Sync();
}

// The path is built again from the root: a search for the kept key, then a walk
// over the entries of that key to the kept version. When it has gone (a rollback
// took it away, or its page shed it), the cursor is lost: it has no path and no
// current entry, and keeps the gone row's place, so that its next step returns
// the first entry past it that is there then (Refind): the walk neither skips a
// row nor acts on one it has not reached.
bool vqdbTableCursor::Reseat() {
  Position saved = std::move(m_saved);
  m_saved = Position();
  m_stale = false;
  if (saved.spot == Spot::kEnd) {
    ClearPath();
    m_sought = false;
    return true;
  }
  if (!Reset()) return false;
  if (saved.spot == Spot::kStart) return true;
  if (saved.unread) return Fail("a page of a row's versions cannot be read");
  if (!Seek(saved.key)) return false;
  if (saved.spot == Spot::kSought) {
    m_sought = true;
    m_seekKey = std::move(saved.key);
    m_fresh = saved.fresh;
    return true;
  }
  if (saved.version != Position::Version::kGone && FindVersion(saved)) {
    m_fresh = saved.fresh;
    return true;
  }
  if (m_failed) return false;
  ClearPath();
  m_sought = false;
  m_lost = true;
  m_saved = std::move(saved);
  return true;
}

bool vqdbTableCursor::FindVersion(const Position& saved) {
  // The entries of the kept key and row id, in key order (newest first). A
  // version of this transaction is the one with as many of this transaction's
  // versions after it as it had: the walk counts them first, then stops there.
  const uint32_t now = m_file.Generation() & 0xFFFFFF;
  size_t ofThisTransaction = 0;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      if (saved.version != Position::Version::kOfThisTransaction || ofThisTransaction <= saved.older) return false;
      if (!Reset() || !Seek(saved.key)) return false;
    }
    const size_t wanted = ofThisTransaction - 1 - saved.older;
    size_t seen = 0;
    while (Next()) {
      const uint8_t* entry = m_head->Entry();
      const size_t length = m_head->EntryLength();
      const int order = CompareWithEntry(saved.key, m_head->Type(), entry, length);
      if (order < 0) break;
      if (order != 0 || !SameRow(entry, length, saved.rowID)) continue;
      switch (saved.version) {
        case Position::Version::kOwn: return true;
        case Position::Version::kOlder:
          if (entry[2] == kDeleted && GetU24(entry + 3) == saved.stamp && ContentOf(entry, length) == saved.content)
            return true;
          break;
        case Position::Version::kOfThisTransaction:
          if (entry[2] != kLive && GetU24(entry + 3) != now) break;
          if (pass == 1 && seen == wanted) return true;
          ++seen;
          break;
        case Position::Version::kGone: return false;
      }
    }
    if (m_failed) return false;
    ofThisTransaction = seen;
  }
  return false;
}

bool vqdbTableCursor::Refind() {
  Position saved = std::move(m_saved);
  m_saved = Position();
  if (!Reset() || !Seek(saved.key)) return false;
  // Entries of the gone one's key were passed by the walk (its other versions).
  while (Next()) {
    if (CompareWithEntry(saved.key, m_head->Type(), m_head->Entry(), m_head->EntryLength()) < 0) {
      m_fresh = true;  // not yet returned: the step that follows returns it
      return true;
    }
  }
  return !m_failed;
}
