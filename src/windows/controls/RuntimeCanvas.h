// The pane of Canvas and EmbeddedWindowControl objects: a container over a
// GtkFixed without a GDK window of its own, so that it draws into its window's
// under the controls placed on it. It holds its language object (not counted:
// the object outlives its pane) and fires the object's events itself, looking
// each handler up as it fires. For an embedded window control it also keeps the
// template window's stored size, Moved, Resized, Resizing, Activate and
// Deactivate in step with the pane.
#pragma once

#include "windows/panes/SubPane.h"

class RuntimeCanvas : public ContainerPane {
 public:
  RuntimeCanvas(RuntimeObject* object, SubPane* window, int32_t panelIndex, VQ::Point topLeft,
                VQ::Point bottomRight);

  RuntimeObject* Object() const { return mObject; }
  bool CanvasVisible() const { return mCanvasVisible; }

  void BecomeCurrent() override;
  void Draw(Graphics* g) override;
  bool MouseDown(int h, int v, int modifiers) override;
  bool ContextualMouseDown(int h, int v, int modifiers) override;
  void MouseDrag(int h, int v) override;
  void MouseUp(int h, int v) override;
  void Activate() override;
  void Deactivate() override;
  void LostFocus() override;
  void GotFocus() override;
  bool AcceptsFocus() override;
  void SetBounds(const VQ::Rect& r, bool invalidate) override;
  bool KeyDown(int character, int key, int modifiers) override;
  void ApplyStateChange(int32_t code) override;
  void EnableMenuItems() override;
  bool AdjustInvalidRect(VQ::Rect* r) override;
  void DrawAll(Graphics* g) override;
  // live: the window is being resized by the user (SubPane's invalidate flag).
  void Resize(const VQ::Rect& r, bool live) override;
  bool PassesUnhandledClicks() override { return true; }
  // The Graphics object the canvas handed out stops drawing with the pane.
  void Close() override;

 private:
  ~RuntimeCanvas() override = default;
  // The backdrop, then (on screen) nothing more; stores the drawable's stamp.
  void DrawBackdrop(Graphics* g);
  // An embedded window control's template window; nil for a plain canvas.
  RuntimeObject* TemplateWindow() const;
  // The template window's stored right and bottom follow the pane's size.
  void StoreTemplateSize(RuntimeObject* templateWindow);
  // Calls a handler taking the object and two coordinates under the callback lock.
  void FireAt(int event, int h, int v);
  void FirePlain(int event);

  RuntimeObject* mObject;
  bool mCanvasVisible;
  bool mEmbedding;  // the object is an EmbeddedWindowControl
};
