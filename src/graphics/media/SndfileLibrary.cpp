// The libsndfile binding: the library opened once, the functions bound by name.
#include "graphics/media/SndfileLibrary.h"

#include "graphics/media/MediaLibraries.h"

namespace {

// Fills a table of libsndfile functions on the first LoadSndfile and again after a loader change,
// and otherwise answers from the stored result. Callers reach the functions through Sndfile() once
// LoadSndfile has returned true.
struct Binding {
  uint32_t generation = 0;
  bool available = false;
  SndfileFunctions functions = {};
};

Binding gBinding;

template <typename F>
void** Slot(F* field) {
  return reinterpret_cast<void**>(field);
}

}  // namespace

bool LoadSndfile() {
  // A fresh Binding holds generation 0 and the counter starts at 1, so the first call goes on to
  // bind.
  if (gBinding.generation == MediaLibraryGeneration()) return gBinding.available;
  gBinding = Binding{};
  gBinding.generation = MediaLibraryGeneration();
  SndfileFunctions* f = &gBinding.functions;
  const MediaFunctionSlot slots[] = {
      {"sf_open_fd", Slot(&f->openFd)},       {"sf_close", Slot(&f->close)},
      {"sf_command", Slot(&f->command)},      {"sf_seek", Slot(&f->seek)},
      {"sf_read_float", Slot(&f->readFloat)}, {"sf_read_short", Slot(&f->readShort)},
  };
  gBinding.available = BindMediaFunctions(OpenMediaLibrary("libsndfile"), slots, 6);
  return gBinding.available;
}

const SndfileFunctions& Sndfile() { return gBinding.functions; }
