// The character boundaries known of a string record: where a reading of its
// text from the first byte stands, found by the readings that positional calls
// (InStr from a start, a search's restart) make, so that the next call reads on
// from the nearest one before its start rather than from the first byte, and a
// loop over a long text reads each part of it once. A table is kept for a few
// records at a time (string records are used by one thread at a time); a
// record freed, regrown or changed in place drops its table.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/strings/StringStorage.h"

// A boundary: its byte offset, the characters before it (UTF-8 text, as the
// character model steps them), and in shifted text (ISO-2022-JP) the state
// the reading is in there: the escape the converter took last (-1 for none,
// its initial state) and the reader's own flags (CharacterReader).
struct KnownBoundary {
  int32_t offset = 0;
  int32_t characters = 0;
  int32_t shift = -1;
  uint8_t flags = 0;
};

class BoundaryTable {
 public:
  // The known boundary nearest at or before the offset; the first byte when none is.
  KnownBoundary AtOrBefore(int32_t offset) const;
  // The known boundary nearest at or after the offset; false when none is.
  bool AtOrAfter(int32_t offset, KnownBoundary* found) const;
  // The known boundary with the most characters before it, at most count.
  KnownBoundary ByCharacters(int32_t count) const;
  // Notes a boundary that a reading from a known one reached: kept when no
  // kept one lies within kSpacing bytes of it, so that the table stays sparse
  // (a byte in kSpacing at most), and always as the last one noted, which the
  // next call of a loop starts from.
  void Note(const KnownBoundary& boundary);
  // Notes a boundary and keeps it however near the kept ones it lies: a cut
  // of the run store, where changes come back to (at most one entry per byte).
  void Keep(const KnownBoundary& boundary);
  // The boundaries kept apart from the last one noted (tests read them).
  size_t Kept() const { return mKept.size(); }

  static constexpr int32_t kSpacing = 128;

 private:
  std::vector<KnownBoundary> mKept;  // in order of offset
  KnownBoundary mLast;
  bool mHasLast = false;
};

// The table of the record as it is, for its text read in the encoding it
// carries: an empty one when the record has none yet (another record's table
// may make way for it). Nil for nil.
BoundaryTable* BoundariesOf(const stringStorage* s);

// The records that have a table, for the places that free or change a record.
constexpr int kTabledRecords = 8;
extern const stringStorage* gTabledRecords[kTabledRecords];
void DropBoundaryTable(int index);
inline void DropCharacterBoundaries(const stringStorage* s) {
  for (int i = 0; i < kTabledRecords; ++i)
    if (gTabledRecords[i] == s) DropBoundaryTable(i);
}

// The byte offset that AdvanceUTF8 reaches from the record's first byte over
// count characters (UTF-8 text), stepped from the nearest boundary its table
// knows before it; the boundaries passed on the way are noted.
int32_t UTF8OffsetAfter(const stringStorage* s, int32_t count);
// The UTF-8 bytes stepped over so far by UTF8OffsetAfter and the searches
// that count the characters of their answer (tests read it).
extern uint64_t gUTF8BytesStepped;
