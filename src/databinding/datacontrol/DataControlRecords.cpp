// The record set of a DataControl pane: opening and re-opening its query,
// counting its rows, its field names, and the moves between rows. A move back
// takes the engine's own move where it leads to rows an edit reaches; on the
// interpreter's result of one table of the built-in engine it steps back from
// the current row by its key or row id; elsewhere it runs the query again and
// steps forward.
//
// The control stands where its record set stands: the row shown is the record
// set's current row, known by its identity where the record set gives one (the
// interpreter's result of one table of the built-in engine), so that a change
// of its values elsewhere never makes it another row. Row is the count of rows
// of the query before it and RowCount the rows of the query; where the record
// set gives its table's change stamp, each is exact while the stamp stands
// still and counted anew once it moved (another writer inserted, deleted or
// changed rows). Elsewhere Row is kept while the moves tell it and counted
// anew where they cannot, and the rows are counted once and anew when a move
// finds the count wrong. No move is refused because of a count: a move back
// or to the first row looks for rows before the current one.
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
  SetRow(0);
  mRowCount = 0;
  ReopenCursor();
  StampRow();
}

void DataControl::StepOn(RuntimeObject* set) {
  ++mRecordSteps;
  cursorMoveNext(set);
}

SQLStepBack DataControl::StepBackOne() {
  ++mRecordSteps;
  return SQLResultStepBack(mCursor);
}

// A move from an exact place while the table is unchanged keeps it exact.
void DataControl::SetRow(int32_t row) {
  if (RowStale()) mRowStamped = 0;
  mRow = row;
  mRowKnown = 1;
}

