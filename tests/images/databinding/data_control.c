/* DataControls of the real class in a window, under an X server with the
   pinned theme of the control images:
   - record navigation by the methods over a built-in database of 10 rows and
     over the C test engine with and without prevRow, firstRow, lastRow and
     rowCount (the engine prints the calls that change something, so its
     re-runs and moves are counted in the output), with the events in order;
   - the bars read back from the screen: button widths, a caption condensed
     and shortened inside its box, a disabled caption in grey;
   - clicks by a user (drive_data_control.sh): a next button taken by the
     MoveNext event, one that moves, a press released outside, buttons of a
     bar without a record set. */
#include "../controls/controls_image.h"

extern char* mkdtemp(char* pattern);
extern int unlink(const char* path);
extern int rmdir(const char* path);
extern int sprintf(char* out, const char* format, ...);

extern stringStorage* StringFromCString(const char* text);
extern struct Object* RuntimeGetFolderItem(stringStorage* text, int pathType);
extern struct Object* RuntimeGetDatabaseFromResource(int id);
extern struct Object* newVORNDatabase(struct Object* folderItem);
extern void databaseSQLExecute(struct Object* db, stringStorage* sql);
extern void databaseClose(struct Object* db);
extern struct Object* getSystemObject(void);
extern int systemPixel(struct Object* system, int x, int y);
extern void timerModeSetter(struct Object* timer, int parameter, int value);
extern void timerPeriodSetter(struct Object* timer, int parameter, int value);

extern void DataControlDBSetter(struct Object* o, int parameter, struct Object* db);
extern void DataControlMoveNext(struct Object* o);
extern void DataControlMovePrev(struct Object* o);
extern void DataControlMoveFirst(struct Object* o);
extern void DataControlMoveLast(struct Object* o);
extern void DataControlMoveTo(struct Object* o, int v);
extern int DataControlRowCount(struct Object* o);
extern int DataControlRow(struct Object* o);
extern void DataControlRunQuery(struct Object* o);
extern stringStorage* DataControlGetField(struct Object* o, int v);
extern int DataControlFieldCount(struct Object* o);
extern struct Object* DataControlGetCursor(struct Object* o);
extern struct Object* DataControlGetBoundPart(struct Object* o, stringStorage* name);
extern struct Object* cursorGetFieldByName(struct Object* rs, stringStorage* name);
extern struct Object* cursorGetFieldByIndex(struct Object* rs, int index);
extern stringStorage* cursorFieldStringValueGetter(struct Object* f, int parameter);

VQ_STRING(kDataControl, "DataControl");
VQ_STRING(kLoggingData, "LoggingData");
VQ_STRING(kTestWindow, "TestWindow");
VQ_STRING(kWindowClass, "DataWindow");
VQ_STRING(kCheckBox, "CheckBox");
VQ_STRING(kQuitClass, "QuitBox");
VQ_STRING(kTitle, "Data");
VQ_STRING(kTimer, "Timer");
VQ_STRING(kProbeClass, "HoverProbe");

static struct Object* gWindow;
static int gTakeMove;          /* what the Move events answer */
static int gRefuse[3];         /* what Validate answers per action */
static int gOriginX, gOriginY;
static struct Object* gBar;    /* N, whose hovered button the probe follows */
static struct Object* gProbe;  /* the timer that probes it */
static const char* gHover;     /* the last hover reported */

static stringStorage* S(const char* text) { return StringFromCString(text); }

static void Log(struct Object* o, const char* what) {
  printf("  %s: %s\n", NameOf(o), what);
  fflush(0);
}
/* The first click's MoveNext is taken by the handler, later ones are not. */
static int OnMoveNext(struct Object* o) {
  int taken = gTakeMove;
  gTakeMove = 0;
  Log(o, taken ? "MoveNext taken" : "MoveNext");
  return taken;
}
static int OnMovePrevious(struct Object* o) { Log(o, "MovePrevious"); return 0; }
static int OnMoveFirst(struct Object* o) {
  Log(o, "MoveFirst");
  if (gProbe) timerModeSetter(gProbe, 0, 2);
  return 0;
}
static int OnMoveLast(struct Object* o) { Log(o, "MoveLast"); return 0; }
static void OnReposition(struct Object* o, int index) {
  printf("  %s: Reposition %d\n", NameOf(o), index);
  fflush(0);
}
static int OnValidate(struct Object* o, int action) {
  printf("  %s: Validate %d%s\n", NameOf(o), action, gRefuse[action] ? " refused" : "");
  fflush(0);
  return gRefuse[action];
}
static int OnQuitDown(struct Object* box, int x, int y) {
  CallMethod(gWindow, "Close");
  return 1;
}

