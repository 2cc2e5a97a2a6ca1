/* Numbers typed into edit fields bound to a Double and an Integer column of a
   built-in database, written back by UpdateRecord and read back with SQL. The
   image runs in the C locale, where the decimal point is a comma and where it
   is a character of two bytes: what is stored must not differ (the database's
   number texts use "." whatever the locale, and a number typed as the locale
   writes it is read as the locale reads it, as the language's CDbl does). */
#include "bound_image.h"

extern void* localeconv(void);
extern void DataControlUpdateRecord(struct Object* o);
extern void DataControlNewRecord(struct Object* o);
extern void DataControlAddNewRecord(struct Object* o);
extern stringStorage* editTextGetter(struct Object* field, int parameter);
extern void editTextSetter(struct Object* field, int parameter, stringStorage* text);

VQ_STRING(kDataControl, "DataControl");
VQ_STRING(kTestWindow, "TestWindow");
VQ_STRING(kWindowClass, "NumbersWindow");
VQ_STRING(kTitle, "Numbers");

static struct Object *gDb, *gData, *gDouble, *gInteger;

static void Rows(const char* label, const char* sql) { PrintRows(gData, gDb, label, sql); }

static void Query(void) {
  SetText(gData, "TableName", S("n"));
  SetText(gData, "SQLQuery", S("SELECT * FROM n"));
  DataControlRunQuery(gData);
}

/* Types both texts, writes them back, and shows what the columns hold; the
   texts typed are shown as what (their own text when nil). */
static void TypedAs(const char* what, const char* number, const char* integer) {
  Query();
  printf("shown: '%s' and '%s'; typed ", Text(editTextGetter(gDouble, 0)), Text(editTextGetter(gInteger, 0)));
  if (what)
    printf("%s\n", what);
  else
    printf("'%s' and '%s'\n", number, integer);
  editTextSetter(gDouble, 0, S(number));
  editTextSetter(gInteger, 0, S(integer));
  DataControlUpdateRecord(gData);
  Rows("  d", "SELECT d FROM n");
  Rows("  i", "SELECT i FROM n");
  Rows("  rows meeting d > 2.5 and i < 12.5", "SELECT id FROM n WHERE d > 2.5 AND i < 12.5");
}

/* Types both texts with the user's locale's decimal point in place of "."
   (the language reads "." as a group mark where the point is a comma). */
static void Typed(const char* number, const char* integer) {
  const char* point = *(char* const*)localeconv(); /* decimal_point comes first */
  char texts[2][32], what[96];
  const char* given[2] = {number, integer};
  int points = 0;
  for (int k = 0; k < 2; ++k) {
    char* out = texts[k];
    for (const char* p = given[k]; *p; ++p) {
      if (*p != '.') {
        *out++ = *p;
        continue;
      }
      ++points;
      for (const char* q = point; *q; ++q) *out++ = *q;
    }
    *out = 0;
  }
  sprintf(what, "'%s' and '%s' with the locale's decimal point", number, integer);
  TypedAs(points ? what : 0, texts[0], texts[1]);
}

/* New records typed after NewRecord, with no record set open, into the table m
   of the same columns: the column types come from the table; the second Insert
   as the first. */
static void Inserted(const char* what, const char* number, const char* integer) {
  SetText(gData, "TableName", S("m"));
  SetText(gData, "SQLQuery", S("SELECT * FROM m"));
  DataControlRunQuery(gData);
  printf("new records typed %s\n", what);
  for (int k = 0; k < 2; ++k) {
    DataControlNewRecord(gData);
    editTextSetter(gDouble, 0, S(number));
    editTextSetter(gInteger, 0, S(integer));
    DataControlAddNewRecord(gData);
  }
  Rows("  d", "SELECT d FROM m");
  Rows("  i", "SELECT i FROM m");
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* window = VQSubclass(RuntimeLookupClass(VQ_STR(kTestWindow)), VQ_STR(kWindowClass));
  RuntimeRegisterAppObject(0);

  struct TemporaryDatabase database;
  if (!OpenTemporaryDatabase(&database, "bound-numbers")) return 1;
  gDb = database.db;
  databaseSQLExecute(gDb, S("CREATE TABLE n (id INTEGER NOT NULL, d DOUBLE, i INTEGER, PRIMARY KEY (id))"));
  databaseSQLExecute(gDb, S("INSERT INTO n (id, d, i) VALUES (1, 2.5, 2)"));
  databaseSQLExecute(gDb, S("CREATE TABLE m (d DOUBLE, i INTEGER)"));

  struct Object* w = NewTestWindow(window, VQ_STR(kTitle), 100, 100, 400, 200);
  gData = NewControl(RuntimeLookupClass(VQ_STR(kDataControl)), S("D"), 20, 20, 300, 30);
  DataControlDBSetter(gData, 0, gDb);
  gDouble = NewControl(RuntimeLookupClass(S("EditField")), S("E"), 20, 70, 200, 24);
  gInteger = NewControl(RuntimeLookupClass(S("EditField")), S("F"), 20, 110, 200, 24);
  Bind(gDouble, "d");
  Bind(gInteger, "i");
  struct Object* controls[] = {gData, gDouble, gInteger};
  for (int i = 0; i < 3; ++i) AddControl(w, controls[i]);
  CallMethod(w, "Show");
  DoEvents(10);

  Typed("2.75", "12.7");
  Typed("1e7", "-1.5e1");
  Typed("0.1", "1e3");
  /* As the user's locale writes numbers: its decimal point, a comma in German,
     two bytes in Pashto; the fraction is kept. */
  char number[32], integer[32];
  const char* point = *(char* const*)localeconv(); /* decimal_point comes first */
  sprintf(number, "-1%s5", point);
  sprintf(integer, "12%s7e1", point);
  TypedAs("-1.5 and 12.7e1 with the locale's decimal point", number, integer);
  Inserted("-1.5 and 12.7e1 with the locale's decimal point", number, integer);

  CallMethod(w, "Close");
  DoEvents(10);
  for (int i = 0; i < 3; ++i) RuntimeUnlockObject(controls[i]);
  RuntimeUnlockObject(w);
  RemoveTemporaryDatabase(&database);
  return RuntimeExit();
}
