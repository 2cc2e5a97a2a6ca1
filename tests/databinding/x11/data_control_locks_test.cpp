// The DataControl over an engine that locks rows through its edit slot: a row
// another user holds shows read-only fields wherever the control comes to it
// (by any move, as the query's first row, one locked row after another), a
// second DataControl on the same table finds the rows the first one holds
// locked, and a Delete of a locked row is refused like any other write, with
// one alert, no event, the row and the count kept. Each case runs with the
// engine serving SQL itself and with the interpreter reading its table
// cursors, and with refusals told in the engine's error and in the Database
// object's own.
#include <gtest/gtest.h>

#include <string>

#include "databinding/datacontrol/DataControlPane.h"
#include "databinding/x11/DataControlPair.h"
#include "databinding/x11/LockingEngine.h"
#include "database/sql/SQLInterpreter.h"

namespace data_control_locks_test {

using data_control_pair::gA;
using data_control_pair::gAlerts;
using data_control_pair::gB;
using data_control_pair::gLog;
using data_control_pair::Log;
using data_control_pair::Side;
using locking_engine::kLockedError;

struct Shape {
  const char* what;
  const VORNdbEngineDefinition* engine;
  bool toDatabase;  // refusals in the Database object's own error
};
void PrintTo(const Shape& s, std::ostream* os) { *os << s.what; }

class LockedRows : public data_control_pair::PairWindow, public ::testing::WithParamInterface<Shape> {
 protected:
  static void SetUpTestSuite() { InstallSQLInterpreter(); }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PairWindow::SetUp());
    mEngine.rows = {{"Ann", "2001-02-03"}, {"Bob", "1999-12-31"}, {"Al", "1980-05-05"}, {"Cy", "2002-01-01"}};
    mDatabase = VORNdbDatabaseFromDBDatabase(&mEngine, GetParam().engine);
    ASSERT_NE(mDatabase, nullptr);
    if (GetParam().toDatabase) mEngine.reportTo = mDatabase;
  }
  void TearDown() override {
    PairWindow::TearDown();
    RuntimeUnlockObject(mDatabase);
  }

  void LockByOther(std::initializer_list<int> rows, bool locked = true) {
    for (int r : rows) mEngine.rows[size_t(r - 1)].lockedByOther = locked;
  }

  // A Delete on the second row, Bob, that the engine makes: the control comes
  // to the row after it, Al, at the same place.
  void DeleteSecondRow() {
    DataControlDeleteRecord(gA.data);
    DeleteSecondRowAnswered();
  }
  void DeleteSecondRowAnswered() {
    EXPECT_TRUE(gAlerts.empty());
    EXPECT_EQ(gLog, (Log{"A Validate 2", "A Reposition 2", "A Delete"}));
    EXPECT_EQ(DataControlRowCount(gA.data), 3);
    EXPECT_EQ(Shown(gA), "Al 1980-05-05");
    EXPECT_EQ(mEngine.Names(), "Ann|Al|Cy");
  }

  locking_engine::Engine mEngine;
  RuntimeObject* mDatabase = nullptr;
};

// Rows 2 and 3 are another user's: every move that comes to them shows them
// locked, and every move that leaves them shows the free rows editable again.
TEST_P(LockedRows, EveryMoveFindsTheLockOfTheRowItComesTo) {
  LockByOther({2, 3});
  Open(gA, mDatabase);
  const struct {
    const char* move;
    void (*make)();
    int32_t row;
    bool locked;
  } steps[] = {
      {"MoveNext", [] { DataControlMoveNext(gA.data); }, 2, true},
      {"MoveNext", [] { DataControlMoveNext(gA.data); }, 3, true},
      {"MoveNext", [] { DataControlMoveNext(gA.data); }, 4, false},
      {"MovePrevious", [] { DataControlMovePrev(gA.data); }, 3, true},
      {"MovePrevious", [] { DataControlMovePrev(gA.data); }, 2, true},
      {"MoveFirst", [] { DataControlMoveFirst(gA.data); }, 1, false},
      {"MoveTo 3", [] { DataControlMoveTo(gA.data, 3); }, 3, true},
      {"MoveTo 2", [] { DataControlMoveTo(gA.data, 2); }, 2, true},
      {"MoveLast", [] { DataControlMoveLast(gA.data); }, 4, false},
      {"MoveTo 2", [] { DataControlMoveTo(gA.data, 2); }, 2, true},
      {"RunQuery", [] { DataControlRunQuery(gA.data); }, 1, false},
  };
  ExpectLocked(gA, false);
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string(s.move) + " to " + std::to_string(s.row));
    s.make();
    ASSERT_EQ(DataControlRow(gA.data), s.row);
    ExpectLocked(gA, s.locked);
    ExpectLocked(gA, s.locked);  // asked again, the row's answer holds
  }
  EXPECT_TRUE(gAlerts.empty());
}

