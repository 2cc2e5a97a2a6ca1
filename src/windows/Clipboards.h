// The system clipboard and the runtime's named private clipboards.
#pragma once

#include <gtk/gtk.h>

// The "CLIPBOARD" clipboard, looked up once.
GtkClipboard* GetClipboard();

// The longest atom name X carries (its length travels in 16 bits).
constexpr size_t kMaxAtomNameLength = 65535;

// The clipboard of the atom "_" + name; nil when the atom does not exist and
// create is false, and when the name is too long for an atom or the server
// refuses it (such a clipboard does not exist).
GtkClipboard* GetNamedClipboard(const char* name, bool create);
