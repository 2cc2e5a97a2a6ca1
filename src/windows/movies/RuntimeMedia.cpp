// The movie pane, its delegate and the choice of its back-end.
#include "windows/movies/RuntimeMedia.h"

#include <gtk/gtk.h>

#include <vector>

#include "graphics/context/Graphics.h"
#include "graphics/media/GStreamerLibrary.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "windows/InertServices.h"
#include "windows/movies/GStreamerMediaPlayer.h"
#include "windows/movies/MovieClasses.h"
#include "windows/movies/XineMediaPlayer.h"
#include "windows/panes/WindowPane.h"
#include "windows/window/WindowEvents.h"

namespace {
// Shows a control's movie in a GTK drawing area and links the control to a back-end. The
// constructor makes the widget and loads the first movie; LoadMovie makes the delegate and the
// back-end once, reuses them for later movies, and turns to the platform movie service when Open
// fails. The delegate carries back-end reports to the control's events. gMaker replaces the usual
// choice for back-ends made while it is set; existing panes keep theirs.
MediaPlayerMaker gMaker = nullptr;
}  // namespace

MediaPlayerMaker SetMediaPlayerMaker(MediaPlayerMaker maker) {
  MediaPlayerMaker previous = gMaker;
  gMaker = maker;
  return previous;
}

MediaPlayer* NewMediaPlayer(MediaPlayerDelegate* delegate, RuntimeMedia* pane) {
  if (gMaker) return gMaker(delegate, pane);
  if (LoadGStreamer()) return new GStreamerMediaPlayer(delegate, pane);
  return new XineMediaPlayer(delegate, pane);
}

void RuntimeMediaPlayerDelegate::PlayStarted() { FireMoviePlayerEvent(mControl, kMoviePlayerPlayEvent); }
void RuntimeMediaPlayerDelegate::Stopped() { FireMoviePlayerEvent(mControl, kMoviePlayerStopEvent); }

// The points are given as top before left and bottom before right, vertical first.
RuntimeMedia::RuntimeMedia(MoviePlayerObject* control, SubPane* parent)
    : SubPane(parent, control->control.tabPanelIndex, VQ::Point{control->control.bounds.top, control->control.bounds.left},
              VQ::Point{control->control.bounds.bottom, control->control.bounds.right}, false),
      mVisible(control->control.visible != 0),
      mControl(control) {
  GtkWidget* area = gtk_drawing_area_new();
  SetWidget(area);
  ConnectControlSignals(this, area);
  AttachWidgetToWindow(true);
  // Has to come after the widget is in its window and before LoadMovie: with AutoPlay the back-end
  // may ask for the X window at once, and it exists only from here on.
  gtk_widget_realize(area);
  control->control.bounds = Bounds();
  LoadMovie();
}

RuntimeMedia::~RuntimeMedia() {
  // The back-end goes first because it holds a pointer to the delegate and may still use it until
  // then.
  delete mPlayer;
  mPlayer = nullptr;
  delete mDelegate;
}

bool RuntimeMedia::LoadMovie() {
  if (!mPlayer) {
    mDelegate = new RuntimeMediaPlayerDelegate(mControl);
    mPlayer = NewMediaPlayer(mDelegate, this);
    // Hands over a controller that was set before there was a back-end, within the range
    // MediaControllerSetter uses.
    if (mControl->controller >= 0 && mControl->controller <= 2) mPlayer->SetController(mControl->controller);
  }
  // Says nothing about the new movie yet, so it is cleared before the back-end is tried.
  mOnPlatformService = false;
  if (mPlayer->Open(MoviePath(mControl->movie), mControl->autoPlay != 0)) return true;
  RuntimeObject* control = reinterpret_cast<RuntimeObject*>(mControl);
  mOnPlatformService = QuickTimeAttachMovie(control, mControl->movie);
  return mOnPlatformService;
}

void RuntimeMedia::SetBounds(const VQ::Rect& r, bool invalidate) {
  SubPane::SetBounds(r, invalidate);
  // Comes after the base call, so the service finds the pane at its new bounds.
  if (mOnPlatformService) QuickTimeMoviePaneResized(reinterpret_cast<RuntimeObject*>(mControl));
}

void RuntimeMedia::Draw(Graphics* g) {
  // The placeholder is the background under the video.
  if (!g || (mPlayer && mPlayer->Draw(g))) return;
  // The context goes on to other drawing, so its colour is put back at the end.
  RGBColor previous = g->ForeColor();
  g->SetForeColor(RGBColor{kMoviePlaceholderRed, kMoviePlaceholderGreen, kMoviePlaceholderBlue});
  g->PaintRect(Bounds());
  g->SetForeColor(RGBColor{0, 0, 0});
  g->FrameRect(Bounds());
  g->SetForeColor(previous);
}

void RuntimeMedia::DrawAll(Graphics* g) {
  if (!g) {
    ReportFailedAssertion("RuntimeMedia", __LINE__, "context");
    return;
  }
  SubPane::DrawAll(g);
}

bool RuntimeMedia::MouseDown(int, int, int) {
  RequestPaneFocus(this);
  SetCurrentPane(this);
  return true;
}

bool RuntimeMedia::AcceptsFocus() { return mVisible && IsPanelShown(); }

void RuntimeMedia::ApplyStateChange(int32_t code) {
  if (code == kPaneShow || code == kPaneHide) {
    // AcceptsFocus reads this flag, so a hidden pane refuses the focus.
    mVisible = code == kPaneShow;
    Invalidate();
  }
  SubPane::ApplyStateChange(code);
}

void RuntimeMedia::Invalidate(bool) {
  SetCurrentPane(this);
  VQ::Rect r = Bounds();
  // A border takes in one more pixel on each side: top 10, left 20, bottom 110, right 220 become
  // 9, 19, 111, 221.
  if (mControl->border) r = VQ::Rect{int16_t(r.top - 1), int16_t(r.left - 1), int16_t(r.bottom + 1), int16_t(r.right + 1)};
  InvalidateRect(r);
}

void RuntimeMedia::ReleaseChildren() {
  // Out of the window's list while the children look for their enclosing pane,
  // which would otherwise be this one.
  WindowPane* window = GetPaneWindow(this);
  uint32_t place = 0;
  bool listed = false;
  if (window) {
    SimpleVector<SubPane*>& list = window->MutablePaneList();
    while (place < list.size() && list[place] != this) ++place;
    // The search ends at the list's size when the pane is not in it; then nothing is removed here
    // or put back below.
    listed = place < list.size();
    if (listed) list.RemoveAt(place);
  }
  // A copy, because RemoveChild changes the child list and a walk over the live one would skip
  // entries.
  std::vector<SubPane*> children;
  for (uint32_t i = 0; i < ChildCount(); ++i) children.push_back(ChildAt(i));
  SubPane* own = GetEventTarget();
  for (SubPane* child : children) {
    // The event target stays a child of this pane.
    if (child == own) continue;
    child->ReparentToEnclosing(false, true);
    RemoveChild(child);
  }
  if (listed) window->MutablePaneList().InsertAt(place, this);
}
