// Builds the parts of an application image.
//
// Code references to host entry points become kind-1 fixup chains threaded through
// the code (one chain per name and form), calls into shared libraries kind-4 chains,
// absolute references into DATA kind 2 (kind 5 for string records) and into CODE
// kind 3. The words of a chain hold the offset of the next site; the loader patches them.
#include "ImageBuilder.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

namespace imagekit {
namespace {

constexpr uint8_t kSTT_FUNC = 2;

// Appends the low byte first: 0x1234 becomes 34 12 00 00.
void PutU32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}

// Does no bounds check, so the caller must make sure that four bytes exist at the offset;
// BuildImage does so for each code relocation.
uint32_t GetU32(const std::vector<uint8_t>& v, uint32_t at) {
  return uint32_t(v[at]) | uint32_t(v[at + 1]) << 8 | uint32_t(v[at + 2]) << 16 | uint32_t(v[at + 3]) << 24;
}

void SetU32(std::vector<uint8_t>& v, uint32_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(x >> (8 * i));
}

// Writes a length byte, the characters and a zero: "abc" becomes 03 61 62 63 00. The length has
// only one byte, which is why callers refuse names over 255 characters.
void PutName(std::vector<uint8_t>& v, const std::string& name) {
  v.push_back(uint8_t(name.size()));
  v.insert(v.end(), name.begin(), name.end());
  v.push_back(0);
}

// Threads a chain through the code: each site's word holds the next site's offset.
uint32_t ThreadChain(std::vector<uint8_t>& code, std::vector<uint32_t> sites) {
  // Sites 0x40, 0x10 and 0x28 return 0x10 as the head; the word at 0x10 becomes 0x28, the one at
  // 0x28 becomes 0x40, and the one at 0x40 becomes 0 to end the chain. The linked words are lost,
  // so they must be examined before this runs.
  std::sort(sites.begin(), sites.end());
  for (size_t i = 0; i < sites.size(); ++i) SetU32(code, sites[i], i + 1 < sites.size() ? sites[i + 1] : 0);
  return sites.empty() ? 0 : sites[0];
}

bool Fail(std::string& error, const std::string& message) {
  error = message;
  return false;
}

}  // namespace

