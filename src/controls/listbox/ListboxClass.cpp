// The Listbox class definition (its events in the order that fixes their
// indexes, its constants), the object's constructor and destructor, and the
// making of its pane from the stored values.
#include <algorithm>

#include "controls/listbox/RuntimeListbox.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/variants/Variant.h"
#include "windows/controls/ControlClasses.h"
#include "windows/controls/ControlInstanceServices.h"

namespace {

const char kSource[] = "Common/runListbox";

EventDescriptor gListboxEvents[kListEventCount] = {
    {0, "Change", nullptr, nullptr, nullptr, 0},
    {0, "DoubleClick", nullptr, nullptr, nullptr, 0},
    {0x20, "EnableMenuItems", nullptr, nullptr, nullptr, 0},
    {0, "ExpandRow", "row As Integer", nullptr, nullptr, 0},
    {0, "CollapseRow", "row As Integer", nullptr, nullptr, 0},
    {0, "DragRow", "drag As DragItem, row As Integer", "Boolean", nullptr, 0},
    {0, "SortColumn", "column As Integer", "Boolean", nullptr, 0},
    {0, "CellAction", "row As Integer, column As Integer", nullptr, nullptr, 0},
    {0, "GotFocus", nullptr, nullptr, nullptr, 0},
    {0, "LostFocus", nullptr, nullptr, nullptr, 0},
    {0, "CellBackgroundPaint", "g As Graphics, row As Integer, column As Integer", "Boolean", nullptr, 0},
    {0, "CellTextPaint", "g As Graphics, row As Integer, column As Integer, x as Integer, y as Integer", "Boolean",
     nullptr, 0},
    {0, "CellClick", "row as Integer, column as Integer, x as Integer, y as Integer", "Boolean", nullptr, 0},
    {0, "CellKeyDown", "row as Integer, column as Integer, key as String", "Boolean", nullptr, 0},
    {0, "CellTextChange", "row as Integer, column as Integer", nullptr, nullptr, 0},
    {0, "CellGotFocus", "row as Integer, column as Integer", nullptr, nullptr, 0},
    {0, "CellLostFocus", "row as Integer, column as Integer", nullptr, nullptr, 0},
    {0, "MouseDown", "x As Integer, y As Integer", "Boolean", nullptr, 0},
    {0, "MouseDrag", "x As Integer, y As Integer", nullptr, nullptr, 0},
    {0, "MouseUp", "x As Integer, y As Integer", nullptr, nullptr, 0},
    {0, "CompareRows", "row1 as Integer, row2 as Integer, column as Integer, ByRef result as Integer", "Boolean",
     nullptr, 0},
    {0, "DragReorderRows", "newPosition as Integer, parentRow as Integer", "Boolean", nullptr, 0},
    {0, "HeaderPressed", "column as Integer", "Boolean", nullptr, 0},
};

ConstantDescriptor gListboxConstants[] = {
    {0, "AlignDefault", 1, "0"},          {0, "AlignLeft", 1, "1"},         {0, "AlignCenter", 1, "2"},
    {0, "AlignRight", 1, "3"},            {0, "AlignDecimal", 1, "4"},      {0, "BorderDefault", 1, "0"},
    {0, "BorderNone", 1, "1"},            {0, "BorderThinDotted", 1, "2"},  {0, "BorderThinSolid", 1, "3"},
    {0, "BorderThickSolid", 1, "4"},      {0, "BorderDoubleThinSolid", 1, "5"}, {0, "TypeDefault", 1, "0"},
    {0, "TypeNormal", 1, "1"},            {0, "TypeCheckbox", 1, "2"},      {0, "TypeEditable", 1, "3"},
    {0, "SortDescending", 1, "-1"},       {0, "SortNone", 1, "0"},          {0, "SortAscending", 1, "1"},
    {0, "SelectionSingle", 1, "0"},       {0, "SelectionMultiple", 1, "1"},
};

void ReleaseString(stringStorage** s) {
  stringStorage::RemoveReference(*s);
  *s = nullptr;
}

__attribute__((noinline)) void ConstructorWork(RuntimeObject* o) {
  if (!o) return;
  AsListbox(o)->columnCount = 1;
  AsListbox(o)->lastIndex = -1;
}

__attribute__((noinline)) void DestructorWork(RuntimeObject* o) {
  if (!o) return;
  ListboxObject* l = AsListbox(o);
  ClearNotificationReceivers(&l->gotFocusReceivers);
  ClearNotificationReceivers(&l->lostFocusReceivers);
  for (stringStorage** s : {&l->style.fontName, &l->initialValue, &l->columnWidths, &l->dataSource, &l->dataField})
    ReleaseString(s);
  // A provider kept by an object whose pane never closed is let go here too.
  if (RuntimeObject* provider = l->boundData) {
    l->boundData = nullptr;
    RuntimeUnlockObject(provider);
  }
}

__attribute__((noinline)) void CreatePaneWork(RuntimeObject* o) {
  if (!o) {
    ReportFailedAssertion(kSource, __LINE__, "ctl");
    return;
  }
  ListboxObject* l = AsListbox(o);
  ControlObject* c = &l->control;
  SubPane* window = static_cast<SubPane*>(c->nativeWindow);
  if (!window) return;
  l->paneBuilt = 1;
  RuntimeListbox* pane = new RuntimeListbox(o, window, c->tabPanelIndex, VQ::Point{c->bounds.top, c->bounds.left},
                                            VQ::Point{c->bounds.bottom, c->bounds.right});
  c->pane = pane;
  if (c->initialParent && AsControl(c->initialParent)->pane) pane->SetParent(AsControl(c->initialParent)->pane);
  pane->Columns().SetHorizontalOffset(l->scrollPositionX);
  const TextStyle style = GetControlTextStyle(&l->style);
  pane->SetTextSize(style.size);
  pane->SetFontName(style.fontName);
  pane->SetTextStyleBits(style.StyleBits());
  pane->SetHierarchical(l->hierarchical == 1);
  pane->SetHasHeading(l->hasHeading != 0);
  pane->Engine().useFocusRing = l->useFocusRing != 0;
  pane->Columns().SetColumnsUserResizable(l->columnsResizable != 0);
  pane->CommonListbox::SetColumnCount(std::max(1, std::min(l->columnCount, kListboxStoredColumns)));
  if (l->verticalScrollBar) pane->ShowVScrollBar();
  if (!c->enabled) pane->ApplyStateChange(kPaneDisable);
  if (!c->visible) pane->ApplyStateChange(kPaneHide);
  pane->Engine().enableDrag = l->enableDrag != 0;
  pane->Engine().enableDragReorder = l->enableDragReorder != 0;
  pane->ApplyInitialValue();
  pane->SetSortedColumn(l->headingIndex);
  pane->ScrollTo(l->scrollPosition);
  if (l->horizontalScrollBar) pane->ShowHScrollBar();
  pane->SetAutoHideScrollbars(l->autoHideScrollbars != 0);
  pane->UpdateScrollBars();
  pane->mDataSource = string(l->dataSource);
  pane->mDataControl = nullptr;
  pane->Bind();
  for (int32_t col = 0; col < kListboxStoredColumns; col++)
    if (l->columnAlignments[col] || l->columnAlignmentOffsets[col])
      pane->SetColumnAlignment(col, l->columnAlignments[col], l->columnAlignmentOffsets[col]);
  pane->LayoutColumns();
  // Row 0 selected for RequiresSelection while the pane is built notifies no one.
  pane->Engine().SetNotificationDepth(1);
  pane->Engine().requiresSelection = l->requiresSelection != 0;
  if (l->requiresSelection && pane->Engine().RowCount() > 0 && pane->Engine().SelectedCount() == 0)
    pane->Engine().SelectOnlyRow(0, false);
  pane->Engine().SetNotificationDepth(0);
}

// The older class's events: the same, except that DragReorderRows has no parentRow.
EventDescriptor* OldListboxEvents() {
  static EventDescriptor events[kListEventCount];
  static bool made = false;
  if (!made) {
    for (int32_t i = 0; i < kListEventCount; i++) {
      const EventDescriptor& e = gListboxEvents[i];
      events[i] = {e.flags, e.name, e.parameterText, e.returnTypeText, nullptr, 0};
    }
    events[kListDragReorderRows].parameterText = "newPosition as Integer";
    made = true;
  }
  return events;
}

// Listbox and OldListbox: the same object, pane and constants; their own events.
ObjectDefinition* DefineListboxClass(ObjectDefinition& definition, const char* name, EventDescriptor* events) {
  static ClassFunctionDescriptor handlers[] = {{"CreatePane", VQ_FUNCTION_REF(ListboxCreatePane)}};
  ClassDescription description = {};
  description.className = name;
  description.superGetter = GetRectControlDefinition;
  description.objectSize = std::max(kListboxInstanceSize, int32_t(sizeof(ListboxObject)));
  description.initializer = VQ_FUNCTION_REF(listboxConstructor);
  description.finalizer = VQ_FUNCTION_REF(listboxDestructor);
  SetMemberTables(description, gListboxConstants, handlers);
  SetMemberTable(description, events, kListEventCount);
  return DefineBuiltinClass(definition, description);
}

}  // namespace

