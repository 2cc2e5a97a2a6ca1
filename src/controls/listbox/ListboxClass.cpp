// The Listbox class definition (its events in the order that fixes their
// indexes, its constants), the object's constructor and destructor, and the
// making of its pane from the stored values.
#include <algorithm>
#include <cstddef>
#include <iterator>

#include "controls/listbox/RuntimeListbox.h"
#include "controls/listbox/ListboxEntryPoints.h"
#include "controls/listbox/ListProviders.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/binding/BindingInterfaces.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/variants/Variant.h"
#include "windows/controls/ControlClasses.h"
#include "windows/controls/ControlInstanceServices.h"

namespace {

// Passed to ReportFailedAssertion together with the line number when CreatePaneWork is called
// without an object.
const char kSource[] = "Common/runListbox";

// The position of an entry is its index: ListboxEventDescriptor subscripts this array with a
// ListboxEvent, so the order here and the enumeration must agree. Change is 0 and HeaderPressed is
// 22, which makes 23 entries. If kListEventCount were larger than the list, the extra entries
// would be zeroed, with a null name. The array is not const because DefineListboxClass hands it on
// through a non-const pointer. OldListboxEvents copies its entries, so a change to a name or
// parameter text here reaches both classes.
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

// Values are kept as text, and each family numbers its own from the start, so the same text
// recurs: AlignDefault, BorderDefault, TypeDefault and SelectionSingle are all "0". The sort
// family is signed, from -1 for descending through 0 for none to 1 for ascending. The array takes
// its length from its entries, so a constant can be added without changing a count. Both list
// classes share it.
ConstantDescriptor gListboxConstants[] = {
    {0, "AlignDefault", 1, "0"},          {0, "AlignLeft", 1, "1"},         {0, "AlignCenter", 1, "2"},
    {0, "AlignRight", 1, "3"},            {0, "AlignDecimal", 1, "4"},      {0, "BorderDefault", 1, "0"},
    {0, "BorderNone", 1, "1"},            {0, "BorderThinDotted", 1, "2"},  {0, "BorderThinSolid", 1, "3"},
    {0, "BorderThickSolid", 1, "4"},      {0, "BorderDoubleThinSolid", 1, "5"}, {0, "TypeDefault", 1, "0"},
    {0, "TypeNormal", 1, "1"},            {0, "TypeCheckbox", 1, "2"},      {0, "TypeEditable", 1, "3"},
    {0, "SortDescending", 1, "-1"},       {0, "SortNone", 1, "0"},          {0, "SortAscending", 1, "1"},
    {0, "SelectionSingle", 1, "0"},       {0, "SelectionMultiple", 1, "1"},
};

// Takes the address of the member rather than its value so that the member can be cleared as well;
// after the call the object holds no pointer to a string it has given up.
void ReleaseString(stringStorage** s) {
  stringStorage::RemoveReference(*s);
  *s = nullptr;
}

// Sets only the members whose starting value must not be zero. Runs when the object is made,
// before there is a pane; CreatePaneWork reads the stored values later.
__attribute__((noinline)) void ConstructorWork(RuntimeObject* o) {
  if (!o) return;
  // A list has at least one column, the same lower limit that CreatePaneWork applies when it
  // passes the count to the pane.
  AsListbox(o)->columnCount = 1;
  // Row numbers start at 0, so -1 is used as the value that stands for no row.
  AsListbox(o)->lastIndex = -1;
}

// Gives up what the object itself holds: the two receiver lists, five strings and a provider that
// is still bound. The pane is not touched here.
__attribute__((noinline)) void DestructorWork(RuntimeObject* o) {
  if (!o) return;
  ListboxObject* l = AsListbox(o);
  ClearNotificationReceivers(&l->gotFocusReceivers);
  ClearNotificationReceivers(&l->lostFocusReceivers);
  // The loop goes over the addresses of the members, so ReleaseString clears the members
  // themselves and not copies of them. A new string member of the object that holds a reference
  // has to be added to this list, or its reference is never given back.
  for (stringStorage** s : {&l->style.fontName, &l->initialValue, &l->columnWidths, &l->dataSource, &l->dataField})
    ReleaseString(s);
  // A provider kept by an object whose pane never closed is let go here too.
  if (RuntimeObject* provider = l->boundData) {
    // Cleared before the unlock, because the unlock may destroy the provider; code that runs from
    // there and looks at this list then finds no provider instead of one that is going away.
    l->boundData = nullptr;
    RuntimeUnlockObject(provider);
  }
}

// The heading index kept before the pane existed, pressed as the HeadingIndex
// setter presses it: that sorts the rows through the HeaderPressed event,
// which may close the window. False when the pane is gone.
bool PressStoredHeading(RuntimeObject* o, RuntimeListbox* pane) {
  // Of the out of range values only those below -1 are refused; -1 itself is passed on to the
  // setter. With two columns, a stored 3 returns true without a press, since 3 >= 2, while -1, 0
  // and 1 go on. True here means that the pane is still there, not that something was pressed.
  const int32_t column = AsListbox(o)->headingIndex;
  // The index was checked against the stored count when kept; a count lowered
  // since leaves nothing to press, and building the pane raises nothing.
  if (column < -1 || column >= pane->CommonListbox::ColumnCount()) return true;
  // The pane is locked around the setter because the event handler may close the window while the
  // pane is still in use further up the call stack. If the lock cannot be had, the pane is treated
  // as gone.
  if (!pane->LockForCallback()) return false;
  listHeadingIndexSetter(o, 0, column);
  // UnlockAfterCallback answers true when the pane went away during the callback, so its result is
  // turned round to match this function. The pane must not be touched after a false result.
  return !pane->UnlockAfterCallback();
}

// The order of the steps matters: the pane is made and stored, given its look and columns, filled
// with rows, sorted by the kept heading, scrolled, and only then bound to its data and provider.
// Steps that run the program's code can end the pane, so each value that depends on rows or
// columns is applied after the step that makes them. Leaves the object unchanged when there is no
// window yet.
__attribute__((noinline)) void CreatePaneWork(RuntimeObject* o) {
  if (!o) {
    ReportFailedAssertion(kSource, __LINE__, "ctl");
    return;
  }
  ListboxObject* l = AsListbox(o);
  ControlObject* c = &l->control;
  SubPane* window = static_cast<SubPane*>(c->nativeWindow);
  if (!window) return;
  // From here until ApplyKeptListProvider the provider is held by this local variable and not by
  // boundData. Every way out must therefore hand it back to the object, pass it on or unlock it,
  // otherwise its reference is lost.
  RuntimeObject* keptProvider = SetAsideKeptListProvider(o);
  // Set before the pane is constructed, so code reached from the constructor already sees it; the
  // catch below sets it back to 0.
  l->paneBuilt = 1;
  // A pane that cannot be had leaves the list without one, as it was.
  RuntimeListbox* pane = nullptr;
  // Only exceptions derived from std::exception are caught. The catch undoes both changes made so
  // far, the flag and the provider set aside, so the object is again as it was before the call and
  // c->pane is left alone.
  try {
    pane = new RuntimeListbox(o, window, c->tabPanelIndex, VQ::Point{c->bounds.top, c->bounds.left},
                              VQ::Point{c->bounds.bottom, c->bounds.right});
  } catch (const std::exception&) {
    l->paneBuilt = 0;
    l->boundData = keptProvider;
    return;
  }
  // Must come before the accessor calls further down: listColumnWidthsSetter,
  // listHeadingIndexSetter and listRequiresSelectionSetter are given the object and not the pane,
  // so the stored pointer is their way to it.
  c->pane = pane;
  // The parent is used only if it already has a pane. Otherwise this pane stays directly in the
  // window it was constructed with.
  if (c->initialParent && AsControl(c->initialParent)->pane) pane->SetParent(AsControl(c->initialParent)->pane);
  // A stored width of 0 or less leaves the pane's own scrollbar width. A positive one changes the
  // room left for the columns, so their edges are computed again.
  if (l->scrollWidth > 0) {
    pane->SetScrollbarWidth(l->scrollWidth);
    pane->ComputeColumnEdges();
  }
  pane->SetScrollbarOffset(l->scrollOffset);
  pane->Columns().SetHorizontalOffset(l->scrollPositionX);
  const TextStyle style = GetControlTextStyle(&l->style);
  pane->SetTextSize(style.size);
  pane->SetFontName(style.fontName);
  pane->SetTextStyleBits(style.StyleBits());
  pane->SetHierarchical(l->hierarchical == 1);
  pane->SetHasHeading(l->hasHeading != 0);
  pane->Engine().useFocusRing = l->useFocusRing != 0;
  pane->Columns().SetColumnsUserResizable(l->columnsResizable != 0);
  // The stored count is brought into the range 1 to kListboxStoredColumns: 0 becomes 1, and a
  // count above the limit becomes the limit. Naming CommonListbox calls that class's version
  // directly, even if RuntimeListbox overrides it.
  pane->CommonListbox::SetColumnCount(std::max(1, std::min(l->columnCount, kListboxStoredColumns)));
  if (l->verticalScrollBar) pane->ShowVScrollBar();
  // Only the departures from the normal state are applied; an enabled and visible control needs no
  // call.
  if (!c->enabled) pane->ApplyStateChange(kPaneDisable);
  if (!c->visible) pane->ApplyStateChange(kPaneHide);
  pane->Engine().enableDrag = l->enableDrag != 0;
  pane->Engine().enableDragReorder = l->enableDragReorder != 0;
  // Comes after the column count so that the rows are made with their columns, and before the
  // heading press so that there are rows to sort.
  pane->ApplyInitialValue();
  // Widths given before the pane existed were kept as their text.
  if (l->columnWidths) listColumnWidthsSetter(o, 0, l->columnWidths);
  // HeaderPressed may close the window and free the list with it: the list is
  // held across the press so that the provider set aside above can go back to
  // it (its destructor then releases it), unless the handler bound another.
  RuntimeLockObject(o);
  // On false the pane is gone, and the rest of this function, which works on the pane, is skipped.
  if (!PressStoredHeading(o, pane)) {
    if (keptProvider) {
      // A provider bound by the handler is the newer choice and stays; the one set aside then has
      // no owner left and is unlocked. Putting it into boundData regardless would lose the
      // reference to the newer one.
      if (l->boundData)
        RuntimeUnlockObject(keptProvider);
      else
        l->boundData = keptProvider;
    }
    // May release the last reference and run the destructor, so the list is not used after this,
    // and the provider has to be settled before it.
    RuntimeUnlockObject(o);
    return;
  }
  RuntimeUnlockObject(o);
  // Applied once the initial rows exist and have been sorted, so the stored position counts in the
  // final order of the rows.
  pane->ScrollTo(l->scrollPosition);
  if (l->horizontalScrollBar) pane->ShowHScrollBar();
  // The bar starts where the columns were scrolled to, kept inside its range.
  if (Scroller* bar = pane->HorizontalBar()) bar->SetValue(pane->Columns().HorizontalOffset());
  // Both bars have been asked for by now, so the update works with the final set of bars and the
  // final hiding rule.
  pane->SetAutoHideScrollbars(l->autoHideScrollbars != 0);
  pane->UpdateScrollBars();
  // The source is stored before Bind is called, and no data control is set at that point.
  pane->mDataSource = string(l->dataSource);
  pane->mDataControl = nullptr;
  pane->Bind();
  // Goes over all the stored columns and not only those now shown, so an alignment kept for a
  // column beyond the present count is passed on too. A column with both values 0 is skipped, 0
  // being AlignDefault with no offset. Alignment 0 with offset 5 is still applied, because either
  // value is enough.
  for (int32_t col = 0; col < kListboxStoredColumns; col++)
    if (l->columnAlignments[col] || l->columnAlignmentOffsets[col])
      pane->SetColumnAlignment(col, l->columnAlignments[col], l->columnAlignmentOffsets[col]);
  // The provider set aside at the start leaves this function's care here, after the columns and
  // their alignments are in place.
  ApplyKeptListProvider(o, keptProvider);
  // Row 0 selected for RequiresSelection while the pane is built notifies no one.
  pane->Engine().SetNotificationDepth(1);
  // The setter is called with the object's own stored value, not to change it but to make the pane
  // follow it. The depth is set outright to 1 and then 0, not counted up and down, so this pair
  // cannot be nested inside another one.
  listRequiresSelectionSetter(o, 0, l->requiresSelection);
  pane->Engine().SetNotificationDepth(0);
}

// The older class's events: the same, except that DragReorderRows has no parentRow.
EventDescriptor* OldListboxEvents() {
  // Filled on the first call and returned unchanged afterwards, so pointers and references into it
  // remain valid until the program ends. It has to be a separate array because one parameter text
  // differs, and writing that into gListboxEvents would change Listbox as well.
  static EventDescriptor events[kListEventCount];
  static bool made = false;
  if (!made) {
    for (int32_t i = 0; i < kListEventCount; i++) {
      const EventDescriptor& e = gListboxEvents[i];
      // The last two fields start empty instead of being copied, so nothing that may have been
      // filled in for Listbox is carried over.
      events[i] = {e.flags, e.name, e.parameterText, e.returnTypeText, nullptr, 0};
    }
    // The index has to be the place of DragReorderRows in gListboxEvents, entry 21 counted from 0;
    // another value would give a different event this parameter text.
    events[kListDragReorderRows].parameterText = "newPosition as Integer";
    made = true;
  }
  return events;
}

// Expands to two initializers, the address and the name as text: ACCESSOR(boolGetter) gives the
// pointer to boolGetter followed by "boolGetter". NO_ACCESSOR below must fill the same two places,
// or the later fields of the entry would shift.
#define ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function
#define NO_ACCESSOR nullptr, nullptr
// The byte offset of a member in the object. It goes into the parameter word of a property, which
// lets one general getter such as boolGetter serve many properties, each reading its own member.
#define FIELD(member) int32_t(offsetof(ListboxObject, member))

// Members of the property and method tables that OldListbox does not have are
// the last ones of each table; it keeps the first kOldListbox... of them.
constexpr int32_t kListboxPropertyCount = 36, kOldListboxPropertyCount = 33;
// The first number must match the length of the method table; the second is where OldListbox
// stops, just after CellTag. A method meant for Listbox alone therefore goes after the fortieth
// entry, and one put earlier would push CellTag out of OldListbox.
constexpr int32_t kListboxMethodCount = 44, kOldListboxMethodCount = 40;
// Places in the property table, counted from 0: SelectionType is entry 14 and UseFocusRing entry
// 18. OldListboxProperties rewrites the entries at these places, so inserting a property ahead of
// them means changing these numbers too.
constexpr int32_t kUseFocusRingProperty = 18, kSelectionTypeProperty = 14;
constexpr uint32_t kReadOnlyFlag = 1, kResizableFlag = 2, kMadeWithPane = 0x80;

// Two kinds of entry are mixed. A plain stored value has a general getter and the offset of its
// member, as Hierarchical does with boolGetter and FIELD(hierarchical), usually with a setter of
// its own so that a change can have further effects. A value that has to be worked out, such as
// ListCount or Text, has its own getter and a parameter word of 0. The general getters depend on
// the offset, so the two must be given together and the member must have the matching type.
PropertyDescriptor* ListboxProperties() {
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  static PropertyDescriptor properties[kListboxPropertyCount] = {
      {0, "TextFont", text, ACCESSOR(listTextFontGetter), ACCESSOR(listTextFontSetter), 0, 0},
      {0, "TextSize", integer, ACCESSOR(listTextSizeGetter), ACCESSOR(listTextSizeSetter), 0, 0},
      {0, "Bold", boolean, ACCESSOR(listBoldGetter), ACCESSOR(listBoldSetter), 0, 0},
      {0, "Italic", boolean, ACCESSOR(listItalicGetter), ACCESSOR(listItalicSetter), 0, 0},
      {0, "Underline", boolean, ACCESSOR(listUnderlineGetter), ACCESSOR(listUnderlineSetter), 0, 0},
      {0, "ListCount", integer, ACCESSOR(listCountGetter), NO_ACCESSOR, 0, 0},
      {0, "ListIndex", integer, ACCESSOR(listSelectionGetter), ACCESSOR(listSelectionSetter), 0, 0},
      {0, "Text", text, ACCESSOR(listTextGetter), ACCESSOR(listTextSetter), 0, 0},
      {0, "ColumnCount", integer, ACCESSOR(listColumnCountGetter), ACCESSOR(listColumnCountSetter), 0, 0},
      {0, "ColumnWidths", text, ACCESSOR(listColumnWidthsGetter), ACCESSOR(listColumnWidthsSetter), 0, 0},
      {0, "Hierarchical", boolean, ACCESSOR(boolGetter), ACCESSOR(listHierarchicalSetter), FIELD(hierarchical), 0},
      {0, "LastIndex", integer, ACCESSOR(listLastIndexGetter), NO_ACCESSOR, 0, 0},
      {0, "EnableDrag", boolean, ACCESSOR(boolGetter), ACCESSOR(listEnableDragSetter), FIELD(enableDrag), 0},
      {0, "EnableDragReorder", boolean, ACCESSOR(boolGetter), ACCESSOR(ListEnableDragReorderSetter),
       FIELD(enableDragReorder), 0},
      {0, "SelectionType", integer, ACCESSOR(intGetter), ACCESSOR(listSelectionTypeSetter), FIELD(selectionType), 0},
      {kReadOnlyFlag, "SelCount", integer, ACCESSOR(listSelCountGetter), NO_ACCESSOR, 0, 0},
      {kMadeWithPane, "InitialValue", text, ACCESSOR(stringGetter), ACCESSOR(RuntimeListInitialValueSetter),
       FIELD(initialValue), 0},
      {0, "HasHeading", boolean, ACCESSOR(boolGetter), ACCESSOR(listHasHeadingSetter), FIELD(hasHeading), 0},
      {0, "UseFocusRing", boolean, ACCESSOR(listboxUseFocusRingGetter), ACCESSOR(listboxUseFocusRingSetter),
       FIELD(useFocusRing), 0},
      {0, "HeadingIndex", integer, ACCESSOR(listSortedColumnGetter), ACCESSOR(listHeadingIndexSetter), 0, 0},
      {0, "ScrollPosition", integer, ACCESSOR(listScrollPositionGetter), ACCESSOR(listScrollPositionSetter), 0, 0},
      {0, "ScrollPositionX", integer, ACCESSOR(listScrollPositionXGetter), ACCESSOR(listScrollPositionXSetter), 0,
       0},
      {0, "ScrollBarHorizontal", boolean, ACCESSOR(boolGetter), ACCESSOR(listHScrollBarSetter),
       FIELD(horizontalScrollBar), 0},
      {0, "ScrollBarVertical", boolean, ACCESSOR(boolGetter), ACCESSOR(listVScrollBarSetter),
       FIELD(verticalScrollBar), 0},
      {0, "DataSource", text, ACCESSOR(ListboxDataSourceGetter), ACCESSOR(ListboxDataSourceSetter), 0, 0},
      {0, "DataField", text, ACCESSOR(stringGetter), ACCESSOR(ListboxDataFieldSetter), FIELD(dataField), 0},
      {0, "GridLinesHorizontal", integer, ACCESSOR(intGetter), ACCESSOR(listHGridLinesSetter),
       FIELD(gridLinesHorizontal), 0},
      {0, "GridLinesVertical", integer, ACCESSOR(intGetter), ACCESSOR(listVGridLinesSetter),
       FIELD(gridLinesVertical), 0},
      {0, "DefaultRowHeight", integer, ACCESSOR(intGetter), ACCESSOR(listDefaultRowHeightSetter),
       FIELD(defaultRowHeight), 0},
      {kReadOnlyFlag, "ActiveCell", &kEditFieldClass, ACCESSOR(listActiveCellGetter), NO_ACCESSOR, 0, 0},
      {kReadOnlyFlag, "SortedColumn", integer, ACCESSOR(listSortedColumnGetter), ACCESSOR(listSortedColumnSetter), 0,
       0},
      {kResizableFlag, "ColumnsResizable", boolean, ACCESSOR(boolGetter), ACCESSOR(boolSetter),
       FIELD(columnsResizable), 0},
      {0, "RequiresSelection", boolean, ACCESSOR(boolGetter), ACCESSOR(listRequiresSelectionSetter),
       FIELD(requiresSelection), 0},
      // Listbox only from here.
      {0, "AutoHideScrollbars", boolean, ACCESSOR(boolGetter), ACCESSOR(listAutoHideScrollbarSetter),
       FIELD(autoHideScrollbars), 0},
      {0, "_ScrollWidth", integer, ACCESSOR(intGetter), ACCESSOR(listScrollbarWidthSetter), FIELD(scrollWidth), 0},
      {0, "_ScrollOffset", integer, ACCESSOR(intGetter), ACCESSOR(listScrollbarOffsetSetter), FIELD(scrollOffset),
       0},
  };
  return properties;
}

// OldListbox's first 33 properties: UseFocusRing on the stored byte only, and
// SelectionType and UseFocusRing marked as applied with the pane.
PropertyDescriptor* OldListboxProperties() {
  static PropertyDescriptor properties[kOldListboxPropertyCount];
  static bool made = false;
  if (!made) {
    // Works on a copy of the entries, so the changes below do not reach Listbox. The three
    // properties left out are AutoHideScrollbars, _ScrollWidth and _ScrollOffset, the last ones of
    // the table.
    std::copy_n(ListboxProperties(), kOldListboxPropertyCount, properties);
    properties[kSelectionTypeProperty].flags = kMadeWithPane;
    // The whole entry is replaced because the accessors change as well as the flags: the general
    // pair reads and writes the byte at the given offset.
    properties[kUseFocusRingProperty] = {kMadeWithPane, "UseFocusRing", BuiltinType(kTypeBoolean),
                                         ACCESSOR(boolGetter), ACCESSOR(boolSetter), FIELD(useFocusRing), 0};
    made = true;
  }
  return properties;
}

// The count comes from the parameter array itself, so the two cannot disagree. std::size needs a
// real array and does not accept nullptr, which is why methods without parameters use METHOD0.
#define METHOD(name, result, parameters, getter) \
  {name, result, parameters, int32_t(std::size(parameters)), VQ_FUNCTION_REF(getter), {}, kExtendsNone, 0, 0}
#define METHOD0(name, result, getter) {name, result, nullptr, 0, VQ_FUNCTION_REF(getter), {}, kExtendsNone, 0, 0}
// For a method that can also be assigned to. The array lists only the indexes and not the assigned
// value: Cell lists row and column, and its setter listSetCell is given beside the getter
// listGetCell.
#define GETSET(name, result, parameters, getter, setter)                                                       \
  {name, result, parameters, int32_t(std::size(parameters)), VQ_FUNCTION_REF(getter), VQ_FUNCTION_REF(setter), \
   kAssignsLast, 0, 0}

const MethodDescriptor* ListboxMethods() {
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  // The parameter arrays are static because the method table keeps pointers to them after this
  // function returns. Several methods share one array, so a change to cell, for example, affects
  // every method that is listed with it.
  static ParameterRecord addText[] = {{"Text", text, 0, 0, 0, 0}};
  static ParameterRecord insert[] = {
      {"row", integer, 0, 0, 0, 0}, {"text", text, 0, 0, 0, 0}, {"_indent", integer, 0, 1, 0, 0}};
  static ParameterRecord index[] = {{"Index", integer, 0, 0, 0, 0}};
  static ParameterRecord cell[] = {{"row", integer, 0, 0, 0, 0}, {"column", integer, 0, 0, 0, 0}};
  static ParameterRecord v[] = {{"v", integer, 0, 0, 0, 0}};
  static ParameterRecord receiver[] = {{"receiver", &kListSelectionNotificationReceiverClass, 0, 0, 0, 0}};
  static ParameterRecord data[] = {{"data", &kListDataProviderClass, 0, 0, 0, 0}};
  static ParameterRecord str[] = {{"Str", text, 0, 0, 0, 0}};
  static ParameterRecord point[] = {{"X", integer, 0, 0, 0, 0}, {"Y", integer, 0, 0, 0, 0}};
  static ParameterRecord encoded[] = {{"encodedIndex", integer, 0, 0, 0, 0}};
  constexpr const TypeReference* picture = &kPictureClass;
  constexpr const TypeReference* variant = &kVariantClass;
  // The order counts here as it does for the properties: OldListbox is given this same table with
  // a shorter count, so its methods are not copies and any change to the first 40 entries applies
  // to both classes.
  static MethodDescriptor methods[kListboxMethodCount] = {
      METHOD0("DeleteAllRows", nullptr, RuntimeListEmpty),
      METHOD("AddRow", nullptr, addText, RuntimeListAddRow),
      METHOD("InsertRow", nullptr, insert, RuntimeListInsertRow),
      METHOD("AddFolder", nullptr, addText, RuntimeListAddParent),
      METHOD("InsertFolder", nullptr, insert, RuntimeListInsertParent),
      METHOD("RemoveRow", nullptr, index, RuntimeRemoveRow),
      GETSET("List", text, index, RuntimeGetRow, RuntimeSetRow),
      GETSET("Cell", text, cell, listGetCell, listSetCell),
      GETSET("CellBold", boolean, cell, listGetCellBold, listSetCellBold),
      GETSET("CellItalic", boolean, cell, listGetCellItalic, listSetCellItalic),
      GETSET("CellUnderline", boolean, cell, listGetCellUnderline, listSetCellUnderline),
      METHOD("InvalidateCell", nullptr, cell, listInvalidateCell),
      GETSET("RowPicture", picture, index, listGetRowPicture, listSetRowPicture),
      GETSET("Selected", boolean, v, listGetSelected, listSetSelected),
      GETSET("Expanded", boolean, v, listGetExpanded, listSetExpanded),
      GETSET("Heading", text, index, listGetHeading, listSetHeading),
      METHOD("addListSelectionNotificationReceiver", nullptr, receiver, listAddLSNR),
      METHOD("removeListSelectionNotificationReceiver", nullptr, receiver, listRemoveLSNR),
      METHOD("BindList", nullptr, data, listBind),
      METHOD("listDataInsertedRow", nullptr, v, listListDataInsertedRow),
      METHOD("listDataRemovedRow", nullptr, v, listListDataRemovedRow),
      METHOD0("listDataReload", nullptr, listListDataReload),
      GETSET("CellCheck", boolean, cell, listCellCheckGetter, listCellCheckSetter),
      GETSET("CellType", integer, cell, listCellTypeGetter, listCellTypeSetter),
      GETSET("ColumnType", integer, index, listColumnTypeGetter, listColumnTypeSetter),
      GETSET("CellAlignment", integer, cell, listCellAlignmentGetter, listCellAlignmentSetter),
      GETSET("ColumnAlignment", integer, index, listColumnAlignmentGetter, listColumnAlignmentSetter),
      GETSET("CellAlignmentOffset", integer, cell, listCellAlignmentOffsetGetter, listCellAlignmentOffsetSetter),
      GETSET("ColumnAlignmentOffset", integer, index, listColumnAlignmentOffsetGetter,
             listColumnAlignmentOffsetSetter),
      METHOD("getBoundPart", &kObjectClass, str, listGetBoundPart),
      GETSET("CellBorderTop", integer, cell, listGetCellBorderTop, listSetCellBorderTop),
      GETSET("CellBorderLeft", integer, cell, listGetCellBorderLeft, listSetCellBorderLeft),
      GETSET("CellBorderBottom", integer, cell, listGetCellBorderBottom, listSetCellBorderBottom),
      GETSET("CellBorderRight", integer, cell, listGetCellBorderRight, listSetCellBorderRight),
      METHOD("EditCell", nullptr, cell, listEditCell),
      GETSET("ColumnSortDirection", integer, index, listColumnSortDirectionGetter, listColumnSortDirectionSetter),
      METHOD0("Sort", nullptr, RuntimeListResort),
      GETSET("Column", &kListColumnClass, index, listColumnGetter, listColumnSetter),
      METHOD("PressHeader", nullptr, v, listColumnPressHeader),
      GETSET("CellTag", variant, cell, listGetCellTag, listSetCellTag),
      // Listbox only from here.
      METHOD("RowFromXY", integer, point, listRowFromXY),
      METHOD("ColumnFromXY", integer, point, listColFromXY),
      METHOD("_DebuggerListCellText", text, encoded, DebuggerCellTextGetter),
      METHOD("_DebuggerListCellTag", variant, encoded, DebuggerCellTagGetter),
  };
  return methods;
}

// ListColumn: the three expressions share one getter and setter, and so do
// the three actual widths; the parameter word tells width, minimum, maximum.
PropertyDescriptor* ListColumnProperties() {
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  // The parameter word here is a selector and not a member offset: MinWidthExpression passes 1 and
  // MaxWidthActual passes 2 to accessors they share with their neighbours.
  static PropertyDescriptor properties[] = {
      {0, "UserResizable", boolean, ACCESSOR(listColUserResizableGetter), ACCESSOR(listColUserResizableSetter), 0,
       0},
      {0, "WidthExpression", text, ACCESSOR(listColWidthExpressionGetter), ACCESSOR(listColWidthExpressionSetter),
       0, 0},
      {0, "MinWidthExpression", text, ACCESSOR(listColWidthExpressionGetter),
       ACCESSOR(listColWidthExpressionSetter), 1, 0},
      {0, "MaxWidthExpression", text, ACCESSOR(listColWidthExpressionGetter),
       ACCESSOR(listColWidthExpressionSetter), 2, 0},
      {0, "WidthActual", integer, ACCESSOR(listColWidthActualGetter), ACCESSOR(listColWidthActualSetter), 0, 0},
      {0, "MinWidthActual", integer, ACCESSOR(listColWidthActualGetter), ACCESSOR(listColWidthActualSetter), 1, 0},
      {0, "MaxWidthActual", integer, ACCESSOR(listColWidthActualGetter), ACCESSOR(listColWidthActualSetter), 2, 0},
  };
  return properties;
}
// ListColumnProperties returns a pointer, which no longer carries the length of its array, so this
// number has to be kept equal to the entries there: one flag, three expressions and three actual
// widths.
constexpr int32_t kListColumnPropertyCount = 7;

// Listbox and OldListbox: the same object, pane, constants and interfaces; the
// events, properties and methods each one's own (OldListbox's are the first
// ones of Listbox's tables, with the differences above).
ObjectDefinition* DefineListboxClass(ObjectDefinition& definition, const char* name, EventDescriptor* events,
                                     bool old) {
  // CreatePane is the one handler of the class, and it leads to CreatePaneWork. The table is
  // static and shared by both classes.
  static ClassFunctionDescriptor handlers[] = {{"CreatePane", VQ_FUNCTION_REF(ListboxCreatePane)}};
  // Holds the functions that give the interface definitions, not the definitions, so none of them
  // is called while this table is set up.
  static ObjectDefinition* (*const interfaces[])() = {
      GetListSelectionNotifierDefinition, GetListDataNotificationReceiverDefinition,
      GetBindingPartInterfaceDefinition, GetListInterfaceDefinition};
  // Starts with every field empty, so whatever is not assigned below stays null or zero.
  ClassDescription description = {};
  description.className = name;
  description.superGetter = GetRectControlDefinition;
  // The larger of the two sizes is used, so an instance has room for the whole ListboxObject even
  // if the structure grows past the fixed size.
  description.objectSize = std::max(kListboxInstanceSize, int32_t(sizeof(ListboxObject)));
  description.initializer = VQ_FUNCTION_REF(listboxConstructor);
  description.finalizer = VQ_FUNCTION_REF(listboxDestructor);
  SetMemberTables(description, gListboxConstants, handlers, interfaces);
  // The remaining tables arrive as pointers and need their counts beside them. Both classes have
  // the same number of events, while properties and methods are cut to 33 and 40 for the older
  // class. Table and count are chosen by the same flag; the Listbox count with the OldListbox
  // property table would read past its end.
  SetMemberTable(description, events, kListEventCount);
  SetMemberTable(description, old ? OldListboxProperties() : ListboxProperties(),
                 old ? kOldListboxPropertyCount : kListboxPropertyCount);
  SetMemberTable(description, ListboxMethods(), old ? kOldListboxMethodCount : kListboxMethodCount);
  return DefineBuiltinClass(definition, description);
}

}  // namespace

