// The tick and microsecond clocks, the beep and the user-cancel flag.
#include "runtime/globals/TimeFunctions.h"

#include <gdk/gdk.h>
#include <sys/time.h>

#include "runtime/loop/Pollables.h"
#include "runtime/support/VQToolbox.h"

double MicrosecondsOf(int64_t seconds, int64_t microseconds) { return double(seconds * 1000000 + microseconds); }

extern "C" uint32_t RuntimeTicks() { return VQ::TickCount(); }

extern "C" double RuntimeMicroseconds() {
  struct timeval now;
  gettimeofday(&now, nullptr);
  return MicrosecondsOf(now.tv_sec, now.tv_usec);
}

// Without a display (a console program) there is nothing to beep on.
extern "C" void RuntimeBeep() {
  if (gdk_display_get_default()) gdk_beep();
}

extern "C" int32_t getUserCancelled() { return UserCancelled() ? 1 : 0; }