ObjectDefinition* GetListboxDefinition() {
  static ObjectDefinition definition;
  if (!definition.className.IsEmpty()) return &definition;
  return DefineListboxClass(definition, "Listbox", gListboxEvents);
}

ObjectDefinition* GetOldListboxDefinition() {
  static ObjectDefinition definition;
  if (!definition.className.IsEmpty()) return &definition;
  return DefineListboxClass(definition, "OldListbox", OldListboxEvents());
}

const EventDescriptor& ListboxEventDescriptor(ListboxEvent event) { return gListboxEvents[event]; }

const EventDescriptor& ListboxEventDescriptorOf(RuntimeObject* list, ListboxEvent event) {
  if (list && !ObjectIsA(list, GetListboxDefinition()) && ObjectIsA(list, GetOldListboxDefinition()))
    return OldListboxEvents()[event];
  return gListboxEvents[event];
}

bool IsOldListbox(RuntimeObject* list) {
  return list && !ObjectIsA(list, GetListboxDefinition()) && ObjectIsA(list, GetOldListboxDefinition());
}

extern "C" {

void listboxConstructor(RuntimeObject* list) { ConstructorWork(list); }
void listboxDestructor(RuntimeObject* list) { DestructorWork(list); }
void ListboxCreatePane(RuntimeObject* list) { CreatePaneWork(list); }

}  // extern "C"
