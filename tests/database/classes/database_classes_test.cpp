// The database classes against a recording engine: value conversions by type
// code, UPDATE texts, the shutdown context's order, and databases held as data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"
#include "database/classes/FieldValues.h"
#include "database/interface/ShutdownContext.h"
#include "database/interface/WorkCounts.h"
#include "runtime/variants/Variant.h"
#include "support/AlertCapture.h"

namespace database_classes_test {

// Calls that reach the recording callbacks, in order, one line each. Tests compare the whole
// vector, so a missing, extra or reordered call fails as well.
std::vector<std::string> gCalls;

std::string Text(stringStorage* s) { return std::string(stringStorage::CString(s), size_t(stringStorage::Length(s))); }
// For getters that hand the caller a reference. The text is copied before the reference goes, as
// the storage may be freed with it.
std::string Taken(stringStorage* s) {
  std::string text = Text(s);
  stringStorage::RemoveReference(s);
  return text;
}
string Str(const char* text) { return string(text, uint32_t(strlen(text)), kEncodingASCII); }

// A cursor over one row whose update keys name the table "t" and the condition "k = 1".
struct FakeCursor {
  // Appears in the close log, so a test can tell which cursor was closed and when.
  int id;
  bool atRow = false;
  // UpdateKey returns a pointer into this string, so the text has to live in the cursor. The next
  // UpdateKey call for the same cursor overwrites it.
  std::string key;
};
// The cursor made in NewSet is owned by the record set's handle and ends here. The log line is
// written first because the id is read from the object being deleted.
void CursorClose(dbCursor c) {
  gCalls.push_back("close cursor " + std::to_string(static_cast<FakeCursor*>(c)->id));
  delete static_cast<FakeCursor*>(c);
}
// Answers 1 on the first call and 0 on later ones, which makes the cursor one row long. The old
// flag is read before it is set.
uint8_t NextRow(dbCursor c) {
  bool first = !static_cast<FakeCursor*>(c)->atRow;
  static_cast<FakeCursor*>(c)->atRow = true;
  return first;
}
// A key is "table!column", and column must be 0 to 4. Columns 0 and 1 name the same table in
// different case, column 2 names another table, and columns 3 and 4 carry a closing bracket in the
// column name and in the table name.
uint8_t UpdateKey(dbCursor c, int32_t column, const char** name, int32_t* nameLength, const char** condition,
                  int32_t* conditionLength) {
  static const char* const kKeys[] = {"t!a", "T!b", "u!c", "t!a]b", "t]!c"};
  auto* cursor = static_cast<FakeCursor*>(c);
  cursor->key = kKeys[column];
  *name = cursor->key.data();
  *nameLength = int32_t(cursor->key.size());
  *condition = "k = 1";
  *conditionLength = 5;
  return 1;
}
// Filled by position, so the order must follow VORNdbCursorDefinition. Only close, next row and
// update key are offered; the column count, row count and value slots that MovingCursor's
// definition fills are null here.
VORNdbCursorDefinition gCursor = {4, 0, CursorClose, nullptr, nullptr, nullptr, nullptr, nullptr, NextRow,
                                   nullptr, nullptr, UpdateKey, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// The handles are small integers cast to the pointer type, such as 1, 2 and 7. They are only
// printed back, never followed.
void DatabaseClose(dbDatabase d) { gCalls.push_back("close database " + std::to_string(intptr_t(d))); }
void Execute(dbDatabase, stringStorage* sql) { gCalls.push_back(Text(sql)); }
// Offers only close and execute. An UPDATE therefore shows up in gCalls as its bare SQL text, and
// a database that reports an error took it from the classes, not from this engine.
VORNdbEngineDefinition gEngine = {4, 0, {}, DatabaseClose, nullptr, nullptr, nullptr, Execute, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr};

// Keeps rising from test to test, so a test that checks cursor numbers sets it to 0 first.
int gLastCursor = 0;
// The caller owns the returned set. With a db the set is tied to it and closed by databaseClose;
// with null it belongs to no database, and only cursorClose or the shutdown context closes it.
RuntimeObject* NewSet(RuntimeObject* db) {
  RuntimeObject* set = VORNdbCursorFromDBCursor(new FakeCursor{++gLastCursor, false, {}}, &gCursor);
  if (db) KeepResultStatement(set, db, nullptr);
  return set;
}

class DatabaseClassesTest : public testing::Test {
 protected:
  void SetUp() override { gCalls.clear(); }
  // Deleting the context closes the cursors and databases a test left open, so none of them
  // carries over. Those closes still go to gCalls, which is why SetUp empties it.
  void TearDown() override { delete GetDBShutdownContext(); }
};

// Borrows the bytes, so the vector must outlive the FieldValue. A temporary vector lasts until the
// end of the full expression, which is enough for a call nested in one statement. An empty vector
// gives a null pointer and length 0.
FieldValue Value(uint8_t type, const std::vector<uint8_t>& bytes) {
  return FieldValue{bytes.empty() ? nullptr : bytes.data(), type, int32_t(bytes.size())};
}

// Copies the value in the machine's own byte order, as the number types expect it. The date and
// time rows are spelled out byte by byte instead because their parts are high byte first.
template <typename T>
std::vector<uint8_t> Bytes(T value) {
  std::vector<uint8_t> bytes(sizeof value);
  memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

TEST(FieldValuesTest, ConvertEachTypeCodeWithoutWritingTheEnginesBytes) {
  // The bytes of one column value and what each of the four converters must make of them. The text
  // is a std::string because one case has a zero byte inside it.
  struct Case {
    uint8_t type;
    std::vector<uint8_t> bytes;
    std::string text;
    double number;
    int64_t int64;
    bool boolean;
  };
  // Worked values: the year bytes 07 D8 are 7 * 256 + 216 = 2008. Currency counts ten-thousandths,
  // so 125000 is 12.5, and its integer drops the fraction toward zero: 12, and -12 for the
  // negative. Single 0.5 has integer 0 yet is true, so the Boolean cannot come from the integer.
  // 9007199254740993 is 2^53 + 1, which a double rounds to ...992, while the text and the Int64
  // keep the last digit.
  const Case cases[] = {
      {kColumnInt16, Bytes(int16_t(-2)), "-2", -2, -2, true},
      {kColumnInt32, Bytes(int32_t(70000)), "70000", 70000, 70000, true},
      {kColumnText, {'T', 'x'}, "Tx", 0, 0, true},
      {kColumnBlob, {'4', '2', 0, 'z'}, std::string("42\0z", 4), 42, 42, false},
      {kColumnSingle, Bytes(0.5f), "0.5", 0.5, 0, true},
      {kColumnDouble, Bytes(2.25), "2.25", 2.25, 2, true},
      {kColumnDate, {0x07, 0xD8, 0x00, 0x02, 0x00, 0x1D}, "2008-02-29", 0, 0, false},
      {kColumnTime, {0x00, 0x07, 0x00, 0x05, 0x00, 0x00}, "07:05:00", 0, 0, false},
      {kColumnTimestamp, {0x07, 0xD8, 0, 2, 0, 9, 0, 13, 0, 4, 0, 59}, "2008-02-09 13:04:59", 0, 0, false},
      {kColumnCurrency, Bytes(int64_t(125000)), "12.5", 12.5, 12, true},
      {kColumnCurrency, Bytes(int64_t(-125000)), "-12.5", -12.5, -12, true},
      {kColumnBoolean, {2}, "true", 1, 1, true},
      {kColumnInt64, Bytes(int64_t(9007199254740993)), "9007199254740993", 9007199254740992.0, 9007199254740993,
       true},
      {kColumnNull, {}, "", 0, 0, false},
      // Shorter than the layout: nothing is read past the length.
      {kColumnInt32, {1, 2}, "0", 0, 0, false},
      {kColumnDate, {0x07, 0xD8, 0x00}, "", 0, 0, false},
  };
  for (const Case& c : cases) {
    // The text size tells apart rows that share a type code: the full Int32 has 5 bytes of text,
    // the short one 1.
    SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " " << c.text.size() << " bytes of text");
    // The FieldValue points straight at c.bytes, so a converter that wrote through it would make
    // the final comparison with this copy fail.
    std::vector<uint8_t> before = c.bytes;
    FieldValue v = Value(c.type, c.bytes);
    string text = FieldText(v);
    // Built from pointer and length, since the blob's text runs on past a zero byte.
    EXPECT_EQ(std::string(text.CString(), size_t(text.Length())), c.text);
    EXPECT_EQ(FieldDouble(v), c.number);
    EXPECT_EQ(FieldInt64(v), c.int64);
    EXPECT_EQ(FieldBoolean(v), c.boolean);
    EXPECT_EQ(c.bytes, before);
  }
  // Code 13 has no number to give, and FieldDouble answers NaN. That needs isnan, as NaN compares
  // unequal even to itself.
  EXPECT_TRUE(std::isnan(FieldDouble(Value(13, {1, 2, 3, 4}))));
  EXPECT_EQ(FieldCurrency(Value(kColumnCurrency, Bytes(int64_t(125000)))), 125000);
  // The text is parsed and scaled: "12" becomes 12 * 10000 = 120000.
  EXPECT_EQ(FieldCurrency(Value(kColumnText, {'1', '2'})), 120000);
}

TEST(FieldValuesTest, PendingAndQueuedTexts) {
  struct Case {
    const char* pending;
    bool boolean;
  };
  // Words count in any case and by their first letter, as "t" shows. Numbers count by their whole
  // part: "-3" is true, but "0.5" has whole part 0 and is false, unlike the Single 0.5 read from a
  // field above.
  for (const Case& c : {Case{"TRUE", true}, Case{"t", true}, Case{"1", true}, Case{"-3", true},
                        Case{"false", false}, Case{"0", false}, Case{"0.5", false}, Case{"", false}}) {
    string text = Str(c.pending);
    EXPECT_EQ(PendingBoolean(text.Storage()), c.boolean) << c.pending;
  }
  EXPECT_EQ(PendingCurrency(Str("12").Storage()), 120000);
  EXPECT_EQ(std::string(QueuedCurrency(125000).CString()), "12.5");
  EXPECT_EQ(std::string(QueuedBoolean(false).CString()), "false");
  EXPECT_TRUE(QueuedVariant(nullptr).IsEmpty()) << "a nil variant is NULL";
  // A variant holding an empty text, as opposed to no variant at all. In the queue an empty string
  // already means NULL, so the empty text travels as a single zero byte of length 1.
  RuntimeObject* empty = StringToVariant(nullptr);
  string zero = QueuedVariant(empty);
  EXPECT_EQ(std::string(zero.CString(), size_t(zero.Length())), std::string(1, '\0')) << "an empty text is not NULL";
  RuntimeUnlockObject(empty);
  RuntimeObject* integer = Int32ToVariant(-7);
  EXPECT_EQ(std::string(QueuedVariant(integer).CString()), "-7");
  RuntimeUnlockObject(integer);
  // Zero must be queued as some text: an empty string here would turn the number 0 into NULL.
  RuntimeObject* single = SingleToVariant(0);
  EXPECT_FALSE(QueuedVariant(single).IsEmpty());
  RuntimeUnlockObject(single);
}

// Follows values from the field setters through the queue that cursorEdit opens to the statements
// cursorUpdate sends. Columns that share a table and a condition go into one UPDATE.
TEST_F(DatabaseClassesTest, UpdateGroupsAssignmentsByTableAndConditionAndQuotesValues) {
  RuntimeObject* db = VORNdbDatabaseFromDBDatabase(reinterpret_cast<dbDatabase>(1), &gEngine);
  RuntimeObject* set = NewSet(db);
  RuntimeObject* fields[3];
  // Without a column count the set hands out no fields, so the next loop builds them by hand and
  // attaches them to the set.
  for (int i = 0; i < 3; ++i) fields[i] = cursorGetFieldByIndex(set, i + 1);
  EXPECT_EQ(fields[0], nullptr) << "a cursor without columnCount has no columns";
  for (int i = 0; i < 3; ++i) {
    fields[i] = ObjectDefinition::NewInstance(GetDatabaseFieldDefinition());
    // Each field holds a reference of its own to the set, so one is added before the pointer is
    // stored. The test later drops only the reference it got from NewSet.
    RuntimeLockObject(set);
    AsField(fields[i])->recordSet = set;
    // Zero-based, so field i gets the key at index i in UpdateKey.
    AsField(fields[i])->column = i;
  }
  databaseCursorFieldSetString(fields[0], Str("ignored").Storage());
  cursorUpdate(set);
  EXPECT_TRUE(gCalls.empty()) << "no Edit: nothing queued, nothing sent";

  cursorEdit(set);
  databaseCursorFieldSetString(fields[0], Str("O'Hara").Storage());
  databaseCursorFieldSetString(fields[2], Str("x").Storage());
  // A null text means NULL, which is written bare and not as a quoted word.
  databaseCursorFieldSetString(fields[1], nullptr);
  // Second value for the same column: it replaces "O'Hara", which must not appear in any
  // statement.
  databaseCursorFieldSetString(fields[0], Str("O'Neil's").Storage());
  cursorUpdate(set);
  // "t" and "T" count as one table, so a and b share an UPDATE, and c in table u gets its own.
  // Each apostrophe is doubled: O'Neil's is sent as 'O''Neil''s'.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"UPDATE [u] SET [c] = 'x' WHERE k = 1",
                                              "UPDATE [t] SET [a] = 'O''Neil''s', [b] = NULL WHERE k = 1"}));
  EXPECT_EQ(databaseErrorCodeGetter(db, 0), 0);

  for (int i = 0; i < 3; ++i) RuntimeUnlockObject(fields[i]);
  cursorClose(set);
  RuntimeUnlockObject(set);
  databaseClose(db);
  RuntimeUnlockObject(db);
}

