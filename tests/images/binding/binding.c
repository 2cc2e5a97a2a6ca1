/* Binders and DatabaseQuery used by compiled code, with real controls in a
   shown window and a built-in database run through the SQL interpreter. The
   image's own classes are a source (data and action notifier, string
   provider) and a receiver (action, list data, list control). Binders: bound
   destinations follow at once and on notifications, a rebound string binder
   leaves its first source, an edit field follows its source itself, an action
   binder bound twice acts twice, a list binder only binds lists, ends freed
   while bound are harmless, and a binder with its source is freed. Queries:
   the first GetCount runs quietly, RunQuery tells the lists, a query without a
   database completes empty, "%1" is data inside and outside literals, and a
   button and a string source drive a query through binders. */
#include "../controls/controls_image.h"

/* Builds two classes by hand, a source and a receiver, and connects them with real controls and
   database queries through the runtime's binders. ImageMain creates the classes, a temporary
   database with five people and a shown window, then runs Binders and Queries and cleans up. A
   change travels from SetSourceText and NotifyData to the registered receivers, or from a button
   push to an action receiver, and the effect is printed. All objects are reference counted by
   hand, so the order of unlocking is part of what is exercised. */
extern char* mkdtemp(char* pattern);
extern int sprintf(char* out, const char* format, ...);
extern int unlink(const char* path);
extern int rmdir(const char* path);

extern stringStorage* StringFromCString(const char* text);
extern struct Object* RuntimeGetFolderItem(stringStorage* text, int pathType);
extern int RuntimeDebugObjectCount(struct Object* self, int parameter);
extern int VORNDatabaseCreateDatabaseFile(struct Object* db);
extern void VORNDatabaseFolderItemSetter(struct Object* db, int parameter, struct Object* item);
extern void databaseSQLExecute(struct Object* db, stringStorage* sql);
extern void databaseClose(struct Object* db);
extern int databaseErrorCodeGetter(struct Object* db, int parameter);
extern int getDatabaseRecordFieldCount(struct Object* record);
extern stringStorage* getDatabaseRecordIndString(struct Object* record, int index);

extern void enablingBinderBind(struct Object* binder, struct Object* source, struct Object* dest);
extern void stringBinderBind(struct Object* binder, struct Object* source, struct Object* dest);
extern void stringBinderReload(struct Object* binder);
extern void actionBinderBind(struct Object* binder, struct Object* source, struct Object* dest);
extern void listBinderBind(struct Object* binder, struct Object* source, struct Object* dest);
extern int databaseQueryGetCount(struct Object* query);
extern struct Object* databaseQueryGetRow(struct Object* query, int v);
extern void databaseQueryRunQuery(struct Object* query);
extern void databaseQuerySetParameter(struct Object* query, stringStorage* text);
extern void databaseQueryAddLDNR(struct Object* query, struct Object* receiver);
extern void pushButtonPush(struct Object* button);
extern void checkBoxValueSetter(struct Object* box, int parameter, int value);
extern int controlEnabledGetter(struct Object* control, int parameter);
extern stringStorage* editTextGetter(struct Object* field, int parameter);

VQ_STRING(kTestWindow, "TestWindow");
VQ_STRING(kTitle, "Binding");
VQ_STRING(kCheckBox, "CheckBox");
VQ_STRING(kPushButton, "PushButton");
VQ_STRING(kStaticText, "StaticText");
VQ_STRING(kEditField, "EditField");
VQ_STRING(kDatabaseQuery, "DatabaseQuery");
VQ_STRING(kQueryClass, "LoggingQuery");
VQ_STRING(kDataNotifier, "dataNotifier");
VQ_STRING(kDataReceiver, "dataNotificationReceiver");
VQ_STRING(kStringProvider, "StringProvider");
VQ_STRING(kActionSource, "actionSource");
VQ_STRING(kActionReceiver, "actionNotificationReceiver");
VQ_STRING(kListReceiver, "listDataNotificationReceiver");
VQ_STRING(kListInterface, "ListInterface");
VQ_STRING(kAddData, "dataNotifier.addDataNotificationReceiver%%o<dataNotificationReceiver>");
VQ_STRING(kRemoveData, "dataNotifier.removeDataNotificationReceiver%%o<dataNotificationReceiver>");
VQ_STRING(kGetString, "StringProvider.getString%s%");
VQ_STRING(kAddAction, "actionSource.addActionNotificationReceiver%%o<actionNotificationReceiver>");
VQ_STRING(kRemoveAction, "actionSource.removeActionNotificationReceiver%%o<actionNotificationReceiver>");
VQ_STRING(kPerform, "actionNotificationReceiver.PerformAction%%");
VQ_STRING(kReload, "listDataNotificationReceiver.listDataReload%%");
VQ_STRING(kBindList, "ListInterface.BindList%%o<listDataProvider>");
VQ_STRING(kB, "B");
VQ_STRING(kC, "C");
VQ_STRING(kP, "P");
VQ_STRING(kE, "E");
VQ_STRING(kL, "L");

