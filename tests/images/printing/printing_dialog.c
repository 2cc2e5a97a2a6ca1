/* The print dialog pressed by a user (xdotool, see press_dialog.sh): Print
   with a page range of 2 to 5, Print with a range of 0 and 0 (every page),
   Cancel, and the window's close box; the last two answer nil, and every
   PrinterSetup and library object is released in the end. */
#include "printing_image.h"

static void Open(int step, const char* press) {
  printf("dialog %d, to be answered with %s\n", step, press);
  fflush(0);
  struct Object* g = RuntimeOpenPrinterDialog(0, 0);
  PrintGraphics("  answer", g);
  if (g) RuntimeUnlockObject(g);
  PrintLog();
  printf("done %d\n", step);
  fflush(0);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  vq_standin_print_set("Settings.Output.Media.PhysicalSize.Width", "144 pt");
  vq_standin_print_set("Settings.Output.Media.PhysicalSize.Height", "108 pt");
  vq_standin_print_set("Settings.Output.Job.NumCopies", "2");
  vq_standin_print_set("Dialog.Range.First", "2");
  vq_standin_print_set("Dialog.Range.Last", "5");
  Open(1, "Print");
  vq_standin_print_set("Dialog.Range.First", "0");
  vq_standin_print_set("Dialog.Range.Last", "0");
  Open(2, "Print");
  Open(3, "Cancel");
  Open(4, "the close box");
  vq_standin_print_take_log();
  printf("the library's objects alive at the end: %d\n", vq_standin_print_live_objects());
  return 0;
}
