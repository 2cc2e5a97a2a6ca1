// The table cursor's backward steps: the entry before the cursor's place in
// key order, found on the path it holds (the page's entry before it, else the
// nearest page on the left and its last entry), so that a step back costs the
// same wherever the cursor stands in the tree.
#include <algorithm>

#include "database/engine/PageBytes.h"
#include "database/engine/TableTree.h"
#include "database/interface/WorkCounts.h"

using namespace vqdb;

namespace {

// The offset of the entry that ends at or before `offset` in the element's
// page, from the page's kept entry offsets or a walk over the entries'
// lengths; false when none lies before it. A length that does not tile the
// page fails (why set).
bool EntryBefore(vqdbPathElement& element, size_t offset, size_t& before, const char*& why) {
  why = nullptr;
  if (const std::vector<uint16_t>* kept = element.page->EntryOffsets()) {
    auto at = std::lower_bound(kept->begin(), kept->end(), uint16_t(std::min<size_t>(offset, 0xFFFF)));
    if (at == kept->begin()) return false;
    before = *(at - 1);
    return true;
  }
  const uint8_t* data = element.Data();
  const size_t used = element.Used();
  bool found = false;
  for (size_t at = 0; at < used && at < offset;) {
    const size_t length = GetU16(data + at);
    if (length < kEntryHeadSize || at + length > used) {
      why = "an entry that does not fit its page";
      return false;
    }
    before = at;
    found = true;
    at += length;
  }
  return found;
}

}  // namespace

bool vqdbTableCursor::StepBack(size_t& entered, const uint8_t* run, size_t runLength) {
  ++db_work::entriesStepped;
  if (!Sync()) return false;
  if (m_lost) {
    // The gone entry's place: the step goes to the last entry before its key.
    Position saved = std::move(m_saved);
    m_saved = Position();
    if (!Reset() || !Seek(saved.key)) return false;
  } else if (!m_head) {
    // Past the end: the step goes to the tree's last entry.
    if (!Reset()) return false;
    m_head->offset = m_head->Used();
  }
  // A sought place, or an entry not yet returned, stands before that entry:
  // its offset is where the step starts, as from an entry stood on.
  m_sought = false;
  for (;;) {
    size_t before = 0;
    const char* why = nullptr;
    if (EntryBefore(*m_head, m_head->offset, before, why)) {
      m_head->offset = before;
      if (m_head->Type() != kBranchPage) {
        ++m_file.Walked().entries;
        m_fresh = false;
        // A forward walk from here enters its pages anew.
        m_entered = 0;
        return true;
      }
      // Branch entries are followed whatever their status, as a forward walk
      // follows them; the child is entered at its end.
      if (++entered > m_file.PageCount()) return Fail("a walk back that reaches a page twice (a cycle between pages?)");
      if (!Descend(GetU32(m_head->Entry() + 8), 0)) return false;
      m_head->offset = m_head->Used();
      continue;
    }
    if (why) return Fail(why);
    if (!m_head->parent) {
      // Before the first entry: the cursor stands at the start.
      Reset();
      return false;
    }
    if (run && SeparatorOrder(*m_head->parent, run, runLength) < 0) {
      // Every entry before this page is not greater than its separator, which
      // lies before the run: the walk ends here, before the page's first
      // entry, without entering the pages on the left (leaves a mass delete
      // emptied). The place is kept as the separator's, sought: a search for
      // it stops where the pages on the left end.
      vqdbPathElement* up = m_head->parent;
      m_seekKey = KeyOf(up->Type(), up->Entry(), up->EntryLength());
      m_head->offset = 0;
      m_fresh = true;
      m_sought = true;
      return false;
    }
    Ascend();
  }
}

bool vqdbTableCursor::PreviousMatch() { return PreviousInRun(nullptr, 0); }

// Without a run (nil), every entry before the cursor's place is in it.
bool vqdbTableCursor::PreviousInRun(const uint8_t* run, size_t runLength) {
  if (!Sync()) return false;
  Key from;
  const bool bounded = m_lost || (m_head && m_head->HasEntry() && m_head->Type() != kBranchPage);
  if (m_lost) {
    from = m_saved.key;
  } else if (bounded) {
    from = KeyOf(m_head->Type(), m_head->Entry(), m_head->EntryLength());
  }
  size_t entered = 0;
  for (;;) {
    if (!StepBack(entered, run, runLength)) return false;
    if (run) {
      // Every entry's key is looked at, a deleted one's too: the walk ends at
      // the first entry before the run.
      const int order = CompareCurrentKeyPrefix(run, runLength);
      if (order < 0) return false;
      if (order > 0) continue;
    }
    if (!IsMatch()) continue;
    if (bounded && CompareWithEntry(from, m_head->Type(), m_head->Entry(), m_head->EntryLength()) <= 0) continue;
    return true;
  }
}
