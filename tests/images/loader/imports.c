/* Exercises every kind of import record: calls and address references to host
   entry points (relative and absolute chains of several sites), references into
   the data and the code, string records referenced many times, and calls into
   shared libraries. */
#include "vqimage.h"

extern stringStorage* RuntimeLockString(stringStorage* s);
extern void RuntimeUnlockString(stringStorage* s);
extern const char* StringToCString(stringStorage* s);
extern stringStorage* RuntimeGetTextFileFromResourceManager(int id);
extern int printf(const char* format, ...);
extern double cos(double x);
extern void* gtk_window_get_default_icon_list(void);
extern unsigned g_list_length(void* list);
extern void* g_list_nth_data(void* list, unsigned n);
extern void g_list_free(void* list);
extern int gdk_pixbuf_get_width(void* pixbuf);

typedef stringStorage* (*LockFunction)(stringStorage*);

VQ_STRING(kShared, "a string constant");

static int gCounter;
static int (*volatile gPicked)(int);

static int Twice(int x) { return 2 * x; }
/* The reference count is the first int of a string record, so the record is read directly, without
   a runtime call that might change it. */
static int ReferenceCount(stringStorage* s) { return *(int*)s; }

static void ShowText(int id) {
  stringStorage* text = RuntimeGetTextFileFromResourceManager(id);
  /* The C string may point into the text, so the text is unlocked after printf is done with it. */
  printf("TEXT %d: %s\n", id, StringToCString(text));
  RuntimeUnlockString(text);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeLockString(VQ_STR(kShared));
  RuntimeLockString(VQ_STR(kShared));
  printf("relative calls: count %d\n", ReferenceCount(VQ_STR(kShared)));

  /* Each volatile pointer has to be stored and read back, so the compiler can't turn the calls
     below into direct ones; two pointers give two references to the address. */
  LockFunction volatile first = RuntimeLockString;
  LockFunction volatile second = RuntimeLockString;
  first(VQ_STR(kShared));
  second(VQ_STR(kShared));
  printf("absolute references: count %d\n", ReferenceCount(VQ_STR(kShared)));
  /* Four unlocks pair with the two direct locks and the two made through pointers, so the count
     printed next should be back at its starting value. */
  for (int i = 0; i < 4; ++i) RuntimeUnlockString(VQ_STR(kShared));
  printf("string record: \"%s\", count %d\n", StringToCString(VQ_STR(kShared)), ReferenceCount(VQ_STR(kShared)));

  /* The counter is a reference into the data and Twice one into the code; 21 doubled prints 42. */
  gCounter = 21;
  gPicked = Twice;
  printf("data and code references: %d\n", gPicked(gCounter));

  printf("shared library: cos(0) = %.3f\n", cos(0.0));

  ShowText(128);
  ShowText(-1);
  ShowText(129);

  void* icons = gtk_window_get_default_icon_list();
  unsigned n = g_list_length(icons);
  printf("window icons:");
  for (unsigned i = 0; i < n; ++i) printf(" %d", gdk_pixbuf_get_width(g_list_nth_data(icons, i)));
  printf("\n");
  /* This frees the list's cells alone; the icons still belong to GTK. With no icons, n is 0 and
     the line above ends after its label. */
  g_list_free(icons);
  return 0;
}
