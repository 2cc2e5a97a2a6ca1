// Boxing scalars as variants, the pool of spare string boxes, the type code of
// a variant (cached per class) and the IsNull and IsNumeric tests.
#include <cstring>

#include "runtime/dates/DateObject.h"
#include "runtime/objects/ObjectDefinition.h"
#include "runtime/support/IntMap.h"
#include "runtime/support/SimpleVector.h"
#include "runtime/text/NumberFormat.h"
#include "runtime/text/SearchReplace.h"
#include "runtime/variants/ValueConversions.h"

namespace {

// A failed allocation gives nil and nothing is written. T fixes how many bytes are stored in the
// box, so each caller must pass exactly the type that later readers of that class use with
// BoxedValue.
template <typename T>
RuntimeObject* Box(ObjectDefinition* definition, T value) {
  RuntimeObject* box = ObjectDefinition::NewInstance(definition);
  if (box) BoxedValue<T>(box) = value;
  return box;
}

// Built on first use. The pool owns one reference to each box in it: StringObjectDestructor adds
// that reference and TakePooledStringBox either hands it on or drops it.
SimpleVector<RuntimeObject*>& StringBoxPool() {
  static SimpleVector<RuntimeObject*> pool;
  return pool;
}

// A spare box that only the pool holds, or nil. Boxes someone took a reference
// to after they were pooled are dropped from the pool, never handed out again.
RuntimeObject* TakePooledStringBox() {
  SimpleVector<RuntimeObject*>& pool = StringBoxPool();
  while (pool.size() > 0) {
    // Boxes are taken from the end, so the one pooled last is reused first.
    RuntimeObject* box = pool.mItems[pool.size() - 1];
    pool.RemoveAt(pool.size() - 1);
    // A count of 1 is the pool's own reference. It passes to the caller as it stands, so the box
    // is neither locked nor unlocked here.
    if (box->refCount == 1) return box;
    RuntimeUnlockObject(box);
  }
  return nullptr;
}

// The initializer runs once, so the callback is in place before StringToVariant makes its first
// new box. A nil class would be remembered as well.
RuntimeClass* StringBoxClass() {
  static RuntimeClass* cls = [] {
    RuntimeClass* c = ObjectDefinition::GetRuntimeClass(GetVariantStringDefinition());
    // A released box goes back to the pool instead of being freed.
    if (c) c->lastRelease = StringObjectDestructor;
    return c;
  }();
  return cls;
}

// Keyed by class pointer and used by VarType alone; entries stay for the life of the process.
IntMap<int32_t>& VarTypeCache() {
  static IntMap<int32_t> cache;
  return cache;
}

// The first matching row wins, and a class that matches none is an object. Signed and unsigned
// classes share a code (Int32 and UInt32 both give kVarInteger), so code that cares about the sign
// has to test the variant itself.
int32_t ComputeVarType(RuntimeObject* v) {
  struct Test {
    ObjectDefinition* (*definition)();
    int32_t code;
  };
  static const Test kTests[] = {
      {GetVariantInt32Definition, kVarInteger},  {GetVariantUInt32Definition, kVarInteger},
      {GetVariantInt64Definition, kVarLong},     {GetVariantUInt64Definition, kVarLong},
      {GetVariantStringDefinition, kVarString},  {GetVariantSingleDefinition, kVarSingle},
      {GetVariantDoubleDefinition, kVarDouble},  {GetVariantBooleanDefinition, kVarBoolean},
      {GetVariantColorDefinition, kVarColor},    {GetDateDefinition, kVarDate},
      {GetVariantCurrencyDefinition, kVarCurrency},
  };
  for (const Test& test : kTests) {
    if (ObjectIsA(v, test.definition())) return test.code;
  }
  return kVarObject;
}

// The caller guarantees n readable bytes in both buffers. Only a to z are folded, by 32: 'n' (110)
// becomes 'N' (78).
bool EqualsIgnoringASCIICase(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = char(x - 32);
    if (y >= 'a' && y <= 'z') y = char(y - 32);
    if (x != y) return false;
  }
  return true;
}

// "NaN", "Inf", and either followed by "(" three digits ")".
bool IsSpecialFloatText(const string& s) {
  const char* p = s.CString();
  int32_t n = s.Length();
  // "NaN(123)" has 3 + 5 = 8 characters. Settling the length first keeps the reads up to p[7]
  // inside the text.
  if (n != 3 && n != 8) return false;
  if (!EqualsIgnoringASCIICase(p, "NaN", 3) && !EqualsIgnoringASCIICase(p, "Inf", 3)) return false;
  if (n == 3) return true;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return p[3] == '(' && p[7] == ')' && digit(p[4]) && digit(p[5]) && digit(p[6]);
}

