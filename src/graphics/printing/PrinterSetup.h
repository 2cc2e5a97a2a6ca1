// The PrinterSetup class and the printer functions: OpenPrinter and
// OpenPrinterDialog answer a Graphics object whose pages are printed as the
// application draws; a PrinterSetup carries the settings (resolutions, margins,
// page sizes) of the jobs opened with it.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

class GTKPrintHelper;
class ObjectDefinition;

struct PrinterSetupObject {
  RuntimeObject header;
  GTKPrintHelper* mHelper;  // owned
  int32_t verticalResolution;    // caps the jobs opened with this setup
  int32_t horizontalResolution;
};

constexpr int32_t kPrinterSetupInstanceSize = 44;

ObjectDefinition* GetPrinterSetupDefinition();

// The PrinterSetup object of the job in progress (nil when there is none).
RuntimeObject* ActivePrintObject();
// A job's print pane gives up its setup: it stops being the active print object
// and loses the job's reference.
void ReleaseActivePrintObject(RuntimeObject* setup);

extern "C" {
void PrinterSetupConstructor(RuntimeObject* setup);
void PrinterSetupDestructor(RuntimeObject* setup);
int32_t printerSetupInfoGetter(RuntimeObject* setup, int32_t index);
void printerSetupMaxResSetter(RuntimeObject* setup, int32_t index, int32_t value);
stringStorage* printerSetupStringGetter(RuntimeObject* setup, int32_t parameter);
void printerSetupStringSetter(RuntimeObject* setup, int32_t parameter, stringStorage* value);
int32_t printerSetupPageSetup(RuntimeObject* setup, RuntimeObject* window);
int32_t printerSetupGetLandscape(RuntimeObject* setup, int32_t parameter);
void printerSetupSetLandscape(RuntimeObject* setup, int32_t parameter, int32_t value);
RuntimeObject* RuntimeOpenPrinter(RuntimeObject* setup);
RuntimeObject* RuntimeOpenPrinterDialog(RuntimeObject* setup, RuntimeObject* window);
}
