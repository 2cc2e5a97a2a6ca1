// The record set of a DataControl pane: opening and re-opening its query,
// counting its rows once, its field names, the lock its engine holds on the
// current row, and the moves between rows. A move back takes the engine's own
// move where it leads to rows an edit reaches; on the interpreter's result of
// one table of the built-in engine it steps back from the current row by its
// key or row id; elsewhere it runs the query again and steps forward.
//
// Row counts the moves from the first row since the rows were counted: rows
// another statement inserts or deletes before the current one, or takes out
// of the query or into it, are not counted until a move runs off either end
// (a step forward past the last row, a step back that finds no row before the
// current one), which counts the rows anew and lands on the last or first row.
#include <cstdint>

#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"
#include "database/interface/EngineInterface.h"
#include "database/sql/SQLInterpreter.h"
#include "runtime/numbers/NumberTexts.h"
#include "databinding/datacontrol/DataControlObject.h"
#include "databinding/datacontrol/DataControlPane.h"

namespace {

const VORNdbCursorDefinition* EngineOf(RuntimeObject* set) {
  return set && AsRecordSet(set)->handle ? AsRecordSet(set)->cursor : nullptr;
}

// Whether the record set makes this move with its engine's own slot: the
// engine has the slot, and the row it leads to is the table's own. The SQL
// interpreter's result of one table serves copies of its rows once it moves
// backwards, and a copy takes no edit, update or delete.
bool EngineMoves(RuntimeObject* set, void (*VORNdbCursorDefinition::*slot)(dbCursor)) {
  const VORNdbCursorDefinition* engine = EngineOf(set);
  return engine && engine->*slot && !SQLResultStepsBackOverCopies(set);
}

// The type code in the schema row's second column (FieldType), -1 without one.
int32_t SchemaType(RuntimeObject* schema) {
  RuntimeObject* field = cursorGetFieldByIndex(schema, 2);
  if (!field) return -1;
  string text = string::Adopt(databaseCursorFieldGetString(field));
  RuntimeUnlockObject(field);
  const char* p = text.CString();
  if (text.IsEmpty() || *p < '0' || *p > '9') return -1;
  return int32_t(CLongCore(text));
}

}  // namespace

bool DataControl::ReadOnly() const { return mControlObject && AsDataControl(mControlObject)->readOnly; }

// An edit of a row another user holds answers the engine's lock error; an
// engine whose edit reaches no edit slot never locks.
void DataControl::BeginEdit() { ProbeEdit(); }

bool DataControl::ProbeEdit() {
  if (!mCursor || ReadOnly()) return false;
  if (!mDatabase || !RecordSetEditReachesEngine(mCursor)) {
    cursorEdit(mCursor);
    return false;
  }
  const int32_t before = EngineErrorBefore();
  cursorEdit(mCursor);
  const bool locked = EngineRefused(before, true);
  if (locked) mLockCode = databaseErrorCodeGetter(mDatabase, 0);
  return locked;
}

int32_t DataControl::EngineErrorBefore() {
  ClearWriteError();
  return mDatabase ? databaseErrorCodeGetter(mDatabase, 0) : 0;
}

bool DataControl::EngineRefused(int32_t before, bool lockRefuses) {
  if (!mDatabase) return false;
  const int32_t after = databaseErrorCodeGetter(mDatabase, 0);
  if (after == 0) return false;
  return after != before || (lockRefuses && after == mLockCode);
}

void DataControl::ClearWriteError() {
  if (mDatabase) VORNDatabaseSetError(mDatabase, 0, nullptr);
}

void DataControl::FlushEdits() {
  if (mCursor && !ReadOnly()) cursorUpdate(mCursor);
}

void DataControl::CloseCursor() {
  if (!mCursor) return;
  FlushEdits();
  cursorClose(mCursor);
  RuntimeUnlockObject(mCursor);
  mCursor = nullptr;
}

