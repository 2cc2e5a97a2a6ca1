// Writing rows through the built-in engine: texts converted by column type into
// records, NOT NULL and key checks, long values as blobs, rows replaced and deleted
// through a cursor, and the texts that identify a cursor's row for UPDATE.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "database/engine/EngineCursor.h"
#include "database/engine/Keys.h"
#include "database/engine/Records.h"

using namespace vqdb;

namespace {

// The number a text writes to a number column: the one a condition reads in
// it, so that the text meets the row it wrote. The empty text (or blanks
// alone) writes 0, as does the lone zero byte by which a Variant's empty
// String arrives; a text that spells no number whole ("5abc", "0x", "1e")
// writes nothing: false with the database's error.
bool WrittenNumber(vqdbDatabase& db, const std::string& text, vqdbTextNumber& read) {
  read = vqdbReadTextNumber(text);
  if (read.holds) return true;
  read = vqdbTextNumber();
  read.holds = read.integral = true;
  if (vqdbBlankText(text)) return true;
  db.SetError(kvqdbUnknownName, "Invalid number format");
  return false;
}
bool WrittenInteger(const vqdbTextNumber& read, int64_t& value) {
  if (read.integral) return value = read.integer, true;
  const double number = std::trunc(read.number);
  // 2^63 is the first double beyond the range; NaN fails both tests.
  if (!(number >= -9223372036854775808.0 && number < 9223372036854775808.0)) return false;
  value = int64_t(number);
  return true;
}

// The number a value writes to a number column: a truth's 1 or 0, a text's
// number as WrittenNumber reads it.
bool WrittenNumberOf(vqdbDatabase& db, const std::string& text, uint8_t kind, vqdbTextNumber& read) {
  if (kind == kTypeBoolean) return read = vqdbBooleanNumber(vqdbBooleanOfText(text)), true;
  return WrittenNumber(db, text, read);
}

// The truth a value writes to a Boolean column (vqdbReadTruth, which
// conditions read by too); any other text writes nothing: false with the
// database's error.
bool WrittenTruth(vqdbDatabase& db, const std::string& text, bool& truth) {
  if (vqdbReadTruth(text, truth)) return true;
  db.SetError(kvqdbUnknownName, "Invalid Boolean value");
  return false;
}

// The fields a text writes to a date or time column: each within its range
// (kDateFieldRanges, kTimeFieldRanges); anything else writes nothing: false
// with the database's error.
bool WrittenDateTime(vqdbDatabase& db, bool date, const std::string& text, uint16_t out[3]) {
  int64_t fields[3];
  if (date ? !vqdbParseDate(text, fields) : !vqdbParseTime(text, fields)) {
    db.SetError(kvqdbUnknownName, date ? "Invalid date format" : "Invalid time format");
    return false;
  }
  const DateTimeFieldRange* ranges = date ? kDateFieldRanges : kTimeFieldRanges;
  for (int i = 0; i < 3; ++i) {
    if (fields[i] < ranges[i].low || fields[i] > ranges[i].high) {
      db.SetError(kvqdbUnknownName, std::string(date ? "Date" : "Time") + " out of range: " + ranges[i].name + " " +
                                        std::to_string(fields[i]));
      return false;
    }
    out[i] = uint16_t(fields[i]);
  }
  return true;
}

// Converts a value of that kind into a value of the column type; false with
// the database's error when a number or Boolean column's text spells no
// number (nor truth), an integer is out of the column's range, a date or time
// does not parse or has a field past its range, or a blob cannot be written.
bool Convert(vqdbDatabase& db, uint8_t type, const std::string& text, uint8_t kind, Value& out) {
  out = Value();
  switch (type) {
    case kTypeShort:
    case kTypeLong: {
      vqdbTextNumber read;
      if (!WrittenNumberOf(db, text, kind, read)) return false;
      // A number the column cannot hold is refused, not cut to its low bits.
      int64_t value = 0;
      const bool fits = WrittenInteger(read, value) && (type == kTypeShort ? value >= INT16_MIN && value <= INT16_MAX
                                                                          : value >= INT32_MIN && value <= INT32_MAX);
      if (!fits) {
        db.SetError(kvqdbUnknownName, "Value out of range for an integer column");
        return false;
      }
      if (type == kTypeShort)
        out.i16 = int16_t(value);
      else
        out.i32 = int32_t(value);
      return true;
    }
    case kTypeText:
    case kTypeBinary:  // binary values stay inline, as records keep them
      out.bytes = reinterpret_cast<const uint8_t*>(text.data());
      out.length = uint32_t(text.size());
      return true;
    case kTypeSingle:
    case kTypeDouble: {
      vqdbTextNumber read;
      if (!WrittenNumberOf(db, text, kind, read)) return false;
      if (type == kTypeSingle)
        out.single = float(read.number);
      else
        out.dbl = read.number;
      return true;
    }
    case kTypeDate:
    case kTypeTime: return WrittenDateTime(db, type == kTypeDate, text, out.dateTime);
    case kTypeBoolean: {
      bool truth = false;
      if (!WrittenTruth(db, text, truth)) return false;
      out.boolean = truth ? 1 : 0;
      return true;
    }
    case kTypeLongText:
    case kTypeLongBinary:
      if (db.File()->WriteBlob(reinterpret_cast<const uint8_t*>(text.data()), text.size(), out.blobID)) return true;
      db.SetError(kvqdbBlobWriteError, "Error writing BLOB");
      return false;
    default: return true;
  }
}

// Numbers that compare equal are one key: a key column takes -0.0 as 0.0 and
// every NaN as the one NaN (other columns keep a value as it was written).
// Rows written before keep their keys.
template <typename T>
void OneKeyNumber(T& x) {
  if (x == 0) x = T(0);
  if (std::isnan(x)) x = std::numeric_limits<T>::quiet_NaN();
}
void KeyNumber(const vqdbTableInfo& info, const vqdbFieldDescriptor& field, Value& v) {
  if (field.type != kTypeSingle && field.type != kTypeDouble) return;
  if (std::find(info.key.begin(), info.key.end(), field.columnID) == info.key.end()) return;
  if (field.type == kTypeSingle)
    OneKeyNumber(v.single);
  else
    OneKeyNumber(v.dbl);
}

// A number of a key as its update text writes it: the shortest text that
// reads back as it; an infinity quoted, so that no column of that name is
// taken for it.
template <typename T>
std::string KeyNumberText(T x) {
  return std::isinf(x) ? "'" + vqdbNumberText(x) + "'" : vqdbNumberText(x);
}

// The one rule by which every write puts a value in a column: NULL where the
// column takes none is refused, any other value converted by the column's type
// from the value's kind (a long value written as a blob, listed in blobs; a key
// number made the key's own). False with the database's error when refused.
bool WriteValue(vqdbDatabase& db, const vqdbTableInfo& info, const vqdbColumnInfo& column, const std::string& text,
                bool null, uint8_t kind, vqdbFieldDescriptor& field, Value& slot, std::vector<uint32_t>& blobs) {
  if (null) {
    if (!column.allowsNull) {
      db.SetError(kvqdbUnknownName, "NotNull column violation");
      return false;
    }
    field.type = 0;  // absent from the record
    return true;
  }
  if (!Convert(db, column.type, text, kind, slot)) return false;
  if (IsBlobType(column.type))
    blobs.push_back(slot.blobID);
  else
    KeyNumber(info, field, slot);
  return true;
}

// A row refused after its long values were written (a value that does not
// convert, a key another row holds, a record too long) takes them with it.
void DeleteBlobs(vqdbDatabase& db, const std::vector<uint32_t>& blobs) {
  for (uint32_t blob : blobs) vqdbDeleteBlob(*db.File(), blob);
}

// Why a cursor cannot write its row: false with the database's error. A cursor
// whose row a rollback took away, or whose deleted row left its page, has no
// current row until its next step; a cursor whose table a rollback took away
// has no table.
bool RefuseWrite(vqdbCursor& cursor) {
  vqdbDatabase& db = *cursor.database;
  if (cursor.table->Failed()) {
    db.SetFileError();
  } else if (!cursor.info->listed) {
    db.SetError(kvqdbUnknownName, "Unknown table " + cursor.tableName);
  } else if (!cursor.table->Lost()) {
    db.SetError(kvqdbInternalError, "No current row");
  } else {
    db.SetError(kvqdbInternalError, cursor.table->LostByRollback() ? "No current row: a rollback took it away"
                                                                   : "No current row: it was deleted");
  }
  return false;
}

// A cursor still on a version of its row that is no longer live: the row was
// replaced or deleted since the cursor reached it. False with the database's
// error then.
bool RefuseDeadRow(vqdbCursor& cursor) {
  const uint8_t* entry = cursor.table->CurrentEntry();
  if (entry && entry[2] == kLive) return true;
  const char* why = "The current row was changed or deleted by another cursor";
  if (cursor.leftHere == vqdbCursor::LeftHere::kDeleted) why = "The current row was deleted through this cursor";
  if (cursor.leftHere == vqdbCursor::LeftHere::kChanged)
    why = "The current row's key was changed through this cursor: its new version goes in at the cursor's end";
  cursor.database->SetError(kvqdbInternalError, why);
  return false;
}

}  // namespace

