/* The demo application: starts as every compiled application does and shows
   what the host offers so far: strings, resources, classes and objects, arrays,
   dictionaries and dates, a text file, a picture drawn through its Graphics,
   the application's events, exceptions raised by the
   runtime and caught in compiled code, a designed window with two canvases
   that opens and closes, and a Timer firing in the main loop until it quits. */
#include "vqruntime.h"


extern int printf(const char* format, ...);
extern int fflush(void* stream);
extern void AppAutoCloseSetter(struct Object* app, int parameter, int value);
extern void timerModeSetter(struct Object* timer, int parameter, int value);
extern void timerPeriodSetter(struct Object* timer, int parameter, int value);
extern void VQ_ApplicationQuit(struct Object* app);
extern struct Object* getTemporaryFolderItem(void);
extern struct Object* FolderItemCreateTextFile(struct Object* item);
extern struct Object* FolderItemOpenTextFile(struct Object* item);
extern void TextOutputStreamWriteLine(struct Object* stream, stringStorage* line);
extern void TextOutputStreamClose(struct Object* stream);
extern stringStorage* TextInputStreamReadLine(struct Object* stream, struct Object* encoding);
extern void TextInputStreamClose(struct Object* stream);
extern struct Object* newPicture(int width, int height, int depth);
extern struct Object* pictureGraphicsGetter(struct Object* picture, int parameter);
extern void graphicsForeColorSetter(struct Object* g, int parameter, unsigned colour);
extern void RuntimeGraphicsFillOval(struct Object* g, int x, int y, int width, int height);
extern void RuntimeGraphicsDrawPicture(struct Object* g, struct Object* picture, int x, int y, int w1, int h1,
                                       int sx, int sy, int w2, int h2);
extern unsigned graphicsPixelGetter(struct Object* g, int x, int y);
extern void stringSetter(struct Object* o, int offset, stringStorage* value);
extern void ctlPosSetter(struct Object* control, int selector, int value);
extern void WindowAddControl(struct Object* w, stringStorage* name, struct Object* o);
extern void WindowDefaultConstructor(struct Object* w);
extern void RuntimeCloseWindow(struct Object* w);
extern int windowControlCountGetter(struct Object* w, int parameter);
extern void windowTitleSetter(struct Object* w, int parameter, stringStorage* title);
extern void windowPosSetter(struct Object* w, int selector, int value);
extern void WindowMenuBarSetter(struct Object* w, int parameter, struct Object* menuBar);
extern void RuntimeMenuItemTextSetter(struct Object* item, int parameter, stringStorage* text);
extern void RuntimeMenuItemNameSetter(struct Object* item, int parameter, stringStorage* name);
extern void RuntimeMenuItemCommandKeySetter(struct Object* item, int parameter, stringStorage* key);
extern stringStorage* RuntimeMenuItemCommandKeyGetter(struct Object* item, int parameter);
extern void RuntimeMenuItemAppend(struct Object* item, struct Object* child);
extern struct Object* RuntimeMenuReference(stringStorage* name);

/* Arrays as compiled code sees them: the record's second word is the table of
   operations; only the slots the demo calls are named. */
struct Array;
struct ArrayOps {
  void* slots[7];
  void (*sort)(struct Array* a);
};
struct Array {
  int refCount;
  struct ArrayOps* ops;
};
extern struct Array* StringSplit(stringStorage* source, stringStorage* separator);
extern stringStorage* StringJoin(struct Array* array, stringStorage* separator);
extern int RuntimeUBound(struct Array* a);
extern void RuntimeUnlockArray(struct Array* a);
extern stringStorage* StringUCase(stringStorage* s);
extern stringStorage* StringNthField(stringStorage* source, stringStorage* separator, int n);
extern int StringLen(stringStorage* s);

typedef struct Object Variant;
extern Variant* StringToVariant(stringStorage* value);
extern Variant* Int32ToVariant(int value);
extern stringStorage* VariantToString(Variant* v);
extern void dictionaryValueSetter(struct Object* d, Variant* key, Variant* value);
extern Variant* dictionaryValueGetter(struct Object* d, Variant* key);
extern int dictionaryCount(struct Object* d);

extern void dateSQLDateTimeSetter(struct Object* date, int parameter, stringStorage* text);
extern stringStorage* dateSQLDateTimeGetter(struct Object* date, int parameter);
extern int dateFieldGetter(struct Object* date, int field);
extern void dateFieldSetter(struct Object* date, int field, int value);

/* From demo.S: casts the object to the class and answers the name of the class
   of the exception it caught, or nil when the cast succeeded. */
extern stringStorage* TryCast(struct Object* o, struct Class* cls);

