// The abstract drawing context through which windows, controls, pictures and
// printed pages are drawn. It keeps the drawing state (pen, colours, font, size
// and style bits, origin, fill pattern) and declares the drawing and measuring
// operations as virtual operations with harmless defaults: measuring answers -1
// (no font), drawing does nothing. A native context (over GDK and Pango)
// overrides them; everything else here (pattern alignment, CharsThatFit,
// DrawStringCondensed, the savers, clipped contexts) is logic over those few
// operations, so a measuring double exercises it without a display.
//
// Coordinates are 16-bit in rectangles (VQ::Rect) and int elsewhere; y of a
// text is its baseline. Main thread only.
#pragma once

#include <cstdint>

#include "graphics/context/RGBColor.h"
#include "graphics/context/TextStyle.h"
#include "runtime/strings/StringStorage.h"
#include "runtime/support/VQToolbox.h"

class Pane;
class Drawable;
struct RuntimeArray;

// 8 x 8 one-bit fill pattern, one byte per row.
struct Pattern8 {
  uint8_t rows[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

// Standard pattern kinds of SetStandardPattern; any other kind is solid.
enum : int {
  kPatternCheckerboard = 1,
  kPatternAlternateRows = 2,
  kPatternAlternateColumns = 3,
};

// The direction StringDirection answers for text it cannot tell.
constexpr int kTextDirectionUnknown = -1;

class Graphics {
 public:
  // Font "System", size 12, no style, pen 1 x 1, scale 1, black on white, pen,
  // origin and pattern offset at 0. owner may be nil.
  explicit Graphics(Pane* owner);
  // Deletes the owner pane when OwnsPane is set (printing contexts).
  virtual ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  // Recomputes the aligned pattern from the pattern, the origin and the pattern
  // offset: rows rotated up by (origin y + offset y) & 7, bits rotated left by
  // (origin x + offset x) & 7.
  virtual void UpdatePattern();
  virtual bool AuxiliaryFlag();
  virtual bool HasClip();
  // Called before a picture is drawn.
  virtual void BeginPictureDraw();
  virtual void PrepareFont();
  // Called before text is measured and before a picture is drawn.
  virtual void PrepareDrawing();
  virtual void ReleaseCurrent();
  virtual void SetClipRect(const VQ::Rect& r);
  // Stores the pattern, then UpdatePattern.
  virtual void SetPattern(const Pattern8& pattern);
  virtual void SetStandardPattern(int kind);
  virtual void SetModeWord(int mode);
  virtual void SetPenSize(int width, int height);
  virtual void PenNormal();
  virtual void SetForeColor(const RGBColor& color);
  virtual void SetBackColor(const RGBColor& color);

  virtual void FrameRect(const VQ::Rect& r);
  virtual void PaintRect(const VQ::Rect& r);
  virtual void FillRect(const VQ::Rect& r);
  virtual void EraseRect(const VQ::Rect& r);
  virtual void FrameRoundRect(const VQ::Rect& r, int arcWidth, int arcHeight);
  virtual void PaintRoundRect(const VQ::Rect& r, int arcWidth, int arcHeight);
  virtual void FrameOval(const VQ::Rect& r);
  virtual void PaintOval(const VQ::Rect& r);
  // Stores the pen position.
  virtual void MoveTo(int x, int y);
  virtual void LineTo(int x, int y);
  // points: an Int32 array of 1-based pairs x1, y1, x2, y2 ... (element 0 unused).
  virtual void DrawPolygon(RuntimeArray* points, bool fill);

  // SetTextFont, SetTextSize and SetStyleBits from the style.
  virtual void SetTextStyle(const TextStyle& style);
  virtual void SetTextFont(const string& name);
  virtual void SetTextSize(int size);
  virtual void SetStyleBits(uint8_t bits);
  virtual void DrawString(const string& text, int x, int y, int flags);
  // The width in pixels; -1 in the base (no font). The flag is for native contexts.
  virtual double StringWidth(const string& text, bool precise);
  virtual int DefaultDirection();
  // kTextDirectionUnknown for a non-empty text, else DefaultDirection.
  virtual int StringDirection(const string& text);
  virtual int TextAscent();
  virtual int TextDescent();
  virtual int TextLeading();
  virtual int TextHeight();

  // DrawDrawable with equal source and destination sizes.
  virtual void DrawDrawableAt(int x, int y, Drawable* drawable, int srcX, int srcY, int width, int height,
                              bool transparent);
  // Draws the source rectangle of the drawable scaled into (x, y, width, height)
  // less the origin, through Drawable::DrawToGraphics. A nil drawable draws nothing.
  virtual void DrawDrawable(int x, int y, int width, int height, Drawable* drawable, int srcX, int srcY,
                            int srcWidth, int srcHeight, bool transparent);
  virtual void DrawDrawableTransparentAt(int x, int y, Drawable* drawable, int srcX, int srcY, int width,
                                         int height);
  virtual int StringHeight(const string& text, int wrapWidth);
  virtual void DrawStringWrapped(const string& text, const VQ::Rect& r, int alignment);
  virtual void DrawSystemIcon(int kind, int x, int y, int width, int height);
  virtual void GetPixel(int x, int y, RGBColor& out);
  virtual void SetPixel(int x, int y, const RGBColor& color);
  virtual void DrawFocusRing(const VQ::Rect& r);
  // A native object of the context by kind; nil in the base.
  virtual void* Handle(int kind);
  // Sets the clip rectangle; nil removes the clip.
  virtual void SetClip(const VQ::Rect* r);
  // The clip rectangle, nil without clip.
  virtual const VQ::Rect* GetClip();

  // Stores the origin (subtracted from every coordinate a native context draws
  // at), then UpdatePattern.
  void SetOrigin(int x, int y);
  // Stores the pattern offset, then UpdatePattern.
  void SetPatternOffset(int x, int y);

  // The number of leading bytes of the text (in its own encoding) whose width is
  // below width, always on a character boundary; the whole length when the whole
  // text is narrower. Estimates from the width of "a", gallops, then bisects.
  int CharsThatFit(const string& text, int width);
  // Draws the text within width: condensed when too wide, then shortened and
  // followed by the suffix; nothing when the suffix alone is at least as wide.
  // text holds the drawn (shortened) text afterwards. Without owner nothing happens.
  void DrawStringCondensed(string& text, int x, int y, int width, const string& suffix, int flags);

  // The pane the context draws into; nil once detached.
  virtual Pane* OwnerPane() const { return mOwner; }
  // Forgets the owner pane (it is going away); the context then draws nothing.
  void DetachOwner() { mOwner = nullptr; }
  bool Printing() const { return mPrinting; }
  void SetPrinting(bool printing) { mPrinting = printing; }
  bool OwnsPane() const { return mOwnsPane; }
  void SetOwnsPane(bool owns) { mOwnsPane = owns; }

  const string& TextFont() const { return mFontName; }
  int TextSize() const { return mTextSize; }
  uint8_t StyleBits() const { return uint8_t(mStyleBits); }
  int PenWidth() const { return mPenWidth; }
  int PenHeight() const { return mPenHeight; }
  int ModeWord() const { return mModeWord; }
  float Scale() const { return mScale; }
  void SetScale(float scale) { mScale = scale; }
  const RGBColor& ForeColor() const { return mForeColor; }
  const RGBColor& BackColor() const { return mBackColor; }
  int PenX() const { return mPenX; }
  int PenY() const { return mPenY; }
  int OriginX() const { return mOriginX; }
  int OriginY() const { return mOriginY; }
  int PatternOffsetX() const { return mPatternOffsetX; }
  int PatternOffsetY() const { return mPatternOffsetY; }
  const Pattern8& CurrentPattern() const { return mPattern; }
  const Pattern8& AlignedPattern() const { return mAlignedPattern; }

 protected:
  Pane* mOwner;
  bool mPrinting = false;
  bool mAuxiliaryFlag = false;
  string mFontName;
  int mTextSize = 12;
  uint32_t mStyleBits = 0;  // low byte used
  int mPenWidth = 1;
  int mPenHeight = 1;
  int mModeWord = 0;
  float mScale = 1.0f;
  RGBColor mForeColor{0, 0, 0};
  RGBColor mBackColor{0xFFFF, 0xFFFF, 0xFFFF};
  int mPenX = 0, mPenY = 0;
  int mOriginX = 0, mOriginY = 0;
  int mPatternOffsetX = 0, mPatternOffsetY = 0;
  Pattern8 mPattern;
  Pattern8 mAlignedPattern;
  bool mOwnsPane = false;
};

// Deletes a context; nil is allowed. Controls, listboxes and plug-in code
// release their contexts with it.
void DeleteGraphics(Graphics* g);

// The pattern rows of a standard kind (any unknown kind is solid).
Pattern8 StandardPattern(int kind);
// The pattern as it is laid for the origin plus pattern offset (x, y).
Pattern8 AlignPattern(const Pattern8& pattern, int x, int y);
