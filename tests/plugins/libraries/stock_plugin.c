/* A plug-in that fills in a Database object the application made and set up:
   its global method StockConnect reads the connection strings back through the
   runtime's accessors and builds the database over its own engine with
   VORNConstructDBDatabase. The engine has no SQL of its own: one table "stock"
   (item text, count integer) reached through table cursors, records added,
   rows edited and deleted, conditions of =, <, >, <=, >=, <> joined by AND and
   OR. Every call that changes or opens something prints a line "[engine] …". */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

typedef struct VORNstring VORNstring;
typedef struct VORNobject VORNobject;

/* One column of a new record, linked through next until a null. AddTableRecord reads only name and
   value from it. */
struct RecordColumn {
  struct RecordColumn* next;
  VORNstring* name;
  VORNstring* value;
  int type;
};

/* A node of a condition tree. With op 64 (and) or 65 (or) it is a branch and Meets follows left
   and right; with op 0 to 5 it is a leaf that compares column with value. */
struct Condition {
  struct Condition* left;
  struct Condition* right;
  int op;
  int function;
  VORNstring* column;
  VORNstring* value;
};

/* The order and size of these fields are the contract with the runtime, which gets a bare pointer
   to the record. gEngine fills it by position, so a field added or moved here shifts every later
   entry. */
struct EngineDefinition {
  int version;
  unsigned char pluginId, unused[3];
  void (*close)(void* db);
  VORNobject* (*tableSchema)(void* db);
  VORNobject* (*fieldSchema)(void* db, VORNstring* table);
  void* directSQLSelect;
  void* directSQLExecute;
  void* createTable;
  void (*addTableRecord)(void* db, VORNstring* table, struct RecordColumn* columns);
  VORNobject* (*getTableCursor)(void* db, VORNstring* table, void* columns, struct Condition* condition);
  void* updateFields;
  void* addTableColumn;
  void* indexSchema;
  void* getLastErrorCode;
  void* getLastErrorString;
  void* commit;
  void* rollback;
  void* getProperty;
};

/* One changed column of the current row, linked like RecordColumn, except that the column comes as
   an index into kColumnNames instead of a name. */
struct EditNode {
  struct EditNode* next;
  int column;
  VORNstring* value;
};

/* Like EngineDefinition, a table laid out by position. Each function takes the handle given to
   CursorFromHandle, here a struct Cursor. */
struct CursorDefinition {
  int version;
  unsigned pluginId;
  void (*close)(void* cursor);
  int (*columnCount)(void* cursor);
  VORNstring* (*columnName)(void* cursor, int column);
  int (*rowCount)(void* cursor);
  void (*columnValue)(void* cursor, int column, const void** data, unsigned char* type, int* length);
  void* releaseValue;
  unsigned char (*nextRow)(void* cursor);
  void (*deleteRow)(void* cursor);
  void* reserved;
  void* updateKey;
  void (*updateRow)(void* cursor, struct EditNode* edits);
  void (*edit)(void* cursor);
  void* prevRow;
  void* firstRow;
  void* lastRow;
  void* columnType;
};

/* These pointers stay null until VORNPluginMain resolves them, and the code below calls through
   them without a check. */
static VORNstring* (*NewString)(const char*);
static const char* (*Text)(VORNstring*);
static void (*UnlockString)(VORNstring*);
static VORNstring* (*GetHost)(VORNobject*);
static VORNstring* (*GetDatabaseName)(VORNobject*);
static VORNstring* (*GetUserName)(VORNobject*);
static VORNstring* (*GetPassword)(VORNobject*);
static void (*Construct)(VORNobject*, void*, struct EngineDefinition*);
static void* (*HandleOf)(VORNobject*);
static VORNobject* (*CursorFromHandle)(void*, struct CursorDefinition*);

enum { kMaxRows = 8, kItem = 0, kCount = 1 };
static const char* const kColumnNames[2] = {"item", "count"};

/* A slot is free when alive is 0. Rows never move, so a cursor can remember them by slot number. */
struct Row {
  int alive;
  char item[16];
  int count;
};
static struct Row gRows[kMaxRows];

struct Database {
  char name[32];
};

/* A cursor over the rows a condition met, or (schema) over the column names. */
struct Cursor {
  int schema;
  int at; /* -1 before the first row */
  int count;
  int rows[kMaxRows];
  char text[16];
};

/* Matches without regard to letter case and answers -1 for an unknown name, which callers must
   test before using it as an index. */
static int Column(const char* name) {
  for (int c = 0; c < 2; ++c)
    if (strcasecmp(name, kColumnNames[c]) == 0) return c;
  return -1;
}

/* ---- cursors ---- */

