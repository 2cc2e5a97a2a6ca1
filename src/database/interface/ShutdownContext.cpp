// The shutdown context of open record sets and databases, and the connection
// dialogs that this platform does not have.
#include "database/interface/ShutdownContext.h"

#include <string>

#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/strings/StringStorage.h"

namespace {

dbShutdownContext* gContexts = nullptr;  // newest first
dbShutdownContext* gCurrent = nullptr;
RuntimeObject* gClosing = nullptr;

using RecordList = dbShutdownContext::RecordList;

// Closes the newest object until none is left. A close unlinks its own node;
// should it not, the node is unlinked here, so the walk always ends.
void CloseEach(RecordList& list, void (*close)(RuntimeObject*) noexcept) {
  while (RecordList::Node* newest = list.Newest()) {
    RuntimeObject* object = newest->object;
    close(object);
    if (list.Newest() == newest) list.Remove(object);
  }
}

// A database closed at quit: an engine whose close fails (its commit does not get
// through) leaves its error on the object, and nobody is left to read it there.
void CloseAtQuit(RuntimeObject* database) noexcept {
  DatabaseObject* d = AsDatabase(database);
  d->errorCode = 0;
  databaseClose(database);
  if (d->errorCode == 0) return;
  std::string message = "The database could not be saved when the application quit: ";
  if (d->errorMessage) message.append(stringStorage::CString(d->errorMessage), size_t(stringStorage::Length(d->errorMessage)));
  message += " (error " + std::to_string(d->errorCode) + ")";
  DisplayRuntimeErrorAlert(131, kErrorFailedAssertion, "dbShutdownContext", __LINE__, "database close", message.c_str());
}

}  // namespace

RuntimeObject* DatabaseBeingClosed() { return gClosing; }

RuntimeObject* SetDatabaseBeingClosed(RuntimeObject* database) {
  RuntimeObject* previous = gClosing;
  gClosing = database;
  return previous;
}

dbShutdownContext::dbShutdownContext() : runShutdownTask("dbShutdownContext"), mNextContext(gContexts) {
  gContexts = this;
}

dbShutdownContext::~dbShutdownContext() {
  CloseAll();
  if (gCurrent == this) gCurrent = nullptr;
  for (dbShutdownContext** link = &gContexts; *link; link = &(*link)->mNextContext) {
    if (*link != this) continue;
    *link = mNextContext;
    break;
  }
}

RecordList::~RecordList() {
  while (mNewest) Remove(mNewest->object);
}

void RecordList::Add(RuntimeObject* object) {
  Node*& newestOfObject = mNewestOf[object];
  Node* node = new Node{mNewest, nullptr, newestOfObject, object, nullptr, nullptr, nullptr};
  if (mNewest) mNewest->newer = node;
  mNewest = node;
  newestOfObject = node;
}

bool RecordList::Remove(RuntimeObject* object) {
  auto at = mNewestOf.find(object);
  if (at == mNewestOf.end()) return false;
  Node* node = at->second;
  if (node->olderOfSame)
    at->second = node->olderOfSame;
  else
    mNewestOf.erase(at);
  Unlink(node);
  return true;
}

bool RecordList::SetGroup(RuntimeObject* object, RuntimeObject* group) {
  auto at = mNewestOf.find(object);
  if (at == mNewestOf.end()) return false;
  for (Node* node = at->second; node; node = node->olderOfSame) {
    if (node->group == group) continue;
    LeaveGroup(node);
    if (!group) continue;
    Node*& newest = mNewestInGroup[group];
    node->group = group;
    node->olderInGroup = newest;
    if (newest) newest->newerInGroup = node;
    newest = node;
  }
  return true;
}

RecordList::Node* RecordList::NewestIn(RuntimeObject* group) const {
  auto at = mNewestInGroup.find(group);
  return at == mNewestInGroup.end() ? nullptr : at->second;
}

void RecordList::LeaveGroup(Node* node) {
  if (!node->group) return;
  if (node->olderInGroup) node->olderInGroup->newerInGroup = node->newerInGroup;
  if (node->newerInGroup) {
    node->newerInGroup->olderInGroup = node->olderInGroup;
  } else if (node->olderInGroup) {
    mNewestInGroup[node->group] = node->olderInGroup;
  } else {
    mNewestInGroup.erase(node->group);
  }
  node->group = nullptr;
  node->olderInGroup = node->newerInGroup = nullptr;
}

void RecordList::Unlink(Node* node) {
  LeaveGroup(node);
  if (node->newer)
    node->newer->older = node->older;
  else
    mNewest = node->older;
  if (node->older) node->older->newer = node->newer;
  delete node;
}

void dbShutdownContext::AddCursor(RuntimeObject* set) { mCursors.Add(set); }
void dbShutdownContext::AddDatabase(RuntimeObject* database) { mDatabases.Add(database); }

void dbShutdownContext::CloseAll() {
  CloseEach(mCursors, cursorClose);
  CloseEach(mDatabases, CloseAtQuit);
}

dbShutdownContext* GetDBShutdownContext() {
  if (!gCurrent) gCurrent = new dbShutdownContext;
  return gCurrent;
}

void RemoveCursorFromShutdown(RuntimeObject* set) {
  for (dbShutdownContext* c = gContexts; c; c = c->mNextContext)
    if (c->mCursors.Remove(set)) return;
}

void RemoveDatabaseFromShutdown(RuntimeObject* database) {
  for (dbShutdownContext* c = gContexts; c; c = c->mNextContext)
    if (c->mDatabases.Remove(database)) return;
}

void NoteCursorDatabase(RuntimeObject* set) {
  if (!set) return;
  for (dbShutdownContext* c = gContexts; c; c = c->mNextContext)
    if (c->mCursors.SetGroup(set, AsRecordSet(set)->database)) return;
}

void CloseCursorsOfDatabase(RuntimeObject* database) {
  if (!database) return;
  for (dbShutdownContext* c = gContexts; c; c = c->mNextContext) {
    // A close may unlink other nodes too (a set's last reference to another), so
    // the database's newest set is asked for again after each close. The set is
    // held across its close, whose engine may release it.
    while (RecordList::Node* node = c->mCursors.NewestIn(database)) {
      RuntimeObject* set = node->object;
      RuntimeLockObject(set);
      cursorClose(set);
      while (c->mCursors.Remove(set)) {
      }
      RuntimeUnlockObject(set);
    }
  }
}

extern "C" {
void* VORNDBConnectionDialogCreate() noexcept { return nullptr; }
void VORNDBConnectionDialogAddField() noexcept {}
RuntimeObject* VORNDBConnectionDialogShow() noexcept { return nullptr; }
void VORNDBConnectionDialogDelete() noexcept {}
}