VQ_STRING(kHello, "Hello from an application image, ");
VQ_STRING(kFirstLine, "first line");
VQ_STRING(kSecondLine, "second line");
VQ_STRING(kHost, "bound to its host by name.");
VQ_STRING(kApplication, "Application");
VQ_STRING(kDemoApp, "DemoApp");
VQ_STRING(kShape, "Shape");
VQ_STRING(kCircle, "Circle");
VQ_STRING(kTimer, "Timer");
VQ_STRING(kWindow, "Window");
VQ_STRING(kCanvas, "Canvas");
VQ_STRING(kDemoWindow, "DemoWindow");
VQ_STRING(kSwatch, "Swatch");
VQ_STRING(kRed, "Red");
VQ_STRING(kBlue, "Blue");
VQ_STRING(kWindowTitle, "Demo window");
VQ_STRING(kMenuBarClass, "MenuBar");
VQ_STRING(kMenuItemClass, "MenuItem");
VQ_STRING(kQuitMenuItemClass, "QuitMenuItem");
VQ_STRING(kFileMenu, "&File");
VQ_STRING(kNewItem, "New");
VQ_STRING(kQuitItem, "Quit");
VQ_STRING(kSeparator, "-");
VQ_STRING(kCtrlN, "Ctrl+N");
VQ_STRING(kCtrlQ, "Ctrl+Q");
VQ_STRING(kTicker, "Ticker");
VQ_STRING(kFruit, "pear,fig,apple,banana,cherry");
VQ_STRING(kComma, ",");
VQ_STRING(kCommaSpace, ", ");
VQ_STRING(kFig, "FIG");
VQ_STRING(kDictionary, "Dictionary");
VQ_STRING(kDate, "Date");
VQ_STRING(kFirstDay, "2026-12-12 09:30:00");

static struct Object* gApplication;
static struct Object* gTicker;
static struct Object* gWindow;
static int gTicks;

/* The designed window: its Layout places it, its CreateControls registers two
   canvases that paint themselves, and its events report what happens. */
static struct Class* gSwatch;
static void OnSwatchOpen(struct Object* c) { printf("Canvas %s opens.\n", VQ_TEXT(*(stringStorage**)((char*)c + 60))); }
static void OnSwatchClose(struct Object* c) { printf("Canvas %s closes.\n", VQ_TEXT(*(stringStorage**)((char*)c + 60))); }
static void OnSwatchPaint(struct Object* c, struct Object* g) {
  graphicsForeColorSetter(g, 0, *(stringStorage**)((char*)c + 60) == (stringStorage*)&kRed ? 0xCC0000 : 0x0000CC);
  RuntimeGraphicsFillOval(g, 0, 0, 60, 60);
}
/* The window's menu bar: File with New (Ctrl+N), a separator and Quit (Ctrl+Q),
   the standard item that quits the application. */
static struct Object* NewMenuItem(stringStorage* className, stringStorage* text, stringStorage* key, struct Object* parent) {
  struct Object* item = RuntimeNewObject(RuntimeLookupClass(className));
  RuntimeMenuItemTextSetter(item, 0, text);
  RuntimeMenuItemNameSetter(item, 0, text);
  if (key) RuntimeMenuItemCommandKeySetter(item, 0, key);
  if (parent) {
    RuntimeMenuItemAppend(parent, item);
    RuntimeUnlockObject(item);
  }
  return item;
}
static void AddMenuBar(struct Object* w) {
  struct Object* bar = NewMenuItem(VQ_STR(kMenuBarClass), 0, 0, 0);
  struct Object* file = NewMenuItem(VQ_STR(kMenuItemClass), VQ_STR(kFileMenu), 0, 0);
  NewMenuItem(VQ_STR(kMenuItemClass), VQ_STR(kNewItem), VQ_STR(kCtrlN), file);
  NewMenuItem(VQ_STR(kMenuItemClass), VQ_STR(kSeparator), 0, file);
  NewMenuItem(VQ_STR(kQuitMenuItemClass), VQ_STR(kQuitItem), VQ_STR(kCtrlQ), file);
  RuntimeMenuItemAppend(bar, file);
  RuntimeUnlockObject(file);
  WindowMenuBarSetter(w, 0, bar);
  RuntimeUnlockObject(bar);
}
static void OnWindowLayout(struct Object* w) {
  windowTitleSetter(w, 0, VQ_STR(kWindowTitle));
  windowPosSetter(w, 2, 200);
  windowPosSetter(w, 3, 100);
  *((char*)w + 52) = 1; /* Visible */
  AddMenuBar(w);
}
static void AddSwatch(struct Object* w, stringStorage* name, int left) {
  struct Object* c = RuntimeNewObject(gSwatch);
  stringSetter(c, 60, name);
  *((char*)c + 72) = 1; /* Visible */
  *((char*)c + 73) = 1; /* Enabled */
  ctlPosSetter(c, 0, left);
  ctlPosSetter(c, 1, 20);
  ctlPosSetter(c, 2, 60);
  ctlPosSetter(c, 3, 60);
  WindowAddControl(w, name, c);
  RuntimeUnlockObject(c);
}
static void OnWindowCreateControls(struct Object* w) {
  AddSwatch(w, VQ_STR(kRed), 20);
  AddSwatch(w, VQ_STR(kBlue), 110);
}
static void OnWindowOpen(struct Object* w) {
  printf("The window \"Demo window\" opened with %d controls.\n", windowControlCountGetter(w, 0));
}
static void OnWindowClose(struct Object* w) { printf("The window closes.\n"); }

