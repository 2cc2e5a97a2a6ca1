// The progress-bar pane: a GtkProgressBar showing value / maximum, or, with a
// maximum of 0 or less, an indeterminate bar that a background task pulses
// every 10 ticks while it is shown. It fires its object's mouse events itself.
#pragma once

#include <cstdint>
#include <memory>

#include "runtime/loop/BackgroundTask.h"
#include "windows/panes/SubPane.h"

// The width of the fill inside a trough of the bar's width (2 pixels of
// border each side): value / maximum of width - 4, clamped to 0..width - 4 as
// the bar on screen clamps its fraction, in 64-bit arithmetic; 0 for a
// maximum of 0 or less.
int32_t ProgressFillWidth(int32_t value, int32_t maximum, int32_t width);

class ProgressBarPane : public SubPane {
 public:
  ProgressBarPane(SubPane* parent, int32_t panelIndex, const VQ::Rect& r, int32_t value, int32_t maximum);

  void SetObject(RuntimeObject* object) { mObject = object; }
  // An indeterminate bar only stores it.
  void SetValue(int32_t value);
  // Positive: a determinate bar showing the stored value; otherwise pulsing.
  void SetMaximum(int32_t maximum);
  // The pulse task while the bar is indeterminate, else nil.
  BackgroundTask* PulseTask() const { return mPulse.get(); }
  // One pulse, when the bar is shown and has its GDK window.
  void Pulse();
  int32_t Pulses() const { return mPulses; }

  bool MouseDown(int h, int v, int modifiers) override;
  void MouseDrag(int h, int v) override;
  void MouseUp(int h, int v) override;
  void DrawAll(Graphics* g) override;

 protected:
  ~ProgressBarPane() override;

 private:
  int32_t mValue;
  int32_t mMaximum;
  RuntimeObject* mObject = nullptr;  // not counted
  std::unique_ptr<BackgroundTask> mPulse;
  int32_t mPulses = 0;
};
