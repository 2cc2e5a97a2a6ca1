// Guards that put a context's clip or drawing state back after temporary changes.
#pragma once

#include "graphics/context/Graphics.h"

// Keeps a copy of the context's clip (none when it had none) and sets it back
// on destruction: a clip set in between on a context without clip is removed.
class GraphicsClipSaver {
 public:
  explicit GraphicsClipSaver(Graphics* g);
  ~GraphicsClipSaver();
  GraphicsClipSaver(const GraphicsClipSaver&) = delete;
  GraphicsClipSaver& operator=(const GraphicsClipSaver&) = delete;

 private:
  Graphics* mGraphics;
  VQ::Rect* mClip = nullptr;
};

// Saves and restores fore colour, scale, font name, text size, style bits, pen
// size, mode word and origin; not the back colour, clip, pattern or pen position.
class GraphicsStateSaver {
 public:
  explicit GraphicsStateSaver(Graphics* g) : mGraphics(g) {}
  GraphicsStateSaver(const GraphicsStateSaver&) = delete;
  GraphicsStateSaver& operator=(const GraphicsStateSaver&) = delete;

  void Save();
  // Puts the saved state back through the context's setters, once per Save.
  void Restore();

 private:
  Graphics* mGraphics;
  bool mSaved = false;
  RGBColor mForeColor;
  float mScale = 1.0f;
  string mFontName;
  int mTextSize = 0;
  uint8_t mStyleBits = 0;
  int mPenWidth = 0, mPenHeight = 0;
  int mModeWord = 0;
  int mOriginX = 0, mOriginY = 0;
};
