// Conversions of column values between the engine's layouts and the language's types.
#include "database/classes/FieldValues.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "database/interface/EngineInterface.h"
#include "runtime/dates/DateObject.h"
#include "runtime/numbers/NumberTexts.h"
#include "runtime/text/NumberFormat.h"
#include "runtime/variants/Variant.h"

namespace {

// Copies with memcpy because the engine's bytes need not be aligned for T. A value longer than T
// is accepted and only its first sizeof(T) bytes count; on failure *out keeps what the caller put
// there.
template <typename T>
bool Read(const FieldValue& v, T* out) {
  if (!v.data || v.length < int32_t(sizeof(T))) return false;
  memcpy(out, v.data, sizeof(T));
  return true;
}

// The column type picks the width and the result is sign-extended to 64 bits. Any other code is
// read as eight bytes, so callers test IsInteger first or come from an integer case.
int64_t ReadInteger(const FieldValue& v) {
  int16_t i16 = 0;
  int32_t i32 = 0;
  int64_t i64 = 0;
  switch (v.type) {
    case kColumnInt16: return Read(v, &i16) ? i16 : 0;
    case kColumnInt32: return Read(v, &i32) ? i32 : 0;
    default: return Read(v, &i64) ? i64 : 0;
  }
}

bool IsInteger(uint8_t type) { return type == kColumnInt16 || type == kColumnInt32 || type == kColumnInt64; }
bool IsBytes(uint8_t type) {
  return type == kColumnBytes || type == kColumnText || type == kColumnBlob || type == kColumnLongText ||
         type == kColumnLongBinary;
}
bool IsDateOrTime(uint8_t type) { return type == kColumnDate || type == kColumnTime || type == kColumnTimestamp; }

string Bytes(const FieldValue& v) {
  // The length is signed: a negative one must stop here, since the cast to uint32_t below would
  // turn it into a huge size.
  if (!v.data || v.length <= 0) return string();
  return string::Adopt(stringStorage::FromBytes(v.data, uint32_t(v.length), kEncodingUnknown));
}

string Ascii(const char* text) { return string(text, uint32_t(strlen(text)), kEncodingASCII); }

// The six date and time fields (year, month, day, hour, minute, second), each
// read as a big-endian number into the reader's own values; false when short.
bool DateFields(const FieldValue& v, int32_t fields[6]) {
  // Each field takes two bytes, so a timestamp needs 12 bytes and a date or a time 6.
  int count = v.type == kColumnTimestamp ? 6 : 3;
  if (!v.data || v.length < 2 * count) return false;
  // A time's three fields go to slots 3 to 5, so hour, minute and second have the same places for
  // each type and the date slots stay 0.
  int first = v.type == kColumnTime ? 3 : 0;
  for (int i = 0; i < 6; ++i) fields[i] = 0;
  // High byte first: 0x07 0xE8 gives 7 * 256 + 232 = 2024.
  for (int i = 0; i < count; ++i) fields[first + i] = v.data[2 * i] << 8 | v.data[2 * i + 1];
  return true;
}

// Fields from DateFields lie between 0 and 65535, so even the longest text, 17 characters, fits
// the buffer. The year is not padded: 2024, 3, 5 gives "2024-03-05".
string DateText(const int32_t f[6]) {
  char text[32];
  snprintf(text, sizeof text, "%d-%02d-%02d", f[0], f[1], f[2]);
  return Ascii(text);
}
string TimeText(const int32_t f[6]) {
  char text[32];
  snprintf(text, sizeof text, "%02d:%02d:%02d", f[3], f[4], f[5]);
  return Ascii(text);
}

// Number texts of the database read with "." as their decimal point, as SQL and
// the setters write them, whatever the locale.
double Val(const string& text) { return ValCore(text, nullptr); }

// The raw scaled integer, in ten-thousandths: 125000 stands for 12.5.
Currency CurrencyValue(const FieldValue& v) {
  Currency c = 0;
  return Read(v, &c) ? c : 0;
}

}  // namespace

