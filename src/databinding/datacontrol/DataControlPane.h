// The DataControl pane: the bar of a DataControl, with "first" and "previous"
// at its left end, "next" and "last" at its right end and the caption in a
// white box between them, drawn with the GTK theme over a drawing area. It
// keeps the record set the control walks through (DataControlRecords.cpp),
// its field names and current row, and loads the bound controls from that row
// (DataControlBound.cpp). Events reach the language object through the
// delegate, each with the pane locked for the callback; an operation stops
// when the pane was closed meanwhile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/context/TextStyle.h"
#include "runtime/objects/RuntimeObject.h"
#include "database/sql/SQLInterpreter.h"
#include "runtime/strings/StringStorage.h"
#include "windows/panes/SubPane.h"

class DataControlDelegate;
struct BoundControlEntry;

// The error a write to a row the table no longer holds is refused with: the
// built-in engine's own for a write through a cursor whose row went.
constexpr int32_t kGoneRowError = 2001;

// The buttons, as mPressedButton and mHotButton name them.
enum DataControlButton : int32_t {
  kNoButton = 0,
  kFirstButton = 1,
  kPreviousButton = 2,
  kNextButton = 3,
  kLastButton = 4
};

class DataControl : public SubPane {
 public:
  DataControl(DataControlDelegate* delegate, SubPane* window, int32_t panelIndex, VQ::Point topLeft,
              VQ::Point bottomRight);

  // View (DataControlPane.cpp).
  // The width of each button: the height while the bar is at least five
  // heights wide, else a fifth of the width; never above 35.
  int32_t ButtonSize() const;
  VQ::Rect ButtonRect(int32_t button) const;
  bool ButtonUsable(int32_t button) const;
  // GTK_STATE_ACTIVE, _PRELIGHT, _NORMAL or _INSENSITIVE.
  int32_t ButtonState(int32_t button) const;
  void Draw(Graphics* g) override;
  bool MouseDown(int h, int v, int modifiers) override;
  void MouseMove(int h, int v) override;
  void MouseUp(int h, int v) override;
  void MouseExit() override;
  void Activate() override;
  void Deactivate() override;
  void SetBounds(const VQ::Rect& r, bool invalidate) override;
  bool GetTextBaseline(int32_t* baseline) override;
  void SetEnabled(bool enabled, bool redraw) override;
  bool AdjustInvalidRect(VQ::Rect* r) override;
  void ClearHover();
  void UpdateButtons();
  // Sets a direction's flag, redrawing its pair of buttons when it changes.
  void SetCanGoBack(bool can);
  void SetCanGoForward(bool can);

  // The record set (DataControlRecords.cpp).
  void BeginEdit();
  void FlushEdits();
  // FlushEdits when changes are queued, editing resumed after it.
  void SendQueuedEdits();
  void ReopenCursor();
  void ResetCursor();
  // The rows of the query, counted once (0: not counted yet) and anew when the
  // table's change stamp moved since (or, without one, when a move finds the
  // count wrong).
  int32_t RowCount();
  // The place of the row shown, from 0: the rows of the query before it,
  // counted when asked and kept while the table's change stamp stands still
  // (where the record set gives identities; elsewhere as the moves counted it).
  int32_t Row();
  void LoadFieldNames();
  void ClearFieldNames();
  // The type code of the table's column of that name (ASCII case folded), from
  // the open record set or, without one, from the table's field schema; -1
  // when neither tells.
  int32_t ColumnType(stringStorage* name);
  // Asks the engine anew whether another user holds the current row: the
  // answer of an edit of it.
  bool RecordLocked();
  // What the engine answered an operation: made, refused, or not to be told
  // (an engine that keeps its last error gave the same error again).
  enum class Answer { kMade, kRefused, kUnknown };
  // Each move answers false when the pane was closed by an event meanwhile.
  bool MoveFirst();
  bool MoveLast();
  bool MoveNext();
  bool MovePrevious();
  bool MoveTo(int32_t row);
  // Shows the record set's current row, at that place (-1: to be counted).
  bool UpdateAfterMove(int32_t row);
  // Closes the record set, writing its pending edits first (inserts, new records).
  void CloseCursor();

  // The bound controls (DataControlBound.cpp). Loading and clearing answer
  // false when a control's handler closed the pane meanwhile.
  bool LoadBoundControls();
  bool BoundControlsChanged();
  // Whether the bound controls differ from the record set's current row.
  bool ControlsDifferFromCursor();
  // Writes the changed controls into the current row. *written is false when
  // the engine refused the write: the user was told, the controls keep their
  // values, and no move may follow. A row the write took out of the query by
  // a change of its key is left (leave), the row now at its place shown; a
  // move goes on from that place itself.
  bool UpdateRecord(bool* written = nullptr, bool leave = true);
  bool InsertRecord();
  bool DeleteRecord();
  void NewRecord();
  bool ClearBoundControls();

  // Calls into the application through the delegate, with the pane locked and
  // the object kept; false when the pane was closed meanwhile (nothing of it
  // may be touched then). The call's result goes to answer.
  template <class Call>
  bool Notify(Call call, bool* answer = nullptr);

