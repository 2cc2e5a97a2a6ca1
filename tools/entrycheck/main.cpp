// Checks the host's entry points against the list of named entry points:
//   vqentrycheck <host ELF32> <EntryPoints.list>
// Fails when a listed function exists in the host only as a C++ symbol (the
// table's weak reference by its plain name then misses it) or starts with the
// prologue that realigns the stack through a copy of the return address.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "RealignPrologue.h"
#include "runtime/support/ByteReader.h"

namespace {

struct Section {
  uint32_t type, address, offset, size, link;
};

struct ElfFile {
  std::vector<uint8_t> bytes;
  std::vector<Section> sections;
  std::map<std::string, uint32_t> functions;  // defined symbols: name to address

  bool Load(const char* path, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return Fail(error, std::string("cannot read ") + path);
    bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    ByteReader r(bytes.data(), bytes.size());
    uint32_t shoff = 0;
    uint16_t entsize = 0, count = 0;
    if (bytes.size() < 52 || bytes[4] != 1 || !r.U32At(32, shoff) || !r.U16At(46, entsize) || !r.U16At(48, count) ||
        entsize < 40)
      return Fail(error, std::string(path) + " is not an ELF32 file");
    for (uint16_t i = 0; i < count; ++i) {
      size_t at = size_t(shoff) + size_t(i) * entsize;
      Section s{};
      if (!r.U32At(at + 4, s.type) || !r.U32At(at + 12, s.address) || !r.U32At(at + 16, s.offset) ||
          !r.U32At(at + 20, s.size) || !r.U32At(at + 24, s.link))
        return Fail(error, "a section header lies outside the file");
      sections.push_back(s);
    }
    for (const Section& symtab : sections) {
      if (symtab.type != 2 || symtab.link >= sections.size()) continue;  // SHT_SYMTAB
      const Section& names = sections[symtab.link];
      for (uint32_t at = symtab.offset; at + 16 <= symtab.offset + symtab.size; at += 16) {
        uint32_t name = 0, value = 0;
        uint16_t shndx = 0;
        r.U32At(at, name);
        r.U32At(at + 4, value);
        r.U16At(at + 14, shndx);
        if (shndx == 0 || name >= names.size || size_t(names.offset) + name >= bytes.size()) continue;
        const char* text = reinterpret_cast<const char*>(bytes.data() + names.offset + name);
        functions.emplace(std::string(text, strnlen(text, bytes.size() - names.offset - name)), value);
      }
    }
    if (functions.empty()) return Fail(error, std::string(path) + " has no symbol table");
    return true;
  }

  // The bytes at a loaded address, up to the end of its section.
  const uint8_t* At(uint32_t address, size_t& available) const {
    for (const Section& s : sections) {
      if (s.type == 8 || address < s.address || address - s.address >= s.size) continue;  // not SHT_NOBITS
      size_t offset = size_t(s.offset) + (address - s.address);
      if (offset >= bytes.size()) return nullptr;
      available = std::min<size_t>(s.size - (address - s.address), bytes.size() - offset);
      return bytes.data() + offset;
    }
    return nullptr;
  }

  static bool Fail(std::string& error, const std::string& message) {
    error = message;
    return false;
  }
};

// The functions the list binds: "name" or "name = function"; comments and headers skipped.
std::set<std::string> ListedFunctions(const char* path) {
  std::set<std::string> functions;
  std::ifstream f(path);
  std::string line;
  while (std::getline(f, line)) {
    size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#' || line[start] == '[') continue;
    size_t equals = line.find('=');
    std::string function = equals == std::string::npos ? line.substr(start) : line.substr(equals + 1);
    size_t a = function.find_first_not_of(" \t"), b = function.find_last_not_of(" \t\r");
    if (a != std::string::npos) functions.insert(function.substr(a, b - a + 1));
  }
  return functions;
}

// A function at global scope with C++ linkage mangles as _Z<length><name><parameters>.
bool HasCppSymbol(const ElfFile& elf, const std::string& name) {
  std::string prefix = "_Z" + std::to_string(name.size()) + name;
  auto it = elf.functions.lower_bound(prefix);
  return it != elf.functions.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: vqentrycheck <host> <EntryPoints.list>\n");
    return 2;
  }
  ElfFile elf;
  std::string error;
  if (!elf.Load(argv[1], error)) {
    fprintf(stderr, "vqentrycheck: %s\n", error.c_str());
    return 2;
  }
  std::set<std::string> listed = ListedFunctions(argv[2]);
  if (listed.empty()) {
    fprintf(stderr, "vqentrycheck: %s lists no entry points\n", argv[2]);
    return 2;
  }
  int faults = 0, checked = 0;
  for (const std::string& name : listed) {
    auto it = elf.functions.find(name);
    if (it == elf.functions.end()) {
      if (HasCppSymbol(elf, name)) {
        fprintf(stderr, "entry point %s has C++ linkage: the table cannot bind it (declare it extern \"C\")\n",
                name.c_str());
        ++faults;
      }
      continue;
    }
    size_t available = 0;
    const uint8_t* code = elf.At(it->second, available);
    if (!code) continue;
    ++checked;
    if (RealignsThroughReturnAddressCopy(code, available)) {
      fprintf(stderr, "entry point %s realigns the stack through a copy of its return address: "
                      "move its aligned locals into an inner function\n", name.c_str());
      ++faults;
    }
  }
  if (faults) return 1;
  printf("%d bound entry points checked\n", checked);
  return 0;
}
