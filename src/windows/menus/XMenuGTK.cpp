// GTK menus: masters and clones, native children, widgets, check marks,
// icons, labels and accelerators.
#include "windows/menus/XMenuGTK.h"

#include "graphics/GraphicsDefaults.h"
#include "windows/LabelText.h"
#include "windows/PictureIcon.h"
#include "windows/menus/MenuDispatch.h"
#include "windows/menus/MenuShortcuts.h"
#include "windows/menus/ShortcutText.h"
#include "windows/window/Window.h"

namespace {

constexpr int kCheckSpacerSize = 16;

GdkPixbuf* CheckSpacer() {
  static GdkPixbuf* spacer = nullptr;
  if (!spacer) {
    spacer = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, kCheckSpacerSize, kCheckSpacerSize);
    gdk_pixbuf_fill(spacer, 0);
  }
  return spacer;
}

GtkWidget* Owned(GtkWidget* widget) {
  g_object_ref_sink(widget);
  return widget;
}

void DestroyOwned(GtkWidget** widget) {
  if (!*widget) return;
  gtk_widget_destroy(*widget);
  g_object_unref(*widget);
  *widget = nullptr;
}

template <typename T>
int32_t PositionOf(const SimpleVector<T>& items, T item) {
  for (uint32_t i = 0; i < items.size(); ++i)
    if (items[i] == item) return int32_t(i);
  return -1;
}

// The enabling pass visits every node of a menu bar, with its clones, each
// time a menu opens. Allocated among their widgets (a menu with its popup
// window, an item, a label, signal closures: kilobytes a node), the nodes of a
// bar of a thousand items lay far apart, and the pass's time per item grew with
// the bar while its instructions per item did not. Nodes taken from blocks of
// their own lie side by side. A freed slot is the next one taken; blocks stay
// for reuse, so what they hold is bounded by the most nodes alive at once.
// Under AddressSanitizer every node is its own allocation, so that a use after
// free is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define VQ_MENU_NODE_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VQ_MENU_NODE_BLOCKS 0
#endif
#endif
#ifndef VQ_MENU_NODE_BLOCKS
#define VQ_MENU_NODE_BLOCKS 1
#endif

union NodeSlot {
  NodeSlot* next;
  alignas(XMenuGTK) unsigned char bytes[sizeof(XMenuGTK)];
};

constexpr size_t kSlotsPerBlock = 256;
NodeSlot* gFreeSlots = nullptr;

void* TakeNodeSlot() {
  if (!gFreeSlots) {
    NodeSlot* block = static_cast<NodeSlot*>(::operator new(sizeof(NodeSlot) * kSlotsPerBlock));
    for (size_t i = kSlotsPerBlock; i-- > 0;) {
      block[i].next = gFreeSlots;
      gFreeSlots = &block[i];
    }
  }
  NodeSlot* slot = gFreeSlots;
  gFreeSlots = slot->next;
  return slot;
}

void GiveNodeSlot(void* node) {
  NodeSlot* slot = static_cast<NodeSlot*>(node);
  slot->next = gFreeSlots;
  gFreeSlots = slot;
}

}  // namespace

void* XMenuGTK::operator new(size_t size) {
  if (!VQ_MENU_NODE_BLOCKS || size != sizeof(XMenuGTK)) return ::operator new(size);
  return TakeNodeSlot();
}

void XMenuGTK::operator delete(void* node, size_t size) {
  if (!node) return;
  if (!VQ_MENU_NODE_BLOCKS || size != sizeof(XMenuGTK)) return ::operator delete(node);
  GiveNodeSlot(node);
}

GtkAccelGroup* SharedMenuAccelGroup() {
  static GtkAccelGroup* group = nullptr;
  if (!group) group = gtk_accel_group_new();
  return group;
}

gboolean OnMenuItemExpose(GtkWidget* widget, GdkEventExpose* event, gpointer data) {
  XMenuGTK* item = static_cast<XMenuGTK*>(data);
  if (!item->IsChecked() || item->HasSubmenu() || item->IsSeparator()) return FALSE;
  GTK_WIDGET_GET_CLASS(widget)->expose_event(widget, event);
  // The box sits at the item's left edge, clipped to the exposed part: an
  // exposure of part of the item must not draw a box where that part starts.
  const GtkAllocation& box = widget->allocation;
  const int size = box.height / 2;
  gtk_paint_check(widget->style, widget->window, GtkStateType(GTK_WIDGET_STATE(widget)), GTK_SHADOW_IN, &event->area, widget,
                  "check", box.x + widget->style->xthickness + 2, box.y + (box.height - size) / 2, size, size);
  return TRUE;
}