ObjectDefinition* GetListColumnDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  // No superclass, handlers, events, methods or interfaces are set, so those fields stay empty; a
  // ListColumn consists of its seven properties.
  ClassDescription description = {};
  description.className = "ListColumn";
  // As for the list itself, an instance is never smaller than the structure laid over it.
  description.objectSize = std::max(kListColumnInstanceSize, int32_t(sizeof(ListColumnObject)));
  description.initializer = VQ_FUNCTION_REF(RuntimeListColumnConstructor);
  description.finalizer = VQ_FUNCTION_REF(RuntimeListColumnDestructor);
  SetMemberTable(description, ListColumnProperties(), kListColumnPropertyCount);
  return DefineBuiltinClass(definition, description);
}

ObjectDefinition* GetListboxDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  return DefineListboxClass(definition, "Listbox", gListboxEvents, false);
}

ObjectDefinition* GetOldListboxDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  return DefineListboxClass(definition, "OldListbox", OldListboxEvents(), true);
}

// The event is used as a subscript without a check, so it must be from 0 to kListEventCount - 1.
const EventDescriptor& ListboxEventDescriptor(ListboxEvent event) { return gListboxEvents[event]; }

// Picks the table by the class of the object. For DragReorderRows an OldListbox gets the text with
// newPosition alone, and a Listbox gets the one with parentRow too. Listbox is tested first and
// wins if both tests would hold; a null object, or one of neither class, gets the Listbox table.
const EventDescriptor& ListboxEventDescriptorOf(RuntimeObject* list, ListboxEvent event) {
  if (list && !ObjectIsA(list, GetListboxDefinition()) && ObjectIsA(list, GetOldListboxDefinition()))
    return OldListboxEvents()[event];
  return gListboxEvents[event];
}

// The same test that picks the event table above, so the two have to be changed together. A null
// object gives false.
bool IsOldListbox(RuntimeObject* list) {
  return list && !ObjectIsA(list, GetListboxDefinition()) && ObjectIsA(list, GetOldListboxDefinition());
}

extern "C" {

// These three are the functions named in the class description. They have C linkage and so plain
// symbol names, while the work stays in functions private to this source file.
void listboxConstructor(RuntimeObject* list) { ConstructorWork(list); }
void listboxDestructor(RuntimeObject* list) { DestructorWork(list); }
void ListboxCreatePane(RuntimeObject* list) { CreatePaneWork(list); }

}  // extern "C"
