/* A test-only stand-in for the GStreamer 0.10 interfaces library: the two
   video-overlay functions the runtime binds. */
void gst_x_overlay_set_xwindow_id(void* sink, unsigned long window) {}
void gst_x_overlay_expose(void* sink) {}
