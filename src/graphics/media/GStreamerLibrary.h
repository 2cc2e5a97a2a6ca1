// The GStreamer 0.10 binding shared by the movie and sound back-ends: the core
// library "libgstreamer" and the interfaces library "libgstinterfaces", opened
// by name; all 23 functions or nothing. Elements, buses and messages are GLib
// objects, whose properties and signals go through GLib itself.
#pragma once

#include <cstdint>
#include <string>

using GstElementRef = void*;
using GstBusRef = void*;

// What the runtime reads of a message: the 0.10 record's leading fields.
struct GstMessageHead {
  void* typeInstance;
  int32_t referenceCount;
  uint32_t flags;
  void* lock;
  void* condition;
  int32_t type;
  uint64_t timestamp;
  void* source;
  void* structure;
};

enum : int32_t { kGstStateNull = 1, kGstStateReady = 2, kGstStatePaused = 3, kGstStatePlaying = 4 };
enum : int32_t { kGstFormatTime = 3, kGstSeekFlushKeyUnit = 5, kGstSeekSet = 2, kGstSeekNone = 0 };
enum : int32_t { kGstMessageEndOfStream = 1, kGstMessageElement = 0x8000 };
enum : int32_t { kGstBusDrop = 0, kGstBusPass = 1 };
constexpr uint64_t kGstNoTimeout = ~uint64_t(0);
constexpr uint64_t kGstSecond = 1000000000ull;

using GstSyncHandler = int32_t (*)(GstBusRef bus, GstMessageHead* message, void* data);

struct GStreamerFunctions {
  void (*xOverlaySetXWindowId)(GstElementRef sink, unsigned long window);
  void (*xOverlayExpose)(GstElementRef sink);
  void (*init)(int* argc, char*** argv);
  GstElementRef (*elementFactoryMake)(const char* factory, const char* name);
  int32_t (*elementGetState)(GstElementRef element, int32_t* state, int32_t* pending, uint64_t timeout);
  int32_t (*elementSetState)(GstElementRef element, int32_t state);
  GstBusRef (*elementGetBus)(GstElementRef element);
  void (*elementSetBus)(GstElementRef element, GstBusRef bus);
  void (*busSetSyncHandler)(GstBusRef bus, GstSyncHandler handler, void* data);
  void* busSyncSignalHandler;
  void (*busAddSignalWatch)(GstBusRef bus);
  void (*busRemoveSignalWatch)(GstBusRef bus);
  void* busPoll;
  void* busDisableSyncMessageEmission;
  void (*busEnableSyncMessageEmission)(GstBusRef bus);
  int32_t (*elementQueryDuration)(GstElementRef element, int32_t* format, int64_t* duration);
  int32_t (*elementQueryPosition)(GstElementRef element, int32_t* format, int64_t* position);
  int32_t (*elementSeek)(GstElementRef element, double rate, int32_t format, int32_t flags, int32_t startType,
                         int64_t start, int32_t stopType, int64_t stop);
  void* objectRef;
  void (*objectUnref)(void* object);
  void (*miniObjectUnref)(void* object);
  int32_t (*structureHasName)(void* structure, const char* name);
  void* busAddWatch;
};

// True when both libraries were found with all their functions; the first call
// decides (and prints "Cannot find libgstreamer" or "Incompatible version of
// libgstreamer" on standard output when they were not).
bool LoadGStreamer();
const GStreamerFunctions& GStreamer();

// The "alsasink" named "audio-sink" and the "ximagesink" named "video-sink"; nil
// when the factory makes none.
GstElementRef MakeAudioSink();
GstElementRef MakeVideoSink();

// A state read with a bound: the state, or 0 when it could not be read.
int32_t GStreamerState(GstElementRef element, uint64_t timeout);
// The bound of the waits for a state change.
constexpr uint64_t kGstStateWait = kGstSecond;

// The "file:" URI of a path, its bytes escaped; empty when the path is not absolute.
std::string FileURIOfPath(const char* path);