TEST_P(LockedRows, AQueryWhoseFirstRowIsLocked) {
  LockByOther({1});
  Open(gA, mDatabase);
  EXPECT_EQ(Shown(gA), "Ann 2001-02-03");
  ExpectLocked(gA, true);
  DataControlMoveNext(gA.data);
  ExpectLocked(gA, false);
  DataControlMoveFirst(gA.data);
  ExpectLocked(gA, true);
}

// Each control's edit takes the lock of its row: the other finds it locked
// there, and free again once the holder moved on.
TEST_P(LockedRows, TwoDataControlsOnOneTable) {
  Open(gA, mDatabase);
  Open(gB, mDatabase);
  ExpectLocked(gA, false);
  ExpectLocked(gB, true);
  DataControlMoveNext(gB.data);
  ExpectLocked(gB, false);
  DataControlMoveNext(gA.data);
  ExpectLocked(gA, true);  // B holds row 2
  DataControlMoveNext(gB.data);
  DataControlMovePrev(gA.data);
  ExpectLocked(gA, false);
  DataControlMoveNext(gA.data);
  ExpectLocked(gA, false);  // B left row 2
  DataControlMoveNext(gA.data);
  ExpectLocked(gA, true);  // B holds row 3
  EXPECT_TRUE(gAlerts.empty());
}

// A Delete of a locked row is refused each time alike; once the other user
// let the row go, the same Delete goes through.
TEST_P(LockedRows, ADeleteOfALockedRowIsRefused) {
  LockByOther({2});
  Open(gA, mDatabase);
  DataControlMoveNext(gA.data);
  gLog.clear();
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    DataControlDeleteRecord(gA.data);
    ASSERT_NO_FATAL_FAILURE(ExpectRefusals(1, kLockedError));
    EXPECT_EQ(gLog, Log{"A Validate 2"}) << "no Reposition, no Delete";
    gLog.clear();
    EXPECT_EQ(DataControlRow(gA.data), 2);
    EXPECT_EQ(DataControlRowCount(gA.data), 4);
    EXPECT_EQ(Shown(gA), "Bob 1999-12-31");
    EXPECT_EQ(mEngine.Names(), "Ann|Bob|Al|Cy");
    ExpectLocked(gA, true);
  }
  LockByOther({2}, false);
  ASSERT_NO_FATAL_FAILURE(DeleteSecondRow());
}

// Another control's lock refuses an update too; the typed values stay, and
// the control stays on its row.
TEST_P(LockedRows, AnUpdateOfARowAnotherControlHoldsIsRefused) {
  Open(gA, mDatabase);
  Open(gB, mDatabase);
  Type(gB, "Anna", "2001-02-03");
  DataControlMoveNext(gB.data);
  ASSERT_NO_FATAL_FAILURE(ExpectRefusals(1, kLockedError));
  EXPECT_EQ(gLog, Log{"B Validate 1"});
  EXPECT_EQ(DataControlRow(gB.data), 1);
  EXPECT_EQ(Shown(gB), "Anna 2001-02-03");
  EXPECT_EQ(mEngine.Names(), "Ann|Bob|Al|Cy");
}

