// The bytes that several buffers hold together, and how much more one of them
// may take: the budget's limit is shared out fairly once it is spent, and what
// all of them hold never passes twice the limit.
#pragma once

#include <cstdint>

// The buffers count what they hold; their owners ask ByteBudgetAllowance
// before they take more and decide what a refusal means.
struct ByteBudget {
  uint64_t limit;
  uint64_t held;
  // The buffers that hold at least a byte.
  uint32_t holders;
};

// What all holders may keep together: twice the limit. Holders refused
// nothing past it; each is told so by taking at most one byte more.
uint64_t ByteBudgetCeiling(const ByteBudget& budget);

// How many more bytes a holder of held bytes may take. Up to the limit anyone
// may. Past it, a holder below its fair share (the limit divided among the
// holders, this one counted, never less than floor) may fill it while all
// together hold less than the ceiling less half the limit; and a holder below
// the floor may fill the floor while all together hold less than the ceiling.
// So the biggest holders are refused first, holders that come one after
// another cannot pile shares on shares past the ceiling, and the last half
// limit below the ceiling is left to holders below the floor (a connection
// that is read, among peers that flood those that are not).
uint64_t ByteBudgetAllowance(const ByteBudget& budget, uint64_t held, uint64_t floor);
