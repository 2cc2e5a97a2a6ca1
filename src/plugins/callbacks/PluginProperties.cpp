// Plug-in access to properties by name: the cached property finder, the twelve
// getters and the twelve setters.
#include "plugins/callbacks/PluginProperties.h"

#include <cstring>
#include <string>
#include <type_traits>

#include "plugins/callbacks/CaseBlindTable.h"
#include "plugins/declarations/PluginMemberTypes.h"
#include "plugins/callbacks/PluginReflection.h"
#include "plugins/loading/PluginRegistration.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/objects/TypeReference.h"
#include "runtime/strings/UStr.h"
#include "runtime/support/IntMap.h"
#include "runtime/variants/Variant.h"

namespace {

const char kSource[] = "plugin";

// The form of a declared type: how its accessor passes the value.
enum Kind : uint8_t {
  kInt32, kUInt32, kInt64, kUInt64, kCurrency, kInt16, kUInt16, kInt8, kUInt8, kBoolean, kSingle, kDouble,
  kString,
  kObject,
  kNone,  // no typed callback reaches it: arrays, pointers, unknown codes
};

bool IsNumeric(Kind kind) { return kind <= kDouble; }

struct PropertyInfo {
  std::string typeName;
  Kind kind;
  bool shortName;  // declared "Short" or "Byte": readable as a number, not writable so
  bool int32Field;  // read by the runtime's Int32 getter: the four bytes at parameter
  void* getter;
  void* setter;
  int32_t parameter;
};

// The field behind a plain Int32 property, read as intGetter reads it.
inline int32_t ReadInt32Field(RuntimeObject* object, const PropertyInfo* info) {
  int32_t value;
  memcpy(&value, reinterpret_cast<const char*>(object) + info->parameter, sizeof value);
  return value;
}

Kind KindOfTypeName(const std::string& name, bool& shortName) {
  static const struct {
    const char* name;
    Kind kind;
  } kKinds[] = {
      {"Integer", kInt32}, {"Color", kInt32},   {"Int32", kInt32},       {"UInt32", kUInt32}, {"Int64", kInt64},
      {"UInt64", kUInt64}, {"Currency", kCurrency}, {"Int16", kInt16},   {"Short", kInt16},   {"UInt16", kUInt16},
      {"Int8", kInt8},     {"UInt8", kUInt8},   {"Byte", kUInt8},        {"Boolean", kBoolean}, {"Single", kSingle},
      {"Double", kDouble}, {"String", kString}, {"Ptr", kNone},          {"", kNone},
  };
  shortName = ustrcasecmpASCII(name.c_str(), "Short") == 0 || ustrcasecmpASCII(name.c_str(), "Byte") == 0;
  if (name.find('(') != std::string::npos) return kNone;
  for (const auto& k : kKinds)
    if (ustrcasecmpASCII(k.name, name.c_str()) == 0) return k.kind;
  return kObject;
}

IntMap<CaseBlindTable<PropertyInfo*>*>& PropertyCache() {
  static auto* cache = new IntMap<CaseBlindTable<PropertyInfo*>*>;
  return *cache;
}

// The type name, accessors and form of a property, its declared type given by its code.
PropertyInfo* NewPropertyInfo(void* getter, void* setter, int32_t parameter, const char* code, size_t codeLength) {
  auto* info = new PropertyInfo();
  info->getter = getter;
  info->setter = setter;
  info->parameter = parameter;
  PluginTypeCode type;
  if (code) ReadPluginTypeCode(code, codeLength, type);
  info->typeName = PluginTypeCodeName(type);
  info->kind = KindOfTypeName(info->typeName, info->shortName);
  info->int32Field = info->kind == kInt32 && info->getter == reinterpret_cast<void*>(&intGetter);
  return info;
}

// A property a plug-in gave its class, an extended class or its control: these
// have no slot in the class's property table, so they are looked for in the
// definitions of the class and of its supers, nearest first. A property
// declared read-only is not written, whatever setter it was given.
PropertyInfo* SearchPluginProperties(RuntimeClass* cls, const char* name) {
  for (RuntimeClass* c = cls; c; c = c->super) {
    if (!c->name) continue;
    const ObjectDefinition* definition = FindPluginClassByName(string(c->name));
    if (!definition) continue;
    for (const InstanceVariable* p = definition->instanceVariables; p; p = p->next) {
      if (p->kind != kNotInPropertyTable || ustrcasecmpASCII(p->name.CString(), name) != 0) continue;
      std::string code = TypeSignatureCode(p->varType).CString();
      void* setter = (p->userFlags & kUserReadOnly) ? nullptr : p->setter;
      return NewPropertyInfo(p->getter, setter, p->parameter, code.c_str(), code.size());
    }
  }
  return nullptr;
}

PropertyInfo* SearchProperties(RuntimeClass* cls, const char* name) {
  CountPluginMemberSearch();
  size_t length = strlen(name);
  for (int32_t i = 0; i < cls->propertyCount && cls->properties; ++i) {
    const char* declaration = stringStorage::CString(cls->properties[i].name);
    const char* mark = strchr(declaration, '%');
    size_t nameLength = mark ? size_t(mark - declaration) : strlen(declaration);
    if (nameLength != length || ustrncasecmpASCII(declaration, name, length) != 0) continue;
    void *getter, *setter;
    int32_t parameter;
    if (!VORNGetClassProperty(cls, i, &getter, &setter, &parameter, nullptr)) return nullptr;
    const char* end = mark ? strchr(mark + 1, '%') : nullptr;
    return NewPropertyInfo(getter, setter, parameter, mark ? mark + 1 : nullptr,
                           mark ? (end ? size_t(end - mark - 1) : strlen(mark + 1)) : 0);
  }
  return SearchPluginProperties(cls, name);
}

// The last property found: a plug-in reads the same property in a loop, and
// this answer is checked before any table. The name is copied, as the caller's
// text may change between calls, and padded with zeros to whole groups of four
// bytes, the groups a comparison tests at a time.
constexpr size_t kLastNameGroups = 16;
struct LastProperty {
  RuntimeClass* cls = nullptr;
  const PropertyInfo* info = nullptr;
  // The class again when the property is a plain Int32 field, else nil: the
  // one test of the Int32 getter's shortest road.
  RuntimeClass* int32FieldClass = nullptr;
  int32_t int32FieldOffset = 0;
  size_t span = 4;           // the bytes of the groups the name and its terminator fill
  uint32_t lastMask = 0xFF;  // of the last group, the bytes up to the terminator
  alignas(4) char name[kLastNameGroups * 4] = {};
};
LastProperty gLast;

inline bool SameText(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

// Whether the text is the last name found, its case included, tested four bytes
// at a time. A group may hold bytes past the text's terminator, which the masks
// leave out of the answer: its bytes are read only where the whole span lies in
// the page of the text's first byte, which is readable, so no read can fault
// (otherwise byte by byte); the address checker is told so.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the masks keep a group's first bytes");
constexpr uintptr_t kPageBytes = 4096;  // the least page size of the processors served
typedef uint32_t UnalignedGroup __attribute__((aligned(1), may_alias));

__attribute__((no_sanitize("address"))) inline uint32_t Group(const char* bytes) {
  return *reinterpret_cast<const UnalignedGroup*>(bytes);
}

__attribute__((no_sanitize("address"))) inline bool IsLastName(const char* text) {
  size_t span = gLast.span;
  if ((uintptr_t(text) & (kPageBytes - 1)) > kPageBytes - span) return SameText(text, gLast.name);
  uint32_t differ = 0;
  size_t i = 0;
  for (; i + 4 < span; i += 4) differ |= Group(text + i) ^ Group(gLast.name + i);
  differ |= (Group(text + i) ^ Group(gLast.name + i)) & gLast.lastMask;
  return differ == 0;
}

void RememberLastProperty(RuntimeClass* cls, const char* name, const PropertyInfo* info) {
  size_t length = strlen(name);
  if (length >= sizeof gLast.name) return;
  gLast.cls = cls;
  gLast.info = info;
  gLast.int32FieldClass = info->int32Field ? cls : nullptr;
  gLast.int32FieldOffset = info->parameter;
  memset(gLast.name, 0, sizeof gLast.name);
  memcpy(gLast.name, name, length);
  gLast.span = (length / 4 + 1) * 4;
  size_t lastBytes = length % 4 + 1;  // the terminator included
  gLast.lastMask = lastBytes == 4 ? ~uint32_t(0) : (uint32_t(1) << (8 * lastBytes)) - 1;
}

const PropertyInfo* FindPropertyInTables(RuntimeClass* cls, const char* name) {
  CaseBlindTable<PropertyInfo*>* table = nullptr;
  if (!PropertyCache().GetEntry(IntMapKey(cls), table)) {
    table = new CaseBlindTable<PropertyInfo*>;
    PropertyCache().AddEntry(IntMapKey(cls), table);
  }
  const PropertyInfo* info;
  if (PropertyInfo* const* known = table->Find(name)) {
    info = *known;
  } else {
    PropertyInfo* found = SearchProperties(cls, name);
    table->Add(name, found);
    info = found;
  }
  if (info) RememberLastProperty(cls, name, info);
  return info;
}

// The property of that name of the object's class, or nil; asked once per class and name.
inline const PropertyInfo* FindProperty(RuntimeObject* object, const char* name) {
  if (!object || !object->classPtr || !name) return nullptr;
  RuntimeClass* cls = object->classPtr;
  if (cls == gLast.cls && IsLastName(name)) return gLast.info;
  return FindPropertyInTables(cls, name);
}

// A number as an accessor or a caller hands it over.
struct Number {
  enum Form { kSigned, kUnsigned, kFloat } form;
  int64_t s;
  uint64_t u;
  double d;
  static Number Signed(int64_t v) { return {kSigned, v, 0, 0}; }
  static Number Unsigned(uint64_t v) { return {kUnsigned, 0, v, 0}; }
  static Number Float(double v) { return {kFloat, 0, 0, v}; }
};

// Toward zero, as the processor converts; what no 64-bit integer holds gives its smallest value.
int64_t TruncateToInt64(double d) {
  if (!(d > -9223372036854775808.0 - 1.0 && d < 9223372036854775808.0)) return INT64_MIN;
  return int64_t(d);
}

uint64_t TruncateToUInt64(double d) {
  if (d >= 9223372036854775808.0 && d < 18446744073709551616.0)
    return uint64_t(int64_t(d - 9223372036854775808.0)) + (uint64_t(1) << 63);
  return uint64_t(TruncateToInt64(d));
}

template <typename T>
T NumberTo(const Number& n) {
  if (n.form == Number::kFloat) {
    if constexpr (std::is_floating_point<T>::value) return T(n.d);
    else if constexpr (std::is_same<T, uint64_t>::value) return TruncateToUInt64(n.d);
    else return T(TruncateToInt64(n.d));
  }
  if (n.form == Number::kSigned) return T(n.s);
  return T(n.u);
}

template <typename R>
R Fetch(void* code, RuntimeObject* object, int32_t parameter, bool withParameter) {
  if (withParameter) return reinterpret_cast<R (*)(RuntimeObject*, int32_t)>(code)(object, parameter);
  return reinterpret_cast<R (*)(RuntimeObject*)>(code)(object);
}

// The value of a getter (object, parameter) or a method (object) of that form.
Number ReadNumber(void* code, Kind kind, RuntimeObject* object, int32_t parameter, bool withParameter) {
  switch (kind) {
    case kInt32: return Number::Signed(Fetch<int32_t>(code, object, parameter, withParameter));
    case kUInt32: return Number::Unsigned(Fetch<uint32_t>(code, object, parameter, withParameter));
    case kInt64:
    case kCurrency: return Number::Signed(Fetch<int64_t>(code, object, parameter, withParameter));
    case kUInt64: return Number::Unsigned(Fetch<uint64_t>(code, object, parameter, withParameter));
    case kInt16: return Number::Signed(int16_t(Fetch<int32_t>(code, object, parameter, withParameter)));
    case kUInt16: return Number::Unsigned(uint16_t(Fetch<uint32_t>(code, object, parameter, withParameter)));
    case kInt8: return Number::Signed(int8_t(Fetch<int32_t>(code, object, parameter, withParameter)));
    case kUInt8:
    case kBoolean: return Number::Unsigned(uint8_t(Fetch<uint32_t>(code, object, parameter, withParameter)));
    case kSingle: return Number::Float(Fetch<float>(code, object, parameter, withParameter));
    case kDouble: return Number::Float(Fetch<double>(code, object, parameter, withParameter));
    default: return Number::Signed(0);
  }
}

template <typename V>
void Put(void* code, RuntimeObject* object, int32_t parameter, bool withParameter, V value) {
  if (withParameter)
    reinterpret_cast<void (*)(RuntimeObject*, int32_t, V)>(code)(object, parameter, value);
  else
    reinterpret_cast<void (*)(RuntimeObject*, V)>(code)(object, value);
}

// Hands the number, converted to the form, to a setter (object, parameter, value) or a method (object, value).
void WriteNumber(void* code, Kind kind, RuntimeObject* object, int32_t parameter, bool withParameter, const Number& n) {
  switch (kind) {
    case kInt32: return Put<int32_t>(code, object, parameter, withParameter, NumberTo<int32_t>(n));
    case kUInt32: return Put<uint32_t>(code, object, parameter, withParameter, NumberTo<uint32_t>(n));
    case kInt64:
    case kCurrency: return Put<int64_t>(code, object, parameter, withParameter, NumberTo<int64_t>(n));
    case kUInt64: return Put<uint64_t>(code, object, parameter, withParameter, NumberTo<uint64_t>(n));
    case kInt16: return Put<int32_t>(code, object, parameter, withParameter, NumberTo<int16_t>(n));
    case kUInt16: return Put<uint32_t>(code, object, parameter, withParameter, NumberTo<uint16_t>(n));
    case kInt8: return Put<int32_t>(code, object, parameter, withParameter, NumberTo<int8_t>(n));
    case kUInt8:
    case kBoolean: return Put<uint32_t>(code, object, parameter, withParameter, NumberTo<uint8_t>(n));
    case kSingle: return Put<float>(code, object, parameter, withParameter, NumberTo<float>(n));
    case kDouble: return Put<double>(code, object, parameter, withParameter, NumberTo<double>(n));
    default: return;
  }
}

// A method tried when no property answers: the property name followed by this text.
struct MethodForm {
  const char* suffix;
  Kind kind;
};

void* FindMethod(RuntimeObject* object, const char* name, const char* suffix) {
  std::string prototype = std::string(name) + suffix;
  return VORNLoadObjectMethod(object, prototype.c_str());
}

template <typename T>
struct ValueName {
  const char* name;
  bool (*convert)(RuntimeObject* object, T* out);
};

template <typename T, size_t M, size_t V>
int32_t GetNumber(RuntimeObject* object, const char* name, T* out, const MethodForm (&methods)[M],
                  const ValueName<T> (&values)[V], bool acceptBoolean) {
  if (!out || !object || !name) return 0;
  if (const PropertyInfo* info = FindProperty(object, name); info && info->getter) {
    if (info->int32Field) {  // the commonest case: a plain field, without the accessor's call
      *out = T(ReadInt32Field(object, info));
      return 1;
    }
    if (info->kind == kInt32) {  // without the general conversion
      *out = T(Fetch<int32_t>(info->getter, object, info->parameter, true));
      return 1;
    }
    if (!IsNumeric(info->kind) || (info->kind == kBoolean && !acceptBoolean)) return 0;
    *out = NumberTo<T>(ReadNumber(info->getter, info->kind, object, info->parameter, true));
    return 1;
  }
  for (const MethodForm& method : methods) {
    if (void* code = FindMethod(object, name, method.suffix)) {
      *out = NumberTo<T>(ReadNumber(code, method.kind, object, 0, false));
      return 1;
    }
  }
  for (const ValueName<T>& value : values) {
    if (ustrcasecmpASCII(name, value.name) != 0) continue;
    T converted;
    if (!value.convert(object, &converted)) return 0;
    *out = converted;
    return 1;
  }
  return 0;
}

template <size_t M>
int32_t SetNumber(RuntimeObject* object, const char* name, const Number& value, const MethodForm (&methods)[M],
                  bool acceptBoolean) {
  if (!object || !name) return 0;
  if (const PropertyInfo* info = FindProperty(object, name); info && info->setter) {
    if (!IsNumeric(info->kind) || info->shortName || (info->kind == kBoolean && !acceptBoolean)) return 0;
    WriteNumber(info->setter, info->kind, object, info->parameter, true, value);
    return 1;
  }
  for (const MethodForm& method : methods) {
    if (void* code = FindMethod(object, name, method.suffix)) {
      WriteNumber(code, method.kind, object, 0, false, value);
      return 1;
    }
  }
  return 0;
}

template <typename T, typename Wide, bool (*Convert)(RuntimeObject*, Wide*)>
bool Narrowed(RuntimeObject* object, T* out) {
  Wide wide;
  if (!Convert(object, &wide)) return false;
  *out = T(wide);
  return true;
}

bool ColorValue(RuntimeObject* object, int32_t* out) { return Narrowed<int32_t, uint32_t, TryVariantToColor>(object, out); }
bool TypeValue(RuntimeObject* object, int32_t* out) {
  *out = VarType(object);
  return true;
}
bool BooleanValue(RuntimeObject* object, uint8_t* out) { return Narrowed<uint8_t, bool, TryVariantToBoolean>(object, out); }

// Whether the value may be stored in a property declared with that type name.
bool ValueFitsDeclaredType(RuntimeObject* value, const std::string& typeName) {
  if (!value || ustrcasecmpASCII(typeName.c_str(), "Object") == 0) return true;
  if (!value->classPtr) {
    ReportFailedAssertion(kSource, 7420, "cls");
    return false;
  }
  for (const RuntimeClass* cls = value->classPtr; cls; cls = cls->super)
    if (cls->name && ustrcasecmpASCII(stringStorage::CString(cls->name), typeName.c_str()) == 0) return true;
  const RuntimeClass* cls = value->classPtr;
  for (int32_t i = 0; i < cls->interfaceCount; ++i) {
    const RuntimeClass* face = cls->Interfaces()[i].interfaceClass;
    if (!face) {
      ReportFailedAssertion(kSource, 7436, "iface.super");
      continue;
    }
    if (face->name && ustrcasecmpASCII(stringStorage::CString(face->name), typeName.c_str()) == 0) return true;
  }
  return false;
}

__attribute__((noinline)) int32_t GetInt32(RuntimeObject* object, const char* name, int32_t* out) {
  static const MethodForm kMethods[] = {{"() as Integer", kInt32}, {"() as Int32", kInt32}};
  static const ValueName<int32_t> kValues[] = {
      {"Value", TryVariantToInt32}, {"IntegerValue", TryVariantToInt32}, {"ColorValue", ColorValue}, {"Type", TypeValue}};
  return GetNumber(object, name, out, kMethods, kValues, false);
}

}  // namespace

extern "C" {

int32_t VORNGetPropValueInt(RuntimeObject* object, const char* name, int32_t* out) noexcept {
  // A loop reading one plain Int32 field: the last property found, without the
  // general road; the tests joined without a branch each.
  if (object) {
    RuntimeClass* cls = object->classPtr;
    if ((cls == gLast.int32FieldClass) & (cls != nullptr) & (out != nullptr) & (name != nullptr) && IsLastName(name)) {
      memcpy(out, reinterpret_cast<const char*>(object) + gLast.int32FieldOffset, sizeof *out);
      return 1;
    }
  }
  return GetInt32(object, name, out);
}

int32_t VORNGetPropValueInt64(RuntimeObject* object, const char* name, int64_t* out) noexcept {
  static const MethodForm kMethods[] = {{"() as Int64", kInt64}};
  static const ValueName<int64_t> kValues[] = {{"Int64Value", TryVariantToInt64}, {"CurrencyValue", TryVariantToCurrency}};
  return GetNumber(object, name, out, kMethods, kValues, false);
}

int32_t VORNGetPropValueUInt64(RuntimeObject* object, const char* name, uint64_t* out) noexcept {
  static const MethodForm kMethods[] = {{"() as UInt64", kUInt64}};
  static const ValueName<uint64_t> kValues[] = {{"UInt64Value", TryVariantToUInt64},
                                                {"CurrencyValue", Narrowed<uint64_t, Currency, TryVariantToCurrency>}};
  return GetNumber(object, name, out, kMethods, kValues, false);
}

int32_t VORNGetPropValueUInt32(RuntimeObject* object, const char* name, uint32_t* out) noexcept {
  static const MethodForm kMethods[] = {{"() as UInt32", kUInt32}};
  static const ValueName<uint32_t> kValues[] = {{"UInt32Value", TryVariantToUInt32}};
  return GetNumber(object, name, out, kMethods, kValues, false);
}

int32_t VORNGetPropValueUInt16(RuntimeObject* object, const char* name, uint16_t* out) noexcept {
  static const MethodForm kMethods[] = {{"() as UInt16", kUInt16}};
  static const ValueName<uint16_t> kValues[] = {{"UInt16Value", Narrowed<uint16_t, uint32_t, TryVariantToUInt32>}};
  return GetNumber(object, name, out, kMethods, kValues, false);
}

int32_t VORNGetPropValueInt16(RuntimeObject* object, const char* name, int16_t* out) noexcept {
  static const MethodForm kMethods[] = {{"() as Int16", kInt16}, {"() as Short", kInt16}};
  static const ValueName<int16_t> kValues[] = {{"Int16Value", Narrowed<int16_t, int32_t, TryVariantToInt32>}};
  return GetNumber(object, name, out, kMethods, kValues, false);
}

int32_t VORNGetPropValueBool(RuntimeObject* object, const char* name, uint8_t* out) noexcept {
  static const MethodForm kMethods[] = {{"() as UInt8", kUInt8}, {"() as Byte", kUInt8}, {"() as Boolean", kBoolean}};
  static const ValueName<uint8_t> kValues[] = {{"UInt8Value", Narrowed<uint8_t, uint32_t, TryVariantToUInt32>},
                                               {"BooleanValue", BooleanValue}};
  return GetNumber(object, name, out, kMethods, kValues, true);
}

int32_t VORNGetPropValueInt8(RuntimeObject* object, const char* name, int8_t* out) noexcept {
  static const MethodForm kMethods[] = {{"() as Int8", kInt8}};
  static const ValueName<int8_t> kValues[] = {{"Int8Value", Narrowed<int8_t, int32_t, TryVariantToInt32>}};
  return GetNumber(object, name, out, kMethods, kValues, false);
}

int32_t VORNGetPropValueDouble(RuntimeObject* object, const char* name, double* out) noexcept {
  static const MethodForm kMethods[] = {{"() as Double", kDouble}};
  static const ValueName<double> kValues[] = {{"Value", TryVariantToDouble}, {"DoubleValue", TryVariantToDouble}};
  return GetNumber(object, name, out, kMethods, kValues, false);
}

int32_t VORNGetPropValueSingle(RuntimeObject* object, const char* name, float* out) noexcept {
  static const MethodForm kMethods[] = {{"() as Single", kSingle}};
  static const ValueName<float> kValues[] = {{"Value", TryVariantToSingle}, {"SingleValue", TryVariantToSingle}};
  return GetNumber(object, name, out, kMethods, kValues, false);
}

int32_t VORNGetPropValueString(RuntimeObject* object, const char* name, stringStorage** out) noexcept {
  if (!out || !object || !name) return 0;
  if (const PropertyInfo* info = FindProperty(object, name); info && info->getter) {
    if (info->kind != kString) return 0;
    *out = Fetch<stringStorage*>(info->getter, object, info->parameter, true);
    return 1;
  }
  if (void* code = FindMethod(object, name, "() as String")) {
    *out = Fetch<stringStorage*>(code, object, 0, false);
    return 1;
  }
  if (ustrcasecmpASCII(name, "Value") == 0 || ustrcasecmpASCII(name, "StringValue") == 0) {
    stringStorage* text = nullptr;
    if (!TryVariantToString(object, &text)) return 0;
    *out = text;
    return 1;
  }
  return 0;
}

int32_t VORNGetPropValueObject(RuntimeObject* object, const char* name, RuntimeObject** out) noexcept {
  if (!out || !object || !name) return 0;
  if (const PropertyInfo* info = FindProperty(object, name); info && info->getter) {
    if (info->kind != kObject) return 0;
    *out = Fetch<RuntimeObject*>(info->getter, object, info->parameter, true);
    return 1;
  }
  if (void* code = FindMethod(object, name, "() as Object")) {
    *out = Fetch<RuntimeObject*>(code, object, 0, false);
    return 1;
  }
  if (ustrcasecmpASCII(name, "Value") == 0 || ustrcasecmpASCII(name, "ObjectValue") == 0) {
    RuntimeLockObject(object);
    *out = object;
    return 1;
  }
  if (ustrcasecmpASCII(name, "DateValue") == 0) {
    // The date conversion raises for the kinds it has no date for: a callback
    // must not raise into the plug-in, so those are a plain failure here.
    switch (VarType(object)) {
      case kVarInteger: case kVarBoolean: case kVarColor: case kVarDouble: case kVarDate: case kVarString: break;
      default: return 0;
    }
    RuntimeObject* date = nullptr;
    if (!TryVariantToDate(object, &date)) return 0;
    *out = date;
    return 1;
  }
  return 0;
}

int32_t VORNSetPropValueInt(RuntimeObject* object, const char* name, int32_t value) noexcept {
  static const MethodForm kMethods[] = {{"(assigns foo as Integer)", kInt32}};
  return SetNumber(object, name, Number::Signed(value), kMethods, false);
}

int32_t VORNSetPropValueUInt32(RuntimeObject* object, const char* name, uint32_t value) noexcept {
  static const MethodForm kMethods[] = {{"(assigns foo as UInt32)", kUInt32}};
  return SetNumber(object, name, Number::Unsigned(value), kMethods, false);
}

int32_t VORNSetPropValueUInt64(RuntimeObject* object, const char* name, uint64_t value) noexcept {
  static const MethodForm kMethods[] = {{"(assigns foo as UInt64)", kUInt64}};
  return SetNumber(object, name, Number::Unsigned(value), kMethods, false);
}

int32_t VORNSetPropValueInt64(RuntimeObject* object, const char* name, int64_t value) noexcept {
  static const MethodForm kMethods[] = {{"(assigns foo as Int64)", kInt64}};
  return SetNumber(object, name, Number::Signed(value), kMethods, false);
}

int32_t VORNSetPropValueUInt16(RuntimeObject* object, const char* name, uint32_t value) noexcept {
  static const MethodForm kMethods[] = {{"(assigns foo as UInt16)", kUInt16}};
  return SetNumber(object, name, Number::Unsigned(uint16_t(value)), kMethods, false);
}

int32_t VORNSetPropValueInt16(RuntimeObject* object, const char* name, int32_t value) noexcept {
  static const MethodForm kMethods[] = {{"(assigns foo as Int16)", kInt16}};
  return SetNumber(object, name, Number::Signed(int16_t(value)), kMethods, false);
}

int32_t VORNSetPropValueBoolean(RuntimeObject* object, const char* name, uint32_t value) noexcept {
  static const MethodForm kMethods[] = {
      {"(assigns foo as UInt8)", kUInt8}, {"(assigns foo as Byte)", kUInt8}, {"(assigns foo as Boolean)", kBoolean}};
  return SetNumber(object, name, Number::Unsigned(uint8_t(value)), kMethods, true);
}

int32_t VORNSetPropValueInt8(RuntimeObject* object, const char* name, int32_t value) noexcept {
  static const MethodForm kMethods[] = {{"(assigns foo as Int8)", kInt8}};
  return SetNumber(object, name, Number::Signed(int8_t(value)), kMethods, false);
}

int32_t VORNSetPropValueSingle(RuntimeObject* object, const char* name, float value) noexcept {
  static const MethodForm kMethods[] = {{"(assigns foo as Single)", kSingle}};
  return SetNumber(object, name, Number::Float(value), kMethods, false);
}

int32_t VORNSetPropValueDouble(RuntimeObject* object, const char* name, double value) noexcept {
  static const MethodForm kMethods[] = {{"(assigns foo as Double)", kDouble}};
  return SetNumber(object, name, Number::Float(value), kMethods, false);
}

int32_t VORNSetPropValueString(RuntimeObject* object, const char* name, stringStorage* value) noexcept {
  const PropertyInfo* info = FindProperty(object, name);
  if (!info || !info->setter || info->kind != kString) return 0;
  Put<stringStorage*>(info->setter, object, info->parameter, true, value);
  return 1;
}

int32_t VORNSetPropValueObject(RuntimeObject* object, const char* name, RuntimeObject* value) noexcept {
  const PropertyInfo* info = FindProperty(object, name);
  if (!info || !info->setter || info->kind != kObject) return 0;
  if (!ValueFitsDeclaredType(value, info->typeName)) return 0;
  Put<RuntimeObject*>(info->setter, object, info->parameter, true, value);
  return 1;
}

}  // extern "C"
