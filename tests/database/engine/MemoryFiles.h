// A file layer in memory for the database tests, with the faults a disk has:
// the n-th write or sync can fail, creating a named file can be refused, and a
// power loss can be simulated at any write or sync. Each file keeps its durable
// bytes and the writes since its last sync; a folder keeps its durable names. A
// power loss keeps a random subset of the unsynced writes of each file, in any
// order, the last kept one torn at 512-byte sectors, and the names as the folder
// was last synced (a new file whose folder was never synced is gone, a removed
// one comes back).
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "database/engine/FileLayer.h"

namespace memory_files {

struct PendingWrite {
  bool truncate = false;
  uint64_t offset = 0;  // or the length of a truncation
  std::vector<uint8_t> bytes;
};

struct MemFile {
  std::vector<uint8_t> current;
  std::vector<uint8_t> durable;
  std::vector<PendingWrite> pending;
  int exclusiveLocks = 0;
  int sharedLocks = 0;
};

inline void Apply(std::vector<uint8_t>& bytes, const PendingWrite& w) {
  if (w.truncate) {
    bytes.resize(w.offset, 0);
    return;
  }
  if (bytes.size() < w.offset + w.bytes.size()) bytes.resize(w.offset + w.bytes.size(), 0);
  memcpy(bytes.data() + w.offset, w.bytes.data(), w.bytes.size());
}

class MemoryFileSystem;

class MemHandle final : public vqdbFileHandle {
 public:
  MemHandle(MemoryFileSystem& fs, std::shared_ptr<MemFile> file, bool writable)
      : m_fs(fs), m_file(std::move(file)), m_writable(writable) {}
  ~MemHandle() override;
  int Read(uint64_t offset, void* buffer, size_t n, size_t& got) override;
  int Write(uint64_t offset, const void* buffer, size_t n) override;
  int Sync() override;
  int Truncate(uint64_t length) override;
  int Length(uint64_t& length) override {
    length = m_file->current.size();
    return 0;
  }
  int Lock(bool exclusive) override;

 private:
  MemoryFileSystem& m_fs;
  std::shared_ptr<MemFile> m_file;
  bool m_writable;
  int m_lock = 0;  // 1 shared, 2 exclusive
};

class MemoryFileSystem final : public vqdbFileSystem {
 public:
  std::map<std::string, std::shared_ptr<MemFile>> names;         // as the running process sees them
  std::map<std::string, std::shared_ptr<MemFile>> durableNames;  // as the folder was last synced
  std::set<std::string> refuseCreate;  // paths whose creation fails with EACCES
  std::set<std::string> readOnly;      // paths that open only for reading

  // Failure injection: the failAt-th write or sync (counted from 1) fails with EIO.
  long failAt = 0;
  // While set, every read fails with EIO; the failReadAt-th read (counted from
  // 1) fails alone.
  bool failReads = false;
  long failReadAt = 0;
  long reads = 0;
  // From the failFrom-th write or sync on, every one fails with EIO (a disk
  // that refuses writes and still reads).
  long failFrom = 0;
  // Power loss at the crashAt-th write or sync (counted from 1): that call and all
  // later ones fail, and the crash image is what the disk keeps.
  long crashAt = 0;
  bool crashed = false;
  std::map<std::string, std::vector<uint8_t>> crashImage;
  std::mt19937 rng{1};
  long events = 0;  // writes and syncs so far

  // Counts a write or sync; the answer is the errno to fail it with, or 0.
  int Event() {
    if (crashed) return EIO;
    ++events;
    if (crashAt && events == crashAt) {
      Crash();
      return EIO;
    }
    if ((failAt && events == failAt) || (failFrom && events >= failFrom)) return EIO;
    return 0;
  }

  void Crash() {
    crashed = true;
    crashImage.clear();
    for (auto& [path, file] : durableNames) {
      std::vector<uint8_t> bytes = file->durable;
      std::vector<size_t> kept;
      for (size_t i = 0; i < file->pending.size(); ++i)
        if (rng() & 1) kept.push_back(i);
      std::shuffle(kept.begin(), kept.end(), rng);
      for (size_t k = 0; k < kept.size(); ++k) {
        const PendingWrite& w = file->pending[kept[k]];
        if (k + 1 < kept.size() || w.truncate) {
          Apply(bytes, w);
          continue;
        }
        // The last kept write is torn: some of its 512-byte sectors reach the disk.
        for (uint64_t at = w.offset; at < w.offset + w.bytes.size();) {
          uint64_t end = std::min<uint64_t>((at / 512 + 1) * 512, w.offset + w.bytes.size());
          if (rng() & 1) {
            PendingWrite part;
            part.offset = at;
            part.bytes.assign(w.bytes.begin() + long(at - w.offset), w.bytes.begin() + long(end - w.offset));
            Apply(bytes, part);
          }
          at = end;
        }
      }
      crashImage[path] = std::move(bytes);
    }
  }

