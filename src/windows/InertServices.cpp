// The inert platform services windows call.
#include "windows/InertServices.h"

void QuickTimeWindowClosed(void*) {}

intptr_t FindMovieController(RuntimeObject*) { return 0; }