string FieldText(const FieldValue& v) {
  float single = 0;
  double number = 0;
  int32_t f[6];
  // An integer too short for its type still gives "0", whereas a short single, double, date or
  // time gives an empty text.
  if (IsInteger(v.type)) return DecimalText(ReadInteger(v));
  if (IsBytes(v.type)) return Bytes(v);
  switch (v.type) {
    case kColumnSingle: return Read(v, &single) ? NumberToString(single, -1, 7) : string();
    case kColumnDouble: return Read(v, &number) ? NumberToString(number, -1, 10) : string();
    case kColumnDate: return DateFields(v, f) ? DateText(f) : string();
    case kColumnTime: return DateFields(v, f) ? TimeText(f) : string();
    case kColumnTimestamp: return DateFields(v, f) ? DateText(f) + Ascii(" ") + TimeText(f) : string();
    case kColumnCurrency: return CurrencyText(CurrencyValue(v));
    case kColumnBoolean: return Ascii(v.length > 0 && v.data && v.data[0] ? "true" : "false");
    case kColumnRuntimeString: {
      // The column's bytes hold a pointer to a string storage, not characters, so the pointer
      // itself is what Read copies out.
      stringStorage* s = nullptr;
      return Read(v, &s) ? string(s) : string();
    }
    default: return string();
  }
}

double FieldDouble(const FieldValue& v) {
  float single = 0;
  double number = 0;
  if (IsInteger(v.type)) return double(ReadInteger(v));
  if (IsBytes(v.type)) return Val(Bytes(v));
  // Dates and times leave here because the switch below would answer NaN for them.
  if (IsDateOrTime(v.type)) return 0;
  switch (v.type) {
    case kColumnNull: return 0;
    case kColumnSingle: return Read(v, &single) ? single : 0;
    case kColumnDouble: return Read(v, &number) ? number : 0;
    case kColumnCurrency: return double(CurrencyValue(v)) / 10000.0;
    case kColumnBoolean: return v.length > 0 && v.data && v.data[0] ? 1 : 0;
    case kColumnRuntimeString: {
      stringStorage* s = nullptr;
      return Read(v, &s) ? Val(string(s)) : 0;
    }
    default: return std::numeric_limits<double>::quiet_NaN();
  }
}

// Integers and currencies stay out of double, which cannot hold every integer above 2^53:
// 9007199254740993 would become 9007199254740992. Currency division drops the fraction toward
// zero, so -19999 gives -1.
int64_t FieldInt64(const FieldValue& v) {
  if (IsInteger(v.type)) return ReadInteger(v);
  if (v.type == kColumnCurrency) return CurrencyValue(v) / 10000;
  return RuntimeCvtReal64ToSInt64(FieldDouble(v));
}

Currency FieldCurrency(const FieldValue& v) {
  if (v.type == kColumnCurrency) return CurrencyValue(v);
  if (IsInteger(v.type)) return RuntimeCvtSInt64ToCurrency(ReadInteger(v));
  // Texts are parsed straight to a currency rather than by way of FieldDouble, so no binary
  // rounding comes between.
  if (IsBytes(v.type) || v.type == kColumnRuntimeString) return CurrencyFromText(FieldText(v));
  double amount = FieldDouble(v);
  // FieldDouble answers NaN for codes it does not know; that becomes 0 before the conversion.
  return std::isnan(amount) ? 0 : RuntimeCvtReal64ToCurrency(amount);
}

bool FieldBoolean(const FieldValue& v) {
  float single = 0;
  double number = 0;
  if (IsInteger(v.type)) return ReadInteger(v) != 0;
  // Only the first byte decides: "true" and "T" are true, "1" is not, unlike in PendingBoolean.
  if (IsBytes(v.type)) return v.length > 0 && v.data && (v.data[0] == 't' || v.data[0] == 'T');
  switch (v.type) {
    case kColumnSingle: return Read(v, &single) && single != 0;
    case kColumnDouble: return Read(v, &number) && number != 0;
    case kColumnCurrency: return CurrencyValue(v) != 0;
    case kColumnBoolean: return v.length > 0 && v.data && v.data[0] != 0;
    default: return false;
  }
}

