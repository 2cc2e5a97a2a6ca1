// Opening a database: the header's checks, then recovery of a transaction that a
// crash interrupted. A journal of the header's generation, or one begun on the
// header's generation, is rolled back; any other is stale and removed. A file
// showing an open transaction without a journal (a host that keeps none) has that
// transaction's stamps rolled back in its leaves and the whole file validated; an
// inconsistent one is refused.
// A file opened read-only gets the same recovery in its cache, nothing written.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "database/engine/DatabaseFile.h"
#include "database/engine/Keys.h"

using namespace vqdb;

bool vqdbFile::ReadHeaderAndRecover() {
  uint8_t bytes[kHeaderSize];
  size_t got;
  if (int rc = m_file->Read(0, bytes, kHeaderSize, got)) return Fail(rc, "read", "header");
  Header header;
  std::string why;
  if (!ParseHeader(bytes, got, header, why)) return Corrupt(why);
  uint64_t length;
  if (int rc = m_file->Length(length)) return Fail(rc, "length");
  m_pageCount = uint32_t(std::min<uint64_t>((length - kHeaderSize) / kPageSize, kNoPage - 1));
  m_nextRowID = header.nextRowID;

  std::string journalPath = m_path + "-journal";
  int exists = m_fs.Exists(journalPath);
  if (exists && exists != ENOENT) return Fail(exists, "look for", "journal");
  if (exists == 0) {
    std::unique_ptr<vqdbFileHandle> journal;
    if (int rc = m_fs.Open(journalPath, vqdbOpenMode::kReadOnly, journal)) return Fail(rc, "open", "journal");
    JournalHeader jh;
    bool valid;
    if (int rc = JournalReader(*journal).ReadHeader(jh, valid)) return Fail(rc, "read", "journal");
    // The journal is this file's open transaction when the header shows its
    // generation, or still shows the generation it began on: the header words that
    // open a transaction reach the disk with its pages, not before them.
    if (valid && (jh.generation == header.generation ||
                  GetU32(jh.databaseHeader + kHeaderGeneration) == header.generation)) {
      // A transaction only ever lengthens the file: a journal claiming a longer
      // start was not written for this file.
      if (jh.databaseLength < kHeaderSize || jh.databaseLength > length)
        return Corrupt("the journal does not fit the database");
      if (!RollBackFromJournal(*journal, jh, !m_readOnly)) return false;
      header.generation = jh.generation;
      header.flag = 0;
      header.nextRowID = m_nextRowID;
      header.catalogRoot = m_catalogRoot;
    }
    journal.reset();
    if (!m_readOnly) {
      int rc = m_fs.Remove(journalPath);
      if (rc && rc != ENOENT) return Fail(rc, "remove", "journal");
      if ((rc = m_fs.SyncFolderOf(journalPath))) return Fail(rc, "sync", "journal's folder");
    }
  }
  m_catalogRoot = header.catalogRoot;
  if (header.flag != 0) {
    if (!RollBackStamps(header.generation) || !ValidateTrees()) return false;
    if (!m_readOnly) {
      for (vqdbRecordTracking* page : m_pages) {
        if (!page || !page->m_keep) continue;
        if (!WriteAt(kHeaderSize + uint64_t(page->m_number) * kPageSize, page->m_image, kPageSize, "page") ) return false;
        page->m_keep = false;
      }
      uint8_t zero[4] = {};
      if (!SyncFile("database") || !WriteAt(kHeaderFlag, zero, 4, "header") || !SyncFile("database")) return false;
    }
  } else if (m_catalogRoot >= m_pageCount) {
    return Corrupt("the catalog root lies past the end of the file");
  }
  if (!CheckTableRoots()) return false;
  m_generation = header.generation + 1;
  m_savedNextRowID = m_nextRowID;
  m_headerValid = true;
  return true;
}

