/* An application that drives Database, RecordSet and DatabaseField through the
   C test engine (test_engine.c), which it reaches through "DBAS" resources
   naming the engine's data source. Lines of the engine start with "[engine]".
   It reads every column type, queues edits, sends them through updateRow and
   as UPDATE texts, reads errors, and leaves sets and databases open for the
   shutdown to close (cursors first). */
#include "vqruntime.h"

extern int printf(const char* format, ...);
extern int fflush(void* stream);
typedef long long Int64;

extern struct Object* RuntimeGetDatabaseFromResource(int id);
extern stringStorage* StringFromCString(const char* text);
extern void AppAutoCloseSetter(struct Object* app, int parameter, int value);

extern void databaseSQLExecute(struct Object* db, stringStorage* sql);
extern struct Object* databaseSQLSelect(struct Object* db, stringStorage* sql);
extern struct Object* databaseTableSchema(struct Object* db);
extern void databaseCommit(struct Object* db);
extern void databaseRollback(struct Object* db);
extern stringStorage* getDatabaseProperty(struct Object* db, stringStorage* name);
extern void databaseClose(struct Object* db);
extern int databaseErrorGetter(struct Object* db, int parameter);
extern int databaseErrorCodeGetter(struct Object* db, int parameter);
extern stringStorage* databaseErrorStringGetter(struct Object* db, int parameter);

extern void cursorMoveNext(struct Object* rs);
extern struct Object* cursorGetFieldByName(struct Object* rs, stringStorage* name);
extern struct Object* cursorGetFieldByIndex(struct Object* rs, int index);
extern void cursorDeleteRecord(struct Object* rs);
extern void cursorEdit(struct Object* rs);
extern void cursorUpdate(struct Object* rs);
extern void cursorClose(struct Object* rs);
extern void CursorMovePrev(struct Object* rs);
extern void CursorMoveFirst(struct Object* rs);
extern void CursorMoveLast(struct Object* rs);
extern int RecordSetRecordCount(struct Object* rs);
extern int RecordSetColumnType(struct Object* rs, int index);
extern int cursorBOFGetter(struct Object* rs, int parameter);
extern int cursorEOFGetter(struct Object* rs, int parameter);
extern int cursorFieldCount(struct Object* rs, int parameter);

extern stringStorage* cursorFieldNameGetter(struct Object* f, int parameter);
extern stringStorage* cursorFieldStringValueGetter(struct Object* f, int parameter);
extern void cursorFieldStringValueSetter(struct Object* f, int parameter, stringStorage* value);
extern double cursorFieldDoubleValueGetter(struct Object* f, int parameter);
extern int cursorFieldIntegerValueGetter(struct Object* f, int parameter);
extern void cursorFieldIntegerValueSetter(struct Object* f, int parameter, int value);
extern Int64 CursorFieldInt64ValueGetter(struct Object* f, int parameter);
extern Int64 CursorFieldCurrencyValueGetter(struct Object* f, int parameter);
extern void CursorFieldCurrencyValueSetter(struct Object* f, int parameter, Int64 value);
extern stringStorage* cursorFieldNativeValueGetter(struct Object* f, int parameter);
extern struct Object* cursorFieldDateValueGetter(struct Object* f, int parameter);
extern int CursorFieldBooleanValueGetter(struct Object* f, int parameter);
extern void CursorFieldBooleanValueSetter(struct Object* f, int parameter, int value);
extern struct Object* CursorFieldValueGetter(struct Object* f, int parameter);
extern void cursorFieldDoubleValueSetter(struct Object* f, int parameter, double value);

extern stringStorage* dateSQLDateTimeGetter(struct Object* date, int parameter);
extern int VarType(struct Object* v);
extern stringStorage* VariantToString(struct Object* v);


/* The text of a string record (control bytes as "~"), then released; four
   buffers in turn, so that one printf can show several. */
static const char* Show(stringStorage* s) {
  /* A returned text stays valid until Show has been called four more times, as next++ & 3 goes
     round the buffers. No caller here uses more than two in one printf. */
  static char buffers[4][128];
  static int next;
  char* copy = buffers[next++ & 3];
  int n = 0;
  if (s) {
    const char* t = VQ_TEXT(s);
    /* The length comes from the int at byte 12 of the record, not from a search for a zero byte,
       so a text with zero bytes inside is shown whole. */
    int length = *(const int*)((const char*)s + 12);
    /* Copying stops at 120 bytes, which leaves room for the terminator in 128. The unsigned
       comparison keeps bytes from 128 upwards out of the control range: as a signed char they
       would be negative and turn into "~". */
    for (; n < length && n < 120; ++n) copy[n] = (unsigned char)t[n] >= 32 ? t[n] : '~';
  }
  copy[n] = 0;
  /* The caller's reference ends here, so a getter's result can be passed straight in but must not
     be used afterwards. A null record gives the empty text. */
  RuntimeUnlockString(s);
  return copy;
}

