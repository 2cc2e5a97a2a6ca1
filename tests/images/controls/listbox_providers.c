/* A Listbox's data binding driven from an image: a data provider written here
   (five rows of two fields, logging the list's calls on it) bound with
   BindList to a list with a pane and to one before its pane is built, then
   unbound; the parts getBoundPart hands out (names without case, the column
   number), the column value and selection providers following the selection
   and telling receivers written here, the focus actions; and a list holding a
   provider destroyed without ever having had a pane, the references balanced. */
#include "controls_image.h"

extern void RuntimeSetFocus(struct Object* control);
extern stringStorage* StringFromCString(const char* text);
extern void RuntimeListAddRow(struct Object* list, stringStorage* text);
/* The returned string carries a reference the caller must release; in this file each result goes
   straight to PrintText, which does that. */
extern stringStorage* listGetCell(struct Object* list, int row, int column);
extern void listSetCell(struct Object* list, int row, int column, stringStorage* text);
extern int listCountGetter(struct Object* list, int parameter);
extern int listSelectionGetter(struct Object* list, int parameter);
/* Row -1 clears the selection. */
extern void listSelectionSetter(struct Object* list, int parameter, int row);
extern void listColumnCountSetter(struct Object* list, int parameter, int count);
extern int listColumnSortDirectionGetter(struct Object* list, int column);
extern void listColumnSortDirectionSetter(struct Object* list, int column, int direction);
extern void listRequiresSelectionSetter(struct Object* list, int parameter, int value);
/* A null provider unbinds the list. */
extern void listBind(struct Object* list, struct Object* provider);
extern void listAddLSNR(struct Object* list, struct Object* receiver);
/* The caller owns the part it gets back and unlocks it when done. */
extern struct Object* listGetBoundPart(struct Object* list, stringStorage* name);
extern void lbaAddActionNotificationReceiver(struct Object* action, struct Object* receiver);
extern int listSelectionGetBoolean(struct Object* provider);
extern void listSelectionAddDataNotificationReceiver(struct Object* provider, struct Object* receiver);
extern stringStorage* lcvpGetString(struct Object* provider);
extern void lcvpSetString(struct Object* provider, stringStorage* text);
extern int lcvpDataAvailable(struct Object* provider);
extern void lcvpAddDataNotificationReceiver(struct Object* provider, struct Object* receiver);

VQ_STRING(kListbox, "Listbox");
VQ_STRING(kTestWindow, "TestWindow");
VQ_STRING(kListClass, "BoundList");
VQ_STRING(kTitle, "Providers");
VQ_STRING(kL, "L");
VQ_STRING(kK, "K");
VQ_STRING(kP, "P");
VQ_STRING(kQ, "Q");
VQ_STRING(kA, "a");
VQ_STRING(kB, "b");
VQ_STRING(kC, "c");
VQ_STRING(kNew, "new");
VQ_STRING(kSet, "set");
VQ_STRING(kTabbed, "x\ty");
VQ_STRING(kProviderInterface, "listDataProvider");
VQ_STRING(kNotifierInterface, "listDataNotifier");
VQ_STRING(kTupleInterface, "tupleInterface");
/* A signature is the interface and method name, then the return type, then the parameter types,
   parted by %. This one returns an i4 and takes nothing; the receiver calls below have an empty
   return type, hence their %%. */
VQ_STRING(kGetCount, "listDataProvider.GetCount%i4%");
VQ_STRING(kGetRow, "listDataProvider.GetRow%o<tupleInterface>%i4");
VQ_STRING(kAddReceiver, "listDataNotifier.addListDataNotificationReceiver%%o<listDataNotificationReceiver>");
VQ_STRING(kRemoveReceiver, "listDataNotifier.removeListDataNotificationReceiver%%o<listDataNotificationReceiver>");
VQ_STRING(kFieldCount, "tupleInterface.FieldCount%i4%");
VQ_STRING(kGetIndString, "tupleInterface.getIndString%s%i4");
VQ_STRING(kSelectionInterface, "listSelectionNotificationReceiver");
VQ_STRING(kSelectionChanging, "listSelectionNotificationReceiver.selectionChanging%%");
VQ_STRING(kSelectionChanged, "listSelectionNotificationReceiver.selectionChanged%%");
VQ_STRING(kDataReceiverInterface, "dataNotificationReceiver");
VQ_STRING(kDataChanged, "dataNotificationReceiver.DataChanged%%");
VQ_STRING(kActionInterface, "actionNotificationReceiver");
VQ_STRING(kPerformAction, "actionNotificationReceiver.PerformAction%%");
VQ_STRING(kGotFocusCaps, "GOTFOCUSACTION");
VQ_STRING(kLostFocus, "lostFocusAction");
VQ_STRING(kSelectionProvider, "getSelectionProvider");
VQ_STRING(kColumn1, "columnValueProvider_1");
VQ_STRING(kColumn2Mixed, "ColumnValueProvider_2");
/* No column number follows the underscore here, and the next name lacks the underscore too, so
   both try the name lookup with incomplete column names. */
