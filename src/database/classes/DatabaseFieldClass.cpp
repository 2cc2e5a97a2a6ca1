// The DatabaseCursorField class and its subclass DatabaseField: one column of a
// RecordSet. Reading fetches the current row's value through the cursor (or
// the value an edit queued for it); writing while the set is being edited
// queues the value as text for Update.
#include <algorithm>

#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"
#include "database/classes/FieldValues.h"
#include "runtime/binding/BindingInterfaces.h"
#include "runtime/dates/DateObject.h"
#include "runtime/numbers/NumberTexts.h"
#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/variants/Variant.h"

namespace {

// The least instance size. The definitions below take the larger of this and the struct's size. On
// i386 the header takes 24 bytes, the set pointer 4 and the column 4, which makes 32; wider
// pointers make the struct larger.
constexpr int32_t kFieldInstanceSize = 32;

// Walks the list from its head. QueueFieldValue keeps one node per column, so the first match is
// the sole one. Nil means that the column has no edit.
dbEditNode* QueuedEdit(RecordSetObject* set, int32_t column) {
  for (dbEditNode* node = set->edits; node; node = node->next)
    if (node->column == column) return node;
  return nullptr;
}

// The field's current value while it lives: the queued edit's text, or the
// engine's bytes, released when the reading ends. Empty at EOF or BOF, on a
// closed set and without a columnValue slot.
class Reading {
 public:
  // kPending may still carry a nil text, so its users must allow for that. kEngine is the one kind
  // that owes the engine a release.
  enum Kind { kEmpty, kPending, kEngine };

  // Each early return leaves the kind at kEmpty, which tells the getters to give nil or 0 and the
  // destructor to release nothing.
  Reading(RuntimeObject* field, bool useQueue) {
    if (!field || !AsField(field)->recordSet) return;
    mSet = AsRecordSet(AsField(field)->recordSet);
    int32_t column = AsField(field)->column;
    // These tests come before the look into the queue, so a queued edit is not readable either
    // once the set is closed or off its rows.
    if (mSet->eof || mSet->bof || !mSet->handle || !mSet->cursor || !mSet->cursor->columnValue) return;
    if (useQueue) {
      if (dbEditNode* node = QueuedEdit(mSet, column)) {
        mKind = kPending;
        // Borrowed from the node with no reference added. A getter that hands it out must add one.
        mPending = node->value;
        return;
      }
    }
    // Set to nil and 0 first, so outputs the engine leaves untouched read as a value without data.
    const void* data = nullptr;
    uint8_t type = 0;
    int32_t length = 0;
    mSet->cursor->columnValue(mSet->handle, column, &data, &type, &length);
    // Keeps the engine's pointer, not a copy of the bytes. Whatever a getter makes from it must be
    // finished before this Reading ends.
    mValue = FieldValue{static_cast<const uint8_t*>(data), type, length};
    mKind = kEngine;
  }
  ~Reading() {
    // releaseValue is an optional slot. The kind is tested first because mSet may be nil for the
    // other kinds, while kEngine is set after the handle and cursor were checked.
    if (mKind == kEngine && mSet->cursor->releaseValue) mSet->cursor->releaseValue(mSet->handle);
  }
  // A copy would release the same engine value a second time when it ends.
  Reading(const Reading&) = delete;
  Reading& operator=(const Reading&) = delete;

  Kind kind() const { return mKind; }
  stringStorage* pending() const { return mPending; }
  const FieldValue& value() const { return mValue; }

 private:
  Kind mKind = kEmpty;
  RecordSetObject* mSet = nullptr;
  stringStorage* mPending = nullptr;
  FieldValue mValue = {nullptr, 0, 0};
};

// The queue gets a reference of its own in QueueFieldValue, so the string passed here may be a
// temporary that ends with the call.
void Queue(RuntimeObject* field, const string& text, int32_t kind = kColumnText) {
  QueueFieldValue(field, text.Storage(), kind);
}

}  // namespace

