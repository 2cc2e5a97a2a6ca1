// The known character boundaries of a few string records.
#include "runtime/strings/CharacterBoundaries.h"

#include <algorithm>

#include "runtime/strings/UTF8.h"

const stringStorage* gTabledRecords[kTabledRecords] = {};
uint64_t gUTF8BytesStepped = 0;

namespace {

// Each record's table, for the bytes and encoding it had when the table was made.
struct Tabled {
  int32_t length = 0;
  uint32_t encoding = 0;
  BoundaryTable table;
};
// Kept for the life of the process: records are freed until its very end.
Tabled* Tables() {
  static Tabled* const tables = new Tabled[kTabledRecords];
  return tables;
}
int gNextToReplace = 0;

bool ByOffset(const KnownBoundary& a, const KnownBoundary& b) { return a.offset < b.offset; }

}  // namespace

KnownBoundary BoundaryTable::AtOrBefore(int32_t offset) const {
  KnownBoundary best;
  auto it = std::upper_bound(mKept.begin(), mKept.end(), KnownBoundary{offset}, ByOffset);
  if (it != mKept.begin()) best = *(it - 1);
  if (mLast.offset <= offset && mLast.offset > best.offset) best = mLast;
  return best;
}

bool BoundaryTable::AtOrAfter(int32_t offset, KnownBoundary* found) const {
  auto it = std::lower_bound(mKept.begin(), mKept.end(), KnownBoundary{offset}, ByOffset);
  bool any = it != mKept.end();
  if (any) *found = *it;
  if (mHasLast && mLast.offset >= offset && (!any || mLast.offset < found->offset)) {
    *found = mLast;
    any = true;
  }
  return any;
}

KnownBoundary BoundaryTable::ByCharacters(int32_t count) const {
  KnownBoundary best;
  auto it = std::upper_bound(mKept.begin(), mKept.end(), count,
                             [](int32_t c, const KnownBoundary& b) { return c < b.characters; });
  if (it != mKept.begin()) best = *(it - 1);
  if (mLast.characters <= count && mLast.characters > best.characters) best = mLast;
  return best;
}

void BoundaryTable::Note(const KnownBoundary& boundary) {
  mLast = boundary;
  mHasLast = true;
  auto it = std::lower_bound(mKept.begin(), mKept.end(), boundary, ByOffset);
  const bool nearAfter = it != mKept.end() && it->offset - boundary.offset < kSpacing;
  const bool nearBefore = it != mKept.begin() && boundary.offset - (it - 1)->offset < kSpacing;
  if (boundary.offset >= kSpacing && !nearAfter && !nearBefore) mKept.insert(it, boundary);
}

void BoundaryTable::Keep(const KnownBoundary& boundary) {
  mLast = boundary;
  mHasLast = true;
  auto it = std::lower_bound(mKept.begin(), mKept.end(), boundary, ByOffset);
  if (it == mKept.end() || it->offset != boundary.offset) mKept.insert(it, boundary);
}

BoundaryTable* BoundariesOf(const stringStorage* s) {
  if (!s) return nullptr;
  for (int i = 0; i < kTabledRecords; ++i) {
    if (gTabledRecords[i] != s) continue;
    if (Tables()[i].length == s->length && Tables()[i].encoding == s->encoding) return &Tables()[i].table;
    DropBoundaryTable(i);
  }
  int slot = -1;
  for (int i = 0; i < kTabledRecords && slot < 0; ++i)
    if (!gTabledRecords[i]) slot = i;
  if (slot < 0) {
    slot = gNextToReplace;
    gNextToReplace = (gNextToReplace + 1) % kTabledRecords;
  }
  gTabledRecords[slot] = s;
  Tables()[slot].length = s->length;
  Tables()[slot].encoding = s->encoding;
  Tables()[slot].table = BoundaryTable();
  return &Tables()[slot].table;
}

// The slot's table itself is emptied when the slot is next given to a
// record: a record is freed in many places, and this only forgets it.
void DropBoundaryTable(int index) { gTabledRecords[index] = nullptr; }

int32_t UTF8OffsetAfter(const stringStorage* s, int32_t count) {
  // How many characters a step goes before it notes where it stands.
  constexpr int32_t kCharactersBetweenNotes = 32;
  const int32_t n = stringStorage::Length(s);
  if (count <= 0 || n == 0) return 0;
  const char* bytes = stringStorage::CString(s);
  // A step as short as a note's is taken as it is: a short slice of a text
  // neither needs nor replaces another record's table.
  if (count <= kCharactersBetweenNotes) {
    const int32_t to = int32_t(AdvanceUTF8(bytes, bytes + n, count) - bytes);
    gUTF8BytesStepped += uint64_t(to);
    return to;
  }
  BoundaryTable* table = BoundariesOf(s);
  KnownBoundary at = table->ByCharacters(count);
  const int32_t from = at.offset;
  while (at.characters < count && at.offset < n) {
    const int32_t step = std::min(count - at.characters, kCharactersBetweenNotes);
    at.offset = int32_t(AdvanceUTF8(bytes + at.offset, bytes + n, step) - bytes);
    at.characters += step;
    if (at.offset < n) table->Note(at);
  }
  gUTF8BytesStepped += uint64_t(at.offset - from);
  return at.offset;
}