VQ_STRING(kColumnAlone, "columnValueProvider_");
VQ_STRING(kColumn19, "columnValueProvider");
VQ_STRING(kOther, "somethingElse");

/* Every image object here keeps an id at 24. */
static int IdOf(struct Object* o) { return FIELD(o, 24, int); }

/* Prints a space and the text in quotes, with newlines and tabs escaped so that a whole list stays
   on one log line. It releases s, so a caller can pass a fresh result directly but must not use
   that string afterwards. */
static void PrintText(stringStorage* s) {
  printf(" \"");
  for (const char* t = s ? VQ_TEXT(s) : ""; *t; ++t) {
    if (*t == '\n') printf("\\n");
    else if (*t == '\t') printf("\\t");
    else printf("%c", *t);
  }
  /* The (nil) mark tells a null string from an empty one, since both print as "". */
  printf("\"%s", s ? "" : " (nil)");
  RuntimeUnlockString(s);
}

/* The provider: five rows of two fields, "r<row>" and "<row>0" (rows from 1). */
static struct Class* gTupleClass;
static int ProviderCount(struct Object* p) { return 5; }
/* Makes a new tuple for each request and hands its reference to the caller. The row number goes in
   the id slot at 24, where TupleField reads it back through IdOf. */
static struct Object* ProviderRow(struct Object* p, int row) {
  struct Object* t = RuntimeNewObject(gTupleClass);
  FIELD(t, 24, int) = row;
  return t;
}
/* Only logs the call: the list is not stored, so this provider takes no reference to it and never
   sends it a notification. */
static void ProviderAdd(struct Object* p, struct Object* list) {
  printf("provider %d: addListDataNotificationReceiver %s\n", IdOf(p), NameOf(list));
  fflush(0);
}
static void ProviderRemove(struct Object* p, struct Object* list) {
  printf("provider %d: removeListDataNotificationReceiver %s\n", IdOf(p), NameOf(list));
  fflush(0);
}
/* Installed as the class's destructor, so its line in the log marks the moment the last reference
   to a provider went away. */
static void ProviderFreed(struct Object* p) {
  printf("provider %d freed\n", IdOf(p));
  fflush(0);
}
static int TupleFieldCount(struct Object* t) { return 2; }
static char gFieldText[8];
/* Field 1 is 'r' and the row digit, any other field the row digit and '0': row 3 gives "r3" and
   "30". The digit is made by adding to '0', so rows must stay within 0 to 9; the five rows of
   ProviderCount do. */
static stringStorage* TupleField(struct Object* t, int field) {
  int row = IdOf(t);
  gFieldText[0] = field == 1 ? 'r' : (char)('0' + row);
  gFieldText[1] = field == 1 ? (char)('0' + row) : '0';
  gFieldText[2] = 0;
  return StringFromCString(gFieldText);
}

/* Receivers written here. */
static void SelectionChanging(struct Object* r) {
  printf("receiver %d: selectionChanging\n", IdOf(r));
  fflush(0);
}
static void SelectionChanged(struct Object* r) {
  printf("receiver %d: selectionChanged\n", IdOf(r));
  fflush(0);
}
/* Shared by receivers 10 and 21, which listen to different parts of P; the printed id tells which
   one was told. */
static void DataChanged(struct Object* r) {
  printf("receiver %d: DataChanged\n", IdOf(r));
  fflush(0);
}
static void PerformAction(struct Object* r) {
  printf("receiver %d: PerformAction\n", IdOf(r));
  fflush(0);
}

/* Builds a two-entry method table. The functions come in as void*, so the compiler cannot check
   them against their signatures: a changed parameter list needs its signature string changed by
   hand as well. */
static struct Method* Methods2(stringStorage* first, void* firstCode, stringStorage* second, void* secondCode) {
  struct Method* methods = RuntimeNewVtable(2);
  methods[0].code = firstCode;
  methods[0].signature = first;
  methods[1].code = secondCode;
  methods[1].signature = second;
  return methods;
}

/* Fills interface slot i but leaves interfaceCount alone; the caller sets that once its slots are
   filled. The count must match the length of methods, and i must be below the slot number given to
   RuntimeNewClass as its third argument. */
