// The table of the language's 262 built-in global functions: each described the
// way a method is (name, parameters, return type, entry name), for the plug-in
// interface's lookups by declaration, and registered under its entry name.
#pragma once

#include <cstdint>

#include "runtime/objects/ObjectDefinition.h"

// Builds and registers the table on the first call; later calls do nothing.
void InitIntrinsicFunctions();
void RegisterIntrinsicFunctions(FunctionRecord* records, int32_t count);
// Appends the record to the table and enters its code under its entry name.
void RegisterIntrinsicFunction(FunctionRecord* record);
int32_t CountIntrinsicFunctions();
// Nil for an index outside 0 to CountIntrinsicFunctions() - 1.
FunctionRecord* GetIntrinsicFunction(int32_t index);

constexpr int32_t kIntrinsicFunctionCount = 262;

// The records in table order, built once (IntrinsicFunctionTable.cpp). Codes are
// those the table of named entry points binds to the entry names.
FunctionRecord* BuildIntrinsicFunctionTable();
