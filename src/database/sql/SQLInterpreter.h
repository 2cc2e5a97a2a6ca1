// The runtime's SQL interpreter for engines without SQL of their own: SELECT
// through the engine's table cursors, the other statements through its slots.
#pragma once

#include "runtime/objects/RuntimeObject.h"
#include <string>

#include "runtime/strings/StringStorage.h"

RuntimeObject* InterpretSQLSelect(RuntimeObject* database, stringStorage* sql);
void InterpretSQLStatement(RuntimeObject* database, stringStorage* sql);
// Whether the set is the interpreter's result of one table: read forwards its
// rows are the table's own, which edits and deletes reach, but after a
// backward move it serves copies of them, which take neither.
bool SQLResultStepsBackOverCopies(RuntimeObject* set);
// Whether an edit of the set reaches an engine's edit slot: the set's own, or,
// for the interpreter's result, that of the table cursor its edit goes to. An
// engine without one neither answers an edit nor locks a row.
bool RecordSetEditReachesEngine(RuntimeObject* set);
// Registers both with the Database class.
void InstallSQLInterpreter();

// The statement text without the white space and ";" at its end.
std::string SQLStatementText(stringStorage* sql);
