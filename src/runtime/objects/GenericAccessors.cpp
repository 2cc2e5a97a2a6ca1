// Generic property accessors over a field at a byte offset of the object.
#include "runtime/objects/GenericAccessors.h"

#include <cstring>

#include "runtime/image/LinkedEntry.h"

namespace {

// Fields are read and written bytewise: an offset from a property table carries
// no alignment promise.
template <typename T>
T Load(RuntimeObject* object, int32_t offset) {
  T value;
  memcpy(&value, reinterpret_cast<const char*>(object) + offset, sizeof value);
  return value;
}

template <typename T>
void Store(RuntimeObject* object, int32_t offset, T value) {
  memcpy(reinterpret_cast<char*>(object) + offset, &value, sizeof value);
}

// Array references are counted by the arrays library. Without it no array can
// exist, so only a non-nil field reaches the placeholder, which reports.
void LockArray(RuntimeArray* array) {
  static const LinkedEntry entry = FindLinkedEntry("RuntimeLockArray");
  if (entry.code) reinterpret_cast<RuntimeArray* (*)(RuntimeArray*)>(entry.code)(array);
}

void LockUnlockArrays(RuntimeArray* newArray, RuntimeArray* oldArray) {
  static const LinkedEntry entry = FindLinkedEntry("RuntimeLockUnlockArrays");
  if (entry.code) reinterpret_cast<void (*)(RuntimeArray*, RuntimeArray*)>(entry.code)(newArray, oldArray);
}

}  // namespace

extern "C" {

int32_t byteGetter(RuntimeObject* o, int32_t offset) noexcept { return Load<uint8_t>(o, offset); }
void byteSetter(RuntimeObject* o, int32_t offset, int32_t value) noexcept { Store(o, offset, uint8_t(value)); }
int32_t shortGetter(RuntimeObject* o, int32_t offset) noexcept { return Load<int16_t>(o, offset); }
void shortSetter(RuntimeObject* o, int32_t offset, int32_t value) noexcept { Store(o, offset, int16_t(value)); }
int32_t intGetter(RuntimeObject* o, int32_t offset) noexcept { return Load<int32_t>(o, offset); }
void intSetter(RuntimeObject* o, int32_t offset, int32_t value) noexcept { Store(o, offset, value); }
int64_t int64Getter(RuntimeObject* o, int32_t offset) noexcept { return Load<int64_t>(o, offset); }
void int64Setter(RuntimeObject* o, int32_t offset, int64_t value) noexcept { Store(o, offset, value); }
float singleGetter(RuntimeObject* o, int32_t offset) noexcept { return Load<float>(o, offset); }
void singleSetter(RuntimeObject* o, int32_t offset, float value) noexcept { Store(o, offset, value); }
double doubleGetter(RuntimeObject* o, int32_t offset) noexcept { return Load<double>(o, offset); }
void doubleSetter(RuntimeObject* o, int32_t offset, double value) noexcept { Store(o, offset, value); }
int32_t boolGetter(RuntimeObject* o, int32_t offset) noexcept { return Load<uint8_t>(o, offset) != 0 ? 1 : 0; }
void boolSetter(RuntimeObject* o, int32_t offset, int32_t value) noexcept { Store(o, offset, uint8_t(value != 0)); }

stringStorage* stringGetter(RuntimeObject* o, int32_t offset) noexcept {
  stringStorage* s = Load<stringStorage*>(o, offset);
  stringStorage::AddReference(s);
  return s;
}

// The new value is retained before the old one is released, so storing a
// field's own value keeps it alive.
void stringSetter(RuntimeObject* o, int32_t offset, stringStorage* value) noexcept {
  stringStorage* old = Load<stringStorage*>(o, offset);
  stringStorage::AddReference(value);
  Store(o, offset, value);
  stringStorage::RemoveReference(old);
}

// A `string` field is one record pointer, so it is handled like a record field.
stringStorage* StringToSSGetter(RuntimeObject* o, int32_t offset) noexcept { return stringGetter(o, offset); }
void SSToStringSetter(RuntimeObject* o, int32_t offset, stringStorage* value) noexcept {
  stringSetter(o, offset, value);
}

RuntimeObject* objGetter(RuntimeObject* o, int32_t offset) noexcept {
  RuntimeObject* value = Load<RuntimeObject*>(o, offset);
  RuntimeLockObject(value);
  return value;
}

// The field holds the new object before the old one is unlocked: destructors
// that the unlock runs never see the field pointing at an object being freed.
void objSetter(RuntimeObject* o, int32_t offset, RuntimeObject* value) noexcept {
  RuntimeObject* old = Load<RuntimeObject*>(o, offset);
  if (old == value) return;
  RuntimeLockObject(value);
  Store(o, offset, value);
  RuntimeUnlockObject(old);
}

RuntimeArray* arrayGetter(RuntimeObject* o, int32_t offset) noexcept {
  RuntimeArray* value = Load<RuntimeArray*>(o, offset);
  if (value) LockArray(value);
  return value;
}

void arraySetter(RuntimeObject* o, int32_t offset, RuntimeArray* value) noexcept {
  RuntimeArray* old = Load<RuntimeArray*>(o, offset);
  if (old == value) return;
  Store(o, offset, value);
  LockUnlockArrays(value, old);
}
}
