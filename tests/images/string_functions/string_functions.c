/* The string functions called by name from compiled code: character and byte
   forms on UTF-8 text, replacing, fields, Split and Join, line endings, the
   EndOfLine class and the number texts behind Format. */
#include "vqruntime.h"

/* Calls the string functions in a straight line on a few constant strings and prints each result,
   without starting an application or its main loop. Returned strings go to Show or ShowLines,
   which release them, while arrays, the line-ending string and the EndOfLine object are released
   by ImageMain after their last use. */
extern int printf(const char* format, ...);

extern int StringInStr(int start, stringStorage* source, stringStorage* find);
extern int StringInStrB(int start, stringStorage* source, stringStorage* find);
extern stringStorage* StringDBCSLeft(stringStorage* source, int n);
extern stringStorage* StringDBCSMid3(stringStorage* source, int start, int length);
extern stringStorage* StringMid3(stringStorage* source, int start, int length);
extern stringStorage* StringReplaceAll(stringStorage* source, stringStorage* find, stringStorage* replacement);
extern stringStorage* StringReplaceB(stringStorage* source, stringStorage* find, stringStorage* replacement);
extern int StringCountFields(stringStorage* source, stringStorage* separator);
extern stringStorage* StringNthField(stringStorage* source, stringStorage* separator, int n);
extern void* StringSplit(stringStorage* source, stringStorage* separator);
extern stringStorage* StringJoin(void* array, stringStorage* separator);
extern int RuntimeUBound(void* array);
extern void RuntimeUnlockArray(void* array);
extern stringStorage* RuntimeReplaceLineEndings(stringStorage* source, stringStorage* eol);
extern struct Object* RuntimeGetEndOfLineObject(void);
extern stringStorage* getWin32EndOfLine(struct Object* self, int parameter);
extern stringStorage* RuntimeEndOfLineAddRight(struct Object* self, stringStorage* value);
extern int RuntimeEndOfLineCompare(struct Object* self, stringStorage* value);

/* The accented letters take two bytes each, so character and byte positions part after the first
   word: "LAIT" begins at character 9 but byte 10. */
VQ_STRING(kText, "caf\xC3\xA9 au LAIT, caf\xC3\x89 noir");
VQ_STRING(kLait, "lait");
VQ_STRING(kCafe, "CAF\xC3\xA9");
VQ_STRING(kTea, "th\xC3\xA9");
VQ_STRING(kComma, ", ");
VQ_STRING(kDash, " - ");
/* Holds the three common line endings, CR LF, CR and LF, once each. */
VQ_STRING(kLines, "one\r\ntwo\rthree\nfour");
VQ_STRING(kEmpty, "");
VQ_STRING(kSeparator, "|");

/* Prints a returned string and lets it go. */
static void Show(const char* what, stringStorage* s) {
  /* A null string is printed as empty brackets. */
  printf("%s: [%s]\n", what, s ? StringToCString(s) : "");
  RuntimeUnlockString(s);
}

static void ShowLines(const char* what, stringStorage* s) {
  const char* p = StringToCString(s);
  printf("%s: ", what);
  /* Picks a format for each character; the two fixed texts have no conversion, so C evaluates and
     ignores the extra argument. */
  for (; *p; ++p) printf(*p == '\r' ? " CR" : *p == '\n' ? " LF" : "%c", *p);
  printf("\n");
  RuntimeUnlockString(s);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  stringStorage* text = VQ_STR(kText);
  printf("InStr lait: %d, InStrB lait: %d\n", StringInStr(1, text, VQ_STR(kLait)), StringInStrB(1, text, VQ_STR(kLait)));
  /* Starting at 2 passes over the match at character 1, leaving the one at character 15, which
     differs from the search text in case, accented letter included. */
  printf("InStr CAFE from 2: %d\n", StringInStr(2, text, VQ_STR(kCafe)));
  /* Four characters here are five bytes, "caf" plus a two-byte letter. The MidB call below asks
     for those same five bytes, so it does not cut the letter in half. */
  Show("Left 4", StringDBCSLeft(text, 4));
  /* Positions count from 1, so a start of 0 tries the value just below the range. */
  Show("Mid 0, 5", StringDBCSMid3(text, 0, 5));
  Show("MidB 1, 5", StringMid3(text, 1, 5));
  Show("ReplaceAll", StringReplaceAll(text, VQ_STR(kCafe), VQ_STR(kTea)));
  Show("ReplaceB", StringReplaceB(text, VQ_STR(kCafe), VQ_STR(kTea)));
  printf("CountFields: %d\n", StringCountFields(text, VQ_STR(kComma)));
  Show("NthField 2", StringNthField(text, VQ_STR(kComma), 2));
  void* pieces = StringSplit(text, VQ_STR(kComma));
  /* The separator occurs once, giving two pieces and, counting from 0, an upper bound of 1. */
  printf("Split: upper bound %d\n", RuntimeUBound(pieces));
  Show("Join", StringJoin(pieces, VQ_STR(kDash)));
  RuntimeUnlockArray(pieces);
  /* An upper bound of -1 would mean no elements, and 0 one empty element. */
  pieces = StringSplit(VQ_STR(kEmpty), VQ_STR(kSeparator));
  printf("Split of nothing: upper bound %d\n", RuntimeUBound(pieces));
  RuntimeUnlockArray(pieces);

  struct Object* eol = RuntimeGetEndOfLineObject();
  printf("EndOfLine class: %s\n", VQ_TEXT(eol->cls->name));
  stringStorage* windows = getWin32EndOfLine(eol, 0);
  ShowLines("ReplaceLineEndings", RuntimeReplaceLineEndings(VQ_STR(kLines), windows));
  /* Has to wait until the replacement has used the string. */
  RuntimeUnlockString(windows);
  ShowLines("text + EndOfLine", RuntimeEndOfLineAddRight(eol, VQ_STR(kLait)));
  /* Reduced to a sign: a negative result prints -1, while zero and positive results both print 1. */
  printf("EndOfLine = lait: %d\n", RuntimeEndOfLineCompare(eol, VQ_STR(kLait)) < 0 ? -1 : 1);
  RuntimeUnlockObject(eol);
  return 0;
}
