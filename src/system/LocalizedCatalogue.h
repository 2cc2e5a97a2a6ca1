// The table of translations read from a compiled message catalogue
// ("localizable.mo"): keys compared without regard to case, values in UTF-8.
// The file is untrusted: every count, table offset and string span is checked
// against its size, and an entry that does not fit is skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/strings/StringStorage.h"
#include "runtime/support/StringMap.h"

class LocalizedCatalogue {
 public:
  LocalizedCatalogue() : m_table(kInitialBuckets) {}

  // Adds the entries of a catalogue held in memory, in the byte order its magic
  // number gives. False when the header is short (nothing is added). Strings
  // whose spans overlap are copied only up to a few times the size in all: the
  // entries before that point are kept, the rest left out.
  bool Load(const uint8_t* data, size_t size);
  // Reads the whole file and loads it; false when it cannot be read or is no
  // regular file (a device or a pipe is refused without being read or waited on).
  bool LoadFile(const char* path);

  // The translation stored under a key equal to name without regard to case.
  bool Find(const string& name, string& translation) const { return m_table.GetEntry(name, translation); }
  uint32_t EntryCount() const { return m_table.EntryCount(); }

 private:
  static constexpr uint32_t kInitialBuckets = 256;
  StringMap<string> m_table;
};

// The language folders looked for under "Resources", in order, for a LANG value
// (nil when unset): the name with ".UTF-8" appended unless it already ends so
// (case-blind), then, when it holds "_", its part before the first "_" with ".UTF-8".
std::vector<std::string> LanguageFolderNames(const char* lang);

// The catalogue's path for an executable and a LANG value: the first language
// folder that exists, its "LC_MESSAGES" and "localizable.mo"; empty when any
// folder or the file is missing.
std::string FindCatalogueFile(const std::string& executablePath, const char* lang);
