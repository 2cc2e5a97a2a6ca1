/* Popup menus and a combo box of the real classes in a window, driven by a
   user (xdotool, see drive_popup_menus.sh); run once with the newer GTK combo
   boxes and once with the older GtkCombo (the newer functions hidden).
   Before the window shows: rows added with AddRow (one holding a line end, an
   empty last one) and a stored ListIndex; an InitialValue with CR LF and LF;
   rows dropped by a later InitialValue. After it shows, the program's own row
   changes fire no Change (InsertRow before the selection keeps it),
   out-of-range rows raise OutOfBoundsException, BindList fills rows and tags
   from a provider written here, the row-tag provider follows the selection,
   and a popup bound to the stand-in data control selects the matching row.
   Then the user: a row chosen with the mouse and with the keyboard, typing
   into the combo box (TextChanged at every change, Change on a row's text in
   any case, KeyDown once per key), focus by Tab and by click, and a paste. */
#include "controls_image.h"

/* Builds nine controls in one window, changes them from code, then hands over to the event loop
   for the user's part, printing each result as a line of text. The handlers and the row dumps
   share PrintText, PrintRows and Shown, so rows and selections come out in one format. BindList
   gets its data from two small classes made at run time by TwoMethodClass. Three globals tie the
   steps together: gWindow lets a key handler close the window, gCaught carries an exception from
   KeepCaught to Caught, and gRowTags is what the row-tag receiver reads. */
VQ_STRING(kPopupMenu, "PopupMenu");
VQ_STRING(kComboBox, "ComboBox");
VQ_STRING(kTestWindow, "TestWindow");
VQ_STRING(kTestDataControl, "TestDataControl");
VQ_STRING(kPopupClass, "LoggingPopup");
VQ_STRING(kComboClass, "LoggingCombo");
VQ_STRING(kWindowClass, "PopupsWindow");
VQ_STRING(kTitle, "Popups");
VQ_STRING(kP, "P");
VQ_STRING(kW, "W");
VQ_STRING(kI, "I");
VQ_STRING(kX, "X");
VQ_STRING(kC, "C");
VQ_STRING(kT, "T");
VQ_STRING(kB, "B");
VQ_STRING(kD, "D");
VQ_STRING(kDataPopup, "E");
VQ_STRING(kAlpha, "Alpha");
VQ_STRING(kBeta, "B&eta");
VQ_STRING(kGamma, "Gamma");
VQ_STRING(kDelta, "Delta");
VQ_STRING(kZero, "Zero");
VQ_STRING(kOne, "one");
VQ_STRING(kTwoLines, "two\rlines");
VQ_STRING(kEmpty, "");
VQ_STRING(kAB, "a\r\nb\n");
VQ_STRING(kGone, "gone");
VQ_STRING(kXY, "x\ny");
VQ_STRING(kRed, "Red");
VQ_STRING(kGreen, "Green");
VQ_STRING(kBlue, "Blue");
VQ_STRING(kLowerGamma, "gamma");
VQ_STRING(kRowTagProvider, "rowTAGprovider");
VQ_STRING(kProviderInterface, "listDataProvider");
VQ_STRING(kTupleInterface, "tupleInterface");
VQ_STRING(kGetCount, "listDataProvider.GetCount%i4%");
VQ_STRING(kGetRow, "listDataProvider.GetRow%o<tupleInterface>%i4");
VQ_STRING(kFieldCount, "tupleInterface.FieldCount%i4%");
VQ_STRING(kGetIndString, "tupleInterface.getIndString%s%i4");
VQ_STRING(kReceiverInterface, "dataNotificationReceiver");
VQ_STRING(kDataChanged, "dataNotificationReceiver.dataChanged%%");

extern void RuntimeComboBoxAddRow(struct Object* p, stringStorage* text);
extern void RuntimeComboBoxInsertRow(struct Object* p, int row, stringStorage* text);
extern void RuntimeComboBoxRemoveRow(struct Object* p, int row);
extern void RuntimeComboBoxEmpty(struct Object* p);
extern stringStorage* RuntimeComboBoxGetRow(struct Object* p, int row);
extern stringStorage* RuntimeComboBoxTextGetter(struct Object* p, int parameter);
extern int RuntimeComboBoxSelStartGetter(struct Object* p, int parameter);
extern int RuntimeComboBoxSelLengthGetter(struct Object* p, int parameter);
extern struct Object* getPopupRowTag(struct Object* p, int row);
extern void popupBindList(struct Object* p, struct Object* provider);
extern struct Object* popupGetBoundPart(struct Object* p, stringStorage* name);
extern int popupDataAvailable(struct Object* p);
extern stringStorage* popupRowTagGetString(struct Object* provider);
extern int popupRowTagDataAvailable(struct Object* provider);
extern void popupRowTagAddDNR(struct Object* provider, struct Object* receiver);
extern stringStorage* StringFromCString(const char* text);
extern stringStorage* VariantToString(struct Object* v);
extern int Guard(void* method, void* argument);

