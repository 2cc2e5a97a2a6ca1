// The ScrollableCursor class: copies a whole RecordSet into a record list on
// disk, so that any row can be fetched by number (two seeks, no scan) as a
// DatabaseRecord. The data binding classes use it as a list data provider.
#include <string>
#include <vector>

#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"
#include "database/classes/DatabaseRecord.h"
#include "database/classes/ScrollableCursor.h"
#include "runtime/binding/BindingInterfaces.h"
#include "runtime/loop/BackgroundTask.h"
#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/BuiltinTypes.h"

namespace {

// The key part of a row: the update key's name by number in the cursor's list,
// and its condition, written once per row and named by -k afterwards.
bool WriteKeys(ScrollableCursorObject* c, RuntimeObject* source, DataFile* file) {
  std::vector<std::string> conditions;
  for (int32_t i = 1; i <= c->columnCount; ++i) {
    const char *name = nullptr, *condition = nullptr;
    int32_t nameLength = 0, conditionLength = 0;
    if (!GetColumnUpdateKey(source, i, &name, &nameLength, &condition, &conditionLength) || !name) {
      if (!file->WriteVarInt(0)) return false;
      continue;
    }
    std::string key(name, size_t(nameLength)), text(condition ? condition : "", size_t(condition ? conditionLength : 0));
    size_t at = 0;
    while (at < c->keyNames->size() && (*c->keyNames)[at] != key) ++at;
    if (at == c->keyNames->size()) c->keyNames->push_back(key);
    if (!file->WriteVarInt(int32_t(at + 1))) return false;
    size_t k = 0;
    while (k < conditions.size() && conditions[k] != text) ++k;
    if (k < conditions.size()) {
      if (!file->WriteVarInt(-int32_t(k + 1))) return false;
    } else {
      conditions.push_back(text);
      if (!file->WriteVarInt(int32_t(text.size())) || (!text.empty() && !file->Write(text.data(), int32_t(text.size()))))
        return false;
    }
  }
  return true;
}

bool WriteRow(ScrollableCursorObject* c, RuntimeObject* source) {
  DataFile* file = AppendRecord(c->list);
  if (!file) return false;
  for (int32_t i = 1; i <= c->columnCount; ++i) {
    RuntimeObject* field = cursorGetFieldByIndex(source, i);
    string value = field ? string::Adopt(cursorFieldStringValueGetter(field, 0)) : string();
    if (field) RuntimeUnlockObject(field);
    if (!file->WriteVarInt(value.Length())) return false;
    if (!file->WriteVarInt(int32_t(value.IsEmpty() ? kEncodingASCII : value.Encoding()))) return false;
    if (value.Length() > 0 && !file->Write(value.CString(), value.Length())) return false;
  }
  return WriteKeys(c, source, file);
}

}  // namespace

extern "C" {

void scrollableCursorConstructor(RuntimeObject* self, RuntimeObject* source) noexcept {
  ScrollableCursorObject* c = AsScrollableCursor(self);
  if (!c->keyNames) c->keyNames = new std::vector<std::string>;
  if (!source) return;
  c->columnCount = cursorFieldCount(source, 0);
  c->list = NewTempRecordList();
  if (!c->list) return;
  for (; !cursorEOFGetter(source, 0); cursorMoveNext(source)) {
    // A row that cannot be written is not counted, and nothing after it is kept.
    if (!WriteRow(c, source)) {
      if (c->list->count > 0) --c->list->count;
      break;
    }
    RuntimeBackgroundTask();
  }
  c->list->data->Flush();
}

void scrollableCursorDestructor(RuntimeObject* self) noexcept {
  ScrollableCursorObject* c = AsScrollableCursor(self);
  FreeTempRecordList(c->list);
  c->list = nullptr;
  delete c->keyNames;
  c->keyNames = nullptr;
}

int32_t scrollableCursorGetCount(RuntimeObject* self) noexcept {
  return self ? RecordCount(AsScrollableCursor(self)->list) : 0;
}

RuntimeObject* scrollableCursorGetRow(RuntimeObject* self, int32_t v) noexcept {
  ScrollableCursorObject* c = self ? AsScrollableCursor(self) : nullptr;
  DataFile* file = c ? SeekRecord(c->list, v - 1) : nullptr;
  if (!file) return nullptr;
  RuntimeObject* record = ObjectDefinition::NewInstance(GetDatabaseRecordDefinition());
  if (!record) return nullptr;
  for (int32_t i = 0; i < c->columnCount; ++i) {
    int32_t length = 0, encoding = int32_t(kEncodingASCII), got = 0;
    if (!file->ReadVarInt(&length) || length < 0) break;
    std::string bytes(size_t(length), '\0');
    if (!file->ReadVarInt(&encoding)) break;
    if (length > 0 && (!file->Read(&bytes[0], length, &got) || got != length)) break;
    stringStorage* value = stringStorage::FromBytes(bytes.data(), uint32_t(length), uint32_t(encoding));
    AppendDatabaseRecordColumn(record, value);
    stringStorage::RemoveReference(value);
  }
  return record;
}

}  // extern "C"

ObjectDefinition* GetScrollableCursorDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  // The rows that name a class have it written after them, from its getter,
  // the getters called in the order of the rows.
  static ParameterRecord cursor[] = {{"cursor", nullptr, 0, 0, 0, 0}};
  static ParameterRecord index[] = {{"v", integer, 0, 0, 0, 0}};
  static MethodDescriptor methods[] = {
      VQ_CONSOLE_METHOD("Constructor", nullptr, cursor, 1, VQ_FUNCTION_REF(scrollableCursorConstructor)),
      VQ_CONSOLE_METHOD("GetCount", integer, nullptr, 0, VQ_FUNCTION_REF(scrollableCursorGetCount)),
      VQ_CONSOLE_METHOD("GetRow", nullptr, index, 1, VQ_FUNCTION_REF(scrollableCursorGetRow)),
  };
  cursor[0].parameterType = GetRecordSetDefinition();
  SetResultType(methods, "GetRow", GetTupleInterfaceDefinition());
  static ObjectDefinition* (*const interfaces[])() = {GetListDataProviderDefinition};
  static const ClassDescription description = {
      {int32_t(sizeof(ScrollableCursorObject)), {}, VQ_FUNCTION_REF(scrollableCursorDestructor), nullptr, 0, methods,
       CountOf(methods)},
      "ScrollableCursor", nullptr, kDescriptorConsole, false, nullptr, 0, nullptr, 0, nullptr, 0, interfaces,
      CountOf(interfaces)};
  return DefineBuiltinClass(definition, description);
}
