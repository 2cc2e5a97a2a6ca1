// Services that windows call and that do nothing on this desktop: the platform
// movie service is never installed, keeps no controllers and needs no notice of
// closed windows or panes; no platform picture exporter takes a picture.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"

// Called when a native window closes; nothing to do.
void QuickTimeWindowClosed(void* window);
// The movie-controller value recorded for the control: none is ever recorded, 0.
intptr_t FindMovieController(RuntimeObject* control);

// The platform movie service: never installed here.
bool QuickTimeInstalled();
// True once the service was found; asks QuickTimeInstalled until then.
bool QuickTimeAvailable();
// Offered a movie none of the player's own back ends took: false, the player's answer.
bool QuickTimeAttachMovie(RuntimeObject* player, RuntimeObject* movie);
void QuickTimeMoviePlay(RuntimeObject* player);
void QuickTimeMovieStop(RuntimeObject* player);
void QuickTimeMoviePaneResized(RuntimeObject* player);
// Called when a control's pane closes; nothing to do.
void QuickTimePaneClosed(void* pane);
// Plug-in graphics ports need no platform port here.
void QuickTimeEnsureGraphicsPort(void* graphics);
// Whether a platform exporter handled the picture: never, the export goes on with its own dialog.
bool CanExportPictures(RuntimeObject* picture);
