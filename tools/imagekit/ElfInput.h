// The linked i386 ELF file from which an application image is made: its code and
// data sections, symbols and the relocations the link kept (--emit-relocs).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imagekit {

enum RelocType : uint8_t { kR386_32 = 1, kR386_PC32 = 2, kR386_PLT32 = 4 };

struct ElfSymbol {
  std::string name;
  uint32_t value = 0;
  uint16_t section = 0;  // index, 0 = undefined
  uint8_t type = 0;      // STT_*
  bool global = false;
};

struct ElfReloc {
  uint32_t offset;  // address of the patched word
  uint8_t type;
  uint32_t symbol;  // index into symbols
};

struct ElfSection {
  std::string name;
  uint32_t type = 0, flags = 0, addr = 0, offset = 0, size = 0;
};

struct ElfInput {
  std::vector<ElfSection> sections;
  std::vector<ElfSymbol> symbols;
  std::vector<uint8_t> text;  // bytes of .text, linked at address 0
  std::vector<uint8_t> data;  // bytes of .data (strings, constants, globals)
  uint32_t dataAddress = 0;
  uint16_t textIndex = 0, dataIndex = 0;
  std::vector<ElfReloc> textRelocs;
  std::vector<ElfReloc> dataRelocs;
};

// Reads a linked ELF32 i386 executable; false with a message in error on failure.
bool ReadElfInput(const std::vector<uint8_t>& file, ElfInput& out, std::string& error);

}  // namespace imagekit