  DataControlDelegate* mControlDelegate;
  int32_t mRowCount = 0;
  int32_t mPressedButton = kNoButton;
  int32_t mHotButton = kNoButton;
  // The mouse is over Next or Last (LookForRowsAfter).
  uint8_t mOverForward = 0;
  uint8_t mCanGoBack = 0;
  uint8_t mCanGoForward = 0;
  RuntimeObject* mControlObject = nullptr;  // not counted
  string mCaption;
  string mTableName;
  string mSQLQuery;
  RuntimeObject* mDatabase = nullptr;  // not counted
  TextStyle mTextStyle;
  std::vector<string> mFieldNames;
  std::vector<int32_t> mFieldTypes;  // the schema's type code of each name, -1 unknown
  uint8_t mFieldNamesLoaded = 0;
  RuntimeObject* mCursor = nullptr;  // one reference
  // The place of the row shown: where the record set gives identities, as last
  // counted (exact while the stamp stays mRowStamp); elsewhere as the moves
  // counted it.
  int32_t mRow = 0;
  // The table's change stamps (SQLResultTableStamp) at which mRow and
  // mRowCount were last exact; each is counted anew once the stamp moved.
  uint64_t mRowStamp = 0;
  uint64_t mCountStamp = 0;
  uint8_t mRowStamped = 0;
  uint8_t mCountStamped = 0;
  // The stamp at which the buttons were last offered (OfferMoves).
  uint64_t mOffersStamp = 0;
  uint8_t mOffersStamped = 0;
  // The field values the bound controls were loaded with (or last wrote),
  // newest entry first.
  std::vector<string> mShownValues;
  // The text each bound control showed once loaded, or once it wrote: the
  // user typed when a control shows another text since. A control may show a
  // value otherwise than the field holds it (a length limit, a list without
  // the value), which is nothing typed.
  std::vector<string> mShownTexts;
  // The identity of the row shown (SQLResultRowIdentity), where the record set
  // gives one (mShownHasIdentity): the one position of the control.
  std::string mShownIdentity;
  uint8_t mShownHasIdentity = 0;
  // Work done, for the tests to count: runs of the query, and steps of a
  // record set forward or back.
  int64_t mQueryRuns = 0;
  int64_t mRecordSteps = 0;
  int16_t mTextAlign = 0;
  uint32_t mTextColor = 0;
  // The bound controls were loaded from a row of the record set (the query
  // found one): only then is there anything to write back into a row.
  uint8_t mFieldsShowRow = 0;
  // The bound controls are being loaded (LoadBoundControls): an Update their
  // handlers ask for writes nothing.
  uint8_t mLoadingControls = 0;

 protected:
  ~DataControl() override;

