// The shutdown context of open record sets and databases, and the connection
// dialogs that this platform does not have.
#include "database/interface/ShutdownContext.h"

#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"

namespace {

dbShutdownContext* gContexts = nullptr;  // newest first
dbShutdownContext* gCurrent = nullptr;

using Node = dbShutdownContext::Node;

bool Unlink(Node** list, RuntimeObject* object) {
  for (Node** link = list; *link; link = &(*link)->next) {
    if ((*link)->object != object) continue;
    Node* node = *link;
    *link = node->next;
    delete node;
    return true;
  }
  return false;
}

// Closes the head of the list until it is empty. A close unlinks its own node;
// should it not, the node is unlinked here, so the walk always ends.
void CloseEach(Node** list, void (*close)(RuntimeObject*) noexcept) {
  while (Node* head = *list) {
    close(head->object);
    if (*list == head) Unlink(list, head->object);
  }
}

}  // namespace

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

void dbShutdownContext::AddCursor(RuntimeObject* set) { mCursors = new Node{mCursors, set}; }
void dbShutdownContext::AddDatabase(RuntimeObject* database) { mDatabases = new Node{mDatabases, database}; }

void dbShutdownContext::CloseAll() {
  CloseEach(&mCursors, cursorClose);
  CloseEach(&mDatabases, databaseClose);
}

dbShutdownContext* GetDBShutdownContext() {
  if (!gCurrent) gCurrent = new dbShutdownContext;
  return gCurrent;
}

void RemoveCursorFromShutdown(RuntimeObject* set) {
  for (dbShutdownContext* c = gContexts; c; c = c->mNextContext)
    if (Unlink(&c->mCursors, set)) return;
}

void RemoveDatabaseFromShutdown(RuntimeObject* database) {
  for (dbShutdownContext* c = gContexts; c; c = c->mNextContext)
    if (Unlink(&c->mDatabases, database)) return;
}

void CloseCursorsOfDatabase(RuntimeObject* database) {
  if (!database) return;
  for (dbShutdownContext* c = gContexts; c; c = c->mNextContext) {
    // A close may unlink other nodes too (a set's last reference to another), so
    // the walk starts again from the head after each close.
    bool closed = true;
    while (closed) {
      closed = false;
      for (Node* node = c->mCursors; node; node = node->next) {
        if (AsRecordSet(node->object)->database != database) continue;
        RuntimeObject* set = node->object;
        cursorClose(set);
        Unlink(&c->mCursors, set);
        closed = true;
        break;
      }
    }
  }
}

extern "C" {
void* VORNDBConnectionDialogCreate() noexcept { return nullptr; }
void VORNDBConnectionDialogAddField() noexcept {}
RuntimeObject* VORNDBConnectionDialogShow() noexcept { return nullptr; }
void VORNDBConnectionDialogDelete() noexcept {}
}
