// Drag and drop for panes. Drops from other applications arrive through GTK:
// a pane that accepts text or files registers its widget as a drop destination
// and the received URI list or text becomes a DragItem handed to the pane. Drags
// inside the application do not use GTK's protocol: the dragged rectangles are
// drawn as outlines of one-pixel widgets in the windows' GtkFixed areas, the
// pointer is followed until the button is released, the panes under it are
// asked DragEnter, DragOver and DragExit, and the drop goes to the pane under
// the pointer. Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

class SubPane;

// The drag item of the drop or internal drag being delivered, else nil.
RuntimeObject* GetCurrentDragItem();
// What the pane delegates ask: the current drag item.
RuntimeObject* CurrentPaneDragItem(SubPane* pane);
// Sets the current drag item (not counted: the caller keeps it alive meanwhile).
void SetCurrentDragItem(RuntimeObject* item);

// The internal drag of the item, until the first button is released. The loop
// waits for events between turns instead of spinning.
void RunInternalDrag(RuntimeObject* item);
bool IsInternalDragRunning();
void StopInternalDrag();
// Follows the pointer: targets entered, moved over and left; outlines moved.
void FollowInternalDrag();
// Gives the window's event handling the internal drag's answers.
void InstallInternalDragSeams();

// The "drag-data-received" handler that panes connect, with the pane as data.
// Info values are those of the GTK target table: 0 "text/uri-list", 1 UTF-8
// text ("UTF8_STRING", "text/plain;charset=utf-8", "text/plain"; bytes that are
// not UTF-8 read as Latin-1), 2 "STRING" (Latin-1); any other finishes the drop
// with failure.
void PaneDragDataReceived(GtkWidget* widget, GdkDragContext* context, gint x, gint y, GtkSelectionData* selection,
                          guint info, guint time, gpointer pane);
// The DragAction of the context's suggested action.
int32_t DragActionOfContext(GdkDragContext* context);

// Test seam: what finishes a GTK drop (gtk_drag_finish by default). Answers the
// previous one; nil restores the default.
using DragFinisher = void (*)(GdkDragContext* context, gboolean success, gboolean del, guint32 time);
DragFinisher SetDragFinisher(DragFinisher finisher);

// The Accept...Drop members of controls and windows: text registers the drop
// types "utxt" and "TEXT", pictures "PICT", files the file type, raw data the
// type. A window registers on its native window (nothing before it has one);
// a container without one on the control that embeds it.
extern "C" {
void controlAcceptTextDrop(RuntimeObject* control);
void controlAcceptPictureDrop(RuntimeObject* control);
void controlAcceptFileDrop(RuntimeObject* control, stringStorage* type);
void controlAcceptMacDataDrop(RuntimeObject* control, stringStorage* type);
void formAcceptTextDrop(RuntimeObject* window);
void formAcceptPictureDrop(RuntimeObject* window);
void formAcceptFileDrop(RuntimeObject* window, stringStorage* type);
void formAcceptMacDataDrop(RuntimeObject* window, stringStorage* type);
}
