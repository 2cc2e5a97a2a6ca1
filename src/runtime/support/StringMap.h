// The runtime's chained hash map from strings to values. Keys are stored in UTF-8
// and compared without regard to case (string::Compare); iteration, by
// StringMapIterator, follows insertion order. The bucket array is allocated on
// the first insertion and doubles at a load of three quarters. Keys hash as
// h x 31 + c over their folded bytes, unless an insertion meets a chain of
// kLongChain keys: such keys share one hash (input can be made so, "BB" and
// "C#" hash alike), and the map then hashes with a keyed hash, so that filling
// it stays linear in its keys whatever they are.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstring>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/strings/StringStorage.h"
#include "runtime/strings/UStr.h"
#include "runtime/support/WordLoad.h"

namespace string_map_detail {

constexpr const char* kSource = "../Universal/StringMap";
constexpr int kClearLine = 520;
constexpr int kRehashLine = 586;
constexpr int kNewIteratorLine = 619;
constexpr int kDeleteIteratorLine = 638;
constexpr uint32_t kDefaultBucketCount = 256;
// Far beyond what three quarters' load gives keys of distinct hashes.
constexpr uint32_t kLongChain = 32;

// The folds of the 256 byte values, rebuilt when the locale's case table changes.
// string::Compare folds the bytes of two keys with the upper case of
// FoldCaseBlindByte (ASCII letters always, bytes from 0x80 up by the locale), so
// the map folds with FoldCaseBlindByte, which makes the same keys equal.
struct KeyFold {
  const void* source = nullptr;  // the locale table the folds were made from
  unsigned char lower[256];      // FoldCaseBlindByte
  signed char hashed[256];       // the upper case of the lower case, taken as signed
};

inline const void* LocaleCaseTable() {
#if defined(__GLIBC__)
  return *__ctype_tolower_loc();
#else
  static const char unobservable = 0;  // a change of locale cannot be seen: built once
  return &unobservable;
#endif
}

inline const KeyFold& CurrentKeyFold() {
  static thread_local KeyFold fold;
  const void* table = LocaleCaseTable();
  if (fold.source != table) {
    for (int c = 0; c < 256; ++c) {
      unsigned char lower = FoldCaseBlindByte(static_cast<unsigned char>(c));
      fold.lower[c] = lower;
      fold.hashed[c] = static_cast<signed char>((lower >= 'a' && lower <= 'z') ? lower - 0x20 : lower);
    }
    fold.source = table;
  }
  return fold;
}

// Whether the key's bytes are already those of its UTF-8 form: UTF-8 and ASCII
// text, and text of unknown encoding (which is never converted).
inline bool IsInStoredForm(const string& key) {
  uint32_t e = key.Encoding();
  return key.IsEmpty() || e == kEncodingUTF8 || e == kEncodingASCII || e == kEncodingUnknown;
}

// The fold of an ASCII byte is its upper case in every locale; only a byte from
// 0x80 up needs the locale's table. Four ASCII bytes are folded at once: adding
// 0x1F sets the high bit of the bytes from 'a' up, adding 0x05 that of the bytes
// past 'z', and no byte carries into the next.
inline uint32_t UpperCaseOfAsciiWord(uint32_t word) {
  uint32_t lowerCase = (word + 0x1F1F1F1Fu) & ~(word + 0x05050505u) & 0x80808080u;
  return word ^ (lowerCase >> 2);
}
inline uint32_t UpperCaseOfAscii(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 0x20u : c; }

// h := h x 31 + c over the folded bytes. Keys equal under string::Compare fold
// to the same bytes, so they land in the same chain.
inline uint32_t HashFoldedKey(const string& key) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(key.CString());
  uint32_t n = uint32_t(key.Length() > 0 ? key.Length() : 0);
  uint32_t h = 0, i = 0;
  for (; i + 4 <= n; i += 4) {
    uint32_t word = LoadWordLowFirst(p + i);
    if (word & 0x80808080u) break;
    word = UpperCaseOfAsciiWord(word);
    // Four steps at once: the 16-bit halves of pairs take c0 x 31 + c1 and
    // c2 x 31 + c3 (at most 8,160 each), and 923,521 and 961 are 31^4 and 31^2.
    uint32_t pairs = (word & 0x00FF00FFu) * 31 + ((word >> 8) & 0x00FF00FFu);
    h = h * 923521u + (pairs & 0xFFFF) * 961 + (pairs >> 16);
  }
  for (; i < n && p[i] < 0x80; ++i) h = h * 31 + UpperCaseOfAscii(p[i]);
  if (i < n) {
    const signed char* hashed = CurrentKeyFold().hashed;
    for (; i < n; ++i) h = h * 31 + uint32_t(int32_t(hashed[p[i]]));
  }
  return h;
}

