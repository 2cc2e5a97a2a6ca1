// The table cursor: search, steps, insertion with splits, deletion, replacement
// (its place kept across other writes: TableCursorPlace.cpp; key changes:
// KeyChanges.cpp; the stored tables over the trees: StoredTables.cpp).
#include "database/engine/TableTree.h"

#include <algorithm>
#include <cstring>

#include "database/engine/PageBytes.h"
#include "database/interface/WorkCounts.h"

using namespace vqdb;

namespace {

constexpr size_t kBranchHead = kBranchEntryHeadSize;

// The subtree count of entries laid back to back: 1 per leaf entry, the stored
// count of each branch entry.
uint16_t CountEntries(uint32_t pageType, const uint8_t* bytes, size_t n) {
  uint32_t count = 0;
  for (size_t at = 0; at + kEntryHeadSize <= n;) {
    size_t length = GetU16(bytes + at);
    if (length == 0) break;
    count += pageType == kBranchPage && length >= kBranchHead ? GetU16(bytes + at + 6) : 1;
    at += length;
  }
  return uint16_t(std::min<uint32_t>(count, 0xFFFF));
}

// The order of a sought key against a separator's bytes, as vqdbCompareKeys gives
// it: separators are a few bytes long, compared in place for less than a call.
inline int CompareSeparator(const uint8_t* key, size_t keyLength, const uint8_t* separator, size_t length) {
  const size_t n = std::min(keyLength, length);
  for (size_t i = 0; i < n; ++i)
    if (key[i] != separator[i]) return key[i] < separator[i] ? -1 : 1;
  return keyLength < length ? -1 : keyLength > length ? 1 : 0;
}

// A sought key as each level of a search compares it. A key of one Long part
// compares a leaf entry as two words, in line (vqdbOrderLongKey); a keyless
// table's leaf entry compares as its row id's four bytes, in place; any other
// leaf entry goes the general way. Its separators, five bytes long as the key,
// compare as the lead byte and then one word.
class SoughtKey {
 public:
  SoughtKey(const uint8_t* key, size_t length, const std::vector<uint8_t>& keyColumns)
      : m_key(key), m_length(length), m_keyColumns(keyColumns) {
    m_word = vqdbIsLongKey(key, length, keyColumns.size());
    if (m_word) m_given = GetU32(key + 1);
  }
  // Kept inside the search's loops: out of line, every comparison paid a call.
  __attribute__((always_inline)) int Compare(uint32_t type, const uint8_t* entry, size_t length) const {
    if (type == kBranchPage) {
      const uint8_t* separator = entry + kBranchHead;
      if (m_word && length - kBranchHead == 5 && separator[0] == 0x01) {
        const uint32_t stored = GetU32(separator + 1);
        return m_given < stored ? -1 : m_given > stored ? 1 : 0;
      }
      return CompareSeparator(m_key, m_length, separator, length - kBranchHead);
    }
    int order;
    if (m_word && type == kDataLeaf && vqdbOrderLongKey(m_given, entry, length, m_keyColumns[0], &order))
      return order;
    if (type == kDataLeaf && m_keyColumns.empty() && length >= 10) {
      // A keyless table's key: the row id's bytes, least significant first.
      const uint8_t id[4] = {entry[9], entry[8], entry[7], entry[6]};
      return CompareSeparator(m_key, m_length, id, 4);
    }
    return vqdbCompareWithEntryKey(m_key, m_length, type, entry, length, m_keyColumns.data(), m_keyColumns.size());
  }
  // The key as one word in key order, when it is one Long part.
  bool IsWord() const { return m_word; }
  uint32_t Word() const { return m_given; }
  // An entry's key as such a word, when it has that form (a separator of one
  // Long part, a record whose key column leads it).
  bool EntryWord(uint32_t type, const uint8_t* entry, size_t length, uint32_t* word) const {
    if (type == kBranchPage) {
      if (length - kBranchHead != 5 || entry[kBranchHead] != 0x01) return false;
      *word = GetU32(entry + kBranchHead + 1);
      return true;
    }
    if (type != kDataLeaf) return false;
    const uint8_t* value = vqdbLeadingLong(entry, length, m_keyColumns[0]);
    if (!value) return false;
    *word = GetU32(value) ^ 0x80000000u;
    return true;
  }