void vqdbAddRecord(vqdbDatabase& db, const std::string& table, const std::vector<vqdbTextValue>& values) {
  db.ClearError();
  int32_t id = db.FindTableID(table);
  vqdbTableInfo* info = id == -1 ? nullptr : db.AcquireTableInfo(id);
  if (!info) return db.SetError(kvqdbUnknownName, "Unknown table " + table);
  std::vector<vqdbFieldDescriptor> fields(values.size(), vqdbFieldDescriptor{0, 255, 0});
  std::vector<const vqdbColumnInfo*> known(values.size(), nullptr);
  bool notNullViolated = false;
  for (const vqdbColumnInfo& column : info->columns) {
    bool supplied = false;
    for (size_t i = 0; i < values.size(); ++i)
      if (vqdbSameName(values[i].name, column.name)) {
        fields[i] = {uint8_t(column.index), column.type, uint32_t(i)};
        known[i] = &column;
        supplied = true;
      }
    if (!column.allowsNull && !supplied) notNullViolated = true;
  }
  std::vector<Value> slots(values.size());
  bool ok = true;
  if (notNullViolated) {
    db.SetError(kvqdbUnknownName, "NotNull column violation");
    ok = false;
  }
  for (size_t i = 0; ok && i < values.size(); ++i)
    if (!known[i]) {
      db.SetError(kvqdbUnknownName, "Unknown column " + values[i].name);
      ok = false;
    }
  std::vector<uint32_t> written;
  for (size_t i = 0; ok && i < values.size(); ++i)
    ok = WriteValue(db, *info, *known[i], values[i].text, values[i].null, values[i].kind, fields[i], slots[i], written);
  if (ok && !vqdbInsertRow(*db.File(), std::to_string(id), slots.data(), fields.data(), fields.size(),
                           info->key.data(), info->key.size(), !info->key.empty())) {
    db.SetFileError();
    ok = false;
  }
  if (!ok) DeleteBlobs(db, written);
  info->Release();
}

