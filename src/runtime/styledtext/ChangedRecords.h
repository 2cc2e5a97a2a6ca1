// The records of the run store changed since it last normalised, as a few
// ranges of record indexes kept in step with the records inserted and removed,
// so that normalising looks only at them and their neighbours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ChangedRecords {
 public:
  struct Range {
    uint32_t first, last;  // inclusive
  };

  // More ranges than this join: the two nearest become one.
  static constexpr size_t kMaxRanges = 8;

  bool Empty() const { return mRanges.empty(); }

  // Records first to last changed. Ranges that overlap, touch or lie one
  // record apart join (the record between them neighbours both).
  void Mark(uint32_t first, uint32_t last);
  // count records were inserted at index (before it is marked): later
  // indexes move up, and a range that spans the index takes them in.
  void Inserted(uint32_t index, uint32_t count);

  // The ranges in order, none within two records of another (marking joins
  // them and insertions only move them apart); then none.
  std::vector<Range> Take();

 private:
  std::vector<Range> mRanges;  // in order; marking keeps them two records apart
};
