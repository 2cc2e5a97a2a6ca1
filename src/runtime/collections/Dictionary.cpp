// The Dictionary's table: find, assign, remove, clear and rehash.
//
// A release can run application code (destructors) that calls back into the
// same dictionary. So no reference is released and no key is hashed or compared
// while the table is being changed: every structural change runs with the busy
// mark set and touches only the table, and the references it drops are released
// after the mark is cleared. A change nested in a release therefore always finds
// the table consistent, and iteration by position stays valid between calls.
//
// The chain of a key is chosen by a keyed hash, not by the language's Hash,
// whose value programs may see and rely on: strings hash h x 31 + c, and keys
// made to share that value would all share one chain. A text key is spread by
// the readings "=" compares texts by, so that keys "=" calls equal meet: its
// case-blind reading (the upper case of each character, in UTF-8: TextKeys.h)
// chooses its chain, as "=" reads texts of known encodings, and its bytes folded
// as "=" folds them choose its byte chain, as "=" reads text of the unknown
// encoding against any other. The byte chains are three sets: those of the
// keys of the unknown encoding, which have no reading, those of text labelled
// ASCII with bytes from 0x80 up, which "=" reads two ways (as its partner's
// encoding reads those bytes, and as bytes folded against text of its own
// label), and those of the others. A key of a known encoding is looked for on
// its chain and on the unknown ones' byte chain, and, when it has a byte from
// 0x80 up in an encoding that writes ASCII as such, on the two-way one's; a
// two-way key and a key of the unknown encoding on every byte chain, the
// latter also on the chain of its bytes, where seven-bit text that reads as
// ASCII (whose reading is its bytes folded) is and which is its only chain. So
// keys of known encodings that only their bytes folded alike would share
// (Shift-JIS "ア" and "ヂ") never walk one chain together, and a byte chain no
// entry is on is not looked at. A number (Integer, Long, Single, Double,
// Currency, signed or not, and a colour as the Integer of its bits) is spread
// by its value in one form for every kind, as "=" compares them: a whole
// number by its integer, any other by its Double; so Integer -5, Long -5, Double -5.0 and Currency -5 meet. Every other
// key mixes its Hash with the high word of its value when the value takes
// eight bytes (Date): Hash folds the two words of such a value into one, so
// that values made to share it would share one chain too, and the high word
// tells them apart.
// An entry matches a key when the key's hash on the chain walked and the keys
// agree, and, for keys other than text, their hash too (a number's from its
// value).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/collections/Dictionary.h"
#include "runtime/dates/DateObject.h"
#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/support/KeyedHash.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/strings/UStr.h"
#include "runtime/text/TextKeys.h"
#include "runtime/variants/ValueBox.h"
#include "runtime/variants/Variant.h"

