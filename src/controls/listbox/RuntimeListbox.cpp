// The Listbox pane: construction from its object, the events it fires, the
// content operations held against closing, focus, binding and closing.
#include "controls/listbox/RuntimeListbox.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <new>
#include <utility>
#include <vector>

#include "controls/DataBoundControls.h"
#include "controls/listbox/ListboxHandlerCalls.h"
#include "controls/listbox/SelectionReceivers.h"
#include "controls/listbox/rows/Room.h"
#include "graphics/context/Graphics.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/binding/BindingInterfaces.h"
#include "runtime/binding/InterfaceMethods.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/objects/ObjectDefinition.h"
#include "runtime/variants/Variant.h"
#include "windows/controls/ControlClasses.h"
#include "windows/controls/ControlTree.h"
#include "windows/window/WindowEvents.h"

namespace {

const char kSource[] = "Common/runListbox";

// Interface methods of the objects the list talks to; nil when not implemented.
void* MethodOf(RuntimeObject* object, ObjectDefinition* (*interfaceGetter)(), const char* name) {
  return object ? FindInterfaceMethod(object, interfaceGetter(), string(name)) : nullptr;
}

}  // namespace

// ---- The parts that forward to the pane ----

RuntimeListbox* ListboxDelegatePart::ListPane() { return static_cast<RuntimeListbox*>(this); }
void ListboxDelegatePart::DoubleClick(NuListbox*) { ListPane()->FireDoubleClick(); }
void ListboxDelegatePart::SelectionChanging(NuListbox*) { ListPane()->NotifySelectionChanging(); }
void ListboxDelegatePart::SelectionChanged(NuListbox*) { ListPane()->NotifySelectionChanged(); }
void ListboxDelegatePart::Scrolled(NuListbox*, int32_t pixelDelta) { ListPane()->RepositionCellEditor(pixelDelta); }
bool ListboxDelegatePart::DragReorderRows(NuListbox*, int32_t newPosition, int32_t parentRow) {
  return ListPane()->FireDragReorderRows(newPosition, parentRow);
}

RuntimeListbox* ListboxProviderPart::ListPane() { return static_cast<RuntimeListbox*>(this); }
void ListboxProviderPart::DrawRow(Graphics* g, int32_t row, const VQ::Rect& rowRect, int32_t flag) {
  ListPane()->DrawRow(g, row, rowRect, flag != 0);
}
void ListboxProviderPart::DrawRowBuffered(Graphics* g, int32_t row, int32_t, int32_t flags) {
  RuntimeListbox* pane = ListPane();
  g->SetTextFont(pane->FontName());
  g->SetTextSize(pane->TextSize());
  VQ::Rect r = pane->GetListRect();
  r.bottom = int16_t(std::min<int64_t>(int64_t(r.top) + pane->RowHeight(row), INT16_MAX));
  pane->DrawRow(g, row, r, flags != 0);
}
void ListboxProviderPart::MouseDownAt(int32_t x, int32_t y, int32_t modifiers) {
  ListPane()->HeaderMouseDown(x, y, modifiers);
}

RuntimeListbox* ListboxPaneDelegatePart::ListPane() { return static_cast<RuntimeListbox*>(this); }
::Pane* ListboxPaneDelegatePart::GetPreferredParent(::Pane* pane) { return ListPane()->PreferredParentOf(pane); }

// ---- Construction and end ----

