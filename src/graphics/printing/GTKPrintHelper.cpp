// Print jobs: starting one (with or without the print dialog), the information
// indexes read from the job's configuration, and the pages handed to the library.
#include "graphics/printing/GTKPrintHelper.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graphics/context/Graphics.h"
#include "graphics/gtk/DrawablePixels.h"
#include "graphics/language/GraphicsObject.h"
#include "graphics/printing/GnomePrint.h"
#include "graphics/printing/PrintPane.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/loop/DialogRun.h"

namespace {

// Runs a print job through the functions bound in GnomePrint.cpp. Start creates the job,
// optionally asks the user, settles the resolutions, then builds an offscreen PrintPane with a
// Graphics object and begins the first page. Drawing lands in that pane until EndPage hands its
// pixels to the library as one image; BeginPage then clears the pane for the next page. Close
// sends the job to print, and ReleaseObjects drops the job, context and configuration that the
// methods share.
constexpr const char* kSource = "../Common/Linux/GTKPrintHelper";
constexpr int kBeginPaneLine = 910, kBeginGraphicsLine = 913, kEndPaneLine = 924, kEndGraphicsLine = 931;

constexpr int32_t kDefaultResolution = 72;
// Serves as the upper end of the dialog's range and as the last page when no range was chosen.
constexpr int32_t kEveryPage = 0xFFFF;
// The dialog shows the page range and the number of copies.
constexpr gint kDialogFlags = 3;
constexpr gint kRangeFlags = 6;

const guchar* Text(const char* text) { return reinterpret_cast<const guchar*>(text); }

// The process-wide page counter: pages are named "1", "2", … across jobs.
int32_t gNextPage = 1;

// A missing key and a stored 0 both give 72; a resolution of 0 would turn every length into 0
// pixels.
int32_t ReadResolution(const gnomeprint::Functions& f, void* config, const char* key) {
  gint value = 0;
  if (!f.configGetInt(config, Text(key), &value) || value == 0) return kDefaultResolution;
  return value;
}

// The no-limit value is -1, so it has to be tested before std::min, which would otherwise pick it.
// 600 with a limit of 300 gives 300; with -1 it stays 600.
int32_t Capped(int32_t resolution, int32_t limit) {
  return limit == GTKPrintHelper::kNoLimit ? resolution : std::min(resolution, limit);
}

void Unref(void* object) {
  if (object) g_object_unref(object);
}

// Runs the print dialog; false when the user cancels it or closes its window,
// and when the run ends without an answer (the waiting thread was killed, the
// application quits, the dialog went away).
bool RunDialog(const gnomeprint::Functions& f, GtkWidget* dialog) {
  f.dialogConstructRangePage(dialog, kRangeFlags, 0, kEveryPage, Text("None"), Text("Page Range"));
  gtk_widget_show(dialog);
  gint response = RunDialogUntilAnswered(GTK_DIALOG(dialog));
  // Any response other than these three lets the job go on.
  return response != GTK_RESPONSE_CANCEL && response != GTK_RESPONSE_DELETE_EVENT && response != GTK_RESPONSE_NONE;
}

// The dialog is referenced for as long as the job needs it, even when something
// destroys it while it runs.
void DestroyDialog(GtkWidget* dialog) {
  // Destroying the widget does not give up the reference Start took, so that one is released
  // separately, and last.
  if (!dialog) return;
  gtk_widget_destroy(dialog);
  g_object_unref(dialog);
}

}  // namespace

RuntimeObject* GTKPrintHelper::Open(const PrintResolutionCap* setup) { return Start(setup, false); }

RuntimeObject* GTKPrintHelper::OpenWithDialog(const PrintResolutionCap* setup) { return Start(setup, true); }