// Another user locks the row after the control came to it: the write of the
// changed row is refused with the lock's code, and the locked row the control
// comes to next reads as locked all the same, the free one after it as free.
TEST_P(LockedRows, ALockedRowAfterARefusalWithTheLocksCode) {
  Open(gA, mDatabase);
  DataControlMoveNext(gA.data);
  LockByOther({2, 3});
  Type(gA, "Bobby", "1999-12-31");
  DataControlMoveNext(gA.data);
  ASSERT_NO_FATAL_FAILURE(ExpectRefusals(1, kLockedError));
  ASSERT_EQ(DataControlRow(gA.data), 2);
  Type(gA, "Bob", "1999-12-31");
  DataControlMoveNext(gA.data);
  ASSERT_EQ(DataControlRow(gA.data), 3);
  ExpectLocked(gA, true);
  DataControlMoveNext(gA.data);
  ExpectLocked(gA, false);
  EXPECT_TRUE(gAlerts.empty());
}

// Another user takes the lock of the row shown and lets it go again: the
// control's RecordLocked tells so each time it is read; the fields follow the
// lock when a row loads.
TEST_P(LockedRows, RecordLockedAsksEachTimeItIsRead) {
  Open(gA, mDatabase);
  DataControlMoveNext(gA.data);
  ExpectLocked(gA, false);
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    LockByOther({2});
    EXPECT_EQ(DataControlRecordLockedGetter(gA.data, 0), 1);
    EXPECT_EQ(DataControlRecordLockedGetter(gA.data, 0), 1);
    LockByOther({2}, false);
    EXPECT_EQ(DataControlRecordLockedGetter(gA.data, 0), 0);
  }
  LockByOther({2});
  DataControlMoveNext(gA.data);
  DataControlMovePrev(gA.data);
  ExpectLocked(gA, true);
  LockByOther({2}, false);
  EXPECT_EQ(DataControlRecordLockedGetter(gA.data, 0), 0);
  DataControlRunQuery(gA.data);
  DataControlMoveNext(gA.data);
  ExpectLocked(gA, false);
  EXPECT_TRUE(gAlerts.empty());
}

// An Update, then an edit of the row (RecordLocked asks the engine with one),
// then a Delete: the record set kept the values the Update sent, and the
// Delete's new run of the query must not send them again, to the row that
// followed the deleted one.
TEST_P(LockedRows, ADeleteAfterAnUpdateLeavesTheNextRowAsItWas) {
  Open(gA, mDatabase);
  Type(gA, "Anna", "2001-02-04");
  DataControlUpdateRecord(gA.data);
  EXPECT_EQ(mEngine.Names(), "Anna|Bob|Al|Cy");
  ExpectLocked(gA, false);
  gLog.clear();
  DataControlDeleteRecord(gA.data);
  EXPECT_EQ(gLog, (Log{"A Validate 2", "A Reposition 1", "A Delete"}));
  EXPECT_EQ(mEngine.Names(), "Bob|Al|Cy");
  EXPECT_EQ(Shown(gA), "Bob 1999-12-31");
  EXPECT_EQ(mEngine.rows[0].born, "1999-12-31");
  EXPECT_TRUE(gAlerts.empty());
}

// Locks taken after the controls came to their rows, with two DataControls
// on the table: B's Delete of its row, which another user locked meanwhile, is
// refused each time; B then comes to the row A holds, and A to a row another
// user locked, with the lock's error standing from B's refusals: both read
// locked, and the free row after them free.
TEST_P(LockedRows, LocksTakenAfterArrivalAreMetByEveryControl) {
  Open(gA, mDatabase);
  DataControlMoveNext(gA.data);  // A holds Bob
  Open(gB, mDatabase);
  ExpectLocked(gA, false);
  ExpectLocked(gB, false);
  LockByOther({1, 3});
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE("B's Delete " + std::to_string(attempt));
    DataControlDeleteRecord(gB.data);
    ASSERT_NO_FATAL_FAILURE(ExpectRefusals(1, kLockedError));
    EXPECT_EQ(gLog, Log{"B Validate 2"}) << "no Reposition, no Delete";
    gLog.clear();
    EXPECT_EQ(DataControlRowCount(gB.data), 4);
    EXPECT_EQ(mEngine.Names(), "Ann|Bob|Al|Cy");
    // The fields follow the lock when a row loads; RecordLocked asks anew.
    EXPECT_EQ(DataControlRecordLockedGetter(gB.data, 0), 1);
  }
  DataControlMoveNext(gB.data);
  EXPECT_EQ(Shown(gB), "Bob 1999-12-31");
  ExpectLocked(gB, true);  // A holds it
  DataControlDeleteRecord(gB.data);
  ASSERT_NO_FATAL_FAILURE(ExpectRefusals(1, kLockedError));
  DataControlMoveNext(gA.data);
  EXPECT_EQ(Shown(gA), "Al 1980-05-05");
  ExpectLocked(gA, true);  // another user's
  DataControlMoveNext(gA.data);
  ExpectLocked(gA, false);
  DataControlMoveNext(gB.data);
  ExpectLocked(gB, true);
  DataControlMoveNext(gB.data);
  ExpectLocked(gB, true);  // A holds Cy now
  EXPECT_EQ(mEngine.Names(), "Ann|Bob|Al|Cy");
  EXPECT_TRUE(gAlerts.empty());
}

