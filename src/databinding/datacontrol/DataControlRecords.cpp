// The record set of a DataControl pane: opening and re-opening its query,
// counting its rows, its field names, and the moves between rows.
//
// Where the record set gives the identity of its rows (the interpreter's
// result of one table of the built-in engine: a row's key, or a keyless row's
// id), the control stands where the row it shows stands: before every write
// and every move the row is found again by a keyed seek on that identity in the
// table (FindShownRow), so that it is the row as it is now whoever changed it,
// and a move goes from the row's place in the query as it is now. A row that
// left the query is still the table's and is written, then left; a row whose
// identity the table no longer holds is gone. Row and RowCount are counted when
// asked and kept while the table's change stamp stands still; neither tells the
// control where it stands.
//
// Elsewhere (joins, engines of plug-ins) the control counts its place as the
// moves make it, and counts the rows once, anew when a move finds the count
// wrong.
#include <cstdint>
#include <string>
#include <vector>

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

void DataControl::BeginEdit() { ProbeEdit(); }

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
  ++mQueryRuns;
  BeginEdit();
}

void DataControl::ResetCursor() {
  mRowCount = 0;
  mCountStamped = 0;
  ReopenCursor();
  SetRow(0);
}

void DataControl::StepOn(RuntimeObject* set) {
  ++mRecordSteps;
  cursorMoveNext(set);
}

SQLStepBack DataControl::StepBackOne(RuntimeObject* set) {
  ++mRecordSteps;
  return SQLResultStepBack(set);
}

void DataControl::SetRow(int32_t row) {
  mRow = row;
  StampRow();
}

bool DataControl::StampNow(uint64_t* stamp) const { return SQLResultTableStamp(mCursor, stamp); }

bool DataControl::HasStamp() const {
  uint64_t stamp = 0;
  return StampNow(&stamp);
}

bool DataControl::RowStale() const {
  uint64_t now = 0;
  return StampNow(&now) && (!mRowStamped || now != mRowStamp);
}

bool DataControl::CountStale() const {
  uint64_t now = 0;
  return StampNow(&now) && (!mCountStamped || now != mCountStamp);
}

bool DataControl::ByIdentity() const { return mCursor && mFieldsShowRow && mShownHasIdentity; }

// The record set stays in edit mode, for the program's changes to the row
// shown and the bound controls' writes.
void DataControl::SendQueuedEdits() {
  if (!mCursor || !AsRecordSet(mCursor)->edits) return;
  FlushEdits();
  BeginEdit();
}

DataControl::Place DataControl::FindShownRow() {
  if (!ByIdentity()) return Place::kUncounted;
  // Changes the program queued on the record set go to the row it stands on,
  // as a move sends them, before the seek lets the record set go of them.
  SendQueuedEdits();
  // A row the rollback took away is gone for good, whatever row has its
  // identity since; the record set stands at its place.
  if (SQLResultRowTakenByRollback(mCursor)) return Place::kGone;
  switch (SQLResultSeekRow(mCursor, mShownIdentity)) {
    case SQLSeek::kOnQueryRow: return Place::kOnQuery;
    case SQLSeek::kOutOfQuery: return Place::kOutOfQuery;
    case SQLSeek::kGone: return Place::kGone;
    case SQLSeek::kNotMade: break;
  }
  return Place::kUncounted;
}

int32_t DataControl::KnownRow() const { return mRowStamped && !RowStale() ? mRow : -1; }

// Counted back from the row's place on a run of the query of its own, so that
// the control's record set stays where it stands: a step per row before it.
int32_t DataControl::PlaceOfShownRow() {
  SendQueuedEdits();
  RuntimeObject* set = mDatabase ? databaseSQLSelect(mDatabase, mSQLQuery.Storage()) : nullptr;
  ++mQueryRuns;
  int32_t before = mRow;
  if (set && SQLResultSeekRow(set, mShownIdentity) != SQLSeek::kNotMade) {
    before = 0;
    while (before < INT32_MAX && StepBackOne(set) == SQLStepBack::kMoved) ++before;
  }
  if (set) {
    cursorClose(set);
    RuntimeUnlockObject(set);
  }
  return before;
}

int32_t DataControl::Row() {
  if (!mCursor) return 0;
  if (ByIdentity() && KnownRow() < 0) SetRow(PlaceOfShownRow());
  return mRow;
}

