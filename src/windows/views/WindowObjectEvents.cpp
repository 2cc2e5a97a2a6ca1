/*
 * Keeps the one table that describes the window events and finds an object's handler for each of
 * them. A WindowEvent value is the index into the table, so the enum and the rows must stay in the
 * same order. The window class takes the descriptors from here and writes the converted hooks back
 * into them; a later lookup passes the hook to GetEventHandler to get the object's code.
 * FireWindowEvent relies on that lookup and treats nil as no handler.
 */
#include "windows/views/WindowObjectEvents.h"

namespace {

// Texts as the development system shows them (note the lower-case "as" in several).
EventDescriptor gWindowEvents[] = {
    {0x40, "Layout", nullptr, nullptr, nullptr, 0},
    {0x40, "CreateControls", nullptr, nullptr, nullptr, 0},
    {0x40, "AddMenuHandlers", "MenuHandlerSourceWindow as Window", nullptr, nullptr, 0},
    {0x40, "SetupBindings", nullptr, nullptr, nullptr, 0},
    {0, "Open", nullptr, nullptr, nullptr, 0},
    {0, "Close", nullptr, nullptr, nullptr, 0},
    {0, "CancelClose", "appQuitting as Boolean", "Boolean", nullptr, 0},
    {0, "KeyDown", "Key As String", "Boolean", nullptr, 0},
    {0, "MouseMove", "X As Integer, Y As Integer", nullptr, nullptr, 0},
    {0, "MouseEnter", nullptr, nullptr, nullptr, 0},
    {0, "MouseExit", nullptr, nullptr, nullptr, 0},
    {0, "Paint", "g As Graphics", nullptr, nullptr, 0},
    {0, "MouseDown", "X As Integer, Y As Integer", "Boolean", nullptr, 0},
    {0, "MouseDrag", "X As Integer, Y As Integer", nullptr, nullptr, 0},
    {0, "MouseUp", "X As Integer, Y As Integer", nullptr, nullptr, 0},
    {0, "EnableMenuItems", nullptr, nullptr, nullptr, 0},
    {0, "Resized", nullptr, nullptr, nullptr, 0},
    {0, "Resizing", nullptr, nullptr, nullptr, 0},
    {0, "Moved", nullptr, nullptr, nullptr, 0},
    {0, "DropObject", "obj As DragItem, action As Integer", nullptr, nullptr, 0},
    {0, "Activate", nullptr, nullptr, nullptr, 0},
    {0, "Deactivate", nullptr, nullptr, nullptr, 0},
    {0, "Minimize", nullptr, nullptr, nullptr, 0},
    {0, "Maximize", nullptr, nullptr, nullptr, 0},
    {0, "Restore", nullptr, nullptr, nullptr, 0},
    {0, "MouseWheel", "X As Integer, Y As Integer, DeltaX as Integer, DeltaY as Integer", "Boolean", nullptr, 0},
    {0, "ConstructContextualMenu", "base as MenuItem, x as Integer, y as Integer", "Boolean", nullptr, 0},
    {0, "ContextualMenuAction", "hitItem as MenuItem", "Boolean", nullptr, 0},
    {0, "DragEnter", "obj As DragItem, action As Integer", "Boolean", nullptr, 0},
    {0, "DragExit", "obj As DragItem, action As Integer", nullptr, nullptr, 0},
    {0, "DragOver", "x As Integer, y As Integer, obj As DragItem, action As Integer", "Boolean", nullptr, 0},
};
// This compares the counts and not the order: two swapped rows would still compile and fire the
// wrong handler.
static_assert(CountOf(gWindowEvents) == kWindowEventCount, "window events");

}  // namespace

// Gives out the table itself and not a copy, because the hooks must be written where
// WindowEventHandler reads them.
EventDescriptor* WindowEventDescriptors() { return gWindowEvents; }

// The event must be below kWindowEventCount, as it indexes the table directly: kWindowOpen is 4
// and row 4 is Open.
void* WindowEventHandler(RuntimeObject* window, WindowEvent event) {
  return GetEventHandler(window, gWindowEvents[event].hook);
}
