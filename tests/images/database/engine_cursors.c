/* An application that walks RecordSets of the built-in engine while the same
   program writes through SQLExecute, rolls back and commits, and closes a database
   whose commit cannot be written: each set stays on its row, deletes the row it
   shows, and the failed close is reported through the Database. */
#include "vqruntime.h"

extern int printf(const char* format, ...);
extern int fflush(void* stream);
extern char* mkdtemp(char* pattern);
extern int unlink(const char* path);
extern int rmdir(const char* path);
extern int sprintf(char* out, const char* format, ...);
extern int getrlimit(int resource, unsigned long* limit);
extern int setrlimit(int resource, const unsigned long* limit);
extern void* signal(int number, void* handler);

extern stringStorage* StringFromCString(const char* text);
extern void AppAutoCloseSetter(struct Object* app, int parameter, int value);
extern struct Object* RuntimeGetFolderItem(stringStorage* text, int pathType);

extern int VORNDatabaseConnect(struct Object* db);
extern int VORNDatabaseCreateDatabaseFile(struct Object* db);
extern void VORNDatabaseFolderItemSetter(struct Object* db, int parameter, struct Object* item);
extern struct Object* databaseSQLSelect(struct Object* db, stringStorage* sql);
extern void databaseSQLExecute(struct Object* db, stringStorage* sql);
extern void databaseCommit(struct Object* db);
extern void databaseRollback(struct Object* db);
extern void databaseClose(struct Object* db);
extern int databaseErrorCodeGetter(struct Object* db, int parameter);
extern stringStorage* databaseErrorStringGetter(struct Object* db, int parameter);

extern void cursorMoveNext(struct Object* rs);
extern struct Object* cursorGetFieldByIndex(struct Object* rs, int index);
extern void cursorEdit(struct Object* rs);
extern void cursorUpdate(struct Object* rs);
extern void cursorDeleteRecord(struct Object* rs);
extern int cursorEOFGetter(struct Object* rs, int parameter);
extern stringStorage* cursorFieldStringValueGetter(struct Object* f, int parameter);
extern void cursorFieldStringValueSetter(struct Object* f, int parameter, stringStorage* value);

static stringStorage* S(const char* text) { return StringFromCString(text); }

static const char* Show(stringStorage* s) {
  static char buffers[4][64];
  static int next;
  /* Four texts can be alive at once. Id returns one of these buffers too, so its result has to be
     used or compared before four further calls. */
  char* copy = buffers[next++ & 3];
  int n = 0;
  if (s) {
    const char* t = VQ_TEXT(s);
    int length = *(const int*)((const char*)s + 12);
    for (; n < length && n < 60; ++n) copy[n] = t[n];
  }
  copy[n] = 0;
  RuntimeUnlockString(s);
  return copy;
}

static const char* Id(struct Object* rs) {
  /* At the end there is no row to read, so a fixed word is returned. It equals no id, which lets
     SetOn and the printed lines tell the two apart. */
  if (cursorEOFGetter(rs, 0)) return "end";
  struct Object* f = cursorGetFieldByIndex(rs, 1);
  const char* text = Show(cursorFieldStringValueGetter(f, 0));
  /* The text is already copied into a Show buffer, so the field can go before the return. */
  RuntimeUnlockObject(f);
  return text;
}

/* The ids from the set's current row to its end. */
static void Rest(const char* title, struct Object* rs) {
  printf("%s:", title);
  /* The walk uses up the set: it stands at EOF afterwards, and callers release it or open another. */
  for (; !cursorEOFGetter(rs, 0); cursorMoveNext(rs)) printf(" %s", Id(rs));
  printf("\n");
}

static void All(const char* title, struct Object* db) {
  /* A fresh select shows the table as it is now, whatever rows other open sets stand on. */
  struct Object* rs = databaseSQLSelect(db, S("SELECT id FROM t"));
  Rest(title, rs);
  RuntimeUnlockObject(rs);
}

static void Run(struct Object* db, const char* sql) {
  databaseSQLExecute(db, S(sql));
  /* Errors are printed and the program goes on, so a failed statement appears in the output
     without ending the run. */
  if (databaseErrorCodeGetter(db, 0))
    printf("  %s: error %d %s\n", sql, databaseErrorCodeGetter(db, 0), Show(databaseErrorStringGetter(db, 0)));
}

static int Same(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  /* Equal only if both texts ended together: "3" against "30" stops with a zero byte against '0'
     and gives 0. */
  return *a == *b;
}