// An engine that keeps the error of its last refusal until its next one: a
// refused update (a date that is no date) leaves its error standing, which a
// second refusal and the next free row's edit answer again; it is no lock's code, so the row reads
// free. A delete there answers the same error, which cannot tell whether it was
// made: the control looks for the row, finds it gone, and goes on as after any
// delete made (no alert, a Delete event, the row after shown). A locked row still reads locked, its edit answering
// the lock anew; a free row after it then reads locked too, the lock's code
// standing (the safe side), until another error stands.
TEST_P(LockedRows, AnEngineKeepingItsLastErrorIsJudgedByEachAnswer) {
  mEngine.keepsLastError = true;
  LockByOther({4});
  Open(gA, mDatabase);
  Type(gA, "Ann", "not a date");
  DataControlUpdateRecord(gA.data);
  ASSERT_NO_FATAL_FAILURE(ExpectRefusals(1, locking_engine::kBadDateError));
  // Refused again with the same error, which alone cannot tell: the row does
  // not hold what was sent, so the refusal is told as one.
  Type(gA, "Ann", "still not a date");
  DataControlUpdateRecord(gA.data);
  ASSERT_EQ(gAlerts.size(), 1u);
  EXPECT_EQ(gAlerts[0].message.find("may have"), std::string::npos) << gAlerts[0].message;
  ASSERT_NO_FATAL_FAILURE(ExpectRefusals(1, locking_engine::kBadDateError));
  EXPECT_EQ(mEngine.rows[0].born, "2001-02-03");
  Type(gA, "Ann", "2001-02-03");
  DataControlMoveNext(gA.data);
  ASSERT_EQ(DataControlRow(gA.data), 2);
  ExpectLocked(gA, false);
  gLog.clear();
  DataControlDeleteRecord(gA.data);
  ASSERT_NO_FATAL_FAILURE(DeleteSecondRowAnswered());
  ExpectLocked(gA, false);
  EXPECT_EQ(Shown(gA), "Al 1980-05-05");
  DataControlMoveNext(gA.data);
  EXPECT_EQ(Shown(gA), "Cy 2002-01-01");
  ExpectLocked(gA, true);
  LockByOther({4}, false);
  DataControlMovePrev(gA.data);
  EXPECT_EQ(Shown(gA), "Al 1980-05-05");
  ExpectLocked(gA, !GetParam().toDatabase);
  EXPECT_TRUE(gAlerts.empty());
}


// A Delete whose answer cannot tell (an engine keeping its last error) is
// settled by the row as the table holds it when the Delete is pressed, not as
// it was shown: another user changed the row shown since, or made another row
// hold the same values.
TEST_P(LockedRows, ADeleteTheAnswerCannotTellIsSettledByTheRowAsItIsNow) {
  const struct {
    const char* what;
    size_t row;
    const char* born;
  } changes[] = {{"the row shown changed", 1, "1999-01-01"}, {"another row alike", 2, "1999-12-31"}};
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    mEngine.rows = {{"Ann", "2001-02-03"}, {"Bob", "1999-12-31"}, {"Al", "1980-05-05"}, {"Cy", "2002-01-01"}};
    mEngine.keepsLastError = true;
    Open(gA, mDatabase);
    Type(gA, "Ann", "not a date");
    DataControlUpdateRecord(gA.data);
    ASSERT_NO_FATAL_FAILURE(ExpectRefusals(1, locking_engine::kBadDateError));
    Type(gA, "Ann", "2001-02-03");
    DataControlMoveNext(gA.data);
    ASSERT_EQ(Shown(gA), "Bob 1999-12-31");
    mEngine.rows[c.row] = {"Bob", c.born};
    gLog.clear();
    DataControlDeleteRecord(gA.data);
    EXPECT_TRUE(gAlerts.empty());
    gAlerts.clear();
    EXPECT_EQ(gLog, (Log{"A Validate 2", "A Reposition 2", "A Delete"}));
    EXPECT_EQ(mEngine.Names(), c.row == 1 ? "Ann|Al|Cy" : "Ann|Bob|Cy");
    EXPECT_EQ(DataControlRowCount(gA.data), 3);
    DataControlRunQuery(gA.data);
  }
}

