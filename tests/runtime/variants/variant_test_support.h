// Helpers of the variant tests: an owned variant, boxed texts, and an
// application-style class with its own conversion and hash methods.
#pragma once

#include <cstring>
#include <string>

#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/variants/Variant.h"
#include "support/StringText.h"

// Holds one reference to a variant and gives it back.
class Owned {
 public:
  explicit Owned(RuntimeObject* v = nullptr) : m(v) {}
  ~Owned() { RuntimeUnlockObject(m); }
  Owned(Owned&& other) noexcept : m(other.m) { other.m = nullptr; }
  Owned& operator=(Owned&& other) noexcept {
    std::swap(m, other.m);
    return *this;
  }
  Owned(const Owned&) = delete;
  RuntimeObject* get() const { return m; }
  operator RuntimeObject*() const { return m; }

 private:
  RuntimeObject* m;
};

inline Owned BoxText(const char* text) {
  stringStorage* s = stringStorage::FromBytes(text, uint32_t(std::strlen(text)), kEncodingUTF8);
  Owned v(StringToVariant(s));
  stringStorage::RemoveReference(s);
  return v;
}

inline std::string TextOf(RuntimeObject* v) { return TakeText(VariantToString(v)); }

// A class of the application's kind: converts to Integer as 77 and hashes as 5.
namespace variant_test {
extern "C" inline int32_t SeventySeven(RuntimeObject*) { return 77; }
extern "C" inline int32_t HashFive(RuntimeObject*) { return 5; }

inline ObjectDefinition* ConvertibleDefinition() {
  static ObjectDefinition d;
  static bool built = false;
  if (!built) {
    built = true;
    static const MethodDescriptor methods[] = {
        {"Operator_Convert", BuiltinType(kTypeInteger), nullptr, 0,
         FunctionRef{reinterpret_cast<void*>(&SeventySeven), nullptr, 0, {0, 0, 0, 0}}, FunctionRef(), kExtendsNone,
         kDescriptorConsole, 0},
        {"Operator_Hash", BuiltinType(kTypeInteger), nullptr, 0,
         FunctionRef{reinterpret_cast<void*>(&HashFive), nullptr, 0, {0, 0, 0, 0}}, FunctionRef(), kExtendsNone,
         kDescriptorConsole, 0},
    };
    d.intrinsic = true;
    ConvertMethodDescriptors(&d, methods, CountOf(methods));
    d.className = string("TestConvertible");
  }
  return &d;
}

// A plain class without conversions.
inline ObjectDefinition* PlainDefinition() {
  static ObjectDefinition d;
  if (d.className.IsEmpty()) {
    d.intrinsic = true;
    d.className = string("TestPlain");
  }
  return &d;
}

inline ObjectDefinition* SubclassOfConvertible() {
  static ObjectDefinition d;
  if (d.className.IsEmpty()) {
    d.intrinsic = true;
    d.super = ConvertibleDefinition();
    d.className = string("TestConvertibleChild");
  }
  return &d;
}
}  // namespace variant_test
