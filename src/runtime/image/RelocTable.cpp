// The table of named entry points: binds the generated static entries on first
// use, keeps the added entries and the name index.
#include "runtime/image/RelocTable.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "runtime/image/EntryTableSource.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/support/SimpleVector.h"

namespace {

constexpr const char* kSource = "RelocTable.cpp";
constexpr uint32_t kIndexBuckets = 256;

// Each static entry gets its function when the program defines it, else the
// function's placeholder. Done on the first use of the table rather than at
// start-up: weak addresses are link-time constants but not constant
// expressions, so the choice cannot be made in the table's initializer.
bool gStaticEntriesBound = false;

void BindStaticEntries() {
  using namespace entry_table;
  for (uint32_t i = 0; i < kEntryCount; ++i) {
    const EntryFunction& f = kFunctions[kEntryFunction[i]];
    gStaticEntries[i].code =
        f.weak ? reinterpret_cast<void*>(f.weak) : reinterpret_cast<void*>(f.placeholder);
  }
  gStaticEntriesBound = true;
}

inline void EnsureStaticEntriesBound() {
  if (!gStaticEntriesBound) BindStaticEntries();
}

// Made on first use; the item array is released at process exit, the entries
// stay (the index still points at them).
SimpleVector<RelocEntry*>& AddedEntries() {
  static SimpleVector<RelocEntry*> added;
  return added;
}

// The name index of the added entries, made with the first of them. The static
// entries are found through the generated index instead.
StringMap<RelocEntry*>* gAddedIndex = nullptr;

// An entry name as the index stores its keys: the same bytes labelled UTF-8, so
// that the index keeps this record instead of copying it into one of its own.
string IndexKey(const char* name) { return name ? string(name, uint32_t(strlen(name)), kEncodingUTF8) : string(); }

// Compares key (n bytes, in the stored form of a string map key) with an entry
// name the way a string map does, each byte folded by lower (FoldCaseBlindByte).
// Static names are ASCII identifiers, whose fold is their lower case: the order
// of the generated index.
int CompareFoldedName(const unsigned char* lower, const unsigned char* key, uint32_t n, const char* name) {
  for (uint32_t i = 0;; ++i) {
    unsigned char b = static_cast<unsigned char>(name[i]);
    if (i == n) return b ? -1 : 0;
    if (!b) return 1;
    int difference = int(lower[key[i]]) - int(lower[b]);
    if (difference) return difference;
  }
}

// The rows of the generated index by a hash of their names' folds, made on the
// first look-up (about 2,500 names hashed once, then one or two comparisons a
// look-up). ASCII letters fold to their lower case in every locale and static
// names are ASCII, so a name's fold is its lower case, and a key byte whose fold
// equals a name byte's fold equals it with bit 0x20 set; the hash takes each
// byte so (a name's byte, a key's fold), which matching keys and names share.
// Open addressing in a power of two of slots at most three quarters full; a
// slot holds a row plus one, 0 when empty.
class StaticNameHash {
 public:
  StaticNameHash() {
    using namespace entry_table;
    while (kNameIndexCount > (uint32_t(1) << mBits) / 4 * 3) ++mBits;
    mSlots.assign(size_t(1) << mBits, 0);
    for (uint32_t row = 0; row < kNameIndexCount; ++row) {
      uint32_t hash = 0;
      for (const char* p = gStaticEntries[kNameIndex[row]].name; *p; ++p)
        hash = hash * 31 + (static_cast<unsigned char>(*p) | 0x20u);
      uint32_t slot = First(hash);
      while (mSlots[slot]) slot = Next(slot);
      mSlots[slot] = uint16_t(row + 1);
    }
  }

  // The static entry of that name ignoring case (its last spelling in table
  // order), or nil.
  RelocEntry* Find(const unsigned char* lower, const unsigned char* bytes, uint32_t n) const {
    using namespace entry_table;
    uint32_t hash = 0;
    for (uint32_t i = 0; i < n; ++i) hash = hash * 31 + (lower[bytes[i]] | 0x20u);
    for (uint32_t slot = First(hash); mSlots[slot]; slot = Next(slot)) {
      RelocEntry* entry = &gStaticEntries[kNameIndex[mSlots[slot] - 1]];
      if (CompareFoldedName(lower, bytes, n, entry->name) == 0) return entry;
    }
    return nullptr;
  }

