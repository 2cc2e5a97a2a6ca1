// The ScrollableCursor object: a RecordSet copied into a record list.
#pragma once

#include <string>
#include <vector>

#include "database/sql/TempRecordList.h"
#include "runtime/objects/ObjectDefinition.h"

struct ScrollableCursorObject {
  RuntimeObject header;
  TempRecordList* list;  // nil when the files could not be opened
  int32_t columnCount;
  std::vector<std::string>* keyNames;  // update key names in order of first appearance
};

inline ScrollableCursorObject* AsScrollableCursor(RuntimeObject* o) {
  return reinterpret_cast<ScrollableCursorObject*>(o);
}

ObjectDefinition* GetScrollableCursorDefinition();

extern "C" {
void scrollableCursorConstructor(RuntimeObject* self, RuntimeObject* source) noexcept;
void scrollableCursorDestructor(RuntimeObject* self) noexcept;
int32_t scrollableCursorGetCount(RuntimeObject* self) noexcept;
RuntimeObject* scrollableCursorGetRow(RuntimeObject* self, int32_t v) noexcept;
}