// Counted on a second run of the query, so that the record set stays on the
// row shown.
int32_t DataControl::RowCount() {
  if (!mCursor) return 0;
  if (mRowCount > 0 && !CountStale()) return mRowCount;
  StampCount();
  const VORNdbCursorDefinition* engine = EngineOf(mCursor);
  if (engine && engine->rowCount) {
    mRowCount = RecordSetRecordCount(mCursor);
    if (mRowCount > 0) return mRowCount;
    mRowCount = 0;
  }
  mRowCount = RowsAside();
  return mRowCount;
}

int32_t DataControl::RowsAside() {
  SendQueuedEdits();
  RuntimeObject* set = mDatabase ? databaseSQLSelect(mDatabase, mSQLQuery.Storage()) : nullptr;
  ++mQueryRuns;
  int32_t rows = 0;
  for (; set && !cursorEOFGetter(set, 0) && rows < INT32_MAX; ++rows) StepOn(set);
  if (set) {
    cursorClose(set);
    RuntimeUnlockObject(set);
  }
  return rows;
}

int32_t DataControl::RowsHolding(const std::vector<string>& values) {
  FlushEdits();
  RuntimeObject* set = mDatabase ? databaseSQLSelect(mDatabase, mSQLQuery.Storage()) : nullptr;
  ++mQueryRuns;
  int32_t rows = 0;
  for (; set && !cursorEOFGetter(set, 0); StepOn(set)) rows += HoldsValues(set, values) ? 1 : 0;
  if (set) {
    cursorClose(set);
    RuntimeUnlockObject(set);
  }
  return rows;
}

int32_t DataControl::StepForward(int32_t steps) {
  int32_t made = 0;
  for (; made < steps && mCursor && !cursorEOFGetter(mCursor, 0); ++made) StepOn(mCursor);
  return made;
}

int32_t DataControl::SeekRow(int32_t row) {
  ReopenCursor();
  if (!mCursor) return 0;
  FlushEdits();
  return OntoARow(StepForward(row));
}

// A step that runs off the end finds that rows went since they were counted
// (another statement deleted them). The rows are counted anew and the record
// set goes to the last one left, so that the controls show a row and write
// back to it.
int32_t DataControl::OntoARow(int32_t row) {
  if (!mCursor || !cursorEOFGetter(mCursor, 0)) return row;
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
  if (!mCursor || !mDatabase || cursorEOFGetter(mCursor, 0)) return false;
  return ProbeEdit();
}

DataControl::MoveGate DataControl::WriteBackBeforeMove() {
  bool written = true;
  if (!UpdateRecord(&written, false)) return MoveGate::kGone;
  return written ? MoveGate::kGo : MoveGate::kStay;
}

// The write before a move back (or forward), when the move has a row to go to
// (else kStay, nothing written). Its Validate and Update handlers may move the
// control themselves: a move that has no row left to go to from where they
// left it stays there (kStay).
DataControl::MoveGate DataControl::WriteBackToward(bool after) {
  if (!MoveHasRow(after)) return MoveGate::kStay;
  const std::string shown = mShownIdentity;
  if (MoveGate gate = WriteBackBeforeMove(); gate != MoveGate::kGo) return gate;
  if (!ByIdentity()) return MoveGate::kStay;
  if (mShownIdentity != shown && !MoveHasRow(after)) return MoveGate::kStay;
  return MoveGate::kGo;
}

// Whether the query has a row before (or after) the place of the row shown: a
// step of the record set, which then stands on the row shown again.
bool DataControl::RowBeside(bool after, Place* place) {
  *place = FindShownRow();
  bool beside = false;
  if (after) {
    StepOn(mCursor);
    beside = !cursorEOFGetter(mCursor, 0);
  } else {
    beside = StepBackOne(mCursor) == SQLStepBack::kMoved;
  }
  FindShownRow();
  return beside;
}

// Whether a move back (or forward) has a row to go to: one beside the row
// shown, or the query's rows at all when the row shown left the query or went.
bool DataControl::MoveHasRow(bool after) {
  Place place;
  return RowBeside(after, &place) || place != Place::kOnQuery;
}