// An engine that gives no change stamp: at the last row, the mouse coming over
// Next or Last looks for rows another user added after it since, and offers
// them; with none added, the buttons stay unusable.
TEST_P(LockedRows, RowsAddedAfterTheLastAreOfferedAsTheMouseComesOverNext) {
  for (bool added : {false, true}) {
    SCOPED_TRACE(added ? "a row added" : "none added");
    mEngine.rows.resize(4);
    Open(gA, mDatabase);
    DataControlMoveLast(gA.data);
    ASSERT_EQ(Shown(gA), "Cy 2002-01-01");
    DataControl* pane = dynamic_cast<DataControl*>(AsControl(gA.data)->pane);
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->mCanGoForward, 0);
    if (added) mEngine.rows.push_back({"Di", "2003-03-03"});
    for (int32_t button : {kLastButton, kNextButton}) {
      const VQ::Rect r = pane->ButtonRect(button);
      pane->MouseMove((r.left + r.right) / 2 - pane->Left(), (r.top + r.bottom) / 2 - pane->Top());
      EXPECT_EQ(pane->mCanGoForward, added ? 1 : 0);
    }
    pane->MouseExit();
    DataControlMoveNext(gA.data);
    EXPECT_EQ(Shown(gA), added ? "Di 2003-03-03" : "Cy 2002-01-01");
    EXPECT_EQ(DataControlRowCount(gA.data), added ? 5 : 4);
    EXPECT_TRUE(gAlerts.empty());
  }
}

// With Commit on, a commit the engine refuses is told, with no Update; the
// controls keep what was typed, which the next move writes again, and the
// commit then made lets the move go on. Where the engine keeps its last error,
// the refusal still standing after the next commit cannot tell whether that
// commit was made or refused again: the user is told so, with no Update, and
// the move goes on from the row as written.
TEST_P(LockedRows, ACommitTheEngineRefusesIsTold) {
  for (bool keeps : {false, true}) {
    for (bool again : {false, true}) {
      SCOPED_TRACE(std::string(keeps ? "keeps its last error" : "answers each operation") +
                   (again ? ", refused again" : ", then made"));
      // Only an engine's own error can stand: the Database object's is cleared
      // before each operation.
      const bool standing = keeps && !GetParam().toDatabase;
      mEngine.keepsLastError = keeps;
      mEngine.refusesCommit = false;
      mEngine.error = 0;
      Open(gA, mDatabase);
      AsDataControl(gA.data)->commit = 1;
      mEngine.refusesCommit = true;
      Type(gA, "Anna", "2001-02-03");
      gLog.clear();
      DataControlUpdateRecord(gA.data);
      ExpectRefusals(1, locking_engine::kCommitError);
      EXPECT_EQ(gLog, Log{"A Validate 1"}) << "no Update";
      EXPECT_EQ(Shown(gA), "Anna 2001-02-03");
      mEngine.refusesCommit = again;
      gLog.clear();
      gAlerts.clear();
      DataControlMoveNext(gA.data);
      if (standing) {
        ASSERT_EQ(gAlerts.size(), 1u);
        EXPECT_NE(gAlerts[0].message.find("may have refused"), std::string::npos) << gAlerts[0].message;
        EXPECT_EQ(gLog, (Log{"A Validate 1", "A Reposition 2"})) << "no Update";
        EXPECT_EQ(Shown(gA), "Bob 1999-12-31");
      } else if (again) {
        ExpectRefusals(1, locking_engine::kCommitError);
        EXPECT_EQ(gLog, Log{"A Validate 1"}) << "no Update, no move";
        EXPECT_EQ(Shown(gA), "Anna 2001-02-03");
      } else {
        EXPECT_TRUE(gAlerts.empty());
        EXPECT_EQ(gLog, (Log{"A Validate 1", "A Update", "A Reposition 2"}));
        EXPECT_EQ(Shown(gA), "Bob 1999-12-31");
      }
      gAlerts.clear();
      EXPECT_EQ(mEngine.Names(), "Anna|Bob|Al|Cy");
      mEngine.rows[0] = {"Ann", "2001-02-03"};
    }
  }
}

