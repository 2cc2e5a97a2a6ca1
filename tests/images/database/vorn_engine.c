/* An application that uses the built-in engine through the VORNDatabaseOldFormat
   class: Connect and CreateDatabaseFile on files in a fresh folder, then tables
   and rows through the engine's slots (as the SQL interpreter calls them)
   and through RecordSet, errors through the Database, rollback right after a
   creation, and Connect again while a set is open. */
#include "vqruntime.h"

/* OnOpen holds the whole scenario, and ImageMain puts it in the first event slot of an Application
   subclass before starting the runtime. Engine calls take the handle that Handle reads from the
   Database and go through the table of functions that EngineOf reads. What they return is a set of
   rows, which Rows prints by walking it to its end, while Errors prints the error state the last
   step left. The steps build on one another: rows inserted early are later selected, updated,
   committed and read again after reopening. */
extern int printf(const char* format, ...);
extern int fflush(void* stream);
extern char* mkdtemp(char* pattern);
extern void* fopen(const char* path, const char* mode);
extern int fputs(const char* text, void* stream);
extern int fclose(void* stream);
extern int unlink(const char* path);
extern int rmdir(const char* path);
extern int sprintf(char* out, const char* format, ...);

extern stringStorage* StringFromCString(const char* text);
extern void AppAutoCloseSetter(struct Object* app, int parameter, int value);
extern struct Object* RuntimeGetFolderItem(stringStorage* text, int pathType);

extern int VORNDatabaseConnect(struct Object* db);
extern int VORNDatabaseCreateDatabaseFile(struct Object* db);
extern void VORNDatabaseFolderItemSetter(struct Object* db, int parameter, struct Object* item);
extern struct Object* databaseSQLSelect(struct Object* db, stringStorage* sql);
extern struct Object* databaseTableSchema(struct Object* db);
extern struct Object* databaseFieldSchema(struct Object* db, stringStorage* table);
extern void databaseCommit(struct Object* db);
extern void databaseRollback(struct Object* db);
extern void databaseClose(struct Object* db);
extern int databaseErrorGetter(struct Object* db, int parameter);
extern int databaseErrorCodeGetter(struct Object* db, int parameter);
extern stringStorage* databaseErrorStringGetter(struct Object* db, int parameter);

extern void cursorMoveNext(struct Object* rs);
extern struct Object* cursorGetFieldByIndex(struct Object* rs, int index);
extern void cursorEdit(struct Object* rs);
extern void cursorUpdate(struct Object* rs);
extern void cursorDeleteRecord(struct Object* rs);
extern int cursorEOFGetter(struct Object* rs, int parameter);
extern int cursorFieldCount(struct Object* rs, int parameter);
extern stringStorage* cursorFieldStringValueGetter(struct Object* f, int parameter);
extern void cursorFieldStringValueSetter(struct Object* f, int parameter, stringStorage* value);

/* The interface's records, as an engine compiled apart sees them. */
struct ColumnDefinition {
  struct ColumnDefinition* next;
  stringStorage* name;
  int type;
  int nullable;
};
struct RecordColumn {
  struct RecordColumn* next;
  stringStorage* name;
  stringStorage* value;
  int type;
};
struct ColumnItem {
  struct ColumnItem* next;
  stringStorage* name;
};
/* A node of a condition tree. Both conditions built here leave left and right zero, so each is a
   single test of column against value. */
struct Condition {
  struct Condition* left;
  struct Condition* right;
  int op;
  int function;
  stringStorage* column;
  stringStorage* value;
};
/* Slots are found by position, so their order and sizes must stay as they are. Slots this image
   does not call are plain pointers that keep the later ones in place. */
struct Engine {
  int version;
  unsigned char pluginId, unused[3];
  void (*close)(void* db);
  struct Object* (*tableSchema)(void* db);
  struct Object* (*fieldSchema)(void* db, stringStorage* table);
  void* directSQLSelect;
  void* directSQLExecute;
  void (*createTable)(void* db, stringStorage* table, struct ColumnDefinition* columns, const unsigned char* keys,
                      int keyCount);
  void (*addTableRecord)(void* db, stringStorage* table, struct RecordColumn* columns);
  struct Object* (*getTableCursor)(void* db, stringStorage* table, struct ColumnItem** columns,
                                   struct Condition* condition);
  void* updateFields;
  void (*addTableColumn)(void* db, stringStorage* table, struct ColumnDefinition* column);
  void* indexSchema;
  int (*getLastErrorCode)(void* db);
  stringStorage* (*getLastErrorString)(void* db);
  void (*commit)(void* db);
  void (*rollback)(void* db);
  void* getProperty;
};

