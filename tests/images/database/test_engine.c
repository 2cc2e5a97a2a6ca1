/* A database engine written in C against the engine interface, as a plug-in
   brings one: an in-memory table "people" of three rows with a column of every
   type code. It registers the data source "TestEngine", whose data names the
   definitions it uses:
     "full"   every engine slot but rollback, and a cursor with every slot;
     "bare"   only SQL of its own, and a cursor without columnName, updateRow,
              the moves back and first/last, rowCount or columnType;
     "nosql"  only close.
   It prints every call the runtime makes that changes something, and checks
   that every value it hands out comes back through releaseValue unchanged. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Acts as a database plug-in whose answers are fixed, so that the calls a runtime makes can be
   read from the printed lines. VORNPluginMain resolves the runtime's functions, registers the
   definitions, fills the table and registers OpenSource, which picks a definition by the source's
   data and wraps a new Database. A select slot makes a Cursor, which starts before the first row,
   is moved by NextRow and hands out pointers straight into the shared rows. Each ColumnValue must
   be followed by one ReleaseValue before the next. Edits, deletes and commits are only printed, so
   the table stays the same after FillRows. */
typedef void* (*Resolver)(const char* name);
typedef struct stringStorage stringStorage;
typedef struct Object Object;

/* Both macros read the string by byte offset, because its struct is only declared here, not
   defined. Callers that pass the text to strcmp, strstr or %s rely on a terminating zero;
   UpdateRow uses the length instead. */
#define STRING_TEXT(s) ((const char*)(s) + 21)
#define STRING_LENGTH(s) (*(const int*)((const char*)(s) + 12))

/* The definitions below fill this struct by position, so a slot added or moved here shifts every
   initializer after it. The slots typed void* are null in all three definitions and only keep
   their places. */
struct EngineDefinition {
  int version;
  unsigned char pluginId, unused[3];
  void (*close)(void* db);
  Object* (*tableSchema)(void* db);
  Object* (*fieldSchema)(void* db, stringStorage* table);
  Object* (*directSQLSelect)(void* db, stringStorage* sql);
  void (*directSQLExecute)(void* db, stringStorage* sql);
  void* createTable;
  void* addTableRecord;
  void* getTableCursor;
  void* updateFields;
  void* addTableColumn;
  Object* (*indexSchema)(void* db, stringStorage* table);
  int (*getLastErrorCode)(void* db);
  stringStorage* (*getLastErrorString)(void* db);
  void (*commit)(void* db);
  void (*rollback)(void* db);
  stringStorage* (*getProperty)(void* db, stringStorage* name);
};

/* A list of changed columns, ended by a null next. column indexes kNames from 0, and a null value
   stands for NULL. */
struct EditNode {
  struct EditNode* next;
  int column;
  stringStorage* value;
};

/* Filled by position as well. Here pluginId is a whole unsigned, where EngineDefinition has one
   byte and three unused ones; hence the different formats in the last printf of VORNPluginMain. */
struct CursorDefinition {
  int version;
  unsigned pluginId;
  void (*close)(void* cursor);
  int (*columnCount)(void* cursor);
  stringStorage* (*columnName)(void* cursor, int column);
  int (*rowCount)(void* cursor);
  void (*columnValue)(void* cursor, int column, const void** data, unsigned char* type, int* length);
  void (*releaseValue)(void* cursor);
  unsigned char (*nextRow)(void* cursor);
  void (*deleteRow)(void* cursor);
  void* reserved;
  unsigned char (*updateKey)(void* cursor, int column, const char** name, int* nameLength, const char** condition,
                             int* conditionLength);
  void (*updateRow)(void* cursor, struct EditNode* edits);
  void (*edit)(void* cursor);
  void (*prevRow)(void* cursor);
  void (*firstRow)(void* cursor);
  void (*lastRow)(void* cursor);
  int (*columnType)(void* cursor, int column);
};

/* These pointers are null until VORNPluginMain has resolved them, so nothing that makes a string,
   a cursor or a database may run earlier. */
static void (*RegisterEngine)(struct EngineDefinition*);
static void (*RegisterCursor)(struct CursorDefinition*);
static Object* (*DatabaseFromHandle)(void*, struct EngineDefinition*);
static Object* (*CursorFromHandle)(void*, struct CursorDefinition*);
static stringStorage* (*NewString)(const char*);