// Names are written between brackets, so a closing bracket inside one would end it early. One such
// name stops the whole update: nothing is executed, and the database reports error 201 with the
// name quoted in the message.
TEST_F(DatabaseClassesTest, NameThatAnUpdateTextCannotHoldSendsNothing) {
  RuntimeObject* db = VORNdbDatabaseFromDBDatabase(reinterpret_cast<dbDatabase>(2), &gEngine);
  // Column 3 puts the bracket in the column name, a]b, and column 4 in the table name, t].
  for (int32_t column : {3, 4}) {
    SCOPED_TRACE(column);
    // The cursorClose at the end of the previous turn has logged a line, which would break the
    // check for an empty log.
    gCalls.clear();
    RuntimeObject* set = NewSet(db);
    const char *name, *condition;
    int32_t nameLength, conditionLength;
    ASSERT_EQ(GetColumnUpdateKey(set, 1, &name, &nameLength, &condition, &conditionLength), 1);
    // The tail of the list: its next pointer is null, and the item built after it links to it.
    dbUpdateItem second = {nullptr, nullptr, 0, "k = 1", 5, nullptr};
    UpdateKey(AsRecordSet(set)->handle, column, &second.name, &second.nameLength, &condition, &conditionLength);
    dbUpdateItem first = {&second, name, nameLength, "k = 1", 5, nullptr};
    UpdateDatabaseFields(db, &first);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(databaseErrorCodeGetter(db, 0), 201);
    EXPECT_NE(Taken(databaseErrorStringGetter(db, 0)).find(column == 3 ? "\"a]b\"" : "\"t]\""), std::string::npos);
    cursorClose(set);
    RuntimeUnlockObject(set);
  }
  databaseClose(db);
  RuntimeUnlockObject(db);
}

