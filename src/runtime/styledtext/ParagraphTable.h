// The paragraphs of a styled text: a paragraph is the stretch between runs of
// line-end characters (CR, LF, and so CR LF; a run of several line ends
// separates once). The table keeps the first and last character position of
// each run in the text as it is, so that the count and every paragraph answer
// in constant time, at positions of that text.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/strings/StringStorage.h"

struct ParagraphBounds {
  int32_t start;
  int32_t length;
};

class ParagraphTable {
 public:
  // True when the table was built for the text of this stamp.
  bool IsFor(uint32_t stamp) const { return mBuilt && mStamp == stamp; }
  // Rebuilds the table from the text and keys it to the stamp.
  void Build(const string& text, uint32_t stamp);

  // 0 for an empty text.
  int32_t Count() const;
  // The paragraph at the index; an index at or past the count answers the last
  // one, and a text that starts with CR has that CR alone as paragraph 0.
  ParagraphBounds At(int32_t index) const;

 private:
  struct CRRun {
    int32_t first;
    int32_t last;
  };
  bool mBuilt = false;
  uint32_t mStamp = 0;
  int32_t mLength = 0;  // characters of the text
  std::vector<CRRun> mRuns;
};
