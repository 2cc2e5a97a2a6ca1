/* A test-only stand-in for the GStreamer 0.10 core library, found only by the
   tests that put its folder on the library path: the functions the runtime
   binds, over a scripted pipeline. Elements and buses are GLib objects; a
   "playbin" has the properties "uri", "volume", "audio-sink" and
   "video-sink"; a bus has the detailed signal "message". States change at once
   unless the script stalls them. Every call is appended to a log that the
   tests read through the vq_standin_gst_ functions. */
#include <glib-object.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

/* The 0.10 message record's leading fields, as the runtime reads them. */
typedef struct {
  /* Only type is given a value in this file, but the fields before it fix its offset: 32 with
     8-byte pointers, 20 with 4-byte ones. Removing or reordering them would make a reader of the
     record look in the wrong place. */
  void* type_instance;
  int32_t refcount;
  uint32_t flags;
  void* lock;
  void* cond;
  int32_t type;
  uint64_t timestamp;
  void* src;
  void* structure;
} Message;

/* The parent must come first, since the code casts between GObject and Element. The sinks and the
   bus are references the element owns until element_finalize; only a "playbin" has a bus. */
typedef struct {
  GInitiallyUnowned parent;
  char* factory;
  char* uri;
  double volume;
  GObject* audio_sink;
  GObject* video_sink;
  GObject* bus;
  int state;
} Element;
typedef struct {
  GInitiallyUnownedClass parent;
} ElementClass;

typedef struct {
  GObject parent;
  /* Signal watches added minus those removed; the end of the stream is signalled only while this
     is above zero. */
  int watches;
} Bus;
typedef struct {
  GObjectClass parent;
} BusClass;

/* Elements start with a floating reference, which a pipeline takes over. */
G_DEFINE_TYPE(Element, standin_element, G_TYPE_INITIALLY_UNOWNED)
G_DEFINE_TYPE(Bus, standin_bus, G_TYPE_OBJECT)

enum { PROP_0, PROP_URI, PROP_VOLUME, PROP_AUDIO_SINK, PROP_VIDEO_SINK };
/* Set when the bus class is initialized, which happens on creation of the first bus. */
static guint message_signal;

static GString* call_log;
/* A negative time makes the matching query fail; 0 is a valid answer. */
static int64_t duration_ns = -1;
static int64_t position_ns = -1;
static int stalled;
/* What the stalled state queries waited in all, in nanoseconds. */
static uint64_t waited_ns;
static int live_elements;
/* Borrowed, not a reference: element_finalize clears it, so it does not keep the pipeline alive or
   outlast it. */
static Element* last_pipeline;

/* The attribute lets the compiler check the arguments against the format. */
static void Log(const char* format, ...) G_GNUC_PRINTF(1, 2);
static void Log(const char* format, ...) {
  if (!call_log) call_log = g_string_new("");
  va_list args;
  va_start(args, format);
  g_string_append_vprintf(call_log, format, args);
  va_end(args);
  g_string_append_c(call_log, '\n');
}

static void set_property(GObject* object, guint id, const GValue* value, GParamSpec* spec) {
  Element* e = (Element*)object;
  switch (id) {
    case PROP_URI:
      g_free(e->uri);
      e->uri = g_value_dup_string(value);
      Log("uri %s", e->uri);
      break;
    case PROP_VOLUME:
      e->volume = g_value_get_double(value);
      Log("volume %.4f", e->volume);
      break;
    case PROP_AUDIO_SINK:
    case PROP_VIDEO_SINK: {
      GObject** slot = id == PROP_AUDIO_SINK ? &e->audio_sink : &e->video_sink;
      if (*slot) g_object_unref(*slot);
      *slot = g_value_get_object(value);
      /* Sinking takes over the floating reference of a new element, or adds a reference to one
         that is already owned. Either way the slot holds exactly one, which the next assignment or
         element_finalize drops. Null empties the slot. The log line reads factory, so a sink must
         be an Element. */
      if (*slot) g_object_ref_sink(*slot);
      Log("%s %s", spec->name, *slot ? ((Element*)*slot)->factory : "none");
      break;
    }
  }
}

