// One folder's children in list order, with their names indexed, so that a
// lookup by name (case-blind, as string::Compare) and by id costs the same in a
// folder of any size. Names of bytes below 0x80 are indexed by their folded
// bytes; the others, which a comparison may first convert, are tried one by
// one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "files/volumes/Catalog.h"
#include "runtime/strings/UStr.h"

class FolderListing {
 public:
  const std::vector<CatalogEntry>& Children() const { return mChildren; }
  size_t Size() const { return mChildren.size(); }

  void Assign(std::vector<CatalogEntry> children) {
    mChildren.swap(children);
    mByName.clear();
    mByPlace.clear();
    mOthers.clear();
    for (size_t i = 0; i < mChildren.size(); i++) Index(i);
  }
  void Add(const CatalogEntry& child) {
    mChildren.push_back(child);
    Index(mChildren.size() - 1);
  }
  // The place of the child of that id; -1 when none.
  int64_t PlaceOf(uint32_t id) const {
    auto at = mByPlace.find(id);
    return at == mByPlace.end() ? -1 : int64_t(at->second);
  }
  // Takes out the child at place; the last one fills it.
  void RemoveAt(size_t place) {
    Unindex(place);
    size_t last = mChildren.size() - 1;
    if (place != last) {
      Unindex(last);
      mChildren[place] = mChildren[last];
      mChildren.pop_back();
      Index(place);
    } else {
      mChildren.pop_back();
    }
  }
  void Rename(size_t place, const string& name) {
    Unindex(place);
    mChildren[place].name = name;
    Index(place);
  }
  void SetType(size_t place, uint32_t type) { mChildren[place].type = type; }
  // The first child in list order whose name compares equal, other than the
  // item except; nil when none.
  const CatalogEntry* Named(const string& name, uint32_t except) const {
    size_t best = SIZE_MAX;
    auto consider = [&](size_t place) {
      const CatalogEntry& child = mChildren[place];
      if (place < best && child.id != except && child.name.Compare(name) == 0) best = place;
    };
    std::string key;
    if (KeyOf(name, &key)) {
      auto range = mByName.equal_range(key);
      for (auto at = range.first; at != range.second; ++at) consider(at->second);
      for (size_t place : mOthers) consider(place);
    } else {
      for (size_t place = 0; place < mChildren.size(); place++) consider(place);
    }
    return best == SIZE_MAX ? nullptr : &mChildren[best];
  }

 private:
  // The folded bytes of a name whose bytes are all below 0x80.
  static bool KeyOf(const string& name, std::string* key) {
    const char* bytes = name.CString();
    key->resize(size_t(name.Length()));
    for (size_t i = 0; i < key->size(); i++) {
      unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c >= 0x80) return false;
      (*key)[i] = char(FoldOrderByte(c));
    }
    return true;
  }
  void Index(size_t place) {
    const CatalogEntry& child = mChildren[place];
    mByPlace[child.id] = place;
    std::string key;
    if (KeyOf(child.name, &key)) {
      mByName.emplace(std::move(key), place);
    } else {
      mOthers.push_back(place);
    }
  }
  void Unindex(size_t place) {
    const CatalogEntry& child = mChildren[place];
    auto byPlace = mByPlace.find(child.id);
    if (byPlace != mByPlace.end() && byPlace->second == place) mByPlace.erase(byPlace);
    std::string key;
    if (KeyOf(child.name, &key)) {
      auto range = mByName.equal_range(key);
      for (auto at = range.first; at != range.second; ++at) {
        if (at->second == place) {
          mByName.erase(at);
          break;
        }
      }
    } else {
      for (size_t i = 0; i < mOthers.size(); i++) {
        if (mOthers[i] == place) {
          mOthers[i] = mOthers.back();
          mOthers.pop_back();
          break;
        }
      }
    }
  }

  std::vector<CatalogEntry> mChildren;
  std::unordered_multimap<std::string, size_t> mByName;
  std::unordered_map<uint32_t, size_t> mByPlace;  // by id
  std::vector<size_t> mOthers;                    // places of names not indexed
};