// The entries every map's additions have passed in their chains, for the
// tests that hold an addition's cost flat by it whatever the machine's load.
inline uint64_t chainEntriesPassed = 0;

// The keyed hash of the folded bytes (KeyedHash.cpp): equal keys hash
// alike, and which keys collide depends on a key drawn once per process.
uint32_t HashFoldedKeyKeyed(const string& key);

// string::Compare(a, b) == 0, without conversions or copies when the two byte
// runs are compared as they are (equal encodings, an unknown one, or ASCII with
// UTF-8, whose bytes agree).
inline bool FoldedKeysEqual(const string& a, const string& b) {
  if (a.Storage() == b.Storage()) return true;
  uint32_t ea = a.IsEmpty() ? uint32_t(kEncodingASCII) : a.Encoding();
  uint32_t eb = b.IsEmpty() ? uint32_t(kEncodingASCII) : b.Encoding();
  auto asciiOrUTF8 = [](uint32_t e) { return e == kEncodingASCII || e == kEncodingUTF8; };
  bool asTheyAre = ea == eb || ea == kEncodingUnknown || eb == kEncodingUnknown || (asciiOrUTF8(ea) && asciiOrUTF8(eb));
  if (!asTheyAre) return a.Compare(b) == 0;
  int32_t n = a.Length();
  if (n != b.Length()) return false;
  const unsigned char* pa = reinterpret_cast<const unsigned char*>(a.CString());
  const unsigned char* pb = reinterpret_cast<const unsigned char*>(b.CString());
  uint32_t i = 0, count = uint32_t(n > 0 ? n : 0);
  for (; i + 4 <= count; i += 4) {
    uint32_t wa = LoadWordLowFirst(pa + i), wb = LoadWordLowFirst(pb + i);
    if (wa == wb) continue;
    if ((wa | wb) & 0x80808080u) break;
    if (UpperCaseOfAsciiWord(wa) != UpperCaseOfAsciiWord(wb)) return false;
  }
  for (; i < count && (pa[i] | pb[i]) < 0x80; ++i)
    if (UpperCaseOfAscii(pa[i]) != UpperCaseOfAscii(pb[i])) return false;
  if (i == count) return true;
  const unsigned char* lower = CurrentKeyFold().lower;
  for (; i < count; ++i)
    if (lower[pa[i]] != lower[pb[i]]) return false;
  return true;
}

}  // namespace string_map_detail

template <typename T>
class StringMapIterator;

template <typename T>
class StringMap {
 public:
  // Answers true to go on; any other answer ends the walk.
  typedef bool (*ForEachCallback)(const string& key, T value, void* data);

  explicit StringMap(uint32_t bucketCount = string_map_detail::kDefaultBucketCount) { Init(bucketCount); }
  // Destroys the iterators still registered, then the entries.
  virtual ~StringMap() {
    while (mIterators) delete mIterators;
    FreeEntries();
    delete[] mBuckets;
  }
  StringMap(const StringMap&) = delete;
  StringMap& operator=(const StringMap&) = delete;

  virtual uint32_t HashKey(const string& key) const {
    uint32_t h = mKeyed ? string_map_detail::HashFoldedKeyKeyed(key) : string_map_detail::HashFoldedKey(key);
    return (mBucketCount & (mBucketCount - 1)) == 0 ? h & (mBucketCount - 1) : h % mBucketCount;
  }
  virtual bool KeysEqual(const string& a, const string& b) const { return string_map_detail::FoldedKeysEqual(a, b); }

  // Adds the key (in its UTF-8 form) or replaces the value of an equal key,
  // which keeps its original spelling.
  void AddEntry(const string& key, const T& value) {
    if (string_map_detail::IsInStoredForm(key))
      AddInStoredForm(key, value);
    else
      AddInStoredForm(key.GetUTF8String(), value);
  }

  bool GetEntry(const string& key, T& out) const {
    Entry* e = Find(key);
    if (!e) return false;
    out = e->value;
    return true;
  }

  bool HasEntry(const string& key) const { return Find(key) != nullptr; }

  // Removes the key if present. Iterators standing on its entry step back to
  // the gap it leaves: their next Next answers the entry that follows it then,
  // which may be one added after the removal.
  void Remove(const string& key) {
    if (!mBuckets) return;
    if (string_map_detail::IsInStoredForm(key))
      RemoveInStoredForm(key);
    else
      RemoveInStoredForm(key.GetUTF8String());
  }

