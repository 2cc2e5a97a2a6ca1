// The DatabaseRecord class: a free-standing list of named column values in text
// form, filled by the application and inserted through Database.InsertRecord,
// either by the engine's addTableRecord or as an INSERT statement.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"
#include "database/classes/DatabaseRecord.h"
#include "database/classes/FieldValues.h"
#include "database/engine/EngineCursor.h"
#include "database/engine/EngineSlots.h"
#include "runtime/binding/BindingInterfaces.h"
#include "runtime/dates/DateObject.h"
#include "runtime/numbers/NumberTexts.h"
#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/strings/UStr.h"

namespace {

// Walks from the head and returns the first column whose name matches; ustrcasecmpASCII ignores
// letter case, so "ID" and "id" are one column. The getters and setters both look names up here,
// which keeps a name set twice from making two columns.
dbRecordColumn* Find(RuntimeObject* record, stringStorage* name) {
  for (dbRecordColumn* c = AsDatabaseRecord(record)->columns; c; c = c->next)
    if (ustrcasecmpASCII(stringStorage::CString(c->name), stringStorage::CString(name)) == 0) return c;
  return nullptr;
}

// A record's columns go on, after the 16 bytes engines read, with the kind of
// the value last set (a ColumnTypeCode): the type code stays the first
// setter's, as engines compiled apart read it, while the built-in engine
// converts the value by its own kind.
struct KindedColumn {
  // Must stay the first member: the list links point at this part, and the casts back to
  // KindedColumn rely on both having the same address.
  dbRecordColumn column;
  int32_t kind;
};
// Valid only for nodes allocated as KindedColumn, as SetColumn and AppendDatabaseRecordColumn do.
// On a bare dbRecordColumn, such as the copies InsertRecord makes, it would read past the end.
int32_t ValueKind(const dbRecordColumn* c) { return reinterpret_cast<const KindedColumn*>(c)->kind; }

// Replaces the value of the column of that name, keeping its type, or adds the column at the head.
void SetColumn(RuntimeObject* record, stringStorage* name, const string& value, int32_t type) {
  if (!record) return;
  // The node needs a reference of its own, since value gives its up when the caller's string goes.
  // Taking it before the old value is released also keeps the text alive when a column is set to
  // the storage it already holds.
  stringStorage* text = value.Storage();
  stringStorage::AddReference(text);
  if (dbRecordColumn* c = Find(record, name)) {
    stringStorage::RemoveReference(c->value);
    c->value = text;
    // Only the kind follows the new value. A column first set through IntegerColumn and then
    // through Column keeps type kColumnInt32 but has kind kColumnText.
    reinterpret_cast<KindedColumn*>(c)->kind = type;
    return;
  }
  // A new node owns a reference to its name as well as its value; the destructor drops both.
  stringStorage::AddReference(name);
  DatabaseRecordObject* r = AsDatabaseRecord(record);
  // The old head becomes the new node's next, so the list runs newest first: setting A and then B
  // gives B, A. getIndString and the INSERT text follow that order.
  r->columns = &(new KindedColumn{{r->columns, name, text, type}, type})->column;
}

// The value of the column (one reference), nil when there is none.
stringStorage* ColumnValue(RuntimeObject* record, stringStorage* name) {
  // A nil record and an unknown name both end in nil. Otherwise the reference added below belongs
  // to the caller: the typed getters hand it to string::Adopt, which releases it when their local
  // goes, and the text getters pass it on to their own caller.
  dbRecordColumn* c = record ? Find(record, name) : nullptr;
  if (!c) return nullptr;
  stringStorage::AddReference(c->value);
  return c->value;
}

// Copies by length and not up to a terminator, so zero bytes inside a value survive.
std::string Std(stringStorage* s) { return std::string(stringStorage::CString(s), size_t(stringStorage::Length(s))); }

}  // namespace