 private:
  const uint8_t* m_key;
  size_t m_length;
  const std::vector<uint8_t>& m_keyColumns;
  bool m_word = false;
  uint32_t m_given = 0;
};

// Narrows [low, high) of a page's entries (in key order at their offsets)
// around the first one not less than a key of one Long part. Such keys mostly
// spread evenly (row numbers, counters), so the place is first guessed from the
// key's distance between the range's first and last keys, then bracketed by
// steps that double away from the guess: a few comparisons on even keys instead
// of one per halving, and at most about twice the halving's on any others.
constexpr size_t kGuessFrom = 8;  // fewer entries are simply halved

// Whether the entry at offsets[i] is less than the key. In line: a call and its
// return cost more than the comparison under the emulator the product is tested in.
__attribute__((always_inline)) inline bool EntryBelow(const SoughtKey& sought, uint32_t type, const uint8_t* data,
                                                      const uint16_t* offsets, size_t i) {
  const uint8_t* entry = data + offsets[i];
  return sought.Compare(type, entry, GetU16(entry)) > 0;
}

// In line: the search calls it once per level.
__attribute__((always_inline)) inline void GuessPlace(const SoughtKey& sought, uint32_t type, const uint8_t* data,
                                                      const uint16_t* offsets, size_t& low, size_t& high) {
  // A branch page's first separator is empty: the range's first word is then
  // its second entry's.
  size_t first = low;
  uint32_t firstWord, lastWord;
  const uint8_t* entry = data + offsets[first];
  if (!sought.EntryWord(type, entry, GetU16(entry), &firstWord)) {
    if (++first >= high) return;
    entry = data + offsets[first];
    if (!sought.EntryWord(type, entry, GetU16(entry), &firstWord)) return;
  }
  entry = data + offsets[high - 1];
  if (!sought.EntryWord(type, entry, GetU16(entry), &lastWord)) return;
  const uint32_t given = sought.Word();
  if (given <= firstWord) {
    high = first;  // the entry at first is not below the key
    return;
  }
  if (given > lastWord) {
    low = high;
    return;
  }
  // Here firstWord < given <= lastWord: the entry at first is below the key,
  // the last one is not.
  size_t lo = first + 1, hi = high - 1;
  if (lo > hi) return;
  // The guess in 32-bit arithmetic: the words' span scaled below 2^20, so that
  // times a page's entry count (below 2^12) it stays within a word.
  uint32_t span = lastWord - firstWord, distance = given - firstWord;
  if (const uint32_t top = span >> 20) {
    const int shift = 32 - __builtin_clz(top);
    span >>= shift;
    distance >>= shift;
  }
  size_t guess = first + size_t(distance) * (high - 1 - first) / (span ? span : 1);
  guess = std::min(std::max(guess, lo), hi);
  if (EntryBelow(sought, type, data, offsets, guess)) {
    lo = guess + 1;
    for (size_t step = 1; lo + step - 1 < hi; step *= 2) {
      const size_t probe = lo + step - 1;
      if (!EntryBelow(sought, type, data, offsets, probe)) {
        hi = probe;
        break;
      }
      lo = probe + 1;
    }
  } else {
    hi = guess;
    for (size_t step = 1; hi >= lo + step; step *= 2) {
      const size_t probe = hi - step;
      if (EntryBelow(sought, type, data, offsets, probe)) {
        lo = probe + 1;
        break;
      }
      hi = probe;
    }
  }
  low = lo;
  high = hi;
}

std::vector<uint8_t> BuildBranchEntry(vqdbFile& file, uint16_t count, uint32_t child, const Key& key) {
  std::vector<uint8_t> entry(kBranchHead + key.size());
  PutU16(entry.data(), uint16_t(entry.size()));
  vqdbStampEntry(file, entry.data(), kLive);
  PutU16(entry.data() + 6, count);
  PutU32(entry.data() + 8, child);
  if (!key.empty()) memcpy(entry.data() + kBranchHead, key.data(), key.size());
  return entry;
}

}  // namespace

// ---- path elements ----

bool vqdbPathElement::Point(uint32_t number, size_t at) {
  if (number != pageNumber || !page) {
    vqdbRecordTracking* next = file->GetPage(number);
    if (!next) return false;
    file->ReleasePage(page);
    page = next;
    pageNumber = number;
  }
  offset = at;
  return true;
}

bool vqdbPathElement::MarkDeleted() {
  if (!HasEntry() || !file->MarkDirty(page, false)) return false;
  vqdbStampEntry(*file, Data() + offset, kDeleted);
  return true;
}

