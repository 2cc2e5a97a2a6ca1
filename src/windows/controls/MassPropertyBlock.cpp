#include "windows/controls/MassPropertyBlock.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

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

float SingleOf(const uint8_t* p) {
  uint32_t bits = BigEndian32(p);
  float f;
  memcpy(&f, &bits, sizeof f);
  return f;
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

__attribute__((noinline, cold)) void ReportTruncated() { ReportFailedAssertion(kSource, 2160, "p + size <= end"); }

// One entry read from a block: the table index, the letter it was read with
// and the value, ready to be handed to the setter.
using IntegerSetter = void (*)(RuntimeObject*, int32_t, int32_t) noexcept;

struct Entry {
  uint16_t index;
  char letter;
  // The generic setter of an Integer-valued letter (i, c, b); nil for the
  // others, which go through ApplyOther.
  IntegerSetter integerGeneric;
  union {
    int32_t integer;  // i, c, and b as 0 or 1
    float single;     // f
    double real;      // d, and F widened
    struct {
      uint32_t offset;  // s: where the text starts in the block
      uint32_t length;
    } text;
  };
};

enum class ValueRead { kRead, kTruncated, kIllegalLetter };

// Reads the value of one entry in the form its letter gives.
ValueRead ReadValue(ByteReader& r, char letter, Entry& entry) {
  const uint8_t* p = nullptr;
  switch (letter) {
    case 'i':
      if (!r.ReadSpan(4, p)) return ValueRead::kTruncated;
      entry.integer = int32_t(BigEndian32(p));
      entry.integerGeneric = intSetter;
      return ValueRead::kRead;
    case 'b':
      if (!r.ReadSpan(1, p)) return ValueRead::kTruncated;
      entry.integer = p[0] ? 1 : 0;
      entry.integerGeneric = boolSetter;
      return ValueRead::kRead;
    case 'c':
      if (!r.ReadSpan(3, p)) return ValueRead::kTruncated;
      entry.integer = int32_t(BigEndian24(p));
      entry.integerGeneric = intSetter;
      return ValueRead::kRead;
    case 'f':
      if (!r.ReadSpan(4, p)) return ValueRead::kTruncated;
      entry.single = SingleOf(p);
      return ValueRead::kRead;
    case kWidenedSingle:
      if (!r.ReadSpan(4, p)) return ValueRead::kTruncated;
      entry.real = double(SingleOf(p));
      return ValueRead::kRead;
    case 'd': {
      if (!r.ReadSpan(8, p)) return ValueRead::kTruncated;
      uint64_t bits = BigEndian64(p);
      memcpy(&entry.real, &bits, sizeof entry.real);
      return ValueRead::kRead;
    }
    case 's': {
      const uint8_t* text = nullptr;
      if (!r.ReadSpan(4, p)) return ValueRead::kTruncated;
      const uint32_t n = BigEndian32(p);
      if (!r.ReadSpan(n, text)) return ValueRead::kTruncated;
      entry.text.offset = uint32_t(text - r.Data());
      entry.text.length = n;
      return ValueRead::kRead;
    }
    default:
      return ValueRead::kIllegalLetter;
  }
}

// The letters other than i, c and b (see Apply).
__attribute__((noinline)) void ApplyOther(const Entry& entry, void* setter, int32_t parameter, RuntimeObject* o,
                                          const uint8_t* block) {
  if (entry.letter == 'f') {
    CallSetter<float>(setter, singleSetter, o, parameter, entry.single);
  } else if (entry.letter == 's') {
    string value(reinterpret_cast<const char*>(block + entry.text.offset), entry.text.length, kEncodingUTF8);
    CallSetter<stringStorage*>(setter, stringSetter, o, parameter, value.Storage());
  } else {
    CallSetter<double>(setter, doubleSetter, o, parameter, entry.real);
  }
}

// Hands the entry's value to the property's setter. Integers and Booleans,
// which most entries are, go first through plain branches: under the emulator
// a jump table's indirect jump costs about as much as the setter call the
// block stands for.
__attribute__((always_inline)) inline void Apply(const Entry& entry, const RuntimeProperty& property, RuntimeObject* o,
                                                 const uint8_t* block) {
  void* setter = property.setter;
  const int32_t parameter = property.parameter;
  if (entry.integerGeneric)
    CallSetter<int32_t>(setter, entry.integerGeneric, o, parameter, entry.integer);
  else
    ApplyOther(entry, setter, parameter, o, block);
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

// Whether n bytes at a and b are the same. Plain 32-bit words rather than the C
// library's vector compare: under the emulator the library's takes four times
// as long, as much as reading the block's entries again.
bool SameBytes(const uint8_t* a, const uint8_t* b, size_t n) {
  size_t k = 0;
  for (; k + 16 <= n; k += 16) {
    uint32_t x[4], y[4];
    memcpy(x, a + k, sizeof x);
    memcpy(y, b + k, sizeof y);
    if ((x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2]) | (x[3] ^ y[3])) return false;
  }
  uint32_t diff = 0;
  for (; k < n; ++k) diff |= uint32_t(a[k] ^ b[k]);
  return diff == 0;
}

uint32_t PropertyCount(const RuntimeClass* cls) { return uint32_t(cls->propertyCount > 0 ? cls->propertyCount : 0); }

// Applies the block's entries from the byte offset on, one at a time, and
// reports the first bad one.
void ApplyFrom(RuntimeObject* o, const RuntimeClass* cls, const uint8_t* block, size_t length, size_t start) {
  const char* letters = LettersOf(cls);
  // The letters cover the table as it was when they were read; an index past
  // them is checked against the table again (a setter may have grown it).
  uint32_t count = PropertyCount(cls);
  ByteReader r(block, length);
  r.Seek(start);
  while (!r.AtEnd()) {
    const uint8_t* p = nullptr;
    if (!r.ReadSpan(2, p)) return ReportTruncated();
    Entry entry{};
    entry.index = uint16_t(BigEndian16(p));
    if (entry.index >= count) {
      if (entry.index >= PropertyCount(cls)) {
        ReportFailedAssertion(kSource, 2027, "destIndex < propTableCount");
        return;
      }
      letters = LettersOf(cls);
      count = PropertyCount(cls);
    }
    const RuntimeProperty& property = cls->properties[entry.index];
    if (!property.setter) return ReportReadOnly(property);
    entry.letter = letters[entry.index];
    switch (ReadValue(r, entry.letter, entry)) {
      case ValueRead::kRead:
        break;
      case ValueRead::kTruncated:
        return ReportTruncated();
      case ValueRead::kIllegalLetter:
        ReportFailedAssertion(kSource, 2160, "0", "Illegal type in mass property input.");
        return;
    }
    Apply(entry, property, o, block);
  }
}

// Compiled code hands the same constant block to every object of a class, so
// the entries read from a block are kept and replayed while the block's bytes,
// its class and the class's table size are the ones they were read with. The
// copy of the bytes is what keeps a decoding from going stale: a block at the
// same address with other contents is read again.
struct Decoding {
  const uint8_t* block = nullptr;
  size_t length = 0;
  const RuntimeClass* cls = nullptr;
  uint32_t count = 0;
  std::vector<uint8_t> bytes;
  std::vector<Entry> entries;  // the good entries from the start
  size_t stop = 0;             // where the first bad entry starts, or the length
  int replaying = 0;           // replays under way (a setter may apply a block)

  bool Holds(const uint8_t* b, size_t n, const RuntimeClass* c, uint32_t k) const {
    return block == b && length == n && cls == c && count == k && SameBytes(bytes.data(), b, n);
  }

  // Reads the entries up to the first that is bad now (it is read again, and
  // reported, by ApplyFrom when the replay reaches it).
  void Read(const uint8_t* b, size_t n, const RuntimeClass* c, uint32_t k) {
    block = b;
    length = n;
    cls = c;
    count = k;
    bytes.assign(b, b + n);
    entries.clear();
    const char* letters = LettersOf(c);
    ByteReader r(b, n);
    stop = n;
    while (!r.AtEnd()) {
      const size_t start = r.Position();
      const uint8_t* p = nullptr;
      Entry entry{};
      if (r.ReadSpan(2, p)) {
        entry.index = uint16_t(BigEndian16(p));
        if (entry.index < k) {
          entry.letter = letters[entry.index];
          if (ReadValue(r, entry.letter, entry) == ValueRead::kRead) {
            entries.push_back(entry);
            continue;
          }
        }
      }
      stop = start;
      break;
    }
  }
};

struct Replaying {
  explicit Replaying(Decoding& d) : decoding(d) { ++decoding.replaying; }
  ~Replaying() { --decoding.replaying; }
  Decoding& decoding;
};

constexpr size_t kDecodings = 64;

Decoding& DecodingSlot(const uint8_t* block) {
  static Decoding decodings[kDecodings];
  const uintptr_t a = reinterpret_cast<uintptr_t>(block);
  return decodings[(a ^ a >> 6 ^ a >> 12) % kDecodings];
}

}  // namespace