/* The table: one row of every column's bytes, in the interface's layouts. */
enum { kColumns = 17, kRows = 3 };
struct Row {
  int id;
  short small;
  char name[16];
  float ratio;
  double score;
  unsigned char born[6], alarm[6], stamp[12];
  long long price;
  unsigned char active;
  unsigned char photo[3];
  char notes[16];
  long long big;
  stringStorage* label;
};
static struct Row gRows[kRows];
/* The index into this table is the column number used everywhere: kTypes and the switch in
   ColumnValue must keep the same order, and kColumns the same count. The last entries are special
   cases: "nothing" has no value at all, "odd" presents the bytes of id under another type code,
   and "a]b" repeats the name column under a name with a bracket in it. */
static const char* const kNames[kColumns] = {"id",    "small", "name",  "ratio", "score", "born",
                                             "alarm", "stamp", "price", "active", "photo", "notes",
                                             "big",   "label", "nothing", "odd",  "a]b"};
static const unsigned char kTypes[kColumns] = {3, 2, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 19, 18, 0, 13, 5};

/* The format always receives the text first and the number second. Callers with only a number pass
   an empty text and write %s%d; a format that uses fewer arguments leaves the rest ignored, which
   C allows. */
static void Say(const char* format, const char* text, int number) {
  printf("  [engine] ");
  printf(format, text, number);
  printf("\n");
}

/* Covers the raw bytes of all rows, including the label pointers but not the strings they point
   to. The multiplier is odd, so a change to any single byte always changes the sum, even though it
   wraps around. */
static unsigned Checksum(void) {
  const unsigned char* bytes = (const unsigned char*)gRows;
  unsigned sum = 0;
  for (unsigned i = 0; i < sizeof gRows; ++i) sum = sum * 31 + bytes[i];
  return sum;
}

/* Needs NewString, so it runs after the functions are resolved. Numeric values grow with the row:
   the third row gets id 3, small -6, ratio 1.5 and score 6.75. The middle row has the empty name
   and is the only inactive one. */
static void FillRows(void) {
  static const unsigned char born[kRows][6] = {
      {0x07, 0xD8, 0x00, 0x02, 0x00, 0x1D}, {0x07, 0xD8, 0x00, 0x02, 0x00, 0x09}, {0x00, 0x01, 0x00, 0x01, 0x00, 0x01}};
  static const unsigned char stamp[12] = {0x07, 0xD0, 0x00, 0x0C, 0x00, 0x1F, 0x00, 0x17, 0x00, 0x3B, 0x00, 0x3A};
  static const char* const names[kRows] = {"Ann", "", "Zed"};
  for (int r = 0; r < kRows; ++r) {
    struct Row* row = &gRows[r];
    row->id = r + 1;
    row->small = (short)(-2 * (r + 1));
    strcpy(row->name, names[r]);
    row->ratio = 0.5f * (r + 1);
    row->score = 2.25 * (r + 1);
    memcpy(row->born, born[r], 6);
    unsigned char alarm[6] = {0, (unsigned char)(7 + r), 0, 5, 0, 0};
    memcpy(row->alarm, alarm, 6);
    memcpy(row->stamp, stamp, 12);
    row->price = 125000LL * (r + 1);
    row->active = (unsigned char)(r != 1);
    /* The zero in the middle shows whether a reader goes by the length handed out: one that stops
       at a zero would see one byte instead of three. */
    row->photo[0] = 0x01, row->photo[1] = 0x00, row->photo[2] = (unsigned char)r;
    strcpy(row->notes, r == 0 ? "true story" : "12.5kg");
    row->big = 5000000000LL * (r + 1);
    /* The table keeps these strings for good; nothing here unlocks them. */
    row->label = NewString(r == 0 ? "first" : "later");
  }
}

/* The handle passed to every engine slot. OpenSource allocates it and DatabaseClose frees it;
   errorCode holds the outcome of the latest Execute. */
struct Database {
  int id;
  int errorCode;
};

/* The handle passed to every cursor slot. row runs from -1 to rows, where rows means past the end.
   openValues is 1 between ColumnValue and ReleaseValue and 0 otherwise. key and condition live
   here so that the pointers UpdateKey returns outlast the call; the next UpdateKey overwrites
   them. */
struct Cursor {
  int id;
  int row;  /* -1 before the first row */
  int rows; /* 0 for an empty result */
  int openValues;
  unsigned checksum;
  const unsigned char* handedOut;
  int handedLength;
  char key[64], condition[32];
};

