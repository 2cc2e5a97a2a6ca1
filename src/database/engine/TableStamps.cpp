// The change stamps of the tables' rows: a count per tree of the changes of its
// pages, to which the changes of pages no tree has reached yet (a page a split
// just made) and the catalog's changes and rollbacks add. A reader that keeps a
// count of a table's rows keeps its stamp with it, and counts again only when
// the stamp moved.
#include "database/engine/DatabaseFile.h"

void vqdbFile::CountTreeChange(uint32_t number) {
  if (number < m_owners.size() && m_owners[number] != vqdb::kNoPage) {
    ++m_treeChanges[m_owners[number]];
  } else {
    ++m_unownedChanges;
  }
}

uint64_t vqdbFile::TableStamp(uint32_t tree) const {
  auto found = m_treeChanges.find(tree);
  return (found == m_treeChanges.end() ? 0 : found->second) + m_unownedChanges + m_catalogChanges;
}