/* The id column of the control's current row (the first column where the
   engine names none), or "-" without a record set. */
static void ShowRow(struct Object* d, const char* label) {
  struct Object* rs = DataControlGetCursor(d);
  char id[32] = "-";
  if (rs) {
    struct Object* field = cursorGetFieldByName(rs, S("id"));
    if (!field) field = cursorGetFieldByIndex(rs, 1);
    stringStorage* text = field ? cursorFieldStringValueGetter(field, 0) : 0;
    sprintf(id, "%s", text ? VQ_TEXT(text) : "nil");
    RuntimeUnlockString(text);
    RuntimeUnlockObject(field);
    RuntimeUnlockObject(rs);
  }
  printf("%s: Row %d of %d, id %s\n", label, DataControlRow(d), DataControlRowCount(d), id);
  fflush(0);
}

/* The moves every engine goes through, with what each leaves. */
static void Walk(struct Object* d) {
  DataControlRunQuery(d);
  ShowRow(d, " after RunQuery");
  DataControlMoveTo(d, 1);
  ShowRow(d, " MoveTo(1) on the first row");
  DataControlMoveTo(d, 0);
  DataControlMoveTo(d, -2);
  ShowRow(d, " MoveTo(0) and MoveTo(-2)");
  DataControlMoveNext(d);
  ShowRow(d, " MoveNext");
  DataControlMoveLast(d);
  ShowRow(d, " MoveLast");
  DataControlMoveNext(d);
  ShowRow(d, " MoveNext on the last row");
  DataControlMovePrev(d);
  ShowRow(d, " MovePrevious");
  DataControlMoveFirst(d);
  ShowRow(d, " MoveFirst");
  DataControlMovePrev(d);
  ShowRow(d, " MovePrevious on the first row");
  DataControlMoveTo(d, 3);
  ShowRow(d, " MoveTo(3)");
  DataControlMoveTo(d, 99);
  ShowRow(d, " MoveTo(99)");
}

static struct Object* MakeBuiltInDatabase(char* folder, char* path) {
  if (!mkdtemp(folder)) return 0;
  sprintf(path, "%s/people.vdb", folder);
  struct Object* item = RuntimeGetFolderItem(S(path), 0);
  struct Object* db = newVORNDatabase(item);
  RuntimeUnlockObject(item);
  databaseSQLExecute(db, S("CREATE TABLE people (id INTEGER, name VARCHAR, active VARCHAR)"));
  for (int i = 1; i <= 10; ++i) {
    char sql[128];
    sprintf(sql, "INSERT INTO people (id, name, active) VALUES (%d, 'n%d', '%s')", i, i, i % 2 ? "t" : "0");
    databaseSQLExecute(db, S(sql));
  }
  return db;
}

