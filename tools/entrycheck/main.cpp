// Checks the host's entry points against the list of named entry points:
//   vqentrycheck <host ELF32> <EntryPoints.list> [<pending subsystems>]
// Fails when a listed function exists in the host only as a C++ symbol (the
// table's weak reference by its plain name then misses it) or starts with the
// prologue that realigns the stack through a copy of the return address.
// With the file of pending subsystems (their "[Name]" headers, one a line), it
// also fails when a name of any other subsystem has no function in the host,
// so that compiled code calling it would reach the placeholder; the names of
// the pending subsystems left without one are counted, per subsystem.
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

struct ListedEntry {
  std::string subsystem;  // the header above it, "[Name]"
  std::string name;
  std::string function;  // the name, or the function it is aliased to
};

std::string Trimmed(const std::string& text) {
  size_t a = text.find_first_not_of(" \t\r"), b = text.find_last_not_of(" \t\r");
  return a == std::string::npos ? std::string() : text.substr(a, b - a + 1);
}

// The entries in list order; a name listed again (the table's repeated
// entries) belongs to the subsystem that listed it first.
std::vector<ListedEntry> ListedEntries(const char* path) {
  std::vector<ListedEntry> entries;
  std::map<std::string, std::string> firstSubsystem;
  std::ifstream f(path);
  std::string line, subsystem;
  while (std::getline(f, line)) {
    line = Trimmed(line);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      subsystem = line;
      continue;
    }
    size_t equals = line.find('=');
    std::string name = Trimmed(line.substr(0, equals));
    std::string function = equals == std::string::npos ? name : Trimmed(line.substr(equals + 1));
    entries.push_back(ListedEntry{firstSubsystem.emplace(name, subsystem).first->second, name, function});
  }
  return entries;
}

// The "[Name]" headers of the pending file; false when it cannot be read.
bool PendingSubsystems(const char* path, std::set<std::string>* pending) {
  std::ifstream f(path);
  if (!f) return false;
  std::string line;
  while (std::getline(f, line)) {
    line = Trimmed(line);
    if (!line.empty() && line[0] == '[') pending->insert(line);
  }
  return true;
}

// A function at global scope with C++ linkage mangles as _Z<length><name><parameters>.
bool HasCppSymbol(const ElfFile& elf, const std::string& name) {
  std::string prefix = "_Z" + std::to_string(name.size()) + name;
  auto it = elf.functions.lower_bound(prefix);
  return it != elf.functions.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    fprintf(stderr, "usage: vqentrycheck <host> <EntryPoints.list> [<pending subsystems>]\n");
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
  if (argc == 4) {
    std::set<std::string> pending;
    if (!PendingSubsystems(argv[3], &pending)) {
      fprintf(stderr, "vqentrycheck: cannot read %s\n", argv[3]);
      return 2;
    }
    std::map<std::string, int> unbuilt;  // per pending subsystem, the names without a function
    for (const ListedEntry& e : ListedEntries(argv[2])) {
      if (elf.functions.count(e.function)) continue;
      if (pending.count(e.subsystem)) {
        ++unbuilt[e.subsystem];
        continue;
      }
      if (e.function == e.name)
        fprintf(stderr, "entry point %s of %s has no function: compiled code calling it reaches the placeholder\n",
                e.name.c_str(), e.subsystem.c_str());
      else
        fprintf(stderr, "entry point %s of %s is aliased to %s, which the host does not define\n", e.name.c_str(),
                e.subsystem.c_str(), e.function.c_str());
      ++faults;
    }
    for (const auto& [subsystem, count] : unbuilt)
      printf("%s not built yet: %d names on the placeholder\n", subsystem.c_str(), count);
  }
  if (faults) return 1;
  printf("%d bound entry points checked\n", checked);
  return 0;
}
