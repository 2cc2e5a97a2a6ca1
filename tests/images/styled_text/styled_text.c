/* StyledText from compiled code: the object made through its class (its
   initializer gives it a run store), runs appended, inserted, removed and read
   back through the entry points, the StyleRun properties through the generic
   accessors at their field offsets, and the exceptions the entry points raise
   caught here by Guard. Every object handed out carries one reference, and the
   object count comes back to where it started. */
#include "vqruntime.h"

/* Builds one StyledText, changes its text and runs step by step, and prints its state after the
   changes. PrintText, PrintRuns and PrintParagraphs release what they fetch, so they leave the
   object count as they found it. Run sends the failing calls through Guard and names the exception
   left in gCaught. ImageMain takes the object count before the first object is made and again
   after the last is released, so a reference missed on the way shows up as a leak. */
extern int printf(const char* format, ...);
extern int Guard(void* method, void* argument);
extern int RuntimeDebugObjectCount(struct Object* self, int parameter);
extern void boolSetter(struct Object* o, int offset, int value);
extern int boolGetter(struct Object* o, int offset);
extern void intSetter(struct Object* o, int offset, int value);
extern int intGetter(struct Object* o, int offset);
extern stringStorage* stringGetter(struct Object* o, int offset);

extern void StyleRunVQConstructor(struct Object* run, stringStorage* text);
extern stringStorage* StyledTextGetter(struct Object* st);
extern void StyledTextSetter(struct Object* st, stringStorage* text);
extern int StyledTextGetBold(struct Object* st, int start, int length);
extern void StyledTextSetBold(struct Object* st, int start, int length, int value);
extern int StyledTextRunCountGetter(struct Object* st);
extern struct Object* StyledTextRunGetter(struct Object* st, int index);
extern struct Object* TextRangeGetter(struct Object* st, int index);
extern void InsertStyledTextRun(struct Object* st, struct Object* run, int index);
extern void AppendStyledTextRun(struct Object* st, struct Object* run);
extern void RemoveStyledTextRun(struct Object* st, int index);
extern int StyledTextParagraphCountGetter(struct Object* st);
extern struct Object* StyledTextParagraphGetter(struct Object* st, int index);
extern void StyledTextSetAlignment(struct Object* st, int index, int alignment);
extern int RangeEndPosGetter(struct Object* range, int parameter);

/* StyleRun fields and Range/Paragraph fields, as the class tables place them. */
enum { kBold = 24, kSize = 36, kText = 40, kStartPos = 24, kLength = 32, kAlignment = 36 };

VQ_STRING(kStyledText, "StyledText");
VQ_STRING(kStyleRun, "StyleRun");
VQ_STRING(kHello, "Hello\rworld");
VQ_STRING(kBang, "!!");
VQ_STRING(kFirst, "First\n");
VQ_STRING(kLast, "\r\nLast");
VQ_STRING(kTwo, "one\r\rtwo");

/* Must be looked up before NewRun is called. */
static struct Class* gStyleRun;
static struct Object* gCaught;
static struct Object* gRun;

/* Takes over the reference to e and releases the one held before; it adds no lock itself. */
void KeepCaught(struct Object* e) {
  RuntimeUnlockObject(gCaught);
  gCaught = e;
}

/* Clears the last exception first, so a name is printed only if this call raised one. A result of
   9000 means caught, and the methods passed in return 1 to stay distinct from it. */
static void Run(const char* what, int (*method)(struct Object*), struct Object* st) {
  RuntimeUnlockObject(gCaught);
  gCaught = 0;
  int result = Guard(method, st);
  printf("%s: %s", what, result == 9000 ? "caught " : "returned");
  if (gCaught) printf("%s", StringToCString(gCaught->cls->name));
  printf("\n");
}

/* The getter's result is unlocked at once, so an object returned in place of an exception would
   not upset the final count. */
static int RunMinus1(struct Object* st) { RuntimeUnlockObject(StyledTextRunGetter(st, -1)); return 1; }
static int Range9(struct Object* st) { RuntimeUnlockObject(TextRangeGetter(st, 9)); return 1; }
static int Remove5(struct Object* st) { RemoveStyledTextRun(st, 5); return 1; }
static int AppendNil(struct Object* st) { AppendStyledTextRun(st, 0); return 1; }

/* Returns a run whose single reference belongs to the caller. Bold and size are set before the run
   is added to a text, because later changes to it do not reach the stored copy. */
static struct Object* NewRun(stringStorage* text, int bold, int size) {
  struct Object* run = RuntimeNewObject(gStyleRun);
  StyleRunVQConstructor(run, text);
  boolSetter(run, kBold, bold);
  intSetter(run, kSize, size);
  return run;
}

static void PrintText(const char* what, struct Object* st) {
  stringStorage* text = StyledTextGetter(st);
  printf("%s: \"", what);
  /* Line breaks are shown as \r and \n to keep the output on one line and tell the two apart. */
  for (const char* p = StringToCString(text); *p; ++p) printf(*p == '\r' ? "\\r" : *p == '\n' ? "\\n" : "%c", *p);
  printf("\"\n");
  RuntimeUnlockString(text);
}

