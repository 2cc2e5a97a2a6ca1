// The background task that gives the language threads time while the main
// thread turns the main loop: present while other threads exist, it yields to
// the scheduler once per turn and lets the loop wait only until another thread
// can run.
#pragma once

void StartThreadBackgroundTask();
void StopThreadBackgroundTask();
bool IsThreadBackgroundTaskPresent();
// The task's run operation: a yield, unless yielding is suspended.
void RunThreadBackgroundTask();
