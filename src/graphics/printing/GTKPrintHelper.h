// A print job over the GNOME print libraries: the job, its context and
// configuration, the resolutions the pages are rendered at and the page being
// drawn. Each page is rendered into an offscreen PrintPane and handed to the
// library as one RGB image. Main thread only.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"

class PrintPane;

// Information indexes of GetInfo (device pixels unless said).
enum PrintInfo : int32_t {
  kPrintInfoVerticalResolution = 0,
  kPrintInfoHorizontalResolution = 1,
  kPrintInfoPrintableWidth = 4,
  kPrintInfoPrintableHeight = 5,
  kPrintInfoPageLeft = 6,
  kPrintInfoPageTop = 7,
  kPrintInfoPageWidth = 8,
  kPrintInfoPageHeight = 9,
  kPrintInfoMaxVerticalResolution = 10,
  kPrintInfoMaxHorizontalResolution = 11,
};

// What caps the resolutions of a job: a PrinterSetup object's two resolution fields.
struct PrintResolutionCap {
  int32_t vertical;
  int32_t horizontal;
};

class GTKPrintHelper {
 public:
  static constexpr int32_t kNoLimit = -1;

  GTKPrintHelper() = default;
  ~GTKPrintHelper() = default;
  GTKPrintHelper(const GTKPrintHelper&) = delete;
  GTKPrintHelper& operator=(const GTKPrintHelper&) = delete;

  // Starts a job, after the print dialog for OpenWithDialog, and answers a new
  // Graphics object that draws its first page; nil without the libraries, when
  // the dialog is cancelled or closed, or when the job cannot start. A setup
  // caps the resolutions.
  RuntimeObject* Open(const PrintResolutionCap* setup);
  RuntimeObject* OpenWithDialog(const PrintResolutionCap* setup);

  // The information index's value; every index reads 0 without the libraries.
  int32_t GetInfo(int32_t index);
  void SetMaxVerticalResolution(int32_t dpi) { mMaxVerticalResolution = dpi; }
  void SetMaxHorizontalResolution(int32_t dpi) { mMaxHorizontalResolution = dpi; }

  // Names and begins a page and erases the print pane to white.
  void BeginPage();
  // Hands the print pane's pixels to the library as the page and shows it.
  void EndPage();
  // Closes the job and prints it.
  void Close();
  // Releases the context, the configuration and the job, and forgets them.
  void ReleaseObjects();
  // The print pane is going away.
  void ForgetPrintPane() { mPrintPane = nullptr; }

 private:
  RuntimeObject* Start(const PrintResolutionCap* setup, bool withDialog);
  int32_t LengthInPixels(const char* key, int32_t resolution);

  void* mJob = nullptr;
  void* mContext = nullptr;
  void* mConfig = nullptr;
  int32_t mVerticalResolution = 72;
  int32_t mHorizontalResolution = 72;
  int32_t mMaxVerticalResolution = 72;
  int32_t mMaxHorizontalResolution = 72;
  PrintPane* mPrintPane = nullptr;
};