/* The four buffers are used in turn, so up to four results can stand in one printf and a fifth
   call overwrites the first. The string is released here, so the caller must not use it
   afterwards. */
static const char* Show(stringStorage* s) {
  static char buffers[4][128];
  static int next;
  char* copy = buffers[next++ & 3];
  int n = 0;
  if (s) {
    const char* t = VQ_TEXT(s);
    /* The length comes from the string's header, so a zero byte inside the text does not end the
       copy but shows as "~". */
    int length = *(const int*)((const char*)s + 12);
    /* Stopping at 120 leaves room for the closing zero in 128 bytes. The unsigned cast keeps bytes
       of 128 and above from comparing as negative and being replaced. */
    for (; n < length && n < 120; ++n) copy[n] = (unsigned char)t[n] >= 32 ? t[n] : '~';
  }
  copy[n] = 0;
  RuntimeUnlockString(s);
  return copy;
}

static stringStorage* S(const char* text) { return StringFromCString(text); }

/* The Database's handle and engine follow the object header. */
static void* Handle(struct Object* db) { return *(void**)((char*)db + 24); }
/* The handle at 24 and the engine at 28 lie four bytes apart, so these offsets hold for four-byte
   pointers. */
static struct Engine* EngineOf(struct Object* db) { return *(struct Engine**)((char*)db + 28); }

static void Rows(const char* title, struct Object* rs) {
  printf("%s:", title);
  if (!rs) {
    printf(" nil\n");
    return;
  }
  int count = 0;
  for (; !cursorEOFGetter(rs, 0); cursorMoveNext(rs), ++count) {
    /* The comma goes before each row but the first: rows (1, Ann) and (2, Bob) print as " 1 Ann, 2
       Bob". */
    printf(count ? "," : "");
    for (int i = 1; i <= cursorFieldCount(rs, 0); ++i) {
      struct Object* f = cursorGetFieldByIndex(rs, i);
      printf(" %s", Show(cursorFieldStringValueGetter(f, 0)));
      RuntimeUnlockObject(f);
    }
  }
  printf(count ? "\n" : " none\n");
}

static void Errors(const char* title, struct Object* db) {
  printf("%s: error %d, code %d, \"%s\"\n", title, databaseErrorGetter(db, 0), databaseErrorCodeGetter(db, 0),
         Show(databaseErrorStringGetter(db, 0)));
}

/* The table and key column were created as "people" and "id", so these inserts also depend on
   names matching whatever their case. The columns form a linked list, so second must exist before
   first can point to it. */
static void Insert(struct Object* db, const char* id, const char* name) {
  struct RecordColumn second = {0, S("name"), S(name), 0};
  struct RecordColumn first = {&second, S("ID"), S(id), 0};
  EngineOf(db)->addTableRecord(Handle(db), S("People"), &first);
}

/* A zero condition selects without a filter. The engine takes the address of the list's head,
   hence the extra variable; the list lives on this stack frame and is gone once Select returns. */
static struct Object* Select(struct Object* db, struct Condition* condition) {
  struct ColumnItem star = {0, S("*")};
  struct ColumnItem* list = &star;
  return EngineOf(db)->getTableCursor(Handle(db), S("people"), &list, condition);
}

/* Just names the file; nothing is opened until Connect or CreateDatabaseFile is called. */
static void UseFile(struct Object* db, const char* path) {
  struct Object* item = RuntimeGetFolderItem(S(path), 0);
  VORNDatabaseFolderItemSetter(db, 0, item);
  RuntimeUnlockObject(item);
}

