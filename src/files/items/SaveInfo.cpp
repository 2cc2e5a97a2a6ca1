// SaveInfo texts: the writer, the bounds-checked reader, the relative paths
// they carry, and the reading of "file://" URLs into items.
#include "files/items/SaveInfo.h"

#include <cstring>
#include <memory>
#include <vector>

#include "files/posix/FolderItemImpUnix.h"
#include "runtime/support/ByteReader.h"
#include "runtime/text/URLComponent.h"

namespace {

// Packs an item's path into a compact binary text and turns such a text back into an item.
// MakeSaveInfo writes a six-byte header (magic, version, kind) and then tagged records;
// ItemFromSaveInfo checks the magic, walks the records and picks the path to use. The reader
// resolves with ResolveRelativePath what the writer made with RelativePathText, so the two must
// change together. Paths are handled as UTF-8 std::string bytes and become runtime strings where
// items are made or texts compared.
constexpr uint8_t kMagic[4] = {0x00, 0xF1, 0xD1, 0x73};
constexpr uint8_t kVersion = 1;
constexpr size_t kHeaderSize = 6;
constexpr size_t kRecordHeaderSize = 6;  // 16-bit tag, little-endian; 32-bit length, big-endian

// The writer gives tags three and four one fixed byte (1 and 0); the reader steps over them by
// their length, as it does over unknown tags.
enum RecordTag : uint8_t { kTagEnd = 0, kTagAbsolute = 1, kTagRelative = 2, kTagThree = 3, kTagFour = 4 };

using ItemPtr = std::unique_ptr<FolderItemImp>;

std::string Bytes(const string& s) {
  string utf8 = s.GetUTF8String();
  return std::string(utf8.CString(), size_t(utf8.Length()));
}

string Text(const std::string& bytes) {
  return bytes.empty() ? string() : string(bytes.data(), uint32_t(bytes.size()), kEncodingUTF8);
}

// Goes through the runtime's Compare, so what counts as equal here is decided there and not by a
// byte comparison.
bool SameText(const std::string& a, const std::string& b) { return Text(a).Compare(Text(b)) == 0; }

// Content "a.txt" under the relative tag becomes 02 00 00 00 00 05, then the five bytes.
void AppendRecord(std::string& out, uint8_t tag, const std::string& content) {
  uint32_t n = uint32_t(content.size());
  const char header[kRecordHeaderSize] = {char(tag), 0, char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
  out.append(header, kRecordHeaderSize);
  out += content;
}

// A path as written: its bytes up to the first zero byte.
std::string PathBytes(const string& path) {
  std::string bytes = Bytes(path);
  return bytes.substr(0, strnlen(bytes.c_str(), bytes.size()));
}

// The path of the item if it is a folder, else of the folder holding it; with
// name set, the item's own name when it is not a folder.
std::string FolderPathOf(FolderItemImp& item, std::string* name) {
  if (item.IsDirectory()) return Bytes(item.AbsolutePath());
  // The parent is owned here and freed on return. Without a parent the path is empty, but name is
  // still set.
  ItemPtr parent(item.Parent());
  if (name) *name = Bytes(item.Name());
  return parent ? Bytes(parent->AbsolutePath()) : std::string();
}

// The parts of a path between "/": a leading empty part for the root, none after a final "/".
std::vector<std::string> SplitPath(const std::string& path) {
  // "/home/u/" gives "", "home", "u"; "/" gives one empty part and an empty path gives none.
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

// A new item named by exactly these bytes (a relative text is taken as the constructor takes it).
FolderItemImp* ItemForChosenPath(const std::string& path) {
  if (path.empty()) return nullptr;
  if (path[0] != '/') return NewItemForPath(Text(path));
  return NewItemForExactPath(path);
}

bool Exists(const std::string& path) {
  ItemPtr item(ItemForChosenPath(path));
  return item && item->Exists();
}

}  // namespace

std::string MakeSaveInfo(FolderItemImp& item, FolderItemImp* relativeTo, int32_t kind) {
  // Must come first: the relative record below dereferences relativeTo, and an absolute kind is
  // what keeps a null one from getting there.
  if (!relativeTo) kind = kSaveInfoAbsolute;
  if (kind != kSaveInfoRelative && kind != kSaveInfoAbsolute) kind = kSaveInfoBoth;
  std::string out(reinterpret_cast<const char*>(kMagic), sizeof kMagic);
  out += char(kVersion);
  out += char(kind);
  if (kind != kSaveInfoAbsolute) AppendRecord(out, kTagRelative, RelativePathText(item, *relativeTo));
  if (kind != kSaveInfoRelative) AppendRecord(out, kTagAbsolute, PathBytes(item.AbsolutePath()));
  AppendRecord(out, kTagThree, std::string(1, '\1'));
  AppendRecord(out, kTagFour, std::string(1, '\0'));
  AppendRecord(out, kTagEnd, std::string());
  return out;
}

bool IsSaveInfo(const string& text) {
  // The length test guards the memcmp. The magic starts with a zero byte, so a C string comparison
  // would not do.
  return text.Length() >= int32_t(sizeof kMagic) && memcmp(text.CString(), kMagic, sizeof kMagic) == 0;
}

FolderItemImp* ItemFromSaveInfo(const string& text, FolderItemImp* relativeTo) {
  if (!IsSaveInfo(text)) return nullptr;
  ByteReader reader(text.CString(), size_t(text.Length()));
  uint8_t kind = 0;
  // Reads the kind, the last header byte, which leaves the reader at the first record. A text that
  // ends before it gives nil.
  if (!reader.Seek(kHeaderSize - 1) || !reader.ReadU8(kind)) return nullptr;
  std::string path, absolute, relative;
  uint8_t tag = kTagAbsolute;
  while (!reader.AtEnd() && tag != kTagEnd) {
    uint8_t lengthBytes[4];
    uint16_t fullTag = 0;
    const uint8_t* content = nullptr;
    // A record header cut short ends the loop, but paths already read still count. The length is
    // big-endian: 00 00 01 02 is 258.
    if (!reader.ReadU16(fullTag) || !reader.Read(lengthBytes, 4)) break;
    uint32_t length = uint32_t(lengthBytes[0]) << 24 | uint32_t(lengthBytes[1]) << 16 |
                      uint32_t(lengthBytes[2]) << 8 | lengthBytes[3];
    if (!reader.ReadSpan(length, content)) break;  // runs past the end: its bytes are not used
    tag = uint8_t(fullTag);
    if (tag != kTagAbsolute && tag != kTagRelative) continue;
    std::string s(reinterpret_cast<const char*>(content), strnlen(reinterpret_cast<const char*>(content), length));
    // With nothing to resolve against, the last path record wins. MakeSaveInfo writes the absolute
    // path after the relative one, so a text with both yields the absolute path here.
    if (kind == kSaveInfoAbsolute || !relativeTo) {
      path = s;
    } else if (kind == kSaveInfoRelative) {
      path = ResolveRelativePath(s, *relativeTo);
      if (path.empty()) return nullptr;
    } else if (kind == kSaveInfoBoth) {
      (tag == kTagAbsolute ? absolute : relative) = tag == kTagAbsolute ? s : ResolveRelativePath(s, *relativeTo);
    }
  }
  // The relative path is tried first, so a file moved together with its base is found at its new
  // place. When neither path exists, an item is still made, from the relative path if it resolved.
  if (kind == kSaveInfoBoth && relativeTo) {
    if (!relative.empty() && Exists(relative)) return ItemForChosenPath(relative);
    if (!absolute.empty() && Exists(absolute)) return ItemForChosenPath(absolute);
    path = relative.empty() ? absolute : relative;
  }
  return ItemForChosenPath(path);
}

std::string RelativePathText(FolderItemImp& target, FolderItemImp& base) {
  std::string name;
  std::string b = FolderPathOf(base, nullptr);
  std::string t = FolderPathOf(target, &name);
  if (SameText(b, t)) return name;
  std::vector<std::string> bParts = SplitPath(b), tParts = SplitPath(t);
  size_t shared = 0;
  // Part 0 is the empty one before the root "/", so comparing starts at 1. Base folder /a/b and
  // target file /a/c/x.txt share "a": one "../" leaves b, then "c/" and the name give
  // "../c/x.txt".
  while (1 + shared < bParts.size() && 1 + shared < tParts.size() &&
         SameText(bParts[1 + shared], tParts[1 + shared]))
    ++shared;
  std::string out;
  for (size_t i = 1 + shared; i < bParts.size(); ++i) out += "../";
  for (size_t i = 1 + shared; i < tParts.size(); ++i) out += tParts[i] + "/";
  out += name;
  // A folder target has no name to append, so its text ends in "/" until this drops it.
  if (!out.empty() && out.back() == '/') out.pop_back();
  return out;
}

std::string ResolveRelativePath(const std::string& relative, FolderItemImp& base) {
  std::string folder = FolderPathOf(base, nullptr);
  std::vector<std::string> baseParts = SplitPath(folder);
  std::string result = folder;
  // Each part is later added or cut together with the slash before it, so the folder must not end
  // in one.
  if (!result.empty() && result.back() == '/') result.pop_back();
  size_t k = baseParts.size();  // one past the base part the next ".." removes
  bool named = false;
  size_t start = 0;
  // From /a/b, "../c/x" first cuts "/b" (length 1 + 1), leaving "/a", then appends "/c" and "/x"
  // to give "/a/c/x".
  while (start < relative.size()) {
    size_t slash = relative.find('/', start);
    if (slash == std::string::npos) slash = relative.size();
    std::string part = relative.substr(start, slash - start);
    // An empty part ends the walk: "c//x" resolves as "c".
    if (part.empty()) break;
    if (part == "..") {
      // The steps up come before any name; one after a name would cut by the wrong length.
      if (named || k == 0) return std::string();
      size_t cut = baseParts[--k].size() + 1;
      if (result.size() <= cut) return std::string();  // climbs above the root
      result.resize(result.size() - cut);
    } else {
      named = true;
      result += "/" + part;
    }
    start = slash + 1;
  }
  return result;
}

std::string PathFromFileURL(const string& url, char separator) {
  static constexpr char kScheme[] = "file://";
  constexpr size_t kSchemeLength = sizeof kScheme - 1;
  std::string u = Bytes(url);
  if (u.size() < kSchemeLength || !SameText(u.substr(0, kSchemeLength), kScheme)) return std::string();
  std::string rest = u.substr(kSchemeLength);
  if (rest.empty() || rest[0] != '/') return std::string();
  if (separator != '/')
    for (size_t i = 1; i < rest.size(); ++i)
      if (rest[i] == '/') rest[i] = separator;
  return Bytes(DecodeURLComponent(Text(rest), kEncodingUTF8));
}

FolderItemImp* ItemFromURLPath(const string& url) {
  std::string path = PathFromFileURL(url, '/');
  if (path.empty() || path.find('\0') != std::string::npos) return nullptr;
  return NewItemForPath(Text(path));
}
