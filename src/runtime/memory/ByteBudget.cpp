// The fair shares of a budget of bytes that several buffers hold.
#include "runtime/memory/ByteBudget.h"

namespace {

// The bytes left below a bound when held bytes are already there.
uint64_t RoomBelow(uint64_t bound, uint64_t held) { return held < bound ? bound - held : 0; }

uint64_t Least(uint64_t a, uint64_t b) { return a < b ? a : b; }
uint64_t Most(uint64_t a, uint64_t b) { return a > b ? a : b; }

}  // namespace

uint64_t ByteBudgetCeiling(const ByteBudget& budget) {
  return budget.limit > UINT64_MAX / 2 ? UINT64_MAX : 2 * budget.limit;
}

uint64_t ByteBudgetAllowance(const ByteBudget& budget, uint64_t held, uint64_t floor) {
  const uint64_t ceiling = ByteBudgetCeiling(budget);
  const uint64_t shareCeiling = ceiling - budget.limit / 2;
  const uint64_t holders = Most(uint64_t(budget.holders) + (held == 0 ? 1 : 0), 1);
  const uint64_t share = Most(budget.limit / holders, floor);
  uint64_t allowed = RoomBelow(budget.limit, budget.held);
  allowed = Most(allowed, Least(RoomBelow(share, held), RoomBelow(shareCeiling, budget.held)));
  allowed = Most(allowed, Least(RoomBelow(floor, held), RoomBelow(ceiling, budget.held)));
  return allowed;
}