// The row shown went (or left the query through the user's own key change):
// the query's row now at its place is shown, the row after it or, at the end,
// the last row.
bool DataControl::LeaveShownRow(int32_t known) {
  FindShownRow();
  StepOn(mCursor);
  if (!cursorEOFGetter(mCursor, 0)) return ArriveAt(known);
  FindShownRow();
  if (StepBackOne(mCursor) == SQLStepBack::kMoved) return ArriveAt(known > 0 ? known - 1 : -1);
  ReopenCursor();
  return ArriveAt(0);
}

// The write before a move fires Validate and Update, whose handlers may move
// the control themselves: the row is found again after it.
bool DataControl::MoveFirst() {
  if (!mCursor) return true;
  if (!ByIdentity()) return MoveFirstCounted();
  if (MoveGate gate = WriteBackToward(false); gate != MoveGate::kGo) return gate == MoveGate::kStay;
  ReopenCursor();
  return ArriveAt(0);
}

bool DataControl::MoveLast() {
  if (!mCursor) return true;
  if (!ByIdentity()) return MoveLastCounted();
  if (MoveGate gate = WriteBackToward(true); gate != MoveGate::kGo) return gate == MoveGate::kStay;
  const Place place = FindShownRow();
  const int32_t from = KnownRow();
  std::string last;
  int32_t steps = 0;
  for (StepOn(mCursor); !cursorEOFGetter(mCursor, 0); StepOn(mCursor), ++steps) SQLResultRowIdentity(mCursor, &last);
  if (steps > 0 && SQLResultSeekRow(mCursor, last) == SQLSeek::kOnQueryRow)
    return ArriveAt(from < 0 ? -1 : place == Place::kOnQuery ? from + steps : from + steps - 1);
  // No row of the query after the place of a row that left it or went.
  return LeaveShownRow(from);
}

bool DataControl::MoveNext() {
  if (!mCursor) return true;
  if (!ByIdentity()) return MoveNextCounted();
  if (MoveGate gate = WriteBackBeforeMove(); gate != MoveGate::kGo) return gate == MoveGate::kStay;
  if (!ByIdentity()) return true;
  const Place place = FindShownRow();
  if (place == Place::kUncounted) return MoveNextCounted();
  const int32_t from = KnownRow();
  if (place != Place::kOnQuery) return LeaveShownRow(from);
  StepOn(mCursor);
  if (!cursorEOFGetter(mCursor, 0)) return ArriveAt(from < 0 ? -1 : from + 1);
  // The last row: the control stays on it.
  FindShownRow();
  return true;
}

bool DataControl::MovePrevious() {
  if (!mCursor) return true;
  if (!ByIdentity()) return MovePreviousCounted();
  if (MoveGate gate = WriteBackToward(false); gate != MoveGate::kGo) return gate == MoveGate::kStay;
  const Place place = FindShownRow();
  const int32_t from = KnownRow();
  switch (place == Place::kUncounted ? SQLStepBack::kNotMade : StepBackOne(mCursor)) {
    case SQLStepBack::kMoved: return ArriveAt(from > 0 ? from - 1 : -1);
    case SQLStepBack::kNoRowBefore:
      // Nothing before the place of a row that left the query or went: the
      // query's first row.
      if (place == Place::kOnQuery) {
        FindShownRow();
        return true;
      }
      ReopenCursor();
      return ArriveAt(0);
    case SQLStepBack::kNotMade: break;
  }
  return MovePreviousCounted();
}

// A row past the end goes to the last row: stepping beyond it would leave the
// record set at its end with no row to show or write back.
bool DataControl::MoveTo(int32_t row) {
  if (!mCursor) return true;
  int32_t count = RowCount();
  if (row > count - 1) row = count - 1;
  if (row < 0 || row == Row()) return true;
  if (MoveGate gate = WriteBackBeforeMove(); gate != MoveGate::kGo) return gate == MoveGate::kStay;
  const int32_t reached = SeekRow(row);
  BeginEdit();
  return UpdateAfterMove(reached);
}

// Moves by the counted place, where the record set gives no identity.
bool DataControl::MoveFirstCounted() {
  if (mRow <= 0) return true;
  if (MoveGate gate = WriteBackBeforeMove(); gate != MoveGate::kGo) return gate == MoveGate::kStay;
  if (!mCursor || mRow <= 0) return true;
  if (EngineMoves(mCursor, &VORNdbCursorDefinition::firstRow)) {
    CursorMoveFirst(mCursor);
  } else {
    ReopenCursor();
  }
  return UpdateAfterMove(0);
}

