// The PrinterSetup class, its entry points, and opening a printer with or
// without the print dialog.
#include "graphics/printing/PrinterSetup.h"

#include <algorithm>

#include "graphics/printing/GTKPrintHelper.h"
#include "graphics/printing/PrintPane.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/ObjectDefinition.h"

namespace {

// Each setup object owns one GTKPrintHelper from construction to destruction, and the property and
// page-setup entry points work through it. Opening a printer takes one reference to a setup, the
// caller's or a new one, records it in gActivePrintObject and has its helper make the Graphics
// object. The reference then moves to the print pane behind that object, which gives it back
// through ReleaseActivePrintObject when it is destroyed, so setup and helper outlast the drawing.
// The extern "C" functions at the end are thin entry points over the functions in the anonymous
// namespace.
constexpr const char* kSource = "../Common/runprint";
// In each pair the first number is reported when the object is nil, the second when the object has
// no helper.
constexpr int kInfoObjectLine = 1123, kInfoHelperLine = 1124;
constexpr int kMaxResObjectLine = 1213, kMaxResHelperLine = 1214;
constexpr int kOpenObjectLine = 574, kOpenHelperLine = 575;
constexpr int kDialogObjectLine = 361, kDialogHelperLine = 362;
constexpr int32_t kDefaultResolution = 72;

// A plain pointer that holds no reference of its own. The job's reference belongs to OpenPrinter
// and then to the pane, so this must be cleared before that reference is given up.
RuntimeObject* gActivePrintObject = nullptr;

PrinterSetupObject* AsSetup(RuntimeObject* o) { return reinterpret_cast<PrinterSetupObject*>(o); }

// The setup's print job, or nil after reporting what is missing.
GTKPrintHelper* HelperOf(RuntimeObject* o, int objectLine, int helperLine) {
  // The object is tested before its helper because the helper is read through it.
  if (!o) {
    ReportFailedAssertion(kSource, objectLine, "obj");
    return nullptr;
  }
  GTKPrintHelper* helper = AsSetup(o)->mHelper;
  if (!helper) ReportFailedAssertion(kSource, helperLine, "obj->mHelper");
  return helper;
}

// The index is the number in the property's row, so one getter serves all the integer properties.
// After a reported failure the answer is 0.
__attribute__((noinline)) int32_t Info(RuntimeObject* o, int32_t index) {
  GTKPrintHelper* helper = HelperOf(o, kInfoObjectLine, kInfoHelperLine);
  return helper ? helper->GetInfo(index) : 0;
}

__attribute__((noinline)) void SetMaxResolution(RuntimeObject* o, int32_t index, int32_t value) {
  GTKPrintHelper* helper = HelperOf(o, kMaxResObjectLine, kMaxResHelperLine);
  if (!helper) return;
  // Both maximum properties share this setter and only the index tells them apart. Any other index
  // changes nothing.
  if (index == kPrintInfoMaxVerticalResolution) helper->SetMaxVerticalResolution(value);
  else if (index == kPrintInfoMaxHorizontalResolution) helper->SetMaxHorizontalResolution(value);
}

__attribute__((noinline)) int32_t PageSetup(RuntimeObject* o) {
  PrinterSetupObject* s = AsSetup(o);
  if (!s || !s->mHelper) return 0;
  // Copies the helper's present resolutions into the setup, where OpenPrinter later picks them up
  // as the cap for a job. Without a helper the fields keep their earlier values.
  s->verticalResolution = s->mHelper->GetInfo(kPrintInfoVerticalResolution);
  s->horizontalResolution = s->mHelper->GetInfo(kPrintInfoHorizontalResolution);
  return 0;
}

__attribute__((noinline)) void Construct(RuntimeObject* o) {
  PrinterSetupObject* s = AsSetup(o);
  s->mHelper = new GTKPrintHelper();
  // A setup whose page setup has not run therefore caps its jobs at 72 by 72.
  s->verticalResolution = kDefaultResolution;
  s->horizontalResolution = kDefaultResolution;
}

__attribute__((noinline)) void Destruct(RuntimeObject* o) {
  PrinterSetupObject* s = AsSetup(o);
  if (GTKPrintHelper* helper = s->mHelper) {
    // The field is cleared first, so nothing reached from ReleaseObjects can find a helper that is
    // going away.
    s->mHelper = nullptr;
    helper->ReleaseObjects();
    delete helper;
  }
}

// Opens a job on the active print object's print job: setup itself, or a new
// PrinterSetup when there is none. The job's print pane keeps the active
// object until the job ends; when nothing opens it is released at once.
__attribute__((noinline)) RuntimeObject* OpenPrinter(RuntimeObject* setup, bool withDialog) {
  RuntimeObject* active = setup;
  // The caller keeps its own reference, so the job takes another. A new instance has no other
  // holder and brings its own, so on both paths there is exactly one to give up later.
  if (active) RuntimeLockObject(active);
  else active = ObjectDefinition::NewInstance(GetPrinterSetupDefinition());
  // Set before the helper runs, so ActivePrintObject already answers this setup while the job is
  // being opened.
  gActivePrintObject = active;
  if (!active) {
    ReportFailedAssertion(kSource, withDialog ? kDialogObjectLine : kOpenObjectLine, "activePrintObject");
    return nullptr;
  }
  GTKPrintHelper* helper = AsSetup(active)->mHelper;
  if (!helper) {
    if (withDialog)
      ReportFailedAssertion(kSource, kDialogHelperLine, "activePrintObject->mHelper", "There's no GTKPrintHelper!");
    else
      ReportFailedAssertion(kSource, kOpenHelperLine, "activePrintObject->mHelper");
    // No pane exists yet to take the reference, so it has to be dropped before leaving.
    ReleaseActivePrintObject(active);
    return nullptr;
  }
  PrintResolutionCap cap{0, 0};
  // Only a setup passed by the caller sets a cap. With fields of 300 and 300 the helper gets {300,
  // 300}; with no setup it gets nil, not the new object's 72 by 72.
  if (setup) cap = {AsSetup(setup)->verticalResolution, AsSetup(setup)->horizontalResolution};
  const PrintResolutionCap* capOfSetup = setup ? &cap : nullptr;
  RuntimeObject* graphics = withDialog ? helper->OpenWithDialog(capOfSetup) : helper->Open(capOfSetup);
  PrintPane* pane = PrintPaneOfGraphics(graphics);
  // AdoptSetup takes no further lock: the reference moves to the pane, whose destructor releases
  // it. Releasing it here as well would drop one too many.
  if (pane) pane->AdoptSetup(active);
  else ReleaseActivePrintObject(active);
  return graphics;
}

}  // namespace