static stringStorage* S(const char* text) { return StringFromCString(text); }

/* Copies the text out and gives the string's reference back, so a caller must not use the string
   afterwards. Results rotate through four static buffers: up to four calls can share one printf,
   and a fifth overwrites the first. Nil gives an empty text, and longer texts are cut at 120
   characters. */
static const char* Show(stringStorage* s) {
  static char buffers[4][128];
  static int next;
  char* copy = buffers[next++ & 3];
  int n = 0;
  if (s) {
    const char* t = VQ_TEXT(s);
    /* The length is read from the string's header, so the copy does not depend on a terminating
       zero. */
    int length = *(const int*)((const char*)s + 12);
    for (; n < length && n < 120; ++n) copy[n] = t[n];
  }
  copy[n] = 0;
  RuntimeUnlockString(s);
  return copy;
}

/* The methods of one interface of an image class. */
struct Implementation {
  /* A name, not a class, so the tables can be filled in before the lookup; ImageClass resolves it. */
  stringStorage* interfaceName;
  int count;
  /* Entry k of signatures belongs to entry k of codes. There is room for two methods, so count
     must not exceed 2. */
  stringStorage* signatures[2];
  void* codes[2];
};

/* Fills in a class record as compiled code would carry it. instanceSize has to cover every offset
   the class's methods reach through FIELD, and list must hold n entries. */
static struct Class* ImageClass(stringStorage* name, int instanceSize, struct Implementation* list, int n) {
  /* The third argument makes room for the n interfaces that the loop below fills. */
  struct Class* c = RuntimeNewClass(0, 0, n, 0, 0, 0);
  c->name = name;
  c->instanceSize = instanceSize;
  for (int i = 0; i < n; ++i) {
    struct Method* methods = RuntimeNewVtable(list[i].count);
    for (int k = 0; k < list[i].count; ++k) {
      /* The position matters as well as the signature: FirstMethod calls whatever stands at index
         0. */
      methods[k].code = list[i].codes[k];
      methods[k].signature = list[i].signatures[k];
    }
    /* The interfaces belong to the runtime, so this class can be built only after the runtime has
       been initialised. */
    c->interfaces[i].interfaceClass = RuntimeLookupClass(list[i].interfaceName);
    c->interfaces[i].methodCount = list[i].count;
    c->interfaces[i].methods = methods;
  }
  c->interfaceCount = n;
  return c;
}

/* The code of an interface's first method as the object's class implements it, or 0. */
static void* FirstMethod(struct Object* o, stringStorage* interfaceName) {
  struct Class* iface = RuntimeLookupClass(interfaceName);
  /* A nil object ends the loop at once and gives 0. Only interfaces listed by the object's own
     class are seen, not those of a superclass. */
  for (int i = 0; o && i < o->cls->interfaceCount; ++i)
    if (o->cls->interfaces[i].interfaceClass == iface) return o->cls->interfaces[i].methods[0].code;
  return 0;
}

/* The source: data receivers at 24 (count) and 28, its text at 52, action
   receivers at 56 (count) and 60. */
enum { kMaxReceivers = 6, kSourceSize = 84 };
/* The offsets follow from six receivers of 4 bytes: 28 + 6 * 4 = 52 is where the text starts, and
   60 + 6 * 4 = 84 is kSourceSize. Changing kMaxReceivers means moving the fields behind the lists
   too. */
