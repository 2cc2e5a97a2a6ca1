/* Writes of bound controls that the built-in engine refuses (a date it cannot
   read): moving on from a changed row, Update and a new record; and a delete
   of a row of a sorted query, which is a copy. Each refusal shows a database
   alert with one OK button (drive_refused_writes.sh answers it and counts it);
   no Update, Insert or Delete fires, the row stays and the controls keep what
   the user typed. Once the date is mended, the same writes go through. What
   lands in the database is read back with SQL. */
#include "bound_image.h"

extern int databaseErrorCodeGetter(struct Object* db, int parameter);

extern void DataControlMoveNext(struct Object* o);
extern int DataControlRow(struct Object* o);
extern void DataControlAddNewRecord(struct Object* o);
extern void DataControlUpdateRecord(struct Object* o);
extern void DataControlNewRecord(struct Object* o);
extern void DataControlDeleteRecord(struct Object* o);
extern int DataControlRowCount(struct Object* o);
extern stringStorage* editTextGetter(struct Object* field, int parameter);
extern void editTextSetter(struct Object* field, int parameter, stringStorage* text);

VQ_STRING(kDataControl, "DataControl");
VQ_STRING(kLoggingData, "LoggingRefusedData");
VQ_STRING(kTestWindow, "TestWindow");
VQ_STRING(kWindowClass, "RefusedWindow");
VQ_STRING(kTitle, "Refused");

static struct Object *gDb, *gData, *gName, *gBorn;

static void OnReposition(struct Object* o, int index) {
  printf("  Reposition %d\n", index);
  fflush(0);
}
static int OnValidate(struct Object* o, int action) {
  printf("  Validate %d\n", action);
  fflush(0);
  return 0;
}
static int OnInsert(struct Object* o) {
  Say("  Insert");
  return 0;
}
static void OnUpdate(struct Object* o) { Say("  Update"); }
static void OnDelete(struct Object* o) { Say("  Delete"); }

static void Shown(const char* label) {
  printf("%s: row %d; name '%s', born '%s'; database error %d\n", label, DataControlRow(gData),
         Text(editTextGetter(gName, 0)), Text(editTextGetter(gBorn, 0)), databaseErrorCodeGetter(gDb, 0));
  fflush(0);
}

static void Type(const char* name, const char* born) {
  editTextSetter(gName, 0, S(name));
  editTextSetter(gBorn, 0, S(born));
}

static void Names(const char* label) { PrintRows(gData, gDb, label, "SELECT name FROM people ORDER BY id"); }

static void QueryOf(const char* sql) {
  SetText(gData, "SQLQuery", S(sql));
  DataControlRunQuery(gData);
}

static void Query(void) { QueryOf("SELECT * FROM people"); }

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* data = ControlSubclass(VQ_STR(kDataControl), VQ_STR(kLoggingData), 0);
  Handle(data, "Reposition", OnReposition);
  Handle(data, "Validate", OnValidate);
  Handle(data, "Insert", OnInsert);
  Handle(data, "Update", OnUpdate);
  Handle(data, "Delete", OnDelete);
  struct Class* window = VQSubclass(RuntimeLookupClass(VQ_STR(kTestWindow)), VQ_STR(kWindowClass));
  RuntimeRegisterAppObject(0);

  struct TemporaryDatabase database;
  if (!OpenTemporaryDatabase(&database, "refused-writes")) return 1;
  gDb = database.db;
  databaseSQLExecute(gDb, S("CREATE TABLE people (id INTEGER, name VARCHAR, born DATE)"));
  databaseSQLExecute(gDb, S("INSERT INTO people (id, name, born) VALUES (1, 'Ann', '2001-02-03')"));
  databaseSQLExecute(gDb, S("INSERT INTO people (id, name, born) VALUES (2, 'Bob', '1999-12-31')"));

  struct Object* w = NewTestWindow(window, VQ_STR(kTitle), 100, 100, 400, 200);
  gData = NewControl(data, S("D"), 20, 20, 300, 30);
  DataControlDBSetter(gData, 0, gDb);
  SetText(gData, "TableName", S("people"));
  gName = NewControl(RuntimeLookupClass(S("EditField")), S("N"), 20, 70, 200, 24);
  gBorn = NewControl(RuntimeLookupClass(S("EditField")), S("B"), 20, 110, 200, 24);
  Bind(gName, "name");
  Bind(gBorn, "born");
  struct Object* controls[] = {gData, gName, gBorn};
  for (int i = 0; i < 3; ++i) AddControl(w, controls[i]);
  CallMethod(w, "Show");
  DoEvents(10);

  Say("-- a changed row the engine refuses, then a move");
  Query();
  Type("Anna", "not a date");
  DataControlMoveNext(gData);
  Shown("after the move");
  Say("-- Update");
  DataControlUpdateRecord(gData);
  Shown("after Update");
  Say("-- the date mended, then a move");
  Type("Anna", "2001-02-04");
  DataControlMoveNext(gData);
  Shown("after the move");
  Names("names");

  Say("-- a new record the engine refuses");
  Query();
  DataControlNewRecord(gData);
  Type("Cy", "bad");
  DataControlAddNewRecord(gData);
  Shown("after Insert");
  Say("-- the date mended");
  Type("Cy", "2002-01-01");
  DataControlAddNewRecord(gData);
  Shown("after Insert");
  Names("names");

  Say("-- a delete the engine refuses (a row of a sorted query), then the last row");
  QueryOf("SELECT * FROM people ORDER BY name");
  DataControlMoveNext(gData);
  DataControlDeleteRecord(gData);
  Shown("after Delete");
  printf("rows: %d\n", DataControlRowCount(gData));
  DataControlMoveLast(gData);
  Shown("after MoveLast");
  Names("names");

  CallMethod(w, "Close");
  DoEvents(10);
  for (int i = 0; i < 3; ++i) RuntimeUnlockObject(controls[i]);
  RuntimeUnlockObject(w);
  RemoveTemporaryDatabase(&database);
  Say("done");
  return RuntimeExit();
}
