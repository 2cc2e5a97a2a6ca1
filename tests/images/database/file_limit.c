/* An application that writes a database of the built-in engine under a file
   size limit (file_limit.sh runs it under ulimit -f): a transaction that fits
   commits, although the engine lengthens its file ahead past the limit (once the
   host died of SIGXFSZ there); one that does not fit fails with an error the
   program reads, and a rollback leaves the rows committed before. The program
   sets no signal disposition of its own: the host must not end. */
#include "vqruntime.h"

extern int printf(const char* format, ...);
extern int fflush(void* stream);
extern char* mkdtemp(char* pattern);
extern int unlink(const char* path);
extern int rmdir(const char* path);
extern int sprintf(char* out, const char* format, ...);
extern int getrlimit(int resource, unsigned long* limit);
extern void* fopen(const char* path, const char* mode);
extern int fseek(void* stream, long offset, int whence);
extern long ftell(void* stream);
extern int fclose(void* stream);
extern void* malloc(unsigned long size);
extern void free(void* memory);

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
extern int cursorEOFGetter(struct Object* rs, int parameter);

enum { kPage = 8192 };

static stringStorage* S(const char* text) { return StringFromCString(text); }

static long FileLength(const char* path) {
  void* f = fopen(path, "rb");
  if (!f) return -1;
  fseek(f, 0, 2);
  long n = ftell(f);
  fclose(f);
  return n;
}

/* The error code after a statement (0 when it went through). */
static int Run(struct Object* db, const char* sql) {
  databaseSQLExecute(db, S(sql));
  return databaseErrorCodeGetter(db, 0);
}

static int SaysWhy(struct Object* db) {
  stringStorage* s = databaseErrorStringGetter(db, 0);
  int says = s && *(const int*)((const char*)s + 12) > 0;
  RuntimeUnlockString(s);
  return says;
}

static int Count(struct Object* db, const char* table) {
  char sql[64];
  sprintf(sql, "SELECT id FROM %s", table);
  struct Object* rs = databaseSQLSelect(db, S(sql));
  int n = 0;
  for (; rs && !cursorEOFGetter(rs, 0); cursorMoveNext(rs)) ++n;
  RuntimeUnlockObject(rs);
  return n;
}

static void Fill(char* text, int n, char c) {
  for (int i = 0; i < n; ++i) text[i] = c;
  text[n] = 0;
}

static void OnOpen(struct Object* app) {
  AppAutoCloseSetter(app, 0, 1);
  unsigned long limit[2];
  getrlimit(1, limit); /* RLIMIT_FSIZE, set by file_limit.sh */
  long bound = (long)limit[0];
  printf("a file size limit of 1 MB: %d\n", bound == 1024L * 1024);
  char folder[] = "/tmp/vq-file-limit-XXXXXX";
  char path[96], journal[112];
  if (!mkdtemp(folder)) return;
  sprintf(path, "%s/t.vdb", folder);
  sprintf(journal, "%s-journal", path);
  struct Object* db = RuntimeNewObject(RuntimeLookupClass(S("VORNDatabaseOldFormat")));
  struct Object* item = RuntimeGetFolderItem(S(path), 0);
  VORNDatabaseFolderItemSetter(db, 0, item);
  RuntimeUnlockObject(item);
  printf("created: %d\n", VORNDatabaseCreateDatabaseFile(db));
  Run(db, "CREATE TABLE m (id INTEGER NOT NULL, memo LONG VARCHAR, PRIMARY KEY (id))");
  Run(db, "CREATE TABLE t (id INTEGER NOT NULL, s VARCHAR, PRIMARY KEY (id))");
  databaseCommit(db);

  /* Long values, one committed transaction each, until fewer than 56 pages are
     left under the limit: about 8 pages a value. */
  char* sql = malloc(70000);
  char* text = malloc(65000);
  int values = 0, failures = 0;
  while (FileLength(path) + 56L * kPage < bound && values < 100) {
    Fill(text, 60000, (char)('a' + values % 26));
    sprintf(sql, "INSERT INTO m (id, memo) VALUES (%d, '%s')", values, text);
    failures += Run(db, sql) != 0;
    databaseCommit(db);
    failures += databaseErrorCodeGetter(db, 0) != 0;
    ++values;
  }
  long room = (bound - FileLength(path)) / kPage;
  printf("filled with long values: failures %d, room for 48 to 56 pages: %d\n", failures, room >= 48 && room < 56);

  /* 1,000 rows of 300 bytes: about 40 pages, which fit. Past 32 new pages the
     engine asks for 32 more at once, beyond the limit: the host lives, the one
     page asked for next is granted, and the transaction commits. */
  Fill(text, 300, 'r');
  failures = 0;
  for (int id = 0; id < 1000; ++id) {
    sprintf(sql, "INSERT INTO t (id, s) VALUES (%d, '%s')", id, text);
    failures += Run(db, sql) != 0;
  }
  databaseCommit(db);
  printf("1,000 rows that fit: failures %d, commit error %d\n", failures, databaseErrorCodeGetter(db, 0));
  long length = FileLength(path);
  printf("the file stays within the limit: %d, more than 32 pages bigger: %d\n", length <= bound,
         length - (bound - room * kPage) > 32L * kPage);

  /* Rows of 900 bytes until the limit refuses one: an error the program reads. */
  Fill(text, 900, 'f');
  int refused = 0, written = 0;
  for (int id = 1000; id < 1500 && !refused; ++id) {
    sprintf(sql, "INSERT INTO t (id, s) VALUES (%d, '%s')", id, text);
    refused = Run(db, sql);
    if (!refused) ++written;
  }
  printf("rows that do not fit: refused with error %d, says why: %d, some went in before: %d\n", refused,
         SaysWhy(db), written > 0);
  databaseCommit(db);
  printf("their commit: error %d, says why: %d\n", databaseErrorCodeGetter(db, 0), SaysWhy(db));
  databaseRollback(db);
  printf("rolled back: error %d\n", databaseErrorCodeGetter(db, 0));
  printf("rows: %d long values, %d rows\n", Count(db, "m") == values, Count(db, "t"));
  databaseClose(db);
  printf("closed: error %d\n", databaseErrorCodeGetter(db, 0));
  printf("reconnected: %d\n", VORNDatabaseConnect(db));
  printf("rows: %d long values, %d rows\n", Count(db, "m") == values, Count(db, "t"));
  databaseClose(db);
  RuntimeUnlockObject(db);
  free(sql);
  free(text);
  unlink(path);
  unlink(journal);
  printf("folder removed: %d\n", rmdir(folder) == 0);
}

VQ_STRING(kApplication, "Application");
VQ_STRING(kFileLimitApp, "FileLimitApp");

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* mine = VQSubclass(RuntimeLookupClass(VQ_STR(kApplication)), VQ_STR(kFileLimitApp));
  mine->events[0].vector = OnOpen;
  struct Object* app = RuntimeNewObject(mine);
  RuntimeRegisterAppObject(app);
  RuntimeUnlockObject(app);
  RuntimeRun();
  printf("-- quitting\n");
  fflush(0);
  return RuntimeExit();
}