// Replaces the column's queued value or adds a node for it; the engine is not called here. A nil
// value is stored like another, as an edit of the column.
void QueueFieldValue(RuntimeObject* field, stringStorage* value, int32_t kind) {
  if (!field || !AsField(field)->recordSet) return;
  RecordSetObject* set = AsRecordSet(AsField(field)->recordSet);
  if (!set->editing) return;
  int32_t column = AsField(field)->column;
  // Taken before the old value is released. If the same string is written twice, the node may hold
  // its last reference, and releasing first would free it.
  stringStorage::AddReference(value);
  if (dbEditNode* node = QueuedEdit(set, column)) {
    stringStorage::RemoveReference(node->value);
    node->value = value;
    // The cast holds because node is the first member of QueuedEditNode and the nodes queued here
    // are made as that type. The kind must change with the value: a Boolean overwritten by text
    // would otherwise still be marked as Boolean.
    reinterpret_cast<QueuedEditNode*>(node)->kind = kind;
  } else {
    // New nodes go to the head, while a rewrite keeps its place. Writing columns 0, 2 and 0 again
    // leaves the list as 2, 0, with the second value in the node of column 0.
    set->edits = &(new QueuedEditNode{{set->edits, column, value}, kind})->node;
  }
}

extern "C" {

void databaseCursorFieldDestructor(RuntimeObject* field) noexcept {
  if (RuntimeObject* set = AsField(field)->recordSet) {
    // Cleared before the unlock, which may drop the last reference and destroy the set, so the
    // field does not point to it by then.
    AsField(field)->recordSet = nullptr;
    RuntimeUnlockObject(set);
  }
}

stringStorage* cursorFieldNameGetter(RuntimeObject* field, int32_t) noexcept {
  if (!field || !AsField(field)->recordSet) return nullptr;
  return ColumnNameOf(AsField(field)->recordSet, AsField(field)->column);
}

// Both paths hand the caller a reference of its own. The queue keeps its reference to a pending
// text, hence the added one.
stringStorage* cursorFieldStringValueGetter(RuntimeObject* field, int32_t) noexcept {
  Reading r(field, true);
  if (r.kind() == Reading::kPending) {
    stringStorage::AddReference(r.pending());
    return r.pending();
  }
  // The text is built while the return value is evaluated, before r's destructor gives the bytes
  // back to the engine. The other getters rely on the same order.
  return r.kind() == Reading::kEngine ? FieldText(r.value()).ExtractStringStorage() : nullptr;
}

// A queued edit is held as text whatever setter wrote it, so it is parsed again here; an engine
// value is converted from its bytes and type code.
double cursorFieldDoubleValueGetter(RuntimeObject* field, int32_t) noexcept {
  Reading r(field, true);
  if (r.kind() == Reading::kPending) return PendingDouble(r.pending());
  return r.kind() == Reading::kEngine ? FieldDouble(r.value()) : 0;
}

int64_t CursorFieldInt64ValueGetter(RuntimeObject* field, int32_t) noexcept {
  Reading r(field, true);
  // A pending text is read as a Double and then cut to an integer: a queued 12.7 gives 12.
  if (r.kind() == Reading::kPending) return RuntimeCvtReal64ToSInt64(PendingDouble(r.pending()));
  return r.kind() == Reading::kEngine ? FieldInt64(r.value()) : 0;
}

int32_t cursorFieldIntegerValueGetter(RuntimeObject* field, int32_t) noexcept {
  Reading r(field, true);
  if (r.kind() == Reading::kPending) return RuntimeCvtReal64ToSInt32(PendingDouble(r.pending()));
  if (r.kind() != Reading::kEngine) return 0;
  // Read in 64 bits so that the range can be tested: 2147483647 is returned as it is, while
  // 3000000000 goes through the Double conversion.
  int64_t value = FieldInt64(r.value());
  // Outside 32 bits the value takes the truncation's out-of-range result, as a Double would.
  return value >= INT32_MIN && value <= INT32_MAX ? int32_t(value) : RuntimeCvtReal64ToSInt32(double(value));
}

Currency CursorFieldCurrencyValueGetter(RuntimeObject* field, int32_t) noexcept {
  Reading r(field, true);
  if (r.kind() == Reading::kPending) return PendingCurrency(r.pending());
  return r.kind() == Reading::kEngine ? FieldCurrency(r.value()) : 0;
}

int32_t CursorFieldBooleanValueGetter(RuntimeObject* field, int32_t) noexcept {
  Reading r(field, true);
  if (r.kind() == Reading::kPending) return PendingBoolean(r.pending()) ? 1 : 0;
  // The && binds tighter than the ?:, so this gives 1 for an engine value that is true and 0 for a
  // false or empty one.
  return r.kind() == Reading::kEngine && FieldBoolean(r.value()) ? 1 : 0;
}

RuntimeObject* cursorFieldDateValueGetter(RuntimeObject* field, int32_t) noexcept {
  Reading r(field, true);
  // A nil pending text gives a nil date without being parsed. Other text is read in the SQL form
  // that the DateValue setter queues.
  if (r.kind() == Reading::kPending) return r.pending() ? NewDateFromSQLDateTime(r.pending()) : nullptr;
  return r.kind() == Reading::kEngine ? FieldDate(r.value()) : nullptr;
}

RuntimeObject* CursorFieldValueGetter(RuntimeObject* field, int32_t) noexcept {
  Reading r(field, true);
  // A pending edit comes back as a String variant whatever its kind: a Boolean just written
  // through Value reads as its queued text until the edit leaves the queue.
  if (r.kind() == Reading::kPending) return StringToVariant(r.pending());
  return r.kind() == Reading::kEngine ? FieldVariant(r.value()) : nullptr;
}

stringStorage* cursorFieldNativeValueGetter(RuntimeObject* field, int32_t) noexcept {
  // The false makes Reading skip the queue, since a pending edit has no engine bytes to show.
  Reading r(field, false);
  // A value without data or with a length of 0 or less gives nil. The test also keeps a negative
  // length from turning into a huge unsigned one below.
  if (r.kind() != Reading::kEngine || !r.value().data || r.value().length <= 0) return nullptr;
  // The bytes go out without text conversion, and the unknown encoding marks them as not known to
  // be text.
  return stringStorage::FromBytes(r.value().data, uint32_t(r.value().length), kEncodingUnknown);
}

// This platform reads no picture from a column: no picture format of the other
// platform, and no JPEG reader.
RuntimeObject* cursorFieldMactPictGetter(RuntimeObject*, int32_t) noexcept { return nullptr; }
RuntimeObject* cursorFieldJPEGGetter(RuntimeObject*, int32_t) noexcept { return nullptr; }

void databaseCursorFieldSetString(RuntimeObject* field, stringStorage* value) noexcept {
  QueueFieldValue(field, value, kColumnText);
}

void cursorFieldStringValueSetter(RuntimeObject* field, int32_t, stringStorage* value) noexcept {
  databaseCursorFieldSetString(field, value);
}
void cursorFieldDoubleValueSetter(RuntimeObject* field, int32_t, double value) noexcept {
  Queue(field, QueuedDouble(value));
}
void cursorFieldIntegerValueSetter(RuntimeObject* field, int32_t, int32_t value) noexcept {
  Queue(field, DecimalText(value));
}
void CursorFieldInt64ValueSetter(RuntimeObject* field, int32_t, int64_t value) noexcept {
  Queue(field, DecimalText(value));
}
void CursorFieldCurrencyValueSetter(RuntimeObject* field, int32_t, Currency value) noexcept {
  Queue(field, QueuedCurrency(value));
}
// Just the low byte of the argument counts: 256 is queued as false and 257 as true. The kind goes
// along so that Update can tell this text from an ordinary string.
void CursorFieldBooleanValueSetter(RuntimeObject* field, int32_t, int32_t value) noexcept {
  Queue(field, QueuedBoolean((value & 0xFF) != 0), kColumnBoolean);
}
void cursorFieldDateValueSetter(RuntimeObject* field, int32_t, RuntimeObject* date) noexcept {
  if (date) Queue(field, string::Adopt(DateToSQLDateTime(date)));
}
void CursorFieldValueSetter(RuntimeObject* field, int32_t, RuntimeObject* value) noexcept {
  int32_t kind = kColumnText;
  // A statement of its own, because QueuedVariant may change kind through the pointer. Inside the
  // call to Queue the order of the arguments would be unspecified, and the old kind could be
  // passed.
  const string text = QueuedVariant(value, &kind);
  Queue(field, text, kind);
}
// Pictures go as NULL: the other platform's format does not exist here, and
// saving as JPEG writes nothing, so no JPEG bytes can be read back.
void cursorFieldMactPictSetter(RuntimeObject* field, int32_t, RuntimeObject*) noexcept { Queue(field, string()); }
void cursorFieldJPEGSetter(RuntimeObject* field, int32_t, RuntimeObject*) noexcept { Queue(field, string()); }

// The method forms share the property getters, so getString and the conversions below see queued
// edits and empty rows just as the properties do.
stringStorage* databaseCursorFieldGetString(RuntimeObject* field) noexcept {
  return cursorFieldStringValueGetter(field, 0);
}
RuntimeObject* CursorFieldConvertToDate(RuntimeObject* field) noexcept { return cursorFieldDateValueGetter(field, 0); }
stringStorage* CursorFieldConvertToString(RuntimeObject* field) noexcept {
  return cursorFieldStringValueGetter(field, 0);
}
int32_t CursorFieldConvertToInteger(RuntimeObject* field) noexcept { return cursorFieldIntegerValueGetter(field, 0); }
int64_t CursorFieldConvertToInt64(RuntimeObject* field) noexcept { return CursorFieldInt64ValueGetter(field, 0); }
double CursorFieldConvertToDouble(RuntimeObject* field) noexcept { return cursorFieldDoubleValueGetter(field, 0); }
int32_t CursorFieldConvertToBoolean(RuntimeObject* field) noexcept {
  return CursorFieldBooleanValueGetter(field, 0);
}

}  // extern "C"