static stringStorage* S(const char* text) { return StringFromCString(text); }

static void Release(struct Object* o) { RuntimeUnlockObject(o); }

/* With bytes nonzero the native value is printed in hex, otherwise just its length. A null or
   empty value adds "none" in either mode, so zero bytes without hex reads "native of 0 bytes
   none". */
static void ShowNative(struct Object* f, int bytes) {
  stringStorage* s = cursorFieldNativeValueGetter(f, 0);
  int length = s ? *(const int*)((const char*)s + 12) : 0;
  printf(" native");
  if (!bytes) printf(" of %d bytes", length);
  /* The cast stops sign extension: a byte E9 prints as E9, where a negative char would print as
     FFFFFFE9. */
  for (int i = 0; bytes && i < length; ++i) printf(" %02X", (unsigned char)VQ_TEXT(s)[i]);
  if (length == 0) printf(" none");
  RuntimeUnlockString(s);
}

/* Reads one column of the current row through each kind of getter, so that the conversions of a
   single stored value stand side by side on one line. The set is not moved. */
static void ShowField(struct Object* rs, int index) {
  struct Object* f = cursorGetFieldByIndex(rs, index);
  /* Fields are counted from 1 but column types from 0, hence index - 1: field 14 has its type at
     13. Both Show calls get a buffer of their own, whichever argument is evaluated first. */
  printf("%2d %-7s type %2d: \"%s\"", index, Show(cursorFieldNameGetter(f, 0)), RecordSetColumnType(rs, index - 1),
         Show(cursorFieldStringValueGetter(f, 0)));
  printf(" %g int %d int64 %lld currency %lld bool %d", cursorFieldDoubleValueGetter(f, 0),
         cursorFieldIntegerValueGetter(f, 0), CursorFieldInt64ValueGetter(f, 0), CursorFieldCurrencyValueGetter(f, 0),
         CursorFieldBooleanValueGetter(f, 0));
  /* The value may be nil. VarType is asked all the same, but the conversion to text is skipped and
     an empty text printed. */
  struct Object* v = CursorFieldValueGetter(f, 0);
  printf(" value %d \"%s\"", VarType(v), v ? Show(VariantToString(v)) : "");
  Release(v);
  struct Object* date = cursorFieldDateValueGetter(f, 0);
  printf(" date %s", date ? Show(dateSQLDateTimeGetter(date, 0)) : "nil");
  Release(date);
  /* The runtime-string column's bytes are a pointer: only their count is fixed. */
  ShowNative(f, index != 14);
  printf("\n");
  Release(f);
}

/* Accepts a nil set: the field count is then given as 0 without a call, while EOF, BOF and the
   record count are still asked of the nil reference. */
static void ShowSet(const char* label, struct Object* rs) {
  printf("%s: %s EOF %d BOF %d fields %d records %d\n", label, rs ? "set" : "nil", cursorEOFGetter(rs, 0),
         cursorBOFGetter(rs, 0), rs ? cursorFieldCount(rs, 0) : 0, RecordSetRecordCount(rs));
}

/* Prints the error state as it stands at the call, so it has to follow the statement in question
   before another one runs on the same database. */
static void ShowError(const char* label, struct Object* db) {
  printf("%s: Error %d ErrorCode %d ErrorMessage \"%s\"\n", label, databaseErrorGetter(db, 0),
         databaseErrorCodeGetter(db, 0), Show(databaseErrorStringGetter(db, 0)));
}

/* Sets a column's StringValue (the empty text is NULL). */
static void SetText(struct Object* rs, const char* column, const char* value) {
  struct Object* f = cursorGetFieldByName(rs, S(column));
  /* An empty value becomes a null reference, which is how the callers here write NULL. A column
     therefore can't be given a text of length zero through this function. */
  stringStorage* text = value[0] ? S(value) : 0;
  cursorFieldStringValueSetter(f, 0, text);
  RuntimeUnlockString(text);
  Release(f);
}

/* Shows one value as text, as a boolean and as native bytes. The field is looked up anew, so the
   result belongs to the row the set is on now. */
