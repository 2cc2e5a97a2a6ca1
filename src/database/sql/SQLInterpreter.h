// The runtime's SQL interpreter for engines without SQL of their own: SELECT
// through the engine's table cursors, the other statements through its slots.
#pragma once

#include "runtime/objects/RuntimeObject.h"
#include <cstddef>
#include <cstdint>
#include <string>

#include "database/interface/EngineInterface.h"

#include "runtime/strings/StringStorage.h"

RuntimeObject* InterpretSQLSelect(RuntimeObject* database, stringStorage* sql);
void InterpretSQLStatement(RuntimeObject* database, stringStorage* sql);
// Whether the set is the interpreter's result of one table: read forwards its
// rows are the table's own, which edits and deletes reach, but after a
// backward move it serves copies of them, which take neither.
bool SQLResultStepsBackOverCopies(RuntimeObject* set);
// A step back of the interpreter's result of one table of the built-in engine,
// read forwards and standing on a row: to the table's row before the current
// one, in the walk's order, that the query's condition accepts, found from the
// current row's key (in a table without key columns, its row id) whatever
// changed before it since, at a cost that does not grow with its place; a key
// change made through the set goes in first, so that the step meets the
// changed row where it now stands (vqdbTableCursor::TurnBack). The
// row reached is the table's own, which edits reach, and the walk goes on
// forwards from it. kNoRowBefore leaves the set before its first row; kNotMade
// (any other set, or one past its end) leaves it as it was.
enum class SQLStepBack { kMoved, kNoRowBefore, kNotMade };
SQLStepBack SQLResultStepBack(RuntimeObject* set);
// Lets the key changes made through the interpreter's result of one table of
// the built-in engine go in at once (vqdbTableCursor::Finish), so that another
// query finds the changed rows where they now stand; the set's walk goes on
// from where it stood. Any other set is left as it was.
void SQLResultFinishChanges(RuntimeObject* set);
// The identity of the row the interpreter's result of one table of the
// built-in engine stands on (SQLRowIdentity.cpp): the bytes of its key, or in a
// table without key columns of its row id, which an update keeps; after a key
// change made through the set, the key the row goes to. False (identity
// emptied) for any other set, or one on no row.
bool SQLResultRowIdentity(RuntimeObject* set, std::string* identity);
// Puts the interpreter's result of one table of the built-in engine on the
// table's live row of that identity (SQLResultRowIdentity), found by a seek in
// the table, not a walk of the query: the row as it is now, whoever changed
// it. kOnQueryRow when the query's condition accepts it, kOutOfQuery when it
// does not (the set's next step goes to the query's first row after it, its
// step back to the last before it), kGone when no live row has the identity
// (the set then stands at its place without a row, its steps as from there).
// kNotMade for any other set, which is left as it was, or when the table
// cannot be read (the set then stands past its end).
enum class SQLSeek { kOnQueryRow, kOutOfQuery, kGone, kNotMade };
SQLSeek SQLResultSeekRow(RuntimeObject* set, const std::string& identity);
// Whether such a set stands on a row its query finds now: the row's live
// version, which the query's condition accepts (not one another writer
// replaced, deleted or took out of the query since the set reached it).
bool SQLResultOnQueryRow(RuntimeObject* set);
// Whether a rollback took away the row such a set stood on (one the
// rolled-back transaction inserted): a row that has its identity later is
// another row.
bool SQLResultRowTakenByRollback(RuntimeObject* set);
// The change stamp of the table such a set walks (vqdbFile::TableStamp):
// while it stands still, no row of the table went in, went, or changed. False
// for any other set, or one whose walk ended.
bool SQLResultTableStamp(RuntimeObject* set, uint64_t* stamp);
// Whether an edit of the set reaches an engine's edit slot: the set's own, or,
// for the interpreter's result, that of the table cursor its edit goes to. An
// engine without one neither answers an edit nor locks a row.
bool RecordSetEditReachesEngine(RuntimeObject* set);
// Whether one of the interpreter's results (of one table or a join, sorted or
// grouped) stands on a row: 1 or 0; -1 for any other set.
int32_t SQLResultRowCurrent(RuntimeObject* set);
// Hands the edits of one of the interpreter's results (a join, whose one
// table takes them), or of a set over a table cursor of the built-in engine
// (as UPDATE walks one), on with the kinds of the values written; false for
// any other set.
bool SQLResultUpdateRow(RuntimeObject* set, const dbTypedEdit* edits, size_t count);
// Registers both, SQLResultRowCurrent and SQLResultUpdateRow with the Database class.
void InstallSQLInterpreter();

// The statement text without the white space and ";" at its end.
std::string SQLStatementText(stringStorage* sql);
