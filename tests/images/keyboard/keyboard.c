/* The Keyboard module and the cursor functions as compiled code calls them,
   bound by name. At Open: key names, the menu shortcut properties, two Keyboard
   objects, AsyncKeyDown(-1) raising OutOfBoundsException (caught by Guard), the
   global cursor functions and the shared Cursors module. Then a window takes the
   keyboard while a driver holds keys with xdotool: every 20 ms a Timer reads the
   Async properties through the class's property table and prints the held ones
   when they change; holding Q quits. */
#include "vqruntime.h"

/* Prints how the Keyboard and Cursors objects behave, then reports held modifier keys until Q is
   held. ImageMain installs OnOpen on an Application subclass and enters RuntimeRun. OnOpen runs
   the one-time checks, shows a window and starts a timer whose handler is OnTick. Each tick builds
   a line with Held and compares it with gLast, so only changes are printed. gKeyboard must be set
   before the checks and the timer use it; it and gTimer are released after the run ends. */
extern int printf(const char* format, ...);
extern int fflush(void* stream);
extern int strcmp(const char* a, const char* b);
extern int strncmp(const char* a, const char* b, unsigned long n);
extern unsigned long strlen(const char* s);
extern void* gtk_window_new(int type);
extern void gtk_window_set_title(void* window, const char* title);
extern void gtk_widget_set_size_request(void* widget, int width, int height);
extern void gtk_widget_show(void* widget);

extern struct Object* getKeyboardObject(void);
extern int keyboardAsyncKeyDown(struct Object* keyboard, int code);
extern stringStorage* keyboardKeyName(struct Object* keyboard, int code);
extern struct Object* getArrowCursor(void);
extern struct Object* getWatchCursor(void);
extern struct Object* getIBeamCursor(void);
extern struct Object* GetCursorsClass(void);
extern void AppAutoCloseSetter(struct Object* app, int parameter, int value);
extern void timerModeSetter(struct Object* timer, int parameter, int value);
extern void timerPeriodSetter(struct Object* timer, int parameter, int value);
extern void VQ_ApplicationQuit(struct Object* app);
extern int Guard(void* method, void* argument);

VQ_STRING(kApplication, "Application");
VQ_STRING(kKeyboardApp, "KeyboardApp");
VQ_STRING(kTimer, "Timer");
VQ_STRING(kTicker, "Ticker");

/* Describes an entry of a class's property table. The parameter is handed to the getter after the
   object, so one getter can serve several properties. */
struct Property {
  stringStorage* name;
  int parameter;
  void* getter;
  void* setter;
};

static struct Object* gApp;
static struct Object* gTimer;
static struct Object* gKeyboard;
/* Holds a reference to the latest caught exception, or 0. Whoever releases it must also clear it,
   or KeepCaught would release the same object again. */
static struct Object* gCaught;
/* Starts empty, so the first line, which begins with "held:", always differs and is printed. */
static char gLast[256];

void KeepCaught(struct Object* e) {
  RuntimeUnlockObject(gCaught);
  gCaught = e;
}

/* The property's table entry, found by name as the key "name%type%" starts. */
static struct Property* Find(struct Object* o, const char* name) {
  /* Searches only the table of the object's own class. */
  struct Property* properties = o->cls->properties;
  unsigned long n = strlen(name);
  for (int i = 0; i < o->cls->propertyCount; ++i) {
    const char* key = VQ_TEXT(properties[i].name);
    /* The % test demands a whole name: "OSKey" must be followed directly by its type, so a longer
       name with the same start is passed over. Equal first n characters also mean that key[n] lies
       within the key or on its ending zero. */
    if (strncmp(key, name, n) == 0 && key[n] == '%') return &properties[i];
  }
  printf("no property %s\n", name);
  return 0;
}

/* Gives -1 for a property that is not found, which differs from the 1 that Held looks for. */
static int Read(struct Object* o, const char* name) {
  struct Property* p = Find(o, name);
  return p ? ((int (*)(struct Object*, int))p->getter)(o, p->parameter) : -1;
}

/* The caller releases the object that the getter returns. */
static struct Object* ReadObject(struct Object* o, const char* name) {
  struct Property* p = Find(o, name);
  return p ? ((struct Object * (*)(struct Object*, int)) p->getter)(o, p->parameter) : 0;
}

static void KeyName(int code) {
  stringStorage* name = keyboardKeyName(gKeyboard, code);
  printf("KeyName(&H%X) = %s\n", code, StringToCString(name));
  RuntimeUnlockString(name);
}

