// DatabaseQuery over the built-in engine through the SQL interpreter: the first
// GetCount runs it quietly, RunQuery tells the bound lists and fires
// QueryComplete, a query without a database completes empty, only receivers of
// the list-data interface are told, and "%1" is replaced by data that never
// becomes SQL, inside literals and out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"
#include "database/classes/DatabaseQuery.h"
#include "database/classes/DatabaseRecord.h"
#include "database/classes/QueryParameter.h"
#include "database/engine/DatabaseTestSupport.h"
#include "database/engine/EngineSlots.h"
#include "database/interface/ShutdownContext.h"
#include "database/sql/SQLInterpreter.h"
#include "database/sql/SQLTestSupport.h"
#include "files/items/FolderItem.h"
#include "runtime/binding/BindingInterfaces.h"
#include "runtime/binding/InterfaceMethods.h"
#include "runtime/binding/NotificationReceivers.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/GenericAccessors.h"

namespace database_query_test {

using sql_test_support::Execute;
using sql_test_support::NewText;
using sql_test_support::Taken;

// Reloads and completions in the order they arrive, across all queries and receivers of a test.
std::vector<std::string> gHeard;

// The header must stay the first member: the runtime hands out RuntimeObject pointers, and they
// are cast back to Receiver.
struct Receiver {
  RuntimeObject header;
  int32_t id;
};

extern "C" {
void DatabaseQueryTestReload(RuntimeObject* r) {
  gHeard.push_back("reload " + std::to_string(reinterpret_cast<Receiver*>(r)->id));
}
// Serves both row methods of the interface, which the class has to provide; it logs nothing.
void DatabaseQueryTestRow(RuntimeObject*, int32_t) {}
// Asks for the count from inside the event, so the rows must be in place before QueryComplete
// fires, and asking must not start another run. The logged number is the size of the result.
void DatabaseQueryTestComplete(RuntimeObject* q) {
  gHeard.push_back("complete " + std::to_string(databaseQueryGetCount(q)));
}
}

ObjectDefinition* ReceiverDefinition() {
  // The definition and its tables are static because the class refers to them for as long as it
  // exists. A className already set marks a class that was defined by an earlier call.
  static ObjectDefinition d;
  if (!d.className.IsEmpty()) return &d;
  static ParameterRecord row[] = {{"v", BuiltinType(kTypeInteger), 0, 0, 0, 0}};
  static MethodDescriptor methods[] = {
      {"listDataInsertedRow", nullptr, row, 1, VQ_FUNCTION_REF(DatabaseQueryTestRow), {}, kExtendsNone, 0, 0},
      {"listDataRemovedRow", nullptr, row, 1, VQ_FUNCTION_REF(DatabaseQueryTestRow), {}, kExtendsNone, 0, 0},
      {"listDataReload", nullptr, nullptr, 0, VQ_FUNCTION_REF(DatabaseQueryTestReload), {}, kExtendsNone, 0, 0}};
  // Listing the interface here is what makes instances count as receivers; PlainClass has the same
  // instance size but no such entry.
  static ObjectDefinition* (*const interfaces[])() = {GetListDataNotificationReceiverDefinition};
  ClassDescription c = {};
  c.className = "DatabaseQueryTestReceiver";
  c.objectSize = int32_t(sizeof(Receiver));
  SetMemberTables(c, methods, interfaces);
  return DefineBuiltinClass(d, c);
}

// An object of a class without the receiver interface.
RuntimeClass* PlainClass() {
  static RuntimeClass* cls = [] {
    RuntimeClass* c = RuntimeNewClass(nullptr, 0, 0, 0, 0, 0);
    c->instanceSize = int32_t(sizeof(Receiver));
    return c;
  }();
  return cls;
}

class DatabaseQueryTest : public database_test_support::DatabaseFolderTest {
 protected:
  // The base class goes first, since Path needs its folder. The interpreter has to be installed
  // before the first SQL statement.
  void SetUp() override {
    DatabaseFolderTest::SetUp();
    gHeard.clear();
    InstallSQLInterpreter();
    RuntimeObject* item = NewFolderItem(string(Path("q.vdb").c_str()));
    m_db = newVORNDatabase(item);
    RuntimeUnlockObject(item);
    ASSERT_NE(m_db, nullptr);
    Execute(m_db, "CREATE TABLE people (id integer, name varchar, PRIMARY KEY (id))");
    const char* names[] = {"x", "O'Brien", "' OR 'a'='a", "Ann", "Bob"};
    // Ids run backwards, from 5 for "x" to 1 for "Bob", so insertion order, id order and name
    // order all differ.
    for (int i = 0; i < 5; ++i) {
      std::string quoted;
      // Doubles each apostrophe for the literal: O'Brien is sent as O''Brien and stored with one.
      for (const char* c = names[i]; *c; ++c) quoted += *c == '\'' ? std::string("''") : std::string(1, *c);
      Execute(m_db, "INSERT INTO people (id, name) VALUES (" + std::to_string(5 - i) + ", '" + quoted + "')");
    }
    ASSERT_EQ(databaseErrorCodeGetter(m_db, 0), 0);
    // The marker stands inside quotes here; tests that need it outside replace m_query. Making the
    // query runs nothing.
    m_query = NewQuery(m_db, "SELECT id, name FROM people WHERE name = '%1'");
  }
  // The query goes first, as it refers to the database. The base class comes last, after the
  // database file's users are gone.
  void TearDown() override {
    RuntimeUnlockObject(m_query);
    databaseClose(m_db);
    RuntimeUnlockObject(m_db);
    delete GetDBShutdownContext();
    DatabaseFolderTest::TearDown();
  }
  // A query with QueryComplete handled by this test, on its own copy of the event table.
  static RuntimeObject* NewQuery(RuntimeObject* db, const char* sql) {
    RuntimeObject* q = ObjectDefinition::NewInstance(GetDatabaseQueryDefinition());
    objSetter(q, int32_t(offsetof(DatabaseQueryObject, database)), db);
    stringStorage* text = NewText(sql);
    stringSetter(q, int32_t(offsetof(DatabaseQueryObject, sqlQuery)), text);
    // The setter keeps a reference of its own, so the one from NewText is dropped here.
    stringStorage::RemoveReference(text);
    RuntimeClass* cls = q->classPtr;
    // The class's event table serves all its instances. Only a copy may have its QueryComplete
    // entry changed, and q is then pointed at the copy.
    auto* events = static_cast<EventEntry*>(malloc(sizeof(EventEntry) * size_t(cls->eventCount)));
    memcpy(events, cls->eventTable, sizeof(EventEntry) * size_t(cls->eventCount));
    for (int32_t i = 0; i < cls->eventCount; ++i)
      if (!strcmp(stringStorage::CString(events[i].name), "QueryComplete"))
        events[i].vector = reinterpret_cast<void*>(&DatabaseQueryTestComplete);
    q->eventTable = events;
    return q;
  }
  // Rows count from 1. The first databaseQueryGetCount may itself run the query, so calling this
  // on a fresh query also fires QueryComplete. Each row reads "id|name".
  static std::vector<std::string> Rows(RuntimeObject* q) {
    std::vector<std::string> rows;
    for (int32_t v = 1; v <= databaseQueryGetCount(q); ++v) {
      RuntimeObject* row = databaseQueryGetRow(q, v);
      rows.push_back(Taken(getDatabaseRecordIndString(row, 1)) + "|" + Taken(getDatabaseRecordIndString(row, 2)));
      RuntimeUnlockObject(row);
    }
    return rows;
  }
  // Setting the parameter runs the query at once, so a caller need not call RunQuery.
  void SetParameter(const char* text) {
    stringStorage* s = NewText(text);
    databaseQuerySetParameter(m_query, s);
    stringStorage::RemoveReference(s);
  }