TEST_F(DatabaseClassesTest, ShutdownClosesCursorsBeforeDatabasesEachOnce) {
  RuntimeObject* first = VORNdbDatabaseFromDBDatabase(reinterpret_cast<dbDatabase>(1), &gEngine);
  RuntimeObject* second = VORNdbDatabaseFromDBDatabase(reinterpret_cast<dbDatabase>(2), &gEngine);
  // From here the four sets own cursors 1 to 4.
  gLastCursor = 0;
  // Braced initialisers run left to right, so the numbers are fixed: 1 and 3 belong to the first
  // database, 2 to the second, and 4 to none.
  RuntimeObject* sets[] = {NewSet(first), NewSet(second), NewSet(first), NewSet(nullptr)};
  EXPECT_EQ(AsRecordSet(sets[0])->bof, 0);

  databaseClose(first);
  // Newest set first, and the database last, since its cursors must be gone before the handle they
  // came from.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"close cursor 3", "close cursor 1", "close database 1"}))
      << "the first database's sets only, then itself";
  gCalls.clear();
  databaseClose(first);
  cursorClose(sets[0]);
  EXPECT_TRUE(gCalls.empty()) << "closed handles are not closed again";

  delete GetDBShutdownContext();  // what the end of the application does
  // Set 4 has no database and is reached only through the context. All cursors still open close
  // before the remaining database does.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"close cursor 4", "close cursor 2", "close database 2"}));
  gCalls.clear();
  for (RuntimeObject* set : sets) RuntimeUnlockObject(set);
  RuntimeUnlockObject(first);
  RuntimeUnlockObject(second);
  EXPECT_TRUE(gCalls.empty()) << "destruction after the end closes nothing";
}

