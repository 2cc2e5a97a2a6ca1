/* Faults found in windows, menus and dialogs, each driven from compiled code
   under a window manager (drive_window_mends.sh presses Space in the dialog):
   a window whose EnableMenuItems closes it while it shows, menu items put into
   their own subtree, a menu title hidden and shown in two windows' bars, a
   message box whose second button is the default answered with Space, and a
   Double property set from a mass-property block. */
#include "windows_image.h"

extern void RuntimeMenuItemTextSetter(struct Object* item, int parameter, stringStorage* value);
extern void RuntimeMenuItemNameSetter(struct Object* item, int parameter, stringStorage* value);
extern void RuntimeMenuItemVisibleSetter(struct Object* item, int parameter, int value);
extern void RuntimeMenuItemAppend(struct Object* item, struct Object* child);
extern void RuntimeMenuItemInsert(struct Object* item, int index, struct Object* child);
extern int RuntimeMenuItemCount(struct Object* item);
extern struct Object* RuntimeMenuItemItem(struct Object* item, int index);
extern int VB_RuntimeMsgBox(stringStorage* text, int buttons, stringStorage* title);
extern void RuntimeMassPropertySetter(struct Object* o, stringStorage* block);
extern double doubleGetter(struct Object* o, int offset);
/* Refuse reads 9000 from this as "the method raised an exception"; other results count as a normal
   return. */
extern int Guard(void* method, void* argument);

/* GTK, to read which titles the windows' bars show. */
typedef struct GList GList;
/* GTK makes a new list for this call and for gtk_container_get_children, so the caller frees the
   list cells; the widgets in them are borrowed. */
extern GList* gtk_window_list_toplevels(void);
extern GList* gtk_container_get_children(void* container);
extern const char* gtk_window_get_title(void* window);
extern int gtk_widget_get_visible(void* widget);
extern unsigned long gtk_container_get_type(void);
extern unsigned long gtk_menu_bar_get_type(void);
extern int g_type_check_instance_is_a(void* instance, unsigned long type);
extern unsigned g_list_length(GList* list);
extern void* g_list_nth_data(GList* list, unsigned n);
extern void g_list_free(GList* list);

VQ_STRING(kTestWindow, "TestWindow");
VQ_STRING(kClosing, "ClosingWindow");
VQ_STRING(kMenuItem, "MenuItem");
VQ_STRING(kMenuBar, "MenuBar");
VQ_STRING(kFile, "File");
VQ_STRING(kOpen, "Open");
VQ_STRING(kA, "A");
VQ_STRING(kB, "B");
VQ_STRING(kC, "C");
VQ_STRING(kClosingTitle, "Closing as it shows");
VQ_STRING(kBarOne, "Bar one");
VQ_STRING(kBarTwo, "Bar two");
VQ_STRING(kQuestion, "Save the changes?");
VQ_STRING(kDialogTitle, "Mends dialog");
VQ_STRING(kHolder, "DoubleHolder");
VQ_STRING(kValueKey, "Value%f8%");
/* Index 0, then 2.5 as a big-endian single. */
VQ_STRING(kBlock, "\0\0\x40\x20\0\0");

/* Holds one reference to the exception caught last, or 0 when there is none. */
static struct Object* gCaught;
static int gEnablings;

/* Takes over the caller's reference to e: it is stored without a lock, after the one kept before
   is released. */
void KeepCaught(struct Object* e) {
  RuntimeUnlockObject(gCaught);
  gCaught = e;
}

/* The caller owns the reference returned. The text serves as both Text and Name. */
static struct Object* NewItem(stringStorage* text) {
  struct Object* item = RuntimeNewObject(RuntimeLookupClass(VQ_STR(kMenuItem)));
  RuntimeMenuItemTextSetter(item, 0, text);
  RuntimeMenuItemNameSetter(item, 0, text);
  return item;
}

/* Builds bar > File > Open. The creating references are dropped once each item is in its parent,
   so the tree alone keeps File and Open, and the caller owns only the bar. */
static struct Object* NewBar(void) {
  struct Object* bar = RuntimeNewObject(RuntimeLookupClass(VQ_STR(kMenuBar)));
  struct Object* file = NewItem(VQ_STR(kFile));
  struct Object* open = NewItem(VQ_STR(kOpen));
  RuntimeMenuItemAppend(file, open);
  RuntimeMenuItemAppend(bar, file);
  RuntimeUnlockObject(open);
  RuntimeUnlockObject(file);
  return bar;
}

/* The window's field gets a reference of its own, so callers still release theirs. The old value
   of the field is overwritten without a release, so this is for a window that has no bar yet; both
   tests call it before Show. */