bool vqdbPathElement::InsertAt(size_t at, const uint8_t* bytes, size_t headLength, const uint8_t* more,
                               size_t moreLength) {
  const size_t n = headLength + moreLength;
  size_t used = Used();
  if (at > used || headLength < kEntryHeadSize) return owner->Fail("an insert outside its page");
  if (n > maxRecordBlockLength) return file->SetError(kvqdbDataTooLong, "Insert failed: data too long");
  // The page's kept entry offsets follow the change (MarkDirty drops them) when
  // the bytes go at an entry's start or the end.
  std::vector<uint16_t> kept;
  std::vector<uint16_t>::iterator from;
  bool keep = page->TakeEntryOffsets(kept);
  if (keep) {
    from = std::lower_bound(kept.begin(), kept.end(), uint16_t(at));
    keep = from == kept.end() ? at == used : *from == at;
  }
  if (used + n <= maxRecordBlockLength) {
    if (!file->MarkDirty(page)) return false;
    uint8_t* data = Data();
    memmove(data + at + n, data + at, used - at);
    memcpy(data + at, bytes, headLength);
    CopyBytes(data + at + headLength, more, moreLength);
    PutU16(page->Image() + kPageUsed, uint16_t(used + n));
    if (keep) {
      ShiftOffsets(kept.data() + (from - kept.begin()), size_t(kept.end() - from), uint16_t(n));
      kept.insert(from, uint16_t(at));
      page->KeepEntryOffsets(std::move(kept));
    }
    if (offset >= at) offset += n;
    m_landedPage = pageNumber;
    m_landedOffset = at;
    return true;
  }

  // A split at the insertion point. The new pages are filled and the separators
  // placed before this page changes, so a failure part way leaves the tree whole
  // (an unreferenced new page at worst).
  vqdbPathElement* up = owner->EnsureParent(this);
  if (!up) return false;
  const uint32_t type = Type();
  const uint32_t tree = GetU32(page->Image() + kPageTree);
  const size_t tail = used - at;
  const bool moveHere = offset == at;
  uint8_t* data = Data();

  // A new page holding the parts one after another. With `lead`, the separator
  // that leads to it is built there from the first `leadLength` bytes it holds
  // (the new entry, whole once on the page), with the count of all its entries.
  auto fillPage = [&](std::initializer_list<vqdbFileHandle::Piece> parts, uint32_t& number,
                      std::vector<uint8_t>* lead = nullptr, size_t leadLength = 0) {
    vqdbRecordTracking* fresh = file->NewPage(type, tree, parts.begin(), parts.size(), file->Swept(pageNumber));
    if (!fresh) return false;
    number = fresh->Number();
    file->ClaimPage(number, owner->m_tree);
    uint8_t* filledData = fresh->Image() + kPageHeaderSize;
    const size_t filled = GetU16(fresh->Image() + kPageUsed);
    if (lead)
      *lead = BuildBranchEntry(*file, CountEntries(type, filledData, filled), number,
                               owner->KeyOf(type, filledData, leadLength));
    file->ReleasePage(fresh);
    return true;
  };
  auto separator = [&](const uint8_t* first, size_t firstLength, uint16_t count, uint32_t child) {
    return BuildBranchEntry(*file, count, child, owner->KeyOf(type, first, firstLength));
  };
  // The page keeps the entries in front of the insertion point, and their offsets.
  auto truncate = [&](size_t keepBytes) {
    ZeroBytes(data + keepBytes, used - keepBytes);
    PutU16(page->Image() + kPageUsed, uint16_t(keepBytes));
    if (keep) kept.erase(from, kept.end());
  };

  if (at + n > maxRecordBlockLength && n + tail <= maxRecordBlockLength) {
    // One new page: the new bytes, then the tail.
    uint32_t number;
    std::vector<uint8_t> sep;
    if (moreLength) {
      if (!fillPage({{bytes, headLength}, {more, moreLength}, {data + at, tail}}, number, &sep, n)) return false;
    } else {
      if (!fillPage({{bytes, n}, {data + at, tail}}, number)) return false;
      sep = separator(bytes, n, uint16_t(std::min<uint32_t>(CountEntries(type, bytes, n) + CountEntries(type, data + at, tail), 0xFFFF)), number);
    }
    if (!file->MarkDirty(page) || !up->InsertAfter(sep.data(), sep.size())) return false;
    truncate(at);
    if (keep) page->KeepEntryOffsets(std::move(kept));
    m_landedPage = number;
    m_landedOffset = 0;
    if (moveHere) owner->Relocate(this, number, 0);
    return true;
  }
  if (at + n > maxRecordBlockLength) {
    // Two new pages: the new bytes alone, the tail alone. The tail's separator goes
    // in first; the new bytes' separator, also right after the parent's current
    // entry, then lies before it.
    uint32_t first, second;
    std::vector<uint8_t> sepNew;
    if (moreLength ? !fillPage({{bytes, headLength}, {more, moreLength}}, first, &sepNew, n)
                   : !fillPage({{bytes, n}}, first))
      return false;
    if (!fillPage({{data + at, tail}}, second)) return false;
    std::vector<uint8_t> sepTail = separator(data + at, GetU16(data + at), CountEntries(type, data + at, tail), second);
    if (!moreLength) sepNew = separator(bytes, n, CountEntries(type, bytes, n), first);
    if (!file->MarkDirty(page) || !up->InsertAfter(sepTail.data(), sepTail.size()) ||
        !up->InsertAfter(sepNew.data(), sepNew.size()))
      return false;
    truncate(at);
    if (keep) page->KeepEntryOffsets(std::move(kept));
    m_landedPage = first;
    m_landedOffset = 0;
    if (moveHere) owner->Relocate(this, first, 0);
    return true;
  }
  // The new bytes fit once the tail has moved to a new page.
  uint32_t number;
  if (!fillPage({{data + at, tail}}, number)) return false;
  std::vector<uint8_t> sep = separator(data + at, GetU16(data + at), CountEntries(type, data + at, tail), number);
  if (!file->MarkDirty(page) || !up->InsertAfter(sep.data(), sep.size())) return false;
  truncate(at);
  memcpy(data + at, bytes, headLength);
  CopyBytes(data + at + headLength, more, moreLength);
  PutU16(page->Image() + kPageUsed, uint16_t(at + n));
  if (keep) {
    kept.push_back(uint16_t(at));
    page->KeepEntryOffsets(std::move(kept));
  }
  m_landedPage = pageNumber;
  m_landedOffset = at;
  return true;
}