#define DATA_COUNT(o) FIELD(o, 24, int)
#define DATA(o) (&FIELD(o, 28, struct Object*))
#define TEXT(o) FIELD(o, 52, stringStorage*)
#define ACTION_COUNT(o) FIELD(o, 56, int)
#define ACTIONS(o) (&FIELD(o, 60, struct Object*))

/* Holds a reference for each entry. A receiver added twice is listed twice and told twice; once
   six entries are in, further ones are dropped silently. */
static void Add(struct Object** list, int* count, struct Object* r) {
  if (*count == kMaxReceivers) return;
  RuntimeLockObject(r);
  list[(*count)++] = r;
}
/* Takes out the first match only, so a receiver added twice needs two removals. One that is not
   listed changes nothing. */
static void Remove(struct Object** list, int* count, struct Object* r) {
  for (int i = 0; i < *count; ++i) {
    if (list[i] != r) continue;
    /* Closes the gap by shifting, which keeps the remaining receivers in the order they were
       added. */
    for (int k = i + 1; k < *count; ++k) list[k - 1] = list[k];
    /* The count goes down before the unlock, so the list is already consistent if giving up the
       reference frees the receiver and its cleanup looks at this source. */
    --*count;
    RuntimeUnlockObject(r);
    return;
  }
}
static void AddData(struct Object* s, struct Object* r) { Add(DATA(s), &DATA_COUNT(s), r); }
static void RemoveData(struct Object* s, struct Object* r) { Remove(DATA(s), &DATA_COUNT(s), r); }
static void AddAction(struct Object* s, struct Object* r) { Add(ACTIONS(s), &ACTION_COUNT(s), r); }
static void RemoveAction(struct Object* s, struct Object* r) { Remove(ACTIONS(s), &ACTION_COUNT(s), r); }
/* The caller gets a reference of its own, so the text stays valid for it even if the source
   changes afterwards. */
static stringStorage* GetString(struct Object* s) { return RuntimeLockString(TEXT(s)); }

/* Only swaps the text. Nobody hears of it until NotifyData is called, which lets the tests look at
   the two steps separately. */
static void SetSourceText(struct Object* s, const char* text) {
  RuntimeUnlockString(TEXT(s));
  TEXT(s) = S(text);
}
/* Tells the data receivers that implement the receiver interface, over a copy of the list. */
static void NotifyData(struct Object* s) {
  struct Object* copy[kMaxReceivers];
  int n = DATA_COUNT(s);
  /* Each copied entry is locked, since a receiver may remove itself or others while it is being
     told; the copy then still points to living objects, and the loop is not upset by a shifted
     list. */
  for (int i = 0; i < n; ++i) RuntimeLockObject(copy[i] = DATA(s)[i]);
  for (int i = 0; i < n; ++i) {
    /* A receiver without the interface is passed over, not treated as an error. */
    void (*changed)(struct Object*) = FirstMethod(copy[i], VQ_STR(kDataReceiver));
    if (changed) changed(copy[i]);
  }
  for (int i = 0; i < n; ++i) RuntimeUnlockObject(copy[i]);
}
/* The source's own end: it lets go of its receivers. */
static void ReleaseSource(struct Object* s) {
  while (DATA_COUNT(s) > 0) RemoveData(s, DATA(s)[0]);
  while (ACTION_COUNT(s) > 0) RemoveAction(s, ACTIONS(s)[0]);
  /* The receivers are gone by now, but someone else may still hold the source, so the text is
     cleared and no stale pointer stays in the object. */
  RuntimeUnlockString(TEXT(s));
  TEXT(s) = 0;
  /* Gives up the program's reference; the object itself goes when the last holder lets go. */
  RuntimeUnlockObject(s);
}

/* The receiver: its id at 24. */
static void OnPerform(struct Object* r) {
  printf("  receiver %d performs\n", FIELD(r, 24, int));
  /* Writes the line out at once, so the log is complete up to this point even if a later step ends
     the process. */
  fflush(0);
}
static void OnReload(struct Object* r) {
  printf("  receiver %d reloads\n", FIELD(r, 24, int));
  fflush(0);
}
/* Reads the row count with a DatabaseQuery function, so it expects that kind of provider; -1
   stands for nil. */
static void OnBindList(struct Object* r, struct Object* provider) {
  printf("  receiver %d bound to a list of %d rows\n", FIELD(r, 24, int),
         provider ? databaseQueryGetCount(provider) : -1);
  fflush(0);
}