// An engine that keeps its last error and stores a date in its own form
// ("2001-2-4" as "2001-02-04"), with a refusal standing: the Update made is
// told as made, and the moves after it go on.
TEST_P(LockedRows, AnUpdateStoredInTheEnginesOwnFormIsMade) {
  mEngine.keepsLastError = true;
  mEngine.ownDateForm = true;
  Open(gA, mDatabase);
  Type(gA, "Ann", "bad");
  DataControlUpdateRecord(gA.data);
  ExpectRefusals(1, locking_engine::kBadDateError);
  Type(gA, "Anna", "2001-2-4");
  gLog.clear();
  DataControlUpdateRecord(gA.data);
  EXPECT_TRUE(gAlerts.empty()) << gAlerts[0].explanation;
  EXPECT_EQ(gLog, (Log{"A Validate 1", "A Update"}));
  EXPECT_EQ(mEngine.rows[0].born, "2001-02-04");
  gLog.clear();
  DataControlMoveNext(gA.data);
  DataControlMoveNext(gA.data);
  EXPECT_TRUE(gAlerts.empty()) << gAlerts[0].explanation;
  EXPECT_EQ(gLog, (Log{"A Reposition 2", "A Reposition 3"}));
  EXPECT_EQ(Shown(gA), "Al 1980-05-05");
  EXPECT_EQ(mEngine.Names(), "Anna|Bob|Al|Cy");
}

// An engine that keeps its last error refuses a date with the refusal already
// standing, which the row, unchanged, settles as refused: what was typed does
// not count as shown, so the next move writes it again and is told again, and
// once the date is one the engine takes, the move writes it and goes on.
TEST_P(LockedRows, AWriteSettledAsRefusedIsTriedAgainByTheNextMove) {
  mEngine.keepsLastError = true;
  Open(gA, mDatabase);
  Type(gA, "Ann", "bad");
  DataControlUpdateRecord(gA.data);
  ExpectRefusals(1, locking_engine::kBadDateError);
  gAlerts.clear();
  Type(gA, "Anna", "worse");
  DataControlUpdateRecord(gA.data);
  ExpectRefusals(1, locking_engine::kBadDateError);
  gAlerts.clear();
  gLog.clear();
  DataControlMoveNext(gA.data);
  ExpectRefusals(1, locking_engine::kBadDateError);
  gAlerts.clear();
  EXPECT_EQ(gLog, Log{"A Validate 1"}) << "no Update, no move";
  EXPECT_EQ(Shown(gA), "Anna worse");
  EXPECT_EQ(mEngine.Names(), "Ann|Bob|Al|Cy");
  Type(gA, "Anna", "2001-02-05");
  gLog.clear();
  DataControlMoveNext(gA.data);
  EXPECT_TRUE(gAlerts.empty()) << gAlerts[0].explanation;
  EXPECT_EQ(gLog, (Log{"A Validate 1", "A Update", "A Reposition 2"}));
  EXPECT_EQ(mEngine.rows[0].born, "2001-02-05");
  EXPECT_EQ(mEngine.Names(), "Anna|Bob|Al|Cy");
}

const Shape kShapes[] = {
    {"OwnSQL", &locking_engine::kOwnSQL, false},
    {"OwnSQLToDatabase", &locking_engine::kOwnSQL, true},
    {"Interpreter", &locking_engine::kTableCursors, false},
    {"InterpreterToDatabase", &locking_engine::kTableCursors, true},
};
INSTANTIATE_TEST_SUITE_P(DataControl, LockedRows, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.what); });

}  // namespace data_control_locks_test
