// The binding of the window-manager theme library: its seven functions looked up
// once, the theme loaded by name once, and the border query.
#include "windows/screens/FrameTheme.h"

#include <dlfcn.h>
#include <glib.h>

#include <string>

#include <gtk/gtk.h>

#include <algorithm>

#include "graphics/context/Graphics.h"
#include "graphics/drawables/DrawablePane.h"
#include "graphics/pictures/Picture.h"
#include "runtime/support/UnixHelper.h"
#include "windows/UIColours.h"
#include "windows/screens/ThemeName.h"
#include "windows/window/Window.h"
#include "windows/window/WindowList.h"

namespace {

// Opens the window-manager theme library at run time and uses it to answer border widths and to
// paint a whole window frame into an offscreen pane. Both services go through LoadedState, which
// binds the functions and loads the theme on the first call and keeps the outcome, good or bad,
// from then on. Text height comes from a measure function installed from outside, and each service
// remembers its own first non-zero value. The extern C entry points convert frame types and
// integer flags and pass the work on.
constexpr const char* kLibraryName = "libmetacity-private.so";

// The library's functions and records, declared here from what the binding passes.
using ThemeHandle = void*;

// Buttons by function: the menu, minimize, maximize and close; kButtonNone ends a corner.
enum : int { kButtonMenu = 0, kButtonMinimize = 1, kButtonMaximize = 2, kButtonClose = 3, kButtonNone = 4 };
constexpr int kButtonsPerCorner = 4;
// Handed to the library by address, so the order and length of the two arrays are part of its
// binary interface. An unused slot has to hold kButtonNone, because 0 means the menu button.
struct ButtonLayout {
  int left[kButtonsPerCorner];
  int right[kButtonsPerCorner];
};
// One state per button part, all normal (0); more entries than the library reads.
constexpr int kButtonStateCount = 16;

using DrawFrame = void (*)(ThemeHandle theme, GtkWidget* widget, GdkDrawable* drawable, const GdkRectangle* clip,
                           int xOffset, int yOffset, int frameKind, int flags, int clientWidth, int clientHeight,
                           PangoLayout* title, int textHeight, const ButtonLayout* buttons, const int* buttonStates,
                           GdkPixbuf* miniIcon, GdkPixbuf* icon);

struct FrameLibrary {
  ThemeHandle (*getCurrent)();
  void (*setCurrent)(const char* name, gboolean forceReload);
  ThemeHandle (*load)(const char* name, GError** error);
  DrawFrame drawFrame;
  void (*getFrameBorders)(ThemeHandle theme, int frameKind, int textHeight, int flags, int* top, int* bottom,
                          int* left, int* right);
  GdkPixbuf* (*getMiniIcon)();
  GdkPixbuf* (*getIcon)();
};

// When available is true, every function is bound and theme is not null; the library must not be
// called before that. A text height of 0 means not measured yet.
struct FrameState {
  bool tried = false;
  bool available = false;
  FrameLibrary library = {};
  ThemeHandle theme = nullptr;
  int borderTextHeight = 0;
  int drawTextHeight = 0;
};

FrameState& State() {
  static FrameState state;
  return state;
}

// F is deduced from the slot, so the untyped address from dlsym takes the type declared in
// FrameLibrary; that declaration must match the library's function.
template <typename F>
bool Bind(void* handle, const char* name, F* slot) {
  *slot = reinterpret_cast<F>(dlsym(handle, name));
  return *slot != nullptr;
}

bool BindLibrary(void* handle, FrameLibrary* l) {
  // Bind stands to the left of && from here on so that a miss does not stop the later lookups:
  // each slot gets its address or null, and one miss makes the result false.
  bool all = Bind(handle, "meta_theme_get_current", &l->getCurrent);
  all = Bind(handle, "meta_theme_set_current", &l->setCurrent) && all;
  all = Bind(handle, "meta_theme_load", &l->load) && all;
  all = Bind(handle, "meta_theme_draw_frame", &l->drawFrame) && all;
  all = Bind(handle, "meta_theme_get_frame_borders", &l->getFrameBorders) && all;
  all = Bind(handle, "meta_preview_get_mini_icon", &l->getMiniIcon) && all;
  all = Bind(handle, "meta_preview_get_icon", &l->getIcon) && all;
  return all;
}

FrameState& LoadedState() {
  FrameState& s = State();
  if (s.tried) return s;
  // Set before the steps that can fail, so a missing library, function or theme is not looked for
  // again on later calls.
  s.tried = true;
  void* handle = UnixHelper::LoadLibrary(string(kLibraryName));
  if (!handle || !BindLibrary(handle, &s.library)) return s;
  std::string name = CurrentThemeName();
  if (name.empty()) return s;
  GError* error = nullptr;
  s.theme = s.library.load(name.c_str(), &error);
  // The error is ours to free; whether the theme is usable is decided by the returned pointer
  // alone.
  if (error) g_error_free(error);
  s.available = s.theme != nullptr;
  return s;
}

// Null until installed: the border query then answers false, while the frame drawing takes a text
// height of 0.
FrontWindowMeasure gMeasure = nullptr;

}  // namespace

