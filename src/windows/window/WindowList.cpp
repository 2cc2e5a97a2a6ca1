// The window chain and the window order, two small vectors of the open windows.
#include "windows/window/WindowList.h"

#include <algorithm>
#include <vector>

namespace {

// Keeps two independent lists of window pointers. LinkWindow and UnlinkWindow touch just the
// chain, and UpdateWindowOrder touches just the order, so a window can be in one and not in the
// other. The queries by index read one list each, while ForEachWindow combines them by walking the
// order and checking each entry against the chain. Neither list owns its windows.
std::vector<Window*>& Chain() {  // oldest first: the head of the chain is the back
  static std::vector<Window*> chain;
  return chain;
}

std::vector<Window*>& Order() {  // front first
  static std::vector<Window*> order;
  return order;
}

}  // namespace

void LinkWindow(Window* window) {
  if (window) Chain().push_back(window);
}

void UnlinkWindow(Window* window) {
  std::vector<Window*>& chain = Chain();
  auto it = std::find(chain.begin(), chain.end(), window);
  if (it != chain.end()) chain.erase(it);
}

bool IsWindowInChain(const Window* window) {
  const std::vector<Window*>& chain = Chain();
  return window && std::find(chain.begin(), chain.end(), window) != chain.end();
}

int32_t GetWindowChainCount() { return int32_t(Chain().size()); }

Window* GetWindowChainEntry(int32_t index) {
  const std::vector<Window*>& chain = Chain();
  if (index < 0 || size_t(index) >= chain.size()) return nullptr;
  // The newest window is stored last, so with three windows index 0 reads element 2.
  return chain[chain.size() - 1 - size_t(index)];
}

void UpdateWindowOrder(Window* window, int32_t code) {
  if (!window) return;
  std::vector<Window*>& order = Order();
  auto it = std::find(order.begin(), order.end(), window);
  if (code == kOrderInsertFront) {
    if (it != order.end()) order.erase(it);
    // The erase above invalidated the iterator, so the insert asks for begin() afresh.
    order.insert(order.begin(), window);
    return;
  }
  if (it == order.end()) return;
  switch (code) {
    case kOrderToFront:
      // Moving C in A B C gives C A B; the others keep their relative order.
      std::rotate(order.begin(), it, it + 1);
      break;
    case kOrderForward:
      if (it != order.begin()) std::iter_swap(it, it - 1);
      break;
    case kOrderBackward:
      if (it + 1 != order.end()) std::iter_swap(it, it + 1);
      break;
    case kOrderToBack:
      std::rotate(it, it + 1, order.end());
      break;
    case kOrderRemove:
      order.erase(it);
      break;
    default:
      break;
  }
}

Window* GetFrontWindow() { return GetWindowListEntry(0); }

int32_t GetWindowListCount() { return int32_t(Order().size()); }

Window* GetWindowListEntry(int32_t index) {
  const std::vector<Window*>& order = Order();
  return index >= 0 && size_t(index) < order.size() ? order[size_t(index)] : nullptr;
}

bool ForEachWindow(bool (*function)(Window*, void*), void* argument) {
  if (!function) return true;
  // The function may reorder, add or remove windows, which would invalidate iterators into the
  // live vector. Windows added during the walk are not visited.
  const std::vector<Window*> snapshot = Order();
  for (Window* window : snapshot) {
    if (IsWindowInChain(window) && !function(window, argument)) return false;
  }
  return true;
}