// ---- the cursor ----

vqdbTableCursor::vqdbTableCursor(vqdbFile& file, std::unique_ptr<vqdbTableCursor> parent,
                                 const vqdbKeyFilter* filter, const uint8_t* keyColumns, size_t n)
    : m_file(file), m_keyColumns(keyColumns, keyColumns + n), m_parent(std::move(parent)), m_filter(filter) {
  if (m_parent) {
    const uint8_t* record = m_parent->CurrentEntry();
    if (record && m_parent->CurrentLength() >= 10) m_tree = GetU32(record + 6);
  }
  m_file.RegisterCursor(this);
  Reset();
}

vqdbTableCursor::~vqdbTableCursor() {
  Finish();
  ClearPath();
  m_file.UnregisterCursor(this);
  while (m_spare) {
    vqdbPathElement* next = m_spare->parent;
    m_file.KeepSpareElement(m_spare);
    m_spare = next;
  }
}

// Elements left the path go to a spare list: every search pushes a level per page
// it passes, and allocating each anew costs more than the search. A new cursor
// starts with the elements of cursors that ended (a point lookup opens two).
// In line, as Pop: a lookup pushes and pops a level per page of its path, and
// under the emulator a call's return costs more than these few stores.
__attribute__((always_inline)) inline vqdbPathElement* vqdbTableCursor::NewElement(vqdbRecordTracking* page,
                                                                                   uint32_t number, size_t at) {
  vqdbPathElement* element = m_spare;
  if (element) {
    m_spare = element->parent;
  } else {
    element = m_file.TakeSpareElement();
  }
  if (element) {
    *element = vqdbPathElement();
  } else {
    element = new vqdbPathElement;
  }
  element->file = &m_file;
  element->owner = this;
  element->page = page;
  element->pageNumber = number;
  element->offset = at;
  return element;
}

void vqdbTableCursor::ClearPath() {
  while (m_head) Pop();
}

__attribute__((always_inline)) inline void vqdbTableCursor::Pop() {
  vqdbPathElement* up = m_head->parent;
  m_file.ReleasePage(m_head->page);
  m_head->parent = m_spare;
  m_spare = m_head;
  m_head = up;
  if (m_depth) --m_depth;
}

bool vqdbTableCursor::PushFailed(uint32_t number, vqdbRecordTracking* page, const char* why) {
  m_file.ReleasePage(page);
  return Fail(number == kNoPage ? std::string(why) : "page " + std::to_string(number) + why);
}

// In line: a search pushes a page per level, and its failures go apart.
__attribute__((always_inline)) inline bool vqdbTableCursor::Push(uint32_t number, size_t at) {
  if (m_depth >= kMaxDepth)
    return PushFailed(kNoPage, nullptr, "a tree deeper than any real one (a cycle between pages?)");
  ++m_file.Walked().pages;
  vqdbRecordTracking* page = m_file.GetPage(number);
  if (!page) return PushFailed(number, nullptr, " cannot be read");
  if (!m_file.ClaimPage(number, m_tree)) return PushFailed(number, page, " belongs to two trees");
  uint32_t type = GetU32(page->Image() + kPageType);
  uint32_t leaf = m_parent ? kDataLeaf : kCatalogLeaf;
  if (type != kBranchPage && type != leaf) return PushFailed(number, page, " is of the wrong kind for its tree");
  vqdbPathElement* element = NewElement(page, number, at);
  element->parent = m_head;
  m_head = element;
  ++m_depth;
  return true;
}

// Out of line, for the cursor's files apart from this one.
bool vqdbTableCursor::Descend(uint32_t number, size_t at) { return Push(number, at); }
void vqdbTableCursor::Ascend() { Pop(); }

bool vqdbTableCursor::Fail(const std::string& why) {
  m_failed = true;
  if (!m_file.LastError()) m_file.SetError(kvqdbInternalError, "the database is damaged: " + why);
  return false;
}

__attribute__((always_inline)) inline const uint8_t* vqdbTableCursor::TableRecord() {
  // An entry's first two bytes are its length.
  const uint8_t* record = m_parent->CurrentEntry();
  if (!record || GetU16(record) < 18 || GetU32(record + 6) != m_tree) return nullptr;
  return record;
}

__attribute__((always_inline)) inline uint32_t vqdbTableCursor::RootPage() {
  if (!m_parent) return m_file.CatalogRoot();
  const uint8_t* record = TableRecord();
  return record ? GetU32(record + 10) : kNoPage;
}