static void OpenWindow(void) {
  struct Class* window = VQSubclass(RuntimeLookupClass(VQ_STR(kWindow)), VQ_STR(kDemoWindow));
  window->events[0].vector = OnWindowLayout;
  window->events[1].vector = OnWindowCreateControls;
  window->events[4].vector = OnWindowOpen;
  window->events[5].vector = OnWindowClose;
  gSwatch = VQSubclass(RuntimeLookupClass(VQ_STR(kCanvas)), VQ_STR(kSwatch));
  /* Control events first (CreatePane, Open, Close), then RectControl's eleven, then Paint. */
  gSwatch->events[1].vector = OnSwatchOpen;
  gSwatch->events[2].vector = OnSwatchClose;
  gSwatch->events[14].vector = OnSwatchPaint;
  gWindow = RuntimeNewObject(window);
  WindowDefaultConstructor(gWindow);
}

/* The Timer's Action: three ticks 200 ms apart, then Quit; the window closes
   after the second. */
static void OnTick(struct Object* timer) {
  ++gTicks;
  printf("Tick %d from a Timer of 200 ms in the main loop.\n", gTicks);
  fflush(0);
  if (gTicks == 1) {
    struct Object* item = RuntimeMenuReference(VQ_STR(kNewItem));
    stringStorage* key = item ? RuntimeMenuItemCommandKeyGetter(item, 0) : 0;
    printf("The front window's menu bar has New (%s).\n", key ? StringToCString(key) : "missing");
    RuntimeUnlockString(key);
    if (item) RuntimeUnlockObject(item);
  }
  if (gTicks == 2) RuntimeCloseWindow(gWindow);
  if (gTicks == 3) VQ_ApplicationQuit(gApplication);
}

static void OnOpen(struct Object* app) {
  printf("The application opened (class %s).\n", VQ_TEXT(app->cls->name));
  gApplication = app;
  /* The application goes on after its window closes, until the Timer quits. */
  AppAutoCloseSetter(app, 0, 0);
  struct Class* ticker = VQSubclass(RuntimeLookupClass(VQ_STR(kTimer)), VQ_STR(kTicker));
  ticker->events[0].vector = OnTick;
  gTicker = RuntimeNewObject(ticker);
  timerPeriodSetter(gTicker, 0, 200);
  timerModeSetter(gTicker, 0, 2);
  OpenWindow();
}
/* Split a text into an array, sort it and join it again; count the letters of
   each word in a Dictionary, whose string keys ignore case. */
static void ShowArraysAndDictionaries(void) {
  struct Array* words = StringSplit(VQ_STR(kFruit), VQ_STR(kComma));
  words->ops->sort(words);
  stringStorage* sorted = StringJoin(words, VQ_STR(kCommaSpace));
  stringStorage* upper = StringUCase(sorted);
  printf("%d words, sorted: %s; in capitals: %s\n", RuntimeUBound(words) + 1, StringToCString(sorted),
         StringToCString(upper));
  RuntimeUnlockString(upper);
  RuntimeUnlockString(sorted);
  RuntimeUnlockArray(words);

  struct Object* lengths = RuntimeNewObject(RuntimeLookupClass(VQ_STR(kDictionary)));
  for (int i = 1; i <= 5; ++i) {
    stringStorage* word = StringNthField(VQ_STR(kFruit), VQ_STR(kComma), i);
    Variant* key = StringToVariant(word);
    Variant* value = Int32ToVariant(StringLen(word));
    dictionaryValueSetter(lengths, key, value);
    RuntimeUnlockObject(value);
    RuntimeUnlockObject(key);
    RuntimeUnlockString(word);
  }
  Variant* fig = StringToVariant(VQ_STR(kFig));
  Variant* found = dictionaryValueGetter(lengths, fig);
  stringStorage* text = VariantToString(found);
  printf("A Dictionary of %d words: \"FIG\" finds \"fig\" with %s letters.\n", dictionaryCount(lengths),
         StringToCString(text));
  RuntimeUnlockString(text);
  RuntimeUnlockObject(found);
  RuntimeUnlockObject(fig);
  RuntimeUnlockObject(lengths);
}

