// The Listbox language object (the RectControl part, then the list's own
// fields in the order compiled code and the generic accessors rely on), the
// events in table order, and the constants the rows, cells and columns take.
#pragma once

#include <cstddef>
#include <cstdint>

#include "controls/TextStyleAccessors.h"
#include "runtime/binding/NotificationReceivers.h"
#include "windows/panes/ControlObject.h"

constexpr int32_t kListboxStoredColumns = 64;

struct ListboxObject {
  ControlObject control;
  stringStorage* dataSource;
  stringStorage* dataField;
  uint8_t hierarchical;
  uint8_t enableDrag;
  uint8_t enableDragReorder;
  uint8_t hasHeading;
  uint8_t useFocusRing;
  uint8_t horizontalScrollBar;
  uint8_t verticalScrollBar;
  int32_t selectionType;
  int32_t headingIndex;    // HeadingIndex / SortedColumn while there is no pane
  int32_t columnCount;     // while there is no pane, and the count the pane starts with
  int32_t scrollPosition;  // while there is no pane
  int32_t scrollPositionX;
  int32_t gridLinesHorizontal;  // a border kind
  int32_t gridLinesVertical;
  uint8_t requiresSelection;
  uint8_t autoHideScrollbars;
  stringStorage* initialValue;
  stringStorage* columnWidths;
  uint8_t columnsResizable;
  int32_t defaultRowHeight;  // below 0: from the text height
  int32_t scrollWidth;
  int32_t scrollOffset;
  ControlTextStyleBlock style;
  uint8_t columnTypes[kListboxStoredColumns];       // read directly by the pane
  uint8_t columnAlignments[kListboxStoredColumns];  // while there is no pane
  int16_t columnAlignmentOffsets[kListboxStoredColumns];
  int32_t lastIndex;
  RuntimeObject* boundData;  // counted; the rows come from it when set
  NotificationReceiverNode* gotFocusReceivers;
  NotificationReceiverNode* lostFocusReceivers;
  // Set by CreatePane: the pane then draws the cells of rows beyond the last.
  uint8_t paneBuilt;
  // A Change event runs: a selection change made inside it fires none.
  uint8_t changeRunning;
  uint8_t reserved[6];
};

// Compiled subclasses place their fields after this many bytes.
constexpr int32_t kListboxInstanceSize = 488;

#if defined(__i386__)
static_assert(offsetof(ListboxObject, dataSource) == 124 && offsetof(ListboxObject, hierarchical) == 132 &&
                  offsetof(ListboxObject, verticalScrollBar) == 138 && offsetof(ListboxObject, selectionType) == 140,
              "listbox strings and flags");
static_assert(offsetof(ListboxObject, columnCount) == 148 && offsetof(ListboxObject, gridLinesVertical) == 164 &&
                  offsetof(ListboxObject, requiresSelection) == 168 && offsetof(ListboxObject, initialValue) == 172 &&
                  offsetof(ListboxObject, columnsResizable) == 180 && offsetof(ListboxObject, defaultRowHeight) == 184,
              "listbox numbers, texts and row height");
static_assert(offsetof(ListboxObject, style) == 196 && offsetof(ListboxObject, columnTypes) == 208 &&
                  offsetof(ListboxObject, columnAlignments) == 272 &&
                  offsetof(ListboxObject, columnAlignmentOffsets) == 336 && offsetof(ListboxObject, lastIndex) == 464,
              "listbox text style and column arrays");
static_assert(offsetof(ListboxObject, boundData) == 468 && offsetof(ListboxObject, gotFocusReceivers) == 472 &&
                  offsetof(ListboxObject, lostFocusReceivers) == 476 && offsetof(ListboxObject, paneBuilt) == 480,
              "listbox provider, receivers and pane flag");
static_assert(sizeof(ListboxObject) == kListboxInstanceSize, "listbox object size");
#endif

inline ListboxObject* AsListbox(RuntimeObject* o) { return reinterpret_cast<ListboxObject*>(o); }

// The events in table order; their indexes follow RectControl's.
enum ListboxEvent : int32_t {
  kListChange,
  kListDoubleClick,
  kListEnableMenuItems,
  kListExpandRow,
  kListCollapseRow,
  kListDragRow,
  kListSortColumn,
  kListCellAction,
  kListGotFocus,
  kListLostFocus,
  kListCellBackgroundPaint,
  kListCellTextPaint,
  kListCellClick,
  kListCellKeyDown,
  kListCellTextChange,
  kListCellGotFocus,
  kListCellLostFocus,
  kListMouseDown,
  kListMouseDrag,
  kListMouseUp,
  kListCompareRows,
  kListDragReorderRows,
  kListHeaderPressed,
  kListEventCount
};

enum ListCellType : uint8_t { kTypeDefault = 0, kTypeNormal = 1, kTypeCheckbox = 2, kTypeEditable = 3 };
enum ListAlignment : int32_t { kAlignDefault = 0, kAlignLeft = 1, kAlignCenter = 2, kAlignRight = 3, kAlignDecimal = 4 };
enum ListBorder : int32_t {
  kBorderDefault = 0,
  kBorderNone = 1,
  kBorderThinDotted = 2,
  kBorderThinSolid = 3,
  kBorderThickSolid = 4,
  kBorderDoubleThinSolid = 5
};
// Sides of a cell, as the border operations number them.
enum ListSide : int32_t { kSideTop = 0, kSideLeft = 1, kSideBottom = 2, kSideRight = 3 };

// A ListColumn: one column's width settings, bound to a list and a column
// index (-1: every column), or free-standing. The own copies answer while the
// object is not live (no list, or a list without its pane).
constexpr int32_t kListColumnExpressions = 3;  // width, minimum, maximum

struct ListColumnObject {
  RuntimeObject header;
  RuntimeObject* listbox;  // counted; nil when free-standing
  int32_t column;
  uint8_t userResizable;
  stringStorage* expressions[kListColumnExpressions];
  int32_t actualWidths[kListColumnExpressions];
};

constexpr int32_t kListColumnInstanceSize = 60;
#if defined(__i386__)
static_assert(offsetof(ListColumnObject, column) == 28 && offsetof(ListColumnObject, userResizable) == 32 &&
                  offsetof(ListColumnObject, expressions) == 36 && offsetof(ListColumnObject, actualWidths) == 48 &&
                  sizeof(ListColumnObject) == kListColumnInstanceSize,
              "list column object");
#endif

inline ListColumnObject* AsListColumn(RuntimeObject* o) { return reinterpret_cast<ListColumnObject*>(o); }

struct EventDescriptor;
class ObjectDefinition;

ObjectDefinition* GetListColumnDefinition();

ObjectDefinition* GetListboxDefinition();
// The older twin class: the same object and pane; DragReorderRows has no parentRow.
ObjectDefinition* GetOldListboxDefinition();
bool IsOldListbox(RuntimeObject* list);
// The event's descriptor, whose hook the pane fires; set once the class is built.
const EventDescriptor& ListboxEventDescriptor(ListboxEvent event);
// The descriptor of the list's own class (Listbox or OldListbox).
const EventDescriptor& ListboxEventDescriptorOf(RuntimeObject* list, ListboxEvent event);

extern "C" {
void listboxConstructor(RuntimeObject* list);
void listboxDestructor(RuntimeObject* list);
void ListboxCreatePane(RuntimeObject* list);
}