RuntimeObject* FieldDate(const FieldValue& v) {
  int32_t f[6];
  // The type is tested first because DateFields would read any other code as a date. A date column
  // leaves its time fields 0, which is midnight.
  if (!IsDateOrTime(v.type) || !DateFields(v, f)) return nullptr;
  // A time alone stands on the first day of year 1.
  if (v.type == kColumnTime) f[0] = f[1] = f[2] = 1;
  return NewDateFromFields(f[0], f[1], f[2], f[3], f[4], f[5]);
}

RuntimeObject* FieldVariant(const FieldValue& v) {
  float single = 0;
  double number = 0;
  switch (v.type) {
    case kColumnInt16:
    // ReadInteger keeps the column's own width, so the cast back to 32 bits loses nothing.
    case kColumnInt32: return Int32ToVariant(int32_t(ReadInteger(v)));
    case kColumnInt64: return Int64ToVariant(ReadInteger(v));
    case kColumnSingle: return DoubleToVariant(Read(v, &single) ? single : 0);
    case kColumnDouble: return DoubleToVariant(Read(v, &number) ? number : 0);
    case kColumnCurrency: return CurrencyToVariant(CurrencyValue(v));
    case kColumnBoolean: return BooleanToVariant(FieldBoolean(v) ? 1 : 0);
    case kColumnDate:
    case kColumnTime:
    case kColumnTimestamp: {
      RuntimeObject* date = FieldDate(v);
      RuntimeObject* variant = date ? DateToVariant(date) : nullptr;
      // FieldDate made this Date for us; our reference is given up only after the variant has been
      // built from it.
      RuntimeUnlockObject(date);
      return variant;
    }
    default:
      // The temporary string lives until the end of the full expression, so its storage stays
      // valid throughout the StringToVariant call.
      if (IsBytes(v.type) || v.type == kColumnRuntimeString) return StringToVariant(FieldText(v).Storage());
      return nullptr;
  }
}

// A null text is a queued NULL and reads as 0.
double PendingDouble(stringStorage* text) { return text ? Val(string(text)) : 0; }

bool PendingBoolean(stringStorage* text) {
  // A queued "true" reads true: the first letter counts as well as a non-zero number.
  const char* c = stringStorage::CString(text);
  if (c[0] == 't' || c[0] == 'T') return true;
  return RuntimeCvtReal64ToSInt32(PendingDouble(text)) != 0;
}

Currency PendingCurrency(stringStorage* text) { return CurrencyFromText(string(text)); }

string QueuedDouble(double value) { return NumberToString(value, -1, 20); }
string QueuedCurrency(Currency value) { return CurrencyText(value); }
// PendingBoolean recognises this "true" by its first letter, so the two must change together.
string QueuedBoolean(bool value) { return Ascii(value ? "true" : "false"); }

string QueuedVariant(RuntimeObject* value, int32_t* kind) {
  // Set before the switch so that every return leaves a kind; only a boolean replaces it, and
  // numbers and dates go as text.
  if (kind) *kind = kColumnText;
  switch (VarType(value)) {
    case kVarNil:
    case kVarObject: return string();
    case kVarInteger:
      // Unsigned values share the VarType of signed ones and are told apart by class; read as
      // signed, 4294967295 would be queued as -1.
      if (ObjectIsA(value, GetVariantUInt32Definition())) return UnsignedDecimalText(VariantToUInt32(value));
      return DecimalText(VariantToInt32(value));
    case kVarLong:
      if (ObjectIsA(value, GetVariantUInt64Definition())) return UnsignedDecimalText(VariantToUInt64(value));
      return DecimalText(VariantToInt64(value));
    case kVarDouble: return QueuedDouble(VariantToDouble(value));
    case kVarDate: {
      RuntimeObject* date = VariantToDate(value);
      // The text is made while the date is still held, and the date is released afterwards.
      string text = date ? string::Adopt(DateToSQLDateTime(date)) : string();
      RuntimeUnlockObject(date);
      return text;
    }
    case kVarBoolean:
      if (kind) *kind = kColumnBoolean;
      return QueuedBoolean(VariantToBoolean(value) != 0);
    // Kinds without a case of their own, strings among them, are queued as their string form.
    default: {
      string text = string::Adopt(VariantToString(value));
      // An empty text is not NULL: it goes as one zero byte.
      return text.IsEmpty() ? string("\0", 1, kEncodingASCII) : text;
    }
  }
}