namespace {

constexpr const char* kSource = "../Common/Dictionary";
// The largest prime below each power of two from 2^6. Growth goes on past 65521
// bins and the order vector grows by a quarter of the bin count, so that a large
// dictionary keeps short chains and appends in amortized constant time.
constexpr uint32_t kBinCounts[] = {61,       127,      251,       509,       1021,      2039,       4093,
                                   8191,     16381,    32749,     65521,     131071,    262139,     524287,
                                   1048573,  2097143,  4194301,   8388593,   16777213,  33554393,   67108859,
                                   134217689, 268435399, 536870909, 1073741789};
constexpr uint32_t kInitialBins = 61;

DictionaryObject* AsDictionary(RuntimeObject* d) { return reinterpret_cast<DictionaryObject*>(d); }

// Keys are equal when they compare equal with a common type; keys without one
// are different (no exception), so a collision never matches an unrelated key.
bool KeysEqual(RuntimeObject* a, RuntimeObject* b) {
  if (!a || !b) return a == b;
  if (VariantCommonType(a, b) < 0) return false;
  return VariantEqual(a, b) != 0;
}

void Initialize(DictionaryObject* d) {
  d->mBinsFixed = 0;
  d->mBinCount = kInitialBins;
  d->mByteChains = 0;
  d->mBins = new DictionaryNode*[kInitialBins]();
  d->mOrder.mChunk = kInitialBins / 4;
  d->mBusy = 0;
}

void FreeNode(DictionaryNode* node) {
  RuntimeUnlockObject(node->key);
  RuntimeUnlockObject(node->value);
  delete node;
}

// The high word of a Date's seconds, 0 for any other key that is no number.
uint32_t HighWordOf(RuntimeObject* key, int32_t type) {
  if (type != kVarDate) return 0;
  uint64_t bits = 0;
  double seconds = dateTotalSecondsGetter(key, 0);
  memcpy(&bits, &seconds, sizeof bits);
  return uint32_t(bits >> 32);
}

// A number's value in the one form of every kind: a whole number below 2^63
// in magnitude as its Int64 (form 0), a whole number from 2^63 to 2^64 as its
// UInt64 (form 1), any other as the bits of its Double (form 2). False for a
// key that is no number.
bool NumericKeyValue(RuntimeObject* key, int32_t type, uint64_t* bits, uint32_t* form) {
  double real = 0;
  *form = 0;
  switch (type) {
    case kVarColor:
      // As "=" reads it: the Integer of its bits.
      *bits = uint64_t(int64_t(int32_t(VariantToColor(key))));
      return true;
    case kVarInteger:
      *bits = IsUnsignedVariant(key) ? uint64_t(VariantToUInt32(key)) : uint64_t(int64_t(VariantToInt32(key)));
      return true;
    case kVarLong:
      if (IsUInt64Variant(key)) {
        *bits = VariantToUInt64(key);
        *form = *bits >> 63 ? 1 : 0;
      } else {
        *bits = uint64_t(VariantToInt64(key));
      }
      return true;
    case kVarCurrency: {
      const Currency amount = VariantToCurrency(key);
      if (amount % 10000 == 0) {
        *bits = uint64_t(amount / 10000);
        return true;
      }
      real = RuntimeCvtCurrencyToReal64(amount);
      break;
    }
    case kVarSingle:
    case kVarDouble: real = VariantToDouble(key); break;
    default: return false;
  }
  constexpr double kTwo63 = 9223372036854775808.0;
  if (real == std::floor(real) && real >= -kTwo63 && real < 2 * kTwo63) {
    *form = real >= kTwo63 ? 1 : 0;
    *bits = real >= kTwo63 ? uint64_t(real) : uint64_t(int64_t(real));
    return true;
  }
  *form = 2;
  memcpy(bits, &real, sizeof real);
  return true;
}

// The chains an entry is on, and those a key is looked for on: its chain, the
// byte chain of the keys of the unknown encoding, the byte chain of the others,
// and the byte chain of the texts "=" reads two ways (TwoWayText).
enum : uint8_t { kOnChain = 1, kOnUnknownByteChain = 2, kOnKnownByteChain = 4, kOnTwoWayByteChain = 8 };
constexpr uint8_t kByteChains[] = {kOnUnknownByteChain, kOnKnownByteChain, kOnTwoWayByteChain};
constexpr uint8_t kAnyByteChain = kOnUnknownByteChain | kOnKnownByteChain | kOnTwoWayByteChain;

// A key's hashes: the language's Hash, the bin hash and, for text, the byte
// hash; the chains it is on, and the chains it is looked for on.
struct KeyHashes {
  uint32_t hash, bin, byteBin;
  uint8_t chains, sought;
  bool text;
};

// The keyed hash of the bytes as the case-blind comparison of byte runs folds
// them (ustrcmpi); ASCII text, the common case, without a call per byte.
uint32_t ByteHashOf(const unsigned char* bytes, uint32_t length) {
  uint32_t i = 0;
  while (i < length && bytes[i] < 0x80) ++i;
  if (i == length) return KeyedHashCaseBlindAscii(bytes, length);
  std::string folded(reinterpret_cast<const char*>(bytes), length);
  for (char& c : folded) c = char(FoldOrderByte(uint8_t(c)));
  return KeyedHashOfBytes(reinterpret_cast<const unsigned char*>(folded.data()), length);
}

bool HasHighByte(const string& text) { return !IsSevenBit(text.CString(), text.Length()); }

// Text labelled ASCII with bytes from 0x80 up, which ASCII does not have: "="
// reads those bytes as the encoding of the text it is compared with reads
// them (as UTF-8 against UTF-8 text, as Latin-1 against Latin-1 text), and as
// bytes folded against text of its own label. Its chain is that of its UTF-8
// reading; it is on the two-way byte chain by its bytes folded too, where
// texts of its label and of the encodings that read it as their own look.
bool TwoWayText(const string& text) { return text.Encoding() == kEncodingASCII && HasHighByte(text); }

// Text that "=" compares with two-way text in its own encoding: of an encoding
// that writes ASCII as such, other than UTF-8, with a byte from 0x80 up (a
// seven-bit text reads as ASCII, which a byte from 0x80 up never matches).
bool ReadsTwoWayTextAsItsOwn(const string& text) {
  const uint32_t encoding = text.Encoding();
  return encoding != kEncodingUTF8 && encoding != kEncodingASCII && encoding != kEncodingUnknown &&
         IsASCIICompatible(encoding) && HasHighByte(text);
}

KeyHashes HashesOf(RuntimeObject* key) {
  int32_t type = VarType(key);
  uint64_t value = 0;
  uint32_t form = 0;
  if (NumericKeyValue(key, type, &value, &form)) {
    const uint32_t hash = uint32_t(value) ^ (form * 0x9E3779B9u);
    return {hash, KeyedHashOfWords(hash, uint32_t(value >> 32)), 0, kOnChain, kOnChain, false};
  }
  uint32_t hash = uint32_t(VariantHash(key));
  if (type != kVarString) return {hash, KeyedHashOfWords(hash, HighWordOf(key, type)), 0, kOnChain, kOnChain, false};
  const string text(BoxedValue<stringStorage*>(key));
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.CString());
  const uint32_t length = uint32_t(text.Length());
  const uint32_t byteBin = ByteHashOf(bytes, length);
  const uint32_t encoding = text.Encoding();
  // Seven-bit text that reads as ASCII reads as its bytes folded: its chain
  // is the one of its bytes, where a key of the unknown encoding looks too.
  if (encoding != kEncodingUnknown && SevenBitTextIsASCII(encoding) && IsSevenBit(text.CString(), text.Length()))
    return {hash, byteBin, byteBin, kOnChain, kOnChain | kOnUnknownByteChain, true};
  std::string reading;
  if (!CaseBlindTextReading(text, &reading))
    return {hash, byteBin, byteBin, kOnUnknownByteChain, kOnChain | kAnyByteChain, true};
  const auto* read = reinterpret_cast<const unsigned char*>(reading.data());
  const uint32_t bin = KeyedHashOfBytes(read, uint32_t(reading.size()));
  // Two-way text looks on every chain where a text "=" may call equal to it
  // is: the texts of other encodings with high bytes are on the byte chain
  // of the known encodings.
  if (TwoWayText(text)) return {hash, bin, byteBin, kOnChain | kOnTwoWayByteChain, kOnChain | kAnyByteChain, true};
  const uint8_t twoWay = ReadsTwoWayTextAsItsOwn(text) ? kOnTwoWayByteChain : 0;
  return {hash, bin, byteBin, kOnChain | kOnKnownByteChain, uint8_t(kOnChain | kOnUnknownByteChain | twoWay), true};
}

