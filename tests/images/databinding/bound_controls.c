/* Controls bound to a DataControl over a built-in database: one edit field,
   static text, listbox, popup menu and check box, loaded after each move
   (lists and popups select the row whose first cell matches the field, any
   case), written back before a move, used for inserted records and emptied;
   deletes of the last and of a middle row; Validate refusing each action;
   ReadOnly; the check box's truth table and its write-back in the field's own
   form. What lands in the database is read back with SQL. */
#include "bound_image.h"

/* ImageMain fills the tables people and flags, puts a DataControl and five controls bound to it in
   a window, then runs Controls and CheckBoxes. The DataControl's event handlers print as they are
   called, so their lines fall between those of Shown, which reads the controls, and Rows, which
   reads the database. gKeep and gRefuse are set before an action and decide what Insert and
   Validate answer during it. Steps depend on the rows earlier ones left, and a Rows call ends the
   current record set, so Query must run again before the next move. */
extern void DataControlMoveNext(struct Object* o);
extern void DataControlMoveFirst(struct Object* o);
extern void DataControlMoveLast(struct Object* o);
extern void DataControlMoveTo(struct Object* o, int v);
extern int DataControlRowCount(struct Object* o);
extern int DataControlRow(struct Object* o);
extern void DataControlAddNewRecord(struct Object* o);
extern void DataControlDeleteRecord(struct Object* o);
extern void DataControlUpdateRecord(struct Object* o);
extern void DataControlReadOnlySetter(struct Object* o, int offset, int value);
extern stringStorage* editTextGetter(struct Object* field, int parameter);
extern void editTextSetter(struct Object* field, int parameter, stringStorage* text);
extern int editReadOnlyGetter(struct Object* field, int parameter);
extern void RuntimeListAddRow(struct Object* list, stringStorage* text);
extern int listSelectionGetter(struct Object* list, int parameter);
extern void RuntimeComboBoxAddRow(struct Object* popup, stringStorage* text);
extern int RuntimeComboBoxSelectionGetter(struct Object* popup, int parameter);
extern void checkBoxValueSetter(struct Object* box, int parameter, int value);
extern int checkBoxValueGetter(struct Object* box, int parameter);
extern int controlEnabledGetter(struct Object* control, int parameter);

VQ_STRING(kDataControl, "DataControl");
VQ_STRING(kLoggingData, "LoggingBoundData");
VQ_STRING(kTestWindow, "TestWindow");
VQ_STRING(kWindowClass, "BoundWindow");
VQ_STRING(kTitle, "Bound");

static struct Object* gDb;
static struct Object *gData, *gEdit, *gLabel, *gList, *gPopup, *gBox;
static int gKeep;       /* what Insert answers */
static int gRefuse[3];  /* what Validate answers per action */

static void OnReposition(struct Object* o, int index) {
  printf("  Reposition %d\n", index);
  fflush(0);
}
/* The action indexes gRefuse directly, so it must be 0, 1 or 2. A nonzero answer refuses the
   action. */
static int OnValidate(struct Object* o, int action) {
  printf("  Validate %d%s\n", action, gRefuse[action] ? " refused" : "");
  fflush(0);
  return gRefuse[action];
}
static int OnInsert(struct Object* o) {
  printf("  Insert, answering %d\n", gKeep);
  fflush(0);
  return gKeep;
}
static void OnUpdate(struct Object* o) { Say("  Update"); }
static void OnDelete(struct Object* o) { Say("  Delete"); }

/* Finds the getter through the class's property table and calls it with the property's own
   parameter. The property must exist and have a getter; the caller releases the string, here by
   way of Text. */
static stringStorage* GetString(struct Object* o, const char* name) {
  struct Property* p = PropertyOf(o->cls, name);
  return ((stringStorage * (*)(struct Object*, int)) p->getter)(o, p->parameter);
}