bool vqdbUpdateRow(vqdbCursor& cursor, const std::vector<vqdbEdit>& edits) {
  if (!cursor.database) return false;
  vqdbDatabase& db = *cursor.database;
  db.ClearError();
  if (!cursor.table || !cursor.info) return false;
  // The row is written from the table's current description (a rollback gives
  // the cursor the one loaded again): one no longer listed has lost its table.
  if (!vqdbCursorOnRow(cursor) || !cursor.info->listed) return RefuseWrite(cursor);
  if (!RefuseDeadRow(cursor)) return false;
  // A result column the table no longer has (a rollback took it away) is never
  // written, least of all to the column that took its number since.
  for (const vqdbEdit& e : edits)
    if (e.column >= 0 && size_t(e.column) < cursor.columns.size() && cursor.columns[size_t(e.column)].gone) {
      db.SetError(kvqdbUnknownName, "Unknown column " + cursor.columns[size_t(e.column)].name);
      return false;
    }
  const std::vector<vqdbColumnInfo>& columns = cursor.info->columns;
  std::vector<Value> slots(columns.size());
  std::vector<vqdbFieldDescriptor> fields(columns.size());
  std::vector<std::string> copies(columns.size());
  std::vector<uint32_t> replacedBlobs, writtenBlobs;
  for (size_t i = 0; i < columns.size(); ++i) {
    const vqdbColumnInfo& column = columns[i];
    fields[i] = {uint8_t(column.index), column.type, uint32_t(i)};
    const vqdbEdit* edit = nullptr;
    for (const vqdbEdit& e : edits)
      if (e.column >= 0 && size_t(e.column) < cursor.columns.size() && cursor.columns[size_t(e.column)].index == column.index)
        edit = &e;
    FoundColumn current = cursor.table->GetColumn(uint8_t(column.index));
    const bool blobColumn = IsBlobType(column.type);
    if (edit) {
      copies[i] = edit->text;
      if (!WriteValue(db, *cursor.info, column, copies[i], edit->null, edit->kind, fields[i], slots[i],
                      writtenBlobs)) {
        DeleteBlobs(db, writtenBlobs);
        return false;
      }
      // The old blob goes only once the new record is in place.
      if (blobColumn && current.type == column.type) replacedBlobs.push_back(GetU32(current.value));
      continue;
    }
    if (current.type == 0) {
      fields[i].type = 0;
      continue;
    }
    if (current.type != column.type) continue;  // a value of another type is not carried over
    slots[i] = ColumnValue(current);
    if (current.type == kTypeText || current.type == kTypeBinary) {
      copies[i].assign(reinterpret_cast<const char*>(current.value), current.length);
      slots[i].bytes = reinterpret_cast<const uint8_t*>(copies[i].data());
    } else if (blobColumn) {
      slots[i].blobID = GetU32(current.value);
    }
  }
  std::vector<uint8_t> record = vqdbBuildRecord(fields.data(), fields.size(), slots.data());
  Key key = RecordKey(record.data(), record.size(), cursor.info->key.data(), cursor.info->key.size());
  // Refused at once, the new version leaves its long values to be deleted here;
  // refused later, to the cursor.
  std::vector<uint32_t> written = writtenBlobs;
  vqdbKeepLongValuesOfHolders(db, cursor, replacedBlobs);
  if (!cursor.table->UpdateCurrent(record.data(), record.size(), key, std::move(replacedBlobs),
                                   std::move(writtenBlobs))) {
    db.SetFileError();
    DeleteBlobs(db, written);
    return false;
  }
  // A changed key leaves the cursor on the old version, deleted: the new one waits.
  const uint8_t* entry = cursor.table->CurrentEntry();
  if (!entry || entry[2] != kLive) cursor.leftHere = vqdbCursor::LeftHere::kChanged;
  return true;
}

