// The static-text pane: a GtkLabel in a window that holds its language object
// and fires its events itself, binds to a data control by name (binding kind
// 1), and draws its text itself when drawn into a Graphics.
#pragma once

#include <gtk/gtk.h>

#include "graphics/context/TextStyle.h"
#include "windows/panes/DataAwareClass.h"
#include "windows/panes/SubPane.h"

class StaticTextGeneric : public ContainerPane, public DataAwareClass {
 public:
  StaticTextGeneric(SubPane* parent, int32_t panelIndex, const VQ::Rect& r);

  void SetObject(RuntimeObject* object) { mObject = object; }
  void Bind() override;
  void Unbind() override;

  // The label changes only when the text differs (with case).
  void SetText(const string& text);
  void SetAlignment(int16_t alignment);
  void SetMultiLine(bool on);
  // Sets the label's colour only when it differs from the last one.
  void SetTextColor(int32_t color);
  void SetTextStyle(const TextStyle& style);
  // AcceleratorKey, when the pane has its object and is enabled.
  void FireAcceleratorKey();

  const string& Text() const { return mText; }

  bool MouseDown(int h, int v, int modifiers) override;
  void MouseDrag(int h, int v) override;
  void MouseUp(int h, int v) override;
  bool AdjustInvalidRect(VQ::Rect* r) override;
  bool PassesUnhandledClicks() override { return true; }
  void DrawAll(Graphics* g) override;

 protected:
  ~StaticTextGeneric() override;

 private:
  static gboolean OnMnemonic(GtkWidget*, gboolean, gpointer pane);
  void DrawText(Graphics* g);

  RuntimeObject* mObject = nullptr;  // not counted
  string mText;
  int16_t mAlignment = 0;
  int32_t mColor = 0;
  bool mMultiLine = false;
  TextStyle mTextStyle;
};