// _DrawWindow's work, kept out of the entry point.
__attribute__((noinline)) static RuntimeObject* DrawWindowPicture(stringStorage* title, int32_t width,
                                                                  int32_t height, int32_t frameType, int32_t minBox,
                                                                  int32_t maxBox, int32_t closeBox, int32_t growBox,
                                                                  RuntimeObject* backdrop, int32_t stretchBackdrop);

FrontWindowMeasure SetFrontWindowMeasure(FrontWindowMeasure measure) {
  FrontWindowMeasure previous = gMeasure;
  gMeasure = measure;
  return previous;
}

int32_t FrameKindOfFrameType(int32_t frameType) { return frameType == 3 || frameType == 7 ? 3 : 0; }

bool FrameThemeAvailable() { return LoadedState().available; }

bool GetMetacityFrameBorders(int32_t frameKind, int32_t* left, int32_t* right, int32_t* top, int32_t* bottom) {
  FrameState& s = LoadedState();
  // Measured on every call, because a negative answer refuses the query even when a height is
  // already stored. The stored height, not this one, goes to the library.
  int32_t textHeight = gMeasure ? gMeasure() : -1;
  if (!s.available || textHeight < 0) return false;
  if (!s.borderTextHeight) s.borderTextHeight = textHeight;
  int t = 0, b = 0, l = 0, r = 0;
  s.library.getFrameBorders(s.theme, frameKind, s.borderTextHeight, 0x1, &t, &b, &l, &r);
  if (left) *left = l;
  if (right) *right = r;
  if (top) *top = t;
  if (bottom) *bottom = b;
  return true;
}

namespace {

// Combined by OR: a frame with minimize and close boxes gets 0xC42 | 0x4 | 0x1 = 0xC47, and one
// with everything gets 0xC7F.
constexpr int kFrameFlags = 0xC42, kMinimizeFlag = 0x4, kMaximizeFlag = 0x8, kCloseFlag = 0x1, kGrowFlags = 0x30;
constexpr int32_t kFillColour = 2;
constexpr int32_t kFrameDepth = 32;

// Has to run before the theme draws, since it paints over the whole pane; the colour stays
// wherever the frame and backdrop leave it uncovered.
void Fill(DrawablePane* pane, int width, int height) {
  Graphics* g = pane->NewGraphics();
  if (!g) return;
  UIColour c = GetSystemColor(kFillColour);
  g->SetForeColor(RGBColor{c.red, c.green, c.blue});
  g->PaintRect(VQ::Rect{0, 0, int16_t(height), int16_t(width)});
  DeleteGraphics(g);
}

// The backdrop's top-left part, at most the client size, into the client area:
// stretched over all of it or at its own size.
void DrawBackdrop(DrawablePane* pane, RuntimeObject* backdrop, bool stretch, const VQ::Rect& client) {
  Drawable* image = PictureDrawable(backdrop);
  if (!image) return;
  int pw = 0, ph = 0;
  image->GetSize(pw, ph);
  // With a client 300 wide, a picture 800 wide gives its left 300 columns, stretched or not; one
  // 100 wide gives all 100, drawn 300 wide when stretched and 100 wide otherwise.
  int sw = std::min(pw, client.right - client.left), sh = std::min(ph, client.bottom - client.top);
  int dw = stretch ? client.right - client.left : sw, dh = stretch ? client.bottom - client.top : sh;
  Graphics* g = pane->NewGraphics();
  if (!g) return;
  g->DrawDrawable(client.left, client.top, dw, dh, image, 0, 0, sw, sh, PictureTransparent(backdrop) != 0);
  DeleteGraphics(g);
}

}  // namespace

