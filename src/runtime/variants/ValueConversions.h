// The conversion and hash rules of the value classes: one template per target,
// specialised by class kind, behind the "Operator_Convert" and "Operator_Hash"
// methods of each class.
#pragma once

#include <cmath>
#include <type_traits>

#include "runtime/variants/Variant.h"
#include "runtime/variants/ValueBox.h"

// Number texts that the conversions read (numbers/NumberTexts.h).
double ValCore(const string& text, bool* invalid);
double ValueTextNumber(const string& text);
int64_t ValueTextWhole(const string& text);
uint64_t ValueTextUnsigned(const string& text);
string DecimalText(int64_t value);
string UnsignedDecimalText(uint64_t value);
string CurrencyText(Currency value);
Currency CurrencyFromText(const string& text);

namespace value_rules {

template <typename C>
constexpr bool kIsInteger = std::is_same<C, Int32Class>::value || std::is_same<C, UInt32Class>::value ||
                            std::is_same<C, Int64Class>::value || std::is_same<C, UInt64Class>::value;
template <typename C>
constexpr bool kIsFloat = std::is_same<C, SingleClass>::value || std::is_same<C, DoubleClass>::value;
template <typename C>
constexpr bool kIsString = std::is_same<C, StringClass>::value;
template <typename C>
constexpr bool kIsBoolean = std::is_same<C, BooleanClass>::value;
template <typename C>
constexpr bool kIsColor = std::is_same<C, ColorClass>::value;
template <typename C>
constexpr bool kIsCurrency = std::is_same<C, CurrencyClass>::value;

template <typename C>
typename C::Stored Value(RuntimeObject* o) {
  return BoxedValue<typename C::Stored>(o);
}

inline string Text(RuntimeObject* o) { return string(BoxedValue<stringStorage*>(o)); }
inline double TextValue(RuntimeObject* o) { return ValueTextNumber(Text(o)); }

// Signed 64-bit view of a numeric class: integers as stored (colours read as signed),
// floats truncated, currency in whole units, Booleans as their byte, texts by
// their one whole reading (so every integer target of a text agrees).
template <typename C>
int64_t WholeValue(RuntimeObject* o) {
  if constexpr (kIsFloat<C>) return RuntimeCvtReal64ToSInt64(double(Value<C>(o)));
  else if constexpr (kIsCurrency<C>) return RuntimeCvtCurrencyToSInt64(Value<C>(o));
  else if constexpr (kIsColor<C>) return int64_t(int32_t(Value<C>(o)));
  else if constexpr (kIsString<C>) return ValueTextWhole(Text(o));
  else return int64_t(Value<C>(o));
}

template <typename C>
double RealValue(RuntimeObject* o) {
  if constexpr (kIsCurrency<C>) return RuntimeCvtCurrencyToReal64(Value<C>(o));
  else if constexpr (kIsColor<C>) return double(int32_t(Value<C>(o)));
  else if constexpr (kIsString<C>) return TextValue(o);
  else return double(Value<C>(o));
}

// A text gives what its Double gives: a number out of the Integer range is
// not narrowed to its low 32 bits, which would pass for another number.
template <typename C>
int32_t ToInt32(RuntimeObject* o) {
  if constexpr (kIsFloat<C>) return RuntimeCvtReal64ToSInt32(double(Value<C>(o)));
  else if constexpr (kIsString<C>) return RuntimeCvtReal64ToSInt32(TextValue(o));
  else return int32_t(uint32_t(uint64_t(WholeValue<C>(o))));
}
template <typename C>
uint32_t ToUInt32(RuntimeObject* o) {
  return uint32_t(uint64_t(WholeValue<C>(o)));
}
template <typename C>
int64_t ToInt64(RuntimeObject* o) {
  return WholeValue<C>(o);
}
template <typename C>
uint64_t ToUInt64(RuntimeObject* o) {
  if constexpr (kIsFloat<C>) return RuntimeCvtReal64ToUInt64(double(Value<C>(o)));
  else if constexpr (kIsString<C>) return ValueTextUnsigned(Text(o));
  else if constexpr (std::is_same<C, UInt64Class>::value) return Value<C>(o);
  else return uint64_t(WholeValue<C>(o));
}
template <typename C>
int32_t ToBoolean(RuntimeObject* o) {
  if constexpr (kIsString<C>) {
    string text = Text(o);
    return text.Compare(string("true")) == 0 || text.Compare(string("1")) == 0;
  } else if constexpr (kIsBoolean<C>) {
    return Value<C>(o);
  } else {
    return Value<C>(o) != 0;
  }
}
template <typename C>
float ToSingle(RuntimeObject* o) {
  return float(RealValue<C>(o));
}
template <typename C>
double ToDouble(RuntimeObject* o) {
  return RealValue<C>(o);
}
template <typename C>
uint32_t ToColor(RuntimeObject* o) {
  if constexpr (kIsBoolean<C>) return Value<C>(o) ? 0xFFFFFFu : 0u;
  else if constexpr (kIsString<C>) return VariantColorFromText(Text(o));
  else return ToUInt32<C>(o);
}
template <typename C>
string ToText(RuntimeObject* o) {
  if constexpr (kIsString<C>) return Text(o);
  else if constexpr (kIsFloat<C>) return VariantFloatText(double(Value<C>(o)));
  else if constexpr (kIsBoolean<C>) return string(Value<C>(o) ? "True" : "False");
  else if constexpr (kIsColor<C>) return VariantColorText(Value<C>(o));
  else if constexpr (kIsCurrency<C>) return CurrencyText(Value<C>(o));
  else if constexpr (std::is_same<C, UInt32Class>::value || std::is_same<C, UInt64Class>::value)
    return UnsignedDecimalText(uint64_t(Value<C>(o)));
  else return DecimalText(int64_t(Value<C>(o)));
}
template <typename C>
Currency ToCurrency(RuntimeObject* o) {
  if constexpr (kIsCurrency<C>) return Value<C>(o);
  else if constexpr (kIsFloat<C>) return RuntimeCvtReal64ToCurrency(double(Value<C>(o)));
  else if constexpr (kIsString<C>) return CurrencyFromText(Text(o));
  else if constexpr (std::is_same<C, UInt64Class>::value) return RuntimeCvtUInt64ToCurrency(Value<C>(o));
  else return RuntimeCvtSInt64ToCurrency(int64_t(Value<C>(o)));
}

// The string hash: h = h * 31 + b over the bytes, ASCII letters upper-cased, each
// byte taken as a signed 8-bit number; the empty string hashes to 0.
inline int32_t TextHash(const stringStorage* s) {
  uint32_t h = 0;
  const char* p = stringStorage::CString(s);
  for (int32_t i = 0, n = stringStorage::Length(s); i < n; ++i) {
    char c = p[i];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    h = h * 31u + uint32_t(int32_t(int8_t(c)));
  }
  return int32_t(h);
}

template <typename C>
int32_t Hash(RuntimeObject* o) {
  if constexpr (kIsString<C>) return TextHash(Value<C>(o));
  else if constexpr (kIsBoolean<C>) return Value<C>(o);
  else {
    typename C::Stored v = Value<C>(o);
    return int32_t(HashBlock(&v, sizeof v));
  }
}

}  // namespace value_rules