// A Database's close walks its own sets only, whether another Database's sets
// are interleaved with them or all newer: the entries of the list of open sets
// it reads a set are the same at ten times the sets.
TEST_F(DatabaseClassesTest, ClosingADatabaseCostsTheSameWhateverAnotherDatabaseHolds) {
  // Interleaved, the list of open sets runs mine, other, mine, other. Otherwise all of the other
  // database's sets come after mine, so a walk from the newest end would have to pass every one of
  // them first.
  for (bool interleaved : {true, false}) {
    // Opens count sets on each of two databases, closes one database and returns the list entries
    // read for each set closed.
    auto perSet = [&](size_t count) {
      RuntimeObject* mine = VORNdbDatabaseFromDBDatabase(reinterpret_cast<dbDatabase>(1), &gEngine);
      RuntimeObject* other = VORNdbDatabaseFromDBDatabase(reinterpret_cast<dbDatabase>(2), &gEngine);
      std::vector<RuntimeObject*> ours, theirs;
      for (size_t i = 0; i < count; ++i) {
        ours.push_back(NewSet(mine));
        if (interleaved) theirs.push_back(NewSet(other));
      }
      while (theirs.size() < count) theirs.push_back(NewSet(other));
      // The counter runs on across tests and turns, so only the difference around the one call is
      // used.
      const uint64_t before = db_work::listEntries;
      databaseClose(mine);
      const uint64_t looked = db_work::listEntries - before;
      // Closing clears the handles of this database's sets and leaves the other's open; a cheap
      // close that skipped or mixed up sets would fail here.
      for (RuntimeObject* set : ours) EXPECT_EQ(AsRecordSet(set)->handle, nullptr);
      for (RuntimeObject* set : theirs) EXPECT_NE(AsRecordSet(set)->handle, nullptr);
      for (RuntimeObject* set : ours) RuntimeUnlockObject(set);
      for (RuntimeObject* set : theirs) RuntimeUnlockObject(set);
      // Closed only after the reading was taken, so its cost is not counted.
      databaseClose(other);
      RuntimeUnlockObject(mine);
      RuntimeUnlockObject(other);
      gCalls.clear();
      return double(looked) / double(count);
    };
    const double small = perSet(100), large = perSet(1000);
    const char* shape = interleaved ? "interleaved" : "newer";
    printf("closing a database, the other's sets %s: %.2f entries a set at 100 sets, %.2f at 1000\n", shape, small,
           large);
    // Each closed set has to be looked at once at least. A smaller figure would mean the counter
    // is not counting.
    EXPECT_GE(small, 1.0) << shape;
    // Leaves room for noise but not for growth: 2 entries a set at 100 sets allow 3 at 1000, while
    // a walk that depended on the list's length would give about 20.
    EXPECT_LE(large, 1.5 * small) << shape;
  }
}

