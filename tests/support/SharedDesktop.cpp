#include "support/SharedDesktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace shareddesktop {
namespace {

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// Xlib reports errors through one process-wide handler: ours only while we talk.
class QuietErrors {
 public:
  QuietErrors() : mPrevious(XSetErrorHandler(IgnoreErrors)) {}
  ~QuietErrors() { XSetErrorHandler(mPrevious); }

 private:
  XErrorHandler mPrevious;
};

// The root property that keeps the server's first keyboard map: tests put key
// symbols on spare key codes (support/SpareKeys.h), which a server of their own
// forgot with the server.
const char kFirstKeymap[] = "_VQ_FIRST_KEYMAP";

// Kills every client that still has a window (a helper a killed test left, or
// its window manager), which destroys its windows, grabs and selections.
void KillClients(Display* display, Window root) {
  Window rootReturn, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) return;
  for (unsigned i = 0; i < count; ++i) XKillClient(display, children[i]);
  if (children) XFree(children);
  XSync(display, False);
}

// Releases what a test left pressed (it failed between xdotool's keydown and
// keyup): through xdotool, since only the test extension releases a key.
void ReleaseKeysAndButtons(Display* display, const std::string& name, Window root) {
  std::string steps;
  char keys[32];
  XQueryKeymap(display, keys);
  int first = 0, last = 0;
  XDisplayKeycodes(display, &first, &last);
  for (int code = first; code <= last; ++code) {
    if (!(keys[code / 8] & (1 << (code % 8)))) continue;
    int perCode = 0;
    KeySym* symbols = XGetKeyboardMapping(display, KeyCode(code), 1, &perCode);
    const char* symbol = symbols && perCode > 0 && symbols[0] != NoSymbol ? XKeysymToString(symbols[0]) : nullptr;
    if (symbol) steps += std::string(" keyup ") + symbol;
    if (symbols) XFree(symbols);
  }
  Window rootReturn, child;
  int rootX, rootY, x, y;
  unsigned mask = 0;
  XQueryPointer(display, root, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask);
  const unsigned buttons[] = {Button1Mask, Button2Mask, Button3Mask, Button4Mask, Button5Mask};
  for (int i = 0; i < 5; ++i)
    if (mask & buttons[i]) steps += " mouseup " + std::to_string(i + 1);
  if (steps.empty()) return;
  std::string command = "DISPLAY='" + name + "' xdotool" + steps + " >/dev/null 2>&1";
  if (system(command.c_str()) != 0) return;
}

