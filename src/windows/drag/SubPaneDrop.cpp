// The drop side of sub-panes: the accepted drop and file types, the widget's
// registration as a GTK drop destination, data received from other
// applications, and the choice of the target pane of a drag.
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "files/types/FileTypes.h"
#include "files/items/FolderItem.h"
#include "graphics/panes/PaneDelegate.h"
#include "windows/ForeignText.h"
#include "windows/drag/DragAndDrop.h"
#include "windows/drag/DragItem.h"
#include "windows/drag/UriList.h"
#include "windows/panes/SubPane.h"

namespace {

constexpr GtkDestDefaults kDestDefaults = GTK_DEST_DEFAULT_ALL;
constexpr GdkDragAction kDestActions = GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK);
enum : guint { kInfoUriList = 0, kInfoText = 1, kInfoString = 2 };

// The target table: URI lists first, then text, asked for in this order, so
// UTF-8 comes before plain text (which GTK sources give as ASCII with escapes)
// and before STRING, which X defines as Latin-1. The info value says how the
// bytes read.
GtkTargetEntry gTargets[] = {
    {const_cast<gchar*>("text/uri-list"), 0, kInfoUriList},
    {const_cast<gchar*>("UTF8_STRING"), 0, kInfoText},
    {const_cast<gchar*>("text/plain;charset=utf-8"), 0, kInfoText},
    {const_cast<gchar*>("text/plain"), 0, kInfoText},
    {const_cast<gchar*>("STRING"), 0, kInfoString},
};
constexpr gint kTargetCount = gint(sizeof gTargets / sizeof gTargets[0]);

struct PaneDropTargets {
  std::vector<string> dropTypes;  // newest first
  std::vector<string> fileTypes;  // newest first
  gulong receivedHandler = 0;
};

// The lists of the panes that accept drops; a pane's entry goes when it dies.
class DropTargetRegistry : public PaneDeathNotificationReceiver {
 public:
  DropTargetRegistry() { RegisterPaneDeathReceiver(this); }
  void PaneDied(Pane* pane) override { mTargets.erase(pane); }
  PaneDropTargets* Find(const Pane* pane) {
    auto entry = mTargets.find(pane);
    return entry == mTargets.end() ? nullptr : &entry->second;
  }
  PaneDropTargets& Get(const Pane* pane) { return mTargets[pane]; }

 private:
  std::unordered_map<const Pane*, PaneDropTargets> mTargets;
};

DropTargetRegistry& Registry() {
  static DropTargetRegistry registry;
  return registry;
}

RuntimeObject* gCurrentDragItem = nullptr;

void FinishWithGtk(GdkDragContext* context, gboolean success, gboolean del, guint32 time) {
  gtk_drag_finish(context, success, del, time);
}

DragFinisher gFinisher = FinishWithGtk;

// Adds the name at the front unless the list has it (compared without case).
bool AddName(std::vector<string>& list, const string& name) {
  for (const string& known : list)
    if (known.Compare(name) == 0) return false;
  list.insert(list.begin(), name);
  return true;
}

void RenewRegistration(SubPane* pane, PaneDropTargets& targets) {
  GtkWidget* widget = pane->GetWidget();
  if (!widget) return;
  if (targets.receivedHandler) {
    g_signal_handler_disconnect(widget, targets.receivedHandler);
    targets.receivedHandler = 0;
    gtk_drag_dest_unset(widget);
  }
  bool files = !targets.fileTypes.empty(), flavours = !targets.dropTypes.empty();
  if (!files && !flavours) return;
  GtkTargetEntry* first = files ? &gTargets[0] : &gTargets[1];
  gint count = files && flavours ? kTargetCount : files ? 1 : kTargetCount - 1;
  gtk_drag_dest_set(widget, kDestDefaults, first, count, kDestActions);
  targets.receivedHandler = g_signal_connect(widget, "drag-data-received", G_CALLBACK(PaneDragDataReceived), pane);
}

// Delivers the item to the pane as the current drag item.
void Deliver(SubPane* pane, RuntimeObject* item, int x, int y) {
  RuntimeObject* outer = gCurrentDragItem;
  gCurrentDragItem = item;
  pane->HandleDrop(x, y);
  gCurrentDragItem = outer;
}

RuntimeObject* NewDropItem() { return CreateDragItem(nullptr, 0, 0, 0, 0); }

// The received text as UTF-8: STRING is Latin-1, and so are the bytes of a
// text target that are not UTF-8 (an older program's plain text).
void SetItemText(RuntimeObject* item, const char* bytes, size_t length, bool latin1) {
  std::string utf8 = latin1 ? Latin1AsUTF8(bytes, length) : UTF8OrLatin1(bytes, length);
  string text(utf8.data(), uint32_t(utf8.size()), kEncodingUTF8);
  dragItemTextSetter(item, 0, text.Storage());
}

// The received URI list as one drag item: its files, one entry each, or its
// text. The list is read where it arrived, without a copy.
RuntimeObject* ItemOfUriList(std::string_view text) {
  RuntimeObject* item = NewDropItem();
  bool first = true;
  bool files = ForEachFileUriPath(text, [item, &first](std::string_view path) {
    if (!first) DragItemAddItem(item, 0, 0, 0, 0);
    first = false;
    RuntimeObject* folderItem = NewFolderItemWithImp(NewItemForPathBytes(path));
    dragItemFolderItemSetter(item, 0, folderItem);
    if (folderItem) RuntimeUnlockObject(folderItem);
  });
  if (!files) SetItemText(item, text.data(), text.size(), false);
  return item;
}