// First sorts the code relocations by what they refer to, then writes the records. The two passes
// cannot be merged: a chain needs all sites of its name, and threading it overwrites the words
// that the sorting reads. On failure out may be partly filled.
bool BuildImage(const ElfInput& elf, const Manifest& manifest, ImageParts& out, std::string& error) {
  out = ImageParts();
  out.code = elf.text;
  out.data = elf.data;

  const ElfSymbol* entry = nullptr;
  uint32_t stringsStart = 0, stringsEnd = 0;
  // Without the two string markers both bounds stay 0, the range is empty and no reference is
  // treated as a string record.
  for (const auto& s : elf.symbols) {
    if (s.name == manifest.entry && s.section == elf.textIndex) entry = &s;
    if (s.name == "__vqstrings_start") stringsStart = s.value;
    if (s.name == "__vqstrings_end") stringsEnd = s.value;
  }
  if (!entry) return Fail(error, "the entry function " + manifest.entry + " is not in the code");
  if (entry->value != 0) return Fail(error, "the entry function " + manifest.entry + " is not at offset 0");

  const uint32_t dataBase = elf.dataAddress, dataEnd = dataBase + uint32_t(elf.data.size());
  std::map<std::string, std::vector<uint32_t>> relative, absolute;  // host entry points
  std::map<std::string, std::vector<uint32_t>> library;             // shared-library functions
  std::vector<std::pair<uint32_t, uint8_t>> local;                  // (offset, kind 2/3/5)

  for (const ElfReloc& r : elf.textRelocs) {
    const ElfSymbol& sym = elf.symbols[r.symbol];
    if (r.offset + 4 > out.code.size()) return Fail(error, "relocation outside the code");
    uint32_t word = GetU32(out.code, r.offset);
    bool pcRelative = r.type == kR386_PC32 || r.type == kR386_PLT32;
    if (r.type != kR386_32 && !pcRelative)
      return Fail(error, "unsupported relocation type " + std::to_string(r.type) + " at code offset " +
                             std::to_string(r.offset));
    if (sym.section == 0 && !sym.name.empty()) {
      // An import: the linked word is addend - site for relative forms, addend otherwise.
      int32_t addend = pcRelative ? int32_t(word + r.offset) : int32_t(word);
      // For a call at 0x100 to an import linked as 0, the word is 0xFFFFFEFC; adding 0x100 gives
      // -4, the addend of a plain call. Any other addend is refused, since the chain link replaces
      // the word and would lose it.
      if (addend != (pcRelative ? -4 : 0))
        return Fail(error, "reference to " + sym.name + " with an offset at code offset " + std::to_string(r.offset));
      auto lib = manifest.libraries.find(sym.name);
      if (lib != manifest.libraries.end()) {
        // Kind-4 records carry no form byte, unlike kind 1, so an absolute site could not be told
        // apart from a call.
        if (!pcRelative) return Fail(error, "shared-library function " + sym.name + " is only called, not addressed");
        library[sym.name].push_back(r.offset);
      } else {
        (pcRelative ? relative : absolute)[sym.name].push_back(r.offset);
      }
      continue;
    }
    if (pcRelative) {
      if (sym.section == elf.textIndex) continue;  // resolved by the link: code moves as a whole
      return Fail(error, "relative reference outside the code at offset " + std::to_string(r.offset));
    }
    // Absolute references: the data is linked far above the code, so the linked
    // address tells which part a reference points into.
    if (dataBase > 0 && word >= dataBase && word <= dataEnd) {
      // The code keeps the offset within the data: with dataBase 0x1000000, the word 0x1000010
      // becomes 0x10. The test above includes dataEnd, so a pointer just past the last byte is
      // accepted.
      SetU32(out.code, r.offset, word - dataBase);
      // Compares the linked address in word, not the offset just stored, because the markers hold
      // linked addresses too.
      bool isString = word >= stringsStart && word < stringsEnd;
      // Twenty bytes must remain from the start of the record: in 512 bytes of data, offset 492
      // passes and 493 fails.
      if (isString && word - dataBase + 20 > out.data.size()) return Fail(error, "string record outside the data");
      local.push_back({r.offset, uint8_t(isString ? 5 : 2)});
      continue;
    }
    // The word stays as it is, because code linked at address 0 makes the address equal to the
    // code offset. One past the end is allowed here as well.
    if (word <= out.code.size()) {
      local.push_back({r.offset, 3});
      continue;
    }
    return Fail(error, "absolute reference to an unknown place at code offset " + std::to_string(r.offset));
  }
  if (!elf.dataRelocs.empty()) {
    const ElfReloc& r = elf.dataRelocs.front();
    return Fail(error, "the data holds an address (to " + elf.symbols[r.symbol].name + " at data offset " +
                           std::to_string(r.offset - dataBase) + "); images can only relocate code");
  }

  // A name used in both forms gets two records with separate chains, told apart by the form byte:
  // 1 for relative, 0 for absolute. The maps keep names sorted, so the order of relocations does
  // not affect the output.
  for (auto* group : {&relative, &absolute}) {
    for (const auto& [name, sites] : *group) {
      if (name.size() > 255) return Fail(error, "entry-point name too long: " + name);
      out.imports.push_back(1);
      out.imports.push_back(group == &relative ? 1 : 0);
      PutU32(out.imports, ThreadChain(out.code, sites));
      PutName(out.imports, name);
    }
  }
  // These references are not chained, since each word already holds its target offset. Each site
  // gets its own five-byte record, in ascending order of offset.
  std::sort(local.begin(), local.end());
  for (const auto& [offset, kind] : local) {
    out.imports.push_back(kind);
    PutU32(out.imports, offset);
  }
  for (const auto& [name, sites] : library) {
    // The lookup cannot miss, because only names found in manifest.libraries were put into
    // library.
    const std::string& lib = manifest.libraries.at(name);
    if (name.size() > 255 || lib.size() > 255) return Fail(error, "library or symbol name too long: " + name);
    out.imports.push_back(4);
    PutU32(out.imports, ThreadChain(out.code, sites));
    PutName(out.imports, name);
    PutName(out.imports, lib);
  }

  // Symbols: every function of the code, in ascending order of offset.
  std::map<uint32_t, std::string> functions;
  // When several functions share an offset, the first in the symbol table gives the name and the
  // rest are dropped.
  for (const auto& s : elf.symbols)
    if (s.type == kSTT_FUNC && s.section == elf.textIndex && !functions.count(s.value)) functions[s.value] = s.name;
  if (manifest.symbols && !functions.empty()) {
    std::vector<uint8_t> names;
    // The layout is a count, then pairs of code offset and name position, then the zero-terminated
    // names. Positions count from the start of the names: "main" at 0 and "f" at 0x20 give (0, 0)
    // and (0x20, 5). With symbols turned off or no functions, the part stays empty, without even a
    // count.
    PutU32(out.symbols, uint32_t(functions.size()));
    for (const auto& [offset, name] : functions) {
      PutU32(out.symbols, offset);
      PutU32(out.symbols, uint32_t(names.size()));
      names.insert(names.end(), name.begin(), name.end());
      names.push_back(0);
    }
    out.symbols.insert(out.symbols.end(), names.begin(), names.end());
  }

  // Each record is the type, the low 16 bits of the id with the low byte first, a zero word, the
  // data size and the data. An id of 0x0102 is written as 02 01.
  for (const auto& r : manifest.resources) {
    PutU32(out.resources, r.type);
    out.resources.push_back(uint8_t(r.id));
    out.resources.push_back(uint8_t(uint16_t(r.id) >> 8));
    PutU32(out.resources, 0);
    PutU32(out.resources, uint32_t(r.data.size()));
    out.resources.insert(out.resources.end(), r.data.begin(), r.data.end());
  }

  // No length is written before the pixels, so a reader has to work it out from the width and
  // height.
  for (const auto& icon : manifest.icons) {
    out.options.push_back(1);
    out.options.push_back(icon.width);
    out.options.push_back(icon.height);
    out.options.insert(out.options.end(), icon.rgba.begin(), icon.rgba.end());
  }
  if (manifest.version) {
    out.options.push_back(2);
    for (uint32_t n : manifest.version->numbers) PutU32(out.options, n);
    // Unlike PutName, this writes a length byte but no closing zero.
    for (const auto& s : manifest.version->strings) {
      out.options.push_back(uint8_t(s.size()));
      out.options.insert(out.options.end(), s.begin(), s.end());
    }
  }
  return true;
}

