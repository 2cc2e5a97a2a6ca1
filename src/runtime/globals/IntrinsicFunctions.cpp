// Registration of the built-in global functions and access to their records.
#include "runtime/globals/IntrinsicFunctions.h"

#include "runtime/objects/IntrinsicClassRegistry.h"
#include "runtime/support/SimpleVector.h"

namespace {

// The list is created on first use, so it works whatever the order of static initialization, and
// it is never freed.
SimpleVector<FunctionRecord*>& Functions() {
  static auto* functions = new SimpleVector<FunctionRecord*>(0);
  return *functions;
}

}  // namespace

void RegisterIntrinsicFunction(FunctionRecord* record) {
  if (!record) return;
  // Only the pointer is stored, so the record must outlive the table.
  Functions().Append(record);
  RegisterEntryName(&record->function);
  RegisterEntryName(&record->setter);
}

void RegisterIntrinsicFunctions(FunctionRecord* records, int32_t count) {
  for (int32_t i = 0; i < count; ++i) RegisterIntrinsicFunction(&records[i]);
}

void InitIntrinsicFunctions() {
  static bool registered = false;
  if (registered) return;
  // Set before the table is built, so a nested call returns at once instead of registering
  // everything twice.
  registered = true;
  RegisterIntrinsicFunctions(BuildIntrinsicFunctionTable(), kIntrinsicFunctionCount);
}

int32_t CountIntrinsicFunctions() {
  InitIntrinsicFunctions();
  return int32_t(Functions().size());
}

FunctionRecord* GetIntrinsicFunction(int32_t index) {
  InitIntrinsicFunctions();
  // Negative indexes are refused before the cast, which would turn them into large unsigned
  // values.
  if (index < 0 || uint32_t(index) >= Functions().size()) return nullptr;
  return Functions().mItems[index];
}