bool AcceptsEntry(PaneDropTargets* targets, RuntimeObject* item, int32_t number, bool* noTarget) {
  RuntimeObject* folderItem = DragItemFolderItemOf(item, number);
  if (!folderItem || DragItemHasOtherFlavor(item, number)) return true;
  if (!targets || targets->fileTypes.empty()) {
    *noTarget = true;
    return false;
  }
  FolderItemImp* imp = FolderItemGetImp(folderItem);
  string name = imp ? imp->Name() : string();
  for (const string& type : targets->fileTypes)
    if (FileMatchesTypeList(type, name, 0)) return true;
  return false;
}

// Whether the pane takes the drag item: its entries in order, the first
// acceptable one deciding; a file entry needs a matching file type.
bool AcceptsItem(const SubPane* pane, RuntimeObject* item) {
  PaneDropTargets* targets = Registry().Find(pane);
  if (item) {
    bool accepted = false, noTarget = false;
    int32_t count = AsDragItem(item)->itemCount;
    for (int32_t number = 0; number < count && !accepted && !noTarget; ++number)
      accepted = AcceptsEntry(targets, item, number, &noTarget);
    if (!accepted) return false;
  }
  return targets && (!targets->fileTypes.empty() || !targets->dropTypes.empty());
}

}  // namespace

RuntimeObject* GetCurrentDragItem() { return gCurrentDragItem; }
RuntimeObject* CurrentPaneDragItem(SubPane*) { return gCurrentDragItem; }

void SetCurrentDragItem(RuntimeObject* item) { gCurrentDragItem = item; }

DragFinisher SetDragFinisher(DragFinisher finisher) {
  DragFinisher previous = gFinisher;
  gFinisher = finisher ? finisher : FinishWithGtk;
  return previous;
}

int32_t DragActionOfContext(GdkDragContext* context) {
  GdkDragAction suggested = context ? context->suggested_action : GdkDragAction(0);
  if (suggested & GDK_ACTION_MOVE) return kDragActionMove;
  if (suggested & GDK_ACTION_COPY) return kDragActionCopy;
  if (suggested & GDK_ACTION_LINK) return kDragActionLink;
  return kDragActionDefault;
}

void PaneDragDataReceived(GtkWidget*, GdkDragContext* context, gint x, gint y, GtkSelectionData* selection,
                          guint info, guint time, gpointer data) {
  if (info > kInfoString) {
    // Not a target of the table: the source must not be left waiting.
    gFinisher(context, FALSE, FALSE, time);
    return;
  }
  SubPane* pane = static_cast<SubPane*>(data);
  const char* bytes = selection && selection->data && selection->length > 0
                          ? reinterpret_cast<const char*>(selection->data)
                          : "";
  size_t length = selection && selection->length > 0 ? size_t(selection->length) : 0;
  int32_t action = DragActionOfContext(context);
  if (info != kInfoUriList && gCurrentDragItem) {
    SetDragItemCurrent(gCurrentDragItem, 0);
    SetDragItemAction(gCurrentDragItem, action);
  } else {
    RuntimeObject* item = info == kInfoUriList ? ItemOfUriList(std::string_view(bytes, length)) : NewDropItem();
    if (info != kInfoUriList) SetItemText(item, bytes, length, info == kInfoString);
    SetDragItemAction(item, action);
    SetDragItemCurrent(item, 0);
    pane->Lock();
    Deliver(pane, item, x, y);
    pane->Unlock();
    RuntimeUnlockObject(item);
  }
  gFinisher(context, TRUE, FALSE, time);
}

void SubPane::AddAcceptedDropType(const string& name) {
  PaneDropTargets& targets = Registry().Get(this);
  if (!AddName(targets.dropTypes, name)) return;
  if (name.Compare(string("TEXT")) == 0) RenewRegistration(this, targets);
}

void SubPane::AddAcceptedFileType(const string& name) {
  PaneDropTargets& targets = Registry().Get(this);
  if (AddName(targets.fileTypes, name)) RenewRegistration(this, targets);
}

SubPane* SubPane::FindDropTarget(int h, int v, RuntimeObject* item) {
  VQ::Point point{v, h};
  for (uint32_t i = ChildCount(); i-- > 0;) {
    SubPane* child = ChildAt(i);
    if (child->GetParent() != this || !child->IsVisible() || !child->IsPanelShown()) continue;
    VQ::Rect bounds = child->Bounds();
    if (!VQ::PtInRect(point, &bounds)) continue;
    if (SubPane* target = child->FindDropTarget(h, v, item)) return target;
  }
  return AcceptsItem(this, item) ? this : nullptr;
}

void SubPane::HandleDrop(int h, int v) {
  if (PaneDelegate* delegate = Delegate()) delegate->DropObject(this, h, v);
}

bool SubPane::HandleDragEnter(RuntimeObject* item) {
  PaneDelegate* delegate = Delegate();
  return delegate && delegate->DragEnter(reinterpret_cast<DragItem*>(item));
}

void SubPane::HandleDragExit(RuntimeObject* item) {
  if (PaneDelegate* delegate = Delegate()) delegate->DragExit(reinterpret_cast<DragItem*>(item));
}

bool SubPane::HandleDragOver(int h, int v, RuntimeObject* item) {
  PaneDelegate* delegate = Delegate();
  return !delegate || !delegate->DragOver(h, v, reinterpret_cast<DragItem*>(item));
}
