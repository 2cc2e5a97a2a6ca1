/* A stand-in for the window-manager theme library, put on the library path only
   by the tests of the frame binding: it exports the seven functions the binding
   needs, loads any named theme, gives fixed borders that depend on the frame
   kind and the text height, and draws a flat fill. It does not check the
   records the drawing call passes. Built a second time without one function
   (VQ_STANDIN_INCOMPLETE), which the binding must refuse. */
#include <string.h>

static int gTheme;

void* meta_theme_get_current(void) { return &gTheme; }
void meta_theme_set_current(const char* name, int forceReload) { (void)name; (void)forceReload; }
void* meta_theme_load(const char* name, void** error) {
  (void)error;
  return name && *name ? &gTheme : 0;
}
void meta_theme_draw_frame(void) {}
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
void* meta_preview_get_mini_icon(void) { return 0; }
#ifndef VQ_STANDIN_INCOMPLETE
void* meta_preview_get_icon(void) { return 0; }
#endif
