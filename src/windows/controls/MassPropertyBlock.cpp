#include "windows/controls/MassPropertyBlock.h"

#include <cstring>
#include <string>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/support/ByteReader.h"

namespace {

constexpr const char* kSource = "../Common/runctl";
constexpr intptr_t kGenericSetter = 1;

// The next n bytes (n <= 8) as a big-endian unsigned value; false when the
// block ends first.
bool TakeBigEndian(ByteReader& r, size_t n, uint64_t* value) {
  const uint8_t* p = nullptr;
  if (!r.ReadSpan(n, p)) return false;
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
  *value = v;
  return true;
}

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
bool ApplyEntry(ByteReader& r, char letter, const RuntimeProperty& entry, RuntimeObject* o) {
  static const char kLetters[] = "bcdfis";
  static const size_t kSizes[] = {1, 3, 8, 4, 4, 4};  // for s: the length word
  const char* at = letter ? strchr(kLetters, letter) : nullptr;
  if (!at) {
    ReportFailedAssertion(kSource, 2160, "0", "Illegal type in mass property input.");
    return false;
  }
  uint64_t v = 0;
  const uint8_t* text = nullptr;
  if (!TakeBigEndian(r, kSizes[at - kLetters], &v) || (letter == 's' && !r.ReadSpan(size_t(v), text))) {
    ReportTruncated();
    return false;
  }
  void* setter = entry.setter;
  int32_t parameter = entry.parameter;
  switch (letter) {
    case 'b':
      CallSetter<int32_t>(Generic(setter, boolSetter), o, parameter, v ? 1 : 0);
      break;
    case 'c':
    case 'i':
      CallSetter<int32_t>(Generic(setter, intSetter), o, parameter, int32_t(uint32_t(v)));
      break;
    case 'd': {
      double d;
      memcpy(&d, &v, sizeof d);
      CallSetter<double>(Generic(setter, doubleSetter), o, parameter, d);
      break;
    }
    case 'f': {
      uint32_t bits = uint32_t(v);
      float f;
      memcpy(&f, &bits, sizeof f);
      CallSetter<float>(Generic(setter, singleSetter), o, parameter, f);
      break;
    }
    case 's': {
      string value(reinterpret_cast<const char*>(text), uint32_t(v), kEncodingUTF8);
      CallSetter<stringStorage*>(Generic(setter, stringSetter), o, parameter, value.Storage());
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
  ByteReader r(block, length);
  while (!r.AtEnd()) {
    uint64_t index = 0;
    if (!TakeBigEndian(r, 2, &index)) {
      ReportTruncated();
      return;
    }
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