static struct Class* gSourceClass;
static struct Class* gReceiverClass;

/* The new source takes over the string's reference and gives it back in SetSourceText or
   ReleaseSource. The caller owns the source. */
static struct Object* NewSource(const char* text) {
  struct Object* s = RuntimeNewObject(gSourceClass);
  TEXT(s) = S(text);
  return s;
}
/* The id tells the receivers apart in the printed lines. */
static struct Object* NewReceiver(int id) {
  struct Object* r = RuntimeNewObject(gReceiverClass);
  FIELD(r, 24, int) = id;
  return r;
}
static struct Object* New(stringStorage* className) { return RuntimeNewObject(RuntimeLookupClass(className)); }

/* Goes through the getter in the class's property table, with the parameter stored there, as a
   property read by name. Show gives back the string it answers. */
static const char* LabelText(struct Object* label) {
  struct Property* p = PropertyOf(label->cls, "Text");
  return Show(((stringStorage * (*)(struct Object*, int)) p->getter)(label, p->parameter));
}

/* The query's rows, cells joined by "|". */
static void PrintRows(const char* title, struct Object* q) {
  /* Asked before any row, because GetCount makes sure the query has run. Rows and fields are both
     counted from 1. */
  int count = databaseQueryGetCount(q);
  printf("%s: %d rows", title, count);
  for (int v = 1; v <= count; ++v) {
    struct Object* row = databaseQueryGetRow(q, v);
    printf(v == 1 ? " " : ", ");
    for (int i = 1; i <= getDatabaseRecordFieldCount(row); ++i)
      printf("%s%s", i > 1 ? "|" : "", Show(getDatabaseRecordIndString(row, i)));
    /* Each row comes with a reference for the caller; the cells are given back by Show. */
    RuntimeUnlockObject(row);
  }
  printf("\n");
  fflush(0);
}

/* Installed on gQueryClass in ImageMain, so it reports for every query made by NewQuery. */
static void OnQueryComplete(struct Object* q) {
  printf("  QueryComplete\n");
  fflush(0);
}

static struct Object* gDb;

static struct Class* gQueryClass;

/* Makes a query without running it. db may be 0, which the test of a query without a database
   uses. */
static struct Object* NewQuery(struct Object* db, const char* sql) {
  struct Class* cls = gQueryClass;
  struct Object* q = RuntimeNewObject(cls);
  /* Looked up on the subclass by name, which finds the property that DatabaseQuery declares. */
  struct Property* p = PropertyOf(cls, "Database");
  ((void (*)(struct Object*, int, struct Object*))p->setter)(q, p->parameter, db);
  SetText(q, "SQLQuery", S(sql));
  return q;
}

static void SetParameter(struct Object* q, const char* text) {
  stringStorage* s = S(text);
  databaseQuerySetParameter(q, s);
  /* The query has to keep what it needs from the text, as the caller's reference ends here. */
  RuntimeUnlockString(s);
}