void OnMenuItemActivate(GtkWidget*, gpointer data) { ActivateNativeMenuItem(static_cast<XMenuGTK*>(data)); }

XMenuGTK::XMenuGTK(bool isMenuBar) : mMaster(this), mIsMenuBar(isMenuBar) {
  SharedMenuAccelGroup();
  if (isMenuBar) mMenuBarWidget = Owned(gtk_menu_bar_new());
  MakeItemWidget(false);
}

XMenuGTK::~XMenuGTK() {
  RemoveShortcutEntry(this);
  if (mMaster == this)
    for (XMenuGTK* clone = mFirstClone; clone;) {
      XMenuGTK* next = clone->mNextClone;
      clone->mMaster = clone;
      clone->mNextClone = nullptr;
      clone = next;
    }
  UnregisterClone();
  if (mWindow && mWindow->GetGtkWindow())
    gtk_window_remove_accel_group(mWindow->GetGtkWindow(), SharedMenuAccelGroup());
  for (uint32_t i = 0; i < mNativeChildren.size(); ++i) delete mNativeChildren[i];
  DestroyWidgets();
}

void XMenuGTK::DestroyWidgets() {
  if (mItemWidget && GTK_IS_MENU_ITEM(mItemWidget) && !mIsSeparator)
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(mItemWidget), nullptr);
  DestroyOwned(&mItemWidget);
  DestroyOwned(&mMenuWidget);
  DestroyOwned(&mMenuBarWidget);
}

void XMenuGTK::MakeItemWidget(bool separator) {
  mIsSeparator = separator;
  mShownSensitive = -1;
  if (separator) {
    mItemWidget = Owned(gtk_separator_menu_item_new());
    return;
  }
  mItemWidget = Owned(gtk_image_menu_item_new_with_label(""));
  g_signal_connect(mItemWidget, "activate", G_CALLBACK(OnMenuItemActivate), this);
  g_signal_connect(mItemWidget, "expose-event", G_CALLBACK(OnMenuItemExpose), this);
}

XMenuGTK* XMenuGTK::GetMaster() { return mMaster == this ? this : mMaster->GetMaster(); }

GtkWidget* XMenuGTK::MenuWidget() {
  if (!mMenuWidget) {
    mMenuWidget = Owned(gtk_menu_new());
    gtk_menu_set_accel_group(GTK_MENU(mMenuWidget), SharedMenuAccelGroup());
  }
  return mMenuWidget;
}

int32_t XMenuGTK::CloneCount() const {
  int32_t count = 0;
  for (XMenuGTK* clone = mFirstClone; clone; clone = clone->mNextClone) ++count;
  return count;
}

XMenuGTK* XMenuGTK::NativeChild(int32_t index) const {
  return index >= 0 && index < int32_t(mNativeChildren.size()) ? mNativeChildren[uint32_t(index)] : nullptr;
}

XMenuGTK* XMenuGTK::TopItem() {
  XMenuGTK* top = this;
  while (top->mParent) top = top->mParent;
  return top;
}

template <typename Change>
void XMenuGTK::ForMasterAndClones(Change change) {
  XMenuGTK* master = GetMaster();
  change(master);
  for (XMenuGTK* clone = master->mFirstClone; clone; clone = clone->mNextClone) change(clone);
}

// The enabling pass resets and re-enables every item each time a menu opens:
// an item already shown in that state is left alone, with no redraw queued.
void XMenuGTK::ShowSensitive(bool sensitive) {
  const int8_t wanted = sensitive ? 1 : 0;
  if (mShownSensitive == wanted) return;
  if (mShownSensitive < 0 && !gtk_widget_get_sensitive(mItemWidget) == !sensitive) {
    mShownSensitive = wanted;
    return;
  }
  gtk_widget_set_sensitive(mItemWidget, sensitive);
  gtk_widget_queue_draw(mItemWidget);
  mShownSensitive = wanted;
}

void XMenuGTK::Enable() {
  ForMasterAndClones([](XMenuGTK* m) {
    m->mEnabled = true;
    if (m->mIsSeparator) return;
    if (m->mParent && !m->mParent->mEnabled) m->mParent->Enable();
    m->ShowSensitive(true);
  });
}