uint64_t gEntriesCompared = 0;

// The head of the byte chain of one set (one of kByteChains): the sets follow
// the chains in their order.
DictionaryNode** ByteChain(DictionaryNode** bins, uint32_t n, uint8_t chain, uint32_t byteBin) {
  size_t set = 1;
  while (kByteChains[set - 1] != chain) ++set;
  return &bins[set * n + byteBin % n];
}

DictionaryNode* Find(DictionaryObject* d, RuntimeObject* key, const KeyHashes& h) {
  if (!d->mBins) return nullptr;
  if (h.sought & kOnChain) {
    for (DictionaryNode* node = d->mBins[h.bin % d->mBinCount]; node; node = node->next) {
      ++gEntriesCompared;
      if (node->text == h.text && node->bin == h.bin && (h.text || node->hash == h.hash) && KeysEqual(key, node->key))
        return node;
    }
  }
  for (uint8_t chain : kByteChains) {
    if (!(h.sought & chain & d->mByteChains)) continue;
    for (DictionaryNode* node = *ByteChain(d->mBins, d->mBinCount, chain, h.byteBin); node; node = node->nextByBytes) {
      ++gEntriesCompared;
      if (node->byteBin == h.byteBin && KeysEqual(key, node->key)) return node;
    }
  }
  return nullptr;
}