char MassPropertyLetter(const stringStorage* key) {
  const char* text = stringStorage::CString(key);
  while (*text && *text != '%') ++text;
  return *text && text[1] != '%' ? text[1] : 0;
}

__attribute__((noinline)) void ApplyMassPropertyBlock(RuntimeObject* o, const uint8_t* block, size_t length) {
  if (!o || !o->classPtr || !block || length == 0) return;
  const RuntimeClass* cls = o->classPtr;
  const uint32_t count = PropertyCount(cls);
  Decoding& d = DecodingSlot(block);
  if (!d.Holds(block, length, cls, count)) {
    // A slot being replayed further up the stack keeps its entries.
    if (d.replaying) return ApplyFrom(o, cls, block, length, 0);
    d.Read(block, length, cls, count);
  }
  {
    Replaying replaying(d);
    // The table is read anew for every entry: a setter may grow it (and move it).
    for (const Entry& entry : d.entries) {
      const RuntimeProperty& property = cls->properties[entry.index];
      if (__builtin_expect(!property.setter, 0)) return ReportReadOnly(property);
      Apply(entry, property, o, block);
    }
  }
  if (d.stop < length) ApplyFrom(o, cls, block, length, d.stop);
}

extern "C" void RuntimeMassPropertySetter(RuntimeObject* object, stringStorage* block) {
  if (!object || !block) return;
  ApplyMassPropertyBlock(object, reinterpret_cast<const uint8_t*>(stringStorage::CString(block)),
                         size_t(stringStorage::Length(block)));
}