  // Removes every key and keeps the bucket array. Live iterators are a misuse:
  // they are reported and left past the end.
  void Clear() {
    if (!mBuckets) return;
    if (mIterators) {
      ReportFailedAssertion(string_map_detail::kSource, string_map_detail::kClearLine, "NULL == mIterators");
      for (StringMapIterator<T>* it = mIterators; it; it = it->mNextIterator) it->MovePastEnd();
    }
    FreeEntries();
    memset(mBuckets, 0, sizeof(Entry*) * mBucketCount);
  }

  // Rebuilds the chains for n buckets; the insertion order does not change.
  void Rehash(uint32_t n) {
    if (n == mBucketCount) return;
    if (n == 0) {
      ReportFailedAssertion(string_map_detail::kSource, string_map_detail::kRehashLine, "newSize > 0");
      return;
    }
    mBucketCount = n;
    if (!mBuckets) return;
    delete[] mBuckets;
    mBuckets = NewBuckets(n);
    Rechain();
  }

  // Calls callback(key, value, data) for every entry, chain by chain in bucket
  // order; false when a callback stopped the walk.
  bool ForEach(ForEachCallback callback, void* data) const {
    if (!mBuckets) return true;
    for (uint32_t b = 0; b < mBucketCount; ++b) {
      for (Entry* e = mBuckets[b]; e;) {
        Entry* next = e->chainNext;
        string key = e->key;  // the callback's copy holds its own reference
        if (!callback(key, e->value, data)) return false;
        e = next;
      }
    }
    return true;
  }

  uint32_t BucketCount() const { return mBucketCount; }
  uint32_t EntryCount() const { return mEntryCount; }
  // Whether the map hashes with the keyed hash (since a chain grew long).
  bool IsKeyed() const { return mKeyed; }

 private:
  friend class StringMapIterator<T>;

  struct Entry {
    Entry* chainNext;
    Entry* orderNext;
    Entry* orderPrev;  // makes removal constant-time instead of a walk of the order
    string key;
    T value;
  };

  void Init(uint32_t bucketCount) {
    if (bucketCount == 0) {
      ReportFailedAssertion(string_map_detail::kSource, string_map_detail::kRehashLine, "newSize > 0");
      bucketCount = string_map_detail::kDefaultBucketCount;
    }
    mBucketCount = bucketCount;
    mEntryCount = 0;
    mBuckets = nullptr;
    mFirst = mLast = nullptr;
    mIterators = nullptr;
  }

  static Entry** NewBuckets(uint32_t n) { return new Entry*[n](); }

  // Links every entry into the chain of its bucket, the buckets empty before.
  void Rechain() {
    for (Entry* e = mFirst; e; e = e->orderNext) {
      uint32_t bucket = HashKey(e->key);
      e->chainNext = mBuckets[bucket];
      mBuckets[bucket] = e;
    }
  }

  // Keys are looked up in the form of the stored keys, UTF-8; a key whose bytes
  // differ from that form is converted first.
  Entry* Find(const string& key) const {
    if (!mBuckets) return nullptr;
    return string_map_detail::IsInStoredForm(key) ? FindInStoredForm(key) : FindInStoredForm(key.GetUTF8String());
  }

  Entry* FindInStoredForm(const string& k) const {
    for (Entry* e = mBuckets[HashKey(k)]; e; e = e->chainNext)
      if (KeysEqual(e->key, k)) return e;
    return nullptr;
  }

  // The key as stored: its UTF-8 form. ASCII bytes are UTF-8 already and only
  // take the UTF-8 label.
  static string StoredKey(const string& k) {
    if (k.Encoding() == kEncodingASCII) return string(k.CString(), uint32_t(k.Length()), kEncodingUTF8);
    return k.GetUTF8String();
  }

  void AddInStoredForm(const string& k, const T& value) {
    if (!mBuckets) mBuckets = NewBuckets(mBucketCount);
    uint32_t bucket = HashKey(k);
    uint32_t chainLength = 0;
    for (Entry* e = mBuckets[bucket]; e; e = e->chainNext, ++chainLength) {
      if (KeysEqual(e->key, k)) {
        string_map_detail::chainEntriesPassed += chainLength + 1;
        e->value = value;
        return;
      }
    }
    string_map_detail::chainEntriesPassed += chainLength;
    Entry* e = new Entry{mBuckets[bucket], nullptr, mLast, StoredKey(k), value};
    mBuckets[bucket] = e;
    (mLast ? mLast->orderNext : mFirst) = e;
    mLast = e;
    ++mEntryCount;
    bool longChain = chainLength >= string_map_detail::kLongChain && !mKeyed;
    if (longChain) mKeyed = true;
    if (mEntryCount > mBucketCount * 3 / 4) {
      Rehash(mBucketCount * 2);
    } else if (longChain) {
      memset(mBuckets, 0, sizeof(Entry*) * mBucketCount);
      Rechain();
    }
  }