// Puts the node at the head of its chains among the n of `bins`.
void Link(DictionaryNode** bins, uint32_t n, DictionaryNode* node) {
  if (node->chains & kOnChain) {
    DictionaryNode*& head = bins[node->bin % n];
    node->next = head;
    head = node;
  }
  for (uint8_t chain : kByteChains) {
    if (!(node->chains & chain)) continue;
    DictionaryNode** head = ByteChain(bins, n, chain, node->byteBin);
    node->nextByBytes = *head;
    *head = node;
  }
}

// Takes the node off one of its chains; false when it is not there.
bool Unchain(DictionaryNode** link, DictionaryNode* node, DictionaryNode* DictionaryNode::*next) {
  while (*link && *link != node) link = &((*link)->*next);
  if (!*link) return false;
  *link = node->*next;
  return true;
}

bool EnterBusy(DictionaryObject* d, int line) {
  if (d->mBusy) {
    ReportFailedAssertion(kSource, line, "!mBusy");
    return false;
  }
  d->mBusy = 1;
  return true;
}

uint32_t ChooseBinCount(uint32_t count) {
  uint32_t wanted = count * 4 / 3;
  for (uint32_t n : kBinCounts) {
    if (n >= wanted) return n;
  }
  return kBinCounts[sizeof kBinCounts / sizeof kBinCounts[0] - 1];
}

// The chain heads of n bins: the chains, then the byte chains once some entry is on one.
uint64_t HeadsOf(const DictionaryObject* d, uint32_t n) {
  return (d->mByteChains ? 1 + sizeof kByteChains : 1) * uint64_t(n);
}

// Spreads the entries over n bins (requested, or as many as they take); with
// widen, over as many as now, with the byte chains added. False, with nothing
// changed, when the chain heads cannot be had: more than the process can
// address, or more than the allocator gives.
bool Rehash(DictionaryObject* d, int32_t requested, bool widen = false) {
  uint32_t n = widen ? d->mBinCount : requested > 0 ? uint32_t(requested) : ChooseBinCount(d->mOrder.size());
  if (n == d->mBinCount && !widen) return true;
  const uint64_t heads = HeadsOf(d, n);
  if (heads > SIZE_MAX / sizeof(DictionaryNode*)) return false;
  DictionaryNode** bins = new (std::nothrow) DictionaryNode*[size_t(heads)]();
  if (!bins) return false;
  if (!EnterBusy(d, 0)) {
    delete[] bins;
    return false;
  }
  delete[] d->mBins;
  d->mBins = bins;
  d->mBinCount = n;
  for (uint32_t i = 0; i < d->mOrder.size(); ++i) Link(bins, n, d->mOrder.mItems[i]);
  d->mOrder.mChunk = n / 4;
  d->mBusy = 0;
  return true;
}

