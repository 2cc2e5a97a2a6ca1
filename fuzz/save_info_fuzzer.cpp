// SaveInfo texts as stored in documents, read with and without a base item:
// the first byte picks the base, the rest is the text. Nothing may read outside
// the text, and an answered item always has a path.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "files/posix/FolderItemImpUnix.h"
#include "files/items/SaveInfo.h"
#include "runtime/app/RuntimeErrorAlert.h"

namespace {
bool AbortOnAlert(const RuntimeErrorReport&) { abort(); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool configured = (SetRuntimeErrorAlertHook(AbortOnAlert), true);
  (void)configured;
  if (size == 0) return 0;
  static FolderItemImp* const bases[] = {nullptr, NewItemForExactPath("/tmp/"), NewItemForExactPath("/tmp/a/b/"),
                                         NewItemForExactPath("/")};
  FolderItemImp* base = bases[data[0] % 4];
  string text(reinterpret_cast<const char*>(data + 1), uint32_t(size - 1), kEncodingUnknown);
  std::unique_ptr<FolderItemImp> item(ItemFromSaveInfo(text, base));
  if (item && item->AbsolutePath().Length() == 0) abort();
  return 0;
}