bool vqdbTableCursor::Reset() {
  while (m_head) Pop();
  m_fresh = true;
  m_lost = false;
  m_failed = false;
  m_stale = false;
  m_sought = false;
  m_entered = 0;
  uint32_t root = RootPage();
  if (root == kNoPage) {
    // A table whose catalog record a rollback took away has simply no rows left.
    if (m_parent && !m_parent->Failed()) return false;
    return Fail("a table without a root");
  }
  return Push(root, 0);
}

Key vqdbTableCursor::KeyOf(uint32_t pageType, const uint8_t* entry, size_t length) const {
  return EntryKey(pageType, entry, length, m_keyColumns.data(), m_keyColumns.size());
}

const Key& vqdbTableCursor::RecordKeyOf(const uint8_t* record, size_t length) {
  EntryKeyInto(m_recordKey, kDataLeaf, record, length, m_keyColumns.data(), m_keyColumns.size());
  return m_recordKey;
}

Key vqdbTableCursor::CurrentKey() {
  return HasEntry() ? KeyOf(m_head->Type(), m_head->Entry(), m_head->EntryLength()) : Key();
}

int vqdbTableCursor::CompareWithEntry(const Key& key, uint32_t type, const uint8_t* entry, size_t length) {
  return SoughtKey(key.data(), key.size(), m_keyColumns).Compare(type, entry, length);
}


// In a leaf the search stops at the first entry of any status whose key is not
// less than the sought key: deleted entries keep their place in key order (a
// rollback may make them live again), so a new entry must not go in front of a
// deleted one of a greater key. The match is exact when the first live entry from
// there has the sought key. In a branch it descends into the last live entry
// whose key is less than the sought one.
//
// Entries of every status lie in key order, so each page is searched by halving
// over its entries' offsets (a walk over their lengths only), building a few keys
// instead of one per entry.
bool vqdbTableCursor::Seek(const uint8_t* key, size_t keyLength, bool* exact) {
  if (exact) *exact = false;
  if (!Sync() || !SeekPath(key, keyLength, exact)) return false;
  m_seekKey.assign(key, key + keyLength);
  m_sought = true;
  return true;
}

__attribute__((always_inline)) inline bool vqdbTableCursor::SeekPath(const uint8_t* key, size_t keyLength,
                                                                     bool* exact) {
  if (exact) *exact = false;
  m_exactKnown = false;
  if (!m_head) return false;
  // On the tree's right-hand edge (the root, then each last entry's child) a key
  // above the page's last entry goes past it after one comparison: where
  // ascending inserts land, page after page. Elsewhere it would only add one.
  bool rightEdge = !m_head->parent && m_head->offset == 0;
  const SoughtKey sought(key, keyLength, m_keyColumns);
  for (;;) {
    vqdbPathElement* head = m_head;
    const uint32_t type = head->Type();
    const bool leaf = type != kBranchPage;
    const size_t used = head->Used();
    const uint8_t* data = head->Data();
    // The entries from the path's offset on: a page's offsets come from the
    // cache once one search has walked it whole (insertions keep them up to date).
    const uint16_t* offsets;
    size_t count;
    const std::vector<uint16_t>* kept = head->page->EntryOffsets();
    if (kept && (head->offset == 0 || std::binary_search(kept->begin(), kept->end(), head->offset))) {
      offsets = kept->data();
      count = kept->size();
      if (head->offset != 0) {
        size_t skip = std::lower_bound(kept->begin(), kept->end(), head->offset) - kept->begin();
        offsets += skip;
        count -= skip;
      }
    } else {
      m_offsets.clear();
      for (size_t at = head->offset; at < used;) {
        size_t length = GetU16(data + at);
        if (length < kEntryHeadSize || at + length > used) return Fail("an entry of length " + std::to_string(length));
        m_offsets.push_back(uint16_t(at));
        at += length;
      }
      if (head->offset == 0) head->page->KeepEntryOffsets(m_offsets);
      offsets = m_offsets.data();
      count = m_offsets.size();
    }
    size_t low = 0, high = count;
    if (rightEdge && count) {
      const uint8_t* last = data + offsets[count - 1];
      if (sought.Compare(type, last, GetU16(last)) > 0) low = high = count;
    }
    if (sought.IsWord() && high - low >= kGuessFrom) GuessPlace(sought, type, data, offsets, low, high);
    while (low < high) {
      size_t middle = low + (high - low) / 2;
      const uint8_t* entry = data + offsets[middle];
      if (sought.Compare(type, entry, GetU16(entry)) > 0) low = middle + 1;
      else high = middle;
    }
    head->offset = low < count ? offsets[low] : used;
    if (leaf) {
      // The entries of the key come first from here, deleted versions among
      // them: the first live one, or the first of any status past the key,
      // answers.
      for (size_t i = low; exact && i < count; ++i) {
        ++m_file.Walked().entries;
        const uint8_t* entry = data + offsets[i];
        const int order = sought.Compare(type, entry, GetU16(entry));
        if (entry[2] != kLive && order == 0) continue;
        *exact = entry[2] == kLive && order == 0;
        m_exactKnown = true;
        break;
      }
      return true;
    }
    size_t chosen = count;
    for (size_t i = low; i-- > 0;)
      if (data[offsets[i] + 2] == kLive) {
        chosen = i;
        break;
      }
    // A key below every live separator (only a damaged page has no empty first
    // one) goes into the first live entry.
    for (size_t i = low; chosen == count && i < count; ++i)
      if (data[offsets[i] + 2] == kLive) chosen = i;
    if (chosen == count) return Fail("a branch page without a live entry");
    rightEdge = rightEdge && chosen == count - 1;
    head->offset = offsets[chosen];
    if (!Push(GetU32(data + head->offset + 8), 0)) return false;
  }
}

