// Puts key symbols on spare key codes of the display's keyboard map, the way a
// user adds keys with a keymap tool, so that xdotool types them with keys the
// map holds instead of remapping a key while it types (which GTK may see too
// late). Xlib's own "Window" type is renamed while its header is read, so that
// files that also use the native window class can include this one (include
// it last: Xlib defines macros such as None and Bool).
#pragma once

#include <gdk/gdk.h>

#define Window XlibWindow
#include <X11/Xlib.h>
#undef Window

#include <vector>

namespace sparekeys {

// Maps each symbol (X key symbol values) that the map does not hold yet on a
// key code without symbols, from the top of the range down; false when there
// are not enough spare codes.
inline bool Map(const std::vector<unsigned long>& wanted) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  int first = 0, last = 0, perCode = 0;
  XDisplayKeycodes(display, &first, &last);
  KeySym* map = XGetKeyboardMapping(display, KeyCode(first), last - first + 1, &perCode);
  std::vector<unsigned long> symbols;
  for (unsigned long symbol : wanted) {
    bool held = false;
    for (int i = 0; i < (last - first + 1) * perCode; ++i) held = held || map[i] == symbol;
    if (!held) symbols.push_back(symbol);
  }
  size_t next = 0;
  for (int code = last; code >= first && next < symbols.size(); --code) {
    bool spare = true;
    for (int i = 0; i < perCode; ++i) spare = spare && map[(code - first) * perCode + i] == NoSymbol;
    if (!spare) continue;
    KeySym symbol = symbols[next++];
    XChangeKeyboardMapping(display, code, 1, &symbol, 1);
  }
  XFree(map);
  XSync(display, False);
  XCloseDisplay(display);
  return next == symbols.size();
}

// Maps the symbols and waits, turning the main loop with turnUntil(condition),
// until GDK's keyboard map holds every one of them.
template <typename TurnUntil>
bool MapForGdk(const std::vector<unsigned long>& symbols, TurnUntil turnUntil) {
  if (!Map(symbols)) return false;
  return turnUntil([&] {
    for (unsigned long symbol : symbols) {
      GdkKeymapKey* keys = nullptr;
      gint n = 0;
      const bool found = gdk_keymap_get_entries_for_keyval(nullptr, guint(symbol), &keys, &n) && n > 0;
      g_free(keys);
      if (!found) return false;
    }
    return true;
  });
}

}  // namespace sparekeys
