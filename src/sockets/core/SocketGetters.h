// The property getters every socket class has over its native socket, the
// descriptor and a Boolean state, whatever class the native socket is.
#pragma once

#include <cstdint>
#include <functional>

// The native socket's descriptor; -1 without a native socket.
template <typename Native>
int32_t NativeHandle(Native* native) {
  return native ? native->Handle() : -1;
}

// A Boolean state of the native socket (a flag member or a test method), widened
// to 32 bits for compiled code; 0 without a native socket.
template <typename Native, typename State>
int32_t NativeState(Native* native, State state) {
  return native && std::invoke(state, *native) ? 1 : 0;
}
