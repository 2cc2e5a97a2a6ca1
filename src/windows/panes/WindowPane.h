// The window as the root of a pane tree: what the sub-panes inside it need of
// it. The native window builds on this class; it owns the GtkWindow and the
// widget tree (the GtkWindow holds a vertical box; the box holds, at the start,
// a box for the menu bar and the tool bars and, at the end, the GtkFixed
// content area, which is the pane's widget and where every sub-pane's widget
// goes). The native window makes them with BuildWindowWidgets.
//
// The window keeps a flat list of the sub-panes created directly under it, in
// creation order: the z-order of hit testing, last on top.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>

#include "windows/panes/SubPane.h"

class WindowPane : public ContainerPane {
 public:
  // Bounds (0, 0, height, width) of the content area.
  WindowPane(VQ::Point topLeft, VQ::Point bottomRight);

  bool IsWindow() override { return true; }
  // Also drops a closing pane from the pane list.
  void RemoveChild(SubPane* pane) override;

  GtkWindow* GetGtkWindow() const { return mGtkWindow; }
  // The GtkFixed content area (also GetWidget).
  GtkFixed* ContentFixed() const { return mContent ? GTK_FIXED(mContent) : nullptr; }
  GtkWidget* MenuBarWidget() const { return mMenuBar; }
  void SetMenuBarWidget(GtkWidget* menuBar) { mMenuBar = menuBar; }
  GtkWidget* BarBox() const { return mBarBox; }
  // The tool bars, in the order added.
  const SimpleVector<GtkWidget*>& Toolbars() const { return mToolbars; }
  void AddToolbar(GtkWidget* toolbar) { mToolbars.Append(toolbar); }
  void RemoveToolbar(GtkWidget* toolbar);

  // Every sub-pane created directly in the window, in creation order.
  const SimpleVector<SubPane*>& PaneList() const { return mPaneList; }
  SimpleVector<SubPane*>& MutablePaneList() { return mPaneList; }
  void AppendToPaneList(SubPane* pane) { mPaneList.Append(pane); }
  // Removes the first occurrence.
  void RemoveFromPaneList(SubPane* pane);

  // The pane to focus when the window is activated.
  SubPane* RememberedFocusPane() const { return mFocusPane; }
  void RememberFocusPane(SubPane* pane) { mFocusPane = pane; }
  void ForgetFocusPane(SubPane* pane) {
    if (mFocusPane == pane) mFocusPane = nullptr;
  }

  // The window's own back colour (0xRRGGBB) when it has one.
  bool HasBackColor() const { return mHasBackColor; }
  uint32_t BackColor() const { return mBackColor; }
  void SetBackColor(uint32_t colour) { mBackColor = colour, mHasBackColor = true; }
  void ClearBackColor() { mHasBackColor = false; }

 protected:
  // Destroys the GtkWindow, and with it every widget in it.
  ~WindowPane() override;
  // Makes the GtkWindow (not shown yet) and its widget tree, everything in it
  // shown; the content becomes the pane's widget, and the GtkWindow is owned by
  // the pane from now on. Returns the outer box.
  GtkWidget* BuildWindowWidgets();

 private:
  GtkWindow* mGtkWindow = nullptr;
  GtkWidget* mBarBox = nullptr;
  GtkWidget* mContent = nullptr;
  GtkWidget* mMenuBar = nullptr;
  SimpleVector<GtkWidget*> mToolbars;
  SimpleVector<SubPane*> mPaneList;
  SubPane* mFocusPane = nullptr;
  bool mHasBackColor = false;
  uint32_t mBackColor = 0xFFFFFF;
};

// The front window, which ClearKeyboardFocus clears the GTK focus of: the
// native window's order answers it once installed; until then there is none.
void SetFrontWindowQuery(WindowPane* (*query)());
WindowPane* FrontWindowPane();

// The height of the window's menu bar and shown tool bars above its content.
int GetWindowContentTop(WindowPane* window);
// The menu bar's height: measured once from the first allocated menu bar and
// then answered for every window whose menu bar is shown; 0 without one.
int GetMenuBarHeight(WindowPane* window);
// The pointer in the window's content coordinates.
void GetMouseInWindowContent(WindowPane* window, int* v, int* h);
// Has the native drawing context place sub-panes' drawing in their windows.
void InstallSubPaneDrawing();
