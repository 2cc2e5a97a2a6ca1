// The toolbar's pane: ToolbarImp keeps the pane's ToolButtons and fires the
// toolbar's events; ToolbarImpGTK makes one GTK tool item per button in a
// GtkToolbar packed into the window's bar box (above the content area, not at
// the control's stored bounds). The tool-item functions are looked up by name
// once; without them the older gtk_toolbar_insert_item interface is used, where
// every button is a push button and separators and spaces are plain spaces.
#pragma once

#include <gtk/gtk.h>

#include <map>
#include <vector>

#include "windows/panes/SubPane.h"

class ToolbarImp : public ContainerPane {
 public:
  ToolbarImp(RuntimeObject* toolbar, SubPane* parent, int32_t panelIndex, VQ::Point topLeft, VQ::Point bottomRight);

  virtual void AddItem(RuntimeObject* item);
  virtual int32_t ItemCount() { return int32_t(mItems.size()); }
  virtual void InsertItem(int32_t index, RuntimeObject* item);
  // Nil outside 0 to ItemCount - 1; no reference added.
  virtual RuntimeObject* ItemAt(int32_t index);
  virtual void RemoveItem(int32_t index);
  virtual void SetItemMenu(RuntimeObject*, RuntimeObject*) {}
  virtual void SetItemPushed(RuntimeObject*, bool) {}
  // Action and DropDownMenuAction of the toolbar, under the callback lock.
  virtual void FireAction(RuntimeObject* item);
  virtual void FireDropDownMenuAction(RuntimeObject* item, RuntimeObject* hitItem);

  bool Encloses(SubPane*, bool, bool) override { return false; }
  RuntimeObject* Toolbar() const { return mToolbar; }
  // The object dies before its pane.
  void ClearToolbar() { mToolbar = nullptr; }
  int32_t IndexOfItem(RuntimeObject* item);

 protected:
  ~ToolbarImp() override;

 private:
  RuntimeObject* mToolbar;              // not counted
  std::vector<RuntimeObject*> mItems;   // each holds one reference
};

class ToolbarImpGTK : public ToolbarImp {
 public:
  ToolbarImpGTK(RuntimeObject* toolbar, SubPane* window, int32_t panelIndex, VQ::Point topLeft,
                VQ::Point bottomRight);

  // Whether the tool-item functions (and the menu tool buttons) were found.
  static bool HasToolItems();
  static bool HasMenuToolButtons();

  void AddItem(RuntimeObject* item) override { InsertItem(ItemCount(), item); }
  void InsertItem(int32_t index, RuntimeObject* item) override;
  void RemoveItem(int32_t index) override;
  void SetItemMenu(RuntimeObject* item, RuntimeObject* menu) override;
  void SetItemPushed(RuntimeObject* item, bool pushed) override;
  // The toolbar's place is GTK's.
  void SetBounds(const VQ::Rect&, bool) override {}
  void ShowWidget(bool shown) override;
  GtkWidget* ItemWidget(int32_t index) const;

 protected:
  ~ToolbarImpGTK() override;

 private:
  static gboolean OnToolbarExposed(GtkWidget*, GdkEventExpose*, gpointer pane);
  static gboolean OnItemExposed(GtkWidget* widget, GdkEventExpose*, gpointer pane);
  static void OnClicked(GtkWidget* widget, gpointer pane);
  static void OnToggled(GtkWidget* widget, gpointer pane);
  static void OnShowMenu(GtkWidget* widget, gpointer pane);
  static void OnDropDownChosen(class XMenuGTK* activated);
  // The index of the widget among the items; -1 (reported) when unknown.
  int32_t IndexOfWidget(GtkWidget* widget, int line);
  // Bounds (0, 0, the toolbar's allocated size), copied into the control.
  void TakeAllocatedBounds();
  void RelayoutWindow();
  void DetachMenu(GtkWidget* widget);

  gulong mExposeId = 0;
  std::map<GtkWidget*, gulong> mItemExposeIds;
  std::vector<GtkWidget*> mWidgets;  // one per item; nil for an older interface's space
  GtkWidget* mBarBox = nullptr;
};