static void ShowColumn(struct Object* rs, const char* column) {
  struct Object* f = cursorGetFieldByName(rs, S(column));
  printf("  %s: \"%s\" bool %d", column, Show(cursorFieldStringValueGetter(f, 0)), CursorFieldBooleanValueGetter(f, 0));
  ShowNative(f, 1);
  printf("\n");
  Release(f);
}

/* Images relocate only code, so texts come from code rather than a table in data. */
static const char* PendingBoolean(int i) {
  switch (i) {
    case 0: return "TRUE";
    case 1: return "t";
    case 2: return "1";
    case 3: return "false";
    case 4: return "0";
    case 5: return "0.5";
    /* The loop in EditQueue runs i from 0 to 6, so the default is the seventh text, a negative
       number. */
    default: return "-3";
  }
}

static const char* ResourceCase(int id) {
  switch (id) {
    case 131: return "VORNDB engine";
    case 132: return "name past the end";
    case 133: return "data past the end";
    case 134: return "zero lengths";
    case 135: return "unknown engine";
    case 136: return "too short";
    case 137: return "zero byte in the name";
    /* Resources asks for ids up to 138, and 138 is the one that lands here. */
    default: return "no such id";
  }
}

/* Has to run before EditQueue, which changes rows of the same table through the same database. */
static void Values(struct Object* full) {
  struct Object* rs = databaseSQLSelect(full, S("SELECT * FROM people"));
  ShowSet("people", rs);
  printf("-- row 1\n");
  for (int i = 1; i <= 17; ++i) ShowField(rs, i);
  cursorMoveNext(rs);
  printf("-- row 2\n");
  /* The second row is shown up to column 13 only, which leaves out the pointer column 14 and those
     after it. */
  for (int i = 1; i <= 13; ++i) ShowField(rs, i);
  /* The other lookups spell this column "name", so the upper case shows whether case matters in a
     lookup. */
  struct Object* byName = cursorGetFieldByName(rs, S("NAME"));
  /* The set's fields go from 1 to 17, so 0 and 18 are the nearest indexes outside at either end.
     Together with the unknown name they show what a failed lookup returns. */
  printf("Field(\"NAME\"): %s; Field(\"none\"): %s; IdxField(0): %s; IdxField(18): %s\n",
         byName ? Show(cursorFieldNameGetter(byName, 0)) : "nil",
         cursorGetFieldByName(rs, S("none")) ? "set" : "nil", cursorGetFieldByIndex(rs, 0) ? "set" : "nil",
         cursorGetFieldByIndex(rs, 18) ? "set" : "nil");
  Release(byName);
  cursorClose(rs);
  Release(rs);
}

/* Takes one set through the life of an edit: a setter before Edit, pending values, a move that
   drops them, an Update, then moves and deletes at the end. The steps build on each other's row
   and edit state, so their order matters. */
