/* The global functions of windows and controls under an X server: the open
   windows counted and indexed while one of them closes, controls found by name
   and as members of a control array with the references each function adds,
   a NotePlayer placed in a window like any control without a pane, and the
   System object's pointer after a user's moves and presses (xdotool). */
#include "../windows/windows_image.h"

extern int getWindowCount(void);
extern struct Object* getWindow(int index);
extern struct Object* RuntimeControlFetch(struct Object* window, stringStorage* name);
extern struct Object* RuntimeControlReference(struct Object* window, stringStorage* name);
extern struct Object* RuntimeControlArrayItemReference(struct Object* window, stringStorage* name, int index);
extern struct Object* getSystemObject(void);
extern int getMouseX(struct Object* system, int parameter);
extern int getMouseY(struct Object* system, int parameter);
extern int getMouseDown(struct Object* system, int parameter);
extern int systemPixel(struct Object* system, int x, int y);
/* The C library's shell call. PointerStep and Pointer name their object sys, because a local
   called system would hide this function. */
extern int system(const char* command);

VQ_STRING(kTestControl, "TestControl");
VQ_STRING(kTestWindow, "TestWindow");
VQ_STRING(kNotePlayer, "NotePlayer");
VQ_STRING(kGlobals, "GlobalsWindow");
VQ_STRING(kFirst, "First");
VQ_STRING(kSecond, "Second");
VQ_STRING(kThird, "Third");
VQ_STRING(kItem, "Item");
VQ_STRING(kSolo, "Solo");
VQ_STRING(kMissing, "Missing");
VQ_STRING(kNotes, "Notes");

/* Reads the title straight from offset 92 of the window, so it also works inside a Close handler.
   The text belongs to the window and lasts no longer than it does. */
static const char* TitleOf(struct Object* w) { return w ? VQ_TEXT(FIELD(w, 92, stringStorage*)) : "nil"; }

/* Every window getWindow answers, front to back, each released again. */
static void PrintWindows(const char* when) {
  printf("%s: WindowCount %d;", when, getWindowCount());
  /* Goes one past the last index: with three windows open, 0 to 2 name them and 3 has to be nil. */
  for (int i = 0; i <= 3; ++i) {
    struct Object* w = getWindow(i);
    printf(" Window(%d) %s", i, TitleOf(w));
    /* getWindow adds a reference to what it answers; kept, it would hold a closed window in
       memory. */
    if (w) RuntimeUnlockObject(w);
  }
  printf("\n");
  /* Flushes all output streams, so the lines so far are out even if a later step ends the program
     abruptly. */
  fflush(0);
}

/* Runs inside the Close call, so the list it prints shows whether a closing window is still
   counted, before the caller prints the state after it. */
static void OnWindowClose(struct Object* w) {
  printf("Close %s\n", TitleOf(w));
  PrintWindows("while it closes");
}

/* Answers a window the caller must release. The events are run here so that it is on screen before
   the next one is made. The left edges used, 40, 300 and 560, are 260 apart, more than either size
   given, which keeps the windows side by side. */
static struct Object* Shown(struct Class* cls, stringStorage* title, short left) {
  struct Object* w = NewTestWindow(cls, title, left, 100, 200, 150);
  CallMethod(w, "Show");
  DoEvents(20);
  return w;
}

/* Three controls share the name Item and differ by Index, which makes them a control array; Solo
   is a single control without an Index set. The window is asked for both kinds, and reference
   counts are read directly to see what each function adds. */
static void Controls(struct Class* probe, struct Object* w) {
  struct Object* items[3];
  for (int i = 0; i < 3; ++i) {
    items[i] = NewControl(probe, VQ_STR(kItem), 10, 10 + 30 * i, 60, 20);
    /* Set before AddControl, so the control already has its Index when the window takes it in. */
    Set(items[i], "Index", i);
    AddControl(w, items[i]);
  }
  struct Object* solo = NewControl(probe, VQ_STR(kSolo), 100, 10, 60, 20);
  AddControl(w, solo);
  PrintControlKeys("control map", w);

  /* Baseline for both counts below. The second is measured from here too, not from after the
     fetch: if Fetch adds 0 and Reference adds 1, the lines show 0 and 1. */
  int before = solo->refCount;
  struct Object* fetched = RuntimeControlFetch(w, VQ_STR(kSolo));
  printf("Fetch Solo: the control %d, references added %d\n", fetched == solo, solo->refCount - before);
  struct Object* referenced = RuntimeControlReference(w, VQ_STR(kSolo));
  printf("Reference Solo: the control %d, references added %d\n", referenced == solo, solo->refCount - before);
  /* Only the result of Reference is released; what Fetch answers is treated as borrowed. */
  RuntimeUnlockObject(referenced);
  printf("Fetch Missing: %s, Reference Missing: %s\n", RuntimeControlFetch(w, VQ_STR(kMissing)) ? "object" : "nil",
         RuntimeControlReference(w, VQ_STR(kMissing)) ? "object" : "nil");

  for (int i = 0; i <= 3; ++i) {
    /* items has three entries, so the last round, i = 3, must not read from it. That index has no
       member and should end at the nil test. */
    int held = i < 3 ? items[i]->refCount : 0;
    struct Object* member = RuntimeControlArrayItemReference(w, VQ_STR(kItem), i);
    if (!member) {
      printf("Item(%d): nil\n", i);
      continue;
    }
    printf("Item(%d): member %d with Index %d, references added %d\n", i, member == items[i], FIELD(member, 64, int),
           member->refCount - held);
    RuntimeUnlockObject(member);
  }
  /* Asks for an array member by the name of a control that is in no array; either answer is
     handled, and an object is released. */
  struct Object* byName = RuntimeControlArrayItemReference(w, VQ_STR(kSolo), 0);
  printf("Solo(0): %s\n", byName ? "object" : "nil");
  if (byName) RuntimeUnlockObject(byName);
  for (int i = 0; i < 3; ++i) RuntimeUnlockObject(items[i]);
  RuntimeUnlockObject(solo);
}

