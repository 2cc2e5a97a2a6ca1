// The SQLite side of the database benchmarks, opened the same way everywhere:
// the engine's page size (8 KiB) and cache (2048 pages), every commit synced,
// a rollback journal. A statement that fails ends the benchmark.
#pragma once

#include <sqlite3.h>

#include <cstdlib>
#include <string>

namespace vqbench {

inline void SqliteExec(sqlite3* db, const std::string& sql) {
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) abort();
}

inline sqlite3* OpenSqliteBaseline(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) abort();
  SqliteExec(db, "PRAGMA page_size=8192; PRAGMA cache_size=2048; PRAGMA synchronous=FULL; PRAGMA journal_mode=DELETE;");
  return db;
}

}  // namespace vqbench