void DataControl::ReopenCursor() {
  CloseCursor();
  if (!mDatabase || mTableName.IsEmpty() || mSQLQuery.IsEmpty()) return;
  mCursor = databaseSQLSelect(mDatabase, mSQLQuery.Storage());
  BeginEdit();
}

void DataControl::ResetCursor() {
  mRow = 0;
  mRowCount = 0;
  ReopenCursor();
}

int32_t DataControl::RowCount() {
  if (!mCursor) return 0;
  if (mRowCount > 0) return mRowCount;
  const VORNdbCursorDefinition* engine = EngineOf(mCursor);
  if (engine && engine->rowCount) {
    mRowCount = RecordSetRecordCount(mCursor);
    if (mRowCount > 0) return mRowCount;
    mRowCount = 0;
  }
  FlushEdits();
  mRowCount = StepForward(INT32_MAX);
  ReopenCursor();
  return mRowCount;
}

int32_t DataControl::StepForward(int32_t steps) {
  int32_t made = 0;
  for (; made < steps && mCursor && !cursorEOFGetter(mCursor, 0); ++made) cursorMoveNext(mCursor);
  return made;
}

int32_t DataControl::SeekRow(int32_t row) {
  ReopenCursor();
  if (!mCursor) return 0;
  FlushEdits();
  return OntoARow(StepForward(row));
}

// The rows are counted once; a step that runs off the end finds that rows went
// since (another statement deleted them). The rows are counted anew and the
// record set goes to the last one left, so that the controls show a row and
// write back to it.
int32_t DataControl::OntoARow(int32_t row) {
  if (!mCursor || !cursorEOFGetter(mCursor, 0)) return row;
  // Counted from the first row.
  ReopenCursor();
  mRowCount = 0;
  int32_t count = RowCount();
  ReopenCursor();
  if (!mCursor) return 0;
  FlushEdits();
  return StepForward(count > 0 ? count - 1 : 0);
}

void DataControl::ClearFieldNames() {
  mFieldNames.clear();
  mFieldTypes.clear();
  mFieldNamesLoaded = 0;
}

void DataControl::LoadFieldNames() {
  ClearFieldNames();
  if (!mDatabase || mTableName.IsEmpty() || mSQLQuery.IsEmpty()) return;
  mFieldNamesLoaded = 1;
  RuntimeObject* schema = databaseFieldSchema(mDatabase, mTableName.Storage());
  if (!schema) return;
  while (!cursorEOFGetter(schema, 0)) {
    if (RuntimeObject* field = cursorGetFieldByIndex(schema, 1)) {
      string name = string::Adopt(databaseCursorFieldGetString(field));
      RuntimeUnlockObject(field);
      if (!name.IsEmpty()) {
        mFieldNames.push_back(name);
        mFieldTypes.push_back(SchemaType(schema));
      }
    }
    cursorMoveNext(schema);
  }
  RuntimeUnlockObject(schema);
}

int32_t DataControl::ColumnType(stringStorage* name) {
  if (!name) return -1;
  if (RuntimeObject* field = mCursor ? cursorGetFieldByName(mCursor, name) : nullptr) {
    const int32_t type = RecordSetColumnType(mCursor, AsField(field)->column);
    RuntimeUnlockObject(field);
    if (type >= 0) return type;
  }
  if (!mFieldNamesLoaded) LoadFieldNames();
  const string wanted(name);
  for (size_t i = 0; i < mFieldNames.size(); ++i)
    if (mFieldNames[i].Compare(wanted) == 0) return mFieldTypes[i];
  return -1;
}

bool DataControl::RecordLocked() {
  if (!mCursor || mRowCount <= 0 || !mDatabase) return false;
  return ProbeEdit();
}

DataControl::MoveGate DataControl::WriteBackBeforeMove() {
  bool written = true;
  if (!UpdateRecord(&written)) return MoveGate::kGone;
  return written ? MoveGate::kGo : MoveGate::kStay;
}

