// The windows that exist: the chain of every window (newest first), which the
// main loop's turn walks, and the window order (front first), which placement,
// the front-window queries and ForEachWindow use.
#pragma once

#include <cstdint>

class Window;

// The chain.
void LinkWindow(Window* window);    // at the head
void UnlinkWindow(Window* window);
bool IsWindowInChain(const Window* window);
int32_t GetWindowChainCount();
// Newest first; nil past the end.
Window* GetWindowChainEntry(int32_t index);

// Window order changes: 0 inserts at the front; 1 moves to the front; 2 one
// place toward the front; 3 one place toward the back; 4 to the back; 5 removes.
// Codes 1 to 5 ignore a window that is not in the order.
enum WindowOrderChange : int32_t {
  kOrderInsertFront = 0,
  kOrderToFront = 1,
  kOrderForward = 2,
  kOrderBackward = 3,
  kOrderToBack = 4,
  kOrderRemove = 5,
};
void UpdateWindowOrder(Window* window, int32_t code);
Window* GetFrontWindow();
int32_t GetWindowListCount();
Window* GetWindowListEntry(int32_t index);  // nil out of range

// Calls the function for each window of a snapshot of the order, front first,
// skipping those that left the chain meanwhile; false at the first false answer.
bool ForEachWindow(bool (*function)(Window* window, void* argument), void* argument);
