/* A stand-in for the GNOME print library, put on the library path only by the
   printing tests: it exports the 27 functions the print binding looks up. Its
   configuration is a table of texts that a test changes through
   vq_standin_print_set; lengths are written as "<number> <unit>" with the unit
   pt, mm or in. The job writes what it is asked and given into a log (the
   integers read, page names, matrices, page images, closing and printing) and
   keeps a copy of the last page image. The print dialog is a real GtkDialog
   with "_Cancel" (-6) and "_Print" (-5) buttons; its page range comes from the
   keys "Dialog.Range.First" and "Dialog.Range.Last". */
#include <gtk/gtk.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Answers print calls from process-wide state instead of a printer. Settings that a test writes
   are read back through the typed configuration getters, which parse the stored text on each call,
   so a change takes effect at the next read. Several of the calls on a job or its context add
   lines to one log, and an image call replaces the kept page, which the test then samples by
   pixel. Jobs, contexts and configurations are bare GObjects tied together by data attached to the
   job. Settings, log and page belong to no job and outlast them, so they carry over between tests
   in one process. */
typedef struct {
  guint version;
  guint base;
  gdouble unittobase;
  const guchar* name;
  const guchar* abbr;
  const guchar* plural;
  const guchar* abbr_plural;
} StandInUnit;

/* unittobase converts to points: 1 mm is 72.0 / 25.4, about 2.835 pt, and 1 in is 72 pt.
   gnome_print_config_get_length hands out pointers into this table, so its rows must live as long
   as the process. */
static const StandInUnit kUnits[] = {
    {0, 1, 1.0, (const guchar*)"Point", (const guchar*)"pt", (const guchar*)"Points", (const guchar*)"pt"},
    {0, 1, 72.0 / 25.4, (const guchar*)"Millimeter", (const guchar*)"mm", (const guchar*)"Millimeters",
     (const guchar*)"mm"},
    {0, 1, 72.0, (const guchar*)"Inch", (const guchar*)"in", (const guchar*)"Inches", (const guchar*)"in"},
};

/* Eleven of the 16 rows are filled at the start, which leaves five for keys that a test adds.
   kTextSize includes the terminating zero, so a key or value keeps at most 95 characters. */
enum { kKeyCount = 16, kTextSize = 96 };
typedef struct {
  char key[kTextSize];
  char value[kTextSize];
} Setting;

/* Rows without an initializer are zeroed, and an empty key marks a row as free. The range keys
   hold "0", which counts as readable, so the dialog answers 0 to 0 until a test changes them. */
static Setting gSettings[kKeyCount] = {
    {"Settings.Output.Resolution.DPI.X", "600"},
    {"Settings.Output.Resolution.DPI.Y", "600"},
    {"Settings.Output.Job.NumCopies", "1"},
    {"Settings.Document.Page.Margins.Left", "36 pt"},
    {"Settings.Document.Page.Margins.Right", "36 pt"},
    {"Settings.Document.Page.Margins.Top", "36 pt"},
    {"Settings.Document.Page.Margins.Bottom", "36 pt"},
    {"Settings.Output.Media.PhysicalSize.Width", "612 pt"},
    {"Settings.Output.Media.PhysicalSize.Height", "792 pt"},
    {"Dialog.Range.First", "0"},
    {"Dialog.Range.Last", "0"},
};

/* Null until something is logged, and again after the log is taken. */
static GString* gLog;
static int gLiveObjects;
/* An owned copy of the image; the size and stride below mean something only while it is not null. */
static guchar* gPage;
static int gPageWidth, gPageHeight, gPageStride;
/* The range last given to the dialog, used when a range key is unreadable. */
static int gRangeStart, gRangeEnd;

static void Log(const char* format, ...) {
  if (!gLog) gLog = g_string_new("");
  va_list arguments;
  va_start(arguments, format);
  g_string_append_vprintf(gLog, format, arguments);
  va_end(arguments);
  g_string_append_c(gLog, '\n');
}

/* An empty value and an unknown key both give null, so the getters need one check for the two. The
   result points into gSettings and is not for the caller to free or keep across a change. */
static const char* Lookup(const char* key) {
  for (int i = 0; i < kKeyCount; ++i)
    if (gSettings[i].key[0] && strcmp(gSettings[i].key, key) == 0) return gSettings[i].value[0] ? gSettings[i].value : 0;
  return 0;
}