static void CursorClose(void* c) { free(c); }
/* A schema cursor shows one column, the name of a table column; a row cursor shows item and count. */
static int ColumnCount(void* c) { return ((struct Cursor*)c)->schema ? 1 : 2; }
static VORNstring* ColumnName(void* c, int column) {
  if (((struct Cursor*)c)->schema) return NewString("ColumnName");
  return column >= 0 && column < 2 ? NewString(kColumnNames[column]) : 0;
}
static int RowCount(void* c) { return ((struct Cursor*)c)->count; }

/* Hands out pointers into the static tables, not copies, so a later change to the row shows
   through them. Text goes out as type 5 with its length, the count as type 3 with 4 bytes. The
   cursor must stand on a row, that is, NextRow has just answered 1. */
static void ColumnValue(void* c, int column, const void** data, unsigned char* type, int* length) {
  struct Cursor* cursor = c;
  if (cursor->schema) {
    *data = kColumnNames[cursor->at], *type = 5, *length = (int)strlen(kColumnNames[cursor->at]);
    return;
  }
  struct Row* row = &gRows[cursor->rows[cursor->at]];
  if (column == kItem) *data = row->item, *type = 5, *length = (int)strlen(row->item);
  else *data = &row->count, *type = 3, *length = 4;
}

/* With two rows, at goes from -1 to 0 and 1, answering 1 each time, then to 2, answering 0. The
   test before the increment keeps it at 2 on further calls. */
static unsigned char NextRow(void* c) {
  struct Cursor* cursor = c;
  if (cursor->at < cursor->count) ++cursor->at;
  return cursor->at < cursor->count;
}

/* Only the mark is cleared: the slot number stays in this cursor and its text stays in place until
   AddTableRecord reuses the slot. */
static void DeleteRow(void* c) {
  struct Cursor* cursor = c;
  struct Row* row = &gRows[cursor->rows[cursor->at]];
  printf("  [engine] delete %s\n", row->item);
  row->alive = 0;
}

static void Edit(void* c) { printf("  [engine] edit %s\n", gRows[((struct Cursor*)c)->rows[((struct Cursor*)c)->at]].item); }

/* Item text is cut to 15 characters and a terminator. Text that does not start with a number
   stores a count of 0. */
static void Store(struct Row* row, int column, const char* value) {
  if (column == kItem) snprintf(row->item, sizeof row->item, "%s", value);
  else row->count = atoi(value);
}

static void UpdateRow(void* c, struct EditNode* edits) {
  struct Cursor* cursor = c;
  struct Row* row = &gRows[cursor->rows[cursor->at]];
  for (struct EditNode* e = edits; e; e = e->next) {
    const char* value = e->value ? Text(e->value) : "";
    /* Printed before Store, so the line names the row by its old item. After an edit of the item,
       the next edit in the list prints the new one. */
    printf("  [engine] update %s: %s = %s\n", row->item, kColumnNames[e->column], value);
    Store(row, e->column, value);
  }
}

/* One table serves every cursor, since what differs between them lives in the struct Cursor
   handle. */
static struct CursorDefinition gCursor = {4, 0, CursorClose, ColumnCount, ColumnName, RowCount, ColumnValue, 0,
                                          NextRow, DeleteRow, 0, 0, UpdateRow, Edit, 0, 0, 0, 0};

/* ---- the engine ---- */

static int Meets(const struct Row* row, const struct Condition* n) {
  /* No condition at all means every row is wanted. */
  if (!n) return 1;
  if (n->op == 64) return Meets(row, n->left) && Meets(row, n->right);
  if (n->op == 65) return Meets(row, n->left) || Meets(row, n->right);
  int column = n->column ? Column(Text(n->column)) : -1;
  const char* value = n->value ? Text(n->value) : "";
  /* The order is negative, zero or positive. Items compare by byte, so letter case counts. A count
     of 5 against "7" gives 0 - 1 = -1, which meets <, <= and <>. */
  int order = column == kItem ? strcmp(row->item, value)
              : column == kCount ? (row->count > atoi(value)) - (row->count < atoi(value))
                                 : 0;
  switch (n->op) {
    case 0: return order == 0;
    case 1: return order < 0;
    case 2: return order > 0;
    case 3: return order <= 0;
    case 4: return order >= 0;
    case 5: return order != 0;
    default: return 0;
  }
}

static int IsStock(VORNstring* table) { return table && strcasecmp(Text(table), "stock") == 0; }

/* The name lives inside the handle, so it is printed before the handle is freed. */
static void Close(void* d) {
  printf("  [engine] close %s\n", ((struct Database*)d)->name);
  free(d);
}