static void NotePlayer(struct Object* w) {
  struct Class* cls = RuntimeLookupClass(VQ_STR(kNotePlayer));
  /* The class may be absent from the runtime; the rest is then skipped, so nothing is made from a
     nil class. */
  if (!cls) {
    printf("NotePlayer: not registered\n");
    return;
  }
  struct Object* player = RuntimeNewObject(cls);
  /* Offset 60 is the control's name. It has to be there before AddControl, as the window is asked
     for the player by this name below. */
  stringSetter(player, 60, VQ_STR(kNotes));
  AddControl(w, player);
  /* The 19 is read back at the end. PlayNote is then called through a cast, which must state the
     true parameters, an object and two ints, because the compiler cannot check them. */
  Set(player, "Instrument", 19);
  ((void (*)(struct Object*, int, int))MethodCode(cls, "PlayNote"))(player, 60, 100);
  struct Object* found = RuntimeControlFetch(w, VQ_STR(kNotes));
  printf("NotePlayer: in the window %d, pane %s, Instrument %d\n", found == player,
         FIELD(player, 56, void*) ? "made" : "none", Get(player, "Instrument"));
  RuntimeUnlockObject(player);
}

/* Lets a real pointer action reach the program: the shell command ends first, then events are run,
   and only then is the pointer read. The status is printed so that a missing or failing xdotool is
   not mistaken for a wrong position. */
static void PointerStep(struct Object* sys, const char* command) {
  int status = system(command);
  DoEvents(5);
  printf("%s (status %d): MouseX %d, MouseY %d, MouseDown %d\n", command, status, getMouseX(sys, 0), getMouseY(sys, 0),
         getMouseDown(sys, 0));
}

/* Below the windows, so that the presses reach none of them. */
static void Pointer(void) {
  struct Object* sys = getSystemObject();
  PointerStep(sys, "xdotool mousemove --sync 123 600");
  PointerStep(sys, "xdotool mousedown 1");
  /* Moves and releases in one command, so no reading is taken between them: the step ends with the
     pointer at 130, 610 and the button up. */
  PointerStep(sys, "xdotool mousemove --sync 130 610 mouseup 1");
  /* One point left of the screen and one far below it, to show what is answered where there is no
     pixel. */
  printf("Pixel outside the screen: %d %d\n", systemPixel(sys, -1, 5), systemPixel(sys, 5, 100000));
  RuntimeUnlockObject(sys);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  RuntimeRegisterAppObject(0);
  struct Class* probe = RuntimeLookupClass(VQ_STR(kTestControl));
  /* A subclass of its own carries the Close handler, which therefore has to be attached before the
     first window is made. */
  struct Class* cls = VQSubclass(RuntimeLookupClass(VQ_STR(kTestWindow)), VQ_STR(kGlobals));
  Handle(cls, "Close", OnWindowClose);

  PrintWindows("no window");
  struct Object* first = Shown(cls, VQ_STR(kFirst), 40);
  struct Object* second = Shown(cls, VQ_STR(kSecond), 300);
  struct Object* third = Shown(cls, VQ_STR(kThird), 560);
  PrintWindows("three open");
  /* Closes the middle one of the three, so the remaining windows have to move together in the
     index without leaving a gap. */
  CallMethod(second, "Close");
  PrintWindows("after the close");

  Controls(probe, first);
  NotePlayer(first);
  Pointer();

  CallMethod(third, "Close");
  CallMethod(first, "Close");
  PrintWindows("all closed");
  /* These references were held through the closes, so the handler and the lists never met a freed
     window. */
  RuntimeUnlockObject(first);
  RuntimeUnlockObject(second);
  RuntimeUnlockObject(third);
  return 0;
}
