// Where readings of a text from neighbouring starts fall into step: the safe
// place to begin reading by character where no byte says where a character
// starts.
#pragma once

#include <cstdint>

// Where readings from p and from each of the next bytes (count in all, at most
// 3) first stand at one offset, when that is at or before `offset`; -1
// otherwise. No character is longer than count bytes, so one of them starts
// where a reading from a true boundary stands, and where they meet, that
// reading stands too. The one furthest behind steps on first: step(k, at)
// answers where reading k stands after its next character, -1 where it cannot
// read one.
template <typename Step>
int32_t ReadingsMeet(int32_t p, int32_t offset, int32_t count, Step step) {
  int32_t at[3];
  for (int32_t k = 0; k < count; ++k) at[k] = p + k;
  for (;;) {
    int32_t behind = 0;
    bool met = true;
    for (int32_t k = 1; k < count; ++k) {
      if (at[k] != at[0]) met = false;
      if (at[k] < at[behind]) behind = k;
    }
    if (met) return at[0] <= offset ? at[0] : -1;
    if (at[behind] >= offset) return -1;
    const int32_t next = step(behind, at[behind]);
    if (next < 0) return -1;
    at[behind] = next;
  }
}
