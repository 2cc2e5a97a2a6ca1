// The node of the menu tree behind every MenuItem and MenuBar object: the
// item's state (text, name, index, shortcut, flags, icons, tag) and its child
// MenuItem objects in menu order. This class only stores values; the GTK menus
// (XMenuGTK) override the operations to mirror them into widgets.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"
#include "runtime/support/SimpleVector.h"

// The Index of an item that is not a member of a menu-item array.
constexpr int32_t kNoMenuIndex = int32_t(0x80000000u);

class Menu {
 public:
  Menu();
  // Releases one reference of every child, of the tag and of both icons.
  virtual ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  virtual int32_t Query() { return 0; }
  virtual void Enable() { mEnabled = true; }
  virtual void Disable() { mEnabled = false; }
  virtual void SetText(const string& text) { mText = text; }
  virtual void SetName(const string& name) { mName = name; }
  virtual void SetIndex(int32_t index) { mIndex = index; }
  // Counts the new tag and releases the old one.
  virtual void SetTag(RuntimeObject* tag);
  virtual void SetBalloonHelp(const string& text) { mBalloonHelp = text; }
  virtual void SetDisabledHelp(const string& text) { mDisabledHelp = text; }
  virtual void SetChecked(bool checked) { mChecked = checked; }
  virtual void SetVisible(bool visible) { mVisible = visible; }
  virtual void SetCommandKey(const string& key) { mCommandKey = key; }
  virtual void SetBold(bool on) { mBold = on; }
  virtual void SetItalic(bool on) { mItalic = on; }
  virtual void SetUnderline(bool on) { mUnderline = on; }
  virtual void SetAutoEnable(bool on) { mAutoEnable = on; }
  virtual void SetDisabledIcon(RuntimeObject* picture);
  virtual void SetEnabledIcon(RuntimeObject* picture);
  // The item must be a MenuItem with its node (else a report and no change);
  // holds one reference. Answers the new child count.
  virtual int32_t AppendChild(RuntimeObject* item);
  // Inserts before the position; the count appends. The caller checks the range.
  virtual void InsertChild(RuntimeObject* item, int32_t index);
  // Removes every entry that is this very object, releasing one reference each.
  virtual void RemoveChild(RuntimeObject* item);
  // Releases and removes the child; outside the children OutOfBoundsException.
  virtual void RemoveChildAt(int32_t index);

  // The child with one reference added for the caller; outside the children
  // OutOfBoundsException and nil.
  RuntimeObject* GetChild(int32_t index) const;
  // The first child whose Name equals the name (case-blind), counted; nil when none.
  RuntimeObject* FindChildByName(const string& name) const;
  int32_t ChildCount() const { return int32_t(mChildren.size()); }
  // The child without a reference added; nil outside the children. Inline:
  // the enabling pass asks for every child of every menu.
  RuntimeObject* ChildAt(int32_t index) const {
    return index >= 0 && index < ChildCount() ? mChildren[uint32_t(index)] : nullptr;
  }
  // Whether this node is the item's node or lies anywhere below it.
  bool InSubtreeOf(RuntimeObject* item) const;

  int32_t Index() const { return mIndex; }
  const string& Text() const { return mText; }
  const string& Name() const { return mName; }
  const string& CommandKey() const { return mCommandKey; }
  RuntimeObject* Tag() const { return mTag; }
  const string& BalloonHelp() const { return mBalloonHelp; }
  const string& DisabledHelp() const { return mDisabledHelp; }
  bool IsEnabled() const { return mEnabled; }
  bool IsChecked() const { return mChecked; }
  bool IsVisible() const { return mVisible; }
  bool IsBold() const { return mBold; }
  bool IsItalic() const { return mItalic; }
  bool IsUnderline() const { return mUnderline; }
  bool AutoEnables() const { return mAutoEnable; }
  RuntimeObject* DisabledIcon() const { return mDisabledIcon; }
  RuntimeObject* EnabledIcon() const { return mEnabledIcon; }

 protected:
  // The store of the children's base operations, without the widgets.
  // The item must be a menu item with its node (else a report) and must not
  // hold this node in its own subtree (else InvalidParentException).
  bool AcceptsChild(RuntimeObject* item, int line) const;
  void StoreChildAt(RuntimeObject* item, int32_t index);
  void ReleaseChildAt(int32_t index);

  // What the enabling pass reads of every node comes first, side by side.
  SimpleVector<RuntimeObject*> mChildren;
  bool mEnabled = true;
  bool mAutoEnable = true;
  bool mChecked = false;
  bool mVisible = true;
  bool mBold = false, mItalic = false, mUnderline = false;
  int32_t mIndex = kNoMenuIndex;
  string mText;
  string mName;
  string mCommandKey;
  RuntimeObject* mTag = nullptr;
  string mBalloonHelp;
  string mDisabledHelp;
  RuntimeObject* mDisabledIcon = nullptr;
  RuntimeObject* mEnabledIcon = nullptr;
};

// The menu item object: the object header and its node.
struct MenuItemObject {
  RuntimeObject header;
  Menu* mImp;
};

inline MenuItemObject* AsMenuItem(RuntimeObject* o) { return reinterpret_cast<MenuItemObject*>(o); }
inline Menu* MenuOf(RuntimeObject* o) { return o ? AsMenuItem(o)->mImp : nullptr; }