// Takes the node off its chain and out of mOrder (the last entry fills its slot).
bool Unlink(DictionaryObject* d, DictionaryNode* node) {
  if (!EnterBusy(d, 0)) return false;
  const uint32_t n = d->mBinCount;
  const uint8_t byteChain = node->chains & kAnyByteChain;
  if (((node->chains & kOnChain) && !Unchain(&d->mBins[node->bin % n], node, &DictionaryNode::next)) ||
      (byteChain && !Unchain(ByteChain(d->mBins, n, byteChain, node->byteBin), node, &DictionaryNode::nextByBytes))) {
    d->mBusy = 0;
    ReportFailedAssertion(kSource, 547, "ok");
    return false;
  }
  int32_t last = int32_t(d->mOrder.size()) - 1;
  int32_t i = node->index;
  if (i < 0 || i > last) {
    d->mBusy = 0;
    ReportFailedAssertion(kSource, 300, "index >= 0 and index <= lastIndex");
    return false;
  }
  if (i < last) {
    DictionaryNode* moved = d->mOrder.mItems[last];
    d->mOrder.mItems[i] = moved;
    moved->index = i;
  }
  d->mOrder.pop_back();
  d->mBusy = 0;
  return true;
}

// Detaches every entry, leaving an empty table; answers the entries to free.
DictionaryNode* DetachAll(DictionaryObject* d) {
  DictionaryNode* detached = nullptr;
  for (uint32_t i = 0; i < d->mOrder.size(); ++i) {
    DictionaryNode* node = d->mOrder.mItems[i];
    node->next = detached;
    detached = node;
  }
  delete[] d->mBins;
  d->mBins = nullptr;
  d->mBinCount = 0;
  d->mOrder.resize(0);
  return detached;
}

void FreeDetached(DictionaryNode* node) {
  while (node) {
    DictionaryNode* next = node->next;
    FreeNode(node);
    node = next;
  }
}

RuntimeObject* Retained(RuntimeObject* object) {
  RuntimeLockObject(object);
  return object;
}

RuntimeObject* EntryAt(DictionaryObject* d, int32_t index, bool wantKey) {
  if (uint32_t(index) >= d->mOrder.size()) {
    RaiseOutOfBoundsException();
    return nullptr;
  }
  DictionaryNode* node = d->mOrder.mItems[index];
  return Retained(wantKey ? node->key : node->value);
}

RuntimeArray* EntriesArray(DictionaryObject* d, bool wantKeys) {
  int32_t count = int32_t(d->mOrder.size());
  RuntimeArray* array = CreateArray(1, kArrayObject, count - 1);
  if (!array) return nullptr;
  RuntimeObject** slots = static_cast<RuntimeObject**>(array->storage);
  for (int32_t i = 0; slots && i < count; ++i) {
    DictionaryNode* node = d->mOrder.mItems[i];
    slots[i] = Retained(wantKeys ? node->key : node->value);
  }
  return array;
}

}  // namespace

uint64_t DictionaryEntriesCompared() { return gEntriesCompared; }

