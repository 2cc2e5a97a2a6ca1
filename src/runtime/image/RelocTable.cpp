// The table of named entry points: binds the generated static entries on first
// use, keeps the added entries and the name index.
#include "runtime/image/RelocTable.h"

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <new>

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

// Additions waiting for the table's next reader, in the order they were made:
// plain data, so that appending one costs no guard and no call.
struct PendingEntry {
  const char* name;
  void* code;
};
PendingEntry* gPending = nullptr;
uint32_t gPendingCount = 0;
uint32_t gPendingCapacity = 0;
constexpr uint32_t kFirstPendingCapacity = 4096;  // the built-in classes register about 2,700

bool GrowPending() {
  uint32_t capacity = gPendingCapacity ? gPendingCapacity * 2 : kFirstPendingCapacity;
  void* grown = capacity > gPendingCapacity ? realloc(gPending, capacity * sizeof(PendingEntry)) : nullptr;
  if (!grown) return false;
  gPending = static_cast<PendingEntry*>(grown);
  gPendingCapacity = capacity;
  return true;
}

// The name index of the added entries, made with the first of them. The static
// entries are found through the generated index instead.
StringMap<RelocEntry*>* gAddedIndex = nullptr;

// An entry name as the index stores its keys: the same bytes labelled UTF-8, so
// that the index keeps this record instead of copying it into one of its own.
string IndexKey(const char* name) { return name ? string(name, uint32_t(strlen(name)), kEncodingUTF8) : string(); }

// Whether n key bytes, ASCII and none of them an upper-case letter where they
// were not in the key, equal the first n bytes of a static name (an ASCII
// identifier) ignoring case: a byte equals its name byte, or differs from it in
// bit 0x20 alone while the name byte is a letter.
bool SameNameIgnoringCase(const char* key, const char* name, uint32_t n) {
  bool same = n >= 4 && LoadWordLowFirst(key + n - 4) == LoadWordLowFirst(name + n - 4);
  for (uint32_t i = 0; same && i + 4 < n; i += 4) same = LoadWordLowFirst(key + i) == LoadWordLowFirst(name + i);
  if (same) return true;
  for (uint32_t i = 0; i < n; ++i) {
    unsigned a = static_cast<unsigned char>(key[i]), b = static_cast<unsigned char>(name[i]);
    if (a != b && ((a ^ b) != 0x20u || unsigned((b | 0x20u) - 'a') > 'z' - 'a')) return false;
  }
  return true;
}

// A key with bytes from 0x80 up, each byte replaced by its fold (the locale's
// lower case for those bytes) into folded; false when a fold is not an ASCII
// byte other than an upper-case letter, as no static name's fold holds one.
bool FoldKeyToAscii(const char* key, uint32_t n, char* folded) {
  const unsigned char* lower = string_map_detail::CurrentKeyFold().lower;
  for (uint32_t i = 0; i < n; ++i) {
    unsigned char c = lower[static_cast<unsigned char>(key[i])];
    if (c >= 0x80 || (c >= 'A' && c <= 'Z')) return false;
    folded[i] = char(c);
  }
  return true;
}

// The static entry of that name ignoring case (its last spelling in table
// order), or nil.
RelocEntry* FindStaticEntry(const char* key, uint32_t n) {
  using namespace entry_table;
  if (n == 0 || n > kNameIndex.maxLength) return nullptr;
  uint32_t bytes = 0;
  uint32_t hash = HashName(key, n, bytes);
  char folded[256];
  if (bytes & 0x80808080u) {
    if (!FoldKeyToAscii(key, n, folded)) return nullptr;
    key = folded;
    hash = HashName(key, n, bytes);
  }
  uint8_t check = CheckOf(hash, kNameIndex.bits);
  uint32_t mask = (uint32_t(1) << kNameIndex.bits) - 1;
  for (uint32_t slot = SlotOf(hash, kNameIndex.bits);; slot = (slot + 1) & mask) {
    const StaticNameSlot& s = kNameIndex.slots[slot];
    if (!s.entry) return nullptr;
    if (s.length != n || s.check != check) continue;
    RelocEntry* entry = &gStaticEntries[s.entry - 1];
    if (SameNameIgnoringCase(key, entry->name, n)) {
      EnsureStaticEntriesBound();
      return entry;
    }
  }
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

namespace {

void AddNow(const char* name, void* code);

// Carries out the waiting additions; an addition made meanwhile (a report's
// handler may add) waits for the next reader.
void AddPendingEntries() {
  if (gPendingCount == 0) return;
  PendingEntry* pending = gPending;
  uint32_t count = gPendingCount;
  gPending = nullptr;
  gPendingCount = gPendingCapacity = 0;
  for (uint32_t i = 0; i < count; ++i) AddNow(pending[i].name, pending[i].code);
  free(pending);
}

// Whether a waiting addition bears the name key (in stored form) as the name
// index compares names: the same length, and the bytes equal once folded.
bool IsPending(const string& key) {
  uint32_t n = uint32_t(key.Length());
  if (n == 0) return gPendingCount != 0;
  const unsigned char* k = reinterpret_cast<const unsigned char*>(key.CString());
  const unsigned char* lower = string_map_detail::CurrentKeyFold().lower;
  for (uint32_t p = 0; p < gPendingCount; ++p) {
    const unsigned char* name = reinterpret_cast<const unsigned char*>(gPending[p].name);
    if (!name) continue;
    uint32_t i = 0;
    while (i < n && name[i] && lower[name[i]] == lower[k[i]]) ++i;
    if (i == n && !name[n]) return true;
  }
  return false;
}

}  // namespace

RelocEntry* FindRelocEntry(const string& name) {
  if (!string_map_detail::IsInStoredForm(name)) return FindRelocEntry(name.GetUTF8String());
  // A static entry answers whatever waits: an addition never replaces one.
  // Nor does a waiting addition of another name change the answer.
  if (RelocEntry* entry = FindStaticEntry(name.CString(), uint32_t(name.Length()))) return entry;
  if (IsPending(name)) AddPendingEntries();
  return FindAddedEntry(name);
}

RelocEntry* FindRelocEntryNamed(const char* name) {
  if (name)
    if (RelocEntry* entry = FindStaticEntry(name, uint32_t(strlen(name)))) return entry;
  return FindRelocEntry(string(name));
}

int32_t GetRelocEntryCount() {
  AddPendingEntries();
  return int32_t(entry_table::kEntryCount + AddedEntries().size());
}

RelocEntry* GetRelocEntry(int32_t index) {
  AddPendingEntries();
  EnsureStaticEntriesBound();
  if (index < 0) return nullptr;
  uint32_t i = uint32_t(index);
  if (i < entry_table::kEntryCount) return &entry_table::gStaticEntries[i];
  i -= entry_table::kEntryCount;
  const SimpleVector<RelocEntry*>& added = AddedEntries();
  return i < added.size() ? added.mItems[i] : nullptr;
}

void AddRelocEntry(const char* name, void* code) {
  AddPendingEntries();
  AddNow(name, code);
}

void AddRelocEntryWhenRead(const char* name, void* code) {
  if (!code) return;
  // Without room to wait in, the addition is made at once.
  if (gPendingCount == gPendingCapacity && !GrowPending()) return AddRelocEntry(name, code);
  gPending[gPendingCount++] = {name, code};
}

namespace {

void AddNow(const char* name, void* code) {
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

}  // namespace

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