// Unlike SetColumn this looks up no name and adds at the tail, so values keep the order in which
// they are appended and index 1 is the first one. The record must not be nil.
void AppendDatabaseRecordColumn(RuntimeObject* record, stringStorage* value) {
  DatabaseRecordObject* r = AsDatabaseRecord(record);
  // Points at the link to fill and not at a node, so an empty list needs no case of its own: the
  // link is then the head itself.
  dbRecordColumn** tail = &r->columns;
  while (*tail) tail = &(*tail)->next;
  stringStorage::AddReference(value);
  *tail = &(new KindedColumn{{nullptr, nullptr, value, kColumnText}, kColumnText})->column;
}

extern "C" {

void databaseRecordDestructor(RuntimeObject* record) noexcept {
  DatabaseRecordObject* r = AsDatabaseRecord(record);
  // The head moves on before its node is freed, so next is never read from freed memory and the
  // list ends up nil.
  while (dbRecordColumn* c = r->columns) {
    r->columns = c->next;
    stringStorage::RemoveReference(c->name);
    stringStorage::RemoveReference(c->value);
    // The node was allocated as a KindedColumn, so it has to be deleted as one and not through its
    // first member.
    delete reinterpret_cast<KindedColumn*>(c);
  }
}

stringStorage* getDatabaseRecordColumn(RuntimeObject* r, stringStorage* name) noexcept { return ColumnValue(r, name); }
void setDatabaseRecordColumn(RuntimeObject* r, stringStorage* name, stringStorage* value) noexcept {
  SetColumn(r, name, string(value), kColumnText);
}
stringStorage* GetDatabaseRecordBlobColumn(RuntimeObject* r, stringStorage* name) noexcept {
  return ColumnValue(r, name);
}
// The bytes are stored as they come; only the type differs from a text column. In a written INSERT
// a blob is quoted like any text.
void SetDatabaseRecordBlobColumn(RuntimeObject* r, stringStorage* name, stringStorage* value) noexcept {
  SetColumn(r, name, string(value), kColumnBlob);
}
double getDatabaseRecordDoubleColumn(RuntimeObject* r, stringStorage* name) noexcept {
  string value = string::Adopt(ColumnValue(r, name));
  return PendingDouble(value.Storage());
}
void setDatabaseRecordDoubleColumn(RuntimeObject* r, stringStorage* name, double value) noexcept {
  SetColumn(r, name, QueuedDouble(value), kColumnDouble);
}
int32_t getDatabaseRecordIntegerColumn(RuntimeObject* r, stringStorage* name) noexcept {
  string value = string::Adopt(ColumnValue(r, name));
  return int32_t(vqdbDecimalInteger(std::string(value.CString(), size_t(value.Length()))));
}
void setDatabaseRecordIntegerColumn(RuntimeObject* r, stringStorage* name, int32_t value) noexcept {
  // Stored as decimal text under a number type, which is what lets InsertStatementText write it
  // without quotes.
  SetColumn(r, name, DecimalText(value), kColumnInt32);
}
int64_t GetDatabaseRecordInt64Column(RuntimeObject* r, stringStorage* name) noexcept {
  return CLongCore(string::Adopt(ColumnValue(r, name)));
}
void SetDatabaseRecordInt64Column(RuntimeObject* r, stringStorage* name, int64_t value) noexcept {
  SetColumn(r, name, DecimalText(value), kColumnInt64);
}
// The amount keeps its fraction: written and read as the decimal amount.
Currency GetDatabaseRecordCurrencyColumn(RuntimeObject* r, stringStorage* name) noexcept {
  string value = string::Adopt(ColumnValue(r, name));
  return PendingCurrency(value.Storage());
}
// kColumnCurrency is not one of the types IsNumberColumn accepts, so a written INSERT puts the
// amount in quotes.
void SetDatabaseRecordCurrencyColumn(RuntimeObject* r, stringStorage* name, Currency value) noexcept {
  SetColumn(r, name, QueuedCurrency(value), kColumnCurrency);
}
RuntimeObject* getDatabaseRecordDateColumn(RuntimeObject* r, stringStorage* name) noexcept {
  string value = string::Adopt(ColumnValue(r, name));
  // A missing column and an empty value both read as nil, which matches the setter: a nil date is
  // stored as an empty value.
  return value.IsEmpty() ? nullptr : NewDateFromSQLDateTime(value.Storage());
}
void setDatabaseRecordDateColumn(RuntimeObject* r, stringStorage* name, RuntimeObject* date) noexcept {
  // A nil date still adds the column or empties an existing one; it does not leave the old date in
  // place.
  SetColumn(r, name, date ? string::Adopt(DateToSQLDateTime(date)) : string(), kColumnDate);
}
// Pictures have no stored form here: a picture is written as an empty value and
// read back as nil.
RuntimeObject* getDatabaseRecordMacPictColumn(RuntimeObject*, stringStorage*) noexcept { return nullptr; }
void setDatabaseRecordMacPictColumn(RuntimeObject* r, stringStorage* name, RuntimeObject* picture) noexcept {
  // A nil picture changes nothing, while any other one overwrites the value the column had with an
  // empty text.
  if (picture) SetColumn(r, name, string(), kColumnText);
}
RuntimeObject* getDatabaseRecordJPEGColumn(RuntimeObject*, stringStorage*) noexcept { return nullptr; }
void setDatabaseRecordJPEGColumn(RuntimeObject* r, stringStorage* name, RuntimeObject* picture) noexcept {
  if (picture) SetColumn(r, name, string(), kColumnText);
}
int32_t GetDatabaseRecordBooleanColumn(RuntimeObject* r, stringStorage* name) noexcept {
  string value = string::Adopt(ColumnValue(r, name));
  // Only the word "true", in any letter case, reads as 1. A missing column, an empty value, "1"
  // and "yes" all read as 0.
  return ustrcasecmpASCII(value.CString(), "true") == 0 ? 1 : 0;
}
void SetDatabaseRecordBooleanColumn(RuntimeObject* r, stringStorage* name, int32_t value) noexcept {
  SetColumn(r, name, QueuedBoolean(value != 0), kColumnBoolean);
}

int32_t getDatabaseRecordFieldCount(RuntimeObject* r) noexcept {
  int32_t n = 0;
  for (dbRecordColumn* c = r ? AsDatabaseRecord(r)->columns : nullptr; c; c = c->next) ++n;
  return n;
}

stringStorage* getDatabaseRecordIndString(RuntimeObject* r, int32_t v) noexcept {
  // Positions count from 1 in list order, so after setting A and then B, v = 1 gives B and v = 2
  // gives A. Zero, a negative v or one past the end never matches and gives nil. The caller owns
  // the reference returned.
  int32_t i = 1;
  for (dbRecordColumn* c = r ? AsDatabaseRecord(r)->columns : nullptr; c; c = c->next, ++i)
    if (i == v) {
      stringStorage::AddReference(c->value);
      return c->value;
    }
  return nullptr;
}

namespace {

// Kept out of line: the kinded copy's locals want an aligned frame, which an
// entry point compiled code calls must not set up.
__attribute__((noinline)) void InsertRecord(RuntimeObject* db, stringStorage* table, RuntimeObject* record) noexcept {
  // The connection is made sure of first, because the engine and handle are used right after it.
  if (!db || !record || !EnsureDatabaseConnected(db)) return;
  DatabaseObject* d = AsDatabase(db);
  if (!d->engine) return;
  dbRecordColumn* columns = AsDatabaseRecord(record)->columns;
  if (d->engine == &vqdbEngineDefinition) {
    // The built-in engine reads each value's kind from the type code: a copy
    // of the list carries the kind of the value last set.
    std::vector<dbRecordColumn> kinded;
    // The copies borrow name and value without adding references; the record's own nodes keep them
    // alive during the call.
    for (const dbRecordColumn* c = columns; c; c = c->next)
      kinded.push_back({nullptr, c->name, c->value, ValueKind(c)});
    // Linked only once the vector is full: push_back may move the elements, and pointers taken
    // earlier would then dangle. The last copy keeps its nil next and ends the list.
    for (size_t i = 0; i + 1 < kinded.size(); ++i) kinded[i].next = &kinded[i + 1];
    // data() of an empty vector need not be nil, so a record without columns passes nil
    // explicitly.
    d->engine->addTableRecord(d->handle, table, kinded.empty() ? nullptr : kinded.data());
    return;
  }
  if (d->engine->addTableRecord) {
    // Other engines get the record's own list; they see the type of the first setter and not the
    // kind behind it.
    d->engine->addTableRecord(d->handle, table, columns);
    return;
  }
  std::string sql;
  if (!InsertStatementText(Std(table), columns, sql)) {
    // After a refusal sql holds the message and not a statement, so it goes to the database's
    // error and nothing is executed.
    VORNDatabaseSetError(db, 201, sql.c_str());
    return;
  }
  stringStorage* text = stringStorage::FromBytes(sql.data(), uint32_t(sql.size()), kEncodingUTF8);
  databaseSQLExecute(db, text);
  stringStorage::RemoveReference(text);
}

}  // namespace

void databaseInsertRecord(RuntimeObject* db, stringStorage* table, RuntimeObject* record) noexcept {
  InsertRecord(db, table, record);
}

}  // extern "C"