RuntimeObject* GTKPrintHelper::Start(const PrintResolutionCap* setup, bool withDialog) {
  // While a print pane is registered, a second start answers nil; ForgetPrintPane makes the helper
  // available again.
  if (!LoadGnomePrint() || mPrintPane) return nullptr;
  const gnomeprint::Functions& f = *gnomeprint::Library();
  // A setup used again starts from the new job's configuration.
  ReleaseObjects();
  void* job = f.jobNew(nullptr);
  if (!job) return nullptr;
  // Until the members are set further down, the job and configuration are held only in locals, so
  // an early return must release both itself.
  void* config = f.jobGetConfig(job);

  GtkWidget* dialog = nullptr;
  if (withDialog) {
    dialog = f.dialogNew(job, Text("Print Dialog"), kDialogFlags);
    // A new widget's reference is floating; sinking it gives this function a reference of its own,
    // which DestroyDialog releases.
    if (dialog) g_object_ref_sink(dialog);
    if (!dialog || !RunDialog(f, dialog)) {
      DestroyDialog(dialog);
      Unref(config);
      Unref(job);
      return nullptr;
    }
  }

  // Fetched only after the dialog was accepted, so the cancel path has no context to release.
  void* context = f.jobGetContext(job);
  int32_t horizontal = kDefaultResolution, vertical = kDefaultResolution;
  if (config) {
    horizontal = ReadResolution(f, config, "Settings.Output.Resolution.DPI.X");
    vertical = ReadResolution(f, config, "Settings.Output.Resolution.DPI.Y");
  }
  // The caps apply in turn and the lowest wins: a configured 600, a helper limit of 300 and a
  // setup of 150 give 150.
  horizontal = Capped(horizontal, mMaxHorizontalResolution);
  vertical = Capped(vertical, mMaxVerticalResolution);
  if (setup) {
    horizontal = std::min(horizontal, setup->horizontal);
    vertical = std::min(vertical, setup->vertical);
  }
  // These must be set before the pane is made: GetInfo computes the pane's size from the
  // configuration and the resolutions. From here on ReleaseObjects does the cleanup.
  mJob = job;
  mContext = context;
  mConfig = config;
  mHorizontalResolution = horizontal;
  mVerticalResolution = vertical;

  gint copies = 0;
  if (!config || !f.configGetInt(config, Text("Settings.Output.Job.NumCopies"), &copies)) copies = 0;
  gint first = 0, last = kEveryPage;
  if (dialog) {
    f.dialogGetRangePage(dialog, &first, &last);
    // A range of 0 to 0 is widened to 0 to 0xFFFF, the same range a job without a dialog gets.
    if (first == 0 && last == 0) last = kEveryPage;
  }

  RuntimeObject* object = nullptr;
  // The rectangle takes the height before the width.
  auto* pane = new PrintPane(VQ::Rect{0, 0, int16_t(GetInfo(kPrintInfoPrintableHeight)),
                                      int16_t(GetInfo(kPrintInfoPrintableWidth))});
  Graphics* g = context ? pane->NewGraphics() : nullptr;
  if (g) {
    g->SetPrinting(true);
    // From here the Graphics owns the pane; only when no Graphics was made is the pane deleted
    // below.
    g->SetOwnsPane(true);
    object = NewGraphicsObject(g);
  } else {
    delete pane;
  }
  DestroyDialog(dialog);
  if (!object) {
    ReleaseObjects();
    return nullptr;
  }
  pane->SetResolutions(horizontal, vertical);
  pane->SetPrintJob(this);
  pane->SetGraphics(g);
  auto* graphics = reinterpret_cast<GraphicsObject*>(object);
  graphics->copies = copies;
  graphics->firstPage = first;
  graphics->lastPage = last;
  // BeginPage reports a failed assertion unless the pane is registered here and already has its
  // Graphics, so both steps come before it.
  mPrintPane = pane;
  BeginPage();
  return object;
}

int32_t GTKPrintHelper::LengthInPixels(const char* key, int32_t resolution) {
  const gnomeprint::Functions* f = gnomeprint::Library();
  gdouble value = 0;
  const gnomeprint::Unit* unit = nullptr;
  if (!f || !mConfig || !f->configGetLength(mConfig, Text(key), &value, &unit)) return 0;
  double points = unit ? value * unit->unitToBase : value;
  // A point is 1/72 inch: 595 points at 300 dpi are 2479.17, truncated to 2479. The test below
  // also comes before the conversion to int32_t, which is undefined for an infinite or NaN value.
  double pixels = std::trunc(points * resolution / 72.0);
  // The configuration is the library's: a length beyond any page reads 0.
  if (!std::isfinite(pixels) || std::fabs(pixels) > 0x7FFF) return 0;
  return int32_t(pixels);
}