bool DataControl::MoveFirst() {
  if (!mCursor || mRow <= 0) return true;
  if (MoveGate gate = WriteBackBeforeMove(); gate != MoveGate::kGo) return gate == MoveGate::kStay;
  if (!mCursor || mRow <= 0) return true;
  mRow = 0;
  if (EngineMoves(mCursor, &VORNdbCursorDefinition::firstRow)) {
    CursorMoveFirst(mCursor);
  } else {
    ReopenCursor();
  }
  return UpdateAfterMove(0);
}

bool DataControl::MoveLast() {
  if (!mCursor) return true;
  int32_t last = RowCount() - 1;
  if (mRow >= last) return true;
  if (MoveGate gate = WriteBackBeforeMove(); gate != MoveGate::kGo) return gate == MoveGate::kStay;
  if (!mCursor) return true;
  last = RowCount() - 1;
  if (mRow >= last) return true;
  if (EngineMoves(mCursor, &VORNdbCursorDefinition::lastRow)) {
    CursorMoveLast(mCursor);
    mRow = last;
  } else {
    mRow = OntoARow(mRow + StepForward(last - mRow));
  }
  return UpdateAfterMove(mRow);
}

bool DataControl::MoveNext() {
  if (!mCursor) return true;
  int32_t n = RowCount();
  if (MoveGate gate = WriteBackBeforeMove(); gate != MoveGate::kGo) return gate == MoveGate::kStay;
  if (!mCursor || mRow >= n - 1) return true;
  FlushEdits();
  mRow = OntoARow(mRow + StepForward(1));
  return UpdateAfterMove(mRow);
}

// The write before a move fires Validate and Update, whose handlers may move
// the control themselves: the row is looked at again after it.
bool DataControl::MovePrevious() {
  if (!mCursor || mRow <= 0) return true;
  if (MoveGate gate = WriteBackBeforeMove(); gate != MoveGate::kGo) return gate == MoveGate::kStay;
  if (!mCursor || mRow <= 0) return true;
  if (EngineMoves(mCursor, &VORNdbCursorDefinition::prevRow)) {
    CursorMovePrev(mCursor);
    --mRow;
    return UpdateAfterMove(mRow);
  }
  FlushEdits();
  switch (SQLResultStepBack(mCursor)) {
    case SQLStepBack::kMoved: --mRow; break;
    case SQLStepBack::kNoRowBefore:
      // Rows before this one went since they were counted (deleted, or changed
      // so that the query no longer finds them): the first row of the query
      // now, with the rows counted anew.
      mRow = 0;
      mRowCount = 0;
      ReopenCursor();
      RowCount();
      mRow = OntoARow(0);
      break;
    case SQLStepBack::kNotMade: mRow = SeekRow(mRow - 1); break;
  }
  return UpdateAfterMove(mRow);
}

// A row past the end goes to the last row: stepping beyond it would leave the
// record set at its end with no row to show or write back.
bool DataControl::MoveTo(int32_t row) {
  if (!mCursor) return true;
  int32_t count = RowCount();
  if (row > count - 1) row = count - 1;
  if (row < 0 || row == mRow) return true;
  if (MoveGate gate = WriteBackBeforeMove(); gate != MoveGate::kGo) return gate == MoveGate::kStay;
  mRow = SeekRow(row);
  BeginEdit();
  return UpdateAfterMove(mRow);
}

bool DataControl::UpdateAfterMove(int32_t row) {
  BeginEdit();
  int32_t count = RowCount();
  if (row == 0) {
    SetCanGoBack(false);
    SetCanGoForward(count > 1);
  } else if (row == count - 1) {
    SetCanGoForward(false);
    SetCanGoBack(true);
  } else {
    SetCanGoBack(true);
    SetCanGoForward(true);
  }
  if (!LoadBoundControls()) return false;
  return Notify([row](DataControlDelegate* d, RuntimeObject* o) {
    d->Reposition(o, row);
    return false;
  });
}