 private:
  uint32_t First(uint32_t hash) const { return (hash * 0x9E3779B1u) >> (32 - mBits); }
  uint32_t Next(uint32_t slot) const { return (slot + 1) & ((uint32_t(1) << mBits) - 1); }

  uint32_t mBits = 1;
  std::vector<uint16_t> mSlots;
};

RelocEntry* FindStaticEntry(const char* key, uint32_t n) {
  if (n == 0) return nullptr;
  static const StaticNameHash table;
  RelocEntry* found = table.Find(string_map_detail::CurrentKeyFold().lower,
                                 reinterpret_cast<const unsigned char*>(key), n);
  if (found) EnsureStaticEntriesBound();
  return found;
}

RelocEntry* FindAddedEntry(const string& key) {
  RelocEntry* entry = nullptr;
  if (gAddedIndex) gAddedIndex->GetEntry(key, entry);
  return entry;
}

// The position of entry in the static table, or -1 for any other entry.
int32_t StaticIndexOf(const RelocEntry* entry) {
  const RelocEntry* first = entry_table::gStaticEntries;
  const RelocEntry* end = first + entry_table::kEntryCount;
  std::less<const RelocEntry*> before;
  if (!entry || before(entry, first) || !before(entry, end)) return -1;
  return int32_t(entry - first);
}

}  // namespace

namespace entry_table {

int64_t ReportUnavailableFunction(uint32_t function) noexcept {
  char message[160];
  snprintf(message, sizeof message, "Function '%s' is not available", kFunctions[function].name);
  ReportFailedAssertion(kSource, __LINE__, "0", message);
  return 0;
}

}  // namespace entry_table

RelocEntry* FindRelocEntry(const string& name) {
  if (!string_map_detail::IsInStoredForm(name)) return FindRelocEntry(name.GetUTF8String());
  if (RelocEntry* entry = FindStaticEntry(name.CString(), uint32_t(name.Length()))) return entry;
  return FindAddedEntry(name);
}

int32_t GetRelocEntryCount() { return int32_t(entry_table::kEntryCount + AddedEntries().size()); }

RelocEntry* GetRelocEntry(int32_t index) {
  EnsureStaticEntriesBound();
  if (index < 0) return nullptr;
  uint32_t i = uint32_t(index);
  if (i < entry_table::kEntryCount) return &entry_table::gStaticEntries[i];
  i -= entry_table::kEntryCount;
  const SimpleVector<RelocEntry*>& added = AddedEntries();
  return i < added.size() ? added.mItems[i] : nullptr;
}

void AddRelocEntry(const char* name, void* code) {
  if (!code) return;
  RelocEntry* oldEntry = name ? FindStaticEntry(name, uint32_t(strlen(name))) : nullptr;
  string key;
  if (!oldEntry) {
    key = IndexKey(name);
    oldEntry = FindAddedEntry(key);
  }
  if (oldEntry) {
    if (oldEntry->code != code) ReportFailedAssertion(kSource, __LINE__, "functionPtr == oldEntry->code");
    return;
  }
  RelocEntry* newEntry = new (std::nothrow) RelocEntry{name, code, {0, 0}};
  if (!newEntry) {
    ReportFailedAssertion(kSource, __LINE__, "newEntry");
    return;
  }
  AddedEntries().Append(newEntry);
  if (!name) return;
  if (!gAddedIndex) gAddedIndex = new StringMap<RelocEntry*>(kIndexBuckets);
  gAddedIndex->AddEntry(key, newEntry);
}

int32_t CountPlaceholderEntries() {
  EnsureStaticEntriesBound();
  int32_t count = 0;
  for (uint32_t i = 0; i < entry_table::kEntryCount; ++i)
    if (IsPlaceholderEntry(&entry_table::gStaticEntries[i])) ++count;
  return count;
}

bool IsPlaceholderEntry(const RelocEntry* entry) {
  int32_t i = StaticIndexOf(entry);
  if (i < 0) return false;
  EnsureStaticEntriesBound();
  const entry_table::EntryFunction& f = entry_table::kFunctions[entry_table::kEntryFunction[i]];
  return entry->code == reinterpret_cast<void*>(f.placeholder);
}
