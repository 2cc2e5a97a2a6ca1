// Key changes through a cursor: the new version waits for the cursor's end (or
// the next commit) while its new key is held (HeldKeys.h); a new key is checked
// through the cursor's own tree; at the end the waiting versions go in, each
// with its key checked, and a refused one gives the row its old version back.
#include <memory>

#include "database/engine/PageBytes.h"
#include "database/engine/TableTree.h"

using namespace vqdb;

bool vqdbTableCursor::KeyTakenInTree(const Key& key, bool& taken) {
  taken = false;
  if (!m_probe) {
    // A cursor of its own over this tree, so that this one keeps its place:
    // its parent is found in the catalog by the table's key, a search, not a
    // walk over every table.
    const uint8_t* record = m_parent ? m_parent->CurrentEntry() : nullptr;
    if (!record || GetU16(record) < 18 || GetU32(record + 6) != m_tree) return Fail("a table without its catalog record");
    auto catalog = std::make_unique<vqdbTableCursor>(m_file, nullptr, nullptr, nullptr, 0);
    if (!catalog->Seek(CatalogKey(record + 18, GetU16(record) - 18u))) return false;
    bool found = false;
    while (!found && catalog->Next()) {
      const uint8_t* entry = catalog->CurrentEntry();
      found = entry[2] == kLive && catalog->CurrentLength() >= 18 && GetU32(entry + 6) == m_tree;
    }
    if (!found) return catalog->Failed() ? false : Fail("a table not found again in the catalog");
    m_probe = std::make_unique<vqdbTableCursor>(m_file, std::move(catalog), nullptr, m_keyColumns.data(),
                                                m_keyColumns.size());
  }
  const bool searched = m_probe->SeekKey(key, true, taken);
  m_probe->LetGo();  // its pins go until the next search
  return searched;
}

bool vqdbTableCursor::Restore(const Key& key, uint32_t rowID) {
  if (!Reset() || !Seek(key)) return false;
  while (Next()) {
    const uint8_t* entry = CurrentEntry();
    if (GetU32(entry + 6) == rowID && entry[2] == kDeleted) {
      if (!MarkCurrentPageDirty()) return false;
      vqdbStampEntry(m_file, m_head->Data() + m_head->offset, kLive);
      return true;
    }
    if (vqdbCompareKeys(CurrentKey(), key) > 0) break;
  }
  return false;
}

bool vqdbTableCursor::FinishDeferred() {
  // The inserts use this cursor's path; a walk still in progress (a commit
  // finishes the deferred records early) then goes on from where it stood.
  if (!m_stale) SavePosition();
  Position walk = std::move(m_saved);
  std::vector<Deferred> pending;
  pending.swap(m_deferred);
  // Their keys are free for their own inserts.
  for (const Deferred& d : pending) m_file.HeldKeys().Release(m_tree, d.newKey);
  bool ok = true;
  int code = 0;
  std::string message;
  // A walk at its end returns no more rows: it need not pass over the new versions.
  const bool walkOn = walk.spot != Spot::kEnd;
  for (Deferred& d : pending) {
    if (InsertChecked(d.record, d.newKey, !m_keyColumns.empty())) {
      if (walkOn) m_moved.insert(GetU32(d.record.data() + 6));
      // The old long values go only now that the new version is in place.
      for (uint32_t blob : d.oldBlobs) vqdbDeleteBlob(m_file, blob);
      continue;
    }
    ok = false;
    if (!code) {
      code = m_file.LastError().code;
      message = m_file.LastError().message;
    }
    // The row keeps its old version rather than losing both, with the long
    // values it names; those written for the refused version go. (With its new
    // key held, a change is refused here only past the checks: a failed write or
    // read, or rows put in without the key check.) Its old key was free while
    // the change waited: when a live row holds it by now, the old version stays
    // deleted rather than make two live rows of one key. Then, or when the old
    // version cannot be found or checked again, the transaction cannot commit:
    // only its rollback keeps the row.
    bool taken = false;
    if (!SeekKey(d.oldKey, true, taken) || taken || !Restore(d.oldKey, d.oldRowID)) {
      const vqdbError why = m_file.LastError();
      m_file.FailTransaction("a row whose key changed kept neither version" +
                             (why.message.empty() ? std::string() : " (" + why.message + ")"));
    }
    for (uint32_t blob : d.newBlobs) vqdbDeleteBlob(m_file, blob);
  }
  m_saved = std::move(walk);
  m_stale = true;
  if (!ok) {
    m_file.SetError(code, message);
    m_file.NoteRefusedRow(m_file.LastError());  // for the commit
  }
  return ok;
}
