// The native pane of an edit field as far as the window's key handling reads
// it: whether it holds several lines, whether it is read-only and whether Tab
// goes into the text. The edit field (over a GtkEntry, or a GtkTextView in a
// GtkScrolledWindow) derives from it and keeps the flags current.
#pragma once

#include "windows/panes/SubPane.h"

class EditControl : public ContainerPane {
 public:
  EditControl(SubPane* parent, int32_t panelIndex, VQ::Point topLeft, VQ::Point bottomRight)
      : ContainerPane(parent, panelIndex, topLeft, bottomRight) {}

  virtual bool IsMultiLine() { return mMultiLine; }
  virtual bool IsReadOnly() { return mReadOnly; }
  virtual bool AcceptsTabs() { return mAcceptTabs; }
  void SetMultiLine(bool on) { mMultiLine = on; }
  void SetReadOnly(bool on) { mReadOnly = on; }
  void SetAcceptTabs(bool on) { mAcceptTabs = on; }

 protected:
  ~EditControl() override = default;

 private:
  bool mMultiLine = false;
  bool mReadOnly = false;
  bool mAcceptTabs = false;
};