// Flips the stamps of the given generation in the data and catalog leaves: its
// inserts become deleted, its deletes live again. Branch entries stay live.
bool vqdbFile::RollBackStamps(uint32_t generation) {
  uint32_t stamp = generation & 0xFFFFFF;
  for (uint32_t n = 0; n < m_pageCount; ++n) {
    vqdbRecordTracking* page = GetPage(n);
    if (!page) return false;
    uint32_t type = GetU32(page->m_image + kPageType);
    // Only a page the transaction changed carries its stamps; elsewhere an equal
    // stamp is one 2^24 generations older.
    if ((type == kDataLeaf || type == kCatalogLeaf) && GetU32(page->m_image + kPageGeneration) == generation) {
      for (EntryWalk walk(page->m_image); !walk.AtEnd(); walk.Next()) {
        uint8_t* entry = page->m_image + kPageHeaderSize + walk.Offset();
        if (GetU24(entry + 3) != stamp) continue;
        entry[2] = entry[2] == kLive ? kDeleted : kLive;
        PutU24(entry + 3, 0);
        page->m_keep = true;
      }
    }
    ReleasePage(page);
  }
  return true;
}

// Walks the catalog tree and every table tree from their roots: every page is
// reached at most once, branches lead to pages of the tree's kind, separators
// and catalog keys rise within a page.
bool vqdbFile::ValidateTrees() {
  if (m_catalogRoot >= m_pageCount) return Corrupt("the catalog root lies past the end of the file");
  struct Pending {
    uint32_t page;
    uint32_t leafType;
  };
  std::vector<Pending> stack{{m_catalogRoot, kCatalogLeaf}};
  std::vector<uint8_t> seen(m_pageCount, 0);
  while (!stack.empty()) {
    Pending next = stack.back();
    stack.pop_back();
    if (next.page >= m_pageCount) return Corrupt("a tree leads past the end of the file");
    if (seen[next.page]) return Corrupt("page " + std::to_string(next.page) + " is reached twice");
    seen[next.page] = 1;
    vqdbRecordTracking* page = GetPage(next.page);
    if (!page) return false;
    uint32_t type = GetU32(page->m_image + kPageType);
    bool ok = type == kBranchPage || type == next.leafType;
    Key previous;
    bool first = true;
    for (EntryWalk walk(page->m_image); ok && !walk.AtEnd(); walk.Next()) {
      const uint8_t* entry = walk.Entry();
      if (type == kBranchPage) {
        stack.push_back({GetU32(entry + 8), next.leafType});
      } else if (type == kCatalogLeaf) {
        stack.push_back({GetU32(entry + 10), kDataLeaf});
      } else {
        continue;  // a data record's key needs its table's schema: the tree above checks those
      }
      Key key = EntryKey(type, entry, walk.Length(), nullptr, 0);
      if (!first && vqdbCompareKeys(previous, key) > 0) ok = false;
      previous = std::move(key);
      first = false;
    }
    ReleasePage(page);
    if (!ok) return Corrupt("page " + std::to_string(next.page) + " is out of order or of the wrong kind");
  }
  return true;
}

// The catalog tree and the roots its live records name: each page once, no root
// among the catalog's pages or named twice. Tables whose trees share a root
// would write through each other's pages. (Sharing deeper in the trees is found
// by the cursors, which record the tree every page is reached from.)
bool vqdbFile::CheckTableRoots() {
  std::vector<uint8_t> seen(m_pageCount, 0);
  std::vector<uint32_t> roots;
  std::vector<uint32_t> stack{m_catalogRoot};
  while (!stack.empty()) {
    uint32_t number = stack.back();
    stack.pop_back();
    if (number >= m_pageCount) return Corrupt("the catalog leads past the end of the file");
    if (seen[number]) return Corrupt("page " + std::to_string(number) + " is reached twice in the catalog");
    seen[number] = 1;
    vqdbRecordTracking* page = GetPage(number);
    if (!page) return false;
    uint32_t type = GetU32(page->m_image + kPageType);
    for (EntryWalk walk(page->m_image); !walk.AtEnd(); walk.Next()) {
      const uint8_t* entry = walk.Entry();
      if (type == kBranchPage && walk.Length() >= 12) stack.push_back(GetU32(entry + 8));
      else if (type == kCatalogLeaf && walk.Length() >= 18 && entry[2] == kLive) roots.push_back(GetU32(entry + 10));
    }
    ReleasePage(page);
  }
  std::sort(roots.begin(), roots.end());
  for (size_t i = 0; i < roots.size(); ++i) {
    if (roots[i] < m_pageCount && seen[roots[i]]) return Corrupt("a table's root is a page of the catalog");
    if (i && roots[i] == roots[i - 1]) return Corrupt("two tables share root page " + std::to_string(roots[i]));
  }
  return true;
}
