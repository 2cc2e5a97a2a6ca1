/* The built-in database: a file in a temporary folder (which goes when the
   application quits), a table created, rows inserted and read back with SQL. */
#include "demo.h"

/* Takes one database object from creation to release and prints one line about what it read back.
   Statements return no result of their own, so after each one the error state kept on the database
   object is asked for, and the first failure prints its message and skips the remaining SQL.
   Whatever the outcome, control reaches the same close and unlocks at the end, so a new step
   belongs inside the chain of conditions and not behind an early return. */
extern struct Object* getTemporaryFolderItem(void);
extern void FolderItemCreateAsFolder(struct Object* item);
extern struct Object* FolderChild(struct Object* item, stringStorage* name);
extern void VORNDatabaseFolderItemSetter(struct Object* db, int parameter, struct Object* item);
extern int VORNDatabaseCreateDatabaseFile(struct Object* db);
extern void databaseSQLExecute(struct Object* db, stringStorage* sql);
extern struct Object* databaseSQLSelect(struct Object* db, stringStorage* sql);
extern void databaseCommit(struct Object* db);
extern void databaseClose(struct Object* db);
extern int databaseErrorGetter(struct Object* db, int parameter);
extern stringStorage* databaseErrorStringGetter(struct Object* db, int parameter);
extern int cursorEOFGetter(struct Object* rs, int parameter);
extern void cursorMoveNext(struct Object* rs);
extern struct Object* cursorGetFieldByIndex(struct Object* rs, int index);
extern stringStorage* cursorFieldStringValueGetter(struct Object* field, int parameter);
extern int cursorFieldIntegerValueGetter(struct Object* field, int parameter);

VQ_STRING(kDatabaseClass, "VORNDatabaseOldFormat");
VQ_STRING(kFileName, "fruit.vdb");
VQ_STRING(kCreate, "CREATE TABLE fruit (name VARCHAR NOT NULL, price INTEGER)");
VQ_STRING(kInsertPear, "INSERT INTO fruit (name, price) VALUES ('pear', 4)");
VQ_STRING(kInsertFig, "INSERT INTO fruit (name, price) VALUES ('fig', 3)");
VQ_STRING(kInsertApple, "INSERT INTO fruit (name, price) VALUES ('apple', 2)");
/* The strict comparison leaves out pear at 4, and the order is by name, so the rows print as
   "apple 2, fig 3". */
VQ_STRING(kSelect, "SELECT name, price FROM fruit WHERE price < 4 ORDER BY name");

/* Says which step failed and the database's message; answers zero. */
static int Failed(struct Object* db, const char* step) {
  stringStorage* message = databaseErrorStringGetter(db, 0);
  printf("The built-in database failed (%s): %s\n", step, message ? StringToCString(message) : "");
  RuntimeUnlockString(message);
  /* Zero lets Succeeded hand this result straight on as its own. */
  return 0;
}

/* Nonzero when the database reports no error after the step. */
static int Succeeded(struct Object* db, const char* step) { return !databaseErrorGetter(db, 0) || Failed(db, step); }

static int Execute(struct Object* db, stringStorage* sql) {
  databaseSQLExecute(db, sql);
  /* The statement's own text names the step in a failure message. */
  return Succeeded(db, StringToCString(sql));
}

/* The rows of the set as "name price", comma-separated. */
static void PrintRows(struct Object* rs) {
  /* n only decides the separator: nothing before row 0, a comma before each later one. An empty
     set prints nothing. */
  for (int n = 0; !cursorEOFGetter(rs, 0); cursorMoveNext(rs), ++n) {
    /* Fields count from 1 in the order of the SELECT list, so changing kSelect's columns means
       changing these indexes. */
    struct Object* name = cursorGetFieldByIndex(rs, 1);
    struct Object* price = cursorGetFieldByIndex(rs, 2);
    stringStorage* text = cursorFieldStringValueGetter(name, 0);
    printf("%s%s %d", n ? ", " : "", StringToCString(text), cursorFieldIntegerValueGetter(price, 0));
    RuntimeUnlockString(text);
    RuntimeUnlockObject(price);
    RuntimeUnlockObject(name);
  }
}

void ShowDatabase(void) {
  struct Object* folder = getTemporaryFolderItem();
  FolderItemCreateAsFolder(folder);
  struct Object* file = FolderChild(folder, VQ_STR(kFileName));
  struct Object* db = RuntimeNewObject(RuntimeLookupClass(VQ_STR(kDatabaseClass)));
  /* The object must know its file before it is asked to create it. */
  VORNDatabaseFolderItemSetter(db, 0, file);
  if (!VORNDatabaseCreateDatabaseFile(db)) {
    Failed(db, "creating its file");
  } else if (Execute(db, VQ_STR(kCreate)) && Execute(db, VQ_STR(kInsertPear)) && Execute(db, VQ_STR(kInsertFig)) &&
             Execute(db, VQ_STR(kInsertApple))) {
    /* Reached only when the table and all three inserts succeeded. */
    databaseCommit(db);
    struct Object* rs = databaseSQLSelect(db, VQ_STR(kSelect));
    /* A nil set counts as a failure by itself; a set that did come back is still checked against
       the database's error state. */
    if (!rs) {
      Failed(db, StringToCString(VQ_STR(kSelect)));
    } else if (Succeeded(db, StringToCString(VQ_STR(kSelect)))) {
      /* The row count is fixed text, so it has to change along with the inserts. The line stays
         open for PrintRows to finish. */
      printf("A table of the built-in database in a temporary folder, 3 rows inserted with SQL; \"%s\" reads back ",
             StringToCString(VQ_STR(kSelect)));
      PrintRows(rs);
      printf(".\n");
    }
    RuntimeUnlockObject(rs);
  }
  databaseClose(db);
  RuntimeUnlockObject(db);
  RuntimeUnlockObject(file);
  RuntimeUnlockObject(folder);
  fflush(0);
}