// Without a change stamp, the rows are counted anew from the last row as
// counted: others may have come after it since.
bool DataControl::MoveLastCounted() {
  if (!HasStamp() && mRow >= RowCount() - 1) mRowCount = 0;
  int32_t last = RowCount() - 1;
  if (mRow >= last) return true;
  if (MoveGate gate = WriteBackBeforeMove(); gate != MoveGate::kGo) return gate == MoveGate::kStay;
  if (!mCursor) return true;
  last = RowCount() - 1;
  if (mRow >= last) return true;
  if (EngineMoves(mCursor, &VORNdbCursorDefinition::lastRow)) {
    CursorMoveLast(mCursor);
    return UpdateAfterMove(last);
  }
  return UpdateAfterMove(OntoARow(mRow + StepForward(last - mRow)));
}

bool DataControl::MoveNextCounted() {
  if (!HasStamp() && mRow >= RowCount() - 1) mRowCount = 0;
  int32_t n = RowCount();
  if (MoveGate gate = WriteBackBeforeMove(); gate != MoveGate::kGo) return gate == MoveGate::kStay;
  if (!mCursor || mRow >= n - 1) return true;
  FlushEdits();
  return UpdateAfterMove(OntoARow(mRow + StepForward(1)));
}

bool DataControl::MovePreviousCounted() {
  if (mRow <= 0) return true;
  if (MoveGate gate = WriteBackBeforeMove(); gate != MoveGate::kGo) return gate == MoveGate::kStay;
  if (!mCursor || mRow <= 0) return true;
  if (EngineMoves(mCursor, &VORNdbCursorDefinition::prevRow)) {
    CursorMovePrev(mCursor);
    return UpdateAfterMove(mRow - 1);
  }
  return UpdateAfterMove(SeekRow(mRow - 1));
}

// Back is offered from any row but the first; forward by the count while it
// stands, else by a look for a row after the row shown.
void DataControl::OfferMoves(int32_t row) {
  if (ByIdentity()) {
    const bool counted = mRowCount > 0 && !CountStale();
    Place place = Place::kOnQuery;
    SetCanGoBack(row > 0);
    // Row counts the rows before the row shown: one that left the query or
    // went has the rest of the count after its place, a row of the query all
    // but itself.
    if (counted) place = FindShownRow();
    SetCanGoForward(counted ? row < mRowCount - (place == Place::kOnQuery || place == Place::kUncounted ? 1 : 0)
                            : RowBeside(true, &place));
    mOffersStamped = StampNow(&mOffersStamp);
    return;
  }
  int32_t count = RowCount();
  if (row >= count) {
    mRowCount = 0;
    count = RowCount();
  }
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
  mOffersStamped = StampNow(&mOffersStamp);
}

void DataControl::FollowTableChanges() {
  uint64_t now = 0;
  if (!mCursor || !mFieldsShowRow || !StampNow(&now) || (mOffersStamped && now == mOffersStamp)) return;
  OfferMoves(Row());
}

void DataControl::LookForRowsAfter() {
  if (!mCursor || !mFieldsShowRow || mCanGoForward || HasStamp()) return;
  mRowCount = 0;
  OfferMoves(Row());
}

bool DataControl::UpdateAfterMove(int32_t row) { return ArriveAt(row); }

// The controls load first; the place, when the move could not tell it, is
// counted after them for the Reposition event.
bool DataControl::ArriveAt(int32_t row) {
  BeginEdit();
  if (row >= 0) {
    SetRow(row);
  } else {
    mRowStamped = 0;
  }
  if (!LoadBoundControls()) return false;
  // No row to count from: the query found none, and the rows are counted anew
  // (a record set at its end tells no change stamp to keep a count by).
  if (!mFieldsShowRow) {
    mRowCount = 0;
    mCountStamped = 0;
  }
  if (!ByIdentity() && row < 0) SetRow(0);
  row = Row();
  OfferMoves(row);
  return Notify([row](DataControlDelegate* d, RuntimeObject* o) {
    d->Reposition(o, row);
    return false;
  });
}
