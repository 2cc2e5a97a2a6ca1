// A table cursor staying true while others write: before a page of its path
// changes in a way that moves entries, or a rollback drops the pages, the cursor
// keeps where it stands (its entry's key and row id, or the key it sought) and,
// on its next use, finds that place again from the root.
#include "database/engine/PageBytes.h"
#include "database/engine/TableTree.h"

using namespace vqdb;

void vqdbTableCursor::SavePosition() {
  if (m_lost) return;  // m_saved keeps the gone entry's place
  m_saved.fresh = m_fresh;
  m_saved.rowID = 0;
  m_saved.live = false;
  m_saved.key.clear();
  if (!m_head) {
    m_saved.spot = Spot::kEnd;
  } else if (m_sought) {
    m_saved.spot = Spot::kSought;
    m_saved.key = m_seekKey;
  } else if (m_fresh && !m_head->parent && m_head->offset == 0) {
    m_saved.spot = Spot::kStart;
  } else if (m_head->HasEntry() && m_head->Type() != kBranchPage) {
    m_saved.spot = Spot::kEntry;
    m_saved.key = KeyOf(m_head->Type(), m_head->Entry(), m_head->EntryLength());
    if (m_head->EntryLength() >= 10) m_saved.rowID = GetU32(m_head->Entry() + 6);
    m_saved.live = m_head->Entry()[2] == kLive;
    m_saved.olderVersions = 0;
    for (size_t at = m_head->offset + m_head->EntryLength(); at < m_head->Used() && m_saved.rowID;) {
      const uint8_t* entry = m_head->Data() + at;
      const size_t length = GetU16(entry);
      if (length < 10 || GetU32(entry + 6) != m_saved.rowID ||
          CompareWithEntry(m_saved.key, m_head->Type(), entry, length) != 0)
        break;
      ++m_saved.olderVersions;
      at += length;
    }
  } else {
    m_saved.spot = Spot::kEnd;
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
}

// The path is built again from the root: a search for the kept key, then a walk
// over the entries of that key to the kept row. When the row has gone (a rollback
// took it away), the cursor is lost: it has no path and no current entry, and
// keeps the gone row's place, so that its next step returns the first entry past
// it that is there then (Refind): the walk neither skips a row nor acts on one it
// has not reached.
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
  if (!Seek(saved.key)) return false;
  if (saved.spot == Spot::kSought) {
    m_sought = true;
    m_seekKey = std::move(saved.key);
    m_fresh = saved.fresh;
    return true;
  }
  // The versions of the kept row, newest first: the one to stand on has as many
  // older ones after it as it had. Another cursor's update of the row, in a table
  // without key columns, put a new version of the same id before it.
  size_t versions = 0;
  for (int pass = 0; pass < 2; ++pass) {
    const size_t wanted = versions > saved.olderVersions ? versions - 1 - saved.olderVersions : 0;
    if (pass == 1 && (versions == 0 || !Reset() || !Seek(saved.key))) break;
    size_t seen = 0;
    while (Next()) {
      const uint8_t* entry = m_head->Entry();
      size_t length = m_head->EntryLength();
      int order = CompareWithEntry(saved.key, m_head->Type(), entry, length);
      if (order < 0) break;
      if (order != 0 || length < 10 || GetU32(entry + 6) != saved.rowID) continue;
      if (pass == 1 && seen == wanted) {
        m_fresh = saved.fresh;
        return true;
      }
      ++seen;
    }
    versions = seen;
    if (m_failed) return false;
  }
  if (m_failed) return false;
  ClearPath();
  m_sought = false;
  m_lost = true;
  m_saved = std::move(saved);
  return true;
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
