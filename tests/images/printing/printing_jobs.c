/* Print jobs through the stand-in print library: the pages a job sends
   (one without NextPage, four after three NextPage calls, names continuing
   across jobs), the page matrix, the page image against the same drawing in a
   picture, the resolutions and their caps (the printer's 600 dpi, a setup's
   maxima and its own resolution fields, which PageSetupDialog fills), the page
   lengths truncated toward zero, copies and the page range, and the library's
   objects all released in the end. */
#include "printing_image.h"

extern struct Object* newPicture(int width, int height, int depth);
extern struct Object* pictureGraphicsGetter(struct Object* p, int parameter);
extern void graphicsForeColorSetter(struct Object* g, int parameter, unsigned colour);
extern unsigned graphicsPixelGetter(struct Object* g, int x, int y);
extern void graphicsPixelSetter(struct Object* g, int x, int y, unsigned colour);
extern void RuntimeGraphicsFillRect(struct Object* g, int x, int y, int w, int h);
extern void RuntimeGraphicsFillOval(struct Object* g, int x, int y, int w, int h);
extern void RuntimeGraphicsDrawLine(struct Object* g, int x1, int y1, int x2, int y2);

/* Arrays of characters: images relocate no addresses in data. */
static const char kInfoNames[12][24] = {
    "VerticalResolution", "HorizontalResolution", "Left",      "Top",
    "Width",              "Height",               "PageLeft",  "PageTop",
    "PageWidth",          "PageHeight",           "MaxVerticalResolution", "MaxHorizontalResolution"};

/* The index i picks both the name and the value, so kInfoNames must stay in the getter's own
   order. The comma is left out for i = 0 only. */
static void PrintSetup(const char* what, struct Object* setup) {
  printf("%s:", what);
  for (int i = 0; i < 12; ++i) printf("%s %s %d", i ? "," : "", kInfoNames[i], printerSetupInfoGetter(setup, i));
  printf("\n");
  fflush(0);
}

/* Shapes in four colours over the page's white. */
static void Draw(struct Object* g) {
  /* Used for the printed page and for the picture it is compared with, so it must depend on
     nothing but g. The shapes reach x = 80 and y = 60, inside the 108 by 72 points that SmallPage
     leaves. */
  graphicsForeColorSetter(g, 0, 0xCC2211);
  RuntimeGraphicsFillRect(g, 5, 6, 30, 20);
  graphicsForeColorSetter(g, 0, 0x1133EE);
  RuntimeGraphicsFillOval(g, 40, 10, 25, 40);
  graphicsForeColorSetter(g, 0, 0x22AA44);
  RuntimeGraphicsDrawLine(g, 0, 60, 80, 45);
  graphicsPixelSetter(g, 70, 3, 0x000000);
}

static void SmallPage(void) {
  vq_standin_print_set("Settings.Output.Media.PhysicalSize.Width", "144 pt");
  vq_standin_print_set("Settings.Output.Media.PhysicalSize.Height", "108 pt");
  vq_standin_print_set("Settings.Document.Page.Margins.Left", "18 pt");
  vq_standin_print_set("Settings.Document.Page.Margins.Right", "18 pt");
  vq_standin_print_set("Settings.Document.Page.Margins.Top", "18 pt");
  vq_standin_print_set("Settings.Document.Page.Margins.Bottom", "18 pt");
}

static void OnePage(void) {
  printf("OpenPrinter(), the printer at 600 dpi, no NextPage:\n");
  struct Object* g = RuntimeOpenPrinter(0);
  PrintGraphics("  Graphics", g);
  PrintLog();
  Draw(g);
  /* The size is read while g is still held, because the picture below is made after g has been
     released. */
  int width = graphicsWidthGetter(g, 0), height = graphicsHeightGetter(g, 0);
  /* Releasing the Graphics is what ends the job. The log is therefore taken once before and once
     after, to show which requests belong to the release. */
  RuntimeUnlockObject(g);
  printf("released:\n");
  PrintLog();

  /* The picture has the size the Graphics reported, so the same coordinates can be compared in
     both. */
  struct Object* picture = newPicture(width, height, 32);
  struct Object* drawn = pictureGraphicsGetter(picture, 0);
  Draw(drawn);
  int pageWidth = 0, pageHeight = 0, differing = 0, coloured = 0;
  vq_standin_print_page_size(&pageWidth, &pageHeight);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      unsigned expected = graphicsPixelGetter(drawn, x, y);
      differing += vq_standin_print_page_pixel(x, y) != (int)expected;
      /* Counts the pixels of the picture that are not white. Without it, a blank page against a
         blank picture would also report no difference and look like a success. */
      coloured += expected != 0xFFFFFF;
    }
  printf("page image %d x %d against the drawing: %d of %d pixels differ (%d drawn)\n", pageWidth, pageHeight,
         differing, width * height, coloured);
  RuntimeUnlockObject(drawn);
  RuntimeUnlockObject(picture);
}

