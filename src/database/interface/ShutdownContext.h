// The shutdown context: every open RecordSet and Database, so that the end of
// the application closes each engine cursor and then each engine database, and
// so that closing a Database closes the sets that came from it. Nodes hold no
// references.
#pragma once

#include <unordered_map>

#include "database/interface/WorkCounts.h"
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

  // Recorded objects, newest first. Each object's newest node is found at once,
  // so removing costs the same whichever node goes: sets closed in the order they
  // were opened as much as the other way round. An object may be filed under a
  // group (a set under its Database), whose nodes are then found without
  // walking those of other groups.
  class RecordList {
   public:
    // The links count their reads (db_work::listEntries), for the tests of its cost.
    struct Node;
    using Link = db_work::Counted<Node>;
    struct Node {
      Link older;
      Link newer;
      Link olderOfSame;  // the next older node holding the same object
      RuntimeObject* object;
      RuntimeObject* group;  // nil for none
      Link olderInGroup;
      Link newerInGroup;
    };
    RecordList() = default;
    RecordList(const RecordList&) = delete;
    RecordList& operator=(const RecordList&) = delete;
    ~RecordList();
    void Add(RuntimeObject* object);
    // Unlinks the newest node that holds the object; false when none does.
    bool Remove(RuntimeObject* object);
    Node* Newest() const { return mNewest; }
    // Files every node of the object under the group (nil: none); false when
    // no node holds the object.
    bool SetGroup(RuntimeObject* object, RuntimeObject* group);
    // The node filed last under the group, nil when none is.
    Node* NewestIn(RuntimeObject* group) const;

   private:
    void Unlink(Node* node);
    void LeaveGroup(Node* node);
    Link mNewest;
    std::unordered_map<RuntimeObject*, Node*> mNewestOf;
    std::unordered_map<RuntimeObject*, Node*> mNewestInGroup;
  };
  RecordList mCursors;
  RecordList mDatabases;
  dbShutdownContext* mNextContext = nullptr;
};

// The current context, made (and registered as a shutdown task) on first use.
dbShutdownContext* GetDBShutdownContext();
// Unlink the first node that holds the object, in the first context that has one.
void RemoveCursorFromShutdown(RuntimeObject* set);
void RemoveDatabaseFromShutdown(RuntimeObject* database);
// Files a recorded set under the Database it now holds, for CloseCursorsOfDatabase.
void NoteCursorDatabase(RuntimeObject* set);
// Closes, in every context, each recorded set that came from the database, at a
// cost that does not grow with the sets of other databases.
void CloseCursorsOfDatabase(RuntimeObject* database);

// The Database whose engine handle is being closed, nil otherwise: an engine
// whose close fails (a commit that does not get through) records its error
// there (VORNDatabaseSetError). The setter returns the one it replaces.
RuntimeObject* DatabaseBeingClosed();
RuntimeObject* SetDatabaseBeingClosed(RuntimeObject* database);