RuntimeObject* ActivePrintObject() { return gActivePrintObject; }

void ReleaseActivePrintObject(RuntimeObject* setup) {
  if (!setup) return;
  // The comparison protects a later job: if setup A's pane goes while setup B is active, B stays
  // recorded. The pointer is cleared before the unlock because the unlock may destroy the object.
  if (gActivePrintObject == setup) gActivePrintObject = nullptr;
  RuntimeUnlockObject(setup);
}

// Gives the address and the name of a function from one token, so the two cannot disagree.
#define VQ_ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function
#define VQ_NO_ACCESSOR nullptr, nullptr

ObjectDefinition* GetPrinterSetupDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  // The next-to-last number of an integer row reaches the accessor as its index: reading PageLeft
  // calls printerSetupInfoGetter with 6. The numbers must therefore agree with the indexes that
  // GetInfo and SetMaxResolution understand.
  static PropertyDescriptor properties[] = {
      {0, "VerticalResolution", integer, VQ_ACCESSOR(printerSetupInfoGetter), VQ_NO_ACCESSOR, 0, 0},
      {0, "HorizontalResolution", integer, VQ_ACCESSOR(printerSetupInfoGetter), VQ_NO_ACCESSOR, 1, 0},
      {0, "Left", integer, VQ_ACCESSOR(printerSetupInfoGetter), VQ_NO_ACCESSOR, 2, 0},
      {0, "Top", integer, VQ_ACCESSOR(printerSetupInfoGetter), VQ_NO_ACCESSOR, 3, 0},
      {0, "Width", integer, VQ_ACCESSOR(printerSetupInfoGetter), VQ_NO_ACCESSOR, 4, 0},
      {0, "Height", integer, VQ_ACCESSOR(printerSetupInfoGetter), VQ_NO_ACCESSOR, 5, 0},
      {0, "PageLeft", integer, VQ_ACCESSOR(printerSetupInfoGetter), VQ_NO_ACCESSOR, 6, 0},
      {0, "PageTop", integer, VQ_ACCESSOR(printerSetupInfoGetter), VQ_NO_ACCESSOR, 7, 0},
      {0, "PageWidth", integer, VQ_ACCESSOR(printerSetupInfoGetter), VQ_NO_ACCESSOR, 8, 0},
      {0, "PageHeight", integer, VQ_ACCESSOR(printerSetupInfoGetter), VQ_NO_ACCESSOR, 9, 0},
      {0, "MaxVerticalResolution", integer, VQ_ACCESSOR(printerSetupInfoGetter),
       VQ_ACCESSOR(printerSetupMaxResSetter), 10, 0},
      {0, "MaxHorizontalResolution", integer, VQ_ACCESSOR(printerSetupInfoGetter),
       VQ_ACCESSOR(printerSetupMaxResSetter), 11, 0},
      {0, "SetupString", text, VQ_ACCESSOR(printerSetupStringGetter), VQ_ACCESSOR(printerSetupStringSetter), 0, 0},
  };
  static ParameterRecord window[] = {{"window", &kWindowClass, 0, 1, 0, 0}};
  static MethodDescriptor methods[] = {
      {"PageSetupDialog", boolean, window, 1, VQ_FUNCTION_REF(printerSetupPageSetup), FunctionRef(), kExtendsNone,
       0, 0},
  };
  // The instance size is the larger of the fixed 44 bytes and the C++ struct, so the fields fit
  // whatever the pointer size.
  static const ClassDescription description = {
      {std::max(kPrinterSetupInstanceSize, int32_t(sizeof(PrinterSetupObject))),
       VQ_FUNCTION_REF(PrinterSetupConstructor), VQ_FUNCTION_REF(PrinterSetupDestructor), properties,
       CountOf(properties), methods, CountOf(methods)},
      "PrinterSetup", nullptr, 0, false, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}