namespace {

// Names go into the statement unquoted, so a space, quote, bracket or comma would change its
// structure. The loop takes unsigned bytes because the 0x80 test would fail for a signed char.
bool IsPlainName(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (!(c == '_' || c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
      return false;
  return true;
}

// Integer, Double and Int64 columns hold numbers the engine reads bare; every
// other value, "01234" or "1e3" of a String column included, is a text.
bool IsNumberColumn(int32_t type) { return type == kColumnInt32 || type == kColumnDouble || type == kColumnInt64; }

// A decimal number as SQL reads one bare: sign, digits, a fraction, an exponent.
bool IsNumberText(const std::string& s) {
  // One pass from left to right: "-12.5e3", ".5" and "5." are accepted. digits counts both sides
  // of the point together, so "-" and "." alone are refused.
  size_t i = 0, digits = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  for (; i < s.size() && isdigit(static_cast<unsigned char>(s[i])); ++i) ++digits;
  if (i < s.size() && s[i] == '.')
    for (++i; i < s.size() && isdigit(static_cast<unsigned char>(s[i])); ++i) ++digits;
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    size_t exponent = 0;
    for (; i < s.size() && isdigit(static_cast<unsigned char>(s[i])); ++i) ++exponent;
    // An "e" needs at least one digit after its sign: "1e" and "1e+" are refused.
    if (exponent == 0) return false;
  }
  // Anything left over, as in "12 " or "1,5", makes it no number, and the value is quoted instead.
  return i == s.size();
}

}  // namespace

std::string QuoteSQLText(const std::string& text) {
  // O'Neil becomes 'O''Neil'; without the doubling the inner quote would end the literal early.
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

bool InsertStatementText(const std::string& table, const dbRecordColumn* columns, std::string& out) {
  std::string names, values;
  // A refusal reuses out for its message, so callers must look at the result before treating out
  // as SQL.
  if (!IsPlainName(table)) return out = "Cannot write the name \"" + table + "\" in an INSERT statement", false;
  for (const dbRecordColumn* c = columns; c; c = c->next) {
    // An empty name, as a column added by AppendDatabaseRecordColumn has, fails the check below,
    // so such a record cannot be written as an INSERT.
    std::string name = Std(c->name), value = Std(c->value);
    if (!IsPlainName(name)) return out = "Cannot write the name \"" + name + "\" in an INSERT statement", false;
    names += (names.empty() ? "" : ",") + name;
    // Both tests are needed: the type keeps a text column's "01234" quoted, and the text check
    // catches a number column later set to something like "abc" or left empty, which is then
    // quoted.
    const bool bare = IsNumberColumn(c->type) && IsNumberText(value);
    values += (c == columns ? "" : ",") + (bare ? value : QuoteSQLText(value));
  }
  // For table people, with Name set to O'Neil and then Age to 42 as an integer: insert into
  // people(Age,Name) values (42,'O''Neil').
  out = "insert into " + table + "(" + names + ") values (" + values + ")";
  return true;
}

ObjectDefinition* GetDatabaseRecordDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  // The parameter and method tables are static because the class description keeps pointers to
  // them.
  static ParameterRecord name[] = {{"Name", text, 0, 0, 0, 0}};
  static ParameterRecord index[] = {{"v", integer, 0, 0, 0, 0}};
  constexpr const TypeReference* picture = &kPictureClass;
// Each typed column is one entry with a getter and a setter, and all share the single Name
// parameter record.
#define VQ_COLUMN(member, type, getter, setter) \
  VQ_CONSOLE_METHOD(member, type, name, 1, VQ_FUNCTION_REF(getter), VQ_FUNCTION_REF(setter))
  static const MethodDescriptor methods[] = {
      VQ_COLUMN("Column", text, getDatabaseRecordColumn, setDatabaseRecordColumn),
      VQ_COLUMN("DoubleColumn", BuiltinType(kTypeDouble), getDatabaseRecordDoubleColumn, setDatabaseRecordDoubleColumn),
      VQ_COLUMN("IntegerColumn", integer, getDatabaseRecordIntegerColumn, setDatabaseRecordIntegerColumn),
      VQ_COLUMN("Int64Column", BuiltinType(kTypeInt64), GetDatabaseRecordInt64Column, SetDatabaseRecordInt64Column),
      VQ_COLUMN("CurrencyColumn", BuiltinType(kTypeCurrency), GetDatabaseRecordCurrencyColumn,
                SetDatabaseRecordCurrencyColumn),
      VQ_COLUMN("DateColumn", &kDateClass, getDatabaseRecordDateColumn, setDatabaseRecordDateColumn),
      VQ_COLUMN("MacPictColumn", picture, getDatabaseRecordMacPictColumn, setDatabaseRecordMacPictColumn),
      VQ_COLUMN("JPEGColumn", picture, getDatabaseRecordJPEGColumn, setDatabaseRecordJPEGColumn),
      VQ_COLUMN("BlobColumn", text, GetDatabaseRecordBlobColumn, SetDatabaseRecordBlobColumn),
      VQ_COLUMN("BooleanColumn", BuiltinType(kTypeBoolean), GetDatabaseRecordBooleanColumn,
                SetDatabaseRecordBooleanColumn),
      VQ_CONSOLE_METHOD("FieldCount", integer, nullptr, 0, VQ_FUNCTION_REF(getDatabaseRecordFieldCount)),
      VQ_CONSOLE_METHOD("getIndString", text, index, 1, VQ_FUNCTION_REF(getDatabaseRecordIndString)),
  };
#undef VQ_COLUMN
  // The same interface that DatabaseQuery's GetRow declares as its result, so a record can be
  // handed out as a row of a bound list.
  static ObjectDefinition* (*const interfaces[])() = {GetTupleInterfaceDefinition};
  // Filled by position, so the values have to stay in the order of ClassDescription's fields.
  static const ClassDescription description = {
      {int32_t(sizeof(DatabaseRecordObject)), {}, VQ_FUNCTION_REF(databaseRecordDestructor), nullptr, 0, methods,
       CountOf(methods)},
      "DatabaseRecord", nullptr, kDescriptorConsole, false, nullptr, 0, nullptr, 0, nullptr, 0, interfaces,
      CountOf(interfaces)};
  return DefineBuiltinClass(definition, description);
}
