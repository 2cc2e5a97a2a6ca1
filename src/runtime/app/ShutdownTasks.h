// Shutdown tasks: work that must run when the application ends. A task does its
// work in its destructor; RunShutdownTasks deletes them newest first.
#pragma once

class runShutdownTask {
 public:
  explicit runShutdownTask(const char* name);
  virtual ~runShutdownTask();
  runShutdownTask(const runShutdownTask&) = delete;
  runShutdownTask& operator=(const runShutdownTask&) = delete;

 private:
  runShutdownTask* mNext;
  friend void RunShutdownTasks();
};

// Deletes the first task of the list until none is left (tasks created meanwhile run too).
void RunShutdownTasks();