static void Binders(struct Object* window, struct Object* box, struct Object* button, struct Object* field) {
  Say("-- enablingBinder: a check box enables a button");
  struct Object* enabling = New(S("enablingBinder"));
  /* Disabled before binding, so an enabled button later can only come from the check box. */
  Set(button, "Enabled", 0);
  enablingBinderBind(enabling, box, button);
  printf("bound to an unchecked box: Enabled %d\n", controlEnabledGetter(button, 0));
  checkBoxValueSetter(box, 0, 1);
  printf("box checked: Enabled %d\n", controlEnabledGetter(button, 0));
  checkBoxValueSetter(box, 0, 0);
  printf("box cleared: Enabled %d\n", controlEnabledGetter(button, 0));

  Say("-- stringBinder: text follows, a rebound binder leaves its first source");
  struct Object* first = NewSource("first");
  struct Object* second = NewSource("second");
  /* The label is not added to the window. The program's reference is what keeps it alive, which
     lets the test free it below while it is still bound. */
  struct Object* label = NewControl(RuntimeLookupClass(VQ_STR(kStaticText)), VQ_STR(kL), 0, 0, 50, 20);
  struct Object* strings = New(S("stringBinder"));
  stringBinderBind(strings, first, label);
  /* The receiver count shows that binding registered the binder with the source. */
  printf("bound: \"%s\", first source's receivers %d\n", LabelText(label), DATA_COUNT(first));
  SetSourceText(first, "first changed");
  NotifyData(first);
  printf("first source changed: \"%s\"\n", LabelText(label));
  /* Binding again should move the binder from the first source to the second, so the first one's
     count has to drop as the other rises. */
  stringBinderBind(strings, second, label);
  printf("rebound: \"%s\", receivers of the first %d and of the second %d\n", LabelText(label), DATA_COUNT(first),
         DATA_COUNT(second));
  /* Must not reach the label, which should go on showing the second source's text. */
  SetSourceText(first, "stale");
  NotifyData(first);
  printf("first source changed again: \"%s\"\n", LabelText(label));

  Say("-- stringBinder into an edit field: the field follows its source itself");
  struct Object* third = NewSource("for the field");
  struct Object* toField = New(S("stringBinder"));
  stringBinderBind(toField, third, field);
  printf("field \"%s\", source's receivers %d\n", Show(editTextGetter(field, 0)), DATA_COUNT(third));

  Say("-- actionBinder bound twice: the receiver acts twice per push");
  struct Object* receiver = NewReceiver(1);
  struct Object* actions = New(S("actionBinder"));
  actionBinderBind(actions, button, receiver);
  /* Repeated on purpose: one push below should print "receiver 1 performs" twice. */
  actionBinderBind(actions, button, receiver);
  pushButtonPush(button);
  /* Lets pending events run, in case the push is delivered through the event loop. */
  DoEvents(5);

  Say("-- listBinder: a list gets the provider, a button nothing");
  struct Object* lists = New(S("listBinder"));
  struct Object* query = NewQuery(gDb, "SELECT name FROM people");
  /* The receiver has a BindList method and prints the number of rows, five for the whole table. */
  listBinderBind(lists, query, receiver);
  /* The button does not take a list, so no line may appear before the next message. */
  listBinderBind(lists, query, button);
  Say("nothing for the button");

  Say("-- ends freed while bound");
  RuntimeUnlockObject(label);
  /* The binder is still registered with the second source here, so this notification does reach it
     and must stop short of the freed label. */
  SetSourceText(second, "after the label");
  NotifyData(second);
  Say("the freed label was not called");
  /* Counts all living objects before the release; the difference shows how many the release really
     freed. */
  int before = RuntimeDebugObjectCount(0, 0);
  ReleaseSource(second);
  /* Reloading a binder whose source has been let go must do no harm. */
  stringBinderReload(strings);
  RuntimeUnlockObject(strings);
  printf("source and binder freed: %d objects fewer\n", before - RuntimeDebugObjectCount(0, 0));
  /* The opposite balance: objects are created and dropped between the two counts, so anything
     above 0 is still being held somewhere. */
  before = RuntimeDebugObjectCount(0, 0);
  struct Object* again = NewSource("again");
  struct Object* dropped = New(S("enablingBinder"));
  enablingBinderBind(dropped, again, button);
  /* Here the binder is unlocked before its source, the reverse of the order above. The source
     still lists it until ReleaseSource empties the list. */
  RuntimeUnlockObject(dropped);
  ReleaseSource(again);
  printf("a binder and its source dropped by the program: %d objects more\n",
         RuntimeDebugObjectCount(0, 0) - before);

  ReleaseSource(first);
  /* The field holds its source until it lets go of it. */
  ReleaseSource(third);
  RuntimeUnlockObject(toField);
  RuntimeUnlockObject(enabling);
  RuntimeUnlockObject(actions);
  RuntimeUnlockObject(lists);
  RuntimeUnlockObject(query);
  RuntimeUnlockObject(receiver);
}

/* Runs queries directly first, then with parameters, and at last driven by binders. q is reused
   throughout, so each query is unlocked before the next one takes its place. */
