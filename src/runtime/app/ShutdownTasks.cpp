// The list of shutdown tasks, newest first.
#include "runtime/app/ShutdownTasks.h"

namespace {
runShutdownTask* gShutdownList = nullptr;
}

runShutdownTask::runShutdownTask(const char*) : mNext(gShutdownList) { gShutdownList = this; }

// The search is needed because a derived destructor may have put newer tasks ahead of this one;
// unlinking here also lets RunShutdownTasks reach its end.
runShutdownTask::~runShutdownTask() {
  for (runShutdownTask** link = &gShutdownList; *link; link = &(*link)->mNext) {
    if (*link == this) {
      *link = mNext;
      break;
    }
  }
}

void RunShutdownTasks() {
  while (gShutdownList) delete gShutdownList;
}