static struct Object* gWindow;
static struct Object* gCaught;
static struct Object* gRowTags;

/* Takes over the reference to e and releases the exception held before, so gCaught owns at most
   one at a time. */
void KeepCaught(struct Object* e) {
  RuntimeUnlockObject(gCaught);
  gCaught = e;
}

/* A string for printing (the empty string is nil), CR shown as "|", LF as "/". */
static char gShown[128];
/* The result lies in one shared buffer, so it must be printed before the next call, and two calls
   in one printf would show the same text. Copying stops at 120 characters, which leaves room for
   the final zero in the 128 bytes. For example, "a\r\nb\n" is shown as "a|/b/". */
static const char* Shown(stringStorage* s) {
  if (!s) return "";
  const char* text = VQ_TEXT(s);
  int n = 0;
  for (; text[n] && n < 120; ++n) gShown[n] = text[n] == '\r' ? '|' : text[n] == '\n' ? '/' : text[n];
  gShown[n] = 0;
  return gShown;
}

/* Prints the label, the control's name, its ListIndex and its text. The text is unlocked only
   after printing, since Shown reads straight from it. */
static void PrintText(struct Object* p, const char* label) {
  stringStorage* text = RuntimeComboBoxTextGetter(p, 0);
  printf("%s %s %d %s\n", label, NameOf(p), Get(p, "ListIndex"), Shown(text));
  fflush(0);
  RuntimeUnlockString(text);
}

/* Brackets around each row make an empty row visible as [], and the count in front shows whether a
   line end inside a row has split it. */
static void PrintRows(struct Object* p) {
  int count = Get(p, "ListCount");
  printf("%s rows %d:", NameOf(p), count);
  for (int i = 0; i < count; ++i) {
    stringStorage* row = RuntimeComboBoxGetRow(p, i);
    printf(" [%s]", Shown(row));
    RuntimeUnlockString(row);
  }
  printf(" index %d\n", Get(p, "ListIndex"));
  fflush(0);
}

static void OnChange(struct Object* p) { PrintText(p, "Change"); }
static void OnTextChanged(struct Object* p) { PrintText(p, "TextChanged"); }
/* The two numbers are the selection's start and length at the moment the focus arrives. */
static void OnGotFocus(struct Object* p) {
  printf("GotFocus %s %d %d\n", NameOf(p), RuntimeComboBoxSelStartGetter(p, 0), RuntimeComboBoxSelLengthGetter(p, 0));
  fflush(0);
}
/* A nil key prints as 0, and the unsigned cast keeps bytes above 127 from printing as negative
   numbers. The "!" key closes the window and is answered with 1; other keys get 0. */
static int OnKeyDown(struct Object* p, stringStorage* key) {
  int code = key ? (unsigned char)VQ_TEXT(key)[0] : 0;
  printf("KeyDown %s %d\n", NameOf(p), code);
  fflush(0);
  if (code != '!') return 0;
  CallMethod(gWindow, "Close");
  return 1;
}
/* The receiver passed in carries no data, so the tag is read through gRowTags, which must be set
   before this receiver is added. */
static void OnRowTagChanged(struct Object* receiver) {
  stringStorage* tag = popupRowTagGetString(gRowTags);
  printf("row tag told: %s\n", Shown(tag));
  fflush(0);
  RuntimeUnlockString(tag);
}

/* The provider: three rows; the first has one field, the others two. */
static struct Class* gTupleClass;
static int ProviderCount(struct Object* provider) { return 3; }
/* The row number is kept at offset 24 of the new tuple, and the two tuple methods work from it
   alone. gTupleClass must exist before a row is asked for. */
static struct Object* ProviderRow(struct Object* provider, int row) {
  struct Object* t = RuntimeNewObject(gTupleClass);
  FIELD(t, 24, int) = row;
  return t;
}
static int TupleFieldCount(struct Object* t) { return FIELD(t, 24, int) == 1 ? 1 : 2; }
/* Field 1 gives "n" and the row number, other fields "t" and the row number: row 2 yields "n2" and
   "t2". The number is a single digit, enough for the three rows. */
static stringStorage* TupleField(struct Object* t, int field) {
  char text[8] = {field == 1 ? 'n' : 't', (char)('0' + FIELD(t, 24, int)), 0};
  return StringFromCString(text);
}
/* Makes a class that implements one interface with two methods, stored in the order given. Each
   signature must stay paired with code of matching parameters, because the code pointers are
   untyped here. */
