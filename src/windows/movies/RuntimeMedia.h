// The MoviePlayer control's native pane: a drawing area that shows the movie's
// video over a placeholder, with the back-end it makes on first use.
#pragma once

#include <cstdint>

#include "windows/movies/MediaPlayer.h"
#include "windows/panes/SubPane.h"

struct MoviePlayerObject;

// Turns what the back-end reports into the control's Play and Stop events.
class RuntimeMediaPlayerDelegate : public MediaPlayerDelegate {
 public:
  explicit RuntimeMediaPlayerDelegate(MoviePlayerObject* control) : mControl(control) {}
  void PlayStarted() override;
  void Stopped() override;

 private:
  MoviePlayerObject* mControl;
};

class RuntimeMedia : public SubPane {
 public:
  RuntimeMedia(MoviePlayerObject* control, SubPane* parent);
  // Makes the back-end once, then opens the control's movie with it; a movie
  // the back-end refuses is offered to the platform movie service. True when
  // one of them took the movie.
  bool LoadMovie();
  MediaPlayer* Player() const { return mPlayer; }
  // Whether the platform movie service, not the back-end, holds the movie:
  // playing, stopping and resizing then go to the service.
  bool OnPlatformService() const { return mOnPlatformService; }

  void Draw(Graphics* g) override;
  bool MouseDown(int h, int v, int modifiers) override;
  bool AcceptsFocus() override;
  void SetBounds(const VQ::Rect& r, bool invalidate) override;
  void ApplyStateChange(int32_t code) override;
  bool AdjustCursor(int, int) override { return true; }
  void Invalidate(bool erase = true) override;
  void DrawAll(Graphics* g) override;
  // Hands every child but the event target to the pane that encloses it (the
  // movie pane itself left out of the search), keeping the window's pane order.
  void ReleaseChildren() override;

 protected:
  ~RuntimeMedia() override;

 private:
  bool mVisible;
  MoviePlayerObject* mControl;
  RuntimeMediaPlayerDelegate* mDelegate = nullptr;
  MediaPlayer* mPlayer = nullptr;
  bool mOnPlatformService = false;
};

// The placeholder's colour under the video (16-bit components).
constexpr uint16_t kMoviePlaceholderRed = 0x2323, kMoviePlaceholderGreen = 0x2323, kMoviePlaceholderBlue = 0xFFFF;