RuntimeListbox::RuntimeListbox(RuntimeObject* owner, SubPane* parent, int32_t panelIndex, VQ::Point topLeft,
                               VQ::Point bottomRight)
    : NuListbox(this, this, parent, panelIndex, topLeft, bottomRight, true, owner ? AsListbox(owner)->selectionType : 0),
      RuntimeEditRouter(NewCellEditorField()),
      mOwner(owner),
      mRows(this) {
  if (mOwner) RuntimeLockObject(mOwner);
  SetSortedColumn(-1);
  CommonListbox::SetColumnCount(1);
  if (mOwner) SetGridLines(OwnerFields()->gridLinesHorizontal, OwnerFields()->gridLinesVertical);
  GtkWidget* fixed = gtk_fixed_new();
  SetWidget(fixed);
  AttachWidgetToWindow(true);
  gtk_widget_add_events(fixed, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
  g_signal_connect(fixed, "expose-event", G_CALLBACK(PaneExposed), static_cast<SubPane*>(this));
  g_signal_connect(fixed, "button-press-event", G_CALLBACK(PaneButtonPressed), static_cast<SubPane*>(this));
  MakeCellEditor(panelIndex);
}

RuntimeListbox::~RuntimeListbox() {
  Unbind();
  ReleaseSelectionReceivers();
  mRows.DestroyAll();
  if (RuntimeObject* field = RuntimeEditRouter::Object()) RuntimeUnlockObject(field);
  if (mOwner) RuntimeUnlockObject(mOwner);
}

void RuntimeListbox::Close() {
  // An edit ends quietly: nothing kept, no event, and the editor's loss of
  // the focus as it closes finds no edit to commit.
  mRows.ForgetEditedRow();
  mEditColumn = -1;
  if (ListboxObject* o = mOwner ? OwnerFields() : nullptr) {
    ClearNotificationReceivers(&o->gotFocusReceivers);
    ClearNotificationReceivers(&o->lostFocusReceivers);
    if (RuntimeObject* provider = o->boundData) {
      if (void* remove = MethodOf(provider, GetListDataNotifierDefinition, "removeListDataNotificationReceiver"))
        reinterpret_cast<void (*)(RuntimeObject*, RuntimeObject*)>(remove)(provider, mOwner);
      o->boundData = nullptr;
      RuntimeUnlockObject(provider);
    }
  }
  mRows.DestroyAll();
  Engine().ResetRowCount(0);
  ReleaseSelectionReceivers();
  mCellEditor = nullptr;  // closed with the list's children
  NuListbox::Close();
}

// ---- Events ----

void* RuntimeListbox::Handler(ListboxEvent event) {
  return mOwner ? GetEventHandler(mOwner, ListboxEventDescriptorOf(mOwner, event).hook) : nullptr;
}

using listboxcalls::CallBoolean;
using listboxcalls::CallPlain;

void RuntimeListbox::FireDoubleClick() {
  if (void* code = Handler(kListDoubleClick)) CallApplication([&] { CallPlain(code, mOwner); });
}

void RuntimeListbox::FireExpandRow(int32_t row) {
  if (void* code = Handler(kListExpandRow)) CallApplication([&] { CallPlain(code, mOwner, row); });
}

void RuntimeListbox::FireCollapseRow(int32_t row) {
  if (void* code = Handler(kListCollapseRow)) CallApplication([&] { CallPlain(code, mOwner, row); });
}

bool RuntimeListbox::FireDragRow(RuntimeObject* dragItem, int32_t row) {
  bool answer = false;
  if (void* code = Handler(kListDragRow)) CallApplication([&] { answer = CallBoolean(code, mOwner, dragItem, row); });
  return answer;
}

bool RuntimeListbox::FireDragReorderRows(int32_t newPosition, int32_t parentRow) {
  bool answer = false;
  if (void* code = Handler(kListDragReorderRows))
    CallApplication([&] {
      answer = IsOldListbox(mOwner) ? CallBoolean(code, mOwner, newPosition)
                                    : CallBoolean(code, mOwner, newPosition, parentRow);
    });
  return answer;
}


// A Change handler that changes the selection fires no nested Change, and the
// receivers hear nothing of that nested change either.
void RuntimeListbox::NotifySelectionChanged() {
  if (!mOwner || OwnerFields()->changeRunning) return;
  RuntimeObject* owner = mOwner;
  RuntimeLockObject(owner);
  AsListbox(owner)->changeRunning = 1;
  bool alive = true;
  if (void* code = Handler(kListChange)) alive = CallApplication([&] { CallPlain(code, owner); });
  AsListbox(owner)->changeRunning = 0;
  if (alive) TellSelectionReceivers("selectionChanged");
  RuntimeUnlockObject(owner);
}

void RuntimeListbox::NotifySelectionChanging() { TellSelectionReceivers("selectionChanging"); }

void RuntimeListbox::TellSelectionReceivers(const char* method) {
  listreceivers::TellEach(mSelectionReceivers, RuntimeLockObject, RuntimeUnlockObject, [&](RuntimeObject* r) {
    if (void* code = MethodOf(r, GetListSelectionNotificationReceiverDefinition, method))
      reinterpret_cast<void (*)(RuntimeObject*)>(code)(r);
  });
}

// Taken out of the list before any is let go: a receiver freed here (a bound
// part of this list) removes itself from the list as it goes, and must find
// nothing there to remove or release a second time.
void RuntimeListbox::ReleaseSelectionReceivers() {
  std::vector<RuntimeObject*> receivers;
  receivers.swap(mSelectionReceivers);
  for (RuntimeObject* receiver : receivers) RuntimeUnlockObject(receiver);
}

void RuntimeListbox::AddSelectionReceiver(RuntimeObject* receiver) {
  // Without the room for it the receiver is not added (and not kept).
  if (receiver) listreceivers::Add(mSelectionReceivers, receiver, RuntimeLockObject);
}

void RuntimeListbox::RemoveSelectionReceiver(RuntimeObject* receiver) {
  auto it = std::find(mSelectionReceivers.begin(), mSelectionReceivers.end(), receiver);
  if (it == mSelectionReceivers.end()) return;
  mSelectionReceivers.erase(it);
  RuntimeUnlockObject(receiver);
}

// ---- Content ----

namespace {

// Raised once the pane is let go: the raise leaves the entry point at once.
void RaiseIf(bool pending) {
  if (pending) RaiseOutOfBoundsException();
}

}  // namespace

void RuntimeListbox::RaiseOutOfBounds() { mRaisePending = true; }

void RuntimeListbox::ReportInternalError(int line, const char* condition) {
  ReportFailedAssertion(kSource, line, condition);
}

int32_t RuntimeListbox::AddRow(const string& text, bool folder) {
  if (!LockForCallback()) return -1;
  const int32_t row = mRows.AddRow(text, folder ? 0 : -1);
  UnlockAfterCallback();
  return row;
}

int32_t RuntimeListbox::InsertRow(int32_t row, const string& text, int32_t depth, bool folder) {
  if (ProviderMode() || !LockForCallback()) return -1;
  CellEntry* cell = new (std::nothrow) CellEntry(0);
  if (cell) cell->mText = text.GetUTF8String();
  const int32_t at = cell ? mRows.InsertRowEntry(row, cell, int16_t(depth), folder ? 0 : -1) : -1;
  UnlockAfterCallback();
  return at;
}

void RuntimeListbox::RemoveRow(int32_t row) {
  if (!LockForCallback()) return;
  mRows.RemoveRow(row);
  UnlockAfterCallback();
}

void RuntimeListbox::RemoveAllRows() {
  if (!LockForCallback()) return;
  mRows.RemoveAllRows();
  UnlockAfterCallback();
}

bool RuntimeListbox::ExpandRow(int32_t row) {
  if (!LockForCallback()) return false;
  const bool done = mRows.ExpandRow(row);
  UnlockAfterCallback();
  return done;
}

bool RuntimeListbox::CollapseRow(int32_t row) {
  if (!LockForCallback()) return false;
  const bool done = mRows.CollapseRow(row);
  UnlockAfterCallback();
  return done;
}

void RuntimeListbox::SetCellText(int32_t row, int32_t column, const string& text, bool heading) {
  if (!LockForCallback()) return;
  mRaisePending = false;
  mRows.SetCellText(row, column, text, heading);
  const bool raise = mRaisePending;
  UnlockAfterCallback();
  RaiseIf(raise);
}

string RuntimeListbox::GetCellText(bool selectedOnly, int32_t row, int32_t column) {
  // One cell of the list's own rows, not being edited: the read compiled code
  // makes most, straight from the row's cell chain.
  string text;
  if (!selectedOnly && !IsEditing() && !ProviderMode() && mRows.ReadOwnCell(row, column, &text)) return text;
  // Only a provider's rows call into the application, with the pane held
  // across the calls; the list's own texts need no hold.
  const bool callsOut = ProviderMode();
  if (callsOut && !LockForCallback()) return string();
  mRaisePending = false;
  // A read that cannot have the room to gather the rows reads nothing.
  try {
    std::vector<int32_t> selected;
    if (selectedOnly)
      for (int32_t r = 0; r < Engine().RowCount(); r++)
        if (Engine().IsRowSelected(r)) selected.push_back(r);
    text = mRows.GetCellText(selectedOnly, row, column, &selected);
  } catch (const std::exception&) {
    text = string();
  }
  const bool raise = mRaisePending;
  if (callsOut) UnlockAfterCallback();
  RaiseIf(raise);
  return text;
}

void RuntimeListbox::ApplyInitialValue() {
  if (!mOwner) return;
  const string value(OwnerFields()->initialValue);
  // Every line ending (CR LF, CR or LF) becomes the platform's.
  // The text never grows past the value's length: with that room had first,
  // a value that cannot have it changes nothing.
  std::string text;
  if (!listroom::Reserve(text, size_t(value.Length()))) return;
  const char* p = value.CString();
  for (int32_t i = 0; i < value.Length(); i++) {
    if (p[i] == '\r') {
      text += '\n';
      if (i + 1 < value.Length() && p[i + 1] == '\n') i++;
    } else {
      text += p[i];
    }
  }
  SetCellText(-1, -1, text.empty() ? string() : string(text.data(), uint32_t(text.size()), value.Encoding()), true);
}

void RuntimeListbox::SetHierarchical(bool on) {
  mRows.mHierarchical = on;
  ForgetRowHeight();
  InvalidateWhole();
}

void RuntimeListbox::SetGridLines(int32_t horizontal, int32_t vertical) {
  mRows.mHorizontalGridLines = horizontal;
  mRows.mVerticalGridLines = vertical;
  InvalidateWhole();
}

void RuntimeListbox::SetColumnCount(int32_t count) {
  CommonListbox::SetColumnCount(count);
  LayoutColumns();
}

uint8_t RuntimeListbox::ColumnType(int32_t column) {
  if (!mOwner || column < 0 || column >= kListboxStoredColumns) return kTypeDefault;
  return OwnerFields()->columnTypes[column];
}


void RuntimeListbox::HorizontalScrollChanged(int32_t offset) {
  Columns().SetHorizontalOffset(offset);
  ComputeColumnEdges();
  if (CommonListbox::HasHeading()) RebuildHeader();
  InvalidateWhole();
}

void RuntimeListbox::ScrollHorizontallyTo(int32_t offset) {
  // The bar's ValueChanged comes back through HorizontalScrollChanged.
  if (Scroller* bar = HorizontalBar()) bar->SetValue(offset);
  else HorizontalScrollChanged(offset);
}

void RuntimeListbox::ApplyHeaderTextStyle(const TextStyle& style) {
  for (CommonListboxHeader* node : HeaderNodes())
    if (node->button) node->button->SetTextStyle(style);
}

// ---- Sorting ----

void RuntimeListbox::HeaderPressed(int32_t column) {
  bool handled = false;
  if (void* code = Handler(kListHeaderPressed))
    if (!CallApplication([&] { handled = CallBoolean(code, mOwner, column); })) return;
  if (!handled) SortByColumn(column);
}

void RuntimeListbox::SortByColumn(int32_t column) {
  if (column < 0 || column >= CommonListbox::ColumnCount() || Columns().SortDirection(column) == kSortNone ||
      ProviderMode()) {
    if (column >= 0) InvalidateColumn(column);
    return;
  }
  if (!LockForCallback()) return;
  SortHoldingSelection(column);
  UnlockAfterCallback();
}

void RuntimeListbox::SortHoldingSelection(int32_t column) {
  // The selected rows' entries, followed through the handlers: the selection
  // goes with them to their new places, and a row a handler removes is
  // selected by nothing, whatever record is made since at its address.
  // Without the room to follow them nothing changes: the rows keep their order.
  const ListRows::FollowedEntries selected(&mRows, Engine().Selection());
  if (!selected.Following()) return;
  const size_t selectedAtFirst = selected.Count();
  CommitCellEdit();
  SetSortedColumn(column);
  if (IsClosing() || mRows.Count() == 0) return;
  bool vetoed = false;
  if (void* code = Handler(kListSortColumn))
    if (!CallApplication([&] { vetoed = CallBoolean(code, mOwner, column); })) return;
  const int32_t direction = Columns().SortDirection(column);
  if (!vetoed && direction != kSortNone) {
    mCompareRowsHandler = Handler(kListCompareRows);
    mSortStopped = false;
    SortListRows(mRows, column, direction, mCompareRowsHandler ? this : nullptr);
    mCompareRowsHandler = nullptr;
    if (!IsClosing()) EditedRowMoved();
    if (mSortStopped) return;
  }
  // A single row a handler removed was told gone with its removal.
  if (selectedAtFirst == 1 && selected.Count() == 0) Engine().ClearSelectionQuietly();
  else if (selectedAtFirst > 0) SelectFollowedRows(mRows, Engine(), selected);
  InvalidateWhole();
}

bool RuntimeListbox::CompareRows(int32_t row1, int32_t row2, int32_t column, int32_t* result) {
  bool compared = false;
  *result = 0;
  if (!CallApplication([&] { compared = CallBoolean(mCompareRowsHandler, mOwner, row1, row2, column, result); }))
    mSortStopped = true;
  return compared;
}

// ---- The data provider ----

bool RuntimeListbox::ProviderMode() { return mOwner && OwnerFields()->boundData; }

int32_t RuntimeListbox::ProviderRowCount() {
  RuntimeObject* provider = mOwner ? OwnerFields()->boundData : nullptr;
  void* code = MethodOf(provider, GetListDataProviderDefinition, "GetCount");
  if (!code) return 0;
  int32_t count = 0;
  RuntimeLockObject(provider);
  CallApplication([&] { count = reinterpret_cast<int32_t (*)(RuntimeObject*)>(code)(provider); });
  RuntimeUnlockObject(provider);
  return std::max(count, 0);
}

bool RuntimeListbox::ProviderFields(int32_t row, std::vector<string>* fields) {
  fields->clear();
  RuntimeObject* provider = mOwner ? OwnerFields()->boundData : nullptr;
  void* getRow = MethodOf(provider, GetListDataProviderDefinition, "GetRow");
  if (!getRow) return false;
  RuntimeLockObject(provider);
  RuntimeObject* tuple = nullptr;
  CallApplication([&] { tuple = reinterpret_cast<RuntimeObject* (*)(RuntimeObject*, int32_t)>(getRow)(provider, row + 1); });
  RuntimeUnlockObject(provider);
  if (!tuple) return false;
  void* fieldCount = MethodOf(tuple, GetTupleInterfaceDefinition, "FieldCount");
  void* indString = MethodOf(tuple, GetTupleInterfaceDefinition, "getIndString");
  if (fieldCount && indString) {
    CallApplication([&] {
      const int32_t n = reinterpret_cast<int32_t (*)(RuntimeObject*)>(fieldCount)(tuple);
      // The room for every field is had before the first is asked for: no
      // field handed over is dropped, and without the room the row has none.
      if (!listroom::Reserve(*fields, size_t(std::max(n, 0)))) return;
      for (int32_t f = 1; f <= n; f++)
        fields->push_back(string::Adopt(reinterpret_cast<stringStorage* (*)(RuntimeObject*, int32_t)>(indString)(tuple, f)));
    });
  }
  RuntimeUnlockObject(tuple);
  return true;
}

// ---- Focus ----

bool RuntimeListbox::ListHasFocus() { return HasFocus(); }

void RuntimeListbox::GotFocus() {
  const int32_t first = Engine().FirstSelectedRow();
  if (Engine().selectionType != 0 && Engine().SelectedCount() != 1) InvalidateCell(-1, -1);
  else if (first >= 0) InvalidateRow(first);
  if (GtkWidget* widget = GetWidget()) {
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    if (GTK_IS_WINDOW(top)) gtk_window_set_focus(GTK_WINDOW(top), nullptr);
  }
  NuListbox::GotFocus();
  if (!mOwner) return;
  RuntimeObject* owner = mOwner;
  if (void* code = Handler(kListGotFocus))
    if (!CallApplication([&] { CallPlain(code, owner); })) return;
  CallApplication([&] { NotifyPerformAction(AsListbox(owner)->gotFocusReceivers); });
}

void RuntimeListbox::LostFocus() {
  NuListbox::LostFocus();
  if (!mOwner) return;
  RuntimeObject* owner = mOwner;
  if (void* code = Handler(kListLostFocus))
    if (!CallApplication([&] { CallPlain(code, owner); })) return;
  CallApplication([&] { NotifyPerformAction(AsListbox(owner)->lostFocusReceivers); });
}

// ---- Binding ----

void RuntimeListbox::Bind() {
  if (mDataSource.Length() == 0) {
    Unbind();
    return;
  }
  RuntimeObject* window = mOwner ? AsControl(mOwner)->window : nullptr;
  if (!window) return;
  for (ControlObject* c : ControlsOfMap(WindowControlMap(window))) {
    RuntimeObject* candidate = &c->header;
    if (!ObjectIsA(candidate, GetControlDefinition())) continue;
    if (string(c->name).Compare(mDataSource) != 0) continue;
    mDataControl = candidate;
    AddDataBoundControl(candidate, mOwner, kBoundListbox);
    RefreshDataBoundControls(candidate);
    return;
  }
}

void RuntimeListbox::Unbind() {
  if (mDataControl && mOwner) RemoveDataBoundControl(mDataControl, mOwner, kBoundListbox);
  mDataControl = nullptr;
}

::Pane* RuntimeListbox::PreferredParentOf(::Pane*) { return nullptr; }
