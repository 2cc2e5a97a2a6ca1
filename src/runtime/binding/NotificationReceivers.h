// Receiver lists: what every notifying object (a timer, a push button, a check
// box, a query...) keeps per kind of notification it sends, and the three
// notifications that walk them. A list is the pointer to its first node, nil
// when empty; new receivers go to the front, so a list is told newest first.
#pragma once

#include "runtime/objects/RuntimeObject.h"

struct NotificationReceiverNode {
  NotificationReceiverNode* next;
  RuntimeObject* receiver;  // the list holds one reference
};

// Puts the receiver at the front, taking a reference; a receiver added twice
// has two nodes. A nil receiver is not added.
void AddNotificationReceiver(NotificationReceiverNode** list, RuntimeObject* receiver);
// Unlinks the first node holding the receiver and releases that reference;
// nothing when the receiver is not in the list.
void RemoveNotificationReceiver(NotificationReceiverNode** list, RuntimeObject* receiver);
// Removes every node, releasing each reference; sources call it when destroyed.
void ClearNotificationReceivers(NotificationReceiverNode** list);

// Each receiver's method of the receiver interface, called with the receiver
// alone, newest first; a receiver without it is skipped and stays. The walk
// goes over a copy of the list that holds a reference to every receiver, so
// receivers that add or remove receivers (themselves included), or drop their
// last other reference, meanwhile neither skip a receiver nor free one under
// the walk: each receiver in the list when the walk began is told once per node.
void NotifyPerformAction(NotificationReceiverNode* list);
void NotifyDataChanged(NotificationReceiverNode* list);
void NotifyListDataReload(NotificationReceiverNode* list);
