// The panes of the line and shape controls: each an empty GtkFixed in the
// window that draws its figure through a Graphics, keeps copies of the
// figure's colours and widths (which the pane-backed accessors read and write
// at the byte offsets ShapePaneOffset gives) and fires its object's mouse
// events itself. A click the figure does not take falls through.
#pragma once

#include <cstdint>

#include "windows/panes/SubPane.h"

struct EventDescriptor;

class ShapePane : public SubPane {
 public:
  // mouseDown points at the class's three mouse events, in table order.
  ShapePane(SubPane* parent, int32_t panelIndex, const VQ::Rect& r, RuntimeObject* object,
            const EventDescriptor* mouseEvents);

  bool MouseDown(int h, int v, int modifiers) override;
  void MouseDrag(int h, int v) override;
  void MouseUp(int h, int v) override;
  bool PassesUnhandledClicks() override { return true; }

 protected:
  ~ShapePane() override = default;
  // Whether the click may reach the MouseDown event: enabled panes by default.
  virtual bool TakesClickAt(int h, int v);

 private:
  RuntimeObject* mObject;  // not counted
  const EventDescriptor* mMouseEvents;
};

class EditLine : public ShapePane {
 public:
  using ShapePane::ShapePane;

  void SetEndpoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void Draw(Graphics* g) override;
  // The endpoints' box grown by the width on every side.
  void Invalidate(bool erase = true) override;
  void DrawInto(Graphics* g, int h, int v) override;

  int32_t mX1 = 0, mY1 = 0, mX2 = 0, mY2 = 0;
  int32_t mColor = 0;
  int16_t mWidth = 0;

 protected:
  ~EditLine() override = default;
  // A disabled line still takes clicks; any line only those within 6 pixels.
  bool TakesClickAt(int h, int v) override;
};

class EditOval : public ShapePane {
 public:
  using ShapePane::ShapePane;
  void Draw(Graphics* g) override;

  int32_t mFillColor = 0, mBorderColor = 0;
  int16_t mBorderWidth = 0;

 protected:
  ~EditOval() override = default;
};

class EditRect : public ShapePane {
 public:
  using ShapePane::ShapePane;
  void Draw(Graphics* g) override;

  int32_t mFillColor = 0, mTopLeftColor = 0, mBottomRightColor = 0;
  int16_t mBorderWidth = 0;

 protected:
  ~EditRect() override = default;
};

class EditRoundRect : public ShapePane {
 public:
  using ShapePane::ShapePane;
  void Draw(Graphics* g) override;

  int32_t mFillColor = 0, mBorderColor = 0;
  int16_t mBorderWidth = 0, mOvalWidth = 0, mOvalHeight = 0;

 protected:
  ~EditRoundRect() override = default;
};
