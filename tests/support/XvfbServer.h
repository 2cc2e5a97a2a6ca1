// A private Xvfb server for tests that need a display.
#pragma once

#include <string>
#include <sys/types.h>

class XvfbServer {
 public:
  // Starts Xvfb on a free display and sets DISPLAY; does nothing when DISPLAY is
  // set, unless VQ_XVFB_ADDRESS_SPACE_MB asks for a server of limited memory.
  void Start();
  // Starts a server of its own with the screen geometry ("1280x800x24") whatever
  // DISPLAY says, and points DISPLAY at it; with an address space limit (in
  // megabytes) the server refuses what would pass it.
  void StartOwn(const char* screen, unsigned long addressSpaceMB = 0);
  void Stop();
  ~XvfbServer() { Stop(); }
  const std::string& display() const { return mDisplay; }

 private:
  pid_t mPid = 0;
  std::string mDisplay;
};
