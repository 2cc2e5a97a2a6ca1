// Turns a linked ELF file and a manifest into the six parts of an application
// image, and the parts into the contents of the executable's .vq section.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ElfInput.h"
#include "Manifest.h"

namespace imagekit {

struct ImageParts {
  std::vector<uint8_t> code, data, imports, symbols, resources, options;
};

bool BuildImage(const ElfInput& elf, const Manifest& manifest, ImageParts& out, std::string& error);

// The six parts, each a u32 little-endian length followed by its bytes.
std::vector<uint8_t> SectionContents(const ImageParts& parts);

// The part files that stand in for the section: code.dat, data.dat, import.dat,
// symbols.dat, rsrc.dat and options.dat.
bool WritePartFiles(const ImageParts& parts, const std::string& dir, std::string& error);

}  // namespace imagekit
