// Reading an application image: the ELF section walk, the six parts of the .vq
// section and the part files that stand in for it.
#include <sys/mman.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/support/ByteReader.h"
#include "runtime/image/ImageLoader.h"

namespace {

bool Fail(std::string& error, const std::string& message) {
  error = message;
  return false;
}

// A short read counts as a failure, so on success all n bytes of out are filled.
bool ReadAt(FILE* file, uint64_t position, void* out, size_t n) {
  return fseeko(file, off_t(position), SEEK_SET) == 0 && fread(out, 1, n, file) == n;
}

// Executable memory for the code: whole pages, readable, writable and executable.
uint8_t* AllocateCode(uint32_t length) {
  // mmap refuses a length of zero, so an empty part still asks for one byte.
  size_t bytes = length ? length : 1;
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) {
    printf("Loader failed to protect memory, error #%d\n", errno);
    block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return nullptr;
  }
  // The block comes from mmap, not from the heap, so it must not be passed to free.
  return static_cast<uint8_t*>(block);
}

}  // namespace

// The caller tells two kinds of false apart: with error empty it goes on to the part files, with
// error set it stops the process.
bool FindImageSection(FILE* file, uint64_t fileSize, uint32_t& offset, uint32_t& size, std::string& error) {
  uint8_t header[52];
  if (fileSize < sizeof header || !ReadAt(file, 0, header, sizeof header)) return false;
  // The literal is split because a hex escape takes every hex digit after it, and the E would be
  // one.
  if (memcmp(header, "\x7F" "ELF", 4) != 0) return false;
  ByteReader h(header, sizeof header);
  uint32_t shoff = 0;
  int16_t shentsize = 0, shnum = 0, shstrndx = 0;
  // In an ELF32 header the section table's offset stands at 32; its entry size, entry count and
  // the index of the name section follow one another from 46.
  h.U32At(32, shoff);
  h.Seek(46);
  h.ReadI16(shentsize);
  h.ReadI16(shnum);
  h.ReadI16(shstrndx);
  if (shnum <= 0) return false;
  // An entry needs at least 24 bytes because the fields read below end at 20 + 4. The sum is made
  // in 64 bits so it cannot wrap: 30 entries of 40 bytes at 5000 need a file of 6200 bytes.
  if (shentsize < 24 || shstrndx < 0 || shstrndx >= shnum ||
      uint64_t(shoff) + uint64_t(shnum) * uint64_t(shentsize) > fileSize)
    return Fail(error, "the executable's section header table lies outside the file");

  std::vector<uint8_t> table(size_t(shnum) * size_t(shentsize));
  if (!ReadAt(file, shoff, table.data(), table.size()))
    return Fail(error, "the executable's section header table cannot be read");
  ByteReader sections(table.data(), table.size());

  // The section at index shstrndx holds the names of the others; an entry has its file offset at
  // 16 and its size at 20.
  uint32_t namesOffset = 0, namesSize = 0;
  sections.U32At(size_t(shstrndx) * size_t(shentsize) + 16, namesOffset);
  sections.U32At(size_t(shstrndx) * size_t(shentsize) + 20, namesSize);
  if (uint64_t(namesOffset) + namesSize > fileSize)
    return Fail(error, "the executable's section-name table lies outside the file");
  std::vector<uint8_t> names(namesSize);
  if (namesSize && !ReadAt(file, namesOffset, names.data(), namesSize))
    return Fail(error, "the executable's section-name table cannot be read");

  for (int i = 0; i < shnum; ++i) {
    uint32_t nameAt = 0;
    // An entry starts with its name's offset in the name table, which must leave room for four
    // bytes before they are compared.
    sections.U32At(size_t(i) * size_t(shentsize), nameAt);
    // Exactly ".vq" and its terminator: ".vqx" or ".v" do not match.
    if (uint64_t(nameAt) + 4 > namesSize || memcmp(names.data() + nameAt, ".vq", 4) != 0) continue;
    sections.U32At(size_t(i) * size_t(shentsize) + 16, offset);
    sections.U32At(size_t(i) * size_t(shentsize) + 20, size);
    // The first match ends the walk, even when its offset is 0.
    return offset != 0;
  }
  return false;
}