static struct Class* TwoMethodClass(stringStorage* interfaceName, stringStorage* first, void* firstCode,
                                    stringStorage* second, void* secondCode) {
  struct Class* c = RuntimeNewClass(0, 0, 1, 0, 0, 0);
  /* Leaves four bytes after offset 24 for the tuple's row number; the provider shares this size
     without using the field. */
  c->instanceSize = 28;
  struct Method* methods = RuntimeNewVtable(2);
  methods[0].code = firstCode;
  methods[0].signature = first;
  methods[1].code = secondCode;
  methods[1].signature = second;
  c->interfaces[0].interfaceClass = RuntimeLookupClass(interfaceName);
  c->interfaces[0].methodCount = 2;
  c->interfaces[0].methods = methods;
  c->interfaceCount = 1;
  return c;
}

/* AddRow is called three times on W, so row 5 is out of range. The 0 returned here tells a normal
   return from the 9000 that Caught looks for. */
static int RemoveFifth(struct Object* p) {
  RuntimeComboBoxRemoveRow(p, 5);
  return 0;
}
static int InsertSeventh(struct Object* p) {
  RuntimeComboBoxInsertRow(p, 7, VQ_STR(kZero));
  return 0;
}
/* Clearing gCaught at the end keeps one check's exception from being printed by the next check if
   that one raises nothing. */