/* Databases and cursors draw from the same counter, so a number in the output names one object: if
   the first database opened is 1, a cursor made next is 2. */
static int gLastId = 0;
static int gCheckBytes = 1; /* the benchmark measures the slots without the checks */

/* ---- cursor slots ---- */

static void CursorClose(void* c) {
  struct Cursor* cursor = c;
  Say("close cursor %s%d", "", cursor->id);
  /* Must come before the free, as it is the last chance to see a value that was never released. */
  if (cursor->openValues != 0) Say("cursor %s%d closed with a value not released", "", cursor->id);
  free(cursor);
}
static int ColumnCount(void* c) { (void)c; return kColumns; }
static stringStorage* ColumnName(void* c, int column) {
  (void)c;
  return column >= 0 && column < kColumns ? NewString(kNames[column]) : 0;
}
static int RowCount(void* c) { return ((struct Cursor*)c)->rows; }

/* Hands out addresses inside gRows, not copies, so the receiver must not write to them or free
   them. The cursor has to stand on a row, since row indexes the table directly. */
static void ColumnValue(void* c, int column, const void** data, unsigned char* type, int* length) {
  struct Cursor* cursor = c;
  struct Row* row = &gRows[cursor->row];
  const void* p = 0;
  int n = 0;
  switch (column) {
    case 0: p = &row->id, n = 4; break;
    case 1: p = &row->small, n = 2; break;
    /* An empty name gives a valid pointer with length 0, unlike column 14, which gives a null
       pointer. */
    case 2: case 16: p = row->name, n = (int)strlen(row->name); break;
    case 3: p = &row->ratio, n = 4; break;
    case 4: p = &row->score, n = 8; break;
    case 5: p = row->born, n = 6; break;
    case 6: p = row->alarm, n = 6; break;
    case 7: p = row->stamp, n = 12; break;
    case 8: p = &row->price, n = 8; break;
    case 9: p = &row->active, n = 1; break;
    case 10: p = row->photo, n = 3; break;
    case 11: p = row->notes, n = (int)strlen(row->notes); break;
    case 12: p = &row->big, n = 8; break;
    /* Hands out the address of the string pointer, not the text; 4 is the size of a pointer on a
       32-bit build. */
    case 13: p = &row->label, n = 4; break;
    case 15: p = &row->id, n = 4; break;
    /* Column 14 ends up here and keeps the null pointer and length 0 set above. */
    default: break;
  }
  *data = p;
  *type = column >= 0 && column < kColumns ? kTypes[column] : 0;
  *length = n;
  /* The test sees the count before the increment: 0 is the normal case, anything else means the
     previous value is still out. */
  if (cursor->openValues++ != 0) Say("value of cursor %s%d asked before the last was released", "", cursor->id);
  /* Taken at the moment of handing out, for ReleaseValue to compare with. */
  if (gCheckBytes) cursor->checksum = Checksum();
}

static void ReleaseValue(void* c) {
  struct Cursor* cursor = c;
  if (--cursor->openValues != 0) Say("cursor %s%d released a value it did not hand out", "", cursor->id);
  if (gCheckBytes && Checksum() != cursor->checksum) Say("the bytes of cursor %s%d were written", "", cursor->id);
}

/* Steps first, then tells whether the cursor is on a row. With 3 rows it goes from -1 to 0, 1 and
   2, returning 1 each time, then to 3, returning 0, and stays there. With no rows the first call
   moves from -1 to 0 and returns 0. */
static unsigned char NextRow(void* c) {
  struct Cursor* cursor = c;
  if (cursor->row < cursor->rows) ++cursor->row;
  return cursor->row < cursor->rows;
}
/* Rows are printed counting from 1, while the cursor counts from 0. */
static void DeleteRow(void* c) { Say("delete row %s%d", "", ((struct Cursor*)c)->row + 1); }

/* Tells which table and column an edit belongs to and which condition finds the row. On the first
   row, column 2 gives "people!name" and "id = 1". Column 13 claims to come from a table "Other",
   so that one row spans two tables. */
static unsigned char UpdateKey(void* c, int column, const char** name, int* nameLength, const char** condition,
                               int* conditionLength) {
  struct Cursor* cursor = c;
  if (column == 0) return 0; /* the key itself cannot be changed */
  snprintf(cursor->key, sizeof cursor->key, "%s!%s", column == 13 ? "Other" : "people", kNames[column]);
  snprintf(cursor->condition, sizeof cursor->condition, "id = %d", gRows[cursor->row].id);
  *name = cursor->key, *nameLength = (int)strlen(cursor->key);
  *condition = cursor->condition, *conditionLength = (int)strlen(cursor->condition);
  return 1;
}

