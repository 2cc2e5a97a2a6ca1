// Reading a compiled message catalogue into the case-blind table of translations.
#include "system/LocalizedCatalogue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "runtime/strings/UStr.h"
#include "runtime/support/ByteReader.h"

namespace {

constexpr uint32_t kCatalogueMagic = 0x950412DE;
constexpr size_t kHeaderSize = 20;  // magic, revision, count and the two table offsets
constexpr size_t kTableEntrySize = 8;
// Catalogues are kilobytes, a large one a few megabytes; a file past this is not read.
constexpr uint64_t kMaxFileSize = 64u << 20;

struct CatalogueHeader {
  bool littleEndian;
  uint32_t count;
  uint32_t keysOffset;
  uint32_t translationsOffset;
};

bool ReadWord(ByteReader& reader, bool littleEndian, uint32_t& value) {
  return littleEndian ? reader.ReadU32(value) : reader.ReadU32BE(value);
}

bool ReadHeader(ByteReader& reader, CatalogueHeader& header) {
  uint32_t magic, revision;
  if (!reader.ReadU32BE(magic)) return false;
  // A file whose magic reads right only when swapped was written little-endian;
  // every other file is read big-endian.
  header.littleEndian = __builtin_bswap32(magic) == kCatalogueMagic;
  return ReadWord(reader, header.littleEndian, revision) && ReadWord(reader, header.littleEndian, header.count) &&
         ReadWord(reader, header.littleEndian, header.keysOffset) &&
         ReadWord(reader, header.littleEndian, header.translationsOffset);
}

// How many 8-byte entries a table at offset can hold inside the file.
uint32_t EntriesThatFit(size_t size, uint32_t offset) {
  return offset >= size ? 0 : uint32_t((size - offset) / kTableEntrySize);
}

// Each stored string is a copy of its span, and spans may overlap: a small file
// whose entries all name most of it would copy its size once per entry. A
// catalogue stores each string once, so its strings together are never larger
// than the file; loading stops before the copies pass this many times its size.
constexpr uint64_t kCopiedBytesPerFileByte = 4;

// A string's bytes inside the file.
struct Span {
  const uint8_t* bytes = nullptr;
  uint32_t length = 0;
};

// The span of the string that entry i of the table at tableOffset describes;
// false when the entry or the span it names lies outside the file.
bool ReadEntrySpan(const ByteReader& file, bool littleEndian, uint32_t tableOffset, uint32_t i, Span& out) {
  ByteReader reader(file);
  uint32_t length, offset;
  if (!reader.Seek(size_t(tableOffset) + size_t(i) * kTableEntrySize) || !ReadWord(reader, littleEndian, length) ||
      !ReadWord(reader, littleEndian, offset))
    return false;
  if (!reader.Seek(offset) || !reader.ReadSpan(length, out.bytes)) return false;
  out.length = length;
  return true;
}

string TextOf(const Span& span) {
  return span.length ? string(reinterpret_cast<const char*>(span.bytes), span.length, kEncodingUTF8) : string();
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Only a regular file has an end to read to: a device or a pipe in its place is no catalogue.
bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool LocalizedCatalogue::Load(const uint8_t* data, size_t size) {
  ByteReader file(data, size);
  CatalogueHeader header;
  if (!ReadHeader(file, header)) return false;
  // The count is never trusted beyond what both tables can hold.
  uint32_t count = header.count;
  count = std::min(count, EntriesThatFit(size, header.keysOffset));
  count = std::min(count, EntriesThatFit(size, header.translationsOffset));
  const uint64_t copyLimit = kCopiedBytesPerFileByte * size;
  uint64_t copied = 0;
  for (uint32_t i = 0; i < count; ++i) {
    Span key, translation;
    if (!ReadEntrySpan(file, header.littleEndian, header.keysOffset, i, key) ||
        !ReadEntrySpan(file, header.littleEndian, header.translationsOffset, i, translation))
      continue;
    // Past the limit the file is no catalogue a compiler wrote: the entries so far stay.
    copied += uint64_t(key.length) + translation.length;
    if (copied > copyLimit) break;
    m_table.AddEntry(TextOf(key), TextOf(translation));
  }
  return true;
}

bool LocalizedCatalogue::LoadFile(const char* path) {
  // Without blocking: a named pipe in the catalogue's place must not wait for a writer.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  // Checked on what was opened, not on the path, which may have changed since.
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 || uint64_t(st.st_size) > kMaxFileSize) {
    close(fd);
    return false;
  }
  // At most the size the file had when opened: one that grows meanwhile is not followed.
  std::vector<uint8_t> bytes(size_t(st.st_size));
  size_t filled = 0;
  bool readFailed = false;
  while (filled < bytes.size()) {
    ssize_t n = read(fd, bytes.data() + filled, bytes.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) readFailed = true;
    if (n <= 0) break;
    filled += size_t(n);
  }
  close(fd);
  bytes.resize(filled);
  return !readFailed && Load(bytes.data(), bytes.size());
}

std::vector<std::string> LanguageFolderNames(const char* lang) {
  static const char kSuffix[] = ".UTF-8";
  const size_t suffixLength = sizeof(kSuffix) - 1;
  std::string name = lang ? lang : "";
  std::vector<std::string> names;
  std::string first = name;
  if (first.size() < suffixLength || ustrcasecmpASCII(first.c_str() + first.size() - suffixLength, kSuffix) != 0)
    first += kSuffix;
  names.push_back(first);
  size_t underscore = name.find('_');
  if (underscore != std::string::npos) names.push_back(name.substr(0, underscore) + kSuffix);
  return names;
}

std::string FindCatalogueFile(const std::string& executablePath, const char* lang) {
  size_t slash = executablePath.rfind('/');
  std::string folder = slash == std::string::npos ? std::string(".") : executablePath.substr(0, slash);
  std::string resources = (folder.empty() ? std::string("") : folder) + "/Resources";
  if (!IsFolder(resources)) return std::string();
  for (const std::string& language : LanguageFolderNames(lang)) {
    std::string languageFolder = resources + "/" + language;
    if (!IsFolder(languageFolder)) continue;
    std::string messages = languageFolder + "/LC_MESSAGES";
    if (!IsFolder(messages)) return std::string();
    std::string file = messages + "/localizable.mo";
    return IsFile(file) ? file : std::string();
  }
  return std::string();
}