bool vqdbTableCursor::Next() {
  if (!Sync() || (m_lost && !Refind())) return false;
  m_sought = false;
  return Step();
}

__attribute__((always_inline)) inline bool vqdbTableCursor::Step() { return StepWithin<false>(nullptr, 0); }

template <bool kBounded>
__attribute__((always_inline)) inline bool vqdbTableCursor::StepWithin(const uint8_t* run, size_t runLength) {
  ++db_work::entriesStepped;
  if (!m_head) return false;
  if (m_head->HasEntry() && !m_fresh) m_head->offset += m_head->EntryLength();
  m_fresh = false;
  for (;;) {
    while (!m_head->HasEntry()) {
      if (!m_head->parent) return false;
      Pop();
      if (m_head->HasEntry()) m_head->offset += m_head->EntryLength();
    }
    if (m_head->Type() != kBranchPage) {
      ++m_file.Walked().entries;
      return true;
    }
    // Every entry under a live separator, and after it, is not less than the
    // separator: one past the run ends a bounded walk before its page.
    if (kBounded && SeparatorOrder(*m_head, run, runLength) > 0) return false;
    // Branch entries are followed whatever their status: their children hold
    // live entries too. A walk enters each page at most once; more means a cycle,
    // which bounding the depth alone would let grow exponentially.
    if (++m_entered > m_file.PageCount()) return Fail("a walk that reaches a page twice (a cycle between pages?)");
    if (!Push(GetU32(m_head->Entry() + 8), 0)) return false;
  }
}

__attribute__((always_inline)) inline bool vqdbTableCursor::Matches() {
  const uint8_t* entry = CurrentEntry();
  if (!entry || entry[2] != kLive) return false;
  if (!m_moved.empty() && CurrentLength() >= 10 && m_moved.count(GetU32(entry + 6))) return false;
  if (!m_filter) return true;
  if (m_filter->op != 0) return false;
  return CompareCurrentKeyPrefix(m_filter->bytes) == 0;
}

bool vqdbTableCursor::IsMatch() { return Matches(); }

bool vqdbTableCursor::NextMatch() {
  // Next, in line.
  for (;;) {
    if (!Sync() || (m_lost && !Refind())) return false;
    m_sought = false;
    if (!Step()) return false;
    if (Matches()) return true;
  }
}

bool vqdbTableCursor::NextInRun(const uint8_t* run, size_t runLength) {
  for (;;) {
    if (!Sync() || (m_lost && !Refind())) return false;
    m_sought = false;
    if (!StepWithin<true>(run, runLength)) return false;
    // A deleted entry's key is looked at only where a leaf begins: the run
    // ends at most a leaf's entries on from where it does.
    if (m_head->Entry()[2] != kLive && m_head->offset != 0) continue;
    const int order = CompareCurrentKeyPrefix(run, runLength);
    if (order > 0) return false;
    if (order == 0 && Matches()) return true;
  }
}

bool vqdbTableCursor::DeleteCurrent() {
  return Sync() && m_head && m_head->MarkDeleted();
}

bool vqdbTableCursor::Insert(const uint8_t* record, size_t length, const uint8_t* more, size_t moreLength) {
  if (!Sync() || !m_head) return false;
  // The insert moves this cursor's own path along with the bytes; only the
  // other cursors on the page must find their place again.
  m_writing = true;
  bool inserted = m_head->InsertAt(m_head->offset, record, length, more, moreLength);
  m_writing = false;
  m_sought = false;
  return inserted;
}

