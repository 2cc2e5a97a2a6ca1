// The native drawing context: the operations of Graphics done with GDK on the
// owner pane's drawable and GC, and with one Pango layout for text. Every
// drawing operation does nothing without an owner pane or without a drawable;
// measuring then answers 0. The GC is the owner pane's, shared by all its
// contexts: a context gives it its colour when it draws and its clip when the
// clip is set, each only when the GC has another (Pane::KnownGCState). Main
// thread only.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>

#include "graphics/context/Graphics.h"

class GraphicsGTK : public Graphics {
 public:
  // Takes a Pango context of the default screen and makes the layout.
  explicit GraphicsGTK(Pane* owner);
  ~GraphicsGTK() override;

  bool HasClip() override;
  // Rebuilds the font description and the layout when the font name, size or
  // style bits changed since the last build.
  void PrepareFont() override;
  void PrepareDrawing() override;
  void ReleaseCurrent() override;
  void SetClipRect(const VQ::Rect& r) override;
  void SetModeWord(int mode) override;
  void SetPenSize(int width, int height) override;
  void PenNormal() override;
  void SetForeColor(const RGBColor& color) override;

  void FrameRect(const VQ::Rect& r) override;
  void PaintRect(const VQ::Rect& r) override;
  void FillRect(const VQ::Rect& r) override;
  void EraseRect(const VQ::Rect& r) override;
  void FrameRoundRect(const VQ::Rect& r, int arcWidth, int arcHeight) override;
  void PaintRoundRect(const VQ::Rect& r, int arcWidth, int arcHeight) override;
  void FrameOval(const VQ::Rect& r) override;
  void PaintOval(const VQ::Rect& r) override;
  void LineTo(int x, int y) override;
  void DrawPolygon(RuntimeArray* points, bool fill) override;

  void SetTextFont(const string& name) override;
  void SetTextSize(int size) override;
  void SetStyleBits(uint8_t bits) override;
  void DrawString(const string& text, int x, int y, int flags) override;
  double StringWidth(const string& text, bool precise) override;
  int TextAscent() override;
  int TextDescent() override;
  int TextHeight() override;
  int StringHeight(const string& text, int wrapWidth) override;
  void DrawStringWrapped(const string& text, const VQ::Rect& r, int alignment) override;
  void DrawSystemIcon(int kind, int x, int y, int width, int height) override;
  void GetPixel(int x, int y, RGBColor& out) override;
  void SetPixel(int x, int y, const RGBColor& color) override;
  void DrawFocusRing(const VQ::Rect& r) override;
  // 3: the drawable; 4: the GC with the fore colour; other kinds nil.
  void* Handle(int kind) override;
  void SetClip(const VQ::Rect* r) override;
  const VQ::Rect* GetClip() override;

  // The owner's GC carrying this context's fore colour, handed out to code that
  // draws with it itself and may change it; nil without owner or drawable.
  GdkGC* ForeColorGC();
  // The body of SetClip.
  void ReplaceClip(const VQ::Rect* r);

  // How many times the layout was made (the constructor's counts as one).
  int LayoutBuilds() const { return mLayoutBuilds; }

 private:
  GdkDrawable* Drawable() const;
  // The owner's GC with this context's fore colour, set only when the GC has
  // another; nil without owner or GC.
  GdkGC* DrawingGC();
  // The pixel of the fore colour in the GC's colormap, allocated once per colour.
  uint32_t ForePixel(GdkGC* gc);
  // Puts the drawable rectangle (none when nil) on the owner's GC unless it has it.
  void ApplyClip(const GdkRectangle* area);
  void UpdateFontMetrics();
  // Whether the layout holds exactly this text (UTF-8) unwrapped and wrapping it
  // at the width would keep its lines: each line is a single run no wider than
  // the width, so Pango has no place to break it (a line breaks inside a run too
  // wide for what is left of it, or where a run ends), and no soft hyphen
  // would turn into a hyphen at a line's end.
  bool KeepsItsLinesWrapped(const string& utf8, int wrapWidth);
  // The layout with the text (UTF-8) and no width limit, the font prepared.
  void SetLayoutText(const string& text);
  // Draws the layout at the drawable point, underlined through the list when asked.
  void DrawLayout(int left, int top, const string& utf8, PangoAttrList* underline);
  // A filled or outlined GDK rectangle of the normalised r.
  void DrawRectangle(const VQ::Rect& r, bool filled);
  // The arc of the normalised r, filled and outlined or outlined only.
  void DrawOval(const VQ::Rect& r, bool filled);

  PangoFontDescription* mFontDescription = nullptr;
  VQ::Rect mClip = {};
  bool mHasClip = false;
  uint32_t mForePixel = 0;
  GdkColormap* mForePixelColormap = nullptr;
  bool mForePixelValid = false;
  bool mFontCurrent = false;
  bool mMetricsCurrent = false;
  int mAscent = -1, mDescent = -1, mHeight = -1;
  PangoContext* mPangoContext = nullptr;
  PangoLayout* mLayout = nullptr;
  int mLayoutBuilds = 0;
};

// A new native context for the pane (the maker Pane::NewGraphics uses).
GraphicsGTK* NewGraphicsGTK(Pane* owner);

// The owner pane's drawable; nil without owner. Controls and plug-ins draw with
// GDK into it directly.
GdkDrawable* GraphicsGdkDrawable(Graphics* g);

// The pieces of a rectangle with rounded corners that the shape plotter draws:
// the shape's size, corners, fill or border, colour as 0xRRGGBB, and its centre
// relative to the owner pane.
struct RoundRectPlot {
  int width, height;
  int cornerWidth, cornerHeight;
  bool filled;        // fill 100 % and no border, else no fill and a border
  uint32_t colour;    // the fill or the border colour
  int borderWidth;    // the pen width when framed
  int centreX, centreY;
};
// The plotter of vector shapes draws rounded rectangles; until it registers,
// they draw nothing.
using RoundRectPlotter = void (*)(Graphics* g, const RoundRectPlot& plot);
RoundRectPlotter SetRoundRectPlotter(RoundRectPlotter plotter);