/* A set on SELECT id, s FROM t standing on the row of the id. */
static struct Object* SetOn(struct Object* db, const char* id) {
  /* The column order is relied on elsewhere: Id reads field 1 as the id, and OnOpen writes field 2
     as s. */
  struct Object* rs = databaseSQLSelect(db, S("SELECT id, s FROM t"));
  while (!cursorEOFGetter(rs, 0) && !Same(Id(rs), id)) cursorMoveNext(rs);
  /* If no row has the id, the set comes back at EOF instead of as nil. */
  return rs;
}

static void UseFile(struct Object* db, const char* path) {
  struct Object* item = RuntimeGetFolderItem(S(path), 0);
  VORNDatabaseFolderItemSetter(db, 0, item);
  RuntimeUnlockObject(item);
}

/* The ids go up in tens so that later inserts such as 5, 15 and 35 fall in front of or between
   them. The commit at the end is the state that the first rollback must not go behind. */
static void Fill(struct Object* db) {
  Run(db, "CREATE TABLE t (id INTEGER NOT NULL, s VARCHAR, PRIMARY KEY (id))");
  Run(db, "INSERT INTO t (id, s) VALUES (10, 'ten')");
  Run(db, "INSERT INTO t (id, s) VALUES (20, 'twenty')");
  Run(db, "INSERT INTO t (id, s) VALUES (30, 'thirty')");
  Run(db, "INSERT INTO t (id, s) VALUES (40, 'forty')");
  Run(db, "INSERT INTO t (id, s) VALUES (50, 'fifty')");
  Run(db, "INSERT INTO t (id, s) VALUES (60, 'sixty')");
  databaseCommit(db);
}

