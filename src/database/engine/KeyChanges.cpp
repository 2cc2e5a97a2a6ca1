// Key changes through a cursor: the new version waits for the cursor's end (or
// the next commit) while its new key is held (HeldKeys.h); a new key is checked
// through the cursor's own tree; at the end the waiting versions go in, each
// with its key checked, and a refused one gives the row its old version back.
#include "database/engine/PageBytes.h"
#include "database/engine/TableTree.h"

using namespace vqdb;

bool vqdbTableCursor::KeyTakenInTree(const Key& key, bool& taken) {
  taken = false;
  if (!Sync() || m_lost) return false;
  // The search goes from the root of this cursor's own tree; the cursor finds
  // its place again (its entry, by key and row id) on its next use.
  SavePosition();
  Position place = std::move(m_saved);
  const bool searched = SeekKey(key, true, taken);
  m_saved = std::move(place);
  m_stale = true;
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
  for (Deferred& d : pending) {
    Key key = KeyOf(kDataLeaf, d.record.data(), d.record.size());
    if (InsertChecked(d.record, key, !m_keyColumns.empty())) {
      m_moved.insert(GetU32(d.record.data() + 6));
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
    // values it names; those written for the refused version go. Its old key was
    // free while the change waited: when a live row holds it by now, the old
    // version stays deleted rather than make two live rows of one key. (With its
    // new key held, a change is refused here only past the checks: a failed
    // write, or rows put in without the key check.)
    bool taken = true;
    if (SeekKey(d.oldKey, true, taken) && !taken) Restore(d.oldKey, d.oldRowID);
    for (uint32_t blob : d.newBlobs) vqdbDeleteBlob(m_file, blob);
  }
  m_saved = std::move(walk);
  m_stale = true;
  if (!ok) m_file.SetError(code, message);
  return ok;
}
