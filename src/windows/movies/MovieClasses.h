// The Movie, MoviePlayer and MoviePlayerAction classes and the two data-binding
// interfaces MoviePlayer implements and uses. MoviePlayer's MovieController is
// typed by name as an OLEObject (the system library's class) and is always nil.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"
#include "windows/panes/ControlObject.h"

class FolderItemImp;
class ObjectDefinition;

struct MovieObject {
  RuntimeObject header;
  int32_t hidden;         // the hidden property's place
  FolderItemImp* imp;     // owned; nil for a movie made from a path
  stringStorage* path;    // counted; nil unless set
};
constexpr int32_t kMovieInstanceSize = 36;

struct MoviePlayerObject {
  ControlObject control;
  int32_t controller;
  int32_t playerType;
  uint8_t border, hasStep, speaker, autoResize, looping, palindrome, autoPlay, unused;
  RuntimeObject* movie;  // counted
};
constexpr int32_t kMoviePlayerInstanceSize = 144;

struct MoviePlayerActionObject {
  RuntimeObject header;
  RuntimeObject* player;  // counted
  int32_t action;         // 1 play, 2 stop
};

enum MoviePlayerEvent : int32_t { kMoviePlayerPlayEvent, kMoviePlayerStopEvent, kMoviePlayerControllerSizeEvent };

ObjectDefinition* GetMovieDefinition();
ObjectDefinition* GetMoviePlayerDefinition();
ObjectDefinition* GetMoviePlayerActionDefinition();

// The movie's file path: its item's absolute path, else its path text; empty for nil.
string MoviePath(RuntimeObject* movie);
// Runs the control's handler of the event, when the application has one.
void FireMoviePlayerEvent(MoviePlayerObject* control, MoviePlayerEvent event);
// Registers the makers of movies from files and from 'moov' resources.
void InstallMovieHooks();

extern "C" {
void MediaCreatePane(RuntimeObject* control);
void RuntimeMediaDestructor(RuntimeObject* control);
void RuntimeMediaPlay(RuntimeObject* control);
void RuntimeMediaStop(RuntimeObject* control);
void MediaControllerSetter(RuntimeObject* control, int32_t parameter, int32_t value);
double MediaDurationGetter(RuntimeObject* control, int32_t parameter);
double MediaPositionGetter(RuntimeObject* control, int32_t parameter);
void MediaPositionSetter(RuntimeObject* control, int32_t parameter, double value);
int32_t MediaVolumeGetter(RuntimeObject* control, int32_t parameter);
void MediaVolumeSetter(RuntimeObject* control, int32_t parameter, int32_t value);
int32_t mediaControllerWidthGetter(RuntimeObject* control, int32_t parameter);
int32_t mediaControllerHeightGetter(RuntimeObject* control, int32_t parameter);
int32_t mediaMovieControllerGetter(RuntimeObject* control, int32_t parameter);
RuntimeObject* WMPMovieControllerGetter(RuntimeObject* control, int32_t parameter);
void mediaControllerLoopingSetter(RuntimeObject* control, int32_t parameter, int32_t value);
void mediaControllerPalindromeSetter(RuntimeObject* control, int32_t parameter, int32_t value);
void mediaMovieSetter(RuntimeObject* control, int32_t parameter, RuntimeObject* movie);
RuntimeObject* mediaGetBoundPart(RuntimeObject* control, stringStorage* name);
void mediaActionDestructor(RuntimeObject* action);
void mediaActionPerformAction(RuntimeObject* action);
RuntimeObject* openURLMovie(stringStorage* url);
int32_t movieWidthGetter(RuntimeObject* movie, int32_t parameter);
int32_t movieHeightGetter(RuntimeObject* movie, int32_t parameter);
int32_t movieBaseWidthGetter(RuntimeObject* movie, int32_t parameter);
int32_t movieBaseHeightGetter(RuntimeObject* movie, int32_t parameter);
int32_t movieHandleGetter(RuntimeObject* movie, int32_t parameter);
void RuntimeMovieDestructor(RuntimeObject* movie);
}
