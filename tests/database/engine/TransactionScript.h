// A scripted run of random small transactions over page tables, with a model of
// what each committed transaction leaves: the power-loss and failed-write tests
// replay it against a faulty file layer and compare what a reopen finds.
#pragma once

#include <random>
#include <string>

#include "database/engine/PageTables.h"

namespace transaction_script {

using page_tables::Content;

struct Outcome {
  Content committed;        // after the last commit that returned success
  Content pending;          // what the interrupted commit would have left
  bool inCommit = false;    // the run stopped inside Commit
  bool failed = false;      // an operation reported failure
  int commits = 0;
};

// Runs `transactions` random transactions (seeded) on db, starting from `start`,
// stopping at the first failure. Each inserts, deletes, adds tables, sometimes
// writes its pages back early, and ends by commit (or, one in five, rollback).
inline Outcome Run(vqdbFile& db, const Content& start, uint32_t seed, int transactions) {
  std::mt19937 rng(seed);
  Outcome out;
  out.committed = start;
  for (int t = 0; t < transactions && !out.failed; ++t) {
    Content model = out.committed;
    int ops = 1 + int(rng() % 5);
    for (int o = 0; o < ops && !out.failed; ++o) {
      int kind = int(rng() % 10);
      // Tables by name; the catalog's root and the table leaves by their records.
      std::vector<std::string> names;
      for (auto& [name, rows] : model)
        if (name.rfind("sys$", 0) != 0) names.push_back(name);
      if (kind == 0 || names.empty()) {
        std::string name = "t" + std::to_string(seed % 1000) + "_" + std::to_string(t) + "_" + std::to_string(o);
        if (page_tables::AddTable(db, name) == vqdb::kNoPage) out.failed = true;
        else model[name];
        continue;
      }
      const std::string& name = names[rng() % names.size()];
      uint32_t leaf = 0;
      vqdbRecordTracking* catalog = db.GetPage(db.CatalogRoot());
      if (!catalog) {
        out.failed = true;
        break;
      }
      for (vqdb::EntryWalk walk(catalog->Image()); !walk.AtEnd(); walk.Next())
        if (std::string(reinterpret_cast<const char*>(walk.Entry() + 18), walk.Length() - 18) == name)
          leaf = vqdb::GetU32(walk.Entry() + 10);
      db.ReleasePage(catalog);
      auto& rows = model[name];
      if (kind <= 2 && !rows.empty()) {
        auto victim = rows.begin();
        std::advance(victim, long(rng() % rows.size()));
        if (!page_tables::DeleteRow(db, leaf, victim->first)) out.failed = true;
        else rows.erase(victim);
      } else if (kind == 3) {
        if (!db.FlushPages()) out.failed = true;
      } else if (rows.size() < 60) {
        uint32_t id = db.NextRowID();
        std::string payload = "r" + std::to_string(id) + std::string(rng() % 40, 'x');
        if (!page_tables::InsertRow(db, leaf, id, payload)) out.failed = true;
        else rows[id] = payload;
      }
    }
    if (out.failed) break;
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

}  // namespace transaction_script
