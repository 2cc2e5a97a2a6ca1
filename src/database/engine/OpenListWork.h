// The work of the lists of open cursors, result sets and databases, counted
// for the tests that hold the cost of ending one flat whichever one ends.
#pragma once

#include <cstdint>

namespace open_list_work {

// Every read of a list's slot or link. The lists are used under the
// language's one running thread, so a plain count.
inline uint64_t entriesLookedAt = 0;

// A pointer whose every read is counted, a copy included. The lists keep their
// slots and links in it, so any walk over them, however it is written, counts
// each entry it passes, and so does a move of the entries after one (an
// erase from a vector).
template <typename T>
class Counted {
 public:
  Counted(T* pointer = nullptr) : m_pointer(pointer) {}
  Counted(const Counted& other) : m_pointer(other) {}
  Counted& operator=(const Counted& other) {
    m_pointer = other;
    return *this;
  }
  operator T*() const {
    ++entriesLookedAt;
    return m_pointer;
  }
  T* operator->() const { return *this; }

 private:
  T* m_pointer;
};

}  // namespace open_list_work
