// The print job's offscreen page: next pages and the end of the job.
#include "graphics/printing/PrintPane.h"

#include "graphics/context/Graphics.h"
#include "graphics/language/GraphicsObject.h"
#include "graphics/printing/GTKPrintHelper.h"
#include "graphics/printing/PrinterSetup.h"
#include "runtime/app/RuntimeErrorAlert.h"

namespace {

constexpr const char* kSource = "../Common/runprint";
constexpr int kHelperLine = 700;
constexpr int32_t kPageDepth = 8;

}  // namespace

PrintPane::PrintPane(const VQ::Rect& bounds) : DrawablePane(bounds, kPageDepth) {}

PrintPane::~PrintPane() {
  if (GTKPrintHelper* helper = mHelper) {
    mHelper = nullptr;
    helper->EndPage();
    helper->Close();
    helper->ForgetPrintPane();
  }
  mGraphics = nullptr;
  if (RuntimeObject* setup = mSetup) {
    mSetup = nullptr;
    ReleaseActivePrintObject(setup);
  }
}

void PrintPane::GetSize(int& width, int& height) {
  width = Width();
  height = Height();
}

void PrintPane::Erase() { NextPage(); }

void PrintPane::NextPage() {
  SetCurrentPane(this);
  if (!mHelper) {
    ReportFailedAssertion(kSource, kHelperLine, "mHelper");
    return;
  }
  mHelper->EndPage();
  mHelper->BeginPage();
}

PrintPane* PrintPaneOfGraphics(RuntimeObject* graphics) {
  Graphics* g = GraphicsContextOf(graphics);
  // Only a print job makes printing contexts, and always over a print pane.
  return g && g->Printing() ? static_cast<PrintPane*>(g->OwnerPane()) : nullptr;
}