static void FourPages(void) {
  printf("OpenPrinter() and three NextPage calls:\n");
  struct Object* g = RuntimeOpenPrinter(0);
  /* Opening the printer already gives the first page, so three calls make 1 + 3 = 4 pages. */
  for (int i = 0; i < 3; ++i) RuntimeGraphicsNextPage(g);
  RuntimeUnlockObject(g);
  PrintLog();
  printf("a second job:\n");
  /* The first job was released above, so this is a separate job with a log of its own, in which
     the page names can be seen to continue. */
  g = RuntimeOpenPrinter(0);
  RuntimeUnlockObject(g);
  PrintLog();
}

static void Caps(void) {
  struct Object* setup = NewPrinterSetup();
  PrintSetup("a new setup", setup);
  /* Lifts both maxima on the same setup, so that the values printed after opening can be set
     against those of the new setup above. */
  printerSetupMaxResSetter(setup, kMaxVertical, kNoLimit);
  printerSetupMaxResSetter(setup, kMaxHorizontal, kNoLimit);
  struct Object* g = RuntimeOpenPrinter(setup);
  PrintSetup("maxima -1, opened", setup);
  RuntimeUnlockObject(g);
  PrintLog();

  /* Mixed units whose lengths mostly do not come out whole, so truncating and rounding can be told
     apart. At 60 dpi, 10 mm is 23.6 pixels, which truncates to 23 but rounds to 24; at 50 dpi, 7
     pt is 4.86, giving 4 against 5. */
  vq_standin_print_set("Settings.Document.Page.Margins.Left", "10 mm");
  vq_standin_print_set("Settings.Document.Page.Margins.Right", "0.5 in");
  vq_standin_print_set("Settings.Document.Page.Margins.Top", "7 pt");
  vq_standin_print_set("Settings.Document.Page.Margins.Bottom", "1 mm");
  /* Vertical and horizontal maxima differ on purpose, so a mix-up of the two axes would show in
     the output. */
  printerSetupMaxResSetter(setup, kMaxVertical, 50);
  printerSetupMaxResSetter(setup, kMaxHorizontal, 60);
  g = RuntimeOpenPrinter(setup);
  PrintSetup("maxima 50 and 60, opened", setup);
  PrintGraphics("  Graphics", g);
  RuntimeUnlockObject(g);
  PrintLog();

  printf("PageSetupDialog: %d, SetupString \"%s\"\n", printerSetupPageSetup(setup, 0),
         StringToCString(printerSetupStringGetter(setup, 0)));
  /* With the maxima lifted again, a limit seen in the next job comes from the resolution fields
     the dialog filled. */
  printerSetupMaxResSetter(setup, kMaxVertical, kNoLimit);
  printerSetupMaxResSetter(setup, kMaxHorizontal, kNoLimit);
  g = RuntimeOpenPrinter(setup);
  PrintSetup("maxima -1 again, opened", setup);
  RuntimeUnlockObject(g);
  RuntimeUnlockObject(setup);
  /* Throws away the log of the last job, then puts back the margins changed above, so that
     Settings starts from the small page. */
  vq_standin_print_take_log();
  SmallPage();
}

static void Settings(void) {
  struct Object* setup = NewPrinterSetup();
  printerSetupMaxResSetter(setup, kMaxVertical, kNoLimit);
  printerSetupMaxResSetter(setup, kMaxHorizontal, kNoLimit);
  vq_standin_print_set("Settings.Output.Resolution.DPI.X", "0");
  vq_standin_print_set("Settings.Output.Resolution.DPI.Y", "30");
  vq_standin_print_set("Settings.Output.Job.NumCopies", "3");
  struct Object* g = RuntimeOpenPrinter(setup);
  /* Index 1 is the horizontal resolution and index 0 the vertical, so the pair prints as X by Y. */
  printf("DPI.X 0, DPI.Y 30, three copies: resolution %d x %d\n", printerSetupInfoGetter(setup, 1),
         printerSetupInfoGetter(setup, 0));
  PrintGraphics("  Graphics", g);
  RuntimeUnlockObject(g);

  vq_standin_print_set("Settings.Output.Resolution.DPI.X", "");
  vq_standin_print_set("Settings.Output.Resolution.DPI.Y", "600");
  vq_standin_print_set("Settings.Output.Job.NumCopies", "");
  g = RuntimeOpenPrinter(setup);
  printf("DPI.X and NumCopies unreadable: resolution %d x %d\n", printerSetupInfoGetter(setup, 1),
         printerSetupInfoGetter(setup, 0));
  PrintGraphics("  Graphics", g);
  RuntimeUnlockObject(g);
  RuntimeUnlockObject(setup);
  vq_standin_print_take_log();
  /* Puts back 600 dpi and a single copy, so a test added after this one does not inherit the
     values tried here. */
  vq_standin_print_set("Settings.Output.Resolution.DPI.X", "600");
  vq_standin_print_set("Settings.Output.Job.NumCopies", "1");
}

/* The tests share the library's settings, so their order matters: SmallPage has to come first, and
   Caps and Settings tidy up after themselves. */
VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  SmallPage();
  OnePage();
  FourPages();
  Caps();
  Settings();
  /* Each Graphics, setup and picture has been unlocked by now, so a count above 0 means something
     still holds a library object. */
  printf("the library's objects alive at the end: %d\n", vq_standin_print_live_objects());
  return 0;
}
