// The inert platform services windows call.
#include "windows/InertServices.h"

namespace {
// Answers the movie and picture-export calls of windows with fixed results: nothing done, 0 or
// false.
bool gQuickTimeFound = false;  // remembers a success, which never comes here
}

void QuickTimeWindowClosed(void*) {}

intptr_t FindMovieController(RuntimeObject*) { return 0; }

bool QuickTimeInstalled() { return false; }

bool QuickTimeAvailable() {
  // QuickTimeInstalled answers false, so the flag stays unset and each call asks again; a true
  // answer would be kept.
  if (!gQuickTimeFound && QuickTimeInstalled()) gQuickTimeFound = true;
  return gQuickTimeFound;
}

bool QuickTimeAttachMovie(RuntimeObject*, RuntimeObject*) { return QuickTimeAvailable(); }
void QuickTimeMoviePlay(RuntimeObject*) {}
void QuickTimeMovieStop(RuntimeObject*) {}
void QuickTimeMoviePaneResized(RuntimeObject*) {}
void QuickTimePaneClosed(void*) {}
void QuickTimeEnsureGraphicsPort(void*) {}
bool CanExportPictures(RuntimeObject*) { return false; }
