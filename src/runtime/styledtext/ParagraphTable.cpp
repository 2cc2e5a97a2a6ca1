// Paragraph table: one pass over the text in characters of its encoding,
// recording where each run of line-end characters (CR, LF) starts and ends.
// The positions are those of the text as the program gave it: a CR LF line
// end is two characters of the run, as it is two characters of the text.
#include "runtime/styledtext/ParagraphTable.h"

#include "runtime/text/CharacterModel.h"

void ParagraphTable::Build(const string& text, uint32_t stamp) {
  mRuns.clear();
  const char* bytes = text.CString();
  int32_t n = text.Length();
  int32_t position = 0;
  bool inRun = false;
  auto step = [&](uint32_t c) {
    if (c != 0x0D && c != 0x0A) {
      inRun = false;
    } else if (inRun) {
      mRuns.back().last = position;
    } else {
      mRuns.push_back({position, position});
      inRun = true;
    }
    ++position;
  };
  switch (CharacterFormOf(text.Encoding())) {
    case CharacterForm::kUTF16:
      for (int32_t i = 0; i + 1 < n; i += 2) step(UnitAt(bytes, i));
      break;
    case CharacterForm::kUTF8:
      for (int32_t i = 0; i < n; ++i) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        if ((b & 0xC0) != 0x80) step(b);
      }
      break;
    case CharacterForm::kBytes:
      for (int32_t i = 0; i < n; ++i) step(static_cast<unsigned char>(bytes[i]));
      break;
  }
  mLength = position;
  mStamp = stamp;
  mBuilt = true;
}

int32_t ParagraphTable::Count() const {
  if (mLength == 0) return 0;
  int32_t runs = int32_t(mRuns.size());
  bool endsWithCR = runs > 0 && mRuns.back().last == mLength - 1;
  return runs + (endsWithCR ? 0 : 1);
}

// The walk stops at the first CR of run `index` when there is one; otherwise it
// reaches the end of the text with its start after the last run of CRs that a
// character follows and its end at the last CR seen.
ParagraphBounds ParagraphTable::At(int32_t index) const {
  int32_t runs = int32_t(mRuns.size());
  int32_t start = 0, end = 0, reached = 0;
  if (index < 0) {
    // The walk stops before its first step.
  } else if (index < runs) {
    end = mRuns[size_t(index)].first;
    if (index > 0) start = mRuns[size_t(index) - 1].last + 1;
    reached = end + 1;
  } else {
    reached = mLength;
    if (runs > 0) {
      end = mRuns.back().last;
      if (end + 1 < mLength) start = end + 1;
      else if (runs > 1) start = mRuns[size_t(runs) - 2].last + 1;
    }
  }
  if (start >= end) end = reached;
  return {start, end - start};
}
