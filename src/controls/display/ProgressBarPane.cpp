// The progress-bar pane over a GtkProgressBar.
#include "controls/display/ProgressBarPane.h"

#include <algorithm>

#include "controls/display/PaneMouseEvents.h"
#include "controls/display/ProgressBarObject.h"
#include "graphics/context/Graphics.h"
#include "graphics/gtk/GraphicsGTK.h"

namespace {

// Shows value / maximum in a GtkProgressBar, or pulses the bar when the maximum is not positive.
// SetMaximum switches between the two modes by creating or dropping the pulse task, and SetValue
// only touches the widget in the determinate mode. DrawAll paints from the stored numbers, not
// from the widget, using ProgressFillWidth.
constexpr int32_t kPulseTicks = 10;  // 166 ms

class ProgressPulseTask : public BackgroundTask {
 public:
  // The pane owns this task through mPulse, so the plain pointer back to it does not outlive the
  // pane.
  explicit ProgressPulseTask(ProgressBarPane* pane) : BackgroundTask(kPulseTicks), mPane(pane) {}
  void Run() override { mPane->Pulse(); }

 private:
  ProgressBarPane* mPane;
};

}  // namespace

// A value of 50 out of 200 in a width of 104 gives a trough of 100 and a fill of 25; a value of
// 250 would give 125 and is cut to 100. The trough is held at 0 or more, so a width below 4 still
// gives the clamp a valid range.
int32_t ProgressFillWidth(int32_t value, int32_t maximum, int32_t width) {
  if (maximum <= 0) return 0;
  int64_t trough = std::max<int64_t>(int64_t(width) - 4, 0);
  int64_t fill = int64_t(value) * trough / maximum;
  return int32_t(std::clamp<int64_t>(fill, 0, trough));
}

ProgressBarPane::ProgressBarPane(SubPane* parent, int32_t panelIndex, const VQ::Rect& r, int32_t value,
                                 int32_t maximum)
    : SubPane(parent, panelIndex, VQ::Point{r.top, r.left}, VQ::Point{r.bottom, r.right}, true),
      mValue(value),
      mMaximum(maximum) {
  SetWidget(gtk_progress_bar_new());
  AttachWidgetToWindow(true);
  // Runs last because it needs the widget and mValue: it either shows the stored value or starts
  // the pulsing.
  SetMaximum(maximum);
}

ProgressBarPane::~ProgressBarPane() = default;

void ProgressBarPane::SetValue(int32_t value) {
  // Stored before the early return, so a value set while the bar is indeterminate appears once
  // SetMaximum gets a positive maximum.
  mValue = value;
  if (mMaximum < 1) return;
  // 30 of 120 gives 0.25, and 150 of 120 is held at 1.0. The check above keeps the divisor
  // positive.
  double fraction = std::clamp(double(value) / double(mMaximum), 0.0, 1.0);
  if (GtkWidget* bar = GetWidget()) gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar), fraction);
}

void ProgressBarPane::SetMaximum(int32_t maximum) {
  mMaximum = maximum;
  if (maximum > 0) {
    // The task goes first, so no further pulse disturbs the fraction set next.
    mPulse.reset();
    SetValue(mValue);
    return;
  }
  if (GtkWidget* bar = GetWidget()) gtk_progress_bar_set_pulse_step(GTK_PROGRESS_BAR(bar), 0.1);
  // An existing task is kept, so going from 0 to -1 does not restart the pulse interval.
  if (!mPulse) mPulse = std::make_unique<ProgressPulseTask>(this);
}

void ProgressBarPane::Pulse() {
  GtkWidget* bar = GetWidget();
  // The task keeps running while the bar is hidden; those turns are skipped and not counted in
  // mPulses.
  if (!bar || !IsVisible() || !IsPanelShown() || !bar->window || !GTK_WIDGET_VISIBLE(bar)) return;
  gtk_progress_bar_pulse(GTK_PROGRESS_BAR(bar));
  ++mPulses;
}

bool ProgressBarPane::MouseDown(int h, int v, int) {
  return FirePaneMouseDown(this, mObject, ProgressBarEventDescriptor(kProgressBarMouseDown), h, v);
}
void ProgressBarPane::MouseDrag(int h, int v) {
  FirePaneMouseEvent(this, mObject, ProgressBarEventDescriptor(kProgressBarMouseDrag), h, v);
}
void ProgressBarPane::MouseUp(int h, int v) {
  FirePaneMouseEvent(this, mObject, ProgressBarEventDescriptor(kProgressBarMouseUp), h, v);
}

void ProgressBarPane::DrawAll(Graphics* g) {
  GtkWidget* bar = GetWidget();
  GdkDrawable* drawable = g ? GraphicsGdkDrawable(g) : nullptr;
  if (!bar || !drawable) return;
  if (!bar->window) gtk_widget_realize(bar);
  GdkRectangle r = {Left() - g->OriginX(), Top() - g->OriginY(), Width(), Height()};
  GtkStyle* style = gtk_widget_get_style(bar);
  gtk_paint_box(style, drawable, GTK_STATE_NORMAL, GTK_SHADOW_IN, &r, bar, "trough", r.x, r.y, r.width, r.height);
  // An indeterminate bar gets 0 here and is drawn as an empty trough.
  int32_t fill = ProgressFillWidth(mValue, mMaximum, Width());
  if (fill > 0)
    gtk_paint_box(style, drawable, GTK_STATE_PRELIGHT, GTK_SHADOW_OUT, &r, bar, "bar", r.x + 2, r.y + 2, fill,
                  r.height - 4);
  SubPane::DrawAll(g);
}