bool ReadImageFromSection(FILE* file, uint64_t fileSize, uint32_t offset, uint32_t sectionSize, ImageParts& parts,
                          std::string& error) {
  static const char* const kPartNames[] = {"CODE", "DATA", "IMPORTS", "SYMBOLS", "RESOURCES", "OPTIONS"};
  // These arrays and kPartNames share one index, which is also the order of the parts in the file;
  // a change to one must be made in all three.
  uint8_t** blocks[] = {&parts.code, &parts.data, &parts.imports, &parts.symbols, &parts.resources, &parts.options};
  uint32_t* sizes[] = {&parts.codeSize,    &parts.dataSize,      &parts.importsSize,
                       &parts.symbolsSize, &parts.resourcesSize, &parts.optionsSize};
  uint64_t end = uint64_t(offset) + sectionSize;
  // A section at 1000 of 500 bytes in a file of 1200 would end at 1700, so the file's end bounds
  // the parts instead.
  if (sectionSize == 0 || end > fileSize) end = fileSize;  // the section's own size, when it has one
  uint64_t position = offset;
  for (int i = 0; i < 6; ++i) {
    uint8_t word[4];
    if (position + 4 > end || !ReadAt(file, position, word, 4))
      return Fail(error, std::string("the image ends before the length of its ") + kPartNames[i] + " part");
    // The length is stored low byte first: 10 01 00 00 in hex is 272.
    uint32_t length = uint32_t(word[0]) | uint32_t(word[1]) << 8 | uint32_t(word[2]) << 16 | uint32_t(word[3]) << 24;
    position += 4;
    // The check above keeps position at or below end, so this subtraction cannot wrap.
    if (length > end - position)
      return Fail(error, std::string("the ") + kPartNames[i] + " part (" + std::to_string(length) +
                             " bytes) runs past the end of the image");
    // Index 4 is RESOURCES. The position is taken after the length word, as RegisterImageResources
    // adds record offsets to it.
    if (i == 4) parts.resourcesPosition = uint32_t(position);
    // At least one byte is asked for, so that nil means a lack of memory and never an empty part.
    uint8_t* block = i == 0 ? AllocateCode(length) : static_cast<uint8_t*>(malloc(length ? length : 1));
    if (!block) return Fail(error, std::string("no memory for the ") + kPartNames[i] + " part");
    if (length && !ReadAt(file, position, block, length))
      return Fail(error, std::string("the ") + kPartNames[i] + " part cannot be read");
    *blocks[i] = block;
    *sizes[i] = length;
    position += length;
  }
  return true;
}

uint8_t* ReadImagePartFile(const char* name, uint32_t* length) {
  *length = 0;
  FILE* f = fopen(name, "rb");
  if (!f) return nullptr;
  uint8_t* block = nullptr;
  if (fseeko(f, 0, SEEK_END) == 0) {
    off_t size = ftello(f);
    // The length is answered in 32 bits, so a larger file is refused rather than cut short; an
    // empty one leaves the block nil.
    if (size > 0 && uint64_t(size) < 0xFFFFFFFFu && fseeko(f, 0, SEEK_SET) == 0) {
      block = static_cast<uint8_t*>(malloc(size_t(size)));
      // The length is set only after a full read, so a nil block goes with length 0.
      if (block && fread(block, 1, size_t(size), f) == size_t(size)) {
        *length = uint32_t(size);
      } else {
        free(block);
        block = nullptr;
      }
    }
  }
  fclose(f);
  return block;
}

bool ReadImageFromPartFiles(ImageParts& parts, std::string& error) {
  parts.imports = ReadImagePartFile("import.dat", &parts.importsSize);
  uint32_t codeLength = 0;
  uint8_t* code = ReadImagePartFile("code.dat", &codeLength);
  // Only the code is required; any other part file that is missing leaves its part nil with size
  // 0.
  if (!code) return Fail(error, "no application image: the executable has none and \"code.dat\" is missing or empty");
  // Code executes only from executable pages, in this form as in the section form.
  parts.code = AllocateCode(codeLength);
  if (!parts.code) return Fail(error, "no memory for the CODE part");
  memcpy(parts.code, code, codeLength);
  // The heap copy served only to fill the pages from AllocateCode.
  free(code);
  parts.codeSize = codeLength;
  parts.data = ReadImagePartFile("data.dat", &parts.dataSize);
  parts.resources = ReadImagePartFile("rsrc.dat", &parts.resourcesSize);
  // The resources have a file of their own here, so a record's offset in the part is already its
  // file position.
  parts.resourcesPosition = 0;
  parts.options = ReadImagePartFile("options.dat", &parts.optionsSize);
  parts.symbols = ReadImagePartFile("symbols.dat", &parts.symbolsSize);
  return true;
}