static void EditQueue(struct Object* full) {
  struct Object* rs = databaseSQLSelect(full, S("SELECT * FROM people"));
  printf("-- a setter without Edit\n");
  SetText(rs, "name", "Bob");
  ShowColumn(rs, "name");
  printf("-- pending values after Edit\n");
  cursorEdit(rs);
  SetText(rs, "name", "Bob");
  ShowColumn(rs, "name");
  /* Each text replaces the pending one before it, as no Update or move comes between. The boolean
     printed is thus read from the queued text and not from the row. */
  for (int i = 0; i < 7; ++i) {
    SetText(rs, "active", PendingBoolean(i));
    ShowColumn(rs, "active");
  }
  /* This field object is kept across the moves below and set again after them, so it has to follow
     the set's current row and edit. */
  struct Object* price = cursorGetFieldByName(rs, S("price"));
  CursorFieldCurrencyValueSetter(price, 0, 98765);
  printf("  price pending: \"%s\" currency %lld\n", Show(cursorFieldStringValueGetter(price, 0)),
         CursorFieldCurrencyValueGetter(price, 0));
  SetText(rs, "price", "12");
  printf("  price \"12\": currency %lld int %d\n", CursorFieldCurrencyValueGetter(price, 0),
         cursorFieldIntegerValueGetter(price, 0));
  printf("-- MoveNext without Update drops the change\n");
  /* Forward and back ends on the same row, so the two ShowColumn calls print what is stored there
     and would reveal a change that had survived. */
  cursorMoveNext(rs);
  CursorMovePrev(rs);
  ShowColumn(rs, "name");
  ShowColumn(rs, "active");
  printf("-- Update through updateRow\n");
  /* A new Edit is needed because the move ended the earlier one. */
  cursorEdit(rs);
  SetText(rs, "name", "O'Hara");
  struct Object* small = cursorGetFieldByName(rs, S("small"));
  cursorFieldIntegerValueSetter(small, 0, 42);
  CursorFieldCurrencyValueSetter(price, 0, 125000);
  /* The name is queued a second time, after O'Hara, so the Update shows which text is sent when
     one column is set twice. */
  SetText(rs, "name", "O'Neil");
  /* The empty text queues NULL, see SetText. */
  SetText(rs, "notes", "");
  struct Object* score = cursorGetFieldByName(rs, S("score"));
  /* 0.1 has no exact binary form, so it shows how many digits survive on the way to the engine. */
  cursorFieldDoubleValueSetter(score, 0, 0.1);
  struct Object* active = cursorGetFieldByName(rs, S("active"));
  CursorFieldBooleanValueSetter(active, 0, 0);
  cursorUpdate(rs);
  printf("  after Update: name \"%s\"\n", Show(cursorFieldStringValueGetter(cursorGetFieldByName(rs, S("name")), 0)));
  /* Nothing was edited since the Update above, so this call shows what an Update with an empty
     queue does. */
  cursorUpdate(rs);
  printf("-- moves\n");
  CursorMoveLast(rs);
  ShowColumn(rs, "name");
  /* Deletes while on the last row. The move after it leads past the end, where the delete further
     down has no row to work on. */
  cursorDeleteRecord(rs);
  cursorMoveNext(rs);
  /* small was fetched on an earlier row, so this reads an old field object while the set has no
     current row. */
  printf("  past the end: EOF %d name \"%s\"\n", cursorEOFGetter(rs, 0),
         Show(cursorFieldStringValueGetter(small, 0)));
  cursorDeleteRecord(rs);
  CursorMoveFirst(rs);
  printf("  MoveFirst at EOF: EOF %d\n", cursorEOFGetter(rs, 0));
  cursorMoveNext(rs);
  printf("  MoveNext: EOF %d\n", cursorEOFGetter(rs, 0));
  Release(small);
  Release(price);
  Release(score);
  Release(active);
  cursorClose(rs);
  Release(rs);
}

static void Engine(struct Object* full) {
  printf("-- the engine's own statements and errors\n");
  ShowSet("empty", databaseSQLSelect(full, S("SELECT * FROM empty")));
  /* A statement that fails is followed by one that should not, so the two ShowError lines tell
     whether an old error is still reported after a success. */
  databaseSQLExecute(full, S("DELETE FROM fail"));
  ShowError("after a failing statement", full);
  databaseSQLExecute(full, S("DELETE FROM people WHERE id = 9"));
  ShowError("after the next", full);
  databaseCommit(full);
  databaseRollback(full);
  printf("GetProperty(\"version\"): \"%s\"\n", Show(getDatabaseProperty(full, S("version"))));
  struct Object* schema = databaseTableSchema(full);
  ShowSet("TableSchema", schema);
  Release(schema);
}

/* Here Update has to compose an UPDATE text. The columns are addressed as field1, field2 and so
   on, and are queued out of column order to show how the text arranges them. */
static void UpdateTexts(struct Object* bare) {
  printf("-- UPDATE texts without updateRow\n");
  struct Object* rs = databaseSQLSelect(bare, S("SELECT * FROM people"));
  ShowSet("bare", rs);
  struct Object* first = cursorGetFieldByIndex(rs, 1);
  printf("IdxField(1).Name: %s; Field(\"field3\").StringValue: \"%s\"\n", Show(cursorFieldNameGetter(first, 0)),
         Show(cursorFieldStringValueGetter(cursorGetFieldByName(rs, S("field3")), 0)));
  Release(first);
  CursorMoveLast(rs);
  cursorEdit(rs);
  SetText(rs, "field3", "O'Hara");
  SetText(rs, "field12", "");
  SetText(rs, "field14", "it's");
  SetText(rs, "field2", "7");
  /* field3 is queued again, now with two apostrophes. SQL writes an apostrophe inside a literal
     twice, so this value has to read 'O''Hara''s' in the statement. */
  SetText(rs, "field3", "O'Hara's");
  SetText(rs, "field1", "5");
  cursorUpdate(rs);
  ShowError("after Update", bare);
  printf("-- a name that cannot be written\n");
  cursorMoveNext(rs);
  cursorEdit(rs);
  SetText(rs, "field3", "Y");
  /* An ordinary column is queued before the one whose name cannot be written, so the error printed
     below tells how an Update with both ends. */
  SetText(rs, "field17", "x");
  cursorUpdate(rs);
  ShowError("after Update", bare);
  cursorClose(rs);
  Release(rs);
}

