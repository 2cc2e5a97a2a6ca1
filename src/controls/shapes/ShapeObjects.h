// The Line, Oval, Rectangle and RoundRectangle language classes: their objects
// (the RectControl part, then the figure's values at the offsets compiled code
// and the property parameters name), their definitions and entry points.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/objects/ObjectDefinition.h"
#include "windows/panes/ControlObject.h"

// The coordinates are stored as both x values, then both y values, while EditLine::SetEndpoints
// takes x1, y1, x2, y2, so copying them across in field order would mix the axes. With y2 checked
// at 136, x1 sits at 124, directly after the control part.
struct LineObject {
  ControlObject control;
  int32_t x1, x2, y1, y2;  // window coordinates
  int16_t borderWidth;
  int32_t lineColor;
};

struct OvalObject {
  ControlObject control;
  int32_t fillColor, borderColor;
  int16_t borderWidth;
};

struct RectangleObject {
  ControlObject control;
  int32_t fillColor, topLeftColor, bottomRightColor;
  int16_t borderWidth;
};

// The three 16-bit values lie side by side at 132, 134 and 136. They end at 138, and alignment to
// four bytes rounds the size up to 140.
struct RoundRectangleObject {
  ControlObject control;
  int32_t fillColor, borderColor;
  int16_t borderWidth, ovalWidth, ovalHeight;
};

#if defined(__i386__)
// The offsets are checked on 32-bit x86 only, because ControlObject holds pointers whose size
// moves every later field on other targets. A field added or reordered above stops that build
// here.
static_assert(offsetof(LineObject, y2) == 136 && offsetof(LineObject, borderWidth) == 140 &&
                  offsetof(LineObject, lineColor) == 144 && sizeof(LineObject) == 148,
              "line fields");
static_assert(offsetof(OvalObject, borderWidth) == 132 && sizeof(OvalObject) == 136, "oval fields");
static_assert(offsetof(RectangleObject, borderWidth) == 136 && sizeof(RectangleObject) == 140, "rectangle fields");
static_assert(offsetof(RoundRectangleObject, ovalWidth) == 134 && offsetof(RoundRectangleObject, ovalHeight) == 136 &&
                  sizeof(RoundRectangleObject) == 140,
              "round rectangle fields");
#endif

ObjectDefinition* GetLineDefinition();
ObjectDefinition* GetOvalDefinition();
ObjectDefinition* GetRectangleDefinition();
ObjectDefinition* GetRoundRectangleDefinition();

extern "C" {
void LineCreatePane(RuntimeObject* line);
void OvalCreatePane(RuntimeObject* oval);
void RectCreatePane(RuntimeObject* rect);
void RoundRectCreatePane(RuntimeObject* rect);
void linePosSetter(RuntimeObject* line, int32_t offset, int32_t value);
}
