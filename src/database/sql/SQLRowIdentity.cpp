// The identity of the row the interpreter's result of one table of the built-in
// engine stands on, and the change stamp of its table: what a reader that
// keeps its place in a query (a DataControl) finds its row and its counts by,
// whatever changed the row's values.
#include <string>

#include "database/classes/DatabaseEntryPoints.h"
#include "database/engine/DatabaseFile.h"
#include "database/engine/EngineCursor.h"
#include "database/sql/SQLInterpreter.h"
#include "database/sql/SQLSelect.h"

bool SQLResultRowIdentity(RuntimeObject* set, std::string* identity) {
  identity->clear();
  vqdbCursor* engine = SQLResultEngineCursor(set);
  if (!engine || cursorEOFGetter(set, 0) || !vqdbCursorOnRow(*engine)) return false;
  const vqdb::Key* key = nullptr;
  vqdb::Key current;
  if (engine->leftHere == vqdbCursor::LeftHere::kChanged) {
    key = engine->table->WaitingKey();
  } else if (engine->leftHere == vqdbCursor::LeftHere::kNothing) {
    current = engine->table->CurrentKey();
    key = &current;
  }
  if (!key || key->empty()) return false;
  identity->assign(key->begin(), key->end());
  return true;
}

bool SQLResultTableStamp(RuntimeObject* set, uint64_t* stamp) {
  *stamp = 0;
  vqdbCursor* engine = SQLResultEngineCursor(set);
  if (!engine || !engine->table) return false;
  *stamp = engine->table->File().TableStamp(engine->table->Tree());
  return true;
}

bool SQLResultRowTakenByRollback(RuntimeObject* set) {
  vqdbCursor* engine = SQLResultEngineCursor(set);
  return engine && engine->table && engine->table->RowTakenByRollback();
}