/* Leaves gRows untouched, so the checksum of a value that is out at the time still matches. */
static void UpdateRow(void* c, struct EditNode* edits) {
  Say("updateRow of row %s%d:", "", ((struct Cursor*)c)->row + 1);
  for (struct EditNode* e = edits; e; e = e->next) {
    printf("  [engine]   %s = ", kNames[e->column]);
    if (e->value) printf("'%.*s'\n", STRING_LENGTH(e->value), STRING_TEXT(e->value));
    else printf("NULL\n");
  }
}
static void Edit(void* c) { Say("edit row %s%d", "", ((struct Cursor*)c)->row + 1); }
/* Stops at the first row. From past the end of 3 rows it moves from 3 to 2 and prints 3; before
   the first row it stays at -1 and prints 0. */
static void PrevRow(void* c) {
  struct Cursor* cursor = c;
  if (cursor->row > 0) --cursor->row;
  Say("previous row: %s%d", "", cursor->row + 1);
}
static void FirstRow(void* c) {
  ((struct Cursor*)c)->row = 0;
  Say("first row", "", 0);
}
/* For an empty result this gives -1, the position before the first row, and prints 0. */
static void LastRow(void* c) {
  struct Cursor* cursor = c;
  cursor->row = cursor->rows - 1;
  Say("last row: %s%d", "", cursor->row + 1);
}
/* Answers -1 for a column out of range, because 0 is itself a type code in kTypes. */
static int ColumnType(void* c, int column) {
  (void)c;
  return column >= 0 && column < kColumns ? kTypes[column] : -1;
}

static struct CursorDefinition gFullCursor = {
    4, 99, CursorClose, ColumnCount, ColumnName, RowCount, ColumnValue, ReleaseValue, NextRow, DeleteRow, 0,
    UpdateKey, UpdateRow, Edit, PrevRow, FirstRow, LastRow, ColumnType};
/* Shares its functions with the full cursor; the null slots are what the runtime has to do
   without. */
static struct CursorDefinition gBareCursor = {
    4, 99, CursorClose, ColumnCount, 0, 0, ColumnValue, ReleaseValue, NextRow, DeleteRow, 0,
    UpdateKey, 0, Edit, 0, 0, 0, 0};

/* calloc clears the count of open values, and row -1 makes the first NextRow land on row 0. The
   cursor then belongs to the object returned and is freed by CursorClose. */
static Object* NewCursor(struct CursorDefinition* definition, int rows) {
  struct Cursor* cursor = calloc(1, sizeof *cursor);
  cursor->id = ++gLastId;
  cursor->row = -1;
  cursor->rows = rows;
  return CursorFromHandle(cursor, definition);
}

/* ---- engine slots ---- */

static void DatabaseClose(void* d) {
  Say("close database %s%d", "", ((struct Database*)d)->id);
  free(d);
}

static Object* SelectWith(struct CursorDefinition* definition, void* d, stringStorage* sql) {
  (void)d;
  Say("select \"%s\"", STRING_TEXT(sql), 0);
  /* The SQL is not parsed: a text with "empty" anywhere in it gives no rows, and any other gives
     the whole table. The search is case-sensitive. */
  return NewCursor(definition, strstr(STRING_TEXT(sql), "empty") ? 0 : kRows);
}
static Object* FullSelect(void* d, stringStorage* sql) { return SelectWith(&gFullCursor, d, sql); }
static Object* BareSelect(void* d, stringStorage* sql) { return SelectWith(&gBareCursor, d, sql); }

static void Execute(void* d, stringStorage* sql) {
  struct Database* db = d;
  Say("execute \"%s\"", STRING_TEXT(sql), 0);
  /* Each statement sets the code anew, so one without "fail" clears the 77 left by an earlier one. */
  db->errorCode = strstr(STRING_TEXT(sql), "fail") ? 77 : 0;
}
/* Answers with the first row of the people table itself, through the full cursor. */
static Object* TableSchema(void* d) { (void)d; return NewCursor(&gFullCursor, 1); }
static int LastErrorCode(void* d) { return ((struct Database*)d)->errorCode; }
/* Returns null while there is no error, and otherwise a new string on each call. */
static stringStorage* LastErrorString(void* d) {
  return ((struct Database*)d)->errorCode ? NewString("the engine failed") : 0;
}
static void Commit(void* d) { Say("commit database %s%d", "", ((struct Database*)d)->id); }
static stringStorage* Property(void* d, stringStorage* name) {
  (void)d;
  return strcmp(STRING_TEXT(name), "version") == 0 ? NewString("4.2") : 0;
}

