/* Writes of bound controls that the built-in engine refuses (a date it cannot
   read): moving on from a changed row, Update and a new record. Each refusal
   shows the runtime error alert (drive_refused_writes.sh answers it and counts
   it); no Update or Insert fires, the row stays and the controls keep what the
   user typed. Once the date is mended, the same writes go through. What lands
   in the database is read back with SQL. */
#include "../controls/controls_image.h"

extern char* mkdtemp(char* pattern);
extern int unlink(const char* path);
extern int rmdir(const char* path);
extern int sprintf(char* out, const char* format, ...);

extern stringStorage* StringFromCString(const char* text);
extern struct Object* RuntimeGetFolderItem(stringStorage* text, int pathType);
extern struct Object* newVORNDatabase(struct Object* folderItem);
extern void databaseSQLExecute(struct Object* db, stringStorage* sql);
extern struct Object* databaseSQLSelect(struct Object* db, stringStorage* sql);
extern int databaseErrorCodeGetter(struct Object* db, int parameter);
extern void databaseClose(struct Object* db);
extern struct Object* cursorGetFieldByIndex(struct Object* rs, int index);
extern void cursorMoveNext(struct Object* rs);
extern int cursorEOFGetter(struct Object* rs, int parameter);
extern stringStorage* cursorFieldStringValueGetter(struct Object* f, int parameter);

extern void DataControlDBSetter(struct Object* o, int parameter, struct Object* db);
extern void DataControlMoveNext(struct Object* o);
extern int DataControlRow(struct Object* o);
extern void DataControlRunQuery(struct Object* o);
extern void DataControlAddNewRecord(struct Object* o);
extern void DataControlUpdateRecord(struct Object* o);
extern void DataControlNewRecord(struct Object* o);
extern stringStorage* editTextGetter(struct Object* field, int parameter);
extern void editTextSetter(struct Object* field, int parameter, stringStorage* text);

VQ_STRING(kDataControl, "DataControl");
VQ_STRING(kLoggingData, "LoggingRefusedData");
VQ_STRING(kTestWindow, "TestWindow");
VQ_STRING(kWindowClass, "RefusedWindow");
VQ_STRING(kTitle, "Refused");

static struct Object *gDb, *gData, *gName, *gBorn;

static stringStorage* S(const char* text) { return StringFromCString(text); }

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

static const char* Text(stringStorage* s) {
  static char buffers[4][64];
  static int next;
  char* copy = buffers[next++ & 3];
  sprintf(copy, "%s", s ? VQ_TEXT(s) : "");
  RuntimeUnlockString(s);
  return copy;
}

static void Shown(const char* label) {
  printf("%s: row %d; name '%s', born '%s'; database error %d\n", label, DataControlRow(gData),
         Text(editTextGetter(gName, 0)), Text(editTextGetter(gBorn, 0)), databaseErrorCodeGetter(gDb, 0));
  fflush(0);
}

static void Type(const char* name, const char* born) {
  editTextSetter(gName, 0, S(name));
  editTextSetter(gBorn, 0, S(born));
}

/* The names in the table, once the DataControl has let its record set go. */
static void Names(const char* label) {
  SetText(gData, "SQLQuery", 0);
  DataControlRunQuery(gData);
  struct Object* rs = databaseSQLSelect(gDb, S("SELECT name FROM people ORDER BY id"));
  printf("%s:", label);
  while (rs && !cursorEOFGetter(rs, 0)) {
    struct Object* field = cursorGetFieldByIndex(rs, 1);
    printf(" '%s'", Text(field ? cursorFieldStringValueGetter(field, 0) : 0));
    RuntimeUnlockObject(field);
    cursorMoveNext(rs);
  }
  printf("\n");
  fflush(0);
  RuntimeUnlockObject(rs);
}

static void Query(void) {
  SetText(gData, "SQLQuery", S("SELECT * FROM people"));
  DataControlRunQuery(gData);
}

static void Bind(struct Object* control, const char* field) {
  SetText(control, "DataSource", S("d"));
  SetText(control, "DataField", S(field));
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* data = ControlSubclass(VQ_STR(kDataControl), VQ_STR(kLoggingData), 0);
  Handle(data, "Reposition", OnReposition);
  Handle(data, "Validate", OnValidate);
  Handle(data, "Insert", OnInsert);
  Handle(data, "Update", OnUpdate);
  struct Class* window = VQSubclass(RuntimeLookupClass(VQ_STR(kTestWindow)), VQ_STR(kWindowClass));
  RuntimeRegisterAppObject(0);

  char folder[] = "/tmp/vq-refused-writes-XXXXXX", path[96], journal[112];
  if (!mkdtemp(folder)) return 1;
  sprintf(path, "%s/refused.vdb", folder);
  struct Object* item = RuntimeGetFolderItem(S(path), 0);
  gDb = newVORNDatabase(item);
  RuntimeUnlockObject(item);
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

  CallMethod(w, "Close");
  DoEvents(10);
  for (int i = 0; i < 3; ++i) RuntimeUnlockObject(controls[i]);
  RuntimeUnlockObject(w);
  databaseClose(gDb);
  RuntimeUnlockObject(gDb);
  sprintf(journal, "%s-journal", path);
  unlink(journal);
  unlink(path);
  printf("folder removed: %d\n", rmdir(folder) == 0);
  Say("done");
  return RuntimeExit();
}
