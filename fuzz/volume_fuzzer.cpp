// Virtual-volume files over hostile bytes: each input is opened as a volume on a
// copy of its bytes, and one fixed script walks the tree through the catalogue
// and through the items, reads every file, then writes, moves and deletes. The
// items' script also runs on a fresh copy of the input, so its writes meet the
// hostile bytes as they came. Runtime error reports (counts that do not fit a
// folder) are recorded, not shown; nothing may crash, read outside its buffers
// or hang.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "files/volumes/VHFSVolume.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "support/MemoryDisk.h"
#include "support/VolumeScript.h"

namespace {

size_t gReports = 0;

bool RecordAlert(const RuntimeErrorReport&) {
  gReports++;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    SetRuntimeErrorAlertHook(RecordAlert);
    return true;
  }();
  (void)ready;
  auto bytes = std::make_shared<std::vector<uint8_t>>(data, data + size);
  {
    VHFSVolume catalog(new MemoryDisk(bytes), true);
    volume_script::Run(catalog);
  }
  // The same bytes, changed by the first run, through the items of a volume object.
  RuntimeObject* volume = NewVirtualVolume(new VHFSVolume(new MemoryDisk(bytes), true));
  volume_script::RunItems(volume);
  RuntimeUnlockObject(volume);
  auto fresh = std::make_shared<std::vector<uint8_t>>(data, data + size);
  volume = NewVirtualVolume(new VHFSVolume(new MemoryDisk(fresh), true));
  volume_script::RunItems(volume);
  RuntimeUnlockObject(volume);
  return 0;
}