extern "C" {

void dictionaryConstructor(RuntimeObject* object) {
  DictionaryObject* d = AsDictionary(object);
  new (&d->mOrder) SimpleVector<DictionaryNode*>(kInitialBins / 4);
  Initialize(d);
}

void dictionaryDestructor(RuntimeObject* object) {
  DictionaryObject* d = AsDictionary(object);
  DictionaryNode* detached = DetachAll(d);
  d->mOrder.~SimpleVector<DictionaryNode*>();
  FreeDetached(detached);
}

int32_t dictionaryCount(RuntimeObject* d) { return int32_t(AsDictionary(d)->mOrder.size()); }
int32_t dictionaryGetBins(RuntimeObject* d) { return int32_t(AsDictionary(d)->mBinCount); }

void dictionarySetBins(RuntimeObject* object, int32_t, int32_t n) {
  DictionaryObject* d = AsDictionary(object);
  if (!Rehash(d, n)) {
    RaiseNewException(GetOutOfMemoryExceptionDefinition());
    return;
  }
  d->mBinsFixed = n > 0;
}

int32_t dictionaryHasKey(RuntimeObject* d, RuntimeObject* key) {
  return Find(AsDictionary(d), key, HashesOf(key)) != nullptr;
}

RuntimeObject* dictionaryValueGetter(RuntimeObject* d, RuntimeObject* key) {
  DictionaryNode* node = Find(AsDictionary(d), key, HashesOf(key));
  if (!node) {
    RaiseNewException(GetKeyNotFoundExceptionDefinition());
    return nullptr;
  }
  return Retained(node->value);
}

RuntimeObject* DictionaryLookup(RuntimeObject* d, RuntimeObject* key, RuntimeObject* defaultValue) {
  DictionaryNode* node = Find(AsDictionary(d), key, HashesOf(key));
  return Retained(node ? node->value : defaultValue);
}

void dictionaryValueSetter(RuntimeObject* object, RuntimeObject* key, RuntimeObject* value) {
  DictionaryObject* d = AsDictionary(object);
  KeyHashes h = HashesOf(key);
  RuntimeLockObject(value);
  if (DictionaryNode* node = Find(d, key, h)) {
    RuntimeObject* old = node->value;
    node->value = value;  // the entry keeps its first key and its position
    RuntimeUnlockObject(old);
    return;
  }
  // The first entry on a byte chain brings the byte chains in.
  const uint8_t byteChains = h.chains & kAnyByteChain;
  if (byteChains && !d->mByteChains) {
    d->mByteChains = byteChains;
    if (!Rehash(d, 0, true)) {
      d->mByteChains = 0;
      RuntimeUnlockObject(value);
      RaiseNewException(GetOutOfMemoryExceptionDefinition());
      return;
    }
  }
  d->mByteChains |= byteChains;
  if (!EnterBusy(d, 0)) {
    RuntimeUnlockObject(value);
    return;
  }
  DictionaryNode* node = new DictionaryNode{
      Retained(key), value, h.hash, int32_t(d->mOrder.size()), nullptr, h.bin, h.byteBin, nullptr, h.chains, h.text};
  Link(d->mBins, d->mBinCount, node);
  d->mOrder.Append(node);
  d->mBusy = 0;
  if (!d->mBinsFixed && d->mOrder.size() > d->mBinCount * 3 / 4) Rehash(d, 0);
}

void dictionaryRemove(RuntimeObject* object, RuntimeObject* key) {
  DictionaryObject* d = AsDictionary(object);
  DictionaryNode* node = Find(d, key, HashesOf(key));
  if (!node) {
    RaiseNewException(GetKeyNotFoundExceptionDefinition());
    return;
  }
  if (Unlink(d, node)) FreeNode(node);
}

void dictionaryRemoveAll(RuntimeObject* object) {
  DictionaryObject* d = AsDictionary(object);
  if (!EnterBusy(d, 0)) return;
  DictionaryNode* detached = DetachAll(d);
  Initialize(d);
  FreeDetached(detached);
}

RuntimeObject* dictionaryKey(RuntimeObject* d, int32_t index) { return EntryAt(AsDictionary(d), index, true); }
RuntimeObject* dictionaryValueByIndex(RuntimeObject* d, int32_t index) {
  return EntryAt(AsDictionary(d), index, false);
}

RuntimeArray* dictionaryKeys(RuntimeObject* d) { return EntriesArray(AsDictionary(d), true); }
RuntimeArray* dictionaryValues(RuntimeObject* d) { return EntriesArray(AsDictionary(d), false); }
}