TEST_F(DatabaseClassesTest, ClosedSetIsAtItsEndAndASetNoEngineMadeIsReported) {
  RuntimeObject* set = NewSet(nullptr);
  // Read before the close, because the close moves EOF and must leave this value alone.
  const int32_t bof = cursorBOFGetter(set, 0);
  cursorClose(set);
  EXPECT_EQ(cursorEOFGetter(set, 0), 1) << "a closed set is at its end";
  cursorMoveNext(set);
  EXPECT_EQ(cursorEOFGetter(set, 0), 1);
  EXPECT_EQ(cursorBOFGetter(set, 0), bof) << "and keeps its BOF";
  EXPECT_EQ(RecordSetRecordCount(set), -1);
  RuntimeUnlockObject(set);

  // Made straight from the class definition, so it has no engine cursor behind it, as an instance
  // of a subclass would have none.
  RuntimeObject* subclassed = ObjectDefinition::NewInstance(GetRecordSetDefinition());
  AlertCapture alerts;
  EXPECT_EQ(cursorFieldCount(subclassed, 0), 0);
  // An ASSERT, because the next lines index the first report.
  ASSERT_EQ(alerts.conditions(), std::vector<std::string>{"obj and obj->defn"});
  EXPECT_EQ(alerts.reports()[0].message, "Subclassing recordset is not allowed.");
  EXPECT_EQ(alerts.reports()[0].line, 560);
  RuntimeUnlockObject(subclassed);
}

