// The base drawing context: its initial state, the stored settings and the
// harmless defaults of the drawing and measuring operations.
#include "graphics/context/Graphics.h"

#include "graphics/drawables/Drawable.h"
#include "graphics/panes/Pane.h"

// Gives a context that works without a display: the colour, pen, mode and font setters store
// values for the accessors to read, while shape and text drawing does nothing and measurements
// answer -1. Pictures take a real path even here. The drawable calls all end in DrawDrawable,
// which builds 16-bit rectangles and passes them to the drawable, and that calls back
// PrepareDrawing and BeginPictureDraw on this context before drawing its part.
Graphics::Graphics(Pane* owner) : mOwner(owner), mFontName("System") {}

Graphics::~Graphics() {
  // Ownership is off unless SetOwnsPane turned it on. After DetachOwner the pointer is nil, so a
  // pane that is already going away is not deleted here.
  if (mOwnsPane && mOwner) delete mOwner;
  mOwner = nullptr;
}

void DeleteGraphics(Graphics* g) { delete g; }

bool Graphics::AuxiliaryFlag() { return mAuxiliaryFlag; }
bool Graphics::HasClip() { return false; }
void Graphics::BeginPictureDraw() {}
void Graphics::PrepareFont() {}
void Graphics::PrepareDrawing() {}
void Graphics::ReleaseCurrent() {}
void Graphics::SetClipRect(const VQ::Rect&) {}
void Graphics::SetModeWord(int mode) { mModeWord = mode; }
void Graphics::SetPenSize(int width, int height) {
  mPenWidth = width;
  mPenHeight = height;
}
void Graphics::PenNormal() {}
void Graphics::SetForeColor(const RGBColor& color) { mForeColor = color; }
void Graphics::SetBackColor(const RGBColor& color) { mBackColor = color; }

void Graphics::FrameRect(const VQ::Rect&) {}
void Graphics::PaintRect(const VQ::Rect&) {}
void Graphics::FillRect(const VQ::Rect&) {}
void Graphics::EraseRect(const VQ::Rect&) {}
void Graphics::FrameRoundRect(const VQ::Rect&, int, int) {}
void Graphics::PaintRoundRect(const VQ::Rect&, int, int) {}
void Graphics::FrameOval(const VQ::Rect&) {}
void Graphics::PaintOval(const VQ::Rect&) {}
void Graphics::MoveTo(int x, int y) {
  mPenX = x;
  mPenY = y;
}
void Graphics::LineTo(int, int) {}
void Graphics::DrawPolygon(RuntimeArray*, bool) {}

// Goes through the three virtual setters, so an override of one of them sees the change. The
// style's byte replaces the old bits as a whole: bold and underline give 1 | 4 = 5, and a
// condensed bit set earlier is dropped.
void Graphics::SetTextStyle(const TextStyle& style) {
  SetTextFont(style.fontName);
  SetTextSize(style.size);
  SetStyleBits(style.StyleBits());
}
void Graphics::SetTextFont(const string& name) { mFontName = name; }
void Graphics::SetTextSize(int size) { mTextSize = size; }
void Graphics::SetStyleBits(uint8_t bits) { mStyleBits = bits; }
void Graphics::DrawString(const string&, int, int, int) {}
double Graphics::StringWidth(const string&, bool) { return -1.0; }
int Graphics::DefaultDirection() { return kTextDirectionUnknown; }
// An empty text has no characters to judge by, so it takes the virtual default direction.
int Graphics::StringDirection(const string& text) {
  return text.Length() > 0 ? kTextDirectionUnknown : DefaultDirection();
}
int Graphics::TextAscent() { return -1; }
int Graphics::TextDescent() { return -1; }
int Graphics::TextLeading() { return -1; }
int Graphics::TextHeight() { return -1; }

void Graphics::DrawDrawableAt(int x, int y, Drawable* drawable, int srcX, int srcY, int width, int height,
                              bool transparent) {
  DrawDrawable(x, y, width, height, drawable, srcX, srcY, width, height, transparent);
}

void Graphics::DrawDrawable(int x, int y, int width, int height, Drawable* drawable, int srcX, int srcY,
                            int srcWidth, int srcHeight, bool transparent) {
  if (!drawable) return;
  VQ::Rect src{int16_t(srcY), int16_t(srcX), int16_t(srcY + srcHeight), int16_t(srcX + srcWidth)};
  // The origin moves the destination but not the source, which stays in image coordinates. With x
  // 30, origin 10 and width 50, the destination runs from left 20 to right 70. The casts keep 16
  // bits, so edges must lie within -32768 to 32767.
  int left = x - mOriginX, top = y - mOriginY;
  VQ::Rect dst{int16_t(top), int16_t(left), int16_t(top + height), int16_t(left + width)};
  drawable->DrawToGraphics(this, src, dst, transparent);
}

void Graphics::DrawDrawableTransparentAt(int x, int y, Drawable* drawable, int srcX, int srcY, int width,
                                         int height) {
  DrawDrawableAt(x, y, drawable, srcX, srcY, width, height, true);
}

int Graphics::StringHeight(const string&, int) { return -1; }
void Graphics::DrawStringWrapped(const string&, const VQ::Rect&, int) {}
void Graphics::DrawSystemIcon(int, int, int, int, int) {}
void Graphics::GetPixel(int, int, RGBColor&) {}
void Graphics::SetPixel(int, int, const RGBColor&) {}
void Graphics::DrawFocusRing(const VQ::Rect&) {}
void* Graphics::Handle(int) { return nullptr; }
void Graphics::SetClip(const VQ::Rect*) {}
const VQ::Rect* Graphics::GetClip() { return nullptr; }