// Builds one property row. The accessor's name is written once and gives both the address and the
// text of the name, so the two cannot drift apart.
#define VQ_FIELD_VALUE(name, type, getter, setter)                                                             \
  {                                                                                                           \
    kDescriptorConsole, name, type, reinterpret_cast<void*>(&getter), #getter, reinterpret_cast<void*>(&setter), \
        #setter, 0, 0                                                                                          \
  }
// The nil setter and setter name mark the property as read-only.
#define VQ_FIELD_READ_ONLY(name, type, getter) \
  { kDescriptorConsole, name, type, reinterpret_cast<void*>(&getter), #getter, nullptr, nullptr, 0, 0 }

// Fills the tables, completes the rows whose types come from getters, then defines the class. The
// tables are static because the description keeps pointers to them.
ObjectDefinition* GetDatabaseCursorFieldDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* picture = &kPictureClass;
  const TypeReference* date = GetDateDefinition();
  static PropertyDescriptor properties[] = {
      VQ_FIELD_READ_ONLY("Name", text, cursorFieldNameGetter),
      VQ_FIELD_VALUE("StringValue", text, cursorFieldStringValueGetter, cursorFieldStringValueSetter),
      VQ_FIELD_VALUE("DoubleValue", BuiltinType(kTypeDouble), cursorFieldDoubleValueGetter,
                     cursorFieldDoubleValueSetter),
      VQ_FIELD_VALUE("IntegerValue", BuiltinType(kTypeInteger), cursorFieldIntegerValueGetter,
                     cursorFieldIntegerValueSetter),
      VQ_FIELD_VALUE("Int64Value", BuiltinType(kTypeInt64), CursorFieldInt64ValueGetter,
                     CursorFieldInt64ValueSetter),
      VQ_FIELD_VALUE("CurrencyValue", BuiltinType(kTypeCurrency), CursorFieldCurrencyValueGetter,
                     CursorFieldCurrencyValueSetter),
      VQ_FIELD_READ_ONLY("NativeValue", text, cursorFieldNativeValueGetter),
      VQ_FIELD_VALUE("DateValue", nullptr, cursorFieldDateValueGetter, cursorFieldDateValueSetter),
      VQ_FIELD_VALUE("MacPictValue", picture, cursorFieldMactPictGetter, cursorFieldMactPictSetter),
      VQ_FIELD_VALUE("JPEGValue", picture, cursorFieldJPEGGetter, cursorFieldJPEGSetter),
      VQ_FIELD_VALUE("BooleanValue", BuiltinType(kTypeBoolean), CursorFieldBooleanValueGetter,
                     CursorFieldBooleanValueSetter),
      VQ_FIELD_VALUE("Value", nullptr, CursorFieldValueGetter, CursorFieldValueSetter),
  };
  static ParameterRecord stringParameter[] = {{"v", text, 0, 0, 0, 0}};
  // The Operator_Convert rows take no parameters and differ in their return type alone, which is
  // what tells them apart.
  static MethodDescriptor methods[] = {
      VQ_CONSOLE_METHOD("getString", text, nullptr, 0, VQ_FUNCTION_REF(databaseCursorFieldGetString)),
      VQ_CONSOLE_METHOD("setString", nullptr, stringParameter, 1, VQ_FUNCTION_REF(databaseCursorFieldSetString)),
      VQ_CONSOLE_METHOD("Operator_Convert", nullptr, nullptr, 0, VQ_FUNCTION_REF(CursorFieldConvertToDate)),
      VQ_CONSOLE_METHOD("Operator_Convert", text, nullptr, 0, VQ_FUNCTION_REF(CursorFieldConvertToString)),
      VQ_CONSOLE_METHOD("Operator_Convert", BuiltinType(kTypeInteger), nullptr, 0,
                    VQ_FUNCTION_REF(CursorFieldConvertToInteger)),
      VQ_CONSOLE_METHOD("Operator_Convert", BuiltinType(kTypeInt64), nullptr, 0,
                    VQ_FUNCTION_REF(CursorFieldConvertToInt64)),
      VQ_CONSOLE_METHOD("Operator_Convert", BuiltinType(kTypeDouble), nullptr, 0,
                    VQ_FUNCTION_REF(CursorFieldConvertToDouble)),
      VQ_CONSOLE_METHOD("Operator_Convert", BuiltinType(kTypeBoolean), nullptr, 0,
                    VQ_FUNCTION_REF(CursorFieldConvertToBoolean)),
  };
  // The rows that name a class known only from its getter (DateValue, Value,
  // the conversion to Date), written after the tables.
  properties[7].type = date;
  // The indexes count from 0: DateValue is row 7 and Value row 11 of the properties, and the Date
  // conversion row 2 of the methods. A row added or moved above them must change these numbers, or
  // another row gets the type.
  properties[11].type = GetVariantDefinition();
  methods[2].returnType = date;
  static ObjectDefinition* (*const interfaces[])() = {GetStringProviderDefinition};
  static const ClassDescription description = {
      {std::max(kFieldInstanceSize, int32_t(sizeof(DatabaseFieldObject))), {},
       VQ_FUNCTION_REF(databaseCursorFieldDestructor), properties, CountOf(properties), methods, CountOf(methods)},
      "DatabaseCursorField", nullptr, kDescriptorConsole, false, nullptr, 0, nullptr, 0, nullptr, 0, interfaces,
      CountOf(interfaces)};
  // Comes after the rows above are complete, so the definition is made from tables that hold their
  // final types.
  return DefineBuiltinClass(definition, description);
}

#undef VQ_FIELD_VALUE
#undef VQ_FIELD_READ_ONLY

// Adds no properties, methods or destructor of its own and names DatabaseCursorField as its base.
// Both classes use the DatabaseFieldObject layout, so the entry points above work on either and
// the two sizes must stay equal.
ObjectDefinition* GetDatabaseFieldDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  static const ClassDescription description = {
      {std::max(kFieldInstanceSize, int32_t(sizeof(DatabaseFieldObject))), {}, {}, nullptr, 0, nullptr, 0},
      "DatabaseField", GetDatabaseCursorFieldDefinition, kDescriptorConsole, false, nullptr, 0, nullptr, 0, nullptr, 0,
      nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}