// An empty part still writes its size, as four zero bytes, so a reader can step through all six
// parts by their sizes. The order is therefore part of the format.
std::vector<uint8_t> SectionContents(const ImageParts& parts) {
  std::vector<uint8_t> out;
  for (const auto* part : {&parts.code, &parts.data, &parts.imports, &parts.symbols, &parts.resources, &parts.options}) {
    PutU32(out, uint32_t(part->size()));
    out.insert(out.end(), part->begin(), part->end());
  }
  return out;
}

// The directory must already exist, since opening a stream does not create it. Writing stops at
// the first failure and leaves the earlier files in place.
bool WritePartFiles(const ImageParts& parts, const std::string& dir, std::string& error) {
  const std::pair<const char*, const std::vector<uint8_t>*> files[] = {
      {"code.dat", &parts.code},       {"data.dat", &parts.data},   {"import.dat", &parts.imports},
      {"symbols.dat", &parts.symbols}, {"rsrc.dat", &parts.resources}, {"options.dat", &parts.options}};
  for (const auto& [name, bytes] : files) {
    std::ofstream f(dir + "/" + name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    // A failed open is caught here too, because the stream stays in its failed state through the
    // write.
    if (!f) return Fail(error, std::string("cannot write ") + dir + "/" + name);
  }
  return true;
}

}  // namespace imagekit