static void Navigation(struct Object* d, struct Object* db) {
  Say("-- built-in engine, 10 rows");
  ShowRow(d, "before the query (database not set yet)");
  SetText(d, "SQLQuery", S("SELECT * FROM people ORDER BY id"));
  ShowRow(d, "SQLQuery set alone");
  SetText(d, "TableName", S("people"));
  ShowRow(d, "TableName set");
  DataControlDBSetter(d, 0, db);
  ShowRow(d, "Database set");
  int count = DataControlFieldCount(d);
  printf("FieldCount %d:", count);
  for (int i = -1; i <= count; ++i) {
    stringStorage* name = DataControlGetField(d, i);
    printf(" %s", name ? VQ_TEXT(name) : "nil");
    RuntimeUnlockString(name);
  }
  printf("\n");
  Walk(d);
  const char* parts[] = {"getaddnewaction", "GETUPDATEACTION", "getDeleteAction", "getNewRecordAction", "getAction"};
  printf("bound parts:");
  for (int i = 0; i < 5; ++i) {
    struct Object* part = DataControlGetBoundPart(d, S(parts[i]));
    printf(" %s", part ? (FIELD(part, 28, int) == i ? VQ_TEXT(part->cls->name) : "wrong") : "nil");
    RuntimeUnlockObject(part);
  }
  printf("\n");
  Say("-- a query that fails");
  SetText(d, "SQLQuery", S("SELECT * FROM nowhere"));
  DataControlRunQuery(d);
  ShowRow(d, "no record set");
  DataControlMoveNext(d);
  ShowRow(d, "MoveNext without a record set");
  SetText(d, "SQLQuery", S("SELECT * FROM people WHERE id < 3 ORDER BY id"));
  DataControlRunQuery(d);
  ShowRow(d, "two rows");
}

static void EngineNavigation(struct Object* d, int resource, const char* title) {
  printf("-- C engine, %s\n", title);
  fflush(0);
  struct Object* db = RuntimeGetDatabaseFromResource(resource);
  SetText(d, "SQLQuery", S("SELECT * FROM people"));
  SetText(d, "TableName", S("people"));
  DataControlDBSetter(d, 0, db);
  Walk(d);
  DataControlDBSetter(d, 0, 0);
  databaseClose(db);
  RuntimeUnlockObject(db);
}

static int ScreenPixel(int x, int y) {
  struct Object* system = getSystemObject();
  int pixel = systemPixel(system, x, y) & 0xFFFFFF;
  RuntimeUnlockObject(system);
  return pixel;
}
static int Pixel(int x, int y) { return ScreenPixel(gOriginX + x, gOriginY + y); }

static void FindWindowContent(void) {
  int screen = ScreenPixel(0, 0);
  for (gOriginX = 0; gOriginX < 1024 && ScreenPixel(gOriginX, 300) == screen; ++gOriginX) {
  }
  for (gOriginY = 0; gOriginY < 768 && ScreenPixel(300, gOriginY) == screen; ++gOriginY) {
  }
}

/* The caption box's frame is the first pixel of the frame grey along the bar's
   middle: it lies at left + 2b - 2. */
static void ButtonWidth(struct Object* bar) {
  int left = Get(bar, "Left"), top = Get(bar, "Top"), width = Get(bar, "Width"), height = Get(bar, "Height");
  int x = left;
  while (x < left + width && Pixel(x, top + height / 2) != 0x131313) ++x;
  printf("bar %dx%d: buttons %d wide\n", width, height, (x - left + 2) / 2);
}

/* The darkest pixel of the caption box's inside and whether any pixel right of
   the text's room (right - 2b - 5) is darker than the box's white. */
static void Caption(struct Object* bar, int b, const char* label) {
  int left = Get(bar, "Left"), top = Get(bar, "Top"), width = Get(bar, "Width"), height = Get(bar, "Height");
  int darkest = 0xFF, beyond = 0;
  for (int y = top + 2; y < top + height - 2; ++y) {
    for (int x = left + 2 * b; x < left + width - 2 * b; ++x) {
      int green = (Pixel(x, y) >> 8) & 0xFF;
      if (green < darkest) darkest = green;
      if (x >= left + width - 2 * b - 5 && green < 0xF0) beyond = 1;
    }
  }
  printf("%s: darkest 0x%02x (%s), text beyond its room: %d\n", label, darkest,
         darkest < 0x40 ? "black" : darkest < 0x90 ? "grey" : "none", beyond);
}

/* A button's face where the icon leaves it bare: the corner of its inner rectangle. */
static int Face(int buttonLeft) { return Pixel(buttonLeft + 3, Get(gBar, "Top") + 3); }

/* Which of N's usable buttons, "next" and "last", draws lighter than the
   other (hovered), reported when it changes. */
