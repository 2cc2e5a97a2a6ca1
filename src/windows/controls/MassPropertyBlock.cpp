#include "windows/controls/MassPropertyBlock.h"

#include <cstring>
#include <string>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/objects/GenericAccessors.h"

namespace {

constexpr const char* kSource = "../Common/runctl";
constexpr intptr_t kGenericSetter = 1;

// A bounds-checked cursor over the block's bytes.
class BlockReader {
 public:
  BlockReader(const uint8_t* p, size_t length) : mNext(p), mEnd(p + length) {}
  bool AtEnd() const { return mNext >= mEnd; }
  bool Has(size_t n) const { return size_t(mEnd - mNext) >= n; }
  // Big-endian unsigned value of n bytes (n <= 8); the caller checked Has(n).
  uint64_t Take(size_t n) {
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v = (v << 8) | *mNext++;
    return v;
  }
  const uint8_t* TakeBytes(size_t n) {
    const uint8_t* p = mNext;
    mNext += n;
    return p;
  }

 private:
  const uint8_t* mNext;
  const uint8_t* mEnd;
};

template <typename T>
void CallSetter(void* setter, RuntimeObject* o, int32_t parameter, T value) {
  reinterpret_cast<void (*)(RuntimeObject*, int32_t, T)>(setter)(o, parameter, value);
}

template <typename T>
void* Generic(void* setter, void (*generic)(RuntimeObject*, int32_t, T) noexcept) {
  return reinterpret_cast<intptr_t>(setter) == kGenericSetter ? reinterpret_cast<void*>(generic) : setter;
}

void ReportTruncated() { ReportFailedAssertion(kSource, 2160, "p + size <= end"); }

// Reads one value of the letter and calls the setter with it; false (reported)
// when the value runs past the block or the letter is not one of the table's.
bool ApplyEntry(BlockReader& r, char letter, const RuntimeProperty& entry, RuntimeObject* o) {
  static const size_t kSizes[] = {1, 3, 8, 4, 4, 4};  // b c d f i s (the length word)
  const char* letters = "bcdfis";
  const char* at = letter ? strchr(letters, letter) : nullptr;
  if (!at) {
    ReportFailedAssertion(kSource, 2160, "0", "Illegal type in mass property input.");
    return false;
  }
  if (!r.Has(kSizes[at - letters])) {
    ReportTruncated();
    return false;
  }
  void* setter = entry.setter;
  int32_t parameter = entry.parameter;
  switch (letter) {
    case 'b':
      CallSetter<int32_t>(Generic(setter, boolSetter), o, parameter, r.Take(1) ? 1 : 0);
      break;
    case 'c':
    case 'i':
      CallSetter<int32_t>(Generic(setter, intSetter), o, parameter, int32_t(uint32_t(r.Take(letter == 'c' ? 3 : 4))));
      break;
    case 'd': {
      uint64_t bits = r.Take(8);
      double d;
      memcpy(&d, &bits, sizeof d);
      CallSetter<double>(Generic(setter, doubleSetter), o, parameter, d);
      break;
    }
    case 'f': {
      uint32_t bits = uint32_t(r.Take(4));
      float f;
      memcpy(&f, &bits, sizeof f);
      CallSetter<float>(Generic(setter, singleSetter), o, parameter, f);
      break;
    }
    case 's': {
      uint32_t n = uint32_t(r.Take(4));
      if (!r.Has(n)) {
        ReportTruncated();
        return false;
      }
      string text(reinterpret_cast<const char*>(r.TakeBytes(n)), n, kEncodingUTF8);
      CallSetter<stringStorage*>(Generic(setter, stringSetter), o, parameter, text.Storage());
      break;
    }
  }
  return true;
}

}  // namespace

char MassPropertyLetter(const stringStorage* key) {
  const char* text = stringStorage::CString(key);
  const char* percent = strchr(text, '%');
  return percent && percent[1] != '%' ? percent[1] : 0;
}

__attribute__((noinline)) void ApplyMassPropertyBlock(RuntimeObject* o, const uint8_t* block, size_t length) {
  if (!o || !o->classPtr || !block) return;
  const RuntimeClass* cls = o->classPtr;
  BlockReader r(block, length);
  while (!r.AtEnd()) {
    if (!r.Has(2)) {
      ReportTruncated();
      return;
    }
    uint32_t index = uint32_t(r.Take(2));
    if (int64_t(index) >= cls->propertyCount) {
      ReportFailedAssertion(kSource, 2027, "destIndex < propTableCount");
      return;
    }
    const RuntimeProperty& entry = cls->properties[index];
    if (!entry.setter) {
      std::string message = std::string("Assignment to read-only property ") + stringStorage::CString(entry.name);
      ReportFailedAssertion(kSource, 2030, "0", message.c_str());
      return;
    }
    if (!ApplyEntry(r, MassPropertyLetter(entry.name), entry, o)) return;
  }
}

extern "C" void RuntimeMassPropertySetter(RuntimeObject* object, stringStorage* block) {
  if (!object || !block) return;
  ApplyMassPropertyBlock(object, reinterpret_cast<const uint8_t*>(stringStorage::CString(block)),
                         size_t(stringStorage::Length(block)));
}
