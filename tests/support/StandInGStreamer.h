// The script of the stand-in GStreamer library (tests/support/gstreamer),
// reached by name in the library the process loaded.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <string>

namespace standin_gst {

template <typename F>
F Function(const char* name) {
  static void* library = dlopen("libgstreamer.so", RTLD_LAZY | RTLD_NOLOAD);
  if (!library) library = dlopen("libgstreamer.so", RTLD_LAZY);
  return reinterpret_cast<F>(dlsym(library, name));
}

inline std::string Log() { return Function<const char* (*)()>("vq_standin_gst_log")(); }
inline void ClearLog() { Function<void (*)()>("vq_standin_gst_clear_log")(); }
inline void SetTimes(int64_t duration, int64_t position) {
  Function<void (*)(int64_t, int64_t)>("vq_standin_gst_set_times")(duration, position);
}
inline void Stall(bool on) { Function<void (*)(int)>("vq_standin_gst_stall")(on ? 1 : 0); }
// What the state queries of a stalled change waited in all (the time-out each
// asked for, "forever" standing as three seconds), in nanoseconds.
inline uint64_t WaitedNanoseconds() { return Function<uint64_t (*)()>("vq_standin_gst_waited_ns")(); }
inline int LiveElements() { return Function<int (*)()>("vq_standin_gst_live_elements")(); }
inline void* LastPipeline() { return Function<void* (*)()>("vq_standin_gst_last_pipeline")(); }
inline int State(void* element) { return Function<int (*)(void*)>("vq_standin_gst_state")(element); }
inline void EndOfStream(void* pipeline) { Function<void (*)(void*)>("vq_standin_gst_end_of_stream")(pipeline); }

// How often the line occurs in the log.
inline int Count(const std::string& log, const std::string& line) {
  int n = 0;
  for (size_t at = 0; (at = log.find(line + "\n", at)) != std::string::npos; at += line.size()) ++n;
  return n;
}

}  // namespace standin_gst
