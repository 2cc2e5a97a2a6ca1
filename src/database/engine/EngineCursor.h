// Cursors of the built-in engine over user tables and the schema tables: the
// result columns, the condition tree evaluated row by row with the comparison of
// each stored type, the values handed out (texts, dates and times as pointers into
// the pinned page), and the writing of rows through a cursor or a table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "database/engine/TableTree.h"
#include "database/engine/UserTables.h"
#include "database/interface/InlineFirst.h"

// Comparison modes beyond those of texts (0 exact, 1 ignoring case, 2 upper
// case, 3 lower case), which the SQL interpreter gives the built-in engine
// alone: the node's text is another column's number of that kind (or its
// Boolean, "true" or "false"), and the column compares with it as numbers do.
// A text column reads its value as a number (as a Boolean against a Boolean);
// against a Single every number compares in single precision; a Boolean is 1
// or 0 against numbers.
enum vqdbNumberMode : int32_t {
  kvqdbAgainstInteger = 16,
  kvqdbAgainstDouble = 17,
  kvqdbAgainstSingle = 18,
  kvqdbAgainstBoolean = 19,
  // The node's text is a truth the statement wrote bare (TRUE or FALSE): number
  // and Boolean columns meet it as 1 or 0, as the truth writes them; any other
  // column compares it as its text.
  kvqdbTruth = 20
};
// The mode for a value of that type code (2, 3, 19 integers, 6 Single, 7
// Double, 12 Boolean); 0 for any other type.
int32_t vqdbNumberModeOf(uint8_t type);

// What a comparison's text gives a number or a Boolean: the whole text, blanks
// around it aside, read as a number; a text that holds anything else (nothing,
// "5abc", "0x10", "1e", "true") holds no number, and meets a number only by
// "<>", as NaN does.
struct vqdbTextNumber {
  bool holds = false;     // the text spells a number
  bool integral = false;  // only digits, within 64 bits: exact in integer
  int64_t integer = 0;
  double number = 0;  // the number, integers rounded to the nearest double
};
// Numbers as decimal texts with an optional sign, fraction and exponent
// ("5", " +5 ", ".5", "1e3"), infinities and NaN as strtod names them, and
// Val's "&h", "&o" and "&b" integers.
vqdbTextNumber vqdbReadTextNumber(const std::string& text);
// A Boolean as numbers meet it: 1 or 0.
vqdbTextNumber vqdbBooleanNumber(bool value);
// A text read as the language converts a String to a Boolean: "true" in any
// case is True, every other text ("1" among them) False.
bool vqdbBooleanOfText(const std::string& text);
// Whether the text is "true" or "false" in any case, and which.
bool vqdbTruthWord(const std::string& text, bool& truth);
// Whether a text is blank as a written number or truth reads it: nothing,
// blanks alone, or the lone zero byte by which a Variant's empty String arrives.
bool vqdbBlankText(const std::string& text);
// The truth a text writes to a Boolean column, and the one a condition reads
// in it: "true" or "false" in any case, a number True when not 0, a blank text
// False; false for any other text ("yes", "t", "on"), which writes nothing and
// meets a Boolean by "<>" alone, as a text that spells no number meets a number.
bool vqdbReadTruth(const std::string& text, bool& truth);
// What a comparison's text gives a column of that type under that function:
// against a Boolean, its 1 or 0; against another column's number, and for a
// number column, the text's number. For a Boolean column, the truth the text
// writes (vqdbReadTruth) as 1 or 0, and no number for a text that writes none.
vqdbTextNumber vqdbComparisonGiven(const std::string& text, int32_t function, uint8_t columnType);
// Orders of a stored number against what a text gave (kUnordered when it holds
// no number or is NaN): an integer, a float (in single precision when single),
// a Boolean.
int vqdbIntegerOrder(int64_t stored, const vqdbTextNumber& given);
int vqdbRealOrder(double stored, bool single, const vqdbTextNumber& given);
// Whether a text column's value meets another column's number (or Boolean) of
// that mode, by op: the text read as that column reads a text.
bool vqdbTextHoldsAgainst(int32_t op, int32_t mode, const std::string& value, const vqdbTextNumber& given);

// One node of a condition: operators and functions are the interface's codes
// (0..9 compare a column, 64 AND, 65 OR).
struct vqdbConditionNode {
  std::unique_ptr<vqdbConditionNode> left;
  std::unique_ptr<vqdbConditionNode> right;
  int32_t op = 0;
  int32_t function = 0;
  std::string column;
  int32_t columnIndex = -1;
  uint8_t columnType = 0;
  std::string text;
  // The text read once as a number (or a Boolean), set with the column:
  // number and Boolean columns compare every row with it.
  vqdbTextNumber given;
  // Provided, so that a node made with make_unique starts from the members'
  // initializers alone instead of zeroing its whole memory first: a point
  // lookup makes one per row.
  vqdbConditionNode() {}
  vqdbConditionNode(const vqdbConditionNode&) = delete;
  vqdbConditionNode& operator=(const vqdbConditionNode&) = delete;
  ~vqdbConditionNode() {
    if (left || right) DismantleChildren();
  }

