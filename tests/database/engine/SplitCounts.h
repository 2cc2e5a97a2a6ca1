// The subtree counts that splits write into a tree's branch entries. A
// separator records the entries it leads to as the split made it (1 per leaf
// entry, the count of each branch entry moved under it); nothing updates the
// count afterwards, so it is checked where it is still exact: around one
// insertion, every branch entry leading to a page that insertion made counts
// that page's entries, and a root it made leads to the old root with count 0.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "database/engine/DatabaseFile.h"
#include "database/engine/Format.h"
#include "database/engine/TreeTables.h"

namespace split_counts {

using namespace vqdb;

class SplitCounts {
 public:
  // Taken before the insertion into the stored table (the catalog without one):
  // pages numbered from here on are the ones it makes.
  explicit SplitCounts(vqdbFile& db, std::string table = std::string())
      : m_db(db), m_table(std::move(table)), m_firstNew(db.PageCount()) {}

  // Taken after it: the faults found, "" when there are none.
  std::string Faults() {
    if (m_db.PageCount() == m_firstNew) return "";  // no page made: nothing split
    const uint32_t root = m_table.empty() ? m_db.CatalogRoot() : tree_tables::RootOf(m_db, m_table);
    std::string faults;
    std::vector<uint32_t> branches{root};  // the root, then branch pages below it
    size_t visited = 0;
    while (!branches.empty()) {
      const uint32_t number = branches.back();
      branches.pop_back();
      if (++visited > m_db.PageCount()) return faults + "a walk that does not end; ";
      uint32_t type = 0;
      std::vector<Entry> entries;
      if (!Read(number, &type, &entries)) return faults + "page " + std::to_string(number) + " unreadable; ";
      if (type != kBranchPage) continue;  // a root leaf
      // The children of one branch page are all leaves or all branch pages.
      uint32_t childType = 0;
      if (!entries.empty() && !Read(entries[0].child, &childType, nullptr))
        return faults + "page " + std::to_string(entries[0].child) + " unreadable; ";
      for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const std::string where = "page " + std::to_string(number) + " entry " + std::to_string(i) + " (child " +
                                  std::to_string(e.child) + ")";
        if (e.child >= m_firstNew) {
          uint32_t underType = 0;
          std::vector<Entry> under;
          if (!Read(e.child, &underType, &under)) return faults + where + ": child unreadable; ";
          uint32_t total = 0;
          for (const Entry& u : under) total += u.count;
          total = std::min<uint32_t>(total, 0xFFFF);
          if (e.count != total)
            faults += where + ": count " + std::to_string(e.count) + ", " + std::to_string(total) + " under it; ";
        } else if (number == root && number >= m_firstNew && i == 0 && e.count != 0) {
          faults += where + ": a new root's first entry counts " + std::to_string(e.count) + ", not 0; ";
        }
        if (childType == kBranchPage) branches.push_back(e.child);
      }
    }
    return faults;
  }

 private:
  struct Entry {
    uint32_t child;  // 0 for a leaf's entries
    uint32_t count;  // the stored count of a branch entry, 1 for a leaf's entries
  };

  // The page's type and, when asked, its entries.
  bool Read(uint32_t number, uint32_t* type, std::vector<Entry>* entries) {
    vqdbRecordTracking* page = m_db.GetPage(number);
    if (!page) return false;
    *type = GetU32(page->Image() + kPageType);
    for (EntryWalk walk(page->Image()); entries && !walk.AtEnd() && walk.Length() > 0; walk.Next()) {
      if (*type == kBranchPage)
        entries->push_back({GetU32(walk.Entry() + 8), GetU16(walk.Entry() + 6)});
      else
        entries->push_back({0, 1});
    }
    m_db.ReleasePage(page);
    return true;
  }

  vqdbFile& m_db;
  const std::string m_table;
  const uint32_t m_firstNew;
};

}  // namespace split_counts
