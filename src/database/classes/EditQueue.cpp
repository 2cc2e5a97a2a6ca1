// Update: a RecordSet's queued edits go to the engine's updateRow, or, for an
// engine without one, become update items from the columns' update keys, which
// the engine's updateFields takes or which become UPDATE statements, one per
// table and condition.
#include <cstring>
#include <string>
#include <vector>

#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"
#include "runtime/text/SearchReplace.h"

namespace {

// The runtime's own error for a name that an UPDATE text cannot hold.
constexpr int32_t kUnwritableNameError = 201;

struct Group {
  std::string table;
  std::string condition;
  string set;  // the SET text
};

string Text(const std::string& bytes) { return string(bytes.data(), uint32_t(bytes.size()), kEncodingASCII); }

// "[" name "]" cannot hold a "]": such a name is refused rather than cut short.
bool Writable(const std::string& name) { return name.find(']') == std::string::npos; }

bool SameTable(const std::string& a, const std::string& b) { return Text(a).Compare(Text(b)) == 0; }

void FreeItems(dbUpdateItem* item) {
  while (item) {
    dbUpdateItem* next = item->next;
    delete[] item->name;
    delete[] item->condition;
    delete item;
    item = next;
  }
}

const char* Copy(const char* bytes, int32_t length) {
  char* copy = new char[length > 0 ? length : 1];
  if (length > 0 && bytes) memcpy(copy, bytes, size_t(length));
  return copy;
}

}  // namespace

void UpdateDatabaseFields(RuntimeObject* database, dbUpdateItem* items) {
  if (!database) return;
  DatabaseObject* d = AsDatabase(database);
  if (d->engine && d->engine->updateFields) {
    d->engine->updateFields(d->handle, items);
    return;
  }
  if (!d->handle) return;
  std::vector<Group> groups;  // in order of creation; sent newest first
  for (dbUpdateItem* item = items; item; item = item->next) {
    std::string name(item->name ? item->name : "", size_t(item->name && item->nameLength > 0 ? item->nameLength : 0));
    std::string condition(item->condition ? item->condition : "",
                          size_t(item->condition && item->conditionLength > 0 ? item->conditionLength : 0));
    size_t bang = name.find('!');
    std::string table = name.substr(0, bang);
    std::string column = bang == std::string::npos ? std::string() : name.substr(bang + 1);
    if (!Writable(table) || !Writable(column)) {
      // Nothing of the update is sent: a part of it would change the row halfway.
      std::string message = "Cannot write the name \"" + (Writable(table) ? column : table) +
                            "\" in an UPDATE statement";
      VORNDatabaseSetError(database, kUnwritableNameError, message.c_str());
      return;
    }
    string assignment = Text("[" + column + "] = ");
    if (item->value) {
      assignment += "'";
      assignment += ReplaceAllCore(string(item->value), string("'"), string("''"));
      assignment += "'";
    } else {
      assignment += "NULL";
    }
    Group* group = nullptr;
    for (Group& g : groups)
      if (SameTable(g.table, table) && g.condition == condition) group = &g;
    if (group) {
      group->set += ", ";
      group->set += assignment;
    } else {
      groups.push_back(Group{table, condition, assignment});
    }
  }
  for (auto g = groups.rbegin(); g != groups.rend(); ++g) {
    string sql = Text("UPDATE [" + g->table + "] SET ") + g->set + Text(" WHERE " + g->condition);
    databaseSQLExecute(database, sql.Storage());
  }
}

extern "C" void cursorUpdate(RuntimeObject* set) noexcept {
  if (!set) return;
  RecordSetObject* s = AsRecordSet(set);
  if (!s->editing) return;
  if (s->edits && s->handle && s->cursor) {
    if (s->cursor->updateRow) {
      // The interpreter's results take the kinds of the values written.
      const SQLInterpreter& interpreter = GetSQLInterpreter();
      const std::vector<dbTypedEdit> typed = TypedEdits(s);
      if (!interpreter.updateRow || !interpreter.updateRow(set, typed.data(), typed.size()))
        s->cursor->updateRow(s->handle, s->edits);
    } else if (s->database) {
      dbUpdateItem* items = nullptr;  // pushed at the head: from the oldest edit to the newest
      for (dbEditNode* node = s->edits; node; node = node->next) {
        const char* name = nullptr;
        const char* condition = nullptr;
        int32_t nameLength = 0;
        int32_t conditionLength = 0;
        if (!GetColumnUpdateKey(set, node->column + 1, &name, &nameLength, &condition, &conditionLength)) continue;
        items = new dbUpdateItem{items, Copy(name, nameLength), nameLength, Copy(condition, conditionLength),
                                 conditionLength, node->value};
      }
      if (items) {
        RuntimeObject* db = s->database;
        RuntimeLockObject(db);
        UpdateDatabaseFields(db, items);
        RuntimeUnlockObject(db);
        FreeItems(items);
      }
    }
  }
  s->editing = 0;
}
