// Plug-in callbacks on strings, encodings and the runtime's state.
#include "plugins/callbacks/PluginValueCallbacks.h"

#include "files/items/FolderItemEntries.h"
#include "runtime/app/RuntimeGlobals.h"
#include "runtime/exceptions/StackChecker.h"
#include "runtime/loop/BackgroundTask.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/text/Mnemonics.h"

namespace {

// The runtime's version number as plug-ins read it.
constexpr double kRuntimeVersion = 2007.02;

// A plug-in that yields from inside a task run by a yield would run the tasks
// again from within themselves, without end for a task of period 0.
bool gYielding = false;

}  // namespace

extern "C" {

const char* StringGetCString(stringStorage* text) noexcept { return stringStorage::CString(text); }

const unsigned char* StringGetPString(stringStorage* text) noexcept { return stringStorage::PString(text); }

stringStorage* VORNBuildString(const char* bytes, int32_t length) noexcept {
  if (length <= 0) return nullptr;
  return stringStorage::FromBytes(bytes, uint32_t(length), kEncodingUnknown);
}

double VORNGetVQVersion() noexcept { return kRuntimeVersion; }

int32_t VORNInDebugMode() noexcept { return gRuntimeGlobals.inDebugMode ? 1 : 0; }

int32_t VORNinRuntime() noexcept { return 1; }

void VORNYieldToVQ() noexcept {
  if (gYielding) return;
  gYielding = true;
  RunBackgroundTasks(false);
  gYielding = false;
}

RuntimeObject* VORNGetProjectFolder() noexcept { return RuntimeGetFolderItem(nullptr, 0); }

uint32_t VORNGetStackLimit() noexcept { return GetStackLimit(); }

void VORNSetStackLimit(uint32_t bytes) noexcept { SetStackLimit(bytes); }

uint32_t VORNGetStringEncoding(stringStorage* text) noexcept { return text ? text->encoding : kEncodingASCII; }

void VORNSetStringEncoding(stringStorage* text, uint32_t encoding) noexcept {
  if (text) text->encoding = encoding;
}

uint32_t VORNGetFontEncoding(const char* fontName) noexcept { return GetEncodingFromFont(fontName); }

stringStorage* VORNConvertString(stringStorage* text, uint32_t encoding) noexcept {
  // Not through the runtime's remembered conversion: that would keep a reference
  // to the plug-in's string, and serve a stale result once the plug-in relabels it.
  return ConvertEncodingUncached(string(text), encoding).ExtractStringStorage();
}

void VORNStripAmpersands(stringStorage** variable) noexcept {
  if (!variable || !*variable) return;
  string text = string::Adopt(*variable);  // takes over the variable's reference
  StripAmpersandsInPlace(text);
  *variable = text.ExtractStringStorage();
}

}  // extern "C"