  // A new file system holding exactly the crash image, everything durable.
  std::unique_ptr<MemoryFileSystem> AfterCrash() const {
    auto fs = std::make_unique<MemoryFileSystem>();
    for (auto& [path, bytes] : crashImage) fs->Put(path, bytes);
    return fs;
  }

  // Makes a durable file.
  void Put(const std::string& path, const std::vector<uint8_t>& bytes) {
    auto file = std::make_shared<MemFile>();
    file->current = file->durable = bytes;
    names[path] = durableNames[path] = file;
  }
  bool Has(const std::string& path) const { return names.count(path) != 0; }
  std::vector<uint8_t>& Bytes(const std::string& path) { return names.at(path)->current; }

  int Open(const std::string& path, vqdbOpenMode mode, std::unique_ptr<vqdbFileHandle>& out) override {
    if (crashed) return EIO;
    auto found = names.find(path);
    if (mode == vqdbOpenMode::kCreate) {
      if (refuseCreate.count(path)) return EACCES;
      if (int rc = Event()) return rc;
      if (found == names.end()) {
        found = names.emplace(path, std::make_shared<MemFile>()).first;
      } else {
        PendingWrite w;
        w.truncate = true;
        found->second->pending.push_back(w);
        found->second->current.clear();
      }
    } else if (found == names.end()) {
      return ENOENT;
    } else if (mode == vqdbOpenMode::kReadWrite && readOnly.count(path)) {
      return EACCES;
    }
    out.reset(new MemHandle(*this, found->second, mode != vqdbOpenMode::kReadOnly));
    return 0;
  }
  int Exists(const std::string& path) override { return crashed ? EIO : names.count(path) ? 0 : ENOENT; }
  int Remove(const std::string& path) override {
    if (int rc = Event()) return rc;
    return names.erase(path) ? 0 : ENOENT;
  }
  int SyncFolderOf(const std::string&) override {
    if (int rc = Event()) return rc;
    durableNames = names;
    return 0;
  }
};

inline MemHandle::~MemHandle() {
  if (m_lock == 1) --m_file->sharedLocks;
  if (m_lock == 2) --m_file->exclusiveLocks;
}

inline int MemHandle::Read(uint64_t offset, void* buffer, size_t n, size_t& got) {
  got = 0;
  if (m_fs.crashed || m_fs.failReads || ++m_fs.reads == m_fs.failReadAt) return EIO;
  const auto& bytes = m_file->current;
  if (offset < bytes.size()) {
    got = std::min<uint64_t>(n, bytes.size() - offset);
    memcpy(buffer, bytes.data() + offset, got);
  }
  return 0;
}

inline int MemHandle::Write(uint64_t offset, const void* buffer, size_t n) {
  if (!m_writable) return EBADF;
  if (int rc = m_fs.Event()) return rc;
  PendingWrite w;
  w.offset = offset;
  w.bytes.assign(static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + n);
  Apply(m_file->current, w);
  m_file->pending.push_back(std::move(w));
  return 0;
}

inline int MemHandle::Sync() {
  if (int rc = m_fs.Event()) return rc;
  m_file->durable = m_file->current;
  m_file->pending.clear();
  return 0;
}

inline int MemHandle::Truncate(uint64_t length) {
  if (!m_writable) return EBADF;
  if (int rc = m_fs.Event()) return rc;
  PendingWrite w;
  w.truncate = true;
  w.offset = length;
  Apply(m_file->current, w);
  m_file->pending.push_back(std::move(w));
  return 0;
}

inline int MemHandle::Lock(bool exclusive) {
  if (m_lock) return 0;
  if (m_file->exclusiveLocks || (exclusive && m_file->sharedLocks)) return EWOULDBLOCK;
  m_lock = exclusive ? 2 : 1;
  ++(exclusive ? m_file->exclusiveLocks : m_file->sharedLocks);
  return 0;
}

}  // namespace memory_files