static void SetInterface(struct Class* c, int i, stringStorage* name, int count, struct Method* methods) {
  c->interfaces[i].interfaceClass = RuntimeLookupClass(name);
  c->interfaces[i].methodCount = count;
  c->interfaces[i].methods = methods;
}

/* For classes whose instances have an int at 24. The new reference belongs to the caller. */
static struct Object* NewWithId(struct Class* c, int id) {
  struct Object* o = RuntimeNewObject(c);
  FIELD(o, 24, int) = id;
  return o;
}

/* Reads columns 0 and 1, so the list needs two columns. It does not flush; the text goes out with
   the next flush. */
static void PrintSortDirections(struct Object* list) {
  printf("%s ColumnSortDirection:", NameOf(list));
  for (int column = 0; column < 2; column++) printf(" %d", listColumnSortDirectionGetter(list, column));
  printf("\n");
}

/* Row -1 and column -1 ask for the text of all the rows at once, which PrintText then prints and
   releases. */
static void PrintList(struct Object* list) {
  printf("%s ListCount %d, ListIndex %d, rows", NameOf(list), listCountGetter(list, 0), listSelectionGetter(list, 0));
  PrintText(listGetCell(list, -1, -1));
  printf("\n");
  fflush(0);
}

/* The text belongs to the object's class, so there is nothing to release; a null object gives
   "nil". */
