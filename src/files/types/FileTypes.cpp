// The file-type registry: one list in registration order, and the lookups by file
// name, by list of type names and by four-character code.
#include "files/types/FileTypes.h"

#include <cstring>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/strings/UStr.h"

namespace {

// Keeps the entries in a singly linked list headed by gFirstFileType: registering appends at the
// end, deregistering unlinks and deletes. Lookups walk the list from the front, so among equals
// the earliest registration wins. Lists of names or extensions are split by NextListItem, mostly
// through ForEachItem, whose visitor returns false to stop early. Endings are compared as UTF-8
// bytes, Mac codes as 32-bit numbers.
constexpr int32_t kExtensionMatchScore = 3;
constexpr uint32_t kMacRomanEncoding = 0;

FileTypeEntry* gFirstFileType = nullptr;

std::string UTF8Bytes(const string& s) {
  string utf8 = s.GetUTF8String();
  return std::string(utf8.CString(), size_t(utf8.Length()));
}

// Folds byte by byte, so both texts must share one encoding. "A.TXT" against ".txt" is compared
// from offset 5 - 4 = 1. An empty ending fits every text; callers rule it out first.
bool EndsWithCaseBlind(const std::string& text, const std::string& ending) {
  if (ending.size() > text.size()) return false;
  size_t offset = text.size() - ending.size();
  for (size_t i = 0; i < ending.size(); ++i)
    if (FoldCaseBlindByte(uint8_t(text[offset + i])) != FoldCaseBlindByte(uint8_t(ending[i]))) return false;
  return true;
}

// The items of a ';'-separated list as UTF-8 bytes.
template <typename Visit>
void ForEachItem(const string& list, Visit visit) {
  int32_t position = 0;
  string item;
  while (NextListItem(list, &position, &item))
    if (!visit(item)) return;
}

// The first bytes of text, first byte most significant, the missing bytes pad.
uint32_t CodeOfBytes(const string& text, uint8_t pad) {
  if (text.IsEmpty()) return kAnyFileType;
  const char* bytes = text.CString();
  uint32_t code = 0;
  // "AB" padded with spaces gives 0x41422020. The cast to uint8_t keeps a byte of 0x80 or more
  // from spreading its sign over the bytes before it.
  for (int32_t i = 0; i < 4; ++i) code = code << 8 | (i < text.Length() ? uint8_t(bytes[i]) : pad);
  return code;
}

FileTypeEntry* FirstEntryNamed(const string& name) {
  for (FileTypeEntry* e = gFirstFileType; e; e = e->next)
    if (e->name.Compare(name) == 0) return e;
  return nullptr;
}

string FourBytes(uint32_t code) {
  char bytes[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
  return string(bytes, 4, kMacRomanEncoding);
}

// An extension without the one leading "." it may be declared with.
std::string WithoutLeadingDot(const std::string& extension) {
  return !extension.empty() && extension[0] == '.' ? extension.substr(1) : extension;
}

}  // namespace

void FileTypeEntry::Init(const string& typeName, const string& extensionList, uint32_t creatorCode,
                         uint32_t typeCode, FileTypeEntry* nextEntry) {
  name = typeName;
  extensions = extensionList;
  macCreator = FourCharCodeToString(creatorCode);
  macType = FourCharCodeToString(typeCode);
  next = nextEntry;
}

int32_t FileTypeEntry::MatchScore(const string& fileName) const {
  if (extensions.IsEmpty()) return 0;
  std::string nameBytes = UTF8Bytes(fileName);
  bool matched = false;
  ForEachItem(extensions, [&](const string& extension) {
    std::string ending = UTF8Bytes(extension);
    // An empty item, as in ".txt;;.text", would fit every name, so it counts as no match.
    matched = !ending.empty() && EndsWithCaseBlind(nameBytes, ending);
    return !matched;
  });
  return matched ? kExtensionMatchScore : 0;
}

uint32_t FileTypeEntry::CreatorCode() const { return CodeOfBytes(macCreator, ' '); }
uint32_t FileTypeEntry::TypeCode() const { return CodeOfBytes(macType, ' '); }

FileTypeEntry* FirstFileType() { return gFirstFileType; }

// Kept out of the entry points: their locals may need an aligned frame, which an
// entry point must not realign.
static __attribute__((noinline)) void AppendFileType(stringStorage* name, stringStorage* macCreator, stringStorage* macType,
                                              stringStorage* extensions) {
  auto* entry = new FileTypeEntry;
  entry->name = string(name);
  entry->macCreator = string(macCreator);
  entry->macType = string(macType);
  entry->extensions = string(extensions);
  // Appending keeps registration order, which the first-match lookups rely on. An entry of the
  // same name is not replaced: the new one stands behind it.
  FileTypeEntry** link = &gFirstFileType;
  while (*link) link = &(*link)->next;
  *link = entry;
}

static __attribute__((noinline)) void RemoveFileType(stringStorage* name) {
  string wanted(name);
  // link is the pointer that leads to the entry, either gFirstFileType or a next field, so the
  // head needs no case of its own. Only the first entry of the name goes; a later namesake then
  // answers lookups.
  for (FileTypeEntry** link = &gFirstFileType; *link; link = &(*link)->next) {
    if ((*link)->name.Compare(wanted) != 0) continue;
    FileTypeEntry* gone = *link;
    *link = gone->next;
    // Entry pointers obtained from FirstFileType or FileTypesForList are borrowed from the
    // registry and end here.
    delete gone;
    return;
  }
}

extern "C" void RuntimeRegisterFileType(stringStorage* name, stringStorage* macCreator, stringStorage* macType,
                                        stringStorage* extensions) {
  AppendFileType(name, macCreator, macType, extensions);
}

extern "C" void RuntimeDeregisterFileType(stringStorage* name) { RemoveFileType(name); }

string FileTypeForName(const string& fileName) {
  const FileTypeEntry* best = nullptr;
  int32_t bestScore = 0;
  for (const FileTypeEntry* e = gFirstFileType; e; e = e->next) {
    int32_t score = e->MatchScore(fileName);
    // Strictly greater, so a later entry with an equal score does not displace an earlier one.
    if (score > bestScore) {
      best = e;
      bestScore = score;
    }
  }
  return best ? best->name : string();
}

void FileTypesForList(const string& list, SimpleVector<FileTypeEntry*>* out) {
  if (!out) {
    ReportFailedAssertion("FileTypes", __LINE__, "outTypeList");
    return;
  }
  while (out->size()) out->pop_back();
  ForEachItem(list, [&](const string& item) {
    if (FileTypeEntry* e = FirstEntryNamed(item)) out->Append(e);
    return true;
  });
}

bool FileMatchesTypeList(const string& list, const string& fileName, uint32_t macType) {
  bool matched = false;
  ForEachItem(list, [&](const string& item) {
    // Tries every entry of that name, not just the first, since namesakes may declare different
    // extensions.
    for (const FileTypeEntry* e = gFirstFileType; e && !matched; e = e->next)
      matched = e->name.Compare(item) == 0 && e->MatchScore(fileName) > 0;
    if (!matched && item.Length() == 4) matched = MacTypeCode(item) == kAnyFileType || MacTypeCode(item) == macType;
    return !matched;
  });
  return matched;
}

bool AddExtensionIfMissing(string* name, const string& extensionList, const string& extension, int32_t maxLength) {
  if (!name || extension.IsEmpty()) return false;
  std::string bytes = UTF8Bytes(*name);
  std::string added = "." + WithoutLeadingDot(UTF8Bytes(extension));
  if (added.size() == 1) return false;
  bool present = false;
  ForEachItem(extensionList, [&](const string& item) {
    std::string ending = WithoutLeadingDot(UTF8Bytes(item));
    // Both the item and the added extension get exactly one dot, so "txt" and ".txt" mean the same
    // and a name like "mytxt" does not count as having it.
    present = !ending.empty() && EndsWithCaseBlind(bytes, "." + ending);
    return !present;
  });
  if (present) return false;
  size_t dot = bytes.rfind('.');
  // A dot in front is part of the name: ".profile" becomes ".profile.txt", while "report.doc"
  // becomes "report.txt".
  if (dot != std::string::npos && dot > 0) bytes.resize(dot);
  int64_t room = int64_t(maxLength) - int64_t(added.size());
  // The base name gives way, not the extension: with maxLength 8 and ".txt", room is 4 and
  // "report" becomes "repo.txt".
  if (int64_t(bytes.size()) >= room) bytes.resize(room > 0 ? size_t(room) : 0);
  bytes += added;
  *name = string(bytes.data(), uint32_t(bytes.size()), kEncodingUTF8);
  return true;
}

void MacTypesForList(const string& list, string* codes, bool* anyType) {
  std::string found;
  ForEachItem(list, [&](const string& item) {
    uint32_t code;
    if (const FileTypeEntry* e = FirstEntryNamed(item)) {
      code = e->TypeCode();
    } else if (item.Length() == 4) {
      code = CodeOfBytes(item, ' ');
    } else {
      return true;
    }
    if (code == kAnyFileType) {
      *anyType = true;
      return false;
    }
    string four = FourBytes(code);
    std::string key(four.CString(), 4);
    bool seen = false;
    // Steps by whole codes, so a match cannot straddle two: "TPIC" is not found in "TEXTPICT".
    for (size_t i = 0; i + 4 <= found.size() && !seen; i += 4) seen = found.compare(i, 4, key) == 0;
    if (!seen) found += key;
    return true;
  });
  *codes = found.empty() ? string() : string(found.data(), uint32_t(found.size()), kMacRomanEncoding);
}

void AllExtensions(string* text, int32_t* count) {
  for (const FileTypeEntry* e = gFirstFileType; e; e = e->next) {
    *text += e->extensions;
    *text += ";";
    ++*count;
  }
}

uint32_t MacTypeCode(const string& text) {
  if (text.IsEmpty()) return kAnyFileType;
  // Converts first, so that a character of several UTF-8 bytes can count as one Mac Roman byte.
  // The pad is 0 here, unlike the spaces of TypeCode: "AB" gives 0x41420000.
  return CodeOfBytes(ConvertEncoding(text, kMacRomanEncoding), 0);
}

bool NextListItem(const string& list, int32_t* position, string* item) {
  int32_t length = list.Length();
  if (*position >= length) return false;
  const char* bytes = list.CString();
  const void* semicolon = memchr(bytes + *position, ';', size_t(length - *position));
  // "a;;b" yields "a", an empty item and "b", with *position going 0, 2, 3, 4. "a;" yields only
  // "a", because the position after the semicolon is already the length.
  int32_t end = semicolon ? int32_t(static_cast<const char*>(semicolon) - bytes) : length;
  *item = end > *position ? string(bytes + *position, uint32_t(end - *position), list.Encoding()) : string();
  *position = semicolon ? end + 1 : length;
  return true;
}
