/* The loop of the listbox cells benchmark: every cell of a list read through
   the Cell getter, as compiled code reads it (a direct call bound by the
   loader), each text let go after its length is added up. */
#include "vqimage.h"

struct Object;
extern stringStorage* listGetCell(struct Object* list, int row, int column);
extern void RuntimeUnlockString(stringStorage* s);

typedef int (*CellReader)(struct Object* list, int rows, int columns);

/* The length field of a string record. */
static int LengthOf(stringStorage* s) { return s ? ((const int*)s)[3] : 0; }

static int ReadEveryCell(struct Object* list, int rows, int columns) {
  int total = 0;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      stringStorage* text = listGetCell(list, row, column);
      total += LengthOf(text);
      RuntimeUnlockString(text);
    }
  return total;
}

/* Called by the benchmark rather than run by the host: the reading loop. */
VQ_ENTRY CellReader ImageMain(void) { return ReadEveryCell; }
