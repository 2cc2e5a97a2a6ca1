// The declared inputs of an image besides its code: the entry function, the
// shared libraries its calls go to, resources, window icons and the version record.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace imagekit {

struct ResourceInput {
  uint32_t type;  // four-character code, first character most significant
  int16_t id;
  std::vector<uint8_t> data;
};

struct IconInput {
  uint8_t width, height;
  std::vector<uint8_t> rgba;  // width * height * 4
};

struct VersionInput {
  uint32_t numbers[6];
  std::string strings[3];
};

struct Manifest {
  std::string entry = "ImageMain";
  bool symbols = true;  // false: an empty symbol part
  std::map<std::string, std::string> libraries;  // symbol -> library name
  std::vector<ResourceInput> resources;
  std::vector<IconInput> icons;
  std::optional<VersionInput> version;
};

// Lines (# starts a comment; "quoted" tokens may hold spaces):
//   entry NAME
//   symbols none                   (an empty symbol part)
//   library SYMBOL LIBRARY
//   resource TYPE ID FILE          (FILE relative to baseDir)
//   resource-text TYPE ID "TEXT"
//   plugin ID NAME LIBRARY         (a VQPl resource: the plug-in library LIBRARY,
//                                  absolute or relative to baseDir, extracted as NAME)
//   icon WIDTH HEIGHT RRGGBBAA     (a solid icon)
//   version N1 N2 N3 N4 N5 N6 "S1" "S2" "S3"
bool ParseManifest(const std::string& text, const std::string& baseDir, Manifest& out, std::string& error);

}  // namespace imagekit
