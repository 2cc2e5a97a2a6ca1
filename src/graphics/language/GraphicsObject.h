// The language's Graphics class: the object that wraps one native drawing
// context, through which applications draw into windows, canvases, pictures
// and printed pages. Every drawing entry point takes the same road: the skip
// test, the owner pane's preparation (an offscreen pane forgets its cached
// pixels; a missing pane is reported and nothing is drawn), the origin, then
// the native call with the moved coordinates.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

class Graphics;
class ObjectDefinition;
struct RuntimeArray;

struct GraphicsObject {
  RuntimeObject header;
  Graphics* context;  // owned
  int32_t copies;
  int32_t firstPage;
  int32_t lastPage;  // 0xFFFF: every page
  RuntimeObject* parent;  // a clip object's clipped object, locked
  int32_t offsetX, offsetY;  // a clip object's place, accumulated over nested clips
  int32_t clipWidth, clipHeight;
};

// Compiled subclasses place their fields after this many bytes.
constexpr int32_t kGraphicsInstanceSize = 64;

ObjectDefinition* GetGraphicsDefinition();

// A new Graphics object that owns the context; nil for a nil context.
RuntimeObject* NewGraphicsObject(Graphics* context);
// A Graphics object over a context someone else owns, for the length of one
// call into the application (a Paint event); end it with EndBorrowedGraphics,
// after which an object the application kept draws nothing.
RuntimeObject* NewBorrowedGraphicsObject(Graphics* context);
// Forgets the borrowed context without deleting it and gives up the reference.
void EndBorrowedGraphics(RuntimeObject* graphics);
// The context to draw into directly, its owner pane prepared (an offscreen pane
// forgets its cached pixels); nil without object, context or owner pane.
Graphics* GraphicsContextForDrawing(RuntimeObject* graphics);
// The object's native context; nil for nil.
Graphics* GraphicsContextOf(RuntimeObject* graphics);
// Makes the object's context forget its owner pane, which is going away: the
// object (and every clip object made from it) then draws nothing, and its
// Width and Height read 0.
void DetachGraphicsObject(RuntimeObject* graphics);

// The offset from the object's coordinates to its native context's: the owner
// pane's left and top, plus the accumulated offset of a clip object.
void GraphicsGetOrigin(RuntimeObject* graphics, int32_t* x, int32_t* y);