bool IsNumericText(const string& s) {
  if (s.IsEmpty()) return false;
  if (IsSpecialFloatText(s)) return true;
  string thousands, decimal;
  GetLocaleSeparators(&thousands, &decimal, nullptr, nullptr);
  if (thousands.IsEmpty()) thousands = string(",");
  if (decimal.IsEmpty()) decimal = string(".");
  // This has to come before the separators are stripped: with "," for thousands, ",5" would
  // otherwise turn into "5" and pass.
  if (left(s, thousands.Length()).Compare(thousands) == 0) return false;
  // Thousands separators go first. With "." for thousands and "," for decimals, "1.234,5" becomes
  // "1234,5" and then "1234.5"; the other order would strip the new decimal point too and leave
  // "12345".
  string plain = ReplaceAllCore(ReplaceAllCore(s, thousands, string()), decimal, string("."));
  bool invalid = false;
  ValCore(plain, &invalid);
  return !invalid;
}

}  // namespace

bool ObjectIsA(RuntimeObject* object, ObjectDefinition* definition) {
  if (!object || !definition) return false;
  return RuntimeObjectIsa(object, ObjectDefinition::GetRuntimeClass(definition)) != 0;
}

uint32_t StringBoxPoolCount() { return StringBoxPool().size(); }

extern "C" {

RuntimeObject* Int32ToVariant(int32_t value) { return Box(GetVariantInt32Definition(), value); }
RuntimeObject* UInt32ToVariant(uint32_t value) { return Box(GetVariantUInt32Definition(), value); }
RuntimeObject* Int64ToVariant(int64_t value) { return Box(GetVariantInt64Definition(), value); }
RuntimeObject* UInt64ToVariant(uint64_t value) { return Box(GetVariantUInt64Definition(), value); }
RuntimeObject* SingleToVariant(float value) { return Box(GetVariantSingleDefinition(), value); }
RuntimeObject* DoubleToVariant(double value) { return Box(GetVariantDoubleDefinition(), value); }
// Only the low byte is kept, so 1 is stored as 1 but 256 would be stored as 0. Callers should pass
// 0 or 1.
RuntimeObject* BooleanToVariant(int32_t value) { return Box(GetVariantBooleanDefinition(), uint8_t(value)); }
RuntimeObject* ColorToVariant(uint32_t value) { return Box(GetVariantColorDefinition(), value); }
RuntimeObject* CurrencyToVariant(Currency value) { return Box(GetVariantCurrencyDefinition(), value); }

RuntimeObject* StringToVariant(stringStorage* value) {
  RuntimeObject* box = TakePooledStringBox();
  if (!box) box = RuntimeNewObject(StringBoxClass());
  if (!box) return nullptr;
  // The box holds its own reference to the text, taken only once a box exists, so a failed
  // allocation leaves the count unchanged. A pooled box had its text cleared, so the assignment
  // below overwrites no live reference.
  stringStorage::AddReference(value);
  BoxedValue<stringStorage*>(box) = value;
  return box;
}

// A Date serves as its own variant: the same object comes back with one more reference, not a
// copy.
RuntimeObject* DateToVariant(RuntimeObject* date) {
  RuntimeLockObject(date);
  return date;
}

RuntimeObject* ObjectToVariant(RuntimeObject* object) {
  RuntimeLockObject(object);
  return object;
}

// Pools a box that nobody but the caller holds (as the class's last-release
// callback, the caller is the release itself); a box others hold keeps its string.
void StringObjectDestructor(RuntimeObject* box) {
  if (!box || box->refCount > 1) return;
  SimpleVector<RuntimeObject*>& pool = StringBoxPool();
  // With the pool full, the box and its string are left untouched.
  if (pool.size() >= kStringBoxPoolLimit) return;
  RuntimeLockObject(box);
  pool.Append(box);
  stringStorage*& text = BoxedValue<stringStorage*>(box);
  // The field is cleared before the reference is dropped, so the box never points at text that may
  // already be gone.
  stringStorage* old = text;
  text = nullptr;
  stringStorage::RemoveReference(old);
}

void StringObjectFinalizer(RuntimeObject* box) {
  stringStorage*& text = BoxedValue<stringStorage*>(box);
  stringStorage* old = text;
  text = nullptr;
  stringStorage::RemoveReference(old);
}

// The code depends on the class alone, which is why one answer can serve all its instances and the
// chain of class tests runs once per class. Nil has no class and is answered before the cache.
int32_t VarType(RuntimeObject* v) {
  if (!v) return kVarNil;
  IntMapKey key = reinterpret_cast<IntMapKey>(v->classPtr);
  int32_t code;
  if (VarTypeCache().GetEntry(key, code)) return code;
  code = ComputeVarType(v);
  VarTypeCache().AddEntry(key, code);
  return code;
}

int32_t IsNull(RuntimeObject* v) { return v == nullptr; }

int32_t RuntimeIsNumeric(RuntimeObject* v) {
  switch (VarType(v)) {
    case kVarInteger: case kVarLong: case kVarSingle: case kVarDouble: case kVarCurrency:
      return 1;
    case kVarString:
      // The adopted string owns the converted text and releases it once the test is done.
      // Booleans, dates, colors, objects and nil fall to the default and are not numeric.
      return IsNumericText(string::Adopt(VariantToString(v)));
    default:
      return 0;
  }
}

void InitVariantClasses() {}
}
