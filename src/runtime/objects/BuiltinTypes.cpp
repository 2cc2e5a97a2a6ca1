// The table of built-in value types and their text conversions.
#include "runtime/objects/BuiltinTypes.h"

#include "runtime/image/LinkedEntry.h"
#include "runtime/strings/UStr.h"

namespace {

// Converts built-in values to and from text and gathers those conversions in gBuiltinTypes. Each
// conversion reads or writes a value through an untyped address, so a caller must pair the address
// with the descriptor of the value's own type. A toText result carries one reference for the
// caller, and only String has retain and release, because its value is a counted pointer while the
// others with conversions are plain data. Single goes through entries found by name at run time,
// so its conversions can fail.
stringStorage* StringToText(const void* value) {
  stringStorage* s = *static_cast<stringStorage* const*>(value);
  stringStorage::AddReference(s);
  return s;
}

bool StringFromText(stringStorage* text, void* out) {
  // The stored pointer needs a reference of its own, since the caller keeps the one it holds on
  // text.
  stringStorage::AddReference(text);
  *static_cast<stringStorage**>(out) = text;
  return true;
}

void StringRelease(void* value) { stringStorage::RemoveReference(*static_cast<stringStorage**>(value)); }
void StringRetain(void* value) { stringStorage::AddReference(*static_cast<stringStorage**>(value)); }

// Integer types print their value in decimal and read decimal text; each
// reads and writes only the bytes of its own width.
template <typename T>
stringStorage* IntegerToText(const void* value) {
  return ultoa(int32_t(*static_cast<const T*>(value))).ExtractStringStorage();
}

// Kept apart from IntegerToText, whose int32_t cast would pass 3000000000 on as -1294967296.
stringStorage* UInt32ToText(const void* value) {
  return uulltoa(*static_cast<const uint32_t*>(value)).ExtractStringStorage();
}

// The number is cut down to the width of T: "300" read into a uint8_t stores 44, which is 300 -
// 256.
template <typename T>
bool IntegerFromText(stringStorage* text, void* out) {
  *static_cast<T*>(out) = T(uatol(stringStorage::CString(text)));
  return true;
}

stringStorage* BooleanToText(const void* value) {
  return string(*static_cast<const bool*>(value) ? "True" : "False").ExtractStringStorage();
}

// Text other than "True" in some letter case, "1" for example, stores false and still counts as
// converted.
bool BooleanFromText(stringStorage* text, void* out) {
  *static_cast<bool*>(out) = ustrcmpi(stringStorage::CString(text), "True") == 0;
  return true;
}

// Number texts belong to the text functions, reached by their entry names.
stringStorage* SingleToText(const void* value) {
  // Looked up on the first call only; the outcome, found or not, is kept for the rest of the run.
  static const LinkedEntry strSingle = FindLinkedEntry("StringStrSingle");
  if (!strSingle.available) {
    ReportUnavailableEntry(strSingle);
    return nullptr;
  }
  return reinterpret_cast<stringStorage* (*)(float)>(strSingle.code)(*static_cast<const float*>(value));
}

bool SingleFromText(stringStorage* text, void* out) {
  static const LinkedEntry val = FindLinkedEntry("StringVal");
  if (!val.available) {
    ReportUnavailableEntry(val);
    // The output value is left untouched on this path.
    return false;
  }
  *static_cast<float*>(out) = float(reinterpret_cast<double (*)(stringStorage*)>(val.code)(text));
  return true;
}

// A type that can be named in declarations but has no conversions: callers must test the function
// pointers for null before using them.
constexpr BuiltinTypeDescriptor Inert(const char* name) {
  return {{kBuiltinTypeKind}, name, nullptr, nullptr, nullptr, nullptr};
}

template <typename T>
constexpr BuiltinTypeDescriptor Integral(const char* name) {
  return {{kBuiltinTypeKind}, name, IntegerToText<T>, IntegerFromText<T>, nullptr, nullptr};
}

}  // namespace

// BuiltinType uses a BuiltinTypeIndex directly as the row number, so rows and enum must change
// together. Swapping two rows would still compile and give both types the wrong conversions.
const BuiltinTypeDescriptor gBuiltinTypes[kBuiltinTypeCount] = {
    {{kBuiltinTypeKind}, "String", StringToText, StringFromText, StringRelease, StringRetain},
    Integral<int32_t>("Integer"),
    {{kBuiltinTypeKind}, "UInt32", UInt32ToText, IntegerFromText<uint32_t>, nullptr, nullptr},
    Inert("Int64"),
    Inert("UInt64"),
    Integral<int16_t>("Int16"),
    Integral<uint16_t>("UInt16"),
    Integral<int8_t>("Int8"),
    Integral<uint8_t>("UInt8"),
    {{kBuiltinTypeKind}, "Boolean", BooleanToText, BooleanFromText, nullptr, nullptr},
    {{kBuiltinTypeKind}, "Single", SingleToText, SingleFromText, nullptr, nullptr},
    Inert("Double"),
    Inert("Currency"),
    Inert("Form"),
    Integral<uint32_t>("Color"),
    Inert("Ptr"),
    Inert("WindowPtr"),
    Inert("OSType"),
    Inert("CString"),
    Inert("PString"),
    Inert("Short"),
    Inert("Class"),
};

const ArrayTypeReference kStringArrayType = {{kArrayTypeKind}, &gBuiltinTypes[kTypeString], 1};