void XMenuGTK::Disable() {
  // Every change reaches the master and all its clones together, so a copy
  // already disabled has every copy disabled and showing it (titles stay
  // sensitive): the enabling pass, which resets every item of a menu bar each
  // time a menu opens, need not visit the others.
  if (!mEnabled) return;
  ForMasterAndClones([](XMenuGTK* m) {
    m->mEnabled = false;
    if (m->IsMenuTitle() || m->mIsSeparator) return;
    m->ShowSensitive(false);
  });
}

void XMenuGTK::SetText(const string& text) {
  ForMasterAndClones([&](XMenuGTK* m) {
    m->mText = text;
    m->UpdateItemLabel(m->mCommandKey);
  });
}

void XMenuGTK::SetName(const string& name) {
  ForMasterAndClones([&](XMenuGTK* m) { m->mName = name; });
}

void XMenuGTK::SetIndex(int32_t index) {
  ForMasterAndClones([&](XMenuGTK* m) { m->mIndex = index; });
}

void XMenuGTK::SetTag(RuntimeObject* tag) {
  ForMasterAndClones([&](XMenuGTK* m) { m->Menu::SetTag(tag); });
}

void XMenuGTK::SetChecked(bool checked) {
  ForMasterAndClones([&](XMenuGTK* m) {
    m->mChecked = checked;
    m->ApplyCheck();
  });
}

void XMenuGTK::ApplyCheck() {
  if (mIsSeparator || mEnabledIcon) return;
  GtkWidget* image = nullptr;
  if (mChecked) {
    image = gtk_image_new_from_pixbuf(CheckSpacer());
    gtk_widget_show(image);
  }
  gtk_image_menu_item_set_image(GTK_IMAGE_MENU_ITEM(mItemWidget), image);
  gtk_widget_queue_draw(mItemWidget);
}

void XMenuGTK::SetVisible(bool visible) {
  ForMasterAndClones([&](XMenuGTK* m) {
    m->mVisible = visible;
    if (visible)
      gtk_widget_show(m->mItemWidget);
    else
      gtk_widget_hide(m->mItemWidget);
  });
}

void XMenuGTK::SetCommandKey(const string& key) {
  ForMasterAndClones([&](XMenuGTK* m) {
    string old = m->mCommandKey;
    m->mCommandKey = key;
    m->UpdateItemLabel(old);
  });
}

void XMenuGTK::SetBold(bool on) {
  ForMasterAndClones([&](XMenuGTK* m) {
    m->mBold = on;
    m->ApplyItemStyle();
  });
}

void XMenuGTK::SetItalic(bool on) {
  ForMasterAndClones([&](XMenuGTK* m) {
    m->mItalic = on;
    m->ApplyItemStyle();
  });
}

void XMenuGTK::SetUnderline(bool on) {
  ForMasterAndClones([&](XMenuGTK* m) {
    m->mUnderline = on;
    m->ApplyItemStyle();
  });
}

void XMenuGTK::SetEnabledIcon(RuntimeObject* picture) {
  ForMasterAndClones([&](XMenuGTK* m) { m->ApplyIcon(picture); });
}

void XMenuGTK::ApplyIcon(RuntimeObject* picture) {
  if (mIsSeparator) {
    Menu::SetEnabledIcon(picture);
    return;
  }
  if (!picture || !PictureHasImage(picture)) {
    Menu::SetEnabledIcon(picture);
    gtk_image_menu_item_set_image(GTK_IMAGE_MENU_ITEM(mItemWidget), nullptr);
    ApplyCheck();
    return;
  }
  GdkPixbuf* pixbuf = PictureIconPixbuf(picture);
  if (!pixbuf) return;
  Menu::SetEnabledIcon(picture);
  GtkWidget* image = gtk_image_new_from_pixbuf(pixbuf);
  g_object_unref(pixbuf);
  gtk_widget_show(image);
  gtk_image_menu_item_set_image(GTK_IMAGE_MENU_ITEM(mItemWidget), image);
}