  void RemoveInStoredForm(const string& k) {
    for (Entry** link = &mBuckets[HashKey(k)]; *link; link = &(*link)->chainNext) {
      Entry* e = *link;
      if (!KeysEqual(e->key, k)) continue;
      *link = e->chainNext;
      for (StringMapIterator<T>* it = mIterators; it; it = it->mNextIterator) it->Forget(e);
      (e->orderPrev ? e->orderPrev->orderNext : mFirst) = e->orderNext;
      (e->orderNext ? e->orderNext->orderPrev : mLast) = e->orderPrev;
      delete e;
      --mEntryCount;
      return;
    }
  }

  void FreeEntries() {
    for (Entry* e = mFirst; e;) {
      Entry* next = e->orderNext;
      delete e;
      e = next;
    }
    mFirst = mLast = nullptr;
    mEntryCount = 0;
  }

  uint32_t mBucketCount;
  uint32_t mEntryCount;
  Entry** mBuckets;
  Entry* mFirst;
  Entry* mLast;
  StringMapIterator<T>* mIterators;
  bool mKeyed = false;
};

template <typename T>
StringMapIterator<T>* NewStringMapIterator(StringMap<T>* map);

// A cursor over a map in insertion order, registered with the map so that
// removals move it along. Made on the heap by NewStringMapIterator and deleted by
// its user, or by the map when the map goes first.
template <typename T>
class StringMapIterator {
 public:
  virtual ~StringMapIterator() {
    if (!mMap) {
      ReportFailedAssertion(string_map_detail::kSource, string_map_detail::kDeleteIteratorLine, "map");
      return;
    }
    for (StringMapIterator** link = &mMap->mIterators; *link; link = &(*link)->mNextIterator) {
      if (*link == this) {
        *link = mNextIterator;
        break;
      }
    }
  }
  StringMapIterator(const StringMapIterator&) = delete;
  StringMapIterator& operator=(const StringMapIterator&) = delete;

  // The first call moves to the first entry, each later one to the next; false
  // when there is none. Entries added meanwhile count: an iterator that has not
  // moved yet starts at the map's first entry as it is now.
  bool Next() {
    if (!mStarted) {
      mStarted = true;
      mCurrent = mBefore ? mBefore->orderNext : mMap ? mMap->mFirst : nullptr;
    } else if (mCurrent) {
      mCurrent = mCurrent->orderNext;
    }
    return mCurrent != nullptr;
  }

  // Next, then the value of the entry it reached.
  bool Next(T* value) {
    if (!Next()) return false;
    if (value) *value = mCurrent->value;
    return true;
  }

  // The current key; empty before the first Next and past the end.
  string Key() const { return OnEntry() ? mCurrent->key : string(); }

  bool Value(T& out) const {
    if (!OnEntry()) return false;
    out = mCurrent->value;
    return true;
  }

  // Removes the current entry; the following Next answers the entry after it.
  void RemoveCurrent() {
    if (!OnEntry() || !mMap) return;
    string key = mCurrent->key;
    mMap->Remove(key);  // which moves this iterator as every other one on the entry
  }

 private:
  friend class StringMap<T>;
  friend StringMapIterator* NewStringMapIterator<T>(StringMap<T>* map);

  explicit StringMapIterator(StringMap<T>* map)
      : mMap(map), mStarted(false), mCurrent(nullptr), mBefore(nullptr), mNextIterator(nullptr) {
    if (!map) return;
    mNextIterator = map->mIterators;
    map->mIterators = this;
  }

  bool OnEntry() const { return mStarted && mCurrent; }
  void MovePastEnd() {
    mStarted = true;
    mCurrent = nullptr;
  }
  // The entry leaves the map: an iterator on it, or waiting right after it,
  // waits after the entry before it instead (the map's start when none).
  void Forget(const typename StringMap<T>::Entry* e) {
    if (mStarted ? mCurrent != e : mBefore != e) return;
    mStarted = false;
    mBefore = e->orderPrev;
  }

  StringMap<T>* mMap;
  // Started: on mCurrent, or past the end when it is nil. Not started: the next
  // Next answers the entry after mBefore as it is then (the first when nil).
  bool mStarted;
  typename StringMap<T>::Entry* mCurrent;
  typename StringMap<T>::Entry* mBefore;
  StringMapIterator* mNextIterator;
};

// A new iterator over the map; a nil map is reported and gives an iterator that
// answers nothing.
template <typename T>
StringMapIterator<T>* NewStringMapIterator(StringMap<T>* map) {
  if (!map) ReportFailedAssertion(string_map_detail::kSource, string_map_detail::kNewIteratorLine, "p");
  return new StringMapIterator<T>(map);
}
