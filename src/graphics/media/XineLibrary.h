// The xine-lib binding shared by the movie and sound back-ends: "libxine"
// opened by name, 25 functions or nothing. The handles are opaque; the records
// below are the ones the runtime fills or reads.
#pragma once

#include <cstdint>

using XineEngine = void*;
using XineAudioPort = void*;
using XineVideoPort = void*;
using XineStream = void*;
using XineEventQueue = void*;

// What the runtime reads of an event: its type, after the stream, the data and
// the data's length.
struct XineEvent {
  void* stream;
  void* data;
  int32_t dataLength;
  int32_t type;
};
using XineEventListener = void (*)(void* data, const XineEvent* event);

// The X11 visual handed to the video driver.
struct XineX11Visual {
  void* display;
  int screen;
  unsigned long drawable;
  void* userData;
  void (*destSize)(void* userData, int videoWidth, int videoHeight, double videoPixelAspect, int* destWidth,
                   int* destHeight, double* destPixelAspect);
  void (*frameOutput)(void* userData, int videoWidth, int videoHeight, double videoPixelAspect, int* destX, int* destY,
                      int* destWidth, int* destHeight, double* destPixelAspect, int* windowX, int* windowY);
  void (*lockDisplay)(void* userData);
  void (*unlockDisplay)(void* userData);
};

enum : int32_t { kXineVisualX11 = 1, kXineParamAmplification = 9, kXineEventFinished = 1, kXineStatusStop = 1 };

struct XineFunctions {
  void (*close)(XineStream stream);
  void (*dispose)(XineStream stream);
  void (*configLoad)(XineEngine engine, const char* file);
  void (*eventCreateListenerThread)(XineEventQueue queue, XineEventListener listener, void* data);
  XineEventQueue (*eventNewQueue)(XineStream stream);
  void (*eventDisposeQueue)(XineEventQueue queue);
  void (*init)(XineEngine engine);
  XineEngine (*create)();
  int (*open)(XineStream stream, const char* mrl);
  int (*play)(XineStream stream, int startPosition, int startTime);
  void (*stop)(XineStream stream);
  XineAudioPort (*openAudioDriver)(XineEngine engine, const char* id, void* data);
  XineVideoPort (*openVideoDriver)(XineEngine engine, const char* id, int visualType, void* visual);
  XineStream (*streamNew)(XineEngine engine, XineAudioPort audio, XineVideoPort video);
  void (*exit)(XineEngine engine);
  void (*closeAudioDriver)(XineEngine engine, XineAudioPort port);
  void (*closeVideoDriver)(XineEngine engine, XineVideoPort port);
  int (*getError)(XineStream stream);
  int (*getStatus)(XineStream stream);
  void* eventGet;
  void* eventWait;
  void* eventFree;
  void* getPosLength;
  int (*getParam)(XineStream stream, int parameter);
  void (*setParam)(XineStream stream, int parameter, int value);
};

// True when the library was found with all its functions; the first call decides
// (after making GLib and GDK ready for threads).
bool LoadXine();
const XineFunctions& Xine();

// A new engine with the user's configuration ($HOME/.xine/config; none without
// HOME), initialised; nil when the library makes none.
XineEngine NewXineEngine();
