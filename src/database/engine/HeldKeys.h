// The keys that changes waiting in open cursors go to. A row whose key changes
// through a cursor goes in at the cursor's end (or the next commit); until then
// its new key is held, as if the row were there: an insert of it, or another
// change onto it, is refused. The file keeps them in one ordered set per tree, so
// that every check costs a search, whatever the number of changes waiting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>

#include "database/engine/Keys.h"

class vqdbHeldKeys {
 public:
  // A change waiting in the tree of the given identity (a table's catalog row
  // id) goes to the key.
  void Hold(uint32_t tree, const vqdb::Key& key) {
    m_trees[tree].insert(key);
    ++m_count;
  }
  // That change went in, was refused or was dropped.
  void Release(uint32_t tree, const vqdb::Key& key) {
    auto keys = m_trees.find(tree);
    if (keys == m_trees.end()) return;
    auto held = keys->second.find(key);
    if (held == keys->second.end()) return;
    keys->second.erase(held);
    --m_count;
    if (keys->second.empty()) m_trees.erase(keys);
  }
  bool Holds(uint32_t tree, const vqdb::Key& key) const {
    if (m_count == 0) return false;
    auto keys = m_trees.find(tree);
    return keys != m_trees.end() && keys->second.count(key) != 0;
  }
  // The number of changes waiting.
  size_t Count() const { return m_count; }

 private:
  // Keys compare as vqdbCompareKeys orders them: bytewise, unsigned, a prefix
  // first. Two changes never wait for one key, but a multiset keeps the count
  // true whatever comes.
  std::map<uint32_t, std::multiset<vqdb::Key>> m_trees;
  size_t m_count = 0;
};
