// The receivers a listbox (or a part bound to it) tells of its changes: added
// with the room for them had first, and told each in turn, locked across its
// call, whatever the receivers do to the list meanwhile.
#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <vector>

#include "controls/listbox/rows/Room.h"

namespace listreceivers {

// The receiver goes last, locked; false, with nothing changed and the
// receiver not locked, when the room for it cannot be had.
template <typename T, typename Lock>
bool Add(std::vector<T*>& list, T* receiver, Lock lock) {
  if (list.size() == list.capacity() && !listroom::Reserve(list, std::max<size_t>(4, 2 * list.size()))) return false;
  lock(receiver);
  list.push_back(receiver);
  return true;
}

// Each receiver of the list (anything with size() and [] giving pointers)
// told, over a copy of it: those added or removed meanwhile change nothing of
// the walk under way. Without the room for the copy, over the list itself, by
// place: a receiver that goes from the list while told leaves its place to
// the next one, which is told next; one added meanwhile is told too. The walk
// tells at most as many as the list held at its longest: receivers that put
// themselves back at the end each time they are told end it there instead of
// taking turns forever.
template <typename List, typename Lock, typename Unlock, typename Tell>
void TellEach(const List& list, Lock lock, Unlock unlock, Tell tell) {
  using Receiver = std::decay_t<decltype(list[0])>;
  std::vector<Receiver> copy;
  if (!listroom::Reserve(copy, size_t(list.size()))) {
    size_t longest = size_t(list.size());
    for (size_t i = 0, told = 0; i < size_t(list.size()) && told < longest; told++) {
      Receiver receiver = list[i];
      lock(receiver);
      tell(receiver);
      longest = std::max(longest, size_t(list.size()));
      if (i < size_t(list.size()) && list[i] == receiver) i++;
      unlock(receiver);
    }
    return;
  }
  for (size_t i = 0; i < size_t(list.size()); i++) copy.push_back(list[i]);
  for (Receiver receiver : copy) lock(receiver);
  for (Receiver receiver : copy) tell(receiver);
  for (Receiver receiver : copy) unlock(receiver);
}

}  // namespace listreceivers
