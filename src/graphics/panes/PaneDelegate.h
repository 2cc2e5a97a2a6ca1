// The receiver of a pane's events, which turns them into the language's events.
// Every operation has a do-nothing default; the pane does not own its delegate.
#pragma once

#include "runtime/strings/StringStorage.h"
#include "runtime/support/VQToolbox.h"

class Pane;
class DragItem;

class PaneDelegate {
 public:
  virtual void PaneClosed(Pane* pane);
  // The dropped item is the current drag item.
  virtual void DropObject(Pane* pane, int h, int v);
  // True when handled.
  virtual bool BecomeCurrent();
  virtual bool ResignCurrent();
  // May change the rectangle that hit tests of the pane use.
  virtual void AdjustHitRect(Pane* pane, VQ::Rect& rect);
  // The pane to move the pane into, or nil.
  virtual Pane* GetPreferredParent(Pane* pane);
  virtual bool DragEnter(DragItem* item);
  virtual void DragExit(DragItem* item);
  // True to refuse the drag.
  virtual bool DragOver(int h, int v, DragItem* item);
  // key: one character. True when handled.
  virtual bool KeyDown(const string& key);

 protected:
  // Delegates are never deleted through this interface.
  ~PaneDelegate() = default;
};