/* The test's side. An empty value makes the key unreadable. */
void vq_standin_print_set(const char* key, const char* value) {
  /* The first free row is only noted during the search and used after the whole table has been
     compared, so a key is never stored twice. */
  int free = -1;
  for (int i = 0; i < kKeyCount; ++i) {
    if (strcmp(gSettings[i].key, key) == 0) {
      snprintf(gSettings[i].value, kTextSize, "%s", value);
      return;
    }
    if (free < 0 && !gSettings[i].key[0]) free = i;
  }
  /* With the table full a new key is ignored; keys already in it can still be changed. */
  if (free < 0) return;
  snprintf(gSettings[free].key, kTextSize, "%s", key);
  snprintf(gSettings[free].value, kTextSize, "%s", value);
}

/* What the log holds since the last call (the caller frees nothing; the text
   stays valid until the next call). */
const char* vq_standin_print_take_log(void) {
  static char* taken;
  g_free(taken);
  /* g_string_free with FALSE frees the GString but hands over its characters, which taken then
     owns. An empty log gives an empty string, not null. */
  taken = gLog ? g_string_free(gLog, FALSE) : g_strdup("");
  gLog = 0;
  return taken;
}

/* A job made without a configuration counts as three objects. The count returns to 0 only when the
   references handed out by the job's getters are dropped too. */
int vq_standin_print_live_objects(void) { return gLiveObjects; }

void vq_standin_print_page_size(int* width, int* height) {
  *width = gPage ? gPageWidth : 0;
  *height = gPage ? gPageHeight : 0;
}

/* The last page image's pixel as 0xRRGGBB; -1 outside it. */
int vq_standin_print_page_pixel(int x, int y) {
  if (!gPage || x < 0 || y < 0 || x >= gPageWidth || y >= gPageHeight) return -1;
  /* Pixels are three bytes with no alpha, and rows are stepped by the stride because it may exceed
     width * 3. Bytes 0x12, 0x34, 0x56 give 0x123456. */
  const guchar* p = gPage + y * gPageStride + x * 3;
  return p[0] << 16 | p[1] << 8 | p[2];
}

/* Jobs, contexts and configurations are plain objects, counted while alive. */
static void Died(gpointer data, GObject* object) {
  (void)data, (void)object;
  --gLiveObjects;
}
static gpointer NewObject(void) {
  GObject* o = g_object_new(G_TYPE_OBJECT, 0);
  ++gLiveObjects;
  /* The weak reference does not keep the object alive; GLib calls Died when the last real
     reference goes. */
  g_object_weak_ref(o, Died, 0);
  return o;
}

typedef struct {
  GObject* context;
  GObject* config;
} Job;
static GQuark JobQuark(void) { return g_quark_from_static_string("vq-standin-job"); }
static Job* JobOf(gpointer job) { return g_object_get_qdata(G_OBJECT(job), JobQuark()); }
/* A job holds its context and configuration until it goes. */
static void FreeJob(gpointer data) {
  Job* parts = data;
  g_object_unref(parts->context);
  g_object_unref(parts->config);
  g_free(parts);
}

/* The caller owns the returned job. A configuration passed in gains a reference, so the caller
   still releases its own; for null the job makes one. Attaching the parts with FreeJob as destroy
   function ties their release to the end of the job. */
gpointer gnome_print_job_new(gpointer config) {
  GObject* job = NewObject();
  Job* parts = g_new0(Job, 1);
  parts->context = NewObject();
  parts->config = config ? g_object_ref(config) : NewObject();
  g_object_set_qdata_full(job, JobQuark(), parts, FreeJob);
  return job;
}
/* Returns an added reference, which the caller must drop; the context can therefore outlive its
   job. */
gpointer gnome_print_job_get_context(gpointer job) { return g_object_ref(JobOf(job)->context); }
gpointer gnome_print_job_get_config(gpointer job) { return g_object_ref(JobOf(job)->config); }
int gnome_print_job_close(gpointer job) {
  (void)job;
  Log("close");
  return 0;
}
int gnome_print_job_print(gpointer job) {
  (void)job;
  Log("print");
  return 0;
}
int gnome_print_job_print_to_file(gpointer job, const char* output) {
  (void)job, (void)output;
  return 0;
}

