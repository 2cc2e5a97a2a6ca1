// The xine binding: the library opened once, the functions bound by name.
#include "graphics/media/XineLibrary.h"

#include <gdk/gdk.h>

#include <cstdio>
#include <cstdlib>

#include "graphics/media/MediaLibraries.h"

namespace {

struct Binding {
  uint32_t generation = 0;
  bool available = false;
  XineFunctions functions = {};
};

Binding gBinding;

template <typename F>
void** Slot(F* field) {
  return reinterpret_cast<void**>(field);
}

bool Bind(void* library, XineFunctions* f) {
  const MediaFunctionSlot slots[] = {
      {"xine_close", Slot(&f->close)},
      {"xine_dispose", Slot(&f->dispose)},
      {"xine_config_load", Slot(&f->configLoad)},
      {"xine_event_create_listener_thread", Slot(&f->eventCreateListenerThread)},
      {"xine_event_new_queue", Slot(&f->eventNewQueue)},
      {"xine_event_dispose_queue", Slot(&f->eventDisposeQueue)},
      {"xine_init", Slot(&f->init)},
      {"xine_new", Slot(&f->create)},
      {"xine_open", Slot(&f->open)},
      {"xine_play", Slot(&f->play)},
      {"xine_stop", Slot(&f->stop)},
      {"xine_open_audio_driver", Slot(&f->openAudioDriver)},
      {"xine_open_video_driver", Slot(&f->openVideoDriver)},
      {"xine_stream_new", Slot(&f->streamNew)},
      {"xine_exit", Slot(&f->exit)},
      {"xine_close_audio_driver", Slot(&f->closeAudioDriver)},
      {"xine_close_video_driver", Slot(&f->closeVideoDriver)},
      {"xine_get_error", Slot(&f->getError)},
      {"xine_get_status", Slot(&f->getStatus)},
      {"xine_event_get", Slot(&f->eventGet)},
      {"xine_event_wait", Slot(&f->eventWait)},
      {"xine_event_free", Slot(&f->eventFree)},
      {"xine_get_pos_length", Slot(&f->getPosLength)},
      {"xine_get_param", Slot(&f->getParam)},
      {"xine_set_param", Slot(&f->setParam)},
  };
  return BindMediaFunctions(library, slots, int(sizeof slots / sizeof slots[0]));
}

void Decide() {
  gBinding = Binding{};
  gBinding.generation = MediaLibraryGeneration();
  // GDK's lock is left uninitialised: xine's threads draw on the player's own
  // display connection and never call into GDK, and with the lock in place every
  // event dispatch holds it, so a nested loop run from an event handler (a modal
  // window, a message box, DoEvents) would wait on it for ever.
  void* library = OpenMediaLibrary("libxine");
  gBinding.available = library && Bind(library, &gBinding.functions);
}

}  // namespace

bool LoadXine() {
  if (gBinding.generation != MediaLibraryGeneration()) Decide();
  return gBinding.available;
}

const XineFunctions& Xine() { return gBinding.functions; }

XineEngine NewXineEngine() {
  const XineFunctions& x = Xine();
  XineEngine engine = x.create();
  if (!engine) return nullptr;
  if (const char* home = getenv("HOME")) {
    char file[2048];
    snprintf(file, sizeof file, "%s%s", home, "/.xine/config");
    x.configLoad(engine, file);
  }
  x.init(engine);
  return engine;
}