static const char* ClassName(struct Object* o) { return o ? VQ_TEXT(o->cls->name) : "nil"; }

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* listClass = ControlSubclass(VQ_STR(kListbox), VQ_STR(kListClass), 0);
  struct Class* window = RuntimeLookupClass(VQ_STR(kTestWindow));

  gTupleClass = RuntimeNewClass(0, 0, 1, 0, 0, 0);
  /* The 4-byte id at 24 ends at 28, which is the whole instance. */
  gTupleClass->instanceSize = 28;
  SetInterface(gTupleClass, 0, VQ_STR(kTupleInterface), 2,
               Methods2(VQ_STR(kFieldCount), TupleFieldCount, VQ_STR(kGetIndString), TupleField));
  gTupleClass->interfaceCount = 1;
  struct Class* providerClass = RuntimeNewClass(0, 0, 2, 0, 0, 0);
  providerClass->instanceSize = 28;
  providerClass->destructor = ProviderFreed;
  SetInterface(providerClass, 0, VQ_STR(kProviderInterface), 2,
               Methods2(VQ_STR(kGetCount), ProviderCount, VQ_STR(kGetRow), ProviderRow));
  SetInterface(providerClass, 1, VQ_STR(kNotifierInterface), 2,
               Methods2(VQ_STR(kAddReceiver), ProviderAdd, VQ_STR(kRemoveReceiver), ProviderRemove));
  providerClass->interfaceCount = 2;
  /* Set up by hand because this interface has two methods, while ReceiverClass takes a single
     signature and function. */
  struct Class* selectionReceiverClass = RuntimeNewClass(0, 0, 1, 0, 0, 0);
  selectionReceiverClass->instanceSize = 28;
  SetInterface(selectionReceiverClass, 0, VQ_STR(kSelectionInterface), 2,
               Methods2(VQ_STR(kSelectionChanging), SelectionChanging, VQ_STR(kSelectionChanged), SelectionChanged));
  selectionReceiverClass->interfaceCount = 1;
  struct Class* dataReceiverClass = ReceiverClass(VQ_STR(kDataReceiverInterface), VQ_STR(kDataChanged), DataChanged);
  struct Class* actionReceiverClass = ReceiverClass(VQ_STR(kActionInterface), VQ_STR(kPerformAction), PerformAction);

  RuntimeRegisterAppObject(0);
  struct Object* w = NewTestWindow(window, VQ_STR(kTitle), 100, 100, 460, 200);
  struct Object* l = NewControl(listClass, VQ_STR(kL), 10, 10, 140, 150);
  struct Object* k = NewControl(listClass, VQ_STR(kK), 160, 10, 140, 150);
  struct Object* p = NewControl(listClass, VQ_STR(kP), 310, 10, 140, 150);
  /* Two columns match the two fields of a provider row. */
  listColumnCountSetter(l, 0, 2);
  listColumnCountSetter(k, 0, 2);
  listColumnCountSetter(p, 0, 2);
  /* K is left out here on purpose of the later step: it must have no pane when provider 2 is bound
     to it. */
  AddControl(w, l);
  AddControl(w, p);
  CallMethod(w, "Show");
  DoEvents(20);
  /* The references made here are kept until the end, so the counts printed below include one held
     by this function. */
  struct Object* provider1 = NewWithId(providerClass, 1);
  struct Object* provider2 = NewWithId(providerClass, 2);

  Say("-- BindList on a list with its pane");
  /* A row of the list's own and two different sort directions are in place before binding, so the
     prints on either side show what BindList does to them. */
  RuntimeListAddRow(l, VQ_STR(kA));
  listColumnSortDirectionSetter(l, 0, 1);
  listColumnSortDirectionSetter(l, 1, -1);
  PrintSortDirections(l);
  listBind(l, provider1);
  printf("provider 1 references %d\n", provider1->refCount);
  PrintList(l);
  PrintSortDirections(l);
  RuntimeListAddRow(l, VQ_STR(kNew));
  listSetCell(l, 0, 0, VQ_STR(kSet));
  printf("after AddRow and Cell set:");
  PrintList(l);

  Say("-- BindList(nil)");
  /* The directions are set to 1 and -1 again, so that unbinding starts from the same known state
     as binding did. */
  listColumnSortDirectionSetter(l, 0, 1);
  listColumnSortDirectionSetter(l, 1, -1);
  listBind(l, 0);
  printf("provider 1 references %d\n", provider1->refCount);
  PrintList(l);
  PrintSortDirections(l);
  RuntimeListAddRow(l, VQ_STR(kB));
  printf("after AddRow:");
  PrintList(l);

  Say("-- BindList before the pane is built");
  /* Set before both the provider and the pane are there, so the ListIndex printed before and after
     K is placed shows when a row gets selected. */
  listRequiresSelectionSetter(k, 0, 1);
  listBind(k, provider2);
  printf("provider 2 references %d\n", provider2->refCount);
  PrintList(k);
  /* The window is already open, so adding K now gives it its pane; the list and the provider's
     count are printed again to compare with the values before. */
  AddControl(w, k);
  DoEvents(10);
  Say("K placed in the open window");
  PrintList(k);
  printf("provider 2 references %d\n", provider2->refCount);
  fflush(0);

  Say("-- getBoundPart names");
  stringStorage* names[] = {VQ_STR(kGotFocusCaps), VQ_STR(kLostFocus), VQ_STR(kSelectionProvider),
                            VQ_STR(kColumn1),      VQ_STR(kColumn2Mixed), VQ_STR(kColumnAlone),
                            VQ_STR(kColumn19),     VQ_STR(kOther)};
  for (unsigned i = 0; i < sizeof names / sizeof names[0]; i++) {
    /* P's count is compared with this value twice: with the part alive, to show what the part
       holds on P, and after its release, to show whether that was given back. */
    int before = p->refCount;
    struct Object* part = listGetBoundPart(p, names[i]);
    printf("\"%s\": %s", VQ_TEXT(names[i]), ClassName(part));
    const char* cls = ClassName(part);
    /* The class name's letters choose which label the int at 28 gets. A null part is named "nil",
       which matches neither test, so the field is not read through a null pointer. */
    if (cls[0] == 'S') printf(" kind %d", FIELD(part, 28, int));
    if (cls[0] == 'l' && cls[4] == 'C') printf(" column %d", FIELD(part, 28, int));
    printf(", P references +%d", p->refCount - before);
    RuntimeUnlockObject(part);
    printf(", then +%d\n", p->refCount - before);
  }
  fflush(0);

  Say("-- column value provider of column 1");
  RuntimeListAddRow(p, VQ_STR(kA));
  RuntimeListAddRow(p, VQ_STR(kB));
  RuntimeListAddRow(p, VQ_STR(kC));
  /* The text has a tab inside it, so a cell value that looks like two columns goes through
     getString; PrintText shows it as \t. */
  listSetCell(p, 1, 1, VQ_STR(kTabbed));
  listSetCell(p, 2, 1, VQ_STR(kC));
  struct Object* column = listGetBoundPart(p, VQ_STR(kColumn1));
  struct Object* columnReceiver = NewWithId(dataReceiverClass, 10);
  lcvpAddDataNotificationReceiver(column, columnReceiver);
  /* The same receiver is added a second time, so the number of DataChanged lines per change shows
     how a duplicate is treated. */
  lcvpAddDataNotificationReceiver(column, columnReceiver);
  printf("no selection: getString");
  PrintText(lcvpGetString(column));
  printf(", dataAvailable %d\n", lcvpDataAvailable(column));
  /* With no row selected there is no cell to write to, so the whole list is printed afterwards to
     show any change. */
  lcvpSetString(column, VQ_STR(kSet));
  printf("setString without a selection: rows");
  PrintText(listGetCell(p, -1, -1));
  printf("\n");
  fflush(0);
  listSelectionSetter(p, 0, 1);
  printf("row 1 selected: getString");
  PrintText(lcvpGetString(column));
  printf(", dataAvailable %d\n", lcvpDataAvailable(column));
  /* The result is read back from the list's cell, not through the provider, to show that the text
     reached the list itself. */
  lcvpSetString(column, VQ_STR(kNew));
  printf("setString: Cell(1, 1)");
  PrintText(listGetCell(p, 1, 1));
  printf("\n");
  fflush(0);
  /* Clears the selection before receivers 20 and 21 are added, so they do not log this change.
     Receiver 10 stays registered and can still log in later sections. */
  listSelectionSetter(p, 0, -1);

  Say("-- selection provider");
  struct Object* selection = listGetBoundPart(p, VQ_STR(kSelectionProvider));
  /* This is a receiver object, unlike the int of the same name inside the loop above. */
  struct Object* before = NewWithId(selectionReceiverClass, 20);
  struct Object* dataReceiver = NewWithId(dataReceiverClass, 21);
  /* Receiver 21 listens to the selection provider and receiver 20 to the list itself, so selecting
     row 2 shows both routes and their order. */
  listSelectionAddDataNotificationReceiver(selection, dataReceiver);
  listAddLSNR(p, before);
  printf("getBoolean without a selection %d\n", listSelectionGetBoolean(selection));
  fflush(0);
  listSelectionSetter(p, 0, 2);
  printf("getBoolean with row 2 selected %d\n", listSelectionGetBoolean(selection));
  fflush(0);

  Say("-- focus actions");
  struct Object* got = listGetBoundPart(p, VQ_STR(kGotFocusCaps));
  struct Object* lost = listGetBoundPart(p, VQ_STR(kLostFocus));
  struct Object* gotReceiver = NewWithId(actionReceiverClass, 30);
  struct Object* lostReceiver = NewWithId(actionReceiverClass, 31);
  lbaAddActionNotificationReceiver(got, gotReceiver);
  lbaAddActionNotificationReceiver(lost, lostReceiver);
  RuntimeSetFocus(p);
  /* Handling the events here keeps what focusing P causes above the "focus to L" line; moving on
     to L is then what takes the focus from P. */
  DoEvents(10);
  Say("focus to L");
  RuntimeSetFocus(l);
  DoEvents(10);

  Say("-- a list with a provider, destroyed without a pane");
  /* Q is never added to a window, so it gets no pane before it is released. */
  struct Object* q = NewControl(listClass, VQ_STR(kQ), 10, 10, 100, 100);
  struct Object* provider3 = NewWithId(providerClass, 3);
  listBind(q, provider3);
  printf("provider 3 references %d, Q references %d\n", provider3->refCount, q->refCount);
  fflush(0);
  /* Gives up this function's reference to Q, which must not be used afterwards. Provider 3 can
     still be read because its own reference is held until the unlock below. */
  RuntimeUnlockObject(q);
  printf("Q released: provider 3 references %d\n", provider3->refCount);
  fflush(0);
  RuntimeUnlockObject(provider3);

  Say("-- closing");
  /* The lists, providers and window outlive the close through the references held here, which is
     why their counts can be read afterwards. */
  CallMethod(w, "Close");
  DoEvents(10);
  Say("closed");
  /* P holds as many as L (which never handed out parts) once its parts are gone. */
  printf("references: provider 1 %d, provider 2 %d, L %d, K %d, P %d\n", provider1->refCount, provider2->refCount,
         l->refCount, k->refCount, p->refCount);
  fflush(0);
  /* The four parts go before P, so that the next print shows P's count without them. */
  RuntimeUnlockObject(column);
  RuntimeUnlockObject(selection);
  RuntimeUnlockObject(got);
  RuntimeUnlockObject(lost);
  printf("parts released: P references %d\n", p->refCount);
  fflush(0);
  RuntimeUnlockObject(columnReceiver);
  RuntimeUnlockObject(dataReceiver);
  RuntimeUnlockObject(before);
  RuntimeUnlockObject(gotReceiver);
  RuntimeUnlockObject(lostReceiver);
  /* If the lists have let go of their providers by now, these are the last references and each
     unlock prints a "freed" line. */
  RuntimeUnlockObject(provider1);
  RuntimeUnlockObject(provider2);
  RuntimeUnlockObject(l);
  RuntimeUnlockObject(k);
  RuntimeUnlockObject(p);
  RuntimeUnlockObject(w);
  return RuntimeExit();
}