#undef VQ_ACCESSOR
#undef VQ_NO_ACCESSOR

extern "C" {

void PrinterSetupConstructor(RuntimeObject* setup) { Construct(setup); }
void PrinterSetupDestructor(RuntimeObject* setup) { Destruct(setup); }
int32_t printerSetupInfoGetter(RuntimeObject* setup, int32_t index) { return Info(setup, index); }
void printerSetupMaxResSetter(RuntimeObject* setup, int32_t index, int32_t value) {
  SetMaxResolution(setup, index, value);
}
stringStorage* printerSetupStringGetter(RuntimeObject*, int32_t) { return nullptr; }
void printerSetupStringSetter(RuntimeObject*, int32_t, stringStorage*) {}
// The window argument is dropped, as PageSetup works from the setup alone.
int32_t printerSetupPageSetup(RuntimeObject* setup, RuntimeObject*) { return PageSetup(setup); }
int32_t printerSetupGetLandscape(RuntimeObject*, int32_t) { return 0; }
void printerSetupSetLandscape(RuntimeObject*, int32_t, int32_t) {}
RuntimeObject* RuntimeOpenPrinter(RuntimeObject* setup) { return OpenPrinter(setup, false); }
RuntimeObject* RuntimeOpenPrinterDialog(RuntimeObject* setup, RuntimeObject*) { return OpenPrinter(setup, true); }

}  // extern "C"
