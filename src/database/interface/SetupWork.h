// The work of setting a statement up, counted for the tests that hold a join's
// set-up flat per table by it.
#pragma once

#include <cstdint>

namespace setup_work {
// Names compared or folded, condition nodes walked or copied and comparisons
// given to a table. Statements run under the language's one running thread, so
// a plain count.
inline uint64_t steps = 0;
inline void Step() { ++steps; }
}  // namespace setup_work
