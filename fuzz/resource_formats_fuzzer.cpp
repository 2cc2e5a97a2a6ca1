// libFuzzer target of the typed-resource readers: one input is read as a cursor,
// a database resource, a version record and a movie, as the resource manager
// would read a resource of each type. A malformed one must be refused, never
// read past its end.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/image/ResourceFormats.h"
#include "runtime/image/VersionResource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's length, so that any read past it is caught.
  std::vector<uint8_t> bytes(data, data + size);
  const uint8_t* p = bytes.empty() ? nullptr : bytes.data();
  volatile uint8_t sink = 0;
  CursorBits cursor;
  if (ParseCursorResource(p, size, &cursor)) sink = sink ^ cursor.image[0] ^ cursor.mask[31];
  DatabaseResource db;
  if (ParseDatabaseResource(p, size, &db)) {
    for (uint32_t i = 0; i < db.nameLength; ++i) sink = sink ^ uint8_t(db.name[i]);
    if (db.size > 0) sink = sink ^ db.data[db.size - 1];
  }
  VersionRecord version;
  if (ParseVersionRecord(p, size, &version)) {
    for (const string& s : version.strings) (void)strlen(s.CString());
  }
  (void)MovieFileExtension(p, size);
  return 0;
}
