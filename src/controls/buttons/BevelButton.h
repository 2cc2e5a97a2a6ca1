// The bevel button: a pane the runtime draws itself with the GTK theme (a box
// with a caption, an optional sort arrow, and pressed, hovered and selected
// looks) over an empty GtkFixed. It is no language class: the listbox builds
// one per column as its header.
#pragma once

#include <cstdint>

#include "graphics/context/TextStyle.h"
#include "windows/panes/SubPane.h"

class BevelButton;

// The button's callbacks; points are in window coordinates.
class BevelButtonDelegate {
 public:
  virtual ~BevelButtonDelegate() = default;
  virtual void MouseMoved(BevelButton*, int32_t /*x*/, int32_t /*y*/) {}
  // A press ended inside, or state change 2000 was applied.
  virtual void Clicked(BevelButton*) {}
  virtual void Pressed(BevelButton*) {}
  virtual void Dragged(BevelButton*, int32_t /*x*/, int32_t /*y*/) {}
  virtual void Hovered(BevelButton*, int32_t /*x*/, int32_t /*y*/) {}
  // True: the delegate drew the button itself.
  virtual bool Redraw(BevelButton*) { return false; }
};

// The state change that clicks a bevel button.
constexpr int32_t kBevelButtonClick = 2000;
// The arrow's room at the right of a selected button's caption.
constexpr int32_t kBevelArrowSpace = 15;

class BevelButton : public ContainerPane {
 public:
  // kind: 1 for a listbox header (stored, never read here).
  BevelButton(BevelButtonDelegate* delegate, const TextStyle& style, SubPane* parent, int32_t panelIndex,
              VQ::Point topLeft, VQ::Point bottomRight, const string& caption, int32_t kind);

  void SetCaption(const string& caption);
  const string& Caption() const { return mCaption; }
  int32_t GetValue() const { return mValue; }
  // A new value is stored; setting 1 again reverses the sort direction.
  void SetValue(int32_t value);
  void SetCaptionAlignment(int32_t alignment, int32_t offset);
  void SetTextStyle(const TextStyle& style);
  int32_t SortDirection() const { return mSortDirection; }
  // The owner's column direction given to the button, pressed or not, so a
  // later press shows and reports that direction.
  void SetSortDirection(int32_t direction);
  bool IsPressed() const { return mPressed; }
  bool IsHovered() const { return mHovered; }
  int32_t Kind() const { return mKind; }
  void ForgetDelegate() { mDelegate = nullptr; }

  // Where the caption's text starts and its baseline, for a caption of the width.
  int32_t CaptionX(int32_t captionWidth) const;

  void BecomeCurrent() override {}
  void ResignCurrent() override {}
  void Draw(Graphics* g) override;
  void Redraw() override;
  bool MouseDown(int h, int v, int modifiers) override;
  void MouseDrag(int h, int v) override;
  void MouseMove(int h, int v) override;
  void MouseUp(int h, int v) override;
  void MouseEnter() override;
  void MouseExit() override;
  void ApplyStateChange(int32_t code) override;
  void SetEnabled(bool enabled, bool redraw) override;
  void DrawAll(Graphics* g) override;
  virtual void DrawFace(Graphics* g);

 protected:
  ~BevelButton() override = default;

 private:
  void DrawCaption(Graphics* g);
  void DrawSortArrow(Graphics* g);
  void InvalidateIfShown();
  bool Inside(int h, int v) const;

  BevelButtonDelegate* mDelegate;
  string mCaption;
  int32_t mValue = 0;
  bool mPressed = false;
  bool mHovered = false;
  int32_t mKind;
  int32_t mCaptionAlignment = 0;
  int32_t mAlignmentOffset = 0;
  int32_t mSortDirection = 1;
  bool mDrawingInto = false;
  int32_t mCaptionWidth = 0;  // measured at the last drawing
};
