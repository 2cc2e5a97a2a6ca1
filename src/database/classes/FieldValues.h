// One column value as an engine hands it out (type code, bytes, length), and its
// conversions to the language's types. The bytes are the engine's: every
// conversion copies what it needs and writes nothing through the pointer. A
// value shorter than its type's layout reads as empty.
#pragma once

#include <cstdint>

#include "runtime/exceptions/NumericConversions.h"
#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

struct FieldValue {
  const uint8_t* data;
  uint8_t type;  // a ColumnTypeCode
  int32_t length;
};

// StringValue: decimal integers, the bytes of texts and blobs (no encoding),
// "Y-MM-DD", "HH:MM:SS", a currency's decimal amount, "true"/"false".
string FieldText(const FieldValue& v);
// DoubleValue: numbers as they are, a currency's amount, Val of texts, 0 for
// dates, NaN for codes nothing produces.
double FieldDouble(const FieldValue& v);
// Int64Value: integers exactly, everything else DoubleValue truncated toward zero.
int64_t FieldInt64(const FieldValue& v);
// CurrencyValue: the amount as a Currency (a currency column exactly).
Currency FieldCurrency(const FieldValue& v);
bool FieldBoolean(const FieldValue& v);
// DateValue: a Date of the date and time fields; nil for other codes.
RuntimeObject* FieldDate(const FieldValue& v);
// Value: a variant of the column's own kind; nil for null and unknown codes.
RuntimeObject* FieldVariant(const FieldValue& v);

// The same conversions of a value queued by an edit (nil for NULL).
double PendingDouble(stringStorage* text);
bool PendingBoolean(stringStorage* text);
Currency PendingCurrency(stringStorage* text);

// The text a setter queues for a value of each kind.
string QueuedDouble(double value);
string QueuedCurrency(Currency value);
string QueuedBoolean(bool value);
// A variant by its VarType, unsigned integers by their own reading; nil (NULL)
// for nil and objects, never an empty text. kind, when given, takes the
// ColumnTypeCode of the value's kind (kColumnBoolean for a truth).
string QueuedVariant(RuntimeObject* value, int32_t* kind = nullptr);
