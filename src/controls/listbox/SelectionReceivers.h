// The receivers a listbox tells of its selection's changes: added with the
// room for them had first, and told each in turn, locked across its call,
// whatever the receivers do to the list meanwhile.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <vector>

namespace listreceivers {

// The receiver goes last, locked; false, with nothing changed and the
// receiver not locked, when the room for it cannot be had.
template <typename T, typename Lock>
bool Add(std::vector<T*>& list, T* receiver, Lock lock) {
  if (list.size() == list.capacity()) {
    try {
      list.reserve(std::max<size_t>(4, 2 * list.size()));
    } catch (const std::exception&) {
      return false;
    }
  }
  lock(receiver);
  list.push_back(receiver);
  return true;
}

// Each receiver of the list told, over a copy of it: those added or removed
// meanwhile change nothing of the walk under way. Without the room for the
// copy, over the list itself, by place: a receiver that goes from the list
// while told leaves its place to the next one, which is told next; one added
// meanwhile is told too.
template <typename T, typename Lock, typename Unlock, typename Tell>
void TellEach(const std::vector<T*>& list, Lock lock, Unlock unlock, Tell tell) {
  std::vector<T*> copy;
  try {
    copy = list;
  } catch (const std::exception&) {
    for (size_t i = 0; i < list.size();) {
      T* receiver = list[i];
      lock(receiver);
      tell(receiver);
      if (i < list.size() && list[i] == receiver) i++;
      unlock(receiver);
    }
    return;
  }
  for (T* receiver : copy) lock(receiver);
  for (T* receiver : copy) tell(receiver);
  for (T* receiver : copy) unlock(receiver);
}

}  // namespace listreceivers