// Saves the keyboard map on the first use of the server, and puts it back on
// later ones where a test changed it.
void RestoreKeymap(Display* display, Window root) {
  int first = 0, last = 0, perCode = 0;
  XDisplayKeycodes(display, &first, &last);
  int codes = last - first + 1;
  KeySym* current = XGetKeyboardMapping(display, KeyCode(first), codes, &perCode);
  if (!current) return;
  std::vector<long> now(1 + size_t(codes) * perCode);
  now[0] = perCode;
  for (size_t i = 1; i < now.size(); ++i) now[i] = long(current[i - 1]);
  XFree(current);

  Atom saved = XInternAtom(display, kFirstKeymap, False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(display, root, saved, 0, 1 << 20, False, XA_INTEGER, &type, &format, &items, &after, &data);
  if (type == None) {
    XChangeProperty(display, root, saved, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(now.data()), int(now.size()));
  } else if (format == 32 && items > 1) {
    const long* values = reinterpret_cast<const long*>(data);
    bool same = items == now.size() && std::equal(now.begin(), now.end(), values);
    if (!same) {
      int savedPer = int(values[0]);
      std::vector<KeySym> map(values + 1, values + items);
      if (savedPer > 0 && map.size() == size_t(codes) * savedPer)
        XChangeKeyboardMapping(display, first, savedPer, map.data(), codes);
    }
  }
  if (data) XFree(data);
}

// Deletes the root properties a new server does not have (the window
// manager's, those tests set), so that a property such as
// _NET_SUPPORTING_WM_CHECK says something of the manager about to start.
void DeleteRootProperties(Display* display, Window root) {
  int count = 0;
  Atom* properties = XListProperties(display, root, &count);
  if (!properties) return;
  Atom keep[] = {XInternAtom(display, "_XKB_RULES_NAMES", False), XInternAtom(display, kFirstKeymap, False)};
  for (int i = 0; i < count; ++i)
    if (properties[i] != keep[0] && properties[i] != keep[1]) XDeleteProperty(display, root, properties[i]);
  XFree(properties);
}

// "VQ_DESKTOP_<slot id>_", the start of the names under which scripts/test.sh
// gives the slot's servers, or "" when the test holds no desktop slot.
std::string SlotPrefix() {
  const char* kind = getenv("CTEST_RESOURCE_GROUP_0");
  const char* slot = getenv("CTEST_RESOURCE_GROUP_0_DESKTOPS");
  if (!kind || strcmp(kind, "desktops") != 0 || !slot || strncmp(slot, "id:", 3) != 0) return "";
  return "VQ_DESKTOP_" + std::string(slot + 3, strcspn(slot + 3, ",")) + "_";
}

// True once the window manager on the display has set _NET_FRAME_EXTENTS on a
// window of ours that asked for it. The manager announces itself on the root
// window before it has finished starting, and what reaches it until then may
// wait in its own queue, unhandled, until some later event wakes it: a dock
// mapped in that time stayed unmanaged, its strut never counted. The manager
// answers this request only from its event loop, after it has handled what it
// queued; a request that arrived early and waits too is sent again.
bool AnswersRequests(Display* display, std::chrono::steady_clock::time_point deadline) {
  Window root = DefaultRootWindow(display);
  Window window = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  bool answered = false;
  for (auto sent = std::chrono::steady_clock::time_point(); !answered;) {
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) break;
    if (now - sent >= std::chrono::milliseconds(500)) {
      XEvent event = {};
      event.xclient.type = ClientMessage;
      event.xclient.window = window;
      event.xclient.message_type = request;
      event.xclient.format = 32;
      XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
      sent = now;
    }
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, extents, 0, 4, False, XA_CARDINAL, &type, &format, &items, &after, &data);
    answered = type == XA_CARDINAL && items == 4;
    if (data) XFree(data);
    if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  XDestroyWindow(display, window);
  XSync(display, False);
  return answered;
}

}  // namespace

std::string DisplayFor(const char* screen) {
  std::string prefix = SlotPrefix();
  if (prefix.empty()) return "";
  const char* display = getenv((prefix + screen).c_str());
  return display ? display : "";
}

void ResetSlot() {
  std::string prefix = SlotPrefix();
  if (prefix.empty()) return;
  std::vector<std::string> displays;
  for (char** variable = environ; *variable; ++variable) {
    const char* equals = strchr(*variable, '=');
    if (equals && strncmp(*variable, prefix.c_str(), prefix.size()) == 0) displays.push_back(equals + 1);
  }
  for (const std::string& display : displays) Reset(display);
}

namespace {

// Puts the server back as it started, its clients killed or left.
bool PutBack(const std::string& name, bool killClients) {
  Display* display = XOpenDisplay(name.c_str());
  if (!display) return false;
  {
    QuietErrors quiet;
    Window root = DefaultRootWindow(display);
    if (killClients) KillClients(display, root);
    ReleaseKeysAndButtons(display, name, root);
    RestoreKeymap(display, root);
    DeleteRootProperties(display, root);
    XWarpPointer(display, None, root, 0, 0, 0, 0, DisplayWidth(display, DefaultScreen(display)) / 2,
                 DisplayHeight(display, DefaultScreen(display)) / 2);
    XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
  }
  XCloseDisplay(display);
  return true;
}

}  // namespace

bool Reset(const std::string& name) { return PutBack(name, true); }

bool Tidy(const std::string& name) { return PutBack(name, false); }

bool StopKeyRepeat() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XKeyboardControl control = {};
  control.auto_repeat_mode = AutoRepeatModeOff;
  XChangeKeyboardControl(display, KBAutoRepeatMode, &control);
  XKeyboardState state = {};
  XGetKeyboardControl(display, &state);
  XCloseDisplay(display);
  return state.global_auto_repeat == AutoRepeatModeOff;
}

bool WaitForWindowManager(std::chrono::milliseconds timeout) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  bool found = false;
  {
    QuietErrors quiet;
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!found) {
      Atom type = None;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                         &items, &after, &data);
      found = type == XA_WINDOW && items == 1;
      if (data) XFree(data);
      if (found || std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    found = found && AnswersRequests(display, deadline);
  }
  XCloseDisplay(display);
  return found;
}

}  // namespace shareddesktop