void XMenuGTK::ApplyItemStyle() {
  if (mIsSeparator) return;
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(mItemWidget));
  if (!label) return;
  // A new label already shows the plain style.
  const bool plain = !mBold && !mItalic && !mUnderline;
  if (plain && !mStyledLabel) return;
  mStyledLabel = !plain;
  TextStyle style = gDefaultTextStyle;
  style.bold = mBold, style.italic = mItalic, style.underline = mUnderline;
  SetWidgetFontFromStyle(label, style);
}

void XMenuGTK::UpdateItemLabel(const string& oldKey) {
  const bool separator = mText.CompareWithCase("-") == 0;
  bool newWidget = false;
  if (separator || mIsSeparator) {
    if (separator && mIsSeparator) return;
    // The new kind of widget takes the old one's place in the parent's menu.
    const int32_t position = mParent ? PositionOf(mParent->mNativeChildren, this) : -1;
    RemoveShortcutEntry(this);
    if (mItemWidget && !mIsSeparator) gtk_menu_item_set_submenu(GTK_MENU_ITEM(mItemWidget), nullptr);
    DestroyOwned(&mItemWidget);
    MakeItemWidget(separator);
    mStyledLabel = false;
    mHasShortcutEntry = false;
    newWidget = true;
    if (!separator && mHasSubmenu && !mIsMenuBar)
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(mItemWidget), MenuWidget());
    if (!mEnabled && !separator && !IsMenuTitle()) {
      gtk_widget_set_sensitive(mItemWidget, FALSE);
      mShownSensitive = 0;
    }
    if (position >= 0) mParent->PutChildWidget(this, position);
    if (separator) return;
    if (mChecked || mEnabledIcon) {
      RuntimeObject* icon = mEnabledIcon;
      if (icon) ApplyIcon(icon);
      else ApplyCheck();
    }
  }
  string mnemonic = ToMnemonicText(mText);
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(mItemWidget));
  if (label) gtk_label_set_text_with_mnemonic(GTK_LABEL(label), mnemonic.CString());
  ApplyItemStyle();
  // The entry and the accelerator stay while the shortcut text is unchanged.
  if (mHasShortcutEntry && !newWidget && oldKey.CompareWithCase(mCommandKey) == 0) return;
  RemoveShortcutEntry(this);
  if (uint32_t oldValue = newWidget ? 0 : ShortcutKeyValue(oldKey))
    gtk_widget_remove_accelerator(mItemWidget, SharedMenuAccelGroup(), oldValue,
                                  GdkModifierType(ShortcutModifiers(oldKey)));
  if (uint32_t value = ShortcutKeyValue(mCommandKey))
    gtk_widget_add_accelerator(mItemWidget, "activate", SharedMenuAccelGroup(), value,
                               GdkModifierType(ShortcutModifiers(mCommandKey)), GTK_ACCEL_VISIBLE);
  AddShortcutEntry(this, CanonicalShortcutKey(mCommandKey), ShortcutModifiers(mCommandKey));
  mHasShortcutEntry = true;
}

XMenuGTK* XMenuGTK::Clone() {
  XMenuGTK* clone = new XMenuGTK(mIsMenuBar);
  clone->SetIndex(mIndex);
  clone->SetName(mName);
  clone->SetText(mText);
  clone->SetBold(mBold);
  clone->SetItalic(mItalic);
  clone->SetUnderline(mUnderline);
  clone->SetAutoEnable(mAutoEnable);
  clone->SetCommandKey(mCommandKey);
  clone->SetVisible(mVisible);
  clone->SetEnabledIcon(mEnabledIcon);
  clone->SetChecked(mChecked);
  clone->SetTag(mTag);
  if (mEnabled)
    clone->Enable();
  else
    clone->Disable();
  XMenuGTK* master = GetMaster();
  clone->mMaster = master;
  CloneChildrenInto(clone);
  if (master->mLastClone)
    master->mLastClone->mNextClone = clone;
  else
    master->mFirstClone = clone;
  master->mLastClone = clone;
  return clone;
}

void XMenuGTK::CloneChildrenInto(XMenuGTK* clone) {
  XMenuGTK* master = GetMaster();
  for (int32_t i = 0; i < master->ChildCount(); ++i) clone->InsertNativeChild(master->ChildAt(i), clone->ChildCount());
}

