// Scroll bars and sliders painted with the GTK theme into a Graphics (window
// drawing into pictures, printing), also for panes that draw their scroll bars
// without a scroller of their own (the edit field's, the listbox's).
#pragma once

#include <gtk/gtk.h>

#include <cstdint>

#include "runtime/support/VQToolbox.h"

class Graphics;
class Scroller;

// The bar between the corners (pane coordinates less the graphics' origin):
// trough, two arrow buttons and a 7-pixel thumb placed by
// (value - minimum) / (maximum - minimum) along the track, with the widget's
// style; insensitive when disabled.
void DrawThemedScrollBar(GtkWidget* widget, Graphics* g, VQ::Point topLeft, VQ::Point bottomRight, bool vertical,
                         bool enabled, int32_t value, int32_t minimum, int32_t maximum);
// The slider's trough and 31-pixel knob at the scroller's value.
void DrawThemedSlider(Scroller* scroller, Graphics* g);
