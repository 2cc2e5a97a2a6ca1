// Reading a stored list of file types into the registry.
#include "files/types/FileTypes.h"
#include "runtime/support/FileStreams.h"

// Reads a count, then hands each complete group of four strings to RuntimeRegisterFileType at
// once. A read that fails midway returns false without undoing the earlier registrations; a count
// of 0 succeeds.
bool ReadFileTypeList(FileInputStream* reader) {
  int32_t count = 0;
  if (!reader || !reader->ReadVarInt(&count) || count < 0) return false;
  for (int32_t i = 0; i < count; ++i) {
    string name, creator, type, extensions;
    if (!reader->ReadString(&name) || !reader->ReadString(&creator) || !reader->ReadString(&type) ||
        !reader->ReadString(&extensions))
      return false;
    RuntimeRegisterFileType(name.Storage(), creator.Storage(), type.Storage(), extensions.Storage());
  }
  return true;
}
