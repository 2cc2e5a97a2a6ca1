// The offscreen page of a print job: the application's Graphics object draws
// into it; NextPage (and Erase, which the Graphics class's NextPage calls) sends
// the page and begins the next. The last page is sent, and the job closed and
// printed, when the pane goes with its Graphics object.
#pragma once

#include "graphics/drawables/DrawablePane.h"
#include "runtime/objects/RuntimeObject.h"

class GTKPrintHelper;

class PrintPane : public DrawablePane {
 public:
  // Depth 8; resolutions 72 until the job gives its own.
  explicit PrintPane(const VQ::Rect& bounds);
  // Sends the last page, closes and prints the job, then gives up the setup object.
  ~PrintPane() override;

  // The width and height of the pane's bounds.
  void GetSize(int& width, int& height) override;
  void Erase() override;

  void NextPage();
  // Drawing into a page is never skipped.
  bool SkipDrawing() { return false; }

  void SetResolutions(int32_t horizontal, int32_t vertical) {
    mHorizontalResolution = horizontal;
    mVerticalResolution = vertical;
  }
  int32_t HorizontalResolution() const { return mHorizontalResolution; }
  int32_t VerticalResolution() const { return mVerticalResolution; }
  void SetPrintJob(GTKPrintHelper* job) { mHelper = job; }
  // The native context of the job's Graphics object, which owns this pane.
  void SetGraphics(Graphics* g) { mGraphics = g; }
  Graphics* GetGraphics() const { return mGraphics; }
  // The PrinterSetup object of the job (one reference, given up with the pane).
  void AdoptSetup(RuntimeObject* setup) { mSetup = setup; }

 private:
  int32_t mHorizontalResolution = 72;
  int32_t mVerticalResolution = 72;
  GTKPrintHelper* mHelper = nullptr;  // not owned
  Graphics* mGraphics = nullptr;      // not owned
  RuntimeObject* mSetup = nullptr;
};

// The print pane behind a Graphics object's context; nil for other objects.
PrintPane* PrintPaneOfGraphics(RuntimeObject* graphics);
