// The work the database layers count for the tests that hold a cost flat by
// it: the same at ten times the rows, tables or open sets, exact and whatever
// the machine's load. Statements and cursors run under the language's one
// running thread, so plain counts.
#pragma once

#include <cstdint>

namespace db_work {

// Set-up of a statement: names compared or folded, condition nodes walked or
// copied, and comparisons given to a table.
inline uint64_t setupSteps = 0;
inline void SetupStep() { ++setupSteps; }

// Steps of the engine's table cursors from an entry to the next or the one
// before.
inline uint64_t entriesStepped = 0;

// Steps of the LIKE matcher: a byte of the value taken, or a backtrack.
inline uint64_t likeSteps = 0;

// Reads of the slots and links of the lists of open cursors, result sets and
// databases (a copy is a read).
inline uint64_t listEntries = 0;

// A pointer whose every read is counted in listEntries, a copy included. The
// lists keep their slots and links in it, so any walk over them, however it is
// written, counts each entry it passes, and so does a move of the entries
// after one (an erase from a vector).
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
    ++listEntries;
    return m_pointer;
  }
  T* operator->() const { return *this; }

 private:
  T* m_pointer;
};

}  // namespace db_work
