// A recording movie back-end: while one of these lives, every movie pane made
// gets a back-end that notes each call (with its argument) in this log and
// plays nothing.
#pragma once

#include <string>
#include <vector>

#include "windows/movies/MediaPlayer.h"

class RecordingMediaPlayers {
 public:
  RecordingMediaPlayers() {
    sCurrent = this;
    mPrevious = SetMediaPlayerMaker(Make);
  }
  ~RecordingMediaPlayers() {
    SetMediaPlayerMaker(mPrevious);
    sCurrent = nullptr;
  }
  std::vector<std::string> calls;
  int made = 0;
  bool takesMovies = true;  // what Open answers

 private:
  class Player : public MediaPlayer {
   public:
    bool Draw(Graphics*) override { return false; }
    bool Open(const string& path, bool play) override {
      Note("Open \"" + std::string(string(path).GetUTF8String().CString()) + "\" " + (play ? "play" : "paused"));
      return !sCurrent || sCurrent->takesMovies;
    }
    void Stop() override { Note("Stop"); }
    void Play() override { Note("Play"); }
    void SetController(int32_t kind) override { Note("SetController " + std::to_string(kind)); }
    void SetPosition(double seconds) override { Note("SetPosition " + std::to_string(seconds)); }
    void SetVolume(int32_t volume) override { Note("SetVolume " + std::to_string(volume)); }
    void Close() override { Note("Close"); }

   private:
    static bool Note(const std::string& call) {
      if (sCurrent) sCurrent->calls.push_back(call);
      return true;
    }
  };
  static MediaPlayer* Make(MediaPlayerDelegate*, RuntimeMedia*) {
    ++sCurrent->made;
    return new Player;
  }
  static inline RecordingMediaPlayers* sCurrent = nullptr;
  MediaPlayerMaker mPrevious;
};