 private:
  void DismantleChildren();  // frees long chains without recursion
};

struct vqdbResultColumn {
  std::string name;
  uint16_t index = 0;
  uint16_t type = 0;
  // The table no longer has a column of the name (a rollback took it away): it
  // reads as NULL, and a write to it is refused.
  bool gone = false;
};

// The result columns of a cursor: the first two lie in the cursor itself, since
// most cursors (a lookup that reads a value or two) need no more.
using vqdbResultColumns = InlineFirst<vqdbResultColumn, 2>;

// A long value of the row version a cursor stands on, read before another
// cursor's write deleted it (see vqdbKeepLongValuesOfHolders): the version
// still names it by its id. Shared by the cursors standing on versions that
// name it, and let go when each moves or ends.
struct vqdbHeldLongValue {
  uint32_t version = 0;  // the row id of the version that names it
  uint32_t id = 0;       // the long value's id
  std::shared_ptr<const std::vector<uint8_t>> bytes;
};

struct vqdbCursor {
  vqdbDatabase* database = nullptr;
  std::string tableName;
  vqdbTableInfo* info = nullptr;  // nil for the schema cursors
  bool fieldSchema = false;
  std::unique_ptr<std::vector<uint8_t>> blob;  // the last blob value handed out
  // The long values of the current row version that writes through other
  // cursors deleted while it stood there; empty after each move.
  std::vector<vqdbHeldLongValue> held;
  std::unique_ptr<vqdbTableCursor> table;      // nil once the rows are exhausted
  vqdbResultColumns columns;
  std::unique_ptr<vqdbKeyFilter> filter;
  std::unique_ptr<vqdbConditionNode> condition;
  // When the condition fixes the leading key columns to integers (narrowed),
  // the walk starts at the run of keys they begin and ends past it; otherwise
  // the whole table is walked. The run is a key part of a 16- or 32-bit column
  // per pinned column, at most five bytes each, for up to kRunParts columns:
  // held here rather than allocated per lookup.
  static constexpr size_t kRunParts = 8;
  bool narrowed = false;
  // The run is the table's whole key, which one live row at most holds; keyMet
  // once the walk stands on it. Every move of the walk (a step, a step back)
  // sets it anew from where the walk lands.
  bool wholeKey = false;
  bool keyMet = false;
  uint8_t run[5 * kRunParts] = {};
  uint8_t runLength = 0;
  // A step back that found no row left the walk before its first row: it has
  // no current row (reads give NULL, writes are refused) until its next step,
  // whatever entry its tree cursor stands on.
  bool beforeFirst = false;
  std::string tableAndColumn, rowText;  // the texts of the last updateKey
  // What this cursor did to its current row's version: deleted it, or replaced
  // it by one that waits for the cursor's end (a changed key).
  enum class LeftHere : uint8_t { kNothing, kDeleted, kChanged } leftHere = LeftHere::kNothing;
  size_t openSlot = 0;  // its place among the database's open cursors (OpenCursorList)
  union {
    int16_t i16;
    int32_t i32;
    float single;
    double dbl;
    uint8_t byte;
  } scratch = {};  // a value in host order, valid until the next column read

  // Provided, so that a new cursor starts from the members' initializers alone
  // instead of zeroing its whole memory first.
  vqdbCursor() {}
  ~vqdbCursor();
  // A point lookup opens and ends a cursor per row: the memory of ended cursors
  // is kept (a few per thread) for the next ones.
  static void* operator new(size_t size);
  static void operator delete(void* memory, size_t size);
};

// A request for one result column ("*" stands for every column of the table).
// Opens a cursor positioned before its first row; nil with the database's error
// (2003 "Unknown table " / "Unknown column " + the name) when a name is unknown.
std::unique_ptr<vqdbCursor> vqdbOpenTableCursor(vqdbDatabase& db, const std::string& table,
                                                const std::vector<std::string>& columns,
                                                std::unique_ptr<vqdbConditionNode> condition);
// The table list ("TableName") and the field schema of a table (nil for an unknown one).
std::unique_ptr<vqdbCursor> vqdbOpenTableSchema(vqdbDatabase& db);
std::unique_ptr<vqdbCursor> vqdbOpenFieldSchema(vqdbDatabase& db, const std::string& table);

// Finds the cursor's result columns and the columns of its condition again, by
// name, in the table's description of now (the cursor's info): a rollback may
// have taken columns away, and a column added since may have the number of one
// gone. A column that is gone reads as NULL in results and conditions.
void vqdbResolveColumnsAgain(vqdbCursor& cursor);

// Ends the cursor's walk (its deferred rows go in) and forgets its database.
void vqdbDetachCursor(vqdbCursor& cursor);

// Whether the cursor stands on a row (its current entry), which reads and
// writes act on.
inline bool vqdbCursorOnRow(vqdbCursor& cursor) {
  return cursor.table && !cursor.beforeFirst && cursor.table->HasEntry();
}