static void OnOpen(struct Object* app) {
  AppAutoCloseSetter(app, 0, 1);
  /* mkdtemp writes the final name over the X's, so this must be an array and not a pointer to a
     literal. */
  char folder[] = "/tmp/vq-engine-cursors-XXXXXX";
  char path[96], journal[112];
  if (!mkdtemp(folder)) return;
  sprintf(path, "%s/t.vdb", folder);
  /* The journal's name is needed for the cleanup, since rmdir refuses a folder that still holds a
     file. */
  sprintf(journal, "%s-journal", path);
  struct Object* db = RuntimeNewObject(RuntimeLookupClass(S("VORNDatabaseOldFormat")));
  UseFile(db, path);
  printf("created: %d\n", VORNDatabaseCreateDatabaseFile(db));
  Fill(db);

  /* The insert of id 5 shifts what lies in front of the set. A set that keeps its row still walks
     30, 40, 50, 60. */
  struct Object* rs = SetOn(db, "30");
  Run(db, "INSERT INTO t (id, s) VALUES (5, 'a row of another length in front of the set')");
  Rest("the walk after an insert in front of it", rs);
  RuntimeUnlockObject(rs);

  rs = SetOn(db, "30");
  Run(db, "INSERT INTO t (id, s) VALUES (1, 'one')");
  printf("the set shows %s\n", Id(rs));
  /* Must delete 30, the row the set shows, and not a neighbour that moved into its place through
     the insert of id 1. */
  cursorDeleteRecord(rs);
  RuntimeUnlockObject(rs);
  All("after its delete", db);

  /* Makes the inserts of 1 and 5 and the delete of 30 permanent, so the rollback below undoes just
     the insert of 35 and the delete of 50. The walk from 20 should then give 20, 40, 50, 60. */
  databaseCommit(db);
  rs = SetOn(db, "20");
  Run(db, "INSERT INTO t (id, s) VALUES (35, 'rolled back')");
  Run(db, "DELETE FROM t WHERE id = 50");
  databaseRollback(db);
  Rest("the walk after a rollback", rs);
  RuntimeUnlockObject(rs);

  rs = SetOn(db, "40");
  cursorEdit(rs);
  struct Object* f = cursorGetFieldByIndex(rs, 1);
  /* Field 1 is the primary key, so this Update moves the row from 40 to 70 while the set stands on
     it. */
  cursorFieldStringValueSetter(f, 0, S("70"));
  RuntimeUnlockObject(f);
  cursorUpdate(rs);
  databaseCommit(db);
  printf("key changed through an open set, committed: error %d\n", databaseErrorCodeGetter(db, 0));
  /* The set is still open when its database closes and is released afterwards. The select after
     reconnecting reads the file, so it proves that the new key was written. */
  databaseClose(db);
  RuntimeUnlockObject(rs);
  printf("reconnected: %d\n", VORNDatabaseConnect(db));
  All("after reopening", db);

  /* A set on a row that a rollback takes away shows nothing, its writes are
     refused with an error, and it goes on with the row after it. */
  Run(db, "INSERT INTO t (id, s) VALUES (15, 'rolled back')");
  rs = SetOn(db, "15");
  databaseRollback(db);
  printf("the set whose row was rolled back shows '%s'\n", Id(rs));
  cursorDeleteRecord(rs);
  printf("its delete: error %d\n", databaseErrorCodeGetter(db, 0));
  cursorEdit(rs);
  f = cursorGetFieldByIndex(rs, 2);
  cursorFieldStringValueSetter(f, 0, S("rewritten"));
  RuntimeUnlockObject(f);
  cursorUpdate(rs);
  printf("its update: error %d\n", databaseErrorCodeGetter(db, 0));
  cursorMoveNext(rs);
  Rest("and it goes on with", rs);
  RuntimeUnlockObject(rs);
  /* A new set checks that the refused delete and update did not hit the row after the lost one: 20
     should still say twenty. */
  rs = SetOn(db, "20");
  printf("20 is still %s\n", Show(cursorFieldStringValueGetter(f = cursorGetFieldByIndex(rs, 2), 0)));
  RuntimeUnlockObject(f);
  RuntimeUnlockObject(rs);
  All("the table", db);

  /* An update through a set leaves it on the new version: it shows it, and a
     second update goes through too. */
  rs = SetOn(db, "50");
  const char* texts[] = {"fifty-one", "fifty-two"};
  for (int i = 0; i < 2; ++i) {
    cursorEdit(rs);
    f = cursorGetFieldByIndex(rs, 2);
    cursorFieldStringValueSetter(f, 0, S(texts[i]));
    /* f was fetched before the Update and is read after it, so the text printed comes through the
       same field object on the new version of the row. */
    cursorUpdate(rs);
    printf("updated: error %d, the set shows %s\n", databaseErrorCodeGetter(db, 0),
           Show(cursorFieldStringValueGetter(f, 0)));
    RuntimeUnlockObject(f);
  }
  Rest("and it goes on with", rs);
  RuntimeUnlockObject(rs);

  /* A disk that takes no more: the rows go in, the close's commit fails. */
  for (int i = 100; i < 500; ++i) {
    char sql[160];
    sprintf(sql, "INSERT INTO t (id, s) VALUES (%d, 'a row that the full disk will not take, a row that the full disk will not take')", i);
    /* No commit follows these 400 inserts, so writing them is left to the commit inside
       databaseClose. */
    Run(db, sql);
  }
  unsigned long old[2], full[2];
  getrlimit(1, old); /* RLIMIT_FSIZE */
  full[0] = 64 * 1024;
  /* The hard limit stays as it was, because a process without privileges could not raise the soft
     limit again beyond a lowered one. */
  full[1] = old[1];
  /* Going over the file size limit raises this signal, which by default ends the process. With it
     ignored, the write fails with an error that the engine can report. */
  void* handler = signal(25, (void*)1); /* SIGXFSZ ignored */
  setrlimit(1, full);
  databaseClose(db);
  /* The limit is lifted before anything else is written, so the reconnect and this program's own
     output are not cut off by it. */
  setrlimit(1, old);
  signal(25, handler);
  printf("close on a full disk: error %d, says failed: %d\n", databaseErrorCodeGetter(db, 0),
         Show(databaseErrorStringGetter(db, 0))[0] != 0);
  printf("reconnected: %d\n", VORNDatabaseConnect(db));
  /* Ids from 100 upwards in this list would mean that part of the failed commit reached the file. */
  All("what the file holds", db);
  databaseClose(db);
  RuntimeUnlockObject(db);
  unlink(path);
  unlink(journal);
  /* rmdir succeeds on an empty folder only, so 1 also says that the engine left no other file
     behind. */
  printf("folder removed: %d\n", rmdir(folder) == 0);
}

VQ_STRING(kApplication, "Application");
VQ_STRING(kEngineCursorsApp, "EngineCursorsApp");

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* mine = VQSubclass(RuntimeLookupClass(VQ_STR(kApplication)), VQ_STR(kEngineCursorsApp));
  mine->events[0].vector = OnOpen;
  struct Object* app = RuntimeNewObject(mine);
  RuntimeRegisterAppObject(app);
  RuntimeUnlockObject(app);
  RuntimeRun();
  printf("-- quitting\n");
  fflush(0);
  return RuntimeExit();
}
