// Window frames in the desktop's window-manager theme, through the theme library
// "libmetacity-private.so" opened by name at run time. Without the library, any
// of its seven functions or a loadable theme, the frame services answer nil or
// false and report nothing.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"

class DrawablePane;

// The text height of the front window's drawing context, -1 when there is no
// window; the window layer installs it. Answers the previous one.
using FrontWindowMeasure = int32_t (*)();
FrontWindowMeasure SetFrontWindowMeasure(FrontWindowMeasure measure);

// The frame kind the System object passes: 3 for frame types 3 and 7, else 0.
int32_t FrameKindOfFrameType(int32_t frameType);

// True with the border widths of a frame of this kind (outputs left alone
// otherwise); needs the theme and a front window, whose text height it measures once.
bool GetMetacityFrameBorders(int32_t frameKind, int32_t* left, int32_t* right, int32_t* top, int32_t* bottom);

// A new 32-bit offscreen picture pane of the client size plus the borders,
// filled with interface colour 2, the frame drawn by the theme around the client
// area and the backdrop (a Picture, may be nil) drawn into it, stretched or at
// its own size, transparent when its Transparent is set; nil when the theme or a
// front window is missing.
DrawablePane* DrawMetacityWindowFrame(const char* title, int32_t clientWidth, int32_t clientHeight, int32_t frameKind,
                              bool minimizeBox, bool maximizeBox, bool closeBox, bool growBox,
                              RuntimeObject* backdrop, bool stretchBackdrop);

// Whether the library with all seven functions and a theme was found (looked up once).
bool FrameThemeAvailable();

extern "C" {
// The System object's _DrawWindow: the frame's pane wrapped in a Picture; nil
// without the theme or a front window. The fill colour is not used.
RuntimeObject* SystemDrawWindow(RuntimeObject* system, stringStorage* title, int32_t width, int32_t height,
                                int32_t frameType, int32_t minBox, int32_t maxBox, int32_t closeBox, int32_t growBox,
                                RuntimeObject* backdrop, int32_t stretchBackdrop, int32_t pictureFillColor) noexcept;
// The System object's _GetWindowMetrics: the top, left and bottom borders of a
// frame of the type; all three 0 when the theme is unavailable.
void SystemGetWindowMetrics(RuntimeObject* system, int32_t frameType, int32_t* top, int32_t* left,
                            int32_t* bottom) noexcept;
}
