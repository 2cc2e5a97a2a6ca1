// A context that draws through another one inside a sub-rectangle of the owner
// pane: each drawing call pushes this context's state and the clip into the
// inner one, forwards, and puts the inner state and clip back. A clip made
// from a clip lies at the sum of their offsets and inside both.
#pragma once

#include <cstdint>

#include "graphics/context/Graphics.h"

class GraphicsClipSaver;
class GraphicsStateSaver;

class ClippedGraphics : public Graphics {
 public:
  // The inner context is not owned and must outlive this one. The clip is
  // relative to the owner pane's top-left.
  ClippedGraphics(Graphics* inner, int clipX, int clipY, int clipWidth, int clipHeight);
  ~ClippedGraphics() override;

  Graphics* Inner() const { return mInner; }
  // The inner context's owner, asked on every call, so that a detached inner
  // context leaves this one without owner too.
  Pane* OwnerPane() const override;

  bool HasClip() override;
  void SetClipRect(const VQ::Rect& r) override;
  void FrameRect(const VQ::Rect& r) override;
  void PaintRect(const VQ::Rect& r) override;
  void EraseRect(const VQ::Rect& r) override;
  void FrameRoundRect(const VQ::Rect& r, int arcWidth, int arcHeight) override;
  void PaintRoundRect(const VQ::Rect& r, int arcWidth, int arcHeight) override;
  void FrameOval(const VQ::Rect& r) override;
  void PaintOval(const VQ::Rect& r) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void DrawPolygon(RuntimeArray* points, bool fill) override;
  void DrawString(const string& text, int x, int y, int flags) override;
  double StringWidth(const string& text, bool precise) override;
  int DefaultDirection() override;
  int StringDirection(const string& text) override;
  int TextAscent() override;
  int TextDescent() override;
  int TextLeading() override;
  int TextHeight() override;
  void DrawDrawable(int x, int y, int width, int height, Drawable* drawable, int srcX, int srcY, int srcWidth,
                    int srcHeight, bool transparent) override;
  int StringHeight(const string& text, int wrapWidth) override;
  void DrawStringWrapped(const string& text, const VQ::Rect& r, int alignment) override;
  void DrawSystemIcon(int kind, int x, int y, int width, int height) override;
  void GetPixel(int x, int y, RGBColor& out) override;
  void SetPixel(int x, int y, const RGBColor& color) override;
  void DrawFocusRing(const VQ::Rect& r) override;
  void* Handle(int kind) override;
  void SetClip(const VQ::Rect* r) override;
  const VQ::Rect* GetClip() override;

 private:
  // The clip's offset plus those of the clips it draws through.
  int64_t ChainX() const;
  int64_t ChainY() const;
  void BeginDraw();
  void EndDraw();
  // BeginDraw, the call on the inner context, EndDraw.
  template <typename Call>
  auto Wrapped(Call call) -> decltype(call(*static_cast<Graphics*>(nullptr)));

  Graphics* mInner;
  int mClipX, mClipY, mClipWidth, mClipHeight;
  GraphicsClipSaver* mClipSaver = nullptr;
  GraphicsStateSaver* mStateSaver = nullptr;
  int mOwnPenX = 0, mOwnPenY = 0;
};
