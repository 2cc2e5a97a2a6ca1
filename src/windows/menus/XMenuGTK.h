// The GTK menus. The XMenuGTK that a language item owns is a master; every
// place the item is shown (each window's copy of a menu bar, each submenu) is a
// clone registered with the master, and every change to the master is repeated
// on its clones. Every node shows its children through native children: for
// each child MenuItem, a fresh clone of the child's master, so a window's menu
// bar is one clone of the bar with a complete tree of clones below it.
//
// Widgets: a GtkImageMenuItem (a GtkSeparatorMenuItem for the text "-") by
// which the item shows in its parent, a GtkMenu for its children and, for a
// menu bar, a GtkMenuBar. One accelerator group serves every menu, and one
// table holds the shortcuts of every node. Main thread only.
#pragma once

#include <gtk/gtk.h>

#include "windows/menus/Menu.h"

class Window;
class XMenuGTK;

// Called instead of the dispatcher when an item below the holder is activated.
using MenuActionHandler = void (*)(XMenuGTK* activated);

class XMenuGTK : public Menu {
 public:
  explicit XMenuGTK(bool isMenuBar);
  // Drops the shortcut entry, leaves the master's clone list, deletes the
  // native children and destroys the widgets.
  ~XMenuGTK() override;
  // Nodes lie side by side in blocks of their own (see XMenuGTK.cpp).
  static void* operator new(size_t size);
  static void operator delete(void* node, size_t size);

  void Enable() override;
  void Disable() override;
  void SetText(const string& text) override;
  void SetName(const string& name) override;
  void SetIndex(int32_t index) override;
  void SetTag(RuntimeObject* tag) override;
  void SetChecked(bool checked) override;
  void SetVisible(bool visible) override;
  void SetCommandKey(const string& key) override;
  void SetBold(bool on) override;
  void SetItalic(bool on) override;
  void SetUnderline(bool on) override;
  void SetEnabledIcon(RuntimeObject* picture) override;
  int32_t AppendChild(RuntimeObject* item) override;
  void InsertChild(RuntimeObject* item, int32_t index) override;
  // The first occurrence of the object.
  void RemoveChild(RuntimeObject* item) override;
  void RemoveChildAt(int32_t index) override;

  // A new clone registered with this item's master, with its own native subtree.
  virtual XMenuGTK* Clone();
  virtual void CloneChildrenInto(XMenuGTK* clone);
  XMenuGTK* GetMaster();
  Window* GetInstalledWindow() const { return mWindow; }
  XMenuGTK* GetParentItem() const { return mParent; }
  bool IsSeparator() const { return mIsSeparator; }
  bool HasSubmenu() const { return mHasSubmenu; }
  bool IsMenuBar() const { return mIsMenuBar; }
  bool IsMenuTitle() const { return mParent && mParent->mIsMenuBar; }
  // The MenuItem object, in this item's subtree, whose master the native item's
  // master is; counted; nil when none.
  RuntimeObject* FindItemFor(XMenuGTK* native);
  void RemoveNativeChildAt(int32_t index);
  void UnregisterClone();
  void SetActionHandler(MenuActionHandler handler) { mActionHandler = handler; }
  MenuActionHandler GetActionHandler() const { return mActionHandler; }
  // A plain, uncounted link to the contextual menu whose root this is.
  void SetOwnerLink(void* owner) { mOwnerLink = owner; }
  void* OwnerLink() const { return mOwnerLink; }
  // Adds the shared accelerator group to the window; only installed trees
  // answer shortcuts.
  void InstallInWindow(Window* window);

  GtkWidget* ItemWidget() const { return mItemWidget; }
  // The menu of the item's children, made when first asked for: most items
  // have no children, and a menu is a popup window of its own.
  GtkWidget* MenuWidget();
  GtkWidget* MenuBarWidget() const { return mMenuBarWidget; }
  int32_t CloneCount() const;
  XMenuGTK* NativeChild(int32_t index) const;
  // The top of the native parent chain.
  XMenuGTK* TopItem();

 private:
  friend gboolean OnMenuItemExpose(GtkWidget*, GdkEventExpose*, gpointer);
  friend void OnMenuItemActivate(GtkWidget*, gpointer);
  template <typename Change>
  void ForMasterAndClones(Change change);
  void MakeItemWidget(bool separator);
  void PutChildWidget(XMenuGTK* child, int32_t index);
  void AttachNativeChild(XMenuGTK* child, int32_t index);
  void InsertNativeChild(RuntimeObject* item, int32_t index);
  void UpdateItemLabel(const string& oldKey);
  void ShowSensitive(bool sensitive);
  void ApplyItemStyle();
  void ApplyCheck();
  void ApplyIcon(RuntimeObject* picture);
  void DropFromCloneList();
  void DestroyWidgets();

  // What the enabling pass reads of every node and its clones first, right
  // after the node's own: the pass's share of a node's memory is small.
  XMenuGTK* mParent = nullptr;
  XMenuGTK* mMaster;
  // The master's clones in the order they were made, linked through the
  // clones themselves: the walk over them reads no list of its own.
  XMenuGTK* mFirstClone = nullptr;
  XMenuGTK* mNextClone = nullptr;
  bool mIsSeparator = false;
  bool mIsMenuBar;
  // The sensitivity this object last gave mItemWidget (1 or 0); -1 before it
  // gave any. The enabling pass compares with it instead of asking the widget,
  // whose memory it then need not reach for every item of every menu.
  int8_t mShownSensitive = -1;
  bool mHasSubmenu = false;
  XMenuGTK* mLastClone = nullptr;
  MenuActionHandler mActionHandler = nullptr;
  void* mOwnerLink = nullptr;
  Window* mWindow = nullptr;
  bool mHasShortcutEntry = false;
  bool mStyledLabel = false;  // the label carries a style other than the plain one
  SimpleVector<XMenuGTK*> mNativeChildren;
  GtkWidget* mMenuBarWidget = nullptr;
  GtkWidget* mMenuWidget = nullptr;
  GtkWidget* mItemWidget = nullptr;
};

inline XMenuGTK* XMenuOf(RuntimeObject* item) { return static_cast<XMenuGTK*>(MenuOf(item)); }

// The accelerator group that every menu and every window with a menu bar shares.
GtkAccelGroup* SharedMenuAccelGroup();