 private:
  // Before a move the bound controls are written back: kStay when the engine
  // refused the write (the row does not change), kGone when the pane was
  // closed meanwhile.
  enum class MoveGate { kGo, kStay, kGone };
  MoveGate WriteBackBeforeMove();
  // The same before a move back (after: forward) by the row's identity: kStay,
  // nothing written, when the move has no row to go to, and when the write's
  // handlers moved the control to where it has none left.
  MoveGate WriteBackToward(bool after);
  // Before an operation of the engine, judged by its own answer: the
  // database's own error cleared, the error that stands then.
  int32_t EngineErrorBefore();
  // An edit of the current row, judged: whether the engine refused it (a lock).
  bool ProbeEdit();
  // The answer of a write (a delete, an update, an insert) made since before.
  Answer WriteAnswer(int32_t before);
  // The built-in engine clears its error as each operation begins: an error
  // after one is that operation's answer.
  bool AnswersEachOperation() const;
  // The error codes an edit or a delete of this database was refused with
  // (the locks of its rows), and those a commit was refused with. Kept per
  // database, so that every DataControl on it knows them.
  enum class Learnt { kLock = 0, kCommitRefusal = 1 };
  void Learn(Learnt kind, int32_t code);
  bool Knows(Learnt kind, int32_t code) const;
  // The answer of a commit made since before: an error standing as it stood
  // cannot tell a refusal from a commit made when a commit was refused with it
  // before (kUnknown); otherwise it is another operation's, and the commit made.
  Answer CommitAnswer(int32_t before);
  // Steps the record set forward up to steps rows, stopping at its end; the
  // number of steps made.
  int32_t StepForward(int32_t steps);
  // Runs the query again and steps to the row; the row reached.
  int32_t SeekRow(int32_t row);
  // Row, unless the record set stands past its end: then the last row, found
  // by running the query again.
  int32_t OntoARow(int32_t row);
  // The place, exact at the table's stamp of now.
  void SetRow(int32_t row);
  // Whether the record set gives its table's change stamp, and the stamp.
  bool StampNow(uint64_t* stamp) const;
  bool HasStamp() const;
  void StampRow() { mRowStamped = StampNow(&mRowStamp); }
  void StampCount() { mCountStamped = StampNow(&mCountStamp); }
  // Whether the stamp moved since mRow or mRowCount was exact (false without
  // a stamp: then the moves' own checks tell).
  bool RowStale() const;
  bool CountStale() const;
  // mRow while it is exact, else -1.
  int32_t KnownRow() const;
  // Whether the control stands by the identity of the row it shows.
  bool ByIdentity() const;
  // The row shown, found again by its identity in the table: the record set
  // stands on it (kOnQuery, or kOutOfQuery when the query no longer finds
  // it), or at its place when the table no longer holds it (kGone).
  // kUncounted where the record set gives no identity (or cannot seek).
  enum class Place { kOnQuery, kOutOfQuery, kGone, kUncounted };
  Place FindShownRow();
  // Whether the query has a row after (or before) the place of the row shown;
  // the record set stands on the row shown again.
  bool RowBeside(bool after, Place* place);
  bool MoveHasRow(bool after);
  // Shows the query's row now at the place of the row shown, which went: the
  // row after it, or at the end the last one (known: its place, or -1).
  bool LeaveShownRow(int32_t known);
  // UpdateAfterMove.
  bool ArriveAt(int32_t row);
  // The moves where the record set gives no identity: by the counted place.
  bool MoveFirstCounted();
  bool MoveLastCounted();
  bool MoveNextCounted();
  bool MovePreviousCounted();
  // A step of a record set forward, and back by key, counted.
  void StepOn(RuntimeObject* set);
  SQLStepBack StepBackOne(RuntimeObject* set);
  // Whether the set's current row holds the values the bound controls were
  // loaded with (or last wrote), or the values given (one per bound control),
  // and the rows of the query that hold the values given.
  bool HoldsShownValues(RuntimeObject* set);
  bool HoldsValues(RuntimeObject* set, const std::vector<string>& values);
  int32_t RowsHolding(const std::vector<string>& values);
  // The bound controls' fields as the set's current row holds them.
  std::vector<string> BoundValuesOf(RuntimeObject* set);
  // The rows of the query, counted on a run of its own, so that the
  // control's record set stays where it stands.
  int32_t RowsAside();
  // The place of the row shown in the query, counted back from it on a run
  // of its own.
  int32_t PlaceOfShownRow();
  // The back and forward buttons usable as the row's place has them.
  void OfferMoves(int32_t row);
  // OfferMoves anew when the table changed since (rows came or went before or
  // after the row shown): asked as the mouse comes over the bar and as its
  // window comes to the front.
  void FollowTableChanges();
  // Without a change stamp: the rows counted anew, where Next and Last are not
  // offered, for rows others added after the last one since; asked as the
  // mouse comes onto either button (MouseMove, mOverForward).
  void LookForRowsAfter();
  // The snapshot of the row shown, taken from the record set's current row,
  // and the texts the bound controls show now.
  void TakeShownValues();
  // Whether the i-th bound control (of a snapshot of that many) changed since
  // it was loaded or wrote: the box's value, or the text it showed then.
  bool ChangedSinceShown(const BoundControlEntry& e, size_t entries, size_t i) const;
  void TakeShownIdentity();
  // The texts the bound controls show now count as shown: nothing typed since.
  void TakeShownTexts();
  // Refuses a write to the row shown, which the table no longer holds, and
  // tells it; false when the pane was closed meanwhile.
  bool RefuseGoneRow(bool* written);
  // The value the i-th of the bound controls (of a snapshot of that many)
  // was loaded with, or last wrote; nil when the bound controls changed since.
  const string* ShownValueOf(size_t entries, size_t i) const;
  // Clears the database's own error (the runtime's, which the database reports
  // before the engine's), so that what it reports next is the engine's answer
  // to the edit or write that follows.
  void ClearWriteError();
  // Tells the user that the engine refused a write (what: the row or record),
  // or that it cannot be told whether the write was made (unknown), and
  // resumes editing the row; false when the pane was closed meanwhile.
  bool ReportRefusedWrite(const char* what, bool unknown = false);
  // The text to store for what the control shows: a typed text in a number
  // column read as a number (TypedNumberText), in a Boolean column as a truth
  // (TypedTruthText); false when it is none.
  bool ReadTypedNumber(const BoundControlEntry& e, const string& typed, string& text);
  // The same for a field bound to a number column whose text is no number, or
  // to a Boolean column whose text is no truth.
  bool RefuseTypedNumber(const BoundControlEntry& e, const string& typed, const char* what);
  void DrawButton(Graphics* g, const VQ::Rect& r, int32_t button, int32_t state);
  int32_t HitButton(int h, int v) const;
  void InvalidateButton(int32_t button);
  bool ReadOnly() const;
};

template <class Call>
bool DataControl::Notify(Call call, bool* answer) {
  if (answer) *answer = false;
  if (!mControlDelegate || !mControlObject) return true;
  if (!LockForCallback()) return false;
  RuntimeObject* o = mControlObject;
  RuntimeLockObject(o);
  bool result = call(mControlDelegate, o);
  bool gone = UnlockAfterCallback();
  RuntimeUnlockObject(o);
  if (answer) *answer = result;
  return !gone;
}

// How many times the four stock icons were rendered in this program (once).
int32_t DataControlIconRenders();
