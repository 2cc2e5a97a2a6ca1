// The system clipboard and the runtime's named private clipboards.
#pragma once

#include <gtk/gtk.h>

// The "CLIPBOARD" clipboard, looked up once.
GtkClipboard* GetClipboard();

// The clipboard of the atom "_" + name; nil when the atom does not exist and
// create is false.
GtkClipboard* GetNamedClipboard(const char* name, bool create);