// A cursor over the rows 10, 20 and 30 that moves every way, as a plug-in's
// does: at is -1 before the first row, 3 past the last. Its rowCount answers
// the rows, or 0 as an engine that does not count them does, or is missing.
struct MovingCursor {
  int at = -1;
};
constexpr int kMovingRows = 3;
MovingCursor* Moving(dbCursor c) { return static_cast<MovingCursor*>(c); }
void MovingClose(dbCursor c) { delete Moving(c); }
int32_t MovingColumns(dbCursor) { return 1; }
// The value lives in one static shared by all moving cursors, so the pointer is good only until
// the next call. Position 0 gives 10 and position 2 gives 30. Being asked off the rows is logged,
// and the test requires an empty log.
void MovingValue(dbCursor c, int32_t, const void** data, uint8_t* type, int32_t* length) {
  static int32_t value;
  const int at = Moving(c)->at;
  if (at < 0 || at >= kMovingRows) {
    gCalls.push_back("value asked off the rows");
    *data = nullptr, *type = kColumnNull, *length = 0;
    return;
  }
  value = 10 * (at + 1);
  *data = &value, *type = kColumnInt32, *length = 4;
}
// From -1 it lands on row 0 and answers 1; from 2 it goes to 3 and answers 0, and further calls
// stay at 3.
uint8_t MovingNext(dbCursor c) {
  if (Moving(c)->at < kMovingRows) ++Moving(c)->at;
  return Moving(c)->at < kMovingRows ? 1 : 0;
}
// Steps back from past the end onto the last row and stops at row 0. Like first and last it
// returns nothing, so the set has to work out its own EOF afterwards.
void MovingPrevious(dbCursor c) {
  if (Moving(c)->at > 0) --Moving(c)->at;
}
void MovingFirst(dbCursor c) { Moving(c)->at = 0; }
void MovingLast(dbCursor c) { Moving(c)->at = kMovingRows - 1; }
int32_t CountedRows(dbCursor) { return kMovingRows; }
int32_t UncountedRows(dbCursor) { return 0; }

