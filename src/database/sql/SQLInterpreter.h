// The runtime's SQL interpreter for engines without SQL of their own: SELECT
// through the engine's table cursors, the other statements through its slots.
#pragma once

#include "runtime/objects/RuntimeObject.h"
#include <string>

#include "runtime/strings/StringStorage.h"

RuntimeObject* InterpretSQLSelect(RuntimeObject* database, stringStorage* sql);
void InterpretSQLStatement(RuntimeObject* database, stringStorage* sql);
// Registers both with the Database class.
void InstallSQLInterpreter();

// The statement text without the white space and ";" at its end.
std::string SQLStatementText(stringStorage* sql);
