// A stored list of file types over hostile bytes: the count and the four counted
// strings of each entry are read through the serialized-format reader, every
// entry read is registered, and the registry must then answer lookups and let
// every entry go again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "files/types/FileTypes.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/memory/FilePtr.h"
#include "runtime/support/FileStreams.h"

namespace {

bool AbortOnAlert(const RuntimeErrorReport&) { abort(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetRuntimeErrorAlertHook(AbortOnAlert);
  FilePtr bytes;
  bytes.SetData(data, int32_t(size));
  FileInputStream in(kEncodingUTF8);
  in.mechanism = &bytes;
  ReadFileTypeList(&in);
  FileTypeForName(string("name.txt"));
  string codes;
  bool any = false;
  MacTypesForList(string("Text;TEXT;????"), &codes, &any);
  while (FileTypeEntry* e = FirstFileType()) RuntimeDeregisterFileType(e->name.Storage());
  return 0;
}
