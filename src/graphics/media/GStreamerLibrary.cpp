// The GStreamer binding: both libraries opened once, the functions bound by name.
#include "graphics/media/GStreamerLibrary.h"

#include <glib.h>

#include <cstdio>

#include "graphics/media/MediaLibraries.h"

namespace {

// Resolves the GStreamer functions at run time into one table that callers reach through
// GStreamer(). LoadGStreamer compares the table's generation with the loader's and rebuilds it
// through Decide only when they differ, so failure is remembered as well as success. The sink
// makers and GStreamerState call through the table unchecked, so LoadGStreamer must have returned
// true first; FileURIOfPath needs only GLib.
struct Binding {
  uint32_t generation = 0;
  bool available = false;
  GStreamerFunctions functions = {};
};

Binding gBinding;

template <typename F>
void** Slot(F* field) {
  return reinterpret_cast<void**>(field);
}

bool Bind(void* interfaces, void* core, GStreamerFunctions* f) {
  const MediaFunctionSlot interfaceSlots[] = {
      {"gst_x_overlay_set_xwindow_id", Slot(&f->xOverlaySetXWindowId)},
      {"gst_x_overlay_expose", Slot(&f->xOverlayExpose)},
  };
  const MediaFunctionSlot coreSlots[] = {
      {"gst_init", Slot(&f->init)},
      {"gst_element_factory_make", Slot(&f->elementFactoryMake)},
      {"gst_element_get_state", Slot(&f->elementGetState)},
      {"gst_element_set_state", Slot(&f->elementSetState)},
      {"gst_element_get_bus", Slot(&f->elementGetBus)},
      {"gst_element_set_bus", Slot(&f->elementSetBus)},
      {"gst_bus_set_sync_handler", Slot(&f->busSetSyncHandler)},
      {"gst_bus_sync_signal_handler", Slot(&f->busSyncSignalHandler)},
      {"gst_bus_add_signal_watch", Slot(&f->busAddSignalWatch)},
      {"gst_bus_remove_signal_watch", Slot(&f->busRemoveSignalWatch)},
      {"gst_bus_poll", Slot(&f->busPoll)},
      {"gst_bus_disable_sync_message_emission", Slot(&f->busDisableSyncMessageEmission)},
      {"gst_bus_enable_sync_message_emission", Slot(&f->busEnableSyncMessageEmission)},
      {"gst_element_query_duration", Slot(&f->elementQueryDuration)},
      {"gst_element_query_position", Slot(&f->elementQueryPosition)},
      {"gst_element_seek", Slot(&f->elementSeek)},
      {"gst_object_ref", Slot(&f->objectRef)},
      {"gst_object_unref", Slot(&f->objectUnref)},
      {"gst_mini_object_unref", Slot(&f->miniObjectUnref)},
      {"gst_structure_has_name", Slot(&f->structureHasName)},
      {"gst_bus_add_watch", Slot(&f->busAddWatch)},
  };
  bool all = BindMediaFunctions(interfaces, interfaceSlots, 2);
  // The core call stands left of && so that its slots are filled even when an interfaces function
  // was missing.
  return BindMediaFunctions(core, coreSlots, int(sizeof coreSlots / sizeof coreSlots[0])) && all;
}

void Decide() {
  gBinding = Binding{};
  // Stored before the libraries are opened, so a failed attempt counts as decided too: it is not
  // repeated, nor its message printed again, until the generation changes.
  gBinding.generation = MediaLibraryGeneration();
  void* core = OpenMediaLibrary("libgstreamer");
  void* interfaces = OpenMediaLibrary("libgstinterfaces");
  // With just one library missing, Bind still runs with a null handle and fails, so the second
  // message is the one printed.
  if (!core && !interfaces) {
    printf("Cannot find libgstreamer\n");
    fflush(stdout);
    return;
  }
  gBinding.available = Bind(interfaces, core, &gBinding.functions);
  if (!gBinding.available) {
    printf("Incompatible version of libgstreamer\n");
    fflush(stdout);
  }
}

}  // namespace

bool LoadGStreamer() {
  if (gBinding.generation != MediaLibraryGeneration()) Decide();
  return gBinding.available;
}

const GStreamerFunctions& GStreamer() { return gBinding.functions; }

GstElementRef MakeAudioSink() { return GStreamer().elementFactoryMake("alsasink", "audio-sink"); }
GstElementRef MakeVideoSink() { return GStreamer().elementFactoryMake("ximagesink", "video-sink"); }

int32_t GStreamerState(GstElementRef element, uint64_t timeout) {
  int32_t state = 0, pending = 0;
  // The call's result is ignored; state keeps its 0, below kGstStateNull (1), when nothing is
  // written to it.
  GStreamer().elementGetState(element, &state, &pending, timeout);
  return state;
}

std::string FileURIOfPath(const char* path) {
  if (!path || path[0] != '/') return std::string();
  gchar* uri = g_filename_to_uri(path, nullptr, nullptr);
  std::string result = uri ? uri : "";
  g_free(uri);
  return result;
}
