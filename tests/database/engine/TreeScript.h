// A scripted run of random transactions over a table tree and blobs, with a model
// of what each committed transaction leaves: rows inserted under random keys (so
// leaves split in the middle and the root splits), deleted and given new keys,
// blobs of one chunk or a chunk list written and deleted, pages written back
// early. The power-loss and failed-write tests replay it against a faulty file
// layer and compare what a reopen finds, by scan, by seek and by blob id.
#pragma once

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "database/engine/TreeTables.h"

namespace tree_script {

using namespace vqdb;
using namespace tree_tables;

// The table the script works on: user table 57, keyed by its integer column 0.
inline const char kTable[] = "57";
inline const uint8_t kKeyColumn[] = {0};

struct State {
  std::map<int32_t, std::string> rows;               // key → payload
  std::map<uint32_t, std::vector<uint8_t>> blobs;    // blob id → value
  bool operator==(const State& o) const { return rows == o.rows && blobs == o.blobs; }
  bool operator!=(const State& o) const { return !(*this == o); }
};

struct Outcome {
  State committed;        // after the last commit that returned success
  State pending;          // what the interrupted commit would have left
  bool inCommit = false;  // the run stopped inside Commit
  bool failed = false;    // an operation reported failure
  int commits = 0;
  std::set<uint32_t> blobIDs;  // every blob id the run wrote, to look for afterwards
};

// The live row of a key on a cursor, or false.
inline bool SeekLive(vqdbTableCursor& cursor, int32_t key) {
  Key wanted = IntKey(key);
  if (!cursor.Seek(wanted)) return false;
  while (cursor.NextMatch()) {
    int c = vqdbCompareKeys(cursor.CurrentKey(), wanted);
    if (c == 0) return true;
    if (c > 0) return false;
  }
  return false;
}

inline std::string PayloadOf(vqdbTableCursor& cursor) {
  FoundColumn c = cursor.GetColumn(1);
  return std::string(reinterpret_cast<const char*>(c.value), c.length);
}

// What the file holds: the table by a scan (each row then found again by a seek
// of its own) and the blobs of the given ids. Empty when all was readable, else
// what failed.
inline std::string Read(vqdbFile& db, const std::set<uint32_t>& blobIDs, State& out) {
  out = State();
  auto scan = db.OpenTableCursor(kTable, nullptr, kKeyColumn, 1);
  if (!scan) return "no cursor: " + db.LastError().message;
  while (scan->NextMatch()) {
    int32_t key = int32_t(GetU32(scan->GetColumn(0).value));
    if (!out.rows.emplace(key, PayloadOf(*scan)).second) return "key " + std::to_string(key) + " twice";
  }
  if (scan->Failed()) return "scan failed: " + db.LastError().message;
  scan.reset();
  for (auto& [key, payload] : out.rows) {
    auto seek = db.OpenTableCursor(kTable, nullptr, kKeyColumn, 1);
    if (!seek || !SeekLive(*seek, key)) return "key " + std::to_string(key) + " not found by seek";
    if (PayloadOf(*seek) != payload) return "key " + std::to_string(key) + " seeks another row";
  }
  for (uint32_t id : blobIDs)
    if (auto value = vqdbReadBlob(db, id)) out.blobs[id] = std::move(*value);
  return "";
}

// A fresh database at path with table 57, a few rows and one blob, committed.
inline bool MakeStart(const std::string& path, vqdbFileSystem& fs, State& state) {
  vqdbError error;
  auto db = page_tables::CreateDatabase(path, fs, error);
  if (!db || !CreateUserTable(*db, 57, {kTypeLong, kTypeBinary}, 1)) return false;
  for (int32_t key : {100, 200, 300, 400, 500}) {
    std::string payload(300, char('a' + key / 100));
    if (!vqdbInsertRecord(*db, kTable, Row(key, payload), kKeyColumn, 1, true)) return false;
    state.rows[key] = payload;
  }
  std::vector<uint8_t> value(6000, 0x42);
  uint32_t id;
  if (!db->WriteBlob(value.data(), value.size(), id)) return false;
  state.blobs[id] = value;
  return db->Commit() && db->Close();
}

// Runs `transactions` random transactions (seeded) on db, starting from `start`,
// stopping at the first failure. One in five ends by rollback.
inline Outcome Run(vqdbFile& db, const State& start, uint32_t seed, int transactions) {
  std::mt19937 rng(seed);
  Outcome out;
  out.committed = start;
  for (auto& [id, value] : start.blobs) out.blobIDs.insert(id);
  auto randomKey = [&](const State& model) {
    int32_t key;
    do key = int32_t(rng() % 100000); while (model.rows.count(key));
    return key;
  };
  for (int t = 0; t < transactions && !out.failed; ++t) {
    State model = out.committed;
    int ops = 2 + int(rng() % 8);
    for (int o = 0; o < ops && !out.failed; ++o) {
      unsigned kind = rng() % 20;
      if (kind < 10 || model.rows.empty()) {
        // Mostly rows of a few hundred bytes; now and then one of several thousand,
        // which splits a leaf into two new pages.
        size_t size = rng() % 8 == 0 ? 3000 + rng() % 4000 : 100 + rng() % 900;
        int32_t key = randomKey(model);
        std::string payload(size, char('a' + rng() % 26));
        if (!vqdbInsertRecord(db, kTable, Row(key, payload), kKeyColumn, 1, true)) out.failed = true;
        else model.rows[key] = payload;
      } else if (kind < 14) {
        auto victim = model.rows.begin();
        std::advance(victim, long(rng() % model.rows.size()));
        bool rekey = kind >= 12;
        int32_t newKey = rekey ? randomKey(model) : victim->first;
        std::string payload = victim->second + "u";
        auto cursor = db.OpenTableCursor(kTable, nullptr, kKeyColumn, 1);
        if (!cursor || !SeekLive(*cursor, victim->first)) {
          out.failed = true;
          break;
        }
        std::vector<uint8_t> record = Row(newKey, payload);
        bool ok = rekey ? cursor->UpdateCurrent(record.data(), record.size(), IntKey(newKey)) && cursor->Finish()
                        : cursor->DeleteCurrent();
        if (!ok) {
          out.failed = true;
          break;
        }
        model.rows.erase(victim);
        if (rekey) model.rows[newKey] = payload;
      } else if (kind < 17) {
        static const size_t sizes[] = {0, 1, 4000, 4001, 9000, 23999};
        std::vector<uint8_t> value(sizes[rng() % 6]);
        for (uint8_t& b : value) b = uint8_t(rng());
        uint32_t id;
        if (!db.WriteBlob(value.data(), value.size(), id)) {
          out.failed = true;
          break;
        }
        model.blobs[id] = value;
        out.blobIDs.insert(id);
      } else if (kind < 19 && !model.blobs.empty()) {
        auto victim = model.blobs.begin();
        std::advance(victim, long(rng() % model.blobs.size()));
        if (!vqdbDeleteBlob(db, victim->first)) out.failed = true;
        else model.blobs.erase(victim);
      } else if (!db.FlushPages()) {
        out.failed = true;
      }
    }
    if (out.failed) break;
    if (!db.InTransaction()) continue;  // nothing but write-backs
    if (rng() % 5 == 0) {
      if (!db.Rollback()) out.failed = true;
      continue;
    }
    out.pending = model;
    out.inCommit = true;
    if (!db.Commit()) {
      out.failed = true;
      break;
    }
    out.inCommit = false;
    out.committed = model;
    ++out.commits;
  }
  return out;
}

}  // namespace tree_script
