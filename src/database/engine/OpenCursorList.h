// The open cursors of a database file or of a database, in the order they were
// opened. Each cursor keeps its own slot in the list, so ending one costs the
// same whichever it is: no search, and no move of the cursors opened after it.
// Its slot is emptied instead; the empty slots go once they are half the list.
#pragma once

#include <cstddef>
#include <vector>

#include "database/interface/WorkCounts.h"

// Cursor has a member `size_t openSlot`, which only this list uses.
template <typename Cursor>
class OpenCursorList {
 public:
  void Add(Cursor* cursor) {
    cursor->openSlot = m_slots.size();
    m_slots.push_back(cursor);
    ++m_count;
  }
  // Nothing when the cursor is not in the list.
  void Remove(Cursor* cursor) {
    const size_t at = cursor->openSlot;
    if (at >= m_slots.size() || m_slots[at] != cursor) return;
    m_slots[at] = nullptr;
    --m_count;
    while (!m_slots.empty() && !m_slots.back()) m_slots.pop_back();
    if (m_slots.size() > 2 * m_count + kSpareSlots) Squeeze();
  }
  // Each open cursor in order; each must not open or end cursors.
  template <typename Each>
  void ForEach(Each each) const {
    for (Cursor* cursor : m_slots)
      if (cursor) each(cursor);
  }
  // Whether some open cursor passes the test (asked in order, up to the first that does).
  template <typename Test>
  bool Any(Test test) const {
    for (Cursor* cursor : m_slots)
      if (cursor && test(cursor)) return true;
    return false;
  }
  // The open cursors in order, for a walk during which cursors open and end.
  std::vector<Cursor*> Snapshot() const {
    std::vector<Cursor*> open;
    open.reserve(m_count);
    ForEach([&open](Cursor* cursor) { open.push_back(cursor); });
    return open;
  }
  // The open cursors in order; the list is left empty.
  std::vector<Cursor*> TakeAll() {
    std::vector<Cursor*> open = Snapshot();
    m_slots.clear();
    m_count = 0;
    return open;
  }

 private:
  static constexpr size_t kSpareSlots = 16;
  void Squeeze() {
    size_t kept = 0;
    for (Cursor* cursor : m_slots)
      if (cursor) {
        cursor->openSlot = kept;
        m_slots[kept++] = cursor;
      }
    m_slots.resize(kept);
  }
  std::vector<db_work::Counted<Cursor>> m_slots;  // nil where a cursor ended
  size_t m_count = 0;
};