/* Guard passes a single pointer, so the code -1 is fixed here and the keyboard travels as the
   argument. */
static int AsyncKeyDownMinusOne(void* keyboard) { return keyboardAsyncKeyDown(keyboard, -1); }

static void Alike(struct Object* keyboard, const char* label) {
  printf("%s: MenuShortcutKey = ControlKey %s, AlternateMenuShortcutKey = ShiftKey %s, CommandKey %d, OSKey %d\n",
         label, Read(keyboard, "MenuShortcutKey") == Read(keyboard, "ControlKey") ? "yes" : "no",
         Read(keyboard, "AlternateMenuShortcutKey") == Read(keyboard, "ShiftKey") ? "yes" : "no",
         Read(keyboard, "CommandKey"), Read(keyboard, "OSKey"));
}

static void KeyboardAtOpen(void) {
  KeyName(0x24);
  KeyName(0x34);
  KeyName(0x4C);
  KeyName(0x51);
  KeyName(0);
  struct Object* other = getKeyboardObject();
  /* Both objects are still held at this point, so different addresses mean two objects, not one
     address used again. */
  printf("two Keyboard objects: %s, both %s\n", other != gKeyboard ? "distinct" : "the same",
         StringToCString(other->cls->name));
  Alike(gKeyboard, "first");
  Alike(other, "second");
  RuntimeUnlockObject(other);
  /* 9000 is the result that counts as caught. The exception's class is read from gCaught, which is
     then released and cleared. */
  int result = Guard(AsyncKeyDownMinusOne, gKeyboard);
  printf("AsyncKeyDown(-1): %s %s\n", result == 9000 ? "caught" : "returned",
         gCaught ? StringToCString(gCaught->cls->name) : "");
  RuntimeUnlockObject(gCaught);
  gCaught = 0;
}

/* Reads a pointer 28 bytes into the object, so it depends on the runtime's 32-bit object layout
   and must change with it. */
static void* NativeOf(struct Object* cursor) { return *(void**)((char*)cursor + 28); }
/* The cursor pointer is the first field of the native block; a missing block gives 0 instead of
   being read. */
static void* GdkCursorOf(struct Object* cursor) { return NativeOf(cursor) ? *(void**)NativeOf(cursor) : 0; }

static void CursorsAtOpen(void) {
  struct Object* (*functions[3])(void);
  functions[0] = getArrowCursor, functions[1] = getWatchCursor, functions[2] = getIBeamCursor;
  for (int i = 0; i < 3; ++i) {
    /* a and b are held together until after the comparison, so a fresh object cannot reuse the
       address of a released one. */
    struct Object* a = functions[i]();
    struct Object* b = functions[i]();
    printf("cursor function %d: %s, %s, two objects %s, GDK cursor %s\n", i, StringToCString(a->cls->name),
           NativeOf(a) ? "native" : "no native", a != b ? "distinct" : "the same", GdkCursorOf(a) ? "yes" : "no");
    RuntimeUnlockObject(a);
    RuntimeUnlockObject(b);
  }
  struct Object* cursors = GetCursorsClass();
  struct Object* again = GetCursorsClass();
  printf("Cursors: %s, the same instance %s, %d properties, %d methods\n", StringToCString(cursors->cls->name),
         cursors == again ? "yes" : "no", cursors->cls->propertyCount, cursors->cls->namedMethodCount);
  /* Each GetCursorsClass call leaves a reference to release, even when both return the same
     instance. cursors keeps its own until the end, since the method loop still needs it. */
  RuntimeUnlockObject(again);
  struct Object* wait = ReadObject(cursors, "Wait");
  struct Object* waitAgain = ReadObject(cursors, "Wait");
  struct Object* pointer = ReadObject(cursors, "StandardPointer");
  struct Object* finger = ReadObject(cursors, "FingerPointer");
  printf("Cursors.Wait twice the same: %s; StandardPointer GDK cursor %s; FingerPointer GDK cursor %s\n",
         wait == waitAgain ? "yes" : "no", GdkCursorOf(pointer) ? "yes" : "no", GdkCursorOf(finger) ? "yes" : "no");
  RuntimeUnlockObject(wait);
  RuntimeUnlockObject(waitAgain);
  RuntimeUnlockObject(pointer);
  RuntimeUnlockObject(finger);
  /* Every named method is called with the object alone, so this loop only suits methods that take
     no further arguments. */
  for (int i = 0; i < cursors->cls->namedMethodCount; ++i) {
    printf("  method %s\n", VQ_TEXT(cursors->cls->namedMethods[i].signature));
    ((void (*)(struct Object*))cursors->cls->namedMethods[i].code)(cursors);
  }
  RuntimeUnlockObject(cursors);
}