bool vqdbDeleteRow(vqdbCursor& cursor) {
  if (!cursor.table || !cursor.info || !cursor.database) return false;
  cursor.database->ClearError();
  if (!vqdbCursorOnRow(cursor)) return RefuseWrite(cursor);
  if (!RefuseDeadRow(cursor)) return false;
  // The row's long values go with it: nothing else names them.
  std::vector<uint32_t> blobs;
  for (const vqdbColumnInfo& column : cursor.info->columns) {
    FoundColumn value = cursor.table->GetColumn(uint8_t(column.index));
    if (IsBlobType(value.type)) blobs.push_back(GetU32(value.value));
  }
  vqdbKeepLongValuesOfHolders(*cursor.database, cursor, blobs);
  if (!cursor.table->DeleteCurrent()) {
    cursor.database->SetFileError();
    return false;
  }
  cursor.leftHere = vqdbCursor::LeftHere::kDeleted;
  DeleteBlobs(*cursor.database, blobs);
  return true;
}

bool vqdbUpdateKey(vqdbCursor& cursor, int32_t column) {
  if (column < 0 || size_t(column) >= cursor.columns.size() || !cursor.info || !vqdbCursorOnRow(cursor))
    return false;
  std::string row;
  for (uint8_t index : cursor.info->key) {
    const vqdbColumnInfo* info = cursor.info->ColumnByIndex(index);
    if (!info) return false;
    FoundColumn value = cursor.table->GetColumn(index);
    if (!row.empty()) row += " and ";
    row += info->name;
    if (value.type == 0) {
      // "=" with nothing after it would find no row: NULL is matched as such.
      row += " IS NULL";
      continue;
    }
    Value v = ColumnValue(value);
    // NaN equals nothing: it is the one number that differs from itself.
    if ((value.type == kTypeSingle && std::isnan(v.single)) || (value.type == kTypeDouble && std::isnan(v.dbl))) {
      row += "<>" + info->name;
      continue;
    }
    row += "=";
    switch (value.type) {
      case kTypeShort: row += std::to_string(v.i16); break;
      case kTypeLong: row += std::to_string(v.i32); break;
      case kTypeText:
        row += "'";
        for (uint32_t i = 0; i < value.length; ++i) {
          char c = char(value.value[i]);
          row += c;
          if (c == '\'') row += '\'';
        }
        row += "'";
        break;
      case kTypeSingle: row += KeyNumberText(v.single); break;
      case kTypeDouble: row += KeyNumberText(v.dbl); break;
      case kTypeDate:
      case kTypeTime: {
        const char* separator = value.type == kTypeDate ? "-" : ":";
        row += "'" + std::to_string(v.dateTime[0]) + separator + std::to_string(v.dateTime[1]) + separator +
               std::to_string(v.dateTime[2]) + "'";
        break;
      }
      default: return false;
    }
  }
  cursor.tableAndColumn = cursor.tableName + "!" + cursor.columns[size_t(column)].name;
  cursor.rowText = row;
  return true;
}