static void PrintRuns(struct Object* st) {
  int count = StyledTextRunCountGetter(st);
  printf("  %d runs:", count);
  for (int i = 0; i < count; ++i) {
    struct Object* run = StyledTextRunGetter(st, i);
    stringStorage* text = stringGetter(run, kText);
    struct Object* range = TextRangeGetter(st, i);
    /* The offsets belong to different classes although some numbers coincide: 24 is the bold flag
       in a run but the start position in a range, so each constant must be used with its own kind
       of object. The reference counts are read before the unlocks below. */
    printf(" [%d+%d..%d refs %d/%d bold %d size %d]", intGetter(range, kStartPos), intGetter(range, kLength),
           RangeEndPosGetter(range, 0), run->refCount, range->refCount, boolGetter(run, kBold), intGetter(run, kSize));
    /* The text is fetched but not printed; it still carries a reference to give back. */
    RuntimeUnlockString(text);
    RuntimeUnlockObject(range);
    RuntimeUnlockObject(run);
  }
  printf("\n");
}

static void PrintParagraphs(struct Object* st) {
  int count = StyledTextParagraphCountGetter(st);
  printf("  %d paragraphs:", count);
  for (int i = 0; i <= count; ++i) {  /* one past the last answers the last */
    struct Object* p = StyledTextParagraphGetter(st, i);
    printf(" (%d,%d a%d r%d)", intGetter(p, kStartPos), intGetter(p, kLength), intGetter(p, kAlignment), p->refCount);
    RuntimeUnlockObject(p);
  }
  printf("\n");
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* styledText = RuntimeLookupClass(VQ_STR(kStyledText));
  gStyleRun = RuntimeLookupClass(VQ_STR(kStyleRun));
  printf("StyledText %d bytes, StyleRun %d bytes\n", styledText->instanceSize, gStyleRun->instanceSize);
  /* Taken after the class lookups and before any object is made here, so it is the baseline for
     the comparison at the end. */
  int before = RuntimeDebugObjectCount(0, 0);

  struct Object* st = RuntimeNewObject(styledText);
  PrintText("new", st);
  PrintRuns(st);

  StyledTextSetter(st, VQ_STR(kHello));
  gRun = NewRun(VQ_STR(kBang), 1, 14);
  AppendStyledTextRun(st, gRun);
  intSetter(gRun, kSize, 99); /* the store kept a copy */
  PrintText("text and a bold run", st);
  PrintRuns(st);
  /* "Hello\rworld" fills positions 0 to 10, so 11 is the first character of the bold "!!" and 2
     lies in the plain text. */
  printf("  bold at 11: %d, at 2: %d\n", StyledTextGetBold(st, 11, 1), StyledTextGetBold(st, 2, 1));

  /* The text has two runs at this point, with indexes 0 and 1, so -1, 9 and 5 all fall outside. */
  Run("StyleRun(-1)", RunMinus1, st);
  Run("StyleRunRange(9)", Range9, st);
  Run("RemoveStyleRun(5)", Remove5, st);
  Run("AppendStyleRun(nil)", AppendNil, st);
  /* A held exception would be included in the final object count. Setting the pointer to null
     prevents a second release. */
  RuntimeUnlockObject(gCaught);
  gCaught = 0;

  /* Replaces the earlier runs with a single one. The two returns in a row put an empty paragraph
     between "one" and "two". */
  StyledTextSetter(st, VQ_STR(kTwo));
  PrintText("Text assigned", st);
  PrintParagraphs(st);
  struct Object* last = NewRun(VQ_STR(kLast), 0, 12);
  AppendStyledTextRun(st, last);
  /* The store has its copy, so the local reference can go right after the append. gRun is kept
     until the end instead. */
  RuntimeUnlockObject(last);
  struct Object* first = NewRun(VQ_STR(kFirst), 1, 0);
  InsertStyledTextRun(st, first, 9); /* two runs: appends */
  /* The same object goes in a second time, giving four runs: "First\n", "one\r\rtwo", "\r\nLast",
     "First\n", with lengths 6, 8, 6 and 6, or 26 in total. */
  InsertStyledTextRun(st, first, -1); /* inserts first */
  RuntimeUnlockObject(first);
  PrintText("two inserts", st);
  PrintRuns(st);
  PrintParagraphs(st);
  /* Set before the removal, so the last paragraph listing shows whether the alignment of paragraph
     0 outlives a change to the runs. */
  StyledTextSetAlignment(st, 0, 2);
  /* Index 3 is the appended "First\n", so 20 of the 26 characters remain. */
  RemoveStyledTextRun(st, 3);
  PrintText("run 3 removed", st);
  PrintRuns(st);
  PrintParagraphs(st);

  /* Both remaining objects must go before the second count, or they would be reported as leaked. */
  RuntimeUnlockObject(gRun);
  RuntimeUnlockObject(st);
  int after = RuntimeDebugObjectCount(0, 0);
  printf("objects: %s\n", after == before ? "balanced" : "leaked");
  return RuntimeExit();
}