static void WithBar(struct Object* w, struct Object* bar) {
  FIELD(w, 148, struct Object*) = bar;
  RuntimeLockObject(bar);
}

/* -- a window closed by its own EnableMenuItems while it shows */
static void CloseWhileEnabling(struct Object* w) {
  ++gEnablings;
  CallMethod(w, "Close");
}

static void ClosedWhileShowing(void) {
  Say("-- EnableMenuItems closes the window as it shows");
  struct Class* cls = VQSubclass(RuntimeLookupClass(VQ_STR(kTestWindow)), VQ_STR(kClosing));
  Handle(cls, "EnableMenuItems", CloseWhileEnabling);
  struct Object* bar = NewBar();
  struct Object* w = NewTestWindow(cls, VQ_STR(kClosingTitle), 100, 100, 240, 160);
  WithBar(w, bar);
  CallMethod(w, "Show");
  /* Waits at most 300 turns of 10 ms, about 3 seconds, and stops as soon as the window is closed.
     The reference held in w keeps the object valid for IsOpen after the close. */
  for (int i = 0; i < 300 && CallMethod(w, "IsOpen"); ++i) DoEvents(1);
  printf("EnableMenuItems ran: %d, window open: %d\n", gEnablings > 0, CallMethod(w, "IsOpen"));
  RuntimeUnlockObject(w);
  RuntimeUnlockObject(bar);
}

/* -- menu items put into their own subtree */
static struct Object* gA;
static struct Object* gB;
/* The 0 is reached only when the append comes back normally, which keeps it apart from the 9000 of
   a caught exception. */
static int AppendItself(struct Object* m) {
  RuntimeMenuItemAppend(m, m);
  return 0;
}
static int InsertItself(struct Object* m) {
  RuntimeMenuItemInsert(m, 0, m);
  return 0;
}
/* Guard passes gA, but the pair comes from the globals: B is already a child of A, so this would
   close a loop of two items. */
static int AppendParentIntoChild(struct Object* unused) {
  RuntimeMenuItemAppend(gB, gA);
  return 0;
}

/* Tries one insertion under Guard, then prints child counts and reference counts, so that a
   refusal that still changed the tree or leaked a lock shows up. With B in A, a clean refusal
   leaves A with 1 child and B with 0, and the same references on each line. */
static void Refuse(const char* what, int (*put)(struct Object*)) {
  int result = Guard(put, gA);
  printf("%s: %s %s; A has %d, B has %d children; references A %d, B %d\n", what,
         result == 9000 ? "caught" : "returned", gCaught ? ClassOf(gCaught) : "nothing", RuntimeMenuItemCount(gA),
         RuntimeMenuItemCount(gB), gA->refCount, gB->refCount);
  RuntimeUnlockObject(gCaught);
  /* Cleared so that the next attempt prints "nothing" if it raises no exception, and not this
     one's class. */
  gCaught = 0;
}

static void Cycles(void) {
  Say("-- menu items put into their own subtree");
  gA = NewItem(VQ_STR(kA));
  gB = NewItem(VQ_STR(kB));
  RuntimeMenuItemAppend(gA, gB);
  Refuse("m.Append(m)", AppendItself);
  Refuse("m.Insert(0, m)", InsertItself);
  Refuse("a.Append(b) then b.Append(a)", AppendParentIntoChild);
  struct Object* c = NewItem(VQ_STR(kC));
  /* B goes from 0 children to 1, which shows that the check refuses only items that would form a
     cycle. */
  RuntimeMenuItemAppend(gB, c);
  printf("an unrelated item still goes in: B has %d children\n", RuntimeMenuItemCount(gB));
  RuntimeUnlockObject(c);
  RuntimeUnlockObject(gB);
  RuntimeUnlockObject(gA);
}

/* -- a title hidden and shown in two windows' bars */
static void* FindMenuBar(void* widget) {
  /* Tested before the container check because a GtkMenuBar is a container too; otherwise the
     search would go down into its titles and miss the bar itself. */
  if (g_type_check_instance_is_a(widget, gtk_menu_bar_get_type())) return widget;
  if (!g_type_check_instance_is_a(widget, gtk_container_get_type())) return 0;
  GList* children = gtk_container_get_children(widget);
  void* found = 0;
  for (unsigned i = 0; i < g_list_length(children) && !found; ++i) found = FindMenuBar(g_list_nth_data(children, i));
  g_list_free(children);
  return found;
}

