// The built-in engine's cursors stepping back: the table cursor's backward
// steps, with the cursor's own condition and narrowed run applied as a
// forward step applies them.
#include "database/engine/EngineCursor.h"

bool vqdbCursorStepBack(vqdbCursor& cursor) {
  if (!cursor.table || !cursor.database) return false;
  vqdbCursorRelease(cursor);
  cursor.leftHere = vqdbCursor::LeftHere::kNothing;
  // What the walk met is forgotten: it goes on from where this step lands.
  cursor.keyMet = false;
  cursor.beforeFirst = false;
  while (cursor.table->PreviousMatch()) {
    // A narrowed walk's rows are one run of keys: before it, none is met.
    if (cursor.narrowed && cursor.table->CompareCurrentKeyPrefix(cursor.run, cursor.runLength) < 0) break;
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