static void OnOpen(struct Object* app) {
  AppAutoCloseSetter(app, 0, 1);
  /* mkdtemp writes the final name over the X's, so this must be a writable array and not a pointer
     to a literal. */
  char folder[] = "/tmp/vq-vorn-engine-XXXXXX";
  char path[96], journal[112], other[96];
  if (!mkdtemp(folder)) return;
  sprintf(path, "%s/people.vdb", folder);
  sprintf(journal, "%s-journal", path);
  sprintf(other, "%s/other.vdb", folder);
  /* The junk sits at the very path used next, so Connect meets a file that is no database and
     CreateDatabaseFile meets one that already exists. */
  void* junk = fopen(path, "w");
  fputs("not a database at all, but long enough to be mistaken for one", junk);
  fclose(junk);

  struct Class* cls = RuntimeLookupClass(S("VORNDatabaseOldFormat"));
  printf("class %s, super %s\n", StringToCString(cls->name), StringToCString(cls->super->name));
  struct Object* db = RuntimeNewObject(cls);
  printf("Connect without a file: %d\n", VORNDatabaseConnect(db));
  Errors("  then", db);
  UseFile(db, path);
  printf("Connect to a file that is no database: %d\n", VORNDatabaseConnect(db));
  printf("CreateDatabaseFile over it: %d\n", VORNDatabaseCreateDatabaseFile(db));
  struct Engine* engine = EngineOf(db);
  /* Each test prints 1 for an empty slot; the SQLSelect further down then has to go through the
     interpreter. */
  printf("engine without SQL of its own: %d %d\n", engine->directSQLSelect == 0, engine->directSQLExecute == 0);
  Rows("tables of a new file", databaseTableSchema(db));

  struct ColumnDefinition name = {0, S("name"), 5, 1};
  /* id heads the list and is not nullable, which the insert without an id relies on. The single
     key entry 0 picks this first column. */
  struct ColumnDefinition id = {&name, S("id"), 3, 0};
  unsigned char key[1] = {0};
  engine->createTable(Handle(db), S("people"), &id, key, 1);
  Errors("create table", db);
  /* Inserted out of key order, so the printed rows tell key order from order of insertion. */
  Insert(db, "2", "Bob");
  Insert(db, "1", "Ann");
  Errors("two inserts", db);
  Insert(db, "1", "Again");
  Errors("a duplicate key", db);
  Insert(db, "3", "");
  Errors("an empty name", db);
  struct RecordColumn only = {0, S("name"), S("Nobody"), 0};
  engine->addTableRecord(Handle(db), S("people"), &only);
  Errors("an insert without the NOT NULL id", db);
  Rows("field schema", databaseFieldSchema(db, S("PEOPLE")));
  Rows("SQLSelect through the interpreter", databaseSQLSelect(db, S("SELECT * FROM people")));

  /* Of the stored names Bob, Ann and the empty one, just Bob begins with B. */
  struct Condition like = {0, 0, 6, 0, S("name"), S("B%")};
  struct Object* rs = Select(db, &like);
  Rows("name LIKE 'B%'", rs);
  RuntimeUnlockObject(rs);
  struct Condition two = {0, 0, 0, 0, S("id"), S("2")};
  rs = Select(db, &two);
  /* Edit has to come before the field is changed and Update after it. Field 2 is name, because "*"
     gives the columns in table order and fields count from 1. */
  cursorEdit(rs);
  struct Object* f = cursorGetFieldByIndex(rs, 2);
  cursorFieldStringValueSetter(f, 0, S("Robert"));
  RuntimeUnlockObject(f);
  cursorUpdate(rs);
  RuntimeUnlockObject(rs);
  Errors("update through a RecordSet", db);
  Rows("all", Select(db, 0));
  databaseCommit(db);
  databaseClose(db);

  printf("Connect again: %d\n", VORNDatabaseConnect(db));
  /* Select reads the handle and the engine from the object again, so it uses those of the new
     connection. */
  Rows("after reopening", Select(db, 0));
  /* This set is held across the next Connect and printed afterwards, to show what becomes of it. */
  struct Object* open = databaseTableSchema(db);
  printf("Connect while a set is open: %d\n", VORNDatabaseConnect(db));
  Rows("the old set", open);
  RuntimeUnlockObject(open);

  UseFile(db, other);
  printf("CreateDatabaseFile: %d\n", VORNDatabaseCreateDatabaseFile(db));
  /* Nothing was done since the creation, so the Connect below shows whether the new file survives
     the rollback as a database. */
  databaseRollback(db);
  databaseClose(db);
  printf("Connect after a rollback right after the creation: %d\n", VORNDatabaseConnect(db));
  Rows("its tables", databaseTableSchema(db));
  RuntimeUnlockObject(db);

  unlink(path);
  unlink(journal);
  unlink(other);
  /* rmdir removes just an empty folder, so this prints 1 when the three unlinks left nothing
     behind. */
  printf("folder removed: %d\n", rmdir(folder) == 0);
}

VQ_STRING(kApplication, "Application");
VQ_STRING(kVORNEngineApp, "VORNEngineApp");

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* mine = VQSubclass(RuntimeLookupClass(VQ_STR(kApplication)), VQ_STR(kVORNEngineApp));
  mine->events[0].vector = OnOpen;
  struct Object* app = RuntimeNewObject(mine);
  RuntimeRegisterAppObject(app);
  /* Drops this function's own reference; the registered application is what RuntimeRun works with. */
  RuntimeUnlockObject(app);
  RuntimeRun();
  printf("-- quitting\n");
  fflush(0);
  return RuntimeExit();
}
