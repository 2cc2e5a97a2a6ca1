#include "windows/controls/MassPropertyBlock.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/support/ByteReader.h"

namespace {

constexpr const char* kSource = "../Common/runctl";
constexpr intptr_t kGenericSetter = 1;
// The internal letter of a Double property ("f8"): it reads a single, as
// letter f does, and hands it on widened, in the property's own type.
constexpr char kWidenedSingle = 'F';

uint32_t BigEndian16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t BigEndian24(const uint8_t* p) { return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; }
uint32_t BigEndian32(const uint8_t* p) {
  uint32_t v;
  memcpy(&v, p, sizeof v);
  return __builtin_bswap32(v);
}
uint64_t BigEndian64(const uint8_t* p) {
  uint64_t v;
  memcpy(&v, p, sizeof v);
  return __builtin_bswap64(v);
}

template <typename T>
void CallSetter(void* setter, void (*generic)(RuntimeObject*, int32_t, T) noexcept, RuntimeObject* o,
                int32_t parameter, T value) {
  if (reinterpret_cast<intptr_t>(setter) == kGenericSetter)
    generic(o, parameter, value);
  else
    reinterpret_cast<void (*)(RuntimeObject*, int32_t, T)>(setter)(o, parameter, value);
}

// Whether the key's type code is "f8", a Double's.
bool IsDoubleCode(const stringStorage* key) {
  const char* text = stringStorage::CString(key);
  while (*text && *text != '%') ++text;
  return *text && strncmp(text + 1, "f8%", 3) == 0;
}

__attribute__((noinline, cold)) void ReportReadOnly(const RuntimeProperty& entry) {
  std::string message = std::string("Assignment to read-only property ") + stringStorage::CString(entry.name);
  ReportFailedAssertion(kSource, 2030, "0", message.c_str());
}

__attribute__((noinline, cold)) bool ReportTruncated() {
  ReportFailedAssertion(kSource, 2160, "p + size <= end");
  return false;
}

// The letters other than i and b (see ApplyEntry). It reads from a copy of the
// reader and gives its new position back, so the block's own reader stays in
// registers.
__attribute__((noinline)) bool ApplyOtherEntry(ByteReader r, char letter, const RuntimeProperty& entry, RuntimeObject* o,
                                               size_t& position) {
  void* setter = entry.setter;
  const int32_t parameter = entry.parameter;
  const uint8_t* p = nullptr;
  switch (letter) {
    case 'c':
      if (!r.ReadSpan(3, p)) return ReportTruncated();
      CallSetter<int32_t>(setter, intSetter, o, parameter, int32_t(BigEndian24(p)));
      position = r.Position();
      return true;
    case 'f': {
      if (!r.ReadSpan(4, p)) return ReportTruncated();
      uint32_t bits = BigEndian32(p);
      float f;
      memcpy(&f, &bits, sizeof f);
      CallSetter<float>(setter, singleSetter, o, parameter, f);
      position = r.Position();
      return true;
    }
    case kWidenedSingle: {
      if (!r.ReadSpan(4, p)) return ReportTruncated();
      uint32_t bits = BigEndian32(p);
      float f;
      memcpy(&f, &bits, sizeof f);
      CallSetter<double>(setter, doubleSetter, o, parameter, double(f));
      position = r.Position();
      return true;
    }
    case 'd': {
      if (!r.ReadSpan(8, p)) return ReportTruncated();
      uint64_t bits = BigEndian64(p);
      double d;
      memcpy(&d, &bits, sizeof d);
      CallSetter<double>(setter, doubleSetter, o, parameter, d);
      position = r.Position();
      return true;
    }
    case 's': {
      const uint8_t* text = nullptr;
      if (!r.ReadSpan(4, p)) return ReportTruncated();
      const uint32_t n = BigEndian32(p);
      if (!r.ReadSpan(n, text)) return ReportTruncated();
      string value(reinterpret_cast<const char*>(text), n, kEncodingUTF8);
      CallSetter<stringStorage*>(setter, stringSetter, o, parameter, value.Storage());
      position = r.Position();
      return true;
    }
    default:
      ReportFailedAssertion(kSource, 2160, "0", "Illegal type in mass property input.");
      return false;
  }
}

// Reads one value of the letter and calls the setter with it; false (reported)
// when the value runs past the block or the letter is not one of the table's.
// Integers and Booleans, which most entries are, go first through plain
// branches: under the emulator a jump table's indirect jump costs about as much
// as the setter call the block stands for.
__attribute__((always_inline)) inline bool ApplyEntry(ByteReader& r, char letter, const RuntimeProperty& entry, RuntimeObject* o) {
  void* setter = entry.setter;
  const int32_t parameter = entry.parameter;
  const uint8_t* p = nullptr;
  if (letter == 'i') {
    if (!r.ReadSpan(4, p)) return ReportTruncated();
    CallSetter<int32_t>(setter, intSetter, o, parameter, int32_t(BigEndian32(p)));
    return true;
  }
  if (letter == 'b') {
    if (!r.ReadSpan(1, p)) return ReportTruncated();
    CallSetter<int32_t>(setter, boolSetter, o, parameter, p[0] ? 1 : 0);
    return true;
  }
  size_t position = 0;
  if (!ApplyOtherEntry(r, letter, entry, o, position)) return false;
  r.Seek(position);
  return true;
}

// The type letters of a class's property table, in table order, read from the
// keys once per class (classes live as long as the process, and compiled code
// fills their tables before it makes objects).
const char* LettersOf(const RuntimeClass* cls) {
  static const RuntimeClass* last = nullptr;
  static const std::string* lastLetters = nullptr;
  const size_t count = size_t(cls->propertyCount > 0 ? cls->propertyCount : 0);
  if (cls == last && lastLetters->size() == count) return lastLetters->data();
  static std::unordered_map<const RuntimeClass*, std::string> cache;
  auto it = cache.find(cls);
  // A table that grew since it was read is read again, so every index below
  // the count has its letter.
  if (it == cache.end() || it->second.size() != count) {
    std::string letters(count, '\0');
    for (size_t i = 0; i < count; ++i) {
      letters[i] = MassPropertyLetter(cls->properties[i].name);
      if (letters[i] == 'f' && IsDoubleCode(cls->properties[i].name)) letters[i] = kWidenedSingle;
    }
    it = cache.insert_or_assign(cls, std::move(letters)).first;
  }
  last = cls;
  lastLetters = &it->second;
  return lastLetters->data();
}

}  // namespace