extern "C" {
void RuntimeGraphicsDestructor(RuntimeObject* g);

void RuntimeGraphicsClearRect(RuntimeObject* g, int32_t x, int32_t y, int32_t width, int32_t height);
void RuntimeGraphicsDrawRect(RuntimeObject* g, int32_t x, int32_t y, int32_t width, int32_t height);
void RuntimeGraphicsFillRect(RuntimeObject* g, int32_t x, int32_t y, int32_t width, int32_t height);
void RuntimeGraphicsDrawOval(RuntimeObject* g, int32_t x, int32_t y, int32_t width, int32_t height);
void RuntimeGraphicsFillOval(RuntimeObject* g, int32_t x, int32_t y, int32_t width, int32_t height);
void RuntimeGraphicsDrawRoundRect(RuntimeObject* g, int32_t x, int32_t y, int32_t width, int32_t height,
                                  int32_t arcWidth, int32_t arcHeight);
void RuntimeGraphicsFillRoundRect(RuntimeObject* g, int32_t x, int32_t y, int32_t width, int32_t height,
                                  int32_t arcWidth, int32_t arcHeight);
void RuntimeGraphicsDrawFocusRing(RuntimeObject* g, int32_t x, int32_t y, int32_t width, int32_t height);
void RuntimeGraphicsDrawLine(RuntimeObject* g, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void graphicsDrawStopIcon(RuntimeObject* g, int32_t x, int32_t y);
void graphicsDrawNoteIcon(RuntimeObject* g, int32_t x, int32_t y);
void graphicsDrawCautionIcon(RuntimeObject* g, int32_t x, int32_t y);
uint32_t graphicsPixelGetter(RuntimeObject* g, int32_t x, int32_t y);
void graphicsPixelSetter(RuntimeObject* g, int32_t x, int32_t y, uint32_t colour);
void graphicsDrawPolygon(RuntimeObject* g, RuntimeArray* points);
void graphicsFillPolygon(RuntimeObject* g, RuntimeArray* points);
void RuntimeGraphicsNextPage(RuntimeObject* g);
void RuntimeGraphicsDrawPicture(RuntimeObject* g, RuntimeObject* picture, int32_t x, int32_t y, int32_t w1,
                                int32_t h1, int32_t sx, int32_t sy, int32_t w2, int32_t h2);
RuntimeObject* RuntimeGraphicsClip(RuntimeObject* g, int32_t x, int32_t y, int32_t width, int32_t height);
void* RuntimeGraphicsHandleGetter(RuntimeObject* g, int32_t type);

void RuntimeGraphicsDrawString(RuntimeObject* g, stringStorage* text, int32_t x, int32_t y, int32_t width);
void RuntimeGraphicsDrawStringCondensed(RuntimeObject* g, stringStorage* text, int32_t x, int32_t y,
                                        int32_t width, int32_t condense);
int32_t RuntimeGraphicsStringWidth(RuntimeObject* g, stringStorage* text);
double RuntimeGraphicsStringWidthPrecise(RuntimeObject* g, stringStorage* text);
int32_t RuntimeGraphicsStringHeight(RuntimeObject* g, stringStorage* text, int32_t wrapWidth);
int32_t RuntimeGraphicsStringDirection(RuntimeObject* g, stringStorage* text);
int32_t RuntimeGraphicsTextHeight(RuntimeObject* g);
int32_t RuntimeGraphicsTextAscent(RuntimeObject* g);

uint32_t graphicsForeColorGetter(RuntimeObject* g, int32_t parameter);
void graphicsForeColorSetter(RuntimeObject* g, int32_t parameter, uint32_t colour);
int32_t graphicsWidthGetter(RuntimeObject* g, int32_t parameter);
int32_t graphicsHeightGetter(RuntimeObject* g, int32_t parameter);
stringStorage* graphicsTextFontGetter(RuntimeObject* g, int32_t parameter);
void graphicsTextFontSetter(RuntimeObject* g, int32_t parameter, stringStorage* name);
int32_t graphicsTextSizeGetter(RuntimeObject* g, int32_t parameter);
void graphicsTextSizeSetter(RuntimeObject* g, int32_t parameter, int32_t size);
int32_t graphicsCopiesGetter(RuntimeObject* g, int32_t parameter);
int32_t graphicsFirstPageGetter(RuntimeObject* g, int32_t parameter);
int32_t graphicsLastPageGetter(RuntimeObject* g, int32_t parameter);
int32_t graphicsBoldGetter(RuntimeObject* g, int32_t parameter);
void graphicsBoldSetter(RuntimeObject* g, int32_t parameter, int32_t on);
int32_t graphicsItalicGetter(RuntimeObject* g, int32_t parameter);
void graphicsItalicSetter(RuntimeObject* g, int32_t parameter, int32_t on);
int32_t graphicsUnderlineGetter(RuntimeObject* g, int32_t parameter);
void graphicsUnderlineSetter(RuntimeObject* g, int32_t parameter, int32_t on);
int32_t graphicsPenWidthGetter(RuntimeObject* g, int32_t parameter);
void graphicsPenWidthSetter(RuntimeObject* g, int32_t parameter, int32_t width);
int32_t graphicsPenHeightGetter(RuntimeObject* g, int32_t parameter);
void graphicsPenHeightSetter(RuntimeObject* g, int32_t parameter, int32_t height);
int32_t graphicsUseOldRendererGetter(RuntimeObject* g, int32_t parameter);
void graphicsUseOldRendererSetter(RuntimeObject* g, int32_t parameter, int32_t on);

// Drawn by the shape plotter.
void RuntimeGraphicsDrawObject(RuntimeObject* g, RuntimeObject* object2D);
void RuntimeGraphicsDrawObjectXY(RuntimeObject* g, RuntimeObject* object2D, int32_t deltaX, int32_t deltaY);
}
