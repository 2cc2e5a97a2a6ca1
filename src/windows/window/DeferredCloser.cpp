// Closing windows on a later turn: a background task every 6 ticks (100 ms)
// closes the queued windows, last queued first.
#include <vector>

#include "runtime/loop/BackgroundTask.h"
#include "windows/window/Window.h"

namespace {

class DeferredCloser : public BackgroundTask {
 public:
  DeferredCloser() : BackgroundTask(6) {}
  void Queue(Window* window) { mWindows.push_back(window); }
  void Run() override {
    while (!mWindows.empty()) {
      Window* window = mWindows.back();
      mWindows.pop_back();
      window->Close();
    }
  }

 private:
  std::vector<Window*> mWindows;
};

}  // namespace

void CloseWindowLater(Window* window) {
  static DeferredCloser closer;  // made on first use, destroyed at exit
  if (window) closer.Queue(window);
}
