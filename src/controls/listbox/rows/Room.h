// Room had before a change, so that a change that cannot have it is refused
// whole instead of left half made.
#pragma once

#include <cstddef>
#include <exception>

namespace listroom {

// The container holds at least count; false, with it as it was, when that
// room cannot be had.
template <typename Container>
bool Reserve(Container& container, size_t count) noexcept {
  try {
    container.reserve(count);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

}  // namespace listroom