// Every move of an engine's cursor lands on its rows: BOF and EOF False and
// the field reading the row, whether its rowCount counts them, answers 0 (it
// does not count them: only a count above 0 tells) or is missing. A move in
// the middle of the rows never leaves the set at its end.
TEST_F(DatabaseClassesTest, MovesOfAnEnginesCursorLandOnItsRowsWhateverItsRowCount) {
  enum Move { kNext, kPrevious, kFirst, kLast };
  // Starting on row 0, the model goes 1 0 1 2 3 0 1 2, then 1 2 3 2 3 2 3 3 2, where 3 is past the
  // end. The set thus leaves the end by First, Last and Previous, and runs into it twice in a row.
  const Move moves[] = {kNext, kPrevious, kNext, kNext, kNext, kFirst, kNext, kLast,
                        kPrevious, kNext, kNext, kLast, kNext, kPrevious, kNext, kNext, kPrevious};
  const struct {
    const char* name;
    int32_t (*rowCount)(dbCursor);
  } engines[] = {{"rows counted", CountedRows}, {"rowCount 0", UncountedRows}, {"no rowCount", nullptr}};
  for (const auto& engine : engines) {
    SCOPED_TRACE(engine.name);
    // Lives for one turn of the loop, so the set that uses it is closed and released before the
    // turn ends.
    const VORNdbCursorDefinition definition = {
        4,       0,       MovingClose, MovingColumns, nullptr, engine.rowCount, MovingValue, nullptr, MovingNext,
        nullptr, nullptr, nullptr,     nullptr,       nullptr, MovingPrevious,  MovingFirst, MovingLast, nullptr};
    // The new cursor stands before its rows at -1. Making the set moves it to the first row, which
    // is why the model starts at 0.
    RuntimeObject* set = VORNdbCursorFromDBCursor(new MovingCursor, &definition);
    // Field indexes start at 1. One field object serves the whole run, so it must read the current
    // row each time and not keep an old value.
    RuntimeObject* field = cursorGetFieldByIndex(set, 1);
    // The model: the row the set stands on, kMovingRows past the end.
    int at = 0;
    std::string trace;
    for (const Move move : moves) {
      switch (move) {
        case kNext: cursorMoveNext(set), at = std::min(at + 1, kMovingRows); break;
        case kPrevious: CursorMovePrev(set), at = std::max(std::min(at, kMovingRows) - 1, 0); break;
        case kFirst: CursorMoveFirst(set), at = 0; break;
        case kLast: CursorMoveLast(set), at = kMovingRows - 1; break;
      }
      // Indexed by the enum value, so the letters must keep the order of Move.
      trace += "NPFL"[move];
      const bool onRow = at < kMovingRows;
      EXPECT_EQ(cursorEOFGetter(set, 0), onRow ? 0 : 1) << "after " << trace;
      EXPECT_EQ(cursorBOFGetter(set, 0), 0) << "after " << trace;
      if (onRow) EXPECT_EQ(cursorFieldIntegerValueGetter(field, 0), 10 * (at + 1)) << "after " << trace;
    }
    // Also covers values the set might ask for by itself while moving, not only those read through
    // the field.
    EXPECT_EQ(gCalls, std::vector<std::string>{});
    RuntimeUnlockObject(field);
    cursorClose(set);
    RuntimeUnlockObject(set);
  }
}

// Stands in for a plug-in's opener. The data comes with a length and is read by it, not up to a
// zero byte.
RuntimeObject* OpenFromData(const char* engine, const void* data, int32_t length) {
  gCalls.push_back(std::string("open ") + engine + " " + std::string(static_cast<const char*>(data), size_t(length)));
  return VORNdbDatabaseFromDBDatabase(reinterpret_cast<dbDatabase>(7), &gEngine);
}

TEST_F(DatabaseClassesTest, DatabaseHeldAsDataConnectsOnFirstUse) {
  SetDataSourceOpener(OpenFromData);
  // The name of the built-in engine is answered before the opener is asked, so the log stays
  // empty.
  EXPECT_EQ(OpenDatabaseFromData("VorNDB", "bytes", 5), nullptr) << "the built-in engine holds none in memory";
  EXPECT_TRUE(gCalls.empty());

  RuntimeObject* db = ObjectDefinition::NewInstance(GetDatabaseDefinition());
  databaseSQLExecute(db, Str("one").Storage());
  EXPECT_TRUE(gCalls.empty()) << "no handle and no data: nothing to connect";
  DatabaseObject* d = AsDatabase(db);
  d->dataEngineName = Str("Other").ExtractStringStorage();
  d->data = "bytes";
  d->dataLength = 5;
  databaseSQLExecute(db, Str("two").Storage());
  databaseSQLExecute(db, Str("three").Storage());
  // One open for two statements: the first use connects, and the second finds the handle in place.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"open Other bytes", "two", "three"}));
  EXPECT_EQ(d->connected, 1);
  gCalls.clear();
  RuntimeUnlockObject(db);
  EXPECT_EQ(gCalls, std::vector<std::string>{"close database 7"}) << "the handle taken over is closed once";
  // The opener is global, so it is taken out again before other tests run.
  SetDataSourceOpener(nullptr);
}

}  // namespace database_classes_test
