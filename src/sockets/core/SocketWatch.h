// A device descriptor (a socket's or a serial port's) registered with the GLib
// main context (through one epoll set that the context watches), so that a loop waiting inside GTK wakes as soon as the device
// can make progress instead of at the polling task's next run. Waking runs the
// socket pass, or the function the watch was made with; events still come only
// from the devices' polls, in their order.
#pragma once

#include <cstdint>

// Called when the watched descriptor is ready, with the readiness GLib saw
// (GIOCondition bits: hang-ups and errors included).
typedef void (*WatchReadyFunction)(void* context, uint32_t readiness);

class SocketWatch {
 public:
  // Without a function, readiness runs the socket pass.
  explicit SocketWatch(WatchReadyFunction ready = nullptr, void* context = nullptr);
  ~SocketWatch();
  SocketWatch(const SocketWatch&) = delete;
  SocketWatch& operator=(const SocketWatch&) = delete;

  // Watches the descriptor for the given readiness; a descriptor of -1 or no
  // wanted readiness watches nothing (not even hang-ups, which would wake the
  // loop again and again for a socket that reads nothing now).
  void Set(int32_t descriptor, bool read, bool write);
  // What readiness of the descriptor runs (GIOCondition bits).
  void Ready(uint32_t readiness);
  // The readiness the descriptor is watched for (epoll bits); 0 when none.
  uint32_t Condition() const { return mCondition; }
  // The descriptor registered in the set; -1 when none.
  int32_t Descriptor() const { return mDescriptor; }
  // While the watch's function turns the loop, its descriptor wakes nothing
  // (the loop would otherwise find it ready at every turn, as the set is
  // level-triggered); Release watches it again for what it is watched for by
  // then. Set keeps the registration meanwhile.
  void Hold();
  void Release();

 private:
  // Leaves the set, unless the descriptor's number now belongs to another watch.
  void Forget();
  // The descriptor's number is registered for this watch.
  bool RegisteredHere() const;
  // Puts the descriptor into the kernel's set for mCondition.
  void Enter(int epoll);

  WatchReadyFunction mReady;
  void* mContext;
  int32_t mDescriptor = -1;
  uint32_t mCondition = 0;
  bool mHeld = false;
};

// How many times a watched descriptor woke the loop; for tests.
uint32_t SocketWatchWakeCount();

// True when the set exists and reports no watched descriptor ready for what
// it is watched for (nor hung up or in error): one system call, whatever the
// number of watches. False when anything is ready or the set cannot tell (a
// watch is held).
bool NoWatchedDescriptorReady();
// Counts the changes made to the set (descriptors added, changed or removed):
// an answer of NoWatchedDescriptorReady speaks for the watches only while the
// count has not moved since.
uint32_t WatchSetChangeCount();

// Keeps the loop from waiting while a listed socket holds an event it can
// deliver now (a SendComplete raised by the send of the last poll, a refill):
// no descriptor would wake the loop for it, and it would wait for the polling
// task. Made once; the socket layer's start-up calls it.
void WatchPendingSocketEvents();