static VORNobject* FieldSchema(void* d, VORNstring* table) {
  (void)d;
  if (!IsStock(table)) return 0;
  struct Cursor* cursor = calloc(1, sizeof *cursor);
  /* The count of 2 is the number of entries in kColumnNames, which ColumnValue indexes by
     position. CursorClose frees this allocation. */
  cursor->schema = 1, cursor->at = -1, cursor->count = 2;
  return CursorFromHandle(cursor, &gCursor);
}

/* Takes the first free slot and prints what was stored. Columns with unknown names are skipped,
   and when all eight slots are in use nothing is added or printed. */
static void AddTableRecord(void* d, VORNstring* table, struct RecordColumn* columns) {
  (void)d;
  if (!IsStock(table)) return;
  for (int r = 0; r < kMaxRows; ++r) {
    if (gRows[r].alive) continue;
    /* A reused slot still holds the deleted row's values; clearing it leaves columns missing from
       the list empty or 0. */
    memset(&gRows[r], 0, sizeof gRows[r]);
    gRows[r].alive = 1;
    for (struct RecordColumn* c = columns; c; c = c->next) {
      int column = Column(Text(c->name));
      if (column >= 0) Store(&gRows[r], column, Text(c->value));
    }
    printf("  [engine] add %s %d\n", gRows[r].item, gRows[r].count);
    return;
  }
}

/* The matching slots are chosen once, when the cursor opens. Rows added later do not join it,
   while the values are read from gRows at each ColumnValue. */
static VORNobject* TableCursor(void* d, VORNstring* table, void* columns, struct Condition* condition) {
  (void)d, (void)columns;
  if (!IsStock(table)) return 0;
  struct Cursor* cursor = calloc(1, sizeof *cursor);
  cursor->at = -1;
  for (int r = 0; r < kMaxRows; ++r)
    if (gRows[r].alive && Meets(&gRows[r], condition)) cursor->rows[cursor->count++] = r;
  return CursorFromHandle(cursor, &gCursor);
}

static struct EngineDefinition gEngine = {4, 0, {0}, Close, 0, FieldSchema, 0, 0, 0, AddTableRecord, TableCursor,
                                          0, 0, 0, 0, 0, 0, 0, 0};

/* ---- what the application calls ---- */

static void Show(const char* what, VORNstring* s) {
  /* The reference count is read from the first word of the string record. Printing must come
     before the unlock, which gives up the reference the accessor returned. */
  printf("  [plugin] %s \"%s\" (refs %d)\n", what, s ? Text(s) : "", s ? *(int*)s : 0);
  UnlockString(s);
}

static void StockConnect(VORNobject* db) {
  Show("host", GetHost(db));
  Show("database", GetDatabaseName(db));
  Show("user", GetUserName(db));
  Show("password", GetPassword(db));
  struct Database* handle = calloc(1, sizeof *handle);
  /* Asked for a second time because Show has already released the first answer. */
  VORNstring* name = GetDatabaseName(db);
  snprintf(handle->name, sizeof handle->name, "%s", name ? Text(name) : "");
  UnlockString(name);
  /* From here on the database carries this handle and Close is what frees it, so it is not freed
     here. */
  Construct(db, handle, &gEngine);
  printf("  [plugin] constructed: handle back %s\n", HandleOf(db) == handle ? "yes" : "NO");
  fflush(stdout);
}

static struct {
  void (*function)(void);
  void* setter;
  const char* declaration;
  int unused;
} gConnect = {(void (*)(void))StockConnect, (void*)-1, "StockConnect(db As Database)", 0};

/* Registers the method, the engine and the cursor table first, then looks up the runtime's
   functions. All of them must be in place before StockConnect or an engine function runs. */
void VORNPluginMain(void* (*resolve)(const char* name)) {
  ((void (*)(int))resolve("RegisterPluginVersion"))(4);
  ((void (*)(void*))resolve("PluginRegisterMethod"))(&gConnect);
  ((void (*)(struct EngineDefinition*))resolve("PluginRegisterDBEngine"))(&gEngine);
  ((void (*)(struct CursorDefinition*))resolve("PluginRegisterDBCursor"))(&gCursor);
  NewString = resolve("StringFromCString");
  Text = resolve("StringGetCString");
  UnlockString = resolve("VORNUnlockString");
  GetHost = resolve("VORNGetDBHost");
  GetDatabaseName = resolve("VORNGetDBDatabaseName");
  GetUserName = resolve("VORNGetDBUserName");
  GetPassword = resolve("VORNGetDBPassword");
  Construct = resolve("VORNConstructDBDatabase");
  HandleOf = resolve("VORNGetDBFromVORNdbDatabase");
  CursorFromHandle = resolve("VORNdbCursorFromDBCursor");
}
