// The scroller pane: one GtkScrollbar or GtkScale, horizontal or vertical,
// whose whole-number value changes reach a delegate, and which can fire the
// mouse events of a language control. The range and its enabled state follow
// a ScrollRange, mirrored into the widget's adjustment. Owners: the ScrollBar
// and Slider controls (their routers are the delegates) and the listbox's own
// scroll bars (no language object).
#pragma once

#include <cstdint>

#include "windows/controls/ScrollRange.h"
#include "windows/panes/SubPane.h"

class Graphics;
class Scroller;
struct EventDescriptor;

// The callbacks of a scroller; each is empty here.
class ScrollerDelegate {
 public:
  virtual ~ScrollerDelegate() = default;
  // The whole-number value changed, by the user or the program.
  virtual void ValueChanged(Scroller*, int32_t /*oldValue*/, int32_t /*newValue*/) {}
  virtual void GotFocus(Scroller*) {}
  virtual void LostFocus(Scroller*) {}
  // Not called by the scroller (the wheel reaches SubPane::MouseWheel); false: nothing done.
  virtual bool MouseWheel(Scroller*, int32_t, int32_t, int32_t) { return false; }
};

// The mouse events of the language control, by class.
struct ScrollerMouseEvents {
  const EventDescriptor* mouseDown;
  const EventDescriptor* mouseDrag;
  const EventDescriptor* mouseUp;
};

class Scroller : public ContainerPane {
 public:
  Scroller(bool vertical, ScrollerDelegate* delegate, SubPane* parent, int32_t panelIndex, VQ::Point topLeft,
           VQ::Point bottomRight, bool liveScroll, bool slider);

  // Cut toward zero from the adjustment.
  virtual int32_t GetValue();
  // Clamped into the range; a change is reported like the user's. The setters
  // hold the pane while they run: when a report's handler closes it, the setter
  // stops, and the pane is gone once the setter returns.
  virtual void SetValue(int32_t value);
  // A bound that cannot pair with the other is held and disables the pane
  // until a valid pair comes (see ScrollRange).
  virtual void SetMinimum(int32_t value);
  virtual void SetMaximum(int32_t value);
  int32_t GetMinimum() const { return mRange.Minimum(); }
  int32_t GetMaximum() const { return mRange.Maximum(); }
  int32_t GetLineStep();
  int32_t GetPageStep();
  void SetLineStep(int32_t value);
  void SetPageStep(int32_t value);

  bool IsSlider() const { return mSlider; }
  bool IsVertical() const { return mVertical; }
  const ScrollRange& Range() const { return mRange; }
  int32_t WheelStep() const { return mWheelStep; }
  void SetWheelStep(int32_t step) { mWheelStep = step; }
  // False keeps the pane out of the keyboard focus (Tab and clicks alike).
  bool AcceptFocus() const { return mAcceptFocus; }
  void SetAcceptFocus(bool accept);
  // The control whose MouseDown, MouseDrag and MouseUp the pane fires (nil: none).
  void SetLanguageObject(RuntimeObject* object, const ScrollerMouseEvents& events);
  // The owner is going away: nothing is reported to it any more.
  void ForgetOwner();
  ScrollerDelegate* GetDelegate() const { return mDelegate; }

  // The owner's Enabled: the pane is enabled only when it agrees with the range.
  void SetEnabled(bool enabled, bool redraw) override;
  SubPane* GetEventTarget() override { return this; }
  bool AcceptsFocus() override { return mAcceptFocus && SubPane::AcceptsFocus(); }
  // The language MouseDown (locked); true answered keeps GTK from the press
  // and makes the pane track the mouse.
  bool MouseDown(int h, int v, int modifiers) override;
  void MouseDrag(int h, int v) override;
  void MouseUp(int h, int v) override;
  // Delta times the wheel step, along the pane's orientation; false when 0.
  bool MouseWheel(int h, int v, int dx, int dy) override;
  void GotFocus() override;
  void LostFocus() override;
  void DrawAll(Graphics* g) override;

 protected:
  ~Scroller() override = default;

 private:
  static void OnValueChanged(GtkRange* widget, gpointer pane);
  // A change of the whole-number value since the last report goes to the delegate.
  void ReportValue();
  GtkAdjustment* Adjustment(int line);
  // False when a report closed the pane.
  bool ApplyRange();
  void ApplyEnabled();
  bool FireMouse(const EventDescriptor* event, int h, int v, bool* answer);

  bool mSlider;
  int32_t mLastValue = 0;
  ScrollerDelegate* mDelegate;
  int32_t mWheelStep = 1;
  bool mAcceptFocus = true;
  RuntimeObject* mObject = nullptr;
  ScrollerMouseEvents mMouseEvents = {};
  bool mVertical;
  ScrollRange mRange;
};

// The pane at the rectangle given by its corners in the parent window.
Scroller* NewHorizontalScroller(ScrollerDelegate* delegate, SubPane* parent, int32_t panelIndex, VQ::Point topLeft,
                                VQ::Point bottomRight, bool liveScroll, bool slider);
Scroller* NewVerticalScroller(ScrollerDelegate* delegate, SubPane* parent, int32_t panelIndex, VQ::Point topLeft,
                              VQ::Point bottomRight, bool liveScroll, bool slider);
// Vertical when taller than wide.
Scroller* NewScrollBarScroller(ScrollerDelegate* delegate, SubPane* parent, int32_t panelIndex, VQ::Point topLeft,
                               VQ::Point bottomRight, bool liveScroll);
Scroller* NewSliderScroller(ScrollerDelegate* delegate, SubPane* parent, int32_t panelIndex, VQ::Point topLeft,
                            VQ::Point bottomRight, bool liveScroll);
