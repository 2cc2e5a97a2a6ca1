// The do-nothing defaults of pane delegates.
#include "graphics/panes/PaneDelegate.h"

// A delegate overrides only the events it cares about: by default calls with no result do nothing,
// events go unhandled, a drag over is not refused, and no parent is preferred.
void PaneDelegate::PaneClosed(Pane*) {}
void PaneDelegate::DropObject(Pane*, int, int) {}
bool PaneDelegate::BecomeCurrent() { return false; }
bool PaneDelegate::ResignCurrent() { return false; }
void PaneDelegate::AdjustHitRect(Pane*, VQ::Rect&) {}
Pane* PaneDelegate::GetPreferredParent(Pane*) { return nullptr; }
bool PaneDelegate::DragEnter(DragItem*) { return false; }
void PaneDelegate::DragExit(DragItem*) {}
bool PaneDelegate::DragOver(int, int, DragItem*) { return false; }
bool PaneDelegate::KeyDown(const string&) { return false; }
