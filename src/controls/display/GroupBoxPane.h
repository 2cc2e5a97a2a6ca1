// The group-box pane: a GtkFrame with a caption that holds the panes inside
// its bounds (which makes the radio buttons inside it a group of their own)
// and fires its language object's mouse events itself.
#pragma once

#include "graphics/context/TextStyle.h"
#include "windows/panes/SubPane.h"

class GroupBoxPane : public ContainerPane {
 public:
  GroupBoxPane(SubPane* parent, int32_t panelIndex, const VQ::Rect& r, const string& caption,
               const TextStyle& style);

  void SetObject(RuntimeObject* object) { mObject = object; }
  // The frame's label text, marked UTF-8; nil when the frame has no label.
  string GetCaption();
  void SetCaption(const string& caption);
  void SetTextStyle(const TextStyle& style);

  bool MouseDown(int h, int v, int modifiers) override;
  void MouseDrag(int h, int v) override;
  void MouseUp(int h, int v) override;
  bool PassesUnhandledClicks() override { return true; }
  // The etched frame with a gap for the caption, the caption, then the children.
  void DrawAll(Graphics* g) override;

 protected:
  ~GroupBoxPane() override = default;

 private:
  GtkWidget* Label();

  string mCaption;
  TextStyle mTextStyle;
  RuntimeObject* mObject = nullptr;  // not counted
};