void XMenuGTK::PutChildWidget(XMenuGTK* child, int32_t index) {
  GtkWidget* shell = mIsMenuBar ? mMenuBarWidget : MenuWidget();
  gtk_menu_shell_insert(GTK_MENU_SHELL(shell), child->mItemWidget, index);
  // Titles in a menu bar are never insensitive. Like any item they show only
  // when visible: a title hidden before a window opens stays hidden in its bar.
  if (mIsMenuBar && !child->mIsSeparator) {
    gtk_widget_set_sensitive(child->mItemWidget, TRUE);
    child->mShownSensitive = 1;
  }
  if (child->mVisible) gtk_widget_show(child->mItemWidget);
}

void XMenuGTK::AttachNativeChild(XMenuGTK* child, int32_t index) {
  if (!mIsMenuBar) {
    if (!mIsSeparator) gtk_menu_item_set_submenu(GTK_MENU_ITEM(mItemWidget), MenuWidget());
    SetCommandKey(string());
  }
  mHasSubmenu = true;
  child->mParent = this;
  PutChildWidget(child, index);
}

// One node's share of an append or insert: the native child, the counted
// child and the widget.
void XMenuGTK::InsertNativeChild(RuntimeObject* item, int32_t index) {
  if (!AcceptsChild(item, 188)) return;
  if (index < 0 || index > ChildCount()) index = ChildCount();
  XMenuGTK* native = XMenuOf(item)->Clone();
  StoreChildAt(item, index);
  mNativeChildren.InsertAt(uint32_t(index), native);
  AttachNativeChild(native, index);
}

int32_t XMenuGTK::AppendChild(RuntimeObject* item) {
  InsertChild(item, ChildCount());
  return ChildCount();
}

void XMenuGTK::InsertChild(RuntimeObject* item, int32_t index) {
  if (!AcceptsChild(item, 196)) return;
  if (index < 0 || index > ChildCount()) index = ChildCount();
  InsertNativeChild(item, index);
  if (mMaster != this) return;
  for (XMenuGTK* clone = mFirstClone; clone; clone = clone->mNextClone) clone->InsertNativeChild(item, index);
}

void XMenuGTK::RemoveChild(RuntimeObject* item) {
  const int32_t position = PositionOf(mChildren, item);
  if (position >= 0) RemoveChildAt(position);
}

void XMenuGTK::RemoveChildAt(int32_t index) { GetMaster()->RemoveNativeChildAt(index); }

void XMenuGTK::RemoveNativeChildAt(int32_t index) {
  if (index < 0 || index >= ChildCount()) {
    Menu::RemoveChildAt(index);  // the range error
    return;
  }
  XMenuGTK* native = NativeChild(index);
  if (mMaster == this)
    for (XMenuGTK* clone = mFirstClone; clone; clone = clone->mNextClone) clone->RemoveNativeChildAt(index);
  ReleaseChildAt(index);
  mNativeChildren.RemoveAt(uint32_t(index));
  // Destroying the native child takes its widget out of the menu, leaves every
  // clone list it and its descendants are in, and frees their widgets.
  delete native;
}

void XMenuGTK::DropFromCloneList() {
  if (mMaster == this) return;
  XMenuGTK* master = GetMaster();
  XMenuGTK* previous = nullptr;
  XMenuGTK* clone = master->mFirstClone;
  while (clone && clone != this) previous = clone, clone = clone->mNextClone;
  if (!clone) return;
  RemoveShortcutEntry(this);
  (previous ? previous->mNextClone : master->mFirstClone) = mNextClone;
  if (master->mLastClone == this) master->mLastClone = previous;
  mNextClone = nullptr;
}

void XMenuGTK::UnregisterClone() {
  DropFromCloneList();
  for (uint32_t i = 0; i < mNativeChildren.size(); ++i) mNativeChildren[i]->UnregisterClone();
}

RuntimeObject* XMenuGTK::FindItemFor(XMenuGTK* native) {
  if (!native) return nullptr;
  XMenuGTK* master = native->GetMaster();
  for (int32_t i = 0; i < ChildCount(); ++i) {
    RuntimeObject* child = ChildAt(i);
    if (MenuOf(child) == master) {
      RuntimeLockObject(child);
      return child;
    }
    if (RuntimeObject* found = XMenuOf(child)->FindItemFor(native)) return found;
  }
  return nullptr;
}

void XMenuGTK::InstallInWindow(Window* window) {
  mWindow = window;
  if (window && window->GetGtkWindow()) gtk_window_add_accel_group(window->GetGtkWindow(), SharedMenuAccelGroup());
}