/* What every bound control shows. */
static void Shown(const char* label) {
  /* Two Text results are alive in this one call, which works because Text hands out its buffers in
     turn. */
  printf("%s: row %d of %d; edit '%s', label '%s', list %d, popup %d, box %d\n", label, DataControlRow(gData),
         DataControlRowCount(gData), Text(editTextGetter(gEdit, 0)), Text(GetString(gLabel, "Text")),
         listSelectionGetter(gList, 0), RuntimeComboBoxSelectionGetter(gPopup, 0), checkBoxValueGetter(gBox, 0));
  fflush(0);
}

/* PrintRows empties SQLQuery and runs it, so the DataControl has no record set afterwards;
   TableName stays as it was. */
static void Rows(const char* label, const char* sql) { PrintRows(gData, gDb, label, sql); }

static void Execute(const char* sql) { databaseSQLExecute(gDb, S(sql)); }

/* Table and SQL are both set before RunQuery, which loads the first row into the bound controls. */
static void Query(const char* table, const char* sql) {
  SetText(gData, "TableName", S(table));
  SetText(gData, "SQLQuery", S(sql));
  DataControlRunQuery(gData);
}

static void Controls(void) {
  Say("-- loading and writing back");
  Query("people", "SELECT * FROM people");
  Shown("first row");
  /* The stored name is "ABC", so the new text differs in case alone; the names printed below show
     whether that counts as a change. */
  editTextSetter(gEdit, 0, S("abc"));
  DataControlMoveNext(gData);
  Shown("second row");
  Rows("names after the move", "SELECT name FROM people ORDER BY id");
  Rows("picks after the move", "SELECT pick FROM people ORDER BY id");
  /* Person 3 has the pick "none", which is not among zed, bob and abc. */
  Query("people", "SELECT * FROM people WHERE id = 3");
  Shown("a pick no row matches");
  /* The query gave one row, so there is nowhere to go; the call is made to show that an unmatched
     pick is not taken for a change and written back. */
  DataControlMoveNext(gData);
  Say("(no control differed from its field: no Validate above)");

  Say("-- Validate refusing");
  /* With all three actions refused, the update, delete and insert below must leave the names as
     they were. */
  gRefuse[0] = gRefuse[1] = gRefuse[2] = 1;
  editTextSetter(gEdit, 0, S("refused"));
  DataControlUpdateRecord(gData);
  DataControlDeleteRecord(gData);
  DataControlAddNewRecord(gData);
  Rows("names", "SELECT name FROM people ORDER BY id");
  gRefuse[0] = gRefuse[1] = gRefuse[2] = 0;

  Say("-- Insert");
  /* Rows has just ended the record set, so both records are added without one, into the table
     TableName still names. The two texts tell the records apart in the names list and show what
     each answer does to the edit field. No control is bound to id, so the new records get none
     from here. */
  editTextSetter(gEdit, 0, S("Kept"));
  gKeep = 1;
  DataControlAddNewRecord(gData);
  Shown("answered True");
  editTextSetter(gEdit, 0, S("Cleared"));
  gKeep = 0;
  DataControlAddNewRecord(gData);
  Shown("answered False");
  Rows("names", "SELECT name FROM people ORDER BY id");

  Say("-- deleting the last of three rows");
  /* Ids 1, 2 and 3 match, so two moves reach the last row, and the list below should hold 1 and 2
     after the delete. */
  Query("people", "SELECT * FROM people WHERE id < 4");
  DataControlMoveNext(gData);
  DataControlMoveNext(gData);
  DataControlDeleteRecord(gData);
  Shown("after the delete");
  Rows("ids", "SELECT id FROM people WHERE id < 4 ORDER BY id");
  Say("-- deleting a middle row, then an edit and a move");
  Query("people", "SELECT * FROM people WHERE id > 3 AND id < 7");
  /* The query gives ids 4, 5 and 6, and MoveTo counts from 1, so this is id 5, "Ed". */
  DataControlMoveTo(gData, 2);
  Shown("the middle row");
  DataControlDeleteRecord(gData);
  Shown("after the delete");
  /* The move writes this text into the row the control stands on after the delete, so its place in
     the list shows which row that was. Id 7 lies outside the query but is listed too. */
  editTextSetter(gEdit, 0, S("Edited"));
  DataControlMoveNext(gData);
  Rows("names from id 4", "SELECT name FROM people WHERE id > 3 ORDER BY id");

  Say("-- ReadOnly");
  Query("people", "SELECT * FROM people");
  /* The setter is told which property to change by a parameter, read here from the class's
     property table. */
  DataControlReadOnlySetter(gData, PropertyOf(gData->cls, "ReadOnly")->parameter, 1);
  /* The edit field is asked for its read-only state, while the other three are asked whether they
     are enabled. */
  printf("on: edit read-only %d, list %d, popup %d, box %d enabled\n", editReadOnlyGetter(gEdit, 0),
         controlEnabledGetter(gList, 0), controlEnabledGetter(gPopup, 0), controlEnabledGetter(gBox, 0));
  DataControlReadOnlySetter(gData, PropertyOf(gData->cls, "ReadOnly")->parameter, 0);
  printf("off: edit read-only %d, list %d, popup %d, box %d enabled\n", editReadOnlyGetter(gEdit, 0),
         controlEnabledGetter(gList, 0), controlEnabledGetter(gPopup, 0), controlEnabledGetter(gBox, 0));
  fflush(0);
}

