// Printing on a machine without the GNOME print libraries (the library is not
// on this binary's path): both open functions answer nil on every call, the
// library is looked for once, every PrinterSetup property reads 0, and no
// PrinterSetup object outlives a failed open.
#include <gtest/gtest.h>

#include "graphics/printing/GTKPrintHelper.h"
#include "graphics/printing/GnomePrint.h"
#include "graphics/printing/PrinterSetup.h"
#include "runtime/objects/ObjectDefinition.h"
#include "support/AlertCapture.h"

namespace {

int gLoads = 0;
gnomeprint::Loader gRealLoader = nullptr;

void* CountingLoader(const string& name) {
  ++gLoads;
  EXPECT_STREQ(name.CString(), "libgnomeprintui-2-2");
  return gRealLoader(name);
}

class PrintingWithoutLibrary : public testing::Test {
 protected:
  static void SetUpTestSuite() { gRealLoader = gnomeprint::SetLoader(CountingLoader); }
  static void TearDownTestSuite() { gnomeprint::SetLoader(gRealLoader); }

  static RuntimeObject* NewSetup() { return ObjectDefinition::NewInstance(GetPrinterSetupDefinition()); }
};

TEST_F(PrintingWithoutLibrary, OpeningAnswersNilEveryTimeAndLooksForTheLibraryOnce) {
  RuntimeObject* setup = NewSetup();
  int32_t live = GetLiveObjectCount();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(RuntimeOpenPrinter(nullptr), nullptr);
    EXPECT_EQ(RuntimeOpenPrinterDialog(nullptr, nullptr), nullptr);
    EXPECT_EQ(RuntimeOpenPrinter(setup), nullptr);
    EXPECT_EQ(RuntimeOpenPrinterDialog(setup, nullptr), nullptr);
  }
  EXPECT_EQ(gLoads, 1);
  EXPECT_FALSE(LoadGnomePrint());
  EXPECT_EQ(gLoads, 1);
  // Neither the setups made for nil nor references to the given one stay behind.
  EXPECT_EQ(GetLiveObjectCount(), live);
  EXPECT_EQ(ActivePrintObject(), nullptr);
  EXPECT_EQ(setup->refCount, 1);
  RuntimeUnlockObject(setup);
}

TEST_F(PrintingWithoutLibrary, EveryPropertyReadsZero) {
  RuntimeObject* setup = NewSetup();
  printerSetupMaxResSetter(setup, kPrintInfoMaxVerticalResolution, 300);
  printerSetupMaxResSetter(setup, kPrintInfoMaxHorizontalResolution, -1);
  for (int32_t index = 0; index <= 12; ++index) EXPECT_EQ(printerSetupInfoGetter(setup, index), 0) << index;

  const string text("Letter");
  printerSetupStringSetter(setup, 0, text.Storage());
  EXPECT_EQ(printerSetupPageSetup(setup, nullptr), 0);
  EXPECT_EQ(printerSetupStringGetter(setup, 0), nullptr);
  EXPECT_EQ(printerSetupGetLandscape(setup, 0), 0);
  printerSetupSetLandscape(setup, 0, 1);
  EXPECT_EQ(printerSetupGetLandscape(setup, 0), 0);
  RuntimeUnlockObject(setup);
}

TEST_F(PrintingWithoutLibrary, ANilSetupIsReported) {
  AlertCapture alerts;
  EXPECT_EQ(printerSetupInfoGetter(nullptr, 0), 0);
  printerSetupMaxResSetter(nullptr, kPrintInfoMaxVerticalResolution, 1);
  ASSERT_EQ(alerts.count(), 2u);
  EXPECT_EQ(alerts.conditions(), (std::vector<std::string>{"obj", "obj"}));
  EXPECT_EQ(alerts.reports()[0].line, 1123);
  EXPECT_EQ(alerts.reports()[1].line, 1213);
  EXPECT_EQ(alerts.reports()[0].sourceFile, "../Common/runprint");
}

}  // namespace