static void OnProbe(struct Object* timer) {
  int right = Get(gBar, "Left") + Get(gBar, "Width");
  int next = Face(right - 60) & 0xFF, last = Face(right - 30) & 0xFF;
  const char* hover = next > last ? "next" : last > next ? "last" : "none";
  if (hover == gHover) return;
  gHover = hover;
  printf("hover: %s\n", hover);
  fflush(0);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* data = ControlSubclass(VQ_STR(kDataControl), VQ_STR(kLoggingData), 0);
  Handle(data, "MoveNext", OnMoveNext);
  Handle(data, "MovePrevious", OnMovePrevious);
  Handle(data, "MoveFirst", OnMoveFirst);
  Handle(data, "MoveLast", OnMoveLast);
  Handle(data, "Reposition", OnReposition);
  Handle(data, "Validate", OnValidate);
  struct Class* quit = ControlSubclass(VQ_STR(kCheckBox), VQ_STR(kQuitClass), 0);
  Handle(quit, "MouseDown", OnQuitDown);
  struct Class* window = VQSubclass(RuntimeLookupClass(VQ_STR(kTestWindow)), VQ_STR(kWindowClass));
  RuntimeRegisterAppObject(0);
  printf("instance size %d\n", RuntimeLookupClass(VQ_STR(kDataControl))->instanceSize);

  gWindow = NewTestWindow(window, VQ_STR(kTitle), 100, 100, 500, 400);
  struct Object* n = NewControl(data, S("N"), 20, 200, 300, 30);
  struct Object* e = NewControl(data, S("E"), 20, 250, 300, 30);
  struct Object* g1 = NewControl(data, S("G1"), 20, 20, 100, 30);
  struct Object* g2 = NewControl(data, S("G2"), 20, 70, 300, 50);
  struct Object* g3 = NewControl(data, S("G3"), 20, 140, 200, 20);
  struct Object* q = NewControl(quit, S("Q"), 350, 350, 100, 24);
  SetText(n, "Caption", S("Black"));
  SetText(g2, "Caption", S("Grey"));
  SetText(g3, "Caption", S("A caption far too long for its little box"));
  struct Object* controls[] = {n, e, g1, g2, g3, q};
  for (int i = 0; i < 6; ++i) AddControl(gWindow, controls[i]);
  Set(g2, "Enabled", 0);
  CallMethod(gWindow, "Show");
  DoEvents(30);

  char folder[] = "/tmp/vq-data-control-XXXXXX", path[96], journal[112];
  struct Object* db = MakeBuiltInDatabase(folder, path);
  Navigation(n, db);
  EngineNavigation(e, 128, "every slot");
  EngineNavigation(e, 129, "without rowCount, prevRow, firstRow and lastRow");

  DoEvents(30);
  FindWindowContent();
  ButtonWidth(g1);
  ButtonWidth(g2);
  ButtonWidth(g3);
  Caption(g3, 20, "long caption");
  Caption(g2, 35, "disabled caption");
  Caption(n, 30, "enabled caption");

  /* The probe starts when the driver's click on "first" reaches MoveFirst. */
  gBar = n;
  struct Class* probe = VQSubclass(RuntimeLookupClass(VQ_STR(kTimer)), VQ_STR(kProbeClass));
  probe->events[0].vector = OnProbe;
  gProbe = RuntimeNewObject(probe);
  timerPeriodSetter(gProbe, 0, 50);
  timerModeSetter(gProbe, 0, 0);

  /* The driver's clicks: N stands on its first of two rows. */
  gTakeMove = 1;
  Say("shown");
  RuntimeRun();
  Say("quit");
  timerModeSetter(gProbe, 0, 0);
  RuntimeUnlockObject(gProbe);
  for (int i = 0; i < 6; ++i) RuntimeUnlockObject(controls[i]);
  databaseClose(db);
  RuntimeUnlockObject(db);
  sprintf(journal, "%s-journal", path);
  unlink(journal);
  unlink(path);
  printf("folder removed: %d\n", rmdir(folder) == 0);
  return RuntimeExit();
}