char MassPropertyLetter(const stringStorage* key) {
  const char* text = stringStorage::CString(key);
  while (*text && *text != '%') ++text;
  return *text && text[1] != '%' ? text[1] : 0;
}

__attribute__((noinline)) void ApplyMassPropertyBlock(RuntimeObject* o, const uint8_t* block, size_t length) {
  if (!o || !o->classPtr || !block) return;
  const RuntimeClass* cls = o->classPtr;
  const char* letters = LettersOf(cls);
  // The letters cover the table as it was when they were read; an index past
  // them is checked against the table again (a setter may have grown it).
  uint32_t count = uint32_t(cls->propertyCount > 0 ? cls->propertyCount : 0);
  ByteReader r(block, length);
  while (!r.AtEnd()) {
    const uint8_t* p = nullptr;
    if (!r.ReadSpan(2, p)) {
      ReportTruncated();
      return;
    }
    const uint32_t index = BigEndian16(p);
    if (__builtin_expect(index >= count, 0)) {
      if (cls->propertyCount <= 0 || index >= uint32_t(cls->propertyCount)) {
        ReportFailedAssertion(kSource, 2027, "destIndex < propTableCount");
        return;
      }
      letters = LettersOf(cls);
      count = uint32_t(cls->propertyCount);
    }
    const RuntimeProperty& entry = cls->properties[index];
    if (__builtin_expect(!entry.setter, 0)) {
      ReportReadOnly(entry);
      return;
    }
    if (!ApplyEntry(r, letters[index], entry, o)) return;
  }
}

extern "C" void RuntimeMassPropertySetter(RuntimeObject* object, stringStorage* block) {
  if (!object || !block) return;
  ApplyMassPropertyBlock(object, reinterpret_cast<const uint8_t*>(stringStorage::CString(block)),
                         size_t(stringStorage::Length(block)));
}