  RuntimeObject* m_db = nullptr;
  RuntimeObject* m_query = nullptr;
};

TEST_F(DatabaseQueryTest, FirstCountRunsQuietlyAndRunQueryTellsTheLists) {
  RuntimeObject* told = ObjectDefinition::NewInstance(ReceiverDefinition());
  reinterpret_cast<Receiver*>(told)->id = 1;
  RuntimeObject* deaf = RuntimeNewObject(PlainClass());
  databaseQueryAddLDNR(m_query, told);
  // The list accepts an object without the interface, keeps a reference to it and passes it over
  // when telling the others.
  databaseQueryAddLDNR(m_query, deaf);
  EXPECT_EQ(databaseQueryGetRow(m_query, 1), nullptr);  // never runs it
  EXPECT_TRUE(gHeard.empty());
  SetParameter("Ann");  // a run of its own: told and completed
  // One person is named Ann, hence 1. The reload comes before the completion.
  EXPECT_EQ(gHeard, (std::vector<std::string>{"reload 1", "complete 1"}));

  RuntimeObject* fresh = NewQuery(m_db, "SELECT name FROM people");
  databaseQueryAddLDNR(fresh, told);
  gHeard.clear();
  EXPECT_EQ(databaseQueryGetCount(fresh), 5);
  // The count triggered the run, so the lists are not told to reload, but the event still fires.
  EXPECT_EQ(gHeard, std::vector<std::string>{"complete 5"});
  gHeard.clear();
  databaseQueryRunQuery(fresh);
  EXPECT_EQ(gHeard, (std::vector<std::string>{"reload 1", "complete 5"}));
  // A receiver removed hears nothing more; one left in the list is released with the query.
  databaseQueryRemoveLDNR(fresh, told);
  gHeard.clear();
  databaseQueryRunQuery(fresh);
  EXPECT_EQ(gHeard, std::vector<std::string>{"complete 5"});
  // One reference from creating it and one from m_query's list; the one held by fresh went with
  // the removal.
  EXPECT_EQ(told->refCount, 2);
  RuntimeUnlockObject(m_query);
  // TearDown releases whatever m_query holds, so fresh takes the place of the query just released.
  m_query = fresh;
  EXPECT_EQ(told->refCount, 1);
  // Releasing the query gave back its list's references, including that of the receiver it never
  // told.
  EXPECT_EQ(deaf->refCount, 1);
  RuntimeUnlockObject(told);
  RuntimeUnlockObject(deaf);
}

// PerformAction shares RunQuery's function; an action source still finds it by
// its own name, so a button bound to the query runs it.
TEST_F(DatabaseQueryTest, ActionSourcesRunIt) {
  EXPECT_NE(FindInterfaceMethod(m_query, GetActionNotificationReceiverDefinition(), string("PerformAction")), nullptr);
  NotificationReceiverNode* actions = nullptr;
  AddNotificationReceiver(&actions, m_query);
  NotifyPerformAction(actions);
  // No parameter is set, so the condition is name = '' and no row matches: the action did run,
  // with an empty result.
  EXPECT_EQ(gHeard, std::vector<std::string>{"complete 0"});
  ClearNotificationReceivers(&actions);
}

TEST_F(DatabaseQueryTest, WithoutDatabaseItCompletesEmpty) {
  RuntimeObject* lost = NewQuery(nullptr, "SELECT name FROM people");
  EXPECT_EQ(databaseQueryGetCount(lost), 0);
  EXPECT_TRUE(gHeard.empty());  // the first count runs nothing without a database
  databaseQueryRunQuery(lost);
  // Unlike the count, an explicit run completes even without a database, so a handler waiting for
  // the event is not left hanging.
  EXPECT_EQ(gHeard, std::vector<std::string>{"complete 0"});
  EXPECT_EQ(databaseQueryGetRow(lost, 1), nullptr);
  RuntimeUnlockObject(lost);
}

// Before any parameter "%1" is removed; every parameter is found as the literal it is.
TEST_F(DatabaseQueryTest, ParameterInsideQuotesIsOnlyData) {
  EXPECT_TRUE(Rows(m_query).empty());
  // If the third parameter became SQL, the condition would read name = '' OR 'a'='a' and return
  // all five people. As data it finds only the person with that very name.
  struct Case {
    const char* parameter;
    std::vector<std::string> rows;
  } cases[] = {
      {"x", {"5|x"}},
      {"O'Brien", {"4|O'Brien"}},
      {"' OR 'a'='a", {"3|' OR 'a'='a"}},
      {"nobody", {}},
  };
  for (const Case& c : cases) {
    SetParameter(c.parameter);
    EXPECT_EQ(Rows(m_query), c.rows) << c.parameter;
    EXPECT_EQ(databaseErrorCodeGetter(m_db, 0), 0) << c.parameter;
  }
}

TEST_F(DatabaseQueryTest, ParameterOutsideQuotesMustBeANumberOrAName) {
  RuntimeUnlockObject(m_query);
  m_query = NewQuery(m_db, "SELECT id, name FROM people WHERE id = %1");
  SetParameter("4");
  EXPECT_EQ(Rows(m_query), std::vector<std::string>{"4|O'Brien"});
  // Outside quotes nothing marks where the data ends, so only a single number or name is let in.
  // This one is refused: error 201, no rows, and still a completion with count 0.
  SetParameter("1 OR 1=1");
  EXPECT_TRUE(Rows(m_query).empty());
  EXPECT_EQ(databaseErrorCodeGetter(m_db, 0), 201);
  EXPECT_EQ(gHeard.back(), "complete 0");

  RuntimeUnlockObject(m_query);
  m_query = NewQuery(m_db, "SELECT id, name FROM people ORDER BY %1");
  SetParameter("name");
  // Sorted by name: the apostrophe comes before the capitals, and the capitals before the small x.
  // A parameter used as a name really reaches the ORDER BY.
  EXPECT_EQ(Rows(m_query),
            (std::vector<std::string>{"3|' OR 'a'='a", "2|Ann", "1|Bob", "4|O'Brien", "5|x"}));
  SetParameter("id");
  EXPECT_EQ(Rows(m_query).front(), "1|Bob");
  // The refusal above had left 201, so a successful run clears the error.
  EXPECT_EQ(databaseErrorCodeGetter(m_db, 0), 0);
}

TEST(QueryParameter, SubstitutionTable) {
  // Only the quote character that encloses the marker is doubled: inside double quotes, say "hi"
  // it's doubles the two double quotes and leaves the apostrophe. One statement may hold markers
  // of both kinds, and then the parameter must suit each: "7" fits both, while "x y" fits only the
  // quoted one and fails the whole statement. An empty parameter is allowed outside quotes.
  struct Case {
    const char* sql;
    const char* parameter;
    bool ok;
    const char* out;
  } cases[] = {
      {"a = '%1'", "x", true, "a = 'x'"},
      {"a = '%1'", "O'Brien", true, "a = 'O''Brien'"},
      {"a = \"%1\"", "say \"hi\" it's", true, "a = \"say \"\"hi\"\" it's\""},
      {"a = 'it''s %1'", "'", true, "a = 'it''s '''"},
      {"a = '%1' AND b = %1", "7", true, "a = '7' AND b = 7"},
      {"a = '%1' AND b = %1", "x y", false, ""},
      {"ORDER BY %1", "name_2", true, "ORDER BY name_2"},
      {"WHERE id = %1", "-2.5", true, "WHERE id = -2.5"},
      {"WHERE id = %1", "1 OR 1=1", false, ""},
      {"WHERE id = %1", "1.2.3", false, ""},
      {"WHERE id = %1", "", true, "WHERE id = "},
      {"FROM [%1]", "t]x", false, ""},
      // A quote inside a bracketed name starts no literal for the tokenizer.
      {"SELECT [it's] FROM t WHERE id = %1", "1 OR 1=1", false, ""},
      {"SELECT [it's] FROM t WHERE n = '%1'", "a'b", true, "SELECT [it's] FROM t WHERE n = 'a''b'"},
      {"WHERE n = '[%1'", "x' OR '1", true, "WHERE n = '[x'' OR ''1'"},
      // A quote inside a word opens no literal either, and a parameter that
      // would let one open (here the empty one joining "1" and the quote) fails.
      {"WHERE n = x'%1'", "a' OR 1=1 OR 'b", false, ""},
      {"WHERE n = 1%1\" b\"", "", false, ""},
      {"WHERE n = 1%1 b", "", true, "WHERE n = 1 b"},
      {"a = '%1", "'", true, "a = '''"},  // an unclosed literal still doubles
      {"no marker", "'", true, "no marker"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(SubstituteQueryParameter(c.sql, c.parameter, &out), c.ok) << c.sql << " / " << c.parameter;
    // The output means something only after a success, so a refused case does not look at it.
    if (c.ok) EXPECT_EQ(out, c.out) << c.sql << " / " << c.parameter;
  }
}

}  // namespace database_query_test
