// Drives the X display as a user would, for tests of real windows: finds windows
// by title, moves and clicks the pointer and presses keys through XTest (xdotool),
// and grabs the screen (ImageMagick's import). Everything polls with a deadline,
// since under emulation a window may take seconds to appear.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace xuser {

using Clock = std::chrono::steady_clock;

struct CommandResult {
  int status = -1;  // the exit status, or -1 when the command did not run or exit
  std::string output;
};

// Runs a shell command and collects its standard output.
inline CommandResult Run(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  int status = pclose(pipe);
  if (status != -1 && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

// Calls attempt() until it returns true or the timeout passes.
template <typename Attempt>
bool PollUntil(std::chrono::milliseconds timeout, Attempt attempt) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    if (attempt()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// The ids of the viewable windows whose title matches the regular expression.
inline std::vector<std::string> FindVisibleWindows(const std::string& titlePattern) {
  CommandResult r = Run("xdotool search --onlyvisible --name '" + titlePattern + "' 2>/dev/null");
  std::vector<std::string> ids;
  size_t start = 0;
  while (start < r.output.size()) {
    size_t end = r.output.find('\n', start);
    if (end == std::string::npos) end = r.output.size();
    if (end > start) ids.push_back(r.output.substr(start, end - start));
    start = end + 1;
  }
  return ids;
}

// The first viewable window with the title, or "" when none appears in time.
inline std::string WaitForWindow(const std::string& titlePattern, std::chrono::milliseconds timeout) {
  std::string id;
  PollUntil(timeout, [&] {
    std::vector<std::string> ids = FindVisibleWindows(titlePattern);
    if (!ids.empty()) id = ids.front();
    return !id.empty();
  });
  return id;
}

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The window's position on the screen and its size.
inline bool WindowGeometry(const std::string& window, Rect* rect) {
  CommandResult r = Run("xdotool getwindowgeometry --shell " + window);
  if (r.status != 0) return false;
  auto field = [&](const char* name, int* value) {
    size_t at = r.output.find(std::string(name) + "=");
    if (at == std::string::npos) return false;
    *value = atoi(r.output.c_str() + at + strlen(name) + 1);
    return true;
  };
  return field("X", &rect->x) && field("Y", &rect->y) && field("WIDTH", &rect->width) &&
         field("HEIGHT", &rect->height);
}

inline bool Click(int rootX, int rootY) {
  return Run("xdotool mousemove --sync " + std::to_string(rootX) + " " + std::to_string(rootY) + " click 1").status == 0;
}

// Gives the window the keyboard focus, then presses the keys (xdotool key names, such as "alt+o").
// A window that is mapped but not yet viewable refuses the focus (BadMatch) and
// xdotool stops before pressing anything; a busy window manager may also hand the
// focus elsewhere, and xdotool then waits many seconds for it. Each try is cut
// short, every other one asks the window manager to activate the window instead,
// and the whole stays within about a minute.
inline bool PressKeys(const std::string& window, const std::string& keys) {
  auto deadline = Clock::now() + std::chrono::seconds(60);
  for (int attempt = 0; Clock::now() < deadline; ++attempt) {
    const char* focus = attempt % 2 ? "windowactivate" : "windowfocus";
    if (Run(std::string("timeout 8 xdotool ") + focus + " --sync " + window + " key " + keys + " 2>/dev/null").status == 0)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

// A screenshot of the whole screen as packed RGB rows (8 bits a channel).
struct Screenshot {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;

  // How many different colours the rectangle holds (clipped to the screen).
  size_t ColoursIn(const Rect& r) const {
    std::vector<unsigned> seen;
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, height); ++y)
      for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, width); ++x) {
        const unsigned char* p = &rgb[(size_t(y) * width + x) * 3];
        unsigned colour = unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2];
        bool known = false;
        for (unsigned c : seen) known = known || c == colour;
        if (!known) seen.push_back(colour);
        if (seen.size() > 16) return seen.size();  // plenty: the area is drawn
      }
    return seen.size();
  }
};

// Grabs the screen as a binary PPM through a pipe, so no image file is left behind.
inline bool TakeScreenshot(Screenshot* shot) {
  CommandResult r = Run("import -window root -depth 8 ppm:- 2>/dev/null");
  if (r.status != 0) return false;
  int maxValue = 0, consumed = 0;
  if (sscanf(r.output.c_str(), "P6 %d %d %d%n", &shot->width, &shot->height, &maxValue, &consumed) != 3 ||
      maxValue != 255)
    return false;
  size_t size = size_t(shot->width) * shot->height * 3;
  size_t start = size_t(consumed) + 1;  // one whitespace byte ends the header
  if (r.output.size() < start + size) return false;
  shot->rgb.assign(r.output.begin() + start, r.output.begin() + start + size);
  return true;
}

}  // namespace xuser
