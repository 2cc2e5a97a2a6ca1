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

namespace split_counts {

using namespace vqdb;

class SplitCounts {
 public:
  // Taken before the insertion: pages numbered from here on are the ones it makes.
  explicit SplitCounts(vqdbFile& db) : m_db(db), m_firstNew(db.PageCount()) {}

  // Taken after it: the faults of the tree under root, "" when there are none.
  std::string Faults(uint32_t root) {
    std::string faults;
    std::vector<uint32_t> branches{root};  // pages still to walk, branch pages below the root
    size_t visited = 0;
    while (!branches.empty()) {
      const uint32_t number = branches.back();
      branches.pop_back();
      if (++visited > m_db.PageCount()) return faults + "a walk that does not end; ";
      uint32_t type = 0;
      std::vector<std::pair<uint32_t, uint32_t>> entries;  // child, count
      if (!Read(number, &type, &entries)) return faults + "page " + std::to_string(number) + " unreadable; ";
      if (type != kBranchPage) continue;  // a root leaf: nothing split yet
      for (size_t i = 0; i < entries.size(); ++i) {
        const auto [child, count] = entries[i];
        const std::string where =
            "page " + std::to_string(number) + " entry " + std::to_string(i) + " (child " + std::to_string(child) + ")";
        uint32_t childType = 0;
        std::vector<std::pair<uint32_t, uint32_t>> under;
        if (!Read(child, &childType, &under)) return faults + where + ": child unreadable; ";
        if (child >= m_firstNew) {
          uint32_t total = 0;
          for (const auto& e : under) total += childType == kBranchPage ? e.second : 1;
          total = std::min<uint32_t>(total, 0xFFFF);
          if (count != total)
            faults += where + ": count " + std::to_string(count) + ", " + std::to_string(total) + " under it; ";
        } else if (number == root && number >= m_firstNew && i == 0 && count != 0) {
          faults += where + ": a new root's first entry counts " + std::to_string(count) + ", not 0; ";
        }
        if (childType == kBranchPage) branches.push_back(child);
      }
    }
    return faults;
  }

 private:
  // The page's type and its entries' children and counts (a count of 1 and no
  // child for a leaf's entries).
  bool Read(uint32_t number, uint32_t* type, std::vector<std::pair<uint32_t, uint32_t>>* entries) {
    vqdbRecordTracking* page = m_db.GetPage(number);
    if (!page) return false;
    const uint32_t pageType = GetU32(page->Image() + kPageType);
    if (type) *type = pageType;
    for (EntryWalk walk(page->Image()); !walk.AtEnd() && walk.Length() > 0; walk.Next()) {
      if (pageType == kBranchPage)
        entries->push_back({GetU32(walk.Entry() + 8), GetU16(walk.Entry() + 6)});
      else
        entries->push_back({0, 1});
    }
    m_db.ReleasePage(page);
    return true;
  }

  vqdbFile& m_db;
  const uint32_t m_firstNew;
};

}  // namespace split_counts
