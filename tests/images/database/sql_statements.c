/* Runs SQL statements through SQLExecute and SQLSelect of a built-in database,
   as compiled code calls them, and prints every result as text: the
   differential script compares it with SQLite's. The statements come from the
   file named by VQ_SQL_STATEMENTS, one a line: "E <sql>" executes, "Q <sql>"
   queries. Output per line: "#<n> <error code>", then one "R" line per row
   with tab-separated values, each N (empty, NULL here) or S and its text. */
#include "vqruntime.h"

/* Replays a list of SQL statements against a freshly created database file and prints each outcome
   in a form that can be compared line by line. ImageMain installs OnOpen as the handler of the
   application object, and OnOpen does the work: it opens the list, creates the database in a
   temporary folder, runs the statements in order and removes the folder at the end. All statements
   share one database, so a later one sees what earlier ones changed. Rows of a query pass through
   PrintRows to PrintValue, which release each field and string they receive. */
extern int printf(const char* format, ...);
extern int fflush(void* stream);
extern char* getenv(const char* name);
extern void* fopen(const char* path, const char* mode);
extern char* fgets(char* buffer, int size, void* stream);
extern int fclose(void* stream);
extern char* mkdtemp(char* pattern);
extern int sprintf(char* out, const char* format, ...);
extern int unlink(const char* path);
extern int rmdir(const char* path);
extern unsigned int strlen(const char* text);

extern stringStorage* StringFromCString(const char* text);
extern void AppAutoCloseSetter(struct Object* app, int parameter, int value);
extern struct Object* RuntimeGetFolderItem(stringStorage* text, int pathType);
extern int VORNDatabaseCreateDatabaseFile(struct Object* db);
extern void VORNDatabaseFolderItemSetter(struct Object* db, int parameter, struct Object* item);
extern void databaseSQLExecute(struct Object* db, stringStorage* sql);
extern struct Object* databaseSQLSelect(struct Object* db, stringStorage* sql);
extern void databaseClose(struct Object* db);
extern int databaseErrorCodeGetter(struct Object* db, int parameter);
extern void cursorMoveNext(struct Object* rs);
extern struct Object* cursorGetFieldByIndex(struct Object* rs, int index);
extern int cursorEOFGetter(struct Object* rs, int parameter);
extern int cursorFieldCount(struct Object* rs, int parameter);
extern stringStorage* cursorFieldStringValueGetter(struct Object* f, int parameter);

static char line[65536];

/* Takes over the string and unlocks it at the end, so a caller must not use it afterwards. The
   loop goes by the stored length, not by a terminating zero. The backslash is escaped too, so a
   real tab (\t) and a backslash followed by the letter t (\\t) stay distinct in the output. */
static void PrintValue(stringStorage* s) {
  int length = s ? *(const int*)((const char*)s + 12) : 0;
  if (length == 0) {
    printf("N");
  } else {
    const char* t = VQ_TEXT(s);
    printf("S");
    for (int i = 0; i < length; ++i) {
      if (t[i] == '\\') printf("\\\\");
      else if (t[i] == '\t') printf("\\t");
      else if (t[i] == '\n') printf("\\n");
      else printf("%c", t[i]);
    }
  }
  RuntimeUnlockString(s);
}

static void PrintRows(struct Object* rs) {
  for (; !cursorEOFGetter(rs, 0); cursorMoveNext(rs)) {
    int n = cursorFieldCount(rs, 0);
    printf("R");
    /* Field indexes start at 1, so the loop runs from 1 to n inclusive. */
    for (int i = 1; i <= n; ++i) {
      struct Object* field = cursorGetFieldByIndex(rs, i);
      printf(i == 1 ? " " : "\t");
      PrintValue(cursorFieldStringValueGetter(field, 0));
      RuntimeUnlockObject(field);
    }
    printf("\n");
  }
}

static void OnOpen(struct Object* app) {
  AppAutoCloseSetter(app, 0, 1);
  const char* statements = getenv("VQ_SQL_STATEMENTS");
  void* in = statements ? fopen(statements, "r") : 0;
  char folder[] = "/tmp/vq-sql-image-XXXXXX";
  char path[96];
  /* The folder is made only once the list is open, so a run without statements leaves nothing
     behind. mkdtemp writes the final name into the array, which is why folder is not a pointer to
     a literal. */
  if (!in || !mkdtemp(folder)) {
    printf("no statements\n");
    return;
  }
  sprintf(path, "%s/d.vdb", folder);
  struct Object* db = RuntimeNewObject(RuntimeLookupClass(StringFromCString("VORNDatabaseOldFormat")));
  struct Object* item = RuntimeGetFolderItem(StringFromCString(path), 0);
  VORNDatabaseFolderItemSetter(db, 0, item);
  RuntimeUnlockObject(item);
  if (!VORNDatabaseCreateDatabaseFile(db)) printf("no database\n");
  /* n counts lines read, including those skipped below, so the number after # is the line number
     in the list. */
  for (int n = 1; fgets(line, sizeof line, in); ++n) {
    unsigned int length = strlen(line);
    if (length > 0 && line[length - 1] == '\n') line[--length] = 0;
    /* A shorter line has no room for the letter and the space, and line + 2 would point past its
       terminator. */
    if (length < 2) continue;
    stringStorage* sql = StringFromCString(line + 2);
    struct Object* rs = 0;
    if (line[0] == 'Q') rs = databaseSQLSelect(db, sql);
    else databaseSQLExecute(db, sql);
    RuntimeUnlockString(sql);
    /* The code is read before the rows are walked, so it belongs to the statement and not to a
       later cursor call. */
    printf("#%d %d\n", n, databaseErrorCodeGetter(db, 0));
    if (rs) {
      PrintRows(rs);
      RuntimeUnlockObject(rs);
    }
  }
  /* The order matters: the database is closed before its file is unlinked, and rmdir removes only
     an empty folder. */
  fclose(in);
  databaseClose(db);
  RuntimeUnlockObject(db);
  unlink(path);
  rmdir(folder);
}

VQ_STRING(kApplication, "Application");
VQ_STRING(kSQLStatementsApp, "SQLStatementsApp");

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* mine = VQSubclass(RuntimeLookupClass(VQ_STR(kApplication)), VQ_STR(kSQLStatementsApp));
  /* The handler is stored in the class before the application object is created from it. */
  mine->events[0].vector = OnOpen;
  struct Object* app = RuntimeNewObject(mine);
  RuntimeRegisterAppObject(app);
  RuntimeUnlockObject(app);
  RuntimeRun();
  fflush(0);
  return RuntimeExit();
}
