/* The text functions as compiled code calls them, bound by name: encodings
   and their objects, trimming, case mapping and comparison, measuring,
   conversion and escapes, with every result released. */
#include "vqruntime.h"

extern int printf(const char* format, ...);
extern void RuntimeUnlockString(stringStorage* s);
extern void RuntimeUnlockObject(struct Object* o);
extern struct Object* GetEncodingsObject(void);
extern struct Object* EncodingsGetter(struct Object* encodings, int index);
extern int EncodingsCount(struct Object* encodings);
extern stringStorage* textEncodingInternetName(struct Object* encoding, int parameter);
extern stringStorage* StringSetEncoding(stringStorage* text, struct Object* encoding);
extern stringStorage* StringConvertEncoding(stringStorage* text, struct Object* encoding);
extern stringStorage* runTrim(stringStorage* s);
extern stringStorage* StringUCase(stringStorage* s);
extern stringStorage* StringTitleCase(stringStorage* s);
extern int StringLen(stringStorage* s);
extern int StringDBCSLen(stringStorage* s);
extern int StringStrCompare(stringStorage* a, stringStorage* b, int mode);
extern int RuntimeStringCompare(stringStorage* a, stringStorage* b);
extern stringStorage* EncodeBackslashEscapeString(stringStorage* s);
extern stringStorage* TextEncodingChr(struct Object* encoding, int codePoint);

/* The literal is split after \\x9F because a hex escape takes in every hex digit that follows, and
   the e of the word would be one. The bytes are UTF-8: C3 9F is ß and C3 A9 is é. */
VQ_STRING(kText, "  stra\xC3\x9F" "e \xC3\xA9t\xC3\xA9 wORLD\t");
VQ_STRING(kOther, "STRASSE");

/* Takes the length from the string and not from a terminating zero. The cast keeps bytes from 80
   up positive: where char is signed, E9 would otherwise print as FFFFFFE9. */
static void PrintBytes(const char* what, stringStorage* s) {
  int i;
  printf("%s:", what);
  for (i = 0; i < StringLen(s); ++i) printf(" %02X", (unsigned char)VQ_TEXT(s)[i]);
  printf("\n");
}

VQ_ENTRY int ImageMain(void) {
  struct Object* encodings = GetEncodingsObject();
  struct Object* utf8 = EncodingsGetter(encodings, 1);
  /* Encodings are picked by their row; the name printed below confirms that row 43 is the expected
     one. */
  struct Object* latin1 = EncodingsGetter(encodings, 43);
  stringStorage* name = textEncodingInternetName(latin1, 0);
  printf("%d encodings; row 43 is %s\n", EncodingsCount(encodings), VQ_TEXT(name));

  /* Declares what the bytes already are; StringConvertEncoding below is the call that changes
     bytes. */
  stringStorage* text = StringSetEncoding(VQ_STR(kText), utf8);
  /* Without the two leading spaces and the closing tab, the text has 16 characters in 19 bytes, as
     ß and each é take two. */
  stringStorage* trimmed = runTrim(text);
  stringStorage* upper = StringUCase(trimmed);
  stringStorage* title = StringTitleCase(trimmed);
  printf("upper [%s]: %d characters, %d bytes\n", VQ_TEXT(upper), StringDBCSLen(upper), StringLen(upper));
  printf("title [%s]\n", VQ_TEXT(title));
  printf("StrComp %d, operators %d\n", StringStrCompare(upper, VQ_STR(kOther), 0),
         RuntimeStringCompare(trimmed, upper));

  /* Conversion makes the bytes differ: É is C3 89 in UTF-8 but the single byte C9 in Latin 1. */
  stringStorage* converted = StringConvertEncoding(upper, latin1);
  PrintBytes("as Latin 1", converted);
  stringStorage* escaped = EncodeBackslashEscapeString(converted);
  printf("escaped %s\n", VQ_TEXT(escaped));
  /* U+20AC needs three bytes in UTF-8, E2 82 AC. */
  stringStorage* euro = TextEncodingChr(utf8, 0x20AC);
  PrintBytes("euro", euro);

  /* Each result is released once, in reverse order of making. The VQ_STR constants were not made
     here and are not released. */
  RuntimeUnlockString(euro);
  RuntimeUnlockString(escaped);
  RuntimeUnlockString(converted);
  RuntimeUnlockString(title);
  RuntimeUnlockString(upper);
  RuntimeUnlockString(trimmed);
  RuntimeUnlockString(text);
  RuntimeUnlockString(name);
  RuntimeUnlockObject(latin1);
  RuntimeUnlockObject(utf8);
  RuntimeUnlockObject(encodings);
  return 0;
}
