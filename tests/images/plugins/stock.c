/* An application carrying the stock plug-in
   (tests/plugins/libraries/stock_plugin.c): it makes a Database, sets its
   connection strings as compiled code does, has the plug-in's StockConnect
   build it over the plug-in's engine, then runs SQL on it, which the runtime's
   interpreter carries out through the engine's table cursors. It prints each
   statement's error code and each SELECT's rows; the engine's own lines start
   with "[engine]". The end of the application closes the engine database. */
#include "vqruntime.h"

extern int printf(const char* format, ...);
extern int fflush(void* stream);

extern void AppAutoCloseSetter(struct Object* app, int parameter, int value);
extern void VQ_ApplicationQuit(struct Object* app);
extern stringStorage* StringFromCString(const char* text);
extern void stringSetter(struct Object* o, int offset, stringStorage* value);
typedef void (*Code)(void);
extern Code* RuntimeAllocatePluginEntrypointsTable(int count);
extern Code RuntimeLookupPluginEntrypoint(stringStorage* name);

extern void databaseSQLExecute(struct Object* db, stringStorage* sql);
extern struct Object* databaseSQLSelect(struct Object* db, stringStorage* sql);
extern int databaseErrorCodeGetter(struct Object* db, int parameter);
extern stringStorage* databaseErrorStringGetter(struct Object* db, int parameter);
extern void cursorMoveNext(struct Object* rs);
extern struct Object* cursorGetFieldByIndex(struct Object* rs, int index);
extern int cursorEOFGetter(struct Object* rs, int parameter);
extern int cursorFieldCount(struct Object* rs, int parameter);
extern stringStorage* cursorFieldStringValueGetter(struct Object* f, int parameter);

VQ_STRING(kApplication, "Application");
VQ_STRING(kStockApp, "StockApp");
VQ_STRING(kDatabase, "Database");
VQ_STRING(kConnect, "StockConnect(db As Database)");

/* The Database's connection strings, where the i386 object keeps them. */
enum { kDatabaseName = 52, kHost = 56, kUserName = 64 };

/* OnOpen must fill this before the first Execute, Select or Report, since all three use it without
   a nil check. */
static struct Object* gDb;

/* Wraps a C string for one field of o. The string made here is unlocked once the setter has
   returned, so the caller has nothing to release. */
static void SetText(struct Object* o, int offset, const char* text) {
  stringStorage* s = StringFromCString(text);
  stringSetter(o, offset, s);
  RuntimeUnlockString(s);
}

/* A nil string reads as "". Both callers print the text before they unlock the string it came
   from. */
static const char* TextOf(stringStorage* s) { return s ? VQ_TEXT(s) : ""; }

/* Must run straight after a statement, while the error code on gDb is still that statement's. Code
   0 prints nothing. */
static void Report(const char* sql) {
  int code = databaseErrorCodeGetter(gDb, 0);
  if (code == 0) return;
  stringStorage* message = databaseErrorStringGetter(gDb, 0);
  printf("  error %d: %s\n", code, TextOf(message));
  RuntimeUnlockString(message);
  (void)sql;
}

static void Execute(const char* sql) {
  printf("%s\n", sql);
  /* Flushes the statement's text before the call, so it comes ahead of any line the engine prints
     while carrying it out. */
  fflush(0);
  stringStorage* text = StringFromCString(sql);
  databaseSQLExecute(gDb, text);
  RuntimeUnlockString(text);
  Report(sql);
  fflush(0);
}

static void Select(const char* sql) {
  printf("%s\n", sql);
  fflush(0);
  stringStorage* text = StringFromCString(sql);
  struct Object* set = databaseSQLSelect(gDb, text);
  RuntimeUnlockString(text);
  Report(sql);
  /* The end is tested before the first row is read, so an empty set prints no row, and a nil set
     skips the loop altogether. */
  for (; set && !cursorEOFGetter(set, 0); cursorMoveNext(set)) {
    printf("  row");
    /* Field indexes run from 1 up to and including the count: two columns give i = 1 and 2. */
    for (int i = 1; i <= cursorFieldCount(set, 0); ++i) {
      struct Object* field = cursorGetFieldByIndex(set, i);
      stringStorage* value = cursorFieldStringValueGetter(field, 0);
      printf(" %s", TextOf(value));
      RuntimeUnlockString(value);
      RuntimeUnlockObject(field);
    }
    printf("\n");
  }
  if (set) RuntimeUnlockObject(set);
  fflush(0);
}

static void OnOpen(struct Object* app) {
  AppAutoCloseSetter(app, 0, 0);
  Code* codes = RuntimeAllocatePluginEntrypointsTable(1);
  /* The entry is looked up by its whole declaration text, parameter list included, and is called
     through slot 0 below after a cast to its real signature. */
  codes[0] = RuntimeLookupPluginEntrypoint(VQ_STR(kConnect));

  gDb = RuntimeNewObject(RuntimeLookupClass(VQ_STR(kDatabase)));
  /* The three strings have to be in place before StockConnect is called, as it is given nothing
     but the Database. */
  SetText(gDb, kHost, "depot.local");
  SetText(gDb, kDatabaseName, "stock");
  SetText(gDb, kUserName, "clerk");
  ((void (*)(struct Object*))codes[0])(gDb);

  Execute("INSERT INTO stock (item, count) VALUES ('nails', 120)");
  Execute("INSERT INTO stock (item, count) VALUES ('bolts', 40)");
  /* Lists the columns the other way round, so each value has to follow its named column: 7 is the
     count and 'hinges' the item. */
  Execute("INSERT INTO stock (count, item) VALUES (7, 'hinges')");
  /* Of the counts 120, 40 and 7, the condition keeps two; in ascending order that is bolts 40,
     then nails 120. */
  Select("SELECT item, count FROM stock WHERE count > 10 ORDER BY count");
  Execute("UPDATE stock SET count = 3 WHERE item = 'bolts'");
  /* The update took bolts from 40 to 3, so this removes bolts alone and leaves nails 120 and
     hinges 7. */
  Execute("DELETE FROM stock WHERE count < 5");
  /* Descending by item puts nails before hinges, and the columns come back as count, then item. */
  Select("SELECT count, item FROM stock ORDER BY item DESC");
  Select("SELECT COUNT(*) FROM stock");
  /* No statement above names a column shelf or, in the next one, a table crates; Report shows the
     error code, if one is set. */
  Select("SELECT shelf FROM stock");
  Select("SELECT item FROM crates");
  RuntimeUnlockObject(gDb);
  VQ_ApplicationQuit(app);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* mine = VQSubclass(RuntimeLookupClass(VQ_STR(kApplication)), VQ_STR(kStockApp));
  /* The handler goes into the class before the object is made and the loop is run, as OnOpen does
     all the work. */
  mine->events[0].vector = OnOpen;
  struct Object* app = RuntimeNewObject(mine);
  RuntimeRegisterAppObject(app);
  RuntimeRun();
  RuntimeUnlockObject(app);
  return RuntimeExit();
}