bool vqdbCursorStep(vqdbCursor& cursor);
// The step back (EngineCursorBack.cpp): to the last row before the cursor's
// place, in the walk's order, that the condition accepts, from a row stood on,
// a row gone since or the end of an unfinished walk. False when no row lies
// before it (the cursor then stands before its first row, and its next step
// begins the walk again) or on failure (the database's error set). A walk that
// ended (its rows exhausted) has let go of its table: no step back is made.
// Costs a step per row passed over, whatever the place.
bool vqdbCursorStepBack(vqdbCursor& cursor);
// Puts the cursor on the live row of its table that holds the key (a table's
// key bytes, or a keyless row's id), found by a seek from the tree's root
// whatever the cursor's walk did or met before, and whether or not the
// cursor's condition accepts the row: kFound. kAbsent when no live row holds
// it: the cursor then stands at the key's place without a row, its next step
// going to the first row past the key that the condition accepts, its step
// back to the last one before it. A walk that ended takes up its table again.
// kNotMade (the walk ended, the database's error set on failure) for a schema
// cursor or when the tree cannot be read.
enum class vqdbSeekAnswer { kFound, kAbsent, kNotMade };
vqdbSeekAnswer vqdbCursorSeekRow(vqdbCursor& cursor, const vqdb::Key& key);
// The value of result column i: type 0 for NULL or no current row.
void vqdbCursorValue(vqdbCursor& cursor, int32_t i, const void** data, uint8_t* type, int32_t* length);
int32_t vqdbCursorType(vqdbCursor& cursor, int32_t i);
void vqdbCursorRelease(vqdbCursor& cursor);
// Before a move: the value handed out and the long values held for the row
// version left go.
void vqdbCursorLeaveRow(vqdbCursor& cursor);

// A write through the writer is about to delete the long values of these ids
// (the old values of a row it updates or deletes). Every other open cursor of
// the table standing on a row version that names one of them reads it first
// and holds it while it stays there, so that the version reads whole: its
// other columns with the long value it named. Each value is read once however
// many cursors hold it. What is held is bounded by the long values of the
// versions the open cursors stand on, one version per cursor; a cursor lets
// them go at its next move or end, and nothing of it stays in the file.
void vqdbKeepLongValuesOfHolders(vqdbDatabase& db, const vqdbCursor& writer, const std::vector<uint32_t>& ids);
// The long value of that id the cursor holds for the version it stands on; nil
// when it holds none (the value is then read from the file).
const vqdbHeldLongValue* vqdbHeldLongValueOf(vqdbCursor& cursor, uint32_t id);

bool vqdbEvaluateCondition(vqdbCursor& cursor, const vqdbConditionNode* node);
// LIKE over bytes: "%" any run, "_" one byte. Linear in value times pattern.
bool vqdbMatchLike(const uint8_t* value, size_t n, const uint8_t* pattern, size_t m);

// Dates "y-m-d" (the first word) and times "h:m[:s]" (the second word, or the
// whole text), each field the decimal integer of its text, unchecked against
// its range; false when the text does not split as they need.
bool vqdbParseDate(const std::string& text, int64_t out[3]);
bool vqdbParseTime(const std::string& text, int64_t out[3]);
// The order of a stored date or time (three big-endian 16-bit numbers) against
// a condition's text, field by field; a text that does not parse counts as
// three zeros. A field past its range compares as the number written, never
// as its low 16 bits.
int vqdbDateTimeOrder(bool date, const uint8_t* stored, const std::string& text);
// The decimal integer of a text: leading blanks, optional sign, digits (held
// at the 64-bit bounds when there are more).
int64_t vqdbDecimalInteger(const std::string& text);
// Whether the digits of a text go on with a fraction or an exponent, or the
// text names an infinity or NaN ("inf", "-inf", "nan" and the other spellings
// strtod reads): an integer column compares with such a text as the number it
// is, not with its integer part.
bool vqdbIsFractionalText(const std::string& text);
// Both in one reading: false for a fractional text, else true with its
// vqdbDecimalInteger in value.
bool vqdbIntegerText(const std::string& text, int64_t& value);
// The shortest decimal text that reads back as the same float or double: the
// text by which a value is found again.
std::string vqdbNumberText(float value);
std::string vqdbNumberText(double value);

// Writing rows. A value is text, or absent (NULL); its kind is the type code
// of what the program wrote (kTypeBoolean for a truth, kTypeText for a text,
// and so on), which decides how a column of another type takes it.
struct vqdbTextValue {
  std::string name;
  std::string text;
  bool null = false;
  uint8_t kind = vqdb::kTypeText;
};
void vqdbAddRecord(vqdbDatabase& db, const std::string& table, const std::vector<vqdbTextValue>& values);
// Edits name result columns; false (error set) when the update was refused.
struct vqdbEdit {
  int32_t column;
  std::string text;
  bool null = false;
  uint8_t kind = vqdb::kTypeText;
};
bool vqdbUpdateRow(vqdbCursor& cursor, const std::vector<vqdbEdit>& edits);
bool vqdbDeleteRow(vqdbCursor& cursor);
bool vqdbUpdateKey(vqdbCursor& cursor, int32_t column);