static void WithoutSQL(struct Object* nosql) {
  printf("-- an engine without SQL\n");
  struct Object* rs = databaseSQLSelect(nosql, S("SELECT * FROM people"));
  printf("SQLSelect: %s\n", rs ? "set" : "nil");
  ShowError("nosql", nosql);
  /* Commit and SQLExecute are called after the failed select and print nothing here: what counts
     is that they return and which engine lines appear. */
  databaseCommit(nosql);
  databaseSQLExecute(nosql, S("DELETE FROM people"));
}

static void Resources(void) {
  printf("-- resources\n");
  /* Damaged or unknown resources should give nil, and the loop passes that nil on to Release as
     well. */
  for (int id = 131; id <= 138; ++id) {
    struct Object* db = RuntimeGetDatabaseFromResource(id);
    printf("DBAS %d (%s): %s\n", id, ResourceCase(id), db ? "a database" : "nil");
    Release(db);
  }
}

/* Closes and releases in unusual orders: a database before its sets, the same object twice, a
   closed set before its closed database. a and b come from the same resource but are closed
   separately. */
static void Shutdown(void) {
  printf("-- closing\n");
  struct Object* a = RuntimeGetDatabaseFromResource(128);
  struct Object* b = RuntimeGetDatabaseFromResource(128);
  struct Object* a1 = databaseSQLSelect(a, S("SELECT * FROM people"));
  struct Object* a2 = databaseSQLSelect(a, S("SELECT * FROM people"));
  struct Object* b1 = databaseSQLSelect(b, S("SELECT * FROM people"));
  printf("Close of the first database:\n");
  databaseClose(a);
  databaseClose(a);
  /* a1 is still referenced here, so its getters are asked after the database under it was closed. */
  printf("  its sets: EOF %d fields %d records %d\n", cursorEOFGetter(a1, 0), cursorFieldCount(a1, 0),
         RecordSetRecordCount(a1));
  printf("Close of a set twice:\n");
  struct Object* b2 = databaseSQLSelect(b, S("SELECT * FROM people"));
  cursorClose(b2);
  cursorClose(b2);
  Release(b2);
  printf("Releasing a closed set and database:\n");
  Release(a1);
  Release(a2);
  Release(a);
  (void)b1;
  /* b and b1 keep their references on purpose, as does full in OnOpen. Releasing them would take
     away the case of a set and its database still open at shutdown. */
  printf("left open for the end: one set of the second database, the second and the first full database\n");
}

static void OnOpen(struct Object* app) {
  AppAutoCloseSetter(app, 0, 1);
  /* The three resources stand for an engine with updateRow, one without it and one without SQL,
     and each is handed to the functions written for it. */
  struct Object* full = RuntimeGetDatabaseFromResource(128);
  struct Object* bare = RuntimeGetDatabaseFromResource(129);
  struct Object* nosql = RuntimeGetDatabaseFromResource(130);
  printf("databases: %s, %s, %s\n", full ? StringToCString(full->cls->name) : "nil",
         bare ? StringToCString(bare->cls->name) : "nil", nosql ? StringToCString(nosql->cls->name) : "nil");
  Values(full);
  EditQueue(full);
  Engine(full);
  UpdateTexts(bare);
  WithoutSQL(nosql);
  Resources();
  Shutdown();
  /* nosql is closed and then released, while bare is released without a Close, so both ways of
     letting go of a database are run. */
  databaseClose(nosql);
  Release(nosql);
  Release(bare);
  fflush(0);
}

VQ_STRING(kApplication, "Application");
VQ_STRING(kDatabaseApp, "DatabaseApp");

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* mine = VQSubclass(RuntimeLookupClass(VQ_STR(kApplication)), VQ_STR(kDatabaseApp));
  /* The handler goes into the class's first event slot before the instance is made and registered,
     so it is in place when RuntimeRun starts. */
  mine->events[0].vector = OnOpen;
  struct Object* app = RuntimeNewObject(mine);
  RuntimeRegisterAppObject(app);
  RuntimeUnlockObject(app);
  RuntimeRun();
  printf("-- quitting\n");
  fflush(0);
  return RuntimeExit();
}
