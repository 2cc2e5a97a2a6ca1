/* A stand-in for the window-manager theme library, put on the library path only
   by the tests of the frame binding: it exports the seven functions the binding
   needs, loads any named theme, gives fixed borders that depend on the frame
   kind and the text height, and draws the title bar as a black band across the
   top border. It does not read the button records the drawing call passes. Built a second time without one function
   (VQ_STANDIN_INCOMPLETE), which the binding must refuse. */
#include <gdk/gdk.h>
#include <string.h>

static int gTheme;

void* meta_theme_get_current(void) { return &gTheme; }
void meta_theme_set_current(const char* name, int forceReload) { (void)name; (void)forceReload; }
void* meta_theme_load(const char* name, void** error) {
  (void)error;
  return name && *name ? &gTheme : 0;
}
void meta_theme_get_frame_borders(void* theme, int frameKind, int textHeight, int flags, int* top, int* bottom,
                                  int* left, int* right) {
  (void)theme;
  (void)flags;
  if (frameKind == 3) {
    *top = textHeight / 2 + 2;
    *bottom = *left = *right = 2;
  } else {
    *top = textHeight + 6;
    *bottom = 5;
    *left = *right = 4;
  }
}
void meta_theme_draw_frame(void* theme, void* widget, GdkDrawable* drawable, const GdkRectangle* clip, int xOffset,
                           int yOffset, int frameKind, int flags, int clientWidth, int clientHeight, void* title,
                           int textHeight, const void* buttons, const int* buttonStates, void* miniIcon,
                           void* icon) {
  (void)widget, (void)clip, (void)title, (void)buttons, (void)buttonStates, (void)miniIcon, (void)icon;
  int top, bottom, left, right;
  meta_theme_get_frame_borders(theme, frameKind, textHeight, flags, &top, &bottom, &left, &right);
  GdkGC* gc = gdk_gc_new(drawable);
  GdkColor black = {0, 0, 0, 0};
  gdk_gc_set_rgb_fg_color(gc, &black);
  gdk_draw_rectangle(drawable, gc, TRUE, xOffset, yOffset, clientWidth + left + right, top);
  g_object_unref(gc);
}
void* meta_preview_get_mini_icon(void) { return 0; }
#ifndef VQ_STANDIN_INCOMPLETE
void* meta_preview_get_icon(void) { return 0; }
#endif
