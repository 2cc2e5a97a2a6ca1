// Reads the sections, symbols and relocations of a linked ELF32 i386 file.
#include "ElfInput.h"

#include "runtime/support/ByteReader.h"

namespace imagekit {
namespace {

constexpr uint32_t kSHT_SYMTAB = 2, kSHT_NOBITS = 8, kSHT_REL = 9;

bool Fail(std::string& error, const std::string& message) {
  error = message;
  return false;
}

// A name ends at its zero byte, at the end of its table or at the end of the file, whichever comes
// first. A bad offset therefore gives a short or empty name, not an error.
std::string NameAt(const std::vector<uint8_t>& file, uint32_t tableOffset, uint32_t tableSize, uint32_t at) {
  std::string name;
  for (uint32_t i = at; i < tableSize && size_t(tableOffset) + i < file.size(); ++i) {
    char c = char(file[tableOffset + i]);
    if (!c) break;
    name += c;
  }
  return name;
}

// A NOBITS section occupies no bytes in the file, so its contents are made up as s.size zeros. Any
// other section is range-checked before it is copied.
bool SectionBytes(const std::vector<uint8_t>& file, const ElfSection& s, std::vector<uint8_t>& out) {
  if (s.type == kSHT_NOBITS) {
    out.assign(s.size, 0);
    return true;
  }
  ByteReader r(file.data(), file.size());
  if (!r.Contains(s.offset, s.size)) return false;
  out.assign(file.begin() + s.offset, file.begin() + s.offset + s.size);
  return true;
}

}  // namespace

// Expects an empty out: sections and symbols are appended, then looked up by the file's own
// indices. After a failure out keeps whatever had been read.
bool ReadElfInput(const std::vector<uint8_t>& file, ElfInput& out, std::string& error) {
  ByteReader r(file.data(), file.size());
  if (file.size() < 52 || file[0] != 0x7F || file[1] != 'E' || file[2] != 'L' || file[3] != 'F')
    return Fail(error, "not an ELF file");
  if (file[4] != 1 || file[5] != 1) return Fail(error, "not a 32-bit little-endian ELF file");
  uint16_t machine = 0, shentsize = 0, shnum = 0, shstrndx = 0;
  uint32_t shoff = 0;
  r.U16At(18, machine);
  r.U32At(32, shoff);
  r.U16At(46, shentsize);
  r.U16At(48, shnum);
  r.U16At(50, shstrndx);
  if (machine != 3) return Fail(error, "not an i386 ELF file");
  // Checking the whole table here lets the later code read any header below shnum without another
  // check. A count of 0 is refused too, because no shstrndx is below it.
  if (shentsize < 40 || shstrndx >= shnum || !r.Contains(shoff, size_t(shnum) * shentsize))
    return Fail(error, "bad section header table");

  for (uint16_t i = 0; i < shnum; ++i) {
    ByteReader h(file.data() + shoff + size_t(i) * shentsize, shentsize);
    ElfSection s;
    uint32_t nameOffset;
    h.ReadU32(nameOffset);
    h.ReadU32(s.type);
    h.ReadU32(s.flags);
    h.ReadU32(s.addr);
    h.ReadU32(s.offset);
    h.ReadU32(s.size);
    // The name table may come after this section, so the name's offset is parked as decimal text
    // (27 as "27") and resolved once all headers are read.
    s.name = std::to_string(nameOffset);
    out.sections.push_back(s);
  }
  const ElfSection& names = out.sections[shstrndx];
  for (auto& s : out.sections) s.name = NameAt(file, names.offset, names.size, uint32_t(std::stoul(s.name)));

  // Index 0 can mean "not found" here and in textIndex and dataIndex, because ELF reserves section
  // 0 as a null entry.
  uint32_t symtab = 0;
  for (uint16_t i = 0; i < shnum; ++i) {
    const ElfSection& s = out.sections[i];
    if (s.name == ".text") out.textIndex = i;
    if (s.name == ".data") out.dataIndex = i;
    if (s.type == kSHT_SYMTAB) symtab = i;
  }
  if (!out.textIndex) return Fail(error, "no .text section");
  if (!symtab) return Fail(error, "no symbol table");
  if (!SectionBytes(file, out.sections[out.textIndex], out.text)) return Fail(error, "bad .text section");
  // With .text at address 0, symbol values and relocation offsets serve directly as indices into
  // out.text.
  if (out.sections[out.textIndex].addr != 0) return Fail(error, ".text is not linked at address 0");
  if (out.dataIndex) {
    if (!SectionBytes(file, out.sections[out.dataIndex], out.data)) return Fail(error, "bad .data section");
    out.dataAddress = out.sections[out.dataIndex].addr;
  }

  // Symbols: the string table is the section the symbol table links to.
  {
    // ElfSection does not keep the link field, at byte 24 of the header, so the symbol table's
    // header is read again.
    ByteReader h(file.data() + shoff + size_t(symtab) * shentsize, shentsize);
    uint32_t link = 0;
    h.Seek(24);
    h.ReadU32(link);
    if (link >= shnum) return Fail(error, "bad symbol string table");
    const ElfSection& syms = out.sections[symtab];
    const ElfSection& strs = out.sections[link];
    if (!r.Contains(syms.offset, syms.size)) return Fail(error, "bad symbol table");
    // Unnamed entries are kept too, so that positions in out.symbols match the symbol numbers in
    // relocations.
    for (uint32_t at = 0; at + 16 <= syms.size; at += 16) {
      ByteReader e(file.data() + syms.offset + at, 16);
      ElfSymbol sym;
      uint32_t nameOffset, size;
      uint8_t info, other;
      e.ReadU32(nameOffset);
      e.ReadU32(sym.value);
      e.ReadU32(size);
      e.ReadU8(info);
      e.ReadU8(other);
      e.ReadU16(sym.section);
      sym.name = NameAt(file, strs.offset, strs.size, nameOffset);
      // The low four bits are the type and the high four the binding: 0x12 gives type 2 and global
      // true. Weak symbols, with binding 2, count as global as well.
      sym.type = info & 0xF;
      sym.global = (info >> 4) != 0;
      out.symbols.push_back(sym);
    }
  }

  // Relocations kept by the link, for the sections that end up in the image.
  for (uint16_t i = 0; i < shnum; ++i) {
    const ElfSection& s = out.sections[i];
    if (s.type != kSHT_REL) continue;
    std::vector<ElfReloc>* target = nullptr;
    if (s.name == ".rel.text") target = &out.textRelocs;
    else if (s.name == ".rel.data") target = &out.dataRelocs;
    else continue;
    if (!r.Contains(s.offset, s.size)) return Fail(error, "bad relocation section " + s.name);
    for (uint32_t at = 0; at + 8 <= s.size; at += 8) {
      ByteReader e(file.data() + s.offset + at, 8);
      uint32_t offset, info;
      e.ReadU32(offset);
      e.ReadU32(info);
      // The symbol number sits above the 8-bit type: 0x502 is symbol 5, type 2. Symbols must be
      // loaded before this check, and BuildImage relies on it when it indexes them.
      if ((info >> 8) >= out.symbols.size()) return Fail(error, "relocation names a missing symbol");
      target->push_back({offset, uint8_t(info & 0xFF), info >> 8});
    }
  }
  return true;
}

}  // namespace imagekit
