/* The language's run time as compiled code calls it, one line each: strings
   bound to the host, a resource, arrays, a Dictionary, a Date, a temporary
   text file, a picture drawn through its Graphics, and an exception raised by
   the run time and caught in compiled code (demo.S). */
#include "demo.h"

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
extern void RuntimeGraphicsDrawPicture(struct Object* g, struct Object* picture, int x, int y, int w1, int h1, int sx,
                                       int sy, int w2, int h2);
extern unsigned graphicsPixelGetter(struct Object* g, int x, int y);

/* Arrays as compiled code sees them: the record's second word is the table of
   operations; only the slot the demo calls is named. */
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
VQ_STRING(kHost, "bound to its host by name.");
VQ_STRING(kFirstLine, "first line");
VQ_STRING(kSecondLine, "second line");
VQ_STRING(kShape, "Shape");
VQ_STRING(kCircle, "Circle");
VQ_STRING(kFruit, "pear,fig,apple,banana,cherry");
VQ_STRING(kComma, ",");
VQ_STRING(kCommaSpace, ", ");
VQ_STRING(kFig, "FIG");
VQ_STRING(kDictionary, "Dictionary");
VQ_STRING(kDate, "Date");
VQ_STRING(kFirstDay, "2026-12-12 09:30:00");

static void ShowStrings(void) {
  stringStorage* greeting = RuntimeAddString(VQ_STR(kHello), VQ_STR(kHost));
  printf("%s\n", StringToCString(greeting));
  RuntimeUnlockString(greeting);
  stringStorage* text = RuntimeGetTextFileFromResourceManager(128);
  printf("Resource TEXT 128: %s\n", StringToCString(text));
  RuntimeUnlockString(text);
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
   pixels read back through the Graphics objects. */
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

/* A Shape that is no Circle, cast to one inside a Try block written in assembler. */
static void ShowException(void) {
  struct Class* shape = VQSubclass(0, VQ_STR(kShape));
  struct Class* circle = VQSubclass(shape, VQ_STR(kCircle));
  struct Object* o = RuntimeNewObject(shape);
  stringStorage* caught = TryCast(o, circle);
  printf("Casting a Shape to a Circle raised %s, caught in compiled code.\n", StringToCString(caught));
  RuntimeUnlockString(caught);
  RuntimeUnlockObject(o);
}

void ShowBasics(void) {
  ShowStrings();
  ShowArraysAndDictionaries();
  ShowDates();
  ShowTextFile();
  ShowPicture();
  ShowException();
  fflush(0);
}