void DataControl::PlaceRow(int32_t row) {
  SetRow(row);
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

// A row gone while the user typed into it is left as it is: the write the
// next move or Update makes is refused by the engine and told, what was typed
// kept in the controls. Once told, the control goes on as from a row untouched,
// so that the user is not held on a row that is no more.
bool DataControl::FollowShownRow(bool* left) {
  if (left) *left = false;
  // The record set may still read a row gone as its own (the version it
  // read): once its write was refused and told, the row is looked for anew.
  if (!mCursor || !mShownHasIdentity || !mFieldsShowRow || (!mGoneRowTold && CursorOnShownRow())) return true;
  // A row the rollback took away is gone for good, whatever row has its
  // identity since.
  bool found = false;
  const int32_t place = SQLResultRowTakenByRollback(mCursor) ? 0 : RowsAsideUntil(&DataControl::OnShownRow, &found);
  const bool typed = BoundControlsChanged();
  if (!found && typed && !mGoneRowTold) return true;
  mRowCount = 0;
  if (found) {
    ReopenCursor();
    if (!mCursor) return true;
    FlushEdits();
    PlaceRow(StepForward(place));
    BeginEdit();
    OfferMoves(mRow);
    // Untouched controls show the row as it is now (a rollback may have put
    // its old values back); what the user typed stays for the write.
    return typed || LoadBoundControls();
  }
  if (left) *left = true;
  PlaceRow(SeekRow(mRow));
  return UpdateAfterMove(mRow);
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
  mRowCount = RowsAsideUntil(nullptr, nullptr);
  return mRowCount;
}

int32_t DataControl::RowsAsideUntil(bool (DataControl::*stop)(RuntimeObject*), bool* found) {
  FlushEdits();
  RuntimeObject* set = mDatabase ? databaseSQLSelect(mDatabase, mSQLQuery.Storage()) : nullptr;
  ++mQueryRuns;
  int32_t rows = 0;
  for (; set && !cursorEOFGetter(set, 0) && !(stop && (this->*stop)(set)) && rows < INT32_MAX; ++rows) StepOn(set);
  if (found) *found = set && !cursorEOFGetter(set, 0);
  if (set) {
    cursorClose(set);
    RuntimeUnlockObject(set);
  }
  return rows;
}

int32_t DataControl::Row() {
  if (!mCursor) return 0;
  // A row the query no longer finds is not counted from: the walk back and
  // forward again would leave it for the row after it.
  if (!mRowKnown || (RowStale() && SQLResultOnQueryRow(mCursor))) PlaceRow(PlaceOfCurrentRow());
  return mRow;
}

// The rows before the current one, counted by stepping back to the first and
// forward again, where the record set steps back by key; elsewhere the moves'
// count is all there is.
int32_t DataControl::PlaceOfCurrentRow() {
  if (!mCursor || cursorEOFGetter(mCursor, 0) || !SQLResultStepsBackOverCopies(mCursor)) return mRow;
  FlushEdits();
  int32_t before = 0;
  SQLStepBack step;
  while ((step = StepBackOne()) == SQLStepBack::kMoved) ++before;
  if (step == SQLStepBack::kNotMade) {
    // Back onto the row, the count unknown still.
    StepForward(before);
    BeginEdit();
    return mRow;
  }
  StepForward(before + 1);
  BeginEdit();
  return before;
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
  const int32_t reached = OntoARow(StepForward(row));
  PlaceRow(reached);
  return reached;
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
  if (!UpdateRecord(&written)) return MoveGate::kGone;
  return written ? MoveGate::kGo : MoveGate::kStay;
}

// Whether rows of the query lie before the current one now, asked of a record
// set that steps back by key (the count may not know of rows that went in
// before it): a step back and forward again. Asked of the row shown (shown),
// kLost when the step forward comes to another row (the shown one left the
// query or went): the record set then stands on that row.
DataControl::Before DataControl::RowBefore(bool shown) {
  if (!mCursor || cursorEOFGetter(mCursor, 0) || !SQLResultStepsBackOverCopies(mCursor)) return Before::kUnknown;
  FlushEdits();
  const SQLStepBack step = StepBackOne();
  if (step == SQLStepBack::kNotMade) return Before::kUnknown;
  StepOn(mCursor);
  BeginEdit();
  if (cursorEOFGetter(mCursor, 0) || (shown && !CursorOnShownRow())) return Before::kLost;
  return step == SQLStepBack::kMoved ? Before::kYes : Before::kNo;
}

// The shown row left the query: the query's first row of now, counted anew.
bool DataControl::ToTheFirstRowOfNow() {
  mRowCount = 0;
  ReopenCursor();
  PlaceRow(0);
  return UpdateAfterMove(0);
}

// Whether a move back from the shown row has a row to go to: by the count, or,
// when the count says the first row (or does not know), by a look for rows
// before it. *done answers for the move when there is none: nothing to do, or
// the shown row left the query and the control went to its first row.
bool DataControl::RowToGoBackTo(bool* done) {
  *done = true;
  if (mRowKnown && mRow > 0) return true;
  switch (RowBefore(true)) {
    case Before::kNo: PlaceRow(0); return false;
    case Before::kLost: *done = ToTheFirstRowOfNow(); return false;
    case Before::kYes: mRowKnown = 0; return true;
    case Before::kUnknown: break;
  }
  return Row() > 0;
}

// The write before a move fires Validate and Update, whose handlers may move
// the control themselves: the row is looked at again after it.
bool DataControl::MoveFirst() {
  if (!FollowShownRow()) return false;
  if (!mCursor) return true;
  bool done = true;
  if (!RowToGoBackTo(&done)) return done;
  const int64_t arrivals = mArrivals;
  if (MoveGate gate = WriteBackBeforeMove(); gate != MoveGate::kGo) return gate == MoveGate::kStay;
  if (!mCursor || (mArrivals != arrivals && !RowToGoBackTo(&done))) return done;
  PlaceRow(0);
  if (EngineMoves(mCursor, &VORNdbCursorDefinition::firstRow)) {
    CursorMoveFirst(mCursor);
  } else {
    ReopenCursor();
  }
  return UpdateAfterMove(0);
}

// Without a change stamp, the rows are counted anew from the last row as
// counted: others may have come after it since.
bool DataControl::MoveLast() {
  if (!FollowShownRow()) return false;
  if (!mCursor) return true;
  if (!HasStamp() && Row() >= RowCount() - 1) mRowCount = 0;
  int32_t last = RowCount() - 1;
  if (mRow >= last) return true;
  if (MoveGate gate = WriteBackBeforeMove(); gate != MoveGate::kGo) return gate == MoveGate::kStay;
  if (!mCursor) return true;
  last = RowCount() - 1;
  if (Row() >= last) return true;
  if (EngineMoves(mCursor, &VORNdbCursorDefinition::lastRow)) {
    CursorMoveLast(mCursor);
    SetRow(last);
  } else {
    SetRow(OntoARow(mRow + StepForward(last - mRow)));
  }
  return UpdateAfterMove(mRow);
}

bool DataControl::MoveNext() {
  if (!FollowShownRow()) return false;
  if (!mCursor) return true;
  if (!HasStamp() && Row() >= RowCount() - 1) mRowCount = 0;
  int32_t n = RowCount();
  if (MoveGate gate = WriteBackBeforeMove(); gate != MoveGate::kGo) return gate == MoveGate::kStay;
  if (!mCursor || Row() >= n - 1) return true;
  FlushEdits();
  SetRow(OntoARow(mRow + StepForward(1)));
  return UpdateAfterMove(mRow);
}

// A step back by key lets the key changes of the walk go in first (the
// engine's step back does), so that it meets the changed rows where they now
// stand.
bool DataControl::MovePrevious() {
  if (!FollowShownRow()) return false;
  if (!mCursor) return true;
  bool done = true;
  if (!RowToGoBackTo(&done)) return done;
  const int64_t arrivals = mArrivals;
  if (MoveGate gate = WriteBackBeforeMove(); gate != MoveGate::kGo) return gate == MoveGate::kStay;
  if (!mCursor || (mArrivals != arrivals && !RowToGoBackTo(&done))) return done;
  if (EngineMoves(mCursor, &VORNdbCursorDefinition::prevRow)) {
    if (Row() <= 0) return true;
    CursorMovePrev(mCursor);
    SetRow(mRow - 1);
    return UpdateAfterMove(mRow);
  }
  FlushEdits();
  // A write that changed the row's key left the record set on the row at its
  // new place (UpdateRecord), so the step back goes on from there.
  const SQLStepBack step = StepBackOne();
  switch (step) {
    case SQLStepBack::kMoved:
      // The row reached is the query's (the step back found it so): whether
      // it is its first tells Row there, whatever changed before it since.
      switch (RowBefore(false)) {
        case Before::kNo: PlaceRow(0); break;
        case Before::kYes:
          if (mRowKnown && mRow > 1) SetRow(mRow - 1);
          else mRowKnown = 0;
          break;
        default:
          if (mRowKnown && mRow > 0) SetRow(mRow - 1);
          else mRowKnown = 0;
          break;
      }
      break;
    case SQLStepBack::kNoRowBefore:
      // Rows before this one went since they were counted (deleted, or changed
      // so that the query no longer finds them): the first row of the query
      // now, with the rows counted anew.
      mRowCount = 0;
      ReopenCursor();
      SetRow(OntoARow(0));
      break;
    case SQLStepBack::kNotMade:
      if (Row() <= 0) return true;
      SetRow(SeekRow(mRow - 1));
      break;
  }
  return UpdateAfterMove(Row());
}

// A row past the end goes to the last row: stepping beyond it would leave the
// record set at its end with no row to show or write back.
bool DataControl::MoveTo(int32_t row) {
  if (!FollowShownRow()) return false;
  if (!mCursor) return true;
  int32_t count = RowCount();
  if (row > count - 1) row = count - 1;
  if (row < 0 || row == Row()) return true;
  if (MoveGate gate = WriteBackBeforeMove(); gate != MoveGate::kGo) return gate == MoveGate::kStay;
  SetRow(SeekRow(row));
  BeginEdit();
  return UpdateAfterMove(mRow);
}

void DataControl::OfferMoves(int32_t row) {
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

int32_t DataControl::PlaceOfShownRow() {
  if (!mDatabase) return -1;
  // A row the rollback took away is gone for good, whatever row has its
  // identity since.
  bool found = false;
  const int32_t place = SQLResultRowTakenByRollback(mCursor) ? 0 : RowsAsideUntil(&DataControl::OnShownRow, &found);
  return found ? place : -1;
}

// The controls load first: a row counted as the first, on a record set that
// steps back by key, is looked at after them, since rows that went in before
// it since make it a later one.
bool DataControl::UpdateAfterMove(int32_t row) {
  ++mArrivals;
  BeginEdit();
  SetRow(row);
  if (!LoadBoundControls()) return false;
  if (mPlaceMoved) {
    mPlaceMoved = 0;
    mRowKnown = 0;
    row = Row();
  } else if (HasStamp()) {
    // Counted anew when the table changed since the place was exact.
    row = Row();
  }
  if (row == 0) {
    const Before before = RowBefore(true);
    if (before == Before::kYes) {
      mRowKnown = 0;
      row = Row();
    } else if (before == Before::kLost) {
      // The row loaded is not where the query finds it now: its first row.
      mRowCount = 0;
      ReopenCursor();
      SetRow(row = 0);
      if (!LoadBoundControls()) return false;
    }
  } else if (row >= RowCount() - 1 && SQLResultStepsBackOverCopies(mCursor) && !HasStamp()) {
    // A row counted as the last is counted anew: the moves' count does not
    // know of rows that left their place before it since (a key another
    // statement changed), which make it an earlier one with rows after it.
    mRowKnown = 0;
    row = Row();
  }
  OfferMoves(row);
  return Notify([row](DataControlDelegate* d, RuntimeObject* o) {
    d->Reposition(o, row);
    return false;
  });
}
