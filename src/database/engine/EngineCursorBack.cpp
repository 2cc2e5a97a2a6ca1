// The built-in engine's cursors stepping back: the table cursor's backward
// steps, with the cursor's own condition and narrowed run applied as a
// forward step applies them.
#include "database/engine/EngineCursor.h"

bool vqdbCursorStepBack(vqdbCursor& cursor) {
  if (!cursor.table || !cursor.database) return false;
  vqdbCursorLeaveRow(cursor);
  cursor.leftHere = vqdbCursor::LeftHere::kNothing;
  // What the walk met is forgotten: it goes on from where this step lands.
  cursor.keyMet = false;
  cursor.beforeFirst = false;
  // A narrowed walk's rows are one run of keys: its step back ends before it.
  while (cursor.narrowed ? cursor.table->PreviousInRun(cursor.run, cursor.runLength) : cursor.table->PreviousMatch()) {
    if (vqdbEvaluateCondition(cursor, cursor.condition.get())) {
      cursor.keyMet = cursor.wholeKey;
      return true;
    }
  }
  if (cursor.table->Failed()) {
    cursor.database->SetFileError();
  } else {
    cursor.beforeFirst = true;
  }
  return false;
}