static void Caught(const char* what, int result) {
  printf("%s: %s %s\n", what, result == 9000 ? "caught" : "returned",
         gCaught ? StringToCString(gCaught->cls->name) : "");
  fflush(0);
  RuntimeUnlockObject(gCaught);
  gCaught = 0;
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* popup = ControlSubclass(VQ_STR(kPopupMenu), VQ_STR(kPopupClass), 0);
  Handle(popup, "Change", OnChange);
  struct Class* combo = ControlSubclass(VQ_STR(kComboBox), VQ_STR(kComboClass), 0);
  Handle(combo, "Change", OnChange);
  Handle(combo, "GotFocus", OnGotFocus);
  Handle(combo, "TextChanged", OnTextChanged);
  Handle(combo, "KeyDown", OnKeyDown);
  struct Class* window = VQSubclass(RuntimeLookupClass(VQ_STR(kTestWindow)), VQ_STR(kWindowClass));
  RuntimeRegisterAppObject(0);
  printf("instance sizes %d %d\n", RuntimeLookupClass(VQ_STR(kPopupMenu))->instanceSize,
         RuntimeLookupClass(VQ_STR(kComboBox))->instanceSize);

  gWindow = NewTestWindow(window, VQ_STR(kTitle), 100, 100, 420, 300);
  struct Object* controls[16];
  int n = 0;
  struct Object* p = controls[n++] = NewControl(popup, VQ_STR(kP), 20, 20, 150, 28);
  RuntimeComboBoxAddRow(p, VQ_STR(kAlpha));
  RuntimeComboBoxAddRow(p, VQ_STR(kBeta));
  RuntimeComboBoxAddRow(p, VQ_STR(kGamma));
  struct Object* w = controls[n++] = NewControl(popup, VQ_STR(kW), 200, 20, 150, 28);
  RuntimeComboBoxAddRow(w, VQ_STR(kOne));
  RuntimeComboBoxAddRow(w, VQ_STR(kTwoLines));
  RuntimeComboBoxAddRow(w, VQ_STR(kEmpty));
  Set(w, "ListIndex", 2);
  RuntimeComboBoxEmpty(w);
  /* Shows what Empty leaves of the three rows and the stored ListIndex while the window has not
     been shown; the stored InitialValue is read directly at offset 148. */
  printf("W before the pane: ListIndex %d ListCount %d InitialValue %s\n", Get(w, "ListIndex"), Get(w, "ListCount"),
         Shown(FIELD(w, 148, stringStorage*)));
  struct Object* i = controls[n++] = NewControl(popup, VQ_STR(kI), 200, 60, 150, 28);
  SetText(i, "InitialValue", VQ_STR(kAB));
  struct Object* x = controls[n++] = NewControl(popup, VQ_STR(kX), 200, 220, 150, 28);
  RuntimeComboBoxAddRow(x, VQ_STR(kGone));
  /* Comes after AddRow on purpose: the assignment has to replace the row "gone", leaving "x" and
     "y". */
  SetText(x, "InitialValue", VQ_STR(kXY));
  struct Object* c = controls[n++] = NewControl(combo, VQ_STR(kC), 20, 100, 150, 28);
  RuntimeComboBoxAddRow(c, VQ_STR(kRed));
  RuntimeComboBoxAddRow(c, VQ_STR(kGreen));
  RuntimeComboBoxAddRow(c, VQ_STR(kBlue));
  /* -1 means no row is selected, so the combo box starts without a choice. */
  Set(c, "ListIndex", -1);
  /* Tab from C reaches T, the next in the window's order. */
  controls[n++] = NewControl(combo, VQ_STR(kT), 200, 100, 150, 28);
  struct Object* b = controls[n++] = NewControl(popup, VQ_STR(kB), 200, 140, 150, 28);
  struct Object* d = controls[n++] = NewControl(RuntimeLookupClass(VQ_STR(kTestDataControl)), VQ_STR(kD), 20, 250, 10, 10);
  /* The value is "gamma" while E's second row is "Gamma", so selecting index 1 depends on a match
     that ignores case. */
  SetText(d, "Value", VQ_STR(kLowerGamma));
  struct Object* e = controls[n++] = NewControl(popup, VQ_STR(kDataPopup), 200, 180, 150, 28);
  RuntimeComboBoxAddRow(e, VQ_STR(kAlpha));
  RuntimeComboBoxAddRow(e, VQ_STR(kGamma));
  /* The data source is given by name, so this text must equal the name of the data control made
     above, "D". */
  SetText(e, "DataSource", VQ_STR(kD));

  for (int k = 0; k < n; ++k) AddControl(gWindow, controls[k]);
  CallMethod(gWindow, "Show");
  DoEvents(20);
  Say("-- built");
  /* The data control is left out because it has no rows to list. */
  for (int k = 0; k < n; ++k)
    if (controls[k] != d) PrintRows(controls[k]);

  Say("-- the program's row changes");
  /* The four calls cancel out: Delta is added as row 3 and removed, then Zero is inserted as row 0
     and removed. P is back to its first three rows before row 0 is selected. */
  RuntimeComboBoxAddRow(p, VQ_STR(kDelta));
  RuntimeComboBoxRemoveRow(p, 3);
  RuntimeComboBoxInsertRow(p, 0, VQ_STR(kZero));
  RuntimeComboBoxRemoveRow(p, 0);
  Set(p, "ListIndex", 0);
  Caught("RemoveRow(5) of 3 rows", Guard(RemoveFifth, w));
  Caught("InsertRow(7)", Guard(InsertSeventh, w));
  /* The same call as before the window was shown, now on a control that is on screen; PrintRows
     below tells the result. */
  RuntimeComboBoxEmpty(w);
  PrintRows(p);
  PrintRows(w);

  Say("-- binding");
  /* Must come before popupBindList, since ProviderRow makes its tuples from this class. */
  gTupleClass = TwoMethodClass(VQ_STR(kTupleInterface), VQ_STR(kFieldCount), TupleFieldCount, VQ_STR(kGetIndString),
                               TupleField);
  struct Class* providerClass =
      TwoMethodClass(VQ_STR(kProviderInterface), VQ_STR(kGetCount), ProviderCount, VQ_STR(kGetRow), ProviderRow);
  struct Object* provider = RuntimeNewObject(providerClass);
  popupBindList(b, provider);
  RuntimeUnlockObject(provider);
  PrintRows(b);
  for (int r = 0; r < 3; ++r) {
    /* The popup counts rows from 0 and the provider from 1, so tag 1 belongs to provider row 2 and
       should read "t2". The first row has no second field, and a missing tag prints as empty text. */
    struct Object* tag = getPopupRowTag(b, r);
    stringStorage* text = tag ? VariantToString(tag) : 0;
    printf("B tag %d: %s\n", r, Shown(text));
    RuntimeUnlockString(text);
    RuntimeUnlockObject(tag);
  }
  /* This reference is kept past the popup's own, so that the provider can still be questioned at
     the end. */
  gRowTags = popupGetBoundPart(b, VQ_STR(kRowTagProvider));
  struct Object* receiver = RuntimeNewObject(ReceiverClass(VQ_STR(kReceiverInterface), VQ_STR(kDataChanged),
                                                           OnRowTagChanged));
  popupRowTagAddDNR(gRowTags, receiver);
  stringStorage* none = popupRowTagGetString(gRowTags);
  printf("row tag before a choice: [%s], available %d %d\n", Shown(none), popupDataAvailable(b),
         popupRowTagDataAvailable(gRowTags));
  /* Two different rows in turn, so the receiver has a change to report each time: "t3" for index
     2, then "t2" for index 1. */
  Set(b, "ListIndex", 2);
  Set(b, "ListIndex", 1);
  Say("shown");
  /* The user's actions are handled inside this call; the lines after it run once the event loop
     has ended. */
  RuntimeRun();
  Say("quit");
  /* The controls are released before the row tag is read again, because the last check is about a
     provider whose popup is gone. Moving this loop down would defeat it. */
  for (int k = 0; k < n; ++k) RuntimeUnlockObject(controls[k]);
  stringStorage* after = popupRowTagGetString(gRowTags);
  printf("row tag after its popup died: [%s], available %d\n", Shown(after), popupRowTagDataAvailable(gRowTags));
  RuntimeUnlockObject(gRowTags);
  RuntimeUnlockObject(receiver);
  RuntimeUnlockObject(gWindow);
  return RuntimeExit();
}