/* Besides rollback, the slots fieldSchema and indexSchema and the untyped ones are null here too. */
static struct EngineDefinition gFullEngine = {
    4, 99, {0}, DatabaseClose, TableSchema, 0, FullSelect, Execute, 0, 0, 0, 0, 0, 0, LastErrorCode,
    LastErrorString, Commit, 0, Property};
/* Has neither tableSchema, commit nor getProperty, but still reports errors. */
static struct EngineDefinition gBareEngine = {
    4, 99, {0}, DatabaseClose, 0, 0, BareSelect, Execute, 0, 0, 0, 0, 0, 0, LastErrorCode, LastErrorString,
    0, 0, 0};
static struct EngineDefinition gNoSQLEngine = {4, 99, {0}, DatabaseClose, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                               0};

/* Compares the length first, so the data needs no terminating zero and must match exactly. Unknown
   data gives null before anything is allocated. */
static Object* OpenSource(const void* data, int length) {
  struct EngineDefinition* engine = 0;
  if (length == 4 && memcmp(data, "full", 4) == 0) engine = &gFullEngine;
  if (length == 4 && memcmp(data, "bare", 4) == 0) engine = &gBareEngine;
  if (length == 5 && memcmp(data, "nosql", 5) == 0) engine = &gNoSQLEngine;
  if (!engine) return 0;
  struct Database* db = calloc(1, sizeof *db);
  db->id = ++gLastId;
  /* The precision keeps the print within the 4 bytes that every accepted source has, so "nosql"
     appears as "nosq". */
  Say("open %.4s database %d", (const char*)data, db->id);
  return DatabaseFromHandle(db, engine);
}

/* For the benchmark: the column value slot of a cursor over the table, called
   directly, as the runtime calls it for each value it reads; the byte checks
   are off from the first call. */
int TestEngineSumIds(int reads) {
  /* Nothing turns the checks back on, so they stay off for cursors used afterwards. */
  gCheckBytes = 0;
  /* Lives on the stack and stands on the first row, so it must not go through CursorClose, which
     frees its argument. With the table filled each read yields id 1, so 1000 reads give the sum
     1000. */
  struct Cursor cursor = {0, 0, kRows, 0, 0, 0, 0, {0}, {0}};
  int sum = 0;
  for (int i = 0; i < reads; ++i) {
    const void* data;
    unsigned char type;
    int length;
    gFullCursor.columnValue(&cursor, 0, &data, &type, &length);
    sum += *(const int*)data;
    /* Without this the next pass would find the value still out and print a message. */
    gFullCursor.releaseValue(&cursor);
  }
  return sum;
}

/* The order is needed: functions are resolved before they are called, FillRows follows NewString,
   and the data source is registered last, so that the definitions and rows are ready whenever
   OpenSource is called. */
void VORNPluginMain(Resolver resolve) {
  ((void (*)(int))resolve("RegisterPluginVersion"))(4);
  RegisterEngine = (void (*)(struct EngineDefinition*))resolve("PluginRegisterDBEngine");
  RegisterCursor = (void (*)(struct CursorDefinition*))resolve("PluginRegisterDBCursor");
  DatabaseFromHandle = (Object * (*)(void*, struct EngineDefinition*)) resolve("VORNdbDatabaseFromDBDatabase");
  CursorFromHandle = (Object * (*)(void*, struct CursorDefinition*)) resolve("VORNdbCursorFromDBCursor");
  NewString = (stringStorage * (*)(const char*)) resolve("StringFromCString");
  RegisterEngine(&gFullEngine);
  RegisterEngine(&gBareEngine);
  RegisterEngine(&gNoSQLEngine);
  RegisterCursor(&gFullCursor);
  RegisterCursor(&gBareCursor);
  FillRows();
  ((void (*)(const char*, Object* (*)(const void*, int)))resolve("RegisterDataSource"))("TestEngine", OpenSource);
  printf("  [engine] registered: plug-in ids %d and %u\n", gFullEngine.pluginId, gFullCursor.pluginId);
}