/* A Date set from its SQL text, moved on by thirty days: the fields normalise. */
static void ShowDates(void) {
  struct Object* date = RuntimeNewObject(RuntimeLookupClass(VQ_STR(kDate)));
  dateSQLDateTimeSetter(date, 0, VQ_STR(kFirstDay));
  dateFieldSetter(date, 2, dateFieldGetter(date, 2) + 30);
  stringStorage* later = dateSQLDateTimeGetter(date, 0);
  printf("Thirty days after %s comes %s, day %d of the week.\n", StringToCString(VQ_STR(kFirstDay)),
         StringToCString(later), dateFieldGetter(date, 6));
  RuntimeUnlockString(later);
  RuntimeUnlockObject(date);
}

/* A temporary item, deleted when the application quits, written as a text file
   through a FolderItem and read back line by line. */
static void ShowTextFile(void) {
  struct Object* item = getTemporaryFolderItem();
  struct Object* out = FolderItemCreateTextFile(item);
  TextOutputStreamWriteLine(out, VQ_STR(kFirstLine));
  TextOutputStreamWriteLine(out, VQ_STR(kSecondLine));
  TextOutputStreamClose(out);
  RuntimeUnlockObject(out);
  struct Object* in = FolderItemOpenTextFile(item);
  stringStorage* first = TextInputStreamReadLine(in, 0);
  stringStorage* second = TextInputStreamReadLine(in, 0);
  printf("A temporary text file, written and read back: \"%s\", \"%s\".\n", StringToCString(first),
         StringToCString(second));
  RuntimeUnlockString(first);
  RuntimeUnlockString(second);
  TextInputStreamClose(in);
  RuntimeUnlockObject(in);
  RuntimeUnlockObject(item);
}

/* A picture with a red disc, drawn at twice its size into a second picture; the
   pixels read back through the Graphics objects (black without a display). */
static void ShowPicture(void) {
  struct Object* disc = newPicture(20, 20, 32);
  struct Object* g = pictureGraphicsGetter(disc, 0);
  graphicsForeColorSetter(g, 0, 0xCC0000);
  RuntimeGraphicsFillOval(g, 0, 0, 20, 20);
  struct Object* large = newPicture(40, 40, 32);
  struct Object* lg = pictureGraphicsGetter(large, 0);
  RuntimeGraphicsDrawPicture(lg, disc, 0, 0, 40, 40, 0, 0, -10000, -10000);
  printf("A disc drawn into a picture and that picture at twice its size: centre %06X, corner %06X.\n",
         graphicsPixelGetter(lg, 20, 20), graphicsPixelGetter(lg, 1, 1));
  RuntimeUnlockObject(lg);
  RuntimeUnlockObject(large);
  RuntimeUnlockObject(g);
  RuntimeUnlockObject(disc);
}

static void OnNewDocument(struct Object* app) { printf("No documents given: a new one.\n"); }
static void OnClose(struct Object* app) { printf("The application closes.\n"); }


VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();

  stringStorage* greeting = RuntimeAddString(VQ_STR(kHello), VQ_STR(kHost));
  printf("%s\n", StringToCString(greeting));
  RuntimeUnlockString(greeting);

  stringStorage* text = RuntimeGetTextFileFromResourceManager(128);
  printf("Resource TEXT 128: %s\n", StringToCString(text));
  RuntimeUnlockString(text);

  ShowArraysAndDictionaries();
  ShowDates();
  ShowTextFile();
  ShowPicture();

  struct Class* shape = VQSubclass(0, VQ_STR(kShape));
  struct Class* circle = VQSubclass(shape, VQ_STR(kCircle));
  struct Object* o = RuntimeNewObject(shape);
  stringStorage* caught = TryCast(o, circle);
  printf("Casting a Shape to a Circle raised %s, caught in compiled code.\n", StringToCString(caught));
  RuntimeUnlockString(caught);
  RuntimeUnlockObject(o);

  struct Class* app = VQSubclass(RuntimeLookupClass(VQ_STR(kApplication)), VQ_STR(kDemoApp));
  app->events[0].vector = OnOpen;
  app->events[1].vector = OnClose;
  app->events[3].vector = OnNewDocument;
  struct Object* application = RuntimeNewObject(app);
  RuntimeRegisterAppObject(application);
  RuntimeUnlockObject(application);
  RuntimeRun();
  RuntimeUnlockObject(gWindow);
  RuntimeUnlockObject(gTicker);
  return RuntimeExit();
}