static void Queries(struct Object* button) {
  Say("-- DatabaseQuery: runs, receivers and completion");
  struct Object* q = NewQuery(gDb, "SELECT id, name FROM people ORDER BY id");
  struct Object* told = NewReceiver(2);
  /* A class without any interfaces: its object is registered as a receiver but has nothing to
     call, and the query has to pass over it. */
  struct Class* plain = RuntimeNewClass(0, 0, 0, 0, 0, 0);
  plain->instanceSize = 28;
  struct Object* deaf = RuntimeNewObject(plain);
  databaseQueryAddLDNR(q, told);
  databaseQueryAddLDNR(q, deaf);
  /* Asks for a row while no run has happened, so it comes before the first GetCount. */
  printf("GetRow(1) before a run: %s\n", databaseQueryGetRow(q, 1) ? "a row" : "nil");
  Say("GetCount:");
  /* No reload or completion line should come between the heading and this count. */
  printf("  %d rows\n", databaseQueryGetCount(q));
  Say("RunQuery:");
  /* Unlike GetCount, this should make receiver 2 report a reload and print QueryComplete. */
  databaseQueryRunQuery(q);
  PrintRows("rows", q);
  struct Object* lost = NewQuery(0, "SELECT name FROM people");
  Say("RunQuery without a database:");
  databaseQueryRunQuery(lost);
  PrintRows("rows", lost);
  RuntimeUnlockObject(lost);
  RuntimeUnlockObject(q);

  Say("-- \"%1\" inside quotes");
  q = NewQuery(gDb, "SELECT id, name FROM people WHERE name = '%1'");
  PrintRows("before a parameter", q);
  /* All three are names stored in the table, so each should find exactly its own row. The last one
     tells data from SQL: pasted in as it stands, it would read name = '' OR 'a'='a' and match all
     five rows. */
  const char* quoted[] = {"x", "O'Brien", "' OR 'a'='a"};
  for (int i = 0; i < 3; ++i) {
    printf("parameter %s\n", quoted[i]);
    SetParameter(q, quoted[i]);
    PrintRows("  rows", q);
  }
  RuntimeUnlockObject(q);
  Say("-- \"%1\" outside quotes");
  q = NewQuery(gDb, "SELECT id, name FROM people WHERE id = %1");
  /* Without quotes around the placeholder a number still has to work, giving the row with id 42. */
  SetParameter(q, "42");
  PrintRows("id = 42", q);
  /* As one value this is no id in the table; taken as SQL it would be true for every row. */
  SetParameter(q, "1 OR 1=1");
  PrintRows("id = 1 OR 1=1", q);
  printf("  error %d\n", databaseErrorCodeGetter(gDb, 0));
  RuntimeUnlockObject(q);
  /* The placeholder stands where a column name would, but the parameter arrives as a value and not
     as the column called name. */
  q = NewQuery(gDb, "SELECT name FROM people ORDER BY %1");
  SetParameter(q, "name");
  PrintRows("ORDER BY name", q);

  Say("-- a button and a string source drive a query through binders");
  RuntimeUnlockObject(q);
  q = NewQuery(gDb, "SELECT id FROM people WHERE name = '%1'");
  struct Object* source = NewSource("Ann");
  struct Object* strings = New(S("stringBinder"));
  /* With a query as the destination, the source's text becomes the parameter: Ann finds id 2, and
     Bob below finds id 1. */
  stringBinderBind(strings, source, q);
  PrintRows("bound to a source of Ann", q);
  SetSourceText(source, "Bob");
  NotifyData(source);
  PrintRows("source says Bob", q);
  struct Object* actions = New(S("actionBinder"));
  /* The query is the action receiver here, so a push of the button runs it. */
  actionBinderBind(actions, button, q);
  Say("push:");
  pushButtonPush(button);
  DoEvents(5);
  /* The source lets go of the binder first, then the program drops its own references. */
  ReleaseSource(source);
  RuntimeUnlockObject(strings);
  RuntimeUnlockObject(actions);
  RuntimeUnlockObject(q);
  /* The receivers outlive the queries they were registered with, so they are unlocked after them. */
  RuntimeUnlockObject(told);
  RuntimeUnlockObject(deaf);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Implementation source[] = {
      {VQ_STR(kDataNotifier), 2, {VQ_STR(kAddData), VQ_STR(kRemoveData)}, {AddData, RemoveData}},
      {VQ_STR(kStringProvider), 1, {VQ_STR(kGetString)}, {GetString}},
      {VQ_STR(kActionSource), 2, {VQ_STR(kAddAction), VQ_STR(kRemoveAction)}, {AddAction, RemoveAction}},
  };
  /* The 3 has to match the number of entries in the table above, since ImageClass cannot check it. */
  gSourceClass = ImageClass(S("ImageSource"), kSourceSize, source, 3);
  struct Implementation receiver[] = {
      {VQ_STR(kActionReceiver), 1, {VQ_STR(kPerform)}, {OnPerform}},
      {VQ_STR(kListReceiver), 1, {VQ_STR(kReload)}, {OnReload}},
      {VQ_STR(kListInterface), 1, {VQ_STR(kBindList)}, {OnBindList}},
  };
  /* 28 bytes: the id at 24 and its 4 bytes. */
  gReceiverClass = ImageClass(S("ImageReceiver"), 28, receiver, 3);
  /* A subclass gives the test a place to attach its QueryComplete handler. */
  gQueryClass = VQSubclass(RuntimeLookupClass(VQ_STR(kDatabaseQuery)), VQ_STR(kQueryClass));
  Handle(gQueryClass, "QueryComplete", OnQueryComplete);
  RuntimeRegisterAppObject(0);

  /* An array and not a pointer to a literal, because mkdtemp writes the final name over the X's. */
  char folder[] = "/tmp/vq-binding-XXXXXX";
  /* The path takes 22 characters for the folder, 11 for the file and a closing zero, 34 in all. */
  char path[64];
  if (!mkdtemp(folder)) return 1;
  sprintf(path, "%s/people.vdb", folder);
  gDb = RuntimeNewObject(RuntimeLookupClass(S("VORNDatabaseOldFormat")));
  struct Object* item = RuntimeGetFolderItem(S(path), 0);
  VORNDatabaseFolderItemSetter(gDb, 0, item);
  RuntimeUnlockObject(item);
  printf("database created: %d\n", VORNDatabaseCreateDatabaseFile(gDb));
  databaseSQLExecute(gDb, S("CREATE TABLE people (id integer, name varchar, PRIMARY KEY (id))"));
  databaseSQLExecute(gDb, S("INSERT INTO people (id, name) VALUES (1, 'Bob')"));
  databaseSQLExecute(gDb, S("INSERT INTO people (id, name) VALUES (2, 'Ann')"));
  /* This row and the next two carry the names that Queries later passes as parameters. */
  databaseSQLExecute(gDb, S("INSERT INTO people (id, name) VALUES (3, 'x')"));
  databaseSQLExecute(gDb, S("INSERT INTO people (id, name) VALUES (4, 'O''Brien')"));
  /* Inside an SQL literal a quote is written twice, so the stored name is ' OR 'a'='a. */
  databaseSQLExecute(gDb, S("INSERT INTO people (id, name) VALUES (42, ''' OR ''a''=''a')"));
  printf("rows inserted: error %d\n", databaseErrorCodeGetter(gDb, 0));

  struct Object* window = NewTestWindow(RuntimeLookupClass(VQ_STR(kTestWindow)), VQ_STR(kTitle), 100, 100, 300, 200);
  struct Object* box = NewControl(RuntimeLookupClass(VQ_STR(kCheckBox)), VQ_STR(kC), 10, 10, 100, 24);
  struct Object* button = NewControl(RuntimeLookupClass(VQ_STR(kPushButton)), VQ_STR(kB), 10, 50, 100, 24);
  struct Object* field = NewControl(RuntimeLookupClass(VQ_STR(kEditField)), VQ_STR(kE), 10, 90, 150, 24);
  /* The controls are added before the window is shown, and the events that follow give GTK the
     chance to build and draw them. */
  AddControl(window, box);
  AddControl(window, button);
  AddControl(window, field);
  CallMethod(window, "Show");
  DoEvents(20);

  /* Comes before Queries and uses the same button; its binders are unlocked when it returns. */
  Binders(window, box, button, field);
  Queries(button);

  CallMethod(window, "Close");
  DoEvents(10);
  RuntimeUnlockObject(box);
  RuntimeUnlockObject(button);
  RuntimeUnlockObject(field);
  RuntimeUnlockObject(window);
  /* Closed before the file is deleted, so the database no longer uses it. */
  databaseClose(gDb);
  RuntimeUnlockObject(gDb);
  /* The file goes first, as rmdir removes only an empty folder. */
  unlink(path);
  rmdir(folder);
  Say("done");
  return RuntimeExit();
}
