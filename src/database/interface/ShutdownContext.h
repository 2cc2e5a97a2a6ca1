// The shutdown context: every open RecordSet and Database, so that the end of
// the application closes each engine cursor and then each engine database, and
// so that closing a Database closes the sets that came from it. Nodes hold no
// references.
#pragma once

#include "runtime/app/ShutdownTasks.h"
#include "runtime/objects/RuntimeObject.h"

class dbShutdownContext : public runShutdownTask {
 public:
  dbShutdownContext();
  ~dbShutdownContext() override;
  void AddCursor(RuntimeObject* set);
  void AddDatabase(RuntimeObject* database);
  // Closes every recorded set, then every recorded database; each close unlinks its own node.
  // A database whose close fails shows the runtime error alert with the reason.
  void CloseAll();

  struct Node {
    Node* next;
    RuntimeObject* object;
  };
  Node* mCursors = nullptr;    // newest first
  Node* mDatabases = nullptr;  // newest first
  dbShutdownContext* mNextContext = nullptr;
};

// The current context, made (and registered as a shutdown task) on first use.
dbShutdownContext* GetDBShutdownContext();
// Unlink the first node that holds the object, in the first context that has one.
void RemoveCursorFromShutdown(RuntimeObject* set);
void RemoveDatabaseFromShutdown(RuntimeObject* database);
// Closes, in every context, each recorded set that came from the database.
void CloseCursorsOfDatabase(RuntimeObject* database);

// The Database whose engine handle is being closed, nil otherwise: an engine
// whose close fails (a commit that does not get through) records its error
// there (VORNDatabaseSetError). The setter returns the one it replaces.
RuntimeObject* DatabaseBeingClosed();
RuntimeObject* SetDatabaseBeingClosed(RuntimeObject* database);