int gnome_print_beginpage(gpointer context, const guchar* name) {
  (void)context;
  Log("beginpage \"%s\"", name);
  return 0;
}
int gnome_print_showpage(gpointer context) {
  (void)context;
  Log("showpage");
  return 0;
}
int gnome_print_gsave(gpointer context) {
  (void)context;
  return 0;
}
int gnome_print_grestore(gpointer context) {
  (void)context;
  return 0;
}
int gnome_print_concat(gpointer context, const double* m) {
  (void)context;
  Log("concat %g %g %g %g %g %g", m[0], m[1], m[2], m[3], m[4], m[5]);
  return 0;
}
int gnome_print_moveto(gpointer context, double x, double y) {
  (void)context;
  Log("moveto %g %g", x, y);
  return 0;
}
int gnome_print_rgbimage(gpointer context, const guchar* pixels, int width, int height, int rowstride) {
  (void)context;
  Log("rgbimage %d x %d, row stride %d", width, height, rowstride);
  g_free(gPage);
  /* Copied because the caller may reuse its buffer after the call. The copy reads rowstride *
     height bytes, so the buffer must include the padding of the last row. */
  gPage = g_memdup(pixels, (guint)(rowstride * height));
  gPageWidth = width;
  gPageHeight = height;
  gPageStride = rowstride;
  return 0;
}
int gnome_print_show(gpointer context, const guchar* text) {
  (void)context, (void)text;
  return 0;
}
int gnome_print_translate(gpointer context, double x, double y) {
  (void)context, (void)x, (void)y;
  return 0;
}
int gnome_print_rect_stroked(gpointer context, double x, double y, double width, double height) {
  (void)context, (void)x, (void)y, (void)width, (void)height;
  return 0;
}
int gnome_print_line_stroked(gpointer context, double x0, double y0, double x1, double y1) {
  (void)context, (void)x0, (void)y0, (void)x1, (void)y1;
  return 0;
}

void gnome_print_config_dump(gpointer config) { (void)config; }
guchar* gnome_print_config_get(gpointer config, const guchar* key) {
  (void)config;
  const char* value = Lookup((const char*)key);
  /* A heap copy that the caller releases with g_free. */
  return value ? (guchar*)g_strdup(value) : 0;
}
int gnome_print_config_get_int(gpointer config, const guchar* key, int* value) {
  (void)config;
  const char* text = Lookup((const char*)key);
  /* Logged before the check, so that a test also sees attempts to read an unreadable key. */
  Log("int %s: %s", key, text ? text : "(unreadable)");
  if (!text) return FALSE;
  *value = atoi(text);
  return TRUE;
}
int gnome_print_config_get_double(gpointer config, const guchar* key, double* value) {
  (void)config;
  const char* text = Lookup((const char*)key);
  if (!text) return FALSE;
  *value = g_ascii_strtod(text, 0);
  return TRUE;
}
int gnome_print_config_get_length(gpointer config, const guchar* key, double* value, const StandInUnit** unit) {
  (void)config;
  const char* text = Lookup((const char*)key);
  if (!text) return FALSE;
  /* For "10 mm" the number ends at the space, the spaces are skipped and "mm" picks the second
     row. The value stays 10 in its own unit; multiplied by unittobase it is about 28.35 pt. */
  char* end = 0;
  *value = g_ascii_strtod(text, &end);
  while (end && *end == ' ') ++end;
  for (size_t i = 0; i < sizeof kUnits / sizeof kUnits[0]; ++i)
    if (end && strcmp(end, (const char*)kUnits[i].abbr) == 0) {
      *unit = &kUnits[i];
      return TRUE;
    }
  /* A number with no unit, or with one not in the table, counts as a failure, and unit is left
     unset. */
  return FALSE;
}

GType gnome_print_dialog_get_type(void) { return GTK_TYPE_DIALOG; }
void gnome_print_dialog_construct(GtkWidget* dialog, gpointer job, const guchar* title, int flags) {
  (void)job, (void)flags;
  gtk_window_set_title(GTK_WINDOW(dialog), (const char*)title);
  gtk_dialog_add_button(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog), "_Print", GTK_RESPONSE_OK);
  gtk_window_set_default_size(GTK_WINDOW(dialog), 240, 120);
}
GtkWidget* gnome_print_dialog_new(gpointer job, const guchar* title, int flags) {
  GtkWidget* dialog = gtk_dialog_new();
  Log("dialog \"%s\", flags %d", title, flags);
  gnome_print_dialog_construct(dialog, job, title, flags);
  return dialog;
}
void gnome_print_dialog_construct_range_page(GtkWidget* dialog, int flags, int start, int end,
                                             const guchar* currentLabel, const guchar* rangeLabel) {
  (void)dialog;
  Log("range page: flags %d, %d to %d, \"%s\", \"%s\"", flags, start, end, currentLabel, rangeLabel);
  gRangeStart = start;
  gRangeEnd = end;
}
int gnome_print_dialog_get_range_page(GtkWidget* dialog, int* start, int* end) {
  (void)dialog;
  /* A readable key wins over the range given at construction; emptying the key brings that range
     back. */
  const char* first = Lookup("Dialog.Range.First");
  const char* last = Lookup("Dialog.Range.Last");
  *start = first ? atoi(first) : gRangeStart;
  *end = last ? atoi(last) : gRangeEnd;
  return 0;
}
