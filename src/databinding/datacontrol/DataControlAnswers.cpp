// How a DataControl reads the engine's answer to each of its operations: the
// edit that tells whether another user holds the current row, and the writes
// (delete, update, insert) and the commit after an update. The built-in engine
// clears its error as each operation begins, so an error after one is its
// answer. Another engine may keep its last error until its next one: there the
// error before and after are compared, and the same error standing after a
// write cannot tell whether the write was made; after an edit it tells a lock
// when it is a code that a lock was seen to answer (locked is the safe side),
// after a commit a refusal may stand when it is a code a commit was seen to be
// refused with.
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"
#include "database/engine/EngineSlots.h"
#include "database/sql/SQLInterpreter.h"
#include "databinding/datacontrol/DataControlPane.h"

namespace {

// The codes learnt per database, by its engine handle, of each kind (locks,
// commit refusals). Bounded: the databases used longest ago are forgotten first.
struct LearntLocks {
  dbDatabase handle;
  std::vector<int32_t> codes[2];
};
constexpr size_t kKeptDatabases = 32;
constexpr size_t kKeptCodes = 8;

std::deque<LearntLocks>& Learnt() {
  static auto* learnt = new std::deque<LearntLocks>;
  return *learnt;
}

LearntLocks* LearntFor(RuntimeObject* database, bool make) {
  dbDatabase handle = database ? AsDatabase(database)->handle : nullptr;
  if (!handle) return nullptr;
  for (LearntLocks& l : Learnt())
    if (l.handle == handle) return &l;
  if (!make) return nullptr;
  if (Learnt().size() == kKeptDatabases) Learnt().pop_front();
  Learnt().push_back({handle, {}});
  return &Learnt().back();
}

}  // namespace

bool DataControl::AnswersEachOperation() const {
  return mDatabase && AsDatabase(mDatabase)->engine == &vqdbEngineDefinition;
}

void DataControl::Learn(Learnt kind, int32_t code) {
  LearntLocks* l = LearntFor(mDatabase, true);
  if (!l || code == 0 || Knows(kind, code)) return;
  std::vector<int32_t>& codes = l->codes[size_t(kind)];
  if (codes.size() == kKeptCodes) codes.erase(codes.begin());
  codes.push_back(code);
}

bool DataControl::Knows(Learnt kind, int32_t code) const {
  const LearntLocks* l = LearntFor(mDatabase, false);
  if (!l) return false;
  for (int32_t c : l->codes[size_t(kind)])
    if (c == code) return true;
  return false;
}

int32_t DataControl::EngineErrorBefore() {
  ClearWriteError();
  return mDatabase ? databaseErrorCodeGetter(mDatabase, 0) : 0;
}

void DataControl::ClearWriteError() {
  if (mDatabase) VORNDatabaseSetError(mDatabase, 0, nullptr);
}

// An edit of a row another user holds answers the engine's lock error; an
// engine whose edit reaches no edit slot never locks.
bool DataControl::ProbeEdit() {
  if (!mCursor || ReadOnly()) return false;
  if (!mDatabase || !RecordSetEditReachesEngine(mCursor)) {
    cursorEdit(mCursor);
    return false;
  }
  const int32_t before = EngineErrorBefore();
  cursorEdit(mCursor);
  const int32_t after = databaseErrorCodeGetter(mDatabase, 0);
  if (after == 0) return false;
  const bool locked = AnswersEachOperation() || after != before || Knows(Learnt::kLock, after);
  if (locked) Learn(Learnt::kLock, after);
  return locked;
}

DataControl::Answer DataControl::WriteAnswer(int32_t before) {
  const int32_t after = mDatabase ? databaseErrorCodeGetter(mDatabase, 0) : 0;
  if (after == 0) return Answer::kMade;
  if (AnswersEachOperation() || after != before) return Answer::kRefused;
  return Answer::kUnknown;
}

DataControl::Answer DataControl::CommitAnswer(int32_t before) {
  const Answer answer = WriteAnswer(before);
  if (answer == Answer::kRefused && !AnswersEachOperation())
    Learn(Learnt::kCommitRefusal, databaseErrorCodeGetter(mDatabase, 0));
  if (answer != Answer::kUnknown) return answer;
  // The same error standing: a refusal of this commit when a commit was
  // refused with it before; else an error of something else, and the commit made.
  return Knows(Learnt::kCommitRefusal, before) ? Answer::kUnknown : Answer::kMade;
}