vqdbPathElement* vqdbTableCursor::EnsureParent(vqdbPathElement* element) {
  if (element->parent) return element->parent;
  // The element is the root: a new branch root above it, whose one entry (count
  // 0, empty key) leads to the old root. The page of the table's catalog record,
  // which will name the new root, joins the transaction first: its before-image
  // then goes into the journal ahead of the sync that making a page begins with,
  // instead of needing a sync of its own at commit.
  if (m_parent && (!TableRecord() || !m_parent->MarkCurrentPageDirty())) return nullptr;
  uint32_t number = m_file.NewRootPage(kBranchPage);
  if (number == kNoPage) return nullptr;
  m_file.ClaimPage(number, m_tree);
  vqdbRecordTracking* root = m_file.GetPage(number);
  if (!root) return nullptr;
  if (!m_file.MarkDirty(root)) {
    m_file.ReleasePage(root);
    return nullptr;
  }
  std::vector<uint8_t> first = BuildBranchEntry(m_file, 0, element->pageNumber, Key());
  memcpy(root->Image() + kPageHeaderSize, first.data(), first.size());
  PutU16(root->Image() + kPageUsed, uint16_t(first.size()));
  if (m_parent) {
    // Making the root evicts nothing pinned, and the parent cursor's page is
    // pinned: the record is where it was.
    if (!TableRecord()) {
      m_file.ReleasePage(root);
      return nullptr;
    }
    PutU32(m_parent->m_head->Data() + m_parent->m_head->offset + 10, number);
  } else {
    m_file.SetCatalogRoot(number);
  }
  vqdbPathElement* up = NewElement(root, number, 0);
  element->parent = up;
  ++m_depth;
  return up;
}

void vqdbTableCursor::Relocate(vqdbPathElement* element, uint32_t number, size_t at) {
  // Each parent's last insert placed the separator for the page below; where that
  // separator itself went to a new page, the walk goes on upward.
  for (;;) {
    bool samePage = element->pageNumber == number;
    if (!element->Point(number, at)) {
      Fail("a page moved to by a split cannot be read");
      return;
    }
    vqdbPathElement* up = element->parent;
    if (samePage || !up) return;
    number = up->m_landedPage;
    at = up->m_landedOffset;
    if (number == up->pageNumber) {
      up->offset = at;
      return;
    }
    element = up;
  }
}

bool vqdbTableCursor::LiveKeyAhead(const Key& key, bool& taken) {
  taken = false;
  // A walk of its own over copies of the path's positions, so the cursor stays
  // where the insert must go.
  struct Level {
    uint32_t page;
    size_t offset;
  };
  // Past the end of the rightmost leaf (each level above on its last entry) no key
  // follows: where every ascending insert lands.
  bool rightEdge = m_head && !m_head->HasEntry();
  for (vqdbPathElement* e = m_head ? m_head->parent : nullptr; rightEdge && e; e = e->parent)
    rightEdge = e->HasEntry() && e->offset + e->EntryLength() >= e->Used();
  if (rightEdge) return true;
  std::vector<Level> levels;
  for (vqdbPathElement* e = m_head; e; e = e->parent) levels.insert(levels.begin(), Level{e->pageNumber, e->offset});
  const uint32_t leafType = m_parent ? kDataLeaf : kCatalogLeaf;
  // Each page below the path is entered once in a sound tree.
  uint32_t entered = 0;
  while (!levels.empty()) {
    Level& level = levels.back();
    ++m_file.Walked().pages;
    vqdbRecordTracking* page = m_file.GetPage(level.page);
    if (!page) return Fail("page " + std::to_string(level.page) + " cannot be read");
    const uint8_t* image = page->Image();
    uint32_t type = GetU32(image + kPageType);
    size_t used = GetU16(image + kPageUsed);
    const uint8_t* data = image + kPageHeaderSize;
    if (type != kBranchPage && type != leafType) {
      m_file.ReleasePage(page);
      return Fail("a page of the wrong kind for its tree");
    }
    if (level.offset >= used) {
      m_file.ReleasePage(page);
      levels.pop_back();
      if (!levels.empty()) {
        vqdbRecordTracking* up = m_file.GetPage(levels.back().page);
        if (!up) return Fail("a page cannot be read");
        levels.back().offset += GetU16(up->Image() + kPageHeaderSize + levels.back().offset);
        m_file.ReleasePage(up);
      }
      continue;
    }
    if (type == kBranchPage) {
      // Every entry under a live separator past the key, and after it, lies
      // past the key: no live twin follows. Only pages whose separator is the
      // key itself (its versions went on into them) are entered.
      const uint8_t* separator = data + level.offset;
      if (SeparatorOrder(separator, GetU16(separator), key.data(), key.size()) > 0) {
        m_file.ReleasePage(page);
        return true;
      }
      uint32_t child = GetU32(data + level.offset + 8);
      m_file.ReleasePage(page);
      if (levels.size() >= kMaxDepth) return Fail("a tree deeper than any real one (a cycle between pages?)");
      if (++entered > m_file.PageCount()) return Fail("a walk that reaches a page twice (a cycle between pages?)");
      levels.push_back(Level{child, 0});
      continue;
    }
    // Entries from the search's place on are not less than the key: the walk
    // ends at the first live one of the key, or the first of any status past it.
    for (size_t at = level.offset; at < used; at += GetU16(data + at)) {
      ++m_file.Walked().entries;
      const uint8_t* entry = data + at;
      const int order = CompareWithEntry(key, type, entry, GetU16(entry));
      if (order == 0 && entry[2] != kLive) continue;
      taken = order == 0;
      m_file.ReleasePage(page);
      return true;
    }
    level.offset = used;
    m_file.ReleasePage(page);
  }
  return true;
}