static void CheckBoxes(void) {
  Say("-- the check box's truth table");
  Query("flags", "SELECT * FROM flags");
  int rows = DataControlRowCount(gData);
  /* Fifteen digits at most are stored, so the last zero always ends the string. */
  char values[16] = {0};
  for (int i = 0; i < rows && i < 15; ++i) {
    /* The query already loaded the first row, so ten rows take nine moves. */
    if (i > 0) DataControlMoveNext(gData);
    /* The digits line up with the printed label as long as the rows come back in the order they
       were inserted. */
    values[i] = (char)('0' + checkBoxValueGetter(gBox, 0));
  }
  printf("box for true, TRUE, t, 1, -3, 7x, yes, 0, false and '': %s\n", values);
  Say("-- every box toggled by the user, each written in its field's form");
  /* No Rows call came in between, so the same query is still set and this returns to the first
     row. */
  DataControlRunQuery(gData);
  for (int i = 0; i < rows; ++i) {
    if (i > 0) DataControlMoveNext(gData);
    checkBoxValueSetter(gBox, 0, !checkBoxValueGetter(gBox, 0));
  }
  /* A toggled box is written back by the move that leaves its row. The loop's nine moves cover
     nine rows, and this one, with no row after it, writes the tenth. */
  DataControlMoveNext(gData);
  Rows("flags", "SELECT flag FROM flags ORDER BY id");
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* data = ControlSubclass(VQ_STR(kDataControl), VQ_STR(kLoggingData), 0);
  Handle(data, "Reposition", OnReposition);
  Handle(data, "Validate", OnValidate);
  Handle(data, "Insert", OnInsert);
  Handle(data, "Update", OnUpdate);
  Handle(data, "Delete", OnDelete);
  struct Class* window = VQSubclass(RuntimeLookupClass(VQ_STR(kTestWindow)), VQ_STR(kWindowClass));
  /* There is no application object and no RuntimeRun here; DoEvents gives the window its turns. */
  RuntimeRegisterAppObject(0);

  struct TemporaryDatabase database;
  if (!OpenTemporaryDatabase(&database, "bound-controls")) return 1;
  gDb = database.db;
  Execute("CREATE TABLE people (id INTEGER, name VARCHAR, pick VARCHAR, flag VARCHAR)");
  const char* names[] = {"ABC", "Bob", "Nobody", "Di", "Ed", "Flo", "Gus"};
  /* The first pick matches a choice only without regard to case, so the
     list and the popup show it as "bob"; the user picked nothing, so the first
     move writes nothing back and the row keeps "BOB". */
  const char* picks[] = {"BOB", "abc", "none", "zed", "zed", "zed", "zed"};
  for (int i = 0; i < 7; ++i) {
    char sql[128];
    /* The texts go into the SQL as they are, so they must not contain a quote. Ids 1, 3, 5 and 7
       get the flag "0", and 2, 4 and 6 get "t". */
    sprintf(sql, "INSERT INTO people (id, name, pick, flag) VALUES (%d, '%s', '%s', '%s')", i + 1, names[i], picks[i],
            i % 2 ? "t" : "0");
    Execute(sql);
  }
  Execute("CREATE TABLE flags (id INTEGER, flag VARCHAR)");
  /* The order and the number of these values are repeated in the loop below and in the label
     CheckBoxes prints, so they have to change together. */
  const char* flags[] = {"true", "TRUE", "t", "1", "-3", "7x", "yes", "0", "false", ""};
  for (int i = 0; i < 10; ++i) {
    char sql[128];
    sprintf(sql, "INSERT INTO flags (id, flag) VALUES (%d, '%s')", i + 1, flags[i]);
    Execute(sql);
  }

  struct Object* w = NewTestWindow(window, VQ_STR(kTitle), 100, 100, 500, 400);
  /* Bind names its source "d" while this control is "D", so the binding relies on names matching
     whatever their case. */
  gData = NewControl(data, S("D"), 20, 20, 300, 30);
  DataControlDBSetter(gData, 0, gDb);
  gEdit = NewControl(RuntimeLookupClass(S("EditField")), S("E"), 20, 70, 200, 24);
  gLabel = NewControl(RuntimeLookupClass(S("StaticText")), S("L"), 20, 110, 200, 24);
  gList = NewControl(RuntimeLookupClass(S("Listbox")), S("B"), 250, 70, 200, 120);
  gPopup = NewControl(RuntimeLookupClass(S("PopupMenu")), S("P"), 20, 150, 200, 24);
  gBox = NewControl(RuntimeLookupClass(S("CheckBox")), S("C"), 20, 190, 200, 24);
  /* name feeds both the edit field and the label, and pick both the list and the popup, so one
     line of Shown compares two kinds of control on the same value. */
  Bind(gEdit, "name");
  Bind(gLabel, "name");
  Bind(gList, "pick");
  Bind(gPopup, "pick");
  Bind(gBox, "flag");
  const char* choices[] = {"zed", "bob", "abc"};
  for (int i = 0; i < 3; ++i) RuntimeComboBoxAddRow(gPopup, S(choices[i]));
  struct Object* controls[] = {gData, gEdit, gLabel, gList, gPopup, gBox};
  for (int i = 0; i < 6; ++i) AddControl(w, controls[i]);
  CallMethod(w, "Show");
  /* The choices must be in both controls before the first query, since loading selects among the
     rows present. */
  for (int i = 0; i < 3; ++i) RuntimeListAddRow(gList, S(choices[i]));
  DoEvents(10);

  Controls();
  CheckBoxes();

  Say("-- ControlBind empties the list: nothing is loaded any more");
  /* With no control bound any more, this text should still stand after the query instead of the
     first person's name. */
  editTextSetter(gEdit, 0, S("mine"));
  Set(gData, "ControlBind", 0);
  Query("people", "SELECT * FROM people");
  Shown("after RunQuery");

  CallMethod(w, "Close");
  DoEvents(10);
  /* These are the references kept from creating the controls; they and the window go before the
     database is closed and its files are removed. */
  for (int i = 0; i < 6; ++i) RuntimeUnlockObject(controls[i]);
  RuntimeUnlockObject(w);
  RemoveTemporaryDatabase(&database);
  return RuntimeExit();
}