/* Whether the bar of the top-level window with the title shows its first title. */
static int TitleShown(stringStorage* windowTitle) {
  GList* windows = gtk_window_list_toplevels();
  /* Stays -1 when no window, bar or title is found, so that a missing bar is not mistaken for a
     hidden title (0). */
  int shown = -1;
  for (unsigned i = 0; i < g_list_length(windows); ++i) {
    void* window = g_list_nth_data(windows, i);
    const char* title = gtk_window_get_title(window);
    /* The length plus one takes in the terminating zero, so the match is exact: "Bar one" compares
       8 bytes, and a longer title starting with it is passed over. */
    if (!title || strncmp(title, VQ_TEXT(windowTitle), strlen(VQ_TEXT(windowTitle)) + 1) != 0) continue;
    void* bar = FindMenuBar(window);
    GList* titles = bar ? gtk_container_get_children(bar) : 0;
    /* Reads the title widget's own visible flag, which does not depend on its window being on
       screen. */
    if (titles && g_list_length(titles) > 0) shown = gtk_widget_get_visible(g_list_nth_data(titles, 0)) != 0;
    g_list_free(titles);
  }
  g_list_free(windows);
  return shown;
}

static void ShowTitles(const char* when) {
  printf("%s: shown in bar one %d, in bar two %d\n", when, TitleShown(VQ_STR(kBarOne)), TitleShown(VQ_STR(kBarTwo)));
}

/* Both windows share one bar object, so a single change of File's Visible has to reach a separate
   GTK widget in each window. */
static void TitleInTwoBars(void) {
  Say("-- a title hidden and shown in two windows' bars");
  struct Class* cls = RuntimeLookupClass(VQ_STR(kTestWindow));
  struct Object* bar = NewBar();
  struct Object* one = NewTestWindow(cls, VQ_STR(kBarOne), 100, 100, 240, 160);
  struct Object* two = NewTestWindow(cls, VQ_STR(kBarTwo), 400, 100, 240, 160);
  WithBar(one, bar);
  WithBar(two, bar);
  CallMethod(one, "Show");
  CallMethod(two, "Show");
  DoEvents(20);
  /* This reference is released below, before the windows close. */
  struct Object* file = RuntimeMenuItemItem(bar, 0);
  ShowTitles("at first");
  RuntimeMenuItemVisibleSetter(file, 0, 0);
  /* Lets the loop run before the widgets are read, in case the change reaches them through events. */
  DoEvents(5);
  ShowTitles("Visible False");
  RuntimeMenuItemVisibleSetter(file, 0, 1);
  DoEvents(5);
  ShowTitles("Visible True");
  RuntimeUnlockObject(file);
  CallMethod(one, "Close");
  CallMethod(two, "Close");
  RuntimeUnlockObject(one);
  RuntimeUnlockObject(two);
  RuntimeUnlockObject(bar);
}

/* -- Yes, No and Cancel with No the default: Space presses the focused button */
static void DefaultButtonHasTheFocus(void) {
  Say("-- message box 0x123 answered with Space");
  Say("asking");
  /* 0x123 is 0x100 (second button is the default) + 0x20 (question icon) + 3 (Yes, No, Cancel).
     Space on the focused No should give 7, the usual MsgBox value for No. */
  int answer = VB_RuntimeMsgBox(VQ_STR(kQuestion), 0x123, VQ_STR(kDialogTitle));
  printf("MsgBox answered %d\n", answer);
}

/* -- a Double property from a mass-property block */
static void MassPropertyDouble(void) {
  Say("-- a Double property set from a mass-property block");
  struct Class* cls = RuntimeNewClass(0, 0, 0, 0, 0, 1);
  cls->name = VQ_STR(kHolder);
  /* The Double lies at offset 24 and takes 8 bytes, so it ends exactly at 32. */
  cls->instanceSize = 32;
  struct Property* table = (struct Property*)cls->properties;
  table[0].name = VQ_STR(kValueKey);
  /* The parameter is the field's byte offset, the same 24 that doubleGetter is given below. */
  table[0].parameter = 24;
  /* The 1 in getter and setter is a marker and not an address, so Get and Set, which call these
     pointers, must not be used on this property. */
  table[0].getter = (void*)1;
  table[0].setter = (void*)1;
  struct Object* o = RuntimeNewObject(cls);
  /* The block's single has to be byte-swapped and widened to 8 bytes: 0x40200000 is 1.25 * 2, so
     the line below should print 2.5. */
  RuntimeMassPropertySetter(o, VQ_STR(kBlock));
  printf("Value reads %g\n", doubleGetter(o, 24));
  RuntimeUnlockObject(o);
}


/* The tests turn the loop themselves through DoEvents or the message box, so there is no
   RuntimeRun. Both init calls come first because the tests look classes up by name. */
VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  ClosedWhileShowing();
  Cycles();
  TitleInTwoBars();
  DefaultButtonHasTheFocus();
  MassPropertyDouble();
  Say("done");
  return 0;
}