bool vqdbTableCursor::InsertChecked(std::vector<uint8_t>& record, const Key& key, bool checkKey) {
  return InsertChecked(record.data(), record.size(), nullptr, 0, key, checkKey);
}

bool vqdbTableCursor::SeekKey(const Key& key, bool checkKey, bool& taken) {
  taken = false;
  if (!Reset()) return false;
  bool exact = false;
  if (!Seek(key, &exact)) return false;
  // The search descends left of a separator equal to the key, so the live twin
  // may lie a leaf further on, behind deleted versions of the key. An entry
  // after the insertion point in the leaf reached, live or past the key, has
  // already answered.
  if (checkKey && !exact && !m_exactKnown && !LiveKeyAhead(key, exact)) return false;
  taken = checkKey && exact;
  return true;
}

bool vqdbTableCursor::InsertChecked(const uint8_t* head, size_t headLength, const uint8_t* more, size_t moreLength,
                                    const Key& key, bool checkKey) {
  if (key.size() > kMaxKeyLength) return m_file.SetError(kvqdbDataTooLong, "Insert failed: data too long");
  bool taken;
  if (!SeekKey(key, checkKey, taken)) return false;
  // A key that a change waiting in an open cursor holds is taken too.
  if (checkKey && !taken && m_file.HeldKeys().Holds(m_tree, key)) taken = true;
  if (taken) return m_file.SetError(kvqdbKeyViolation, "Insert failed: primary key violation");
  if (headLength + moreLength > maxRecordBlockLength)
    return m_file.SetError(kvqdbDataTooLong, "Insert failed: data too long");
  return Insert(head, headLength, more, moreLength);
}

bool vqdbTableCursor::UpdateCurrent(const uint8_t* record, size_t length, const Key& newKey,
                                    std::vector<uint32_t> oldBlobs, std::vector<uint32_t> newBlobs) {
  const uint8_t* old = CurrentEntry();
  if (!old || old[2] != kLive || m_head->Type() == kBranchPage) return false;
  if (length > maxRecordBlockLength || newKey.size() > kMaxKeyLength)
    return m_file.SetError(kvqdbDataTooLong, "Insert failed: data too long");
  if (length < 10) return false;
  Key oldKey = CurrentKey();
  // Rows without key columns lie in row-id order: the new version keeps the id.
  const bool keyless = m_keyColumns.empty();
  const bool sameKey = keyless || vqdbCompareKeys(oldKey, newKey) == 0;
  if (!sameKey) {
    // A key that another row holds, live or waiting to go in, refuses the change
    // now, while the row is as it was: at the cursor's end it could only be
    // refused, and the old version's key may be taken by then.
    bool taken = m_file.HeldKeys().Holds(m_tree, newKey);
    if (!taken && !KeyTakenInTree(newKey, taken)) return false;
    if (taken) return m_file.SetError(kvqdbKeyViolation, "Insert failed: primary key violation");
    old = CurrentEntry();
    if (!old) return false;
  }
  std::vector<uint8_t> fresh(record, record + length);
  PutU16(fresh.data(), uint16_t(length));
  vqdbStampEntry(m_file, fresh.data(), kLive);
  uint32_t oldRowID = GetU32(old + 6);
  PutU32(fresh.data() + 6, keyless ? oldRowID : m_file.NextRowID());
  if (!DeleteCurrent()) return false;
  if (sameKey) {
    if (!Insert(fresh.data(), fresh.size())) return false;
    // The cursor stands on the new version, where the insert put it (a split may
    // have moved it to another page): reads show it, and the next step passes
    // over the old one behind it.
    if (m_head->m_landedPage == m_head->pageNumber) m_head->offset = m_head->m_landedOffset;
    m_fresh = false;
    for (uint32_t blob : oldBlobs) vqdbDeleteBlob(m_file, blob);
    return true;
  }
  m_deferred.push_back(Deferred{std::move(fresh), oldRowID, std::move(oldKey), newKey, std::move(oldBlobs),
                                std::move(newBlobs)});
  m_file.HeldKeys().Hold(m_tree, newKey);
  return true;
}

// ---- spare path elements ----

vqdbPathElement* vqdbFile::TakeSpareElement() {
  vqdbPathElement* element = m_spareElements;
  if (element) {
    m_spareElements = element->parent;
    --m_spareElementCount;
  }
  return element;
}

void vqdbFile::KeepSpareElement(vqdbPathElement* element) {
  if (m_spareElementCount >= kSpareElements) {
    delete element;
    return;
  }
  element->parent = m_spareElements;
  m_spareElements = element;
  ++m_spareElementCount;
}

void vqdbFile::FreeSpareElements() {
  while (vqdbPathElement* element = TakeSpareElement()) delete element;
}
