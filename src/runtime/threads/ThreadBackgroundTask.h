// The background task that gives the language threads time while the main
// thread turns the main loop: present while other threads exist, it keeps the
// loop from blocking and yields to the scheduler once per turn.
#pragma once

void StartThreadBackgroundTask();
void StopThreadBackgroundTask();
bool IsThreadBackgroundTaskPresent();
// The task's run operation: a yield, unless yielding is suspended.
void RunThreadBackgroundTask();