/* Images relocate only code, so the names come from code rather than a table in data. */
static const char* AsyncName(int i) {
  /* The default serves index 7, the last that Held asks for. A new name needs its own case and a
     higher limit in Held, and must begin with "Async", because Held skips five characters. */
  switch (i) {
    case 0: return "AsyncShiftKey";
    case 1: return "AsyncCommandKey";
    case 2: return "AsyncOSKey";
    case 3: return "AsyncControlKey";
    case 4: return "AsyncOptionKey";
    case 5: return "AsyncAltKey";
    case 6: return "AsyncMenuShortcutKey";
    default: return "AsyncAlternateMenuShortcutKey";
  }
}

/* The held Async properties without their "Async", as one line. */
static void Held(char* line) {
  /* The caller's buffer must hold the longest line: 5 for the prefix, 8 spaces, 87 letters of
     names and the zero make 101 bytes, within the 256 that OnTick gives. */
  char* end = line;
  const char* prefix = "held:";
  while (*prefix) *end++ = *prefix++;
  int any = 0;
  for (int i = 0; i < 8; ++i) {
    /* Only 1 counts as held; 0 and the -1 of a missing property are both skipped. */
    if (Read(gKeyboard, AsyncName(i)) != 1) continue;
    any = 1;
    *end++ = ' ';
    for (const char* n = AsyncName(i) + 5; *n; ++n) *end++ = *n;
  }
  const char* none = " none";
  if (!any)
    while (*none) *end++ = *none++;
  *end = 0;
}

static void OnTick(struct Object* timer) {
  /* Q is tested before the line is built, so the tick that quits prints no held keys. */
  if (keyboardAsyncKeyDown(gKeyboard, 12)) {
    printf("Q held: quitting\n");
    /* Output to a pipe or file is buffered, so without the flush a driver waiting for this line
       would not see it in time. */
    fflush(0);
    /* The timer is switched off before quitting is asked for, so that it starts no further ticks
       during the shutdown. */
    timerModeSetter(gTimer, 0, 0);
    VQ_ApplicationQuit(gApp);
    return;
  }
  char line[256];
  Held(line);
  /* A key held for one second spans about 50 ticks but prints a single line. */
  if (strcmp(line, gLast) == 0) return;
  /* The copy happens in the loop condition, which also stores the ending zero before it stops. */
  for (int i = 0; (gLast[i] = line[i]) != 0; ++i) {
  }
  printf("%s\n", line);
  fflush(0);
}

static void OnOpen(struct Object* app) {
  gApp = app;
  gKeyboard = getKeyboardObject();
  KeyboardAtOpen();
  CursorsAtOpen();
  fflush(0);
  void* window = gtk_window_new(0);
  gtk_window_set_title(window, "keyboard");
  gtk_widget_set_size_request(window, 160, 120);
  gtk_widget_show(window);
  /* The handler goes into a subclass, so the Timer class itself keeps its own event table entry.
     It is set before the timer object is made. */
  struct Class* ticker = VQSubclass(RuntimeLookupClass(VQ_STR(kTimer)), VQ_STR(kTicker));
  ticker->events[0].vector = OnTick;
  gTimer = RuntimeNewObject(ticker);
  AppAutoCloseSetter(app, 0, 0);
  /* The period is set before the mode that starts the timer, so the first wait is already 20 ms. */
  timerPeriodSetter(gTimer, 0, 20);
  timerModeSetter(gTimer, 0, 2);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* mine = VQSubclass(RuntimeLookupClass(VQ_STR(kApplication)), VQ_STR(kKeyboardApp));
  /* OnOpen must be in place before the run starts, since everything after start-up is reached
     through it. */
  mine->events[0].vector = OnOpen;
  struct Object* app = RuntimeNewObject(mine);
  RuntimeRegisterAppObject(app);
  /* The creating reference ends here; gApp is later filled from OnOpen's argument without a lock
     of its own, so it is not released below. */
  RuntimeUnlockObject(app);
  RuntimeRun();
  RuntimeUnlockObject(gTimer);
  RuntimeUnlockObject(gKeyboard);
  return RuntimeExit();
}
