// The Dictionary class: variant keys to variant values in a chained hash over a
// prime number of bins, with positional access in insertion order.
#pragma once

#include <cstdint>

#include "runtime/arrays/RuntimeArray.h"
#include "runtime/objects/RuntimeObject.h"
#include "runtime/support/SimpleVector.h"

class ObjectDefinition;

struct DictionaryNode {
  RuntimeObject* key;    // one reference
  RuntimeObject* value;  // one reference
  uint32_t hash;         // VariantHash of the key
  int32_t index;         // position in mOrder
  DictionaryNode* next;  // next entry of the same chain
  uint32_t bin;          // the keyed hash that chooses the chain (Dictionary.cpp)
  // A text key is on a byte chain too, by the keyed hash of its bytes folded
  // as "=" folds the bytes of texts it compares by their bytes.
  uint32_t byteBin;
  DictionaryNode* nextByBytes;
  uint8_t chains;  // the chains it is on (Dictionary.cpp)
  bool text;
};

// Invariants: every entry is on each chain its `chains` names, at its hash for
// that chain modulo mBinCount, and in the slot of mOrder at its index; Count is
// the count of mOrder. mBins holds the mBinCount chains, then, once some entry
// has been on a byte chain (mByteChains), the byte chains of the keys of the
// unknown encoding, those of the other text keys and those of the text keys
// "=" reads two ways.
struct DictionaryObject {
  RuntimeObject header;
  uint8_t mBinsFixed;
  SimpleVector<DictionaryNode*> mOrder;
  uint32_t mBinCount;
  DictionaryNode** mBins;
  uint8_t mBusy;  // set while a structural change is under way
  uint8_t mByteChains;  // the byte chains some entry has been on since the last Clear (Dictionary.cpp)
};

#if defined(__i386__)
static_assert(sizeof(DictionaryObject) == 56, "a Dictionary instance is 56 bytes");
#endif

ObjectDefinition* GetDictionaryDefinition();

// The entries every Dictionary has looked at in finding keys, for the tests
// that hold the cost of a key flat with it.
uint64_t DictionaryEntriesCompared();

extern "C" {
void dictionaryConstructor(RuntimeObject* d);
void dictionaryDestructor(RuntimeObject* d);
int32_t dictionaryCount(RuntimeObject* d);
int32_t dictionaryGetBins(RuntimeObject* d);
void dictionarySetBins(RuntimeObject* d, int32_t parameter, int32_t n);
int32_t dictionaryHasKey(RuntimeObject* d, RuntimeObject* key);
RuntimeObject* dictionaryValueGetter(RuntimeObject* d, RuntimeObject* key);
void dictionaryValueSetter(RuntimeObject* d, RuntimeObject* key, RuntimeObject* value);
RuntimeObject* DictionaryLookup(RuntimeObject* d, RuntimeObject* key, RuntimeObject* defaultValue);
void dictionaryRemove(RuntimeObject* d, RuntimeObject* key);
void dictionaryRemoveAll(RuntimeObject* d);
RuntimeObject* dictionaryKey(RuntimeObject* d, int32_t index);
RuntimeObject* dictionaryValueByIndex(RuntimeObject* d, int32_t index);
RuntimeArray* dictionaryKeys(RuntimeObject* d);
RuntimeArray* dictionaryValues(RuntimeObject* d);
RuntimeClass* RuntimeLookupDictionaryClass();
}