static void get_property(GObject* object, guint id, GValue* value, GParamSpec* spec) {
  Element* e = (Element*)object;
  if (id == PROP_URI) g_value_set_string(value, e->uri);
  if (id == PROP_VOLUME) g_value_set_double(value, e->volume);
}

static void element_finalize(GObject* object) {
  Element* e = (Element*)object;
  /* Logged first, while factory is still allocated. A test can read from this line when an element
     really went, not just when it was unreferenced. */
  Log("free %s", e->factory);
  if (e == last_pipeline) last_pipeline = NULL;
  --live_elements;
  if (e->audio_sink) g_object_unref(e->audio_sink);
  if (e->video_sink) g_object_unref(e->video_sink);
  if (e->bus) g_object_unref(e->bus);
  g_free(e->factory);
  g_free(e->uri);
  G_OBJECT_CLASS(standin_element_parent_class)->finalize(object);
}

static void standin_element_class_init(ElementClass* c) {
  GObjectClass* o = G_OBJECT_CLASS(c);
  o->set_property = set_property;
  o->get_property = get_property;
  o->finalize = element_finalize;
  g_object_class_install_property(o, PROP_URI, g_param_spec_string("uri", "", "", NULL, G_PARAM_READWRITE));
  /* GObject rejects a volume outside 0 to 10 with a warning, so set_property never sees it. */
  g_object_class_install_property(o, PROP_VOLUME,
                                  g_param_spec_double("volume", "", "", 0, 10, 1, G_PARAM_READWRITE));
  g_object_class_install_property(o, PROP_AUDIO_SINK,
                                  g_param_spec_object("audio-sink", "", "", G_TYPE_OBJECT, G_PARAM_READWRITE));
  g_object_class_install_property(o, PROP_VIDEO_SINK,
                                  g_param_spec_object("video-sink", "", "", G_TYPE_OBJECT, G_PARAM_READWRITE));
}
/* Runs inside g_object_new, before gst_element_factory_make fills in factory. The volume repeats
   the property's declared default, which GObject does not apply by itself. */
static void standin_element_init(Element* e) {
  e->volume = 1.0;
  e->state = 1;
}

static void standin_bus_class_init(BusClass* c) {
  /* G_SIGNAL_DETAILED allows handlers for "message::eos" alone. The argument is a plain pointer,
     so GLib neither copies the message nor counts references to it. */
  message_signal = g_signal_new("message", G_TYPE_FROM_CLASS(c), G_SIGNAL_RUN_LAST | G_SIGNAL_DETAILED, 0, NULL,
                                NULL, NULL, G_TYPE_NONE, 1, G_TYPE_POINTER);
}
static void standin_bus_init(Bus* b) {}

/* The 23 functions. */
void gst_init(int* argc, char*** argv) { Log("gst_init"); }

void* gst_element_factory_make(const char* factory, const char* name) {
  Element* e = g_object_new(standin_element_get_type(), NULL);
  e->factory = g_strdup(factory);
  /* Any factory name yields an element. A "playbin" is the top of its pipeline, so nothing else
     would take over its floating reference; it is sunk here and the caller owns it. Other elements
     stay floating until they are set as a sink. */
  if (!strcmp(factory, "playbin")) {
    e->bus = g_object_new(standin_bus_get_type(), NULL);
    last_pipeline = e;
    g_object_ref_sink(e);
  }
  ++live_elements;
  Log("make %s %s", factory, name);
  return e;
}

int gst_element_get_state(void* element, int* state, int* pending, uint64_t timeout) {
  Element* e = element;
  Log("get_state %s", timeout == (uint64_t)-1 ? "forever" : timeout == 0 ? "now" : "bounded");
  /* A time-out of 0 only asks for the state, so it never waits, even when stalled. */
  if (stalled && timeout != 0) {
    /* A change that never completes: the call waits for its time-out (three
       seconds stand for "forever"). */
    uint64_t wait = timeout == (uint64_t)-1 || timeout > 3000000000ull ? 3000000000ull : timeout;
    waited_ns += wait;
    /* g_usleep takes microseconds: a time-out of 500000000 ns sleeps for 500000. */
    g_usleep(wait / 1000);
  }
  if (state) *state = e->state;
  if (pending) *pending = 0;
  return stalled ? 2 : 1;
}