// Gets the borders first, since they fix the pane's size, then paints in layers: fill, theme
// frame, backdrop. The caller takes over the new pane.
DrawablePane* DrawMetacityWindowFrame(const char* title, int32_t clientWidth, int32_t clientHeight,
                                      int32_t frameKind, bool minimizeBox, bool maximizeBox, bool closeBox,
                                      bool growBox, RuntimeObject* backdrop, bool stretchBackdrop) {
  FrameState& s = LoadedState();
  Window* front = GetWindowListEntry(0);
  if (!s.available || !front) return nullptr;
  // A height of 0 is not kept as measured, so the next call asks again. This value is separate
  // from the one the border query stores.
  if (!s.drawTextHeight) s.drawTextHeight = gMeasure ? gMeasure() : 0;
  int flags = kFrameFlags | (minimizeBox ? kMinimizeFlag : 0) | (maximizeBox ? kMaximizeFlag : 0) |
              (closeBox ? kCloseFlag : 0) | (growBox ? kGrowFlags : 0);
  int top = 0, bottom = 0, left = 0, right = 0;
  // Asked with the same flags and text height as the drawing below, so that the pane's size and
  // the client rectangle agree with the frame the theme paints.
  s.library.getFrameBorders(s.theme, frameKind, s.drawTextHeight, flags, &top, &bottom, &left, &right);
  int width = clientWidth + left + right, height = clientHeight + top + bottom;
  // The rectangle's fields run top, left, bottom, right, so height comes before width.
  auto* pane = new DrawablePane(VQ::Rect{0, 0, int16_t(height), int16_t(width)}, kFrameDepth);
  Fill(pane, width, height);

  ButtonLayout buttons;
  std::fill(std::begin(buttons.left), std::end(buttons.left), kButtonNone);
  std::fill(std::begin(buttons.right), std::end(buttons.right), kButtonNone);
  buttons.left[0] = kButtonMenu;
  // The chosen buttons are packed without gaps, since kButtonNone ends a corner: with only
  // maximize and close, the corner reads 2, 3, 4, 4. At most three are set, so an end marker
  // remains.
  int n = 0;
  if (minimizeBox) buttons.right[n++] = kButtonMinimize;
  if (maximizeBox) buttons.right[n++] = kButtonMaximize;
  if (closeBox) buttons.right[n++] = kButtonClose;
  int states[kButtonStateCount] = {};
  GtkWidget* widget = GTK_WIDGET(front->GetGtkWindow());
  // The layout takes its font and style from the front window's widget, which is why a front
  // window is required; it is released once the frame is drawn.
  PangoLayout* layout = gtk_widget_create_pango_layout(widget, title ? title : "");
  s.library.drawFrame(s.theme, widget, pane->GetPixmap(), nullptr, 0, 0, frameKind, flags, clientWidth,
                      clientHeight, layout, s.drawTextHeight, &buttons, states, s.library.getMiniIcon(),
                      s.library.getIcon());
  g_object_unref(layout);

  // With borders of 20 at the top and 4 elsewhere, a 300 by 200 client makes a pane 308 by 224,
  // and this rectangle is top 20, left 4, bottom 220, right 304.
  VQ::Rect client{int16_t(top), int16_t(left), int16_t(height - bottom), int16_t(width - right)};
  if (backdrop) DrawBackdrop(pane, backdrop, stretchBackdrop, client);
  // The theme painted straight into the pixmap, not through a Graphics of the pane, so this comes
  // after all the drawing.
  pane->InvalidateCache();
  return pane;
}

extern "C" RuntimeObject* SystemDrawWindow(RuntimeObject*, stringStorage* title, int32_t width, int32_t height,
                                          int32_t frameType, int32_t minBox, int32_t maxBox, int32_t closeBox,
                                          int32_t growBox, RuntimeObject* backdrop, int32_t stretchBackdrop,
                                          int32_t) noexcept {
  return DrawWindowPicture(title, width, height, frameType, minBox, maxBox, closeBox, growBox, backdrop,
                           stretchBackdrop);
}

extern "C" void SystemGetWindowMetrics(RuntimeObject*, int32_t frameType, int32_t* top, int32_t* left,
                                       int32_t* bottom) noexcept {
  // A refused query leaves these untouched, so the zeros are what the caller then gets.
  int32_t l = 0, r = 0, t = 0, b = 0;
  GetMetacityFrameBorders(FrameKindOfFrameType(frameType), &l, &r, &t, &b);
  if (top) *top = t;
  if (left) *left = l;
  if (bottom) *bottom = b;
}

static RuntimeObject* DrawWindowPicture(stringStorage* title, int32_t width, int32_t height, int32_t frameType,
                                        int32_t minBox, int32_t maxBox, int32_t closeBox, int32_t growBox,
                                        RuntimeObject* backdrop, int32_t stretchBackdrop) {
  // Kept in a local because the C string passed below points into it and must last through the
  // drawing.
  string utf8 = string(title).GetUTF8String();
  DrawablePane* pane = DrawMetacityWindowFrame(utf8.CString(), width, height, FrameKindOfFrameType(frameType),
                                               minBox != 0, maxBox != 0, closeBox != 0, growBox != 0, backdrop,
                                               stretchBackdrop != 0);
  return NewPictureOfDrawable(pane);
}
