// The file-type registry: the application's file types (name, Mac creator and
// type codes, file-name extensions) in registration order, and the lookups over
// them that name a file's type, build dialog filters and judge dropped files.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"
#include "runtime/support/SimpleVector.h"

struct FileInputStream;

// "????": any type.
constexpr uint32_t kAnyFileType = 0x3F3F3F3F;

struct FileTypeEntry {
  FileTypeEntry* next = nullptr;
  string name;
  string macCreator;
  string macType;
  string extensions;  // ';'-separated endings, as declared (".txt;.text")

  // Fills the entry from two codes, each made a 4-byte string.
  void Init(const string& typeName, const string& extensionList, uint32_t creatorCode, uint32_t typeCode,
            FileTypeEntry* nextEntry);
  // 3 when the file name ends (case-blind) with one of the extensions, else 0.
  int32_t MatchScore(const string& fileName) const;
  // The first four bytes of the creator and type texts, padded with spaces; "????" when empty.
  uint32_t CreatorCode() const;
  uint32_t TypeCode() const;
};

// The first entry; nil when none is registered.
FileTypeEntry* FirstFileType();

extern "C" {
void RuntimeRegisterFileType(stringStorage* name, stringStorage* macCreator, stringStorage* macType,
                             stringStorage* extensions);
void RuntimeDeregisterFileType(stringStorage* name);
}

// The name of the first entry with the highest match score above 0; the empty text
// when none matches.
string FileTypeForName(const string& fileName);

// The entries that the items of a ';'-separated list name (case-blind), in list
// order, the first entry of each name; items naming nothing are skipped.
void FileTypesForList(const string& list, SimpleVector<FileTypeEntry*>* out);

// True when an item of the list matches the file: a type of that name whose
// extensions fit the name, or a 4-byte item that is "????" or the file's type code.
bool FileMatchesTypeList(const string& list, const string& fileName, uint32_t macType);

// Gives the name the extension unless it already ends with one of the list's;
// an old extension is replaced and the result kept within maxLength bytes.
// True when the name changed.
bool AddExtensionIfMissing(string* name, const string& extensionList, const string& extension, int32_t maxLength);

// The distinct 4-byte type codes of the list's items, concatenated; *anyType is set
// (and the walk ends) at an item whose code is "????".
void MacTypesForList(const string& list, string* codes, bool* anyType);

// Appends every entry's extensions and ";" to *text and adds the number of entries to *count.
void AllExtensions(string* text, int32_t* count);

// Appends the entries of a stored list: a variable-length count, then per entry
// the name, creator, type and extensions, each a variable-length byte count and
// the bytes. False (keeping the entries read so far) when the list is cut short
// or a count is negative.
bool ReadFileTypeList(FileInputStream* reader);

// The first four bytes of the text in Mac Roman, first byte most significant (the
// rest zero when shorter); "????" for the empty text.
uint32_t MacTypeCode(const string& text);

// The next item of a ';'-separated list from *position, which moves past it;
// false at the end of the list.
bool NextListItem(const string& list, int32_t* position, string* item);
