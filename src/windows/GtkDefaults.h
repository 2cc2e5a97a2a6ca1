// The start-up work of the GTK layer: the desktop's interface font, the native
// drawing contexts of panes, the key snooper that tracks pressed keys, and the
// interface colours of the GTK style.
#pragma once

// Reads "gtk-font-name" into the default interface font, has panes draw
// through GDK and Pango, installs the key snooper, and captures the colours of
// the rc style of "GtkWidget". Once, after gtk_init.
void InitGtkDefaults();
