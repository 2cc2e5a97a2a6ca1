/* What the printing images share: the entry points of printing and of the
   Graphics class, and the stand-in print library's test side. */
#include "vqruntime.h"

extern int printf(const char* format, ...);
extern int fflush(void* stream);

extern struct Object* RuntimeOpenPrinter(struct Object* setup);
extern struct Object* RuntimeOpenPrinterDialog(struct Object* setup, struct Object* window);
extern int printerSetupInfoGetter(struct Object* setup, int index);
extern void printerSetupMaxResSetter(struct Object* setup, int index, int value);
extern stringStorage* printerSetupStringGetter(struct Object* setup, int parameter);
extern int printerSetupPageSetup(struct Object* setup, struct Object* window);

extern int graphicsWidthGetter(struct Object* g, int parameter);
extern int graphicsHeightGetter(struct Object* g, int parameter);
extern int graphicsCopiesGetter(struct Object* g, int parameter);
extern int graphicsFirstPageGetter(struct Object* g, int parameter);
extern int graphicsLastPageGetter(struct Object* g, int parameter);
extern void RuntimeGraphicsNextPage(struct Object* g);

/* The stand-in library's side for tests. */
extern void vq_standin_print_set(const char* key, const char* value);
extern const char* vq_standin_print_take_log(void);
extern int vq_standin_print_live_objects(void);
extern void vq_standin_print_page_size(int* width, int* height);
extern int vq_standin_print_page_pixel(int x, int y);

VQ_STRING(kPrinterSetup, "PrinterSetup");

/* The first two are the indexes printerSetupMaxResSetter takes, and they match places 10 and 11 in
   the name table of printing_jobs.c. kNoLimit is passed as a value, not as an index. */
enum { kMaxVertical = 10, kMaxHorizontal = 11, kNoLimit = -1 };

/* The caller owns the new object and must unlock it. */
static inline struct Object* NewPrinterSetup(void) {
  return RuntimeNewObject(RuntimeLookupClass(VQ_STR(kPrinterSetup)));
}

/* Prints what the stand-in was asked and given since the last call, indented. */
static inline void PrintLog(void) {
  /* Taking the log also empties it, so each call shows only what came after the one before. */
  const char* log = vq_standin_print_take_log();
  /* Set while the next character begins a line. The indent is written only when such a character
     arrives, so "a\nb\n" gives two indented lines and no stray spaces after the last newline. */
  int start = 1;
  for (const char* c = log; *c; ++c) {
    if (start) printf("  ");
    printf("%c", *c);
    start = *c == '\n';
  }
  fflush(0);
}

/* Accepts nil, which a cancelled dialog answers. It only reads g, so the caller still has to
   unlock it. */
static inline void PrintGraphics(const char* what, struct Object* g) {
  if (!g) {
    printf("%s: nil\n", what);
  } else {
    printf("%s: %s %d x %d, Copies %d, FirstPage %d, LastPage %d\n", what, StringToCString(g->cls->name),
           graphicsWidthGetter(g, 0), graphicsHeightGetter(g, 0), graphicsCopiesGetter(g, 0),
           graphicsFirstPageGetter(g, 0), graphicsLastPageGetter(g, 0));
  }
  fflush(0);
}
