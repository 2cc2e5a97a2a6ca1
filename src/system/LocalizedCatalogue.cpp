// Reading a compiled message catalogue into the case-blind table of translations.
#include "system/LocalizedCatalogue.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/support/ByteReader.h"

namespace {

constexpr uint32_t kCatalogueMagic = 0x950412DE;
constexpr size_t kHeaderSize = 20;  // magic, revision, count and the two table offsets
constexpr size_t kTableEntrySize = 8;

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

// The string that entry i of the table at tableOffset describes, as UTF-8 text;
// false when the entry or the span it names lies outside the file.
bool ReadEntryString(const ByteReader& file, bool littleEndian, uint32_t tableOffset, uint32_t i, string& out) {
  ByteReader reader(file);
  uint32_t length, offset;
  if (!reader.Seek(size_t(tableOffset) + size_t(i) * kTableEntrySize) || !ReadWord(reader, littleEndian, length) ||
      !ReadWord(reader, littleEndian, offset))
    return false;
  const uint8_t* bytes;
  if (!reader.Seek(offset) || !reader.ReadSpan(length, bytes)) return false;
  out = length ? string(reinterpret_cast<const char*>(bytes), length, kEncodingUTF8) : string();
  return true;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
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
  for (uint32_t i = 0; i < count; ++i) {
    string key, translation;
    if (!ReadEntryString(file, header.littleEndian, header.keysOffset, i, key) ||
        !ReadEntryString(file, header.littleEndian, header.translationsOffset, i, translation))
      continue;
    m_table.AddEntry(key, translation);
  }
  return true;
}

bool LocalizedCatalogue::LoadFile(const char* path) {
  FILE* f = fopen(path, "rb");
  if (!f) return false;
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof(chunk), f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  bool readFailed = ferror(f) != 0;
  fclose(f);
  return !readFailed && Load(bytes.data(), bytes.size());
}

std::vector<std::string> LanguageFolderNames(const char* lang) {
  static const char kSuffix[] = ".UTF-8";
  const size_t suffixLength = sizeof(kSuffix) - 1;
  std::string name = lang ? lang : "";
  std::vector<std::string> names;
  std::string first = name;
  if (first.size() < suffixLength || strcasecmp(first.c_str() + first.size() - suffixLength, kSuffix) != 0)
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