/* While stalled the request is logged and answered with 1 as usual, but the state stays, so
   gst_element_get_state goes on reporting the old one. */
int gst_element_set_state(void* element, int state) {
  Element* e = element;
  Log("set_state %s %d", e->factory, state);
  if (!stalled) e->state = state;
  return 1;
}

/* Adds a reference that the caller must drop; elements other than a "playbin" give null. */
void* gst_element_get_bus(void* element) {
  Element* e = element;
  return e->bus ? g_object_ref(e->bus) : NULL;
}
void gst_element_set_bus(void* element, void* bus) { Log("set_bus %s", ((Element*)element)->factory); }
/* The handler is not stored, so nothing here calls it; messages arrive through the bus signal. */
void gst_bus_set_sync_handler(void* bus, void* handler, void* data) { Log("set_sync_handler"); }
int gst_bus_sync_signal_handler(void* bus, void* message, void* data) { return 1; }
void gst_bus_add_signal_watch(void* bus) { ((Bus*)bus)->watches++; }
void gst_bus_remove_signal_watch(void* bus) { ((Bus*)bus)->watches--; }
void* gst_bus_poll(void* bus, int events, int64_t timeout) { return NULL; }
void gst_bus_disable_sync_message_emission(void* bus) {}
void gst_bus_enable_sync_message_emission(void* bus) {}

int gst_element_query_duration(void* element, int* format, int64_t* duration) {
  if (duration_ns < 0) return 0;
  *duration = duration_ns;
  return 1;
}
int gst_element_query_position(void* element, int* format, int64_t* position) {
  if (position_ns < 0) return 0;
  *position = position_ns;
  return 1;
}
int gst_element_seek(void* element, double rate, int format, int flags, int start_type, int64_t start,
                     int stop_type, int64_t stop) {
  /* A seek leaves the position alone; gst_element_query_position keeps answering what the script
     set. */
  Log("seek %lld", (long long)start);
  return 1;
}
void* gst_object_ref(void* object) { return g_object_ref(object); }
void gst_object_unref(void* object) { g_object_unref(object); }
/* Nothing to release: the one message made here lives on the stack of
   vq_standin_gst_end_of_stream. */
void gst_mini_object_unref(void* object) {}
int gst_structure_has_name(void* structure, const char* name) { return 0; }
unsigned gst_bus_add_watch(void* bus, void* func, void* data) { return 0; }

/* The script. */
const char* vq_standin_gst_log(void) { return call_log ? call_log->str : ""; }
/* The GString stays, so later lines go on in the same log. */
void vq_standin_gst_clear_log(void) {
  if (call_log) g_string_truncate(call_log, 0);
}
void vq_standin_gst_set_times(int64_t duration, int64_t position) {
  duration_ns = duration;
  position_ns = position;
}
/* Turning the stall off does not carry out state changes requested during it; they must be
   requested again. */
void vq_standin_gst_stall(int on) { stalled = on; }
/* The total is not reset, so a test that follows another should compare the values before and
   after. */
uint64_t vq_standin_gst_waited_ns(void) { return waited_ns; }
int vq_standin_gst_live_elements(void) { return live_elements; }
void* vq_standin_gst_last_pipeline(void) { return last_pipeline; }
int vq_standin_gst_state(void* element) { return ((Element*)element)->state; }
/* The end of the stream, as the bus's signal watch delivers it. */
void vq_standin_gst_end_of_stream(void* pipeline) {
  Element* e = pipeline;
  /* It can live on the stack because g_signal_emit runs the handlers before it returns. A handler
     must not keep the pointer. */
  Message message = {0};
  message.type = 1;
  if (e->bus && ((Bus*)e->bus)->watches > 0)
    g_signal_emit(e->bus, message_signal, g_quark_from_string("eos"), &message);
}