int32_t GTKPrintHelper::GetInfo(int32_t index) {
  if (!LoadGnomePrint()) return 0;
  switch (index) {
    case kPrintInfoVerticalResolution: return mVerticalResolution;
    case kPrintInfoHorizontalResolution: return mHorizontalResolution;
    // The left edge is negative, so adding it subtracts the left margin: with margins of 18 on a
    // page 612 wide, -18 + 612 - 18 gives 576.
    case kPrintInfoPrintableWidth:
      return GetInfo(kPrintInfoPageLeft) + GetInfo(kPrintInfoPageWidth) -
             LengthInPixels("Settings.Document.Page.Margins.Right", mHorizontalResolution);
    case kPrintInfoPrintableHeight:
      return GetInfo(kPrintInfoPageTop) + GetInfo(kPrintInfoPageHeight) -
             LengthInPixels("Settings.Document.Page.Margins.Bottom", mVerticalResolution);
    // Left and top are negated margins: they place the paper's corner relative to the printable
    // area's corner, which is the origin.
    case kPrintInfoPageLeft: return -LengthInPixels("Settings.Document.Page.Margins.Left", mHorizontalResolution);
    case kPrintInfoPageTop: return -LengthInPixels("Settings.Document.Page.Margins.Top", mVerticalResolution);
    case kPrintInfoPageWidth:
      return LengthInPixels("Settings.Output.Media.PhysicalSize.Width", mHorizontalResolution);
    case kPrintInfoPageHeight:
      return LengthInPixels("Settings.Output.Media.PhysicalSize.Height", mVerticalResolution);
    case kPrintInfoMaxVerticalResolution: return mMaxVerticalResolution;
    case kPrintInfoMaxHorizontalResolution: return mMaxHorizontalResolution;
    default: return 0;
  }
}

void GTKPrintHelper::BeginPage() {
  const gnomeprint::Functions* f = gnomeprint::Library();
  if (!f) return;
  // Sixteen characters hold any 32-bit number with its sign and terminator, 12 at most.
  char name[16];
  std::snprintf(name, sizeof name, "%d", int(gNextPage++));
  f->beginPage(mContext, Text(name));
  if (!mPrintPane) {
    ReportFailedAssertion(kSource, kBeginPaneLine, "mPrintPane");
    return;
  }
  Graphics* g = mPrintPane->GetGraphics();
  if (!g) {
    ReportFailedAssertion(kSource, kBeginGraphicsLine, "gfx");
    return;
  }
  mPrintPane->InvalidateCache();
  g->EraseRect(mPrintPane->Bounds());
}

// If the pixmap is absent or its pixels cannot be copied, the page is still shown, just without an
// image.
void GTKPrintHelper::EndPage() {
  const gnomeprint::Functions* f = gnomeprint::Library();
  if (!f) return;
  if (!mPrintPane) {
    ReportFailedAssertion(kSource, kEndPaneLine, "mPrintPane");
    return;
  }
  if (!mPrintPane->GetGraphics()) {
    ReportFailedAssertion(kSource, kEndGraphicsLine, "gfx");
    return;
  }
  int w = mPrintPane->Width(), h = mPrintPane->Height();
  GdkPixbuf* pixbuf = nullptr;
  if (GdkPixmap* pixmap = mPrintPane->GetPixmap(); pixmap && w > 0 && h > 0) {
    // Made without alpha because rgbImage expects three bytes per pixel.
    pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
    if (pixbuf && !CopyDrawablePixels(pixbuf, pixmap, nullptr, 0, 0, 0, 0, w, h)) {
      g_object_unref(pixbuf);
      pixbuf = nullptr;
    }
  }
  double left = GetInfo(kPrintInfoPageLeft), top = GetInfo(kPrintInfoPageTop);
  double pageWidth = GetInfo(kPrintInfoPageWidth), pageHeight = GetInfo(kPrintInfoPageHeight);
  // The library draws an image into a unit square, so the matrix first scales that square to page
  // size and then moves it by left and top. The gsave and grestore around it keep the matrix from
  // affecting later drawing.
  const gdouble matrix[6] = {pageWidth - 2 * left, 0, 0, pageHeight - 2 * top, left, top};
  f->gsave(mContext);
  f->concat(mContext, matrix);
  f->moveTo(mContext, 0, 0);
  if (pixbuf) {
    f->rgbImage(mContext, gdk_pixbuf_get_pixels(pixbuf), w, h, gdk_pixbuf_get_rowstride(pixbuf));
    g_object_unref(pixbuf);
  }
  f->grestore(mContext);
  f->showPage(mContext);
}

// Does nothing without a job. The job is closed before it is printed, and its objects stay held
// until ReleaseObjects.
void GTKPrintHelper::Close() {
  const gnomeprint::Functions* f = gnomeprint::Library();
  if (!f || !mJob) return;
  f->jobClose(mJob);
  f->jobPrint(mJob);
}

// Clearing the members makes a repeated call harmless, which Start relies on when it calls this
// before every new job. The print pane is not touched.
void GTKPrintHelper::ReleaseObjects() {
  Unref(mContext);
  Unref(mConfig);
  Unref(mJob);
  mContext = mConfig = mJob = nullptr;
}
