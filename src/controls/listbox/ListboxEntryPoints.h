// The Listbox entry points that compiled code binds by name, for the class
// tables (ListboxClass.cpp) and the tests.
#pragma once

#include <cstdint>

#include "controls/TextStyleAccessors.h"

// Declares plain functions with C linkage, so each symbol is its bare name and can be bound by
// that name; for the same reason none can be overloaded. The object comes first, followed by a row
// and column for cell operations, or by an index position, often unnamed and unused, for property
// accessors. Booleans travel as int32_t and texts as stringStorage pointers. C linkage leaves
// parameter types out of the symbol, so a changed signature must be changed in the class tables
// and definitions together: the linker will not notice a mismatch.
struct RuntimeObject;
struct stringStorage;

extern "C" {
// The macro comes from TextStyleAccessors.h and is expanded inside the extern "C" block, so the
// functions it declares get C linkage as well.
VQ_DECLARE_TEXT_STYLE_ENTRY_POINTS(list)
void RuntimeListAddRow(RuntimeObject* list, stringStorage* text);
// Takes the same path as RuntimeListAddRow, with the folder flag set.
void RuntimeListAddParent(RuntimeObject* list, stringStorage* text);
// The row is not range-checked at this level, so callers get no out-of-bounds exception from the
// entry point itself.
void RuntimeListInsertRow(RuntimeObject* list, int32_t row, stringStorage* text, int32_t indent);
void RuntimeListInsertParent(RuntimeObject* list, int32_t row, stringStorage* text, int32_t indent);
// Removing a row shifts the meaning of later indexes, so a loop that removes several rows should
// run from the highest down: to drop rows 1 and 2, remove 2 first.
void RuntimeRemoveRow(RuntimeObject* list, int32_t row);
void RuntimeListEmpty(RuntimeObject* list);
// The result can be null, which is what a list without a pane answers.
stringStorage* listGetCell(RuntimeObject* list, int32_t row, int32_t column);
void listSetCell(RuntimeObject* list, int32_t row, int32_t column, stringStorage* text);
int32_t listGetExpanded(RuntimeObject* list, int32_t row);
// Any nonzero low byte expands; the upper bytes are ignored.
void listSetExpanded(RuntimeObject* list, int32_t row, int32_t value);
// All four border getters can answer -1, so test for a negative result before treating it as a
// ListBorder, whose values run from 0 to 5.
int32_t listGetCellBorderTop(RuntimeObject* list, int32_t row, int32_t column);
int32_t listGetCellBorderLeft(RuntimeObject* list, int32_t row, int32_t column);
int32_t listGetCellBorderBottom(RuntimeObject* list, int32_t row, int32_t column);
int32_t listGetCellBorderRight(RuntimeObject* list, int32_t row, int32_t column);
// The kind is handed on without a check here; ListBorder names the values, 0 for the default up to
// 5 for a double thin line.
void listSetCellBorderTop(RuntimeObject* list, int32_t row, int32_t column, int32_t kind);
void listSetCellBorderLeft(RuntimeObject* list, int32_t row, int32_t column, int32_t kind);
void listSetCellBorderBottom(RuntimeObject* list, int32_t row, int32_t column, int32_t kind);
void listSetCellBorderRight(RuntimeObject* list, int32_t row, int32_t column, int32_t kind);
// The picture pointer is passed on as given, null included; only the row is checked.
void listSetRowPicture(RuntimeObject* list, int32_t row, RuntimeObject* picture);
int32_t listCellCheckGetter(RuntimeObject* list, int32_t row, int32_t column);
// Setting a check on a cell that does not exist yet asks for the cell to be created, while
// listCellCheckGetter leaves a missing cell missing.
void listCellCheckSetter(RuntimeObject* list, int32_t row, int32_t column, int32_t value);
// Only the low byte of the type is kept, so pass a ListCellType value, 0 to 3.
void listCellTypeSetter(RuntimeObject* list, int32_t row, int32_t column, int32_t type);
int32_t listGetSelected(RuntimeObject* list, int32_t row);
// A row outside the list does nothing and raises nothing, so a caller cannot learn from this call
// that the index was wrong.
void listSetSelected(RuntimeObject* list, int32_t row, int32_t value);
// Answers 0 both for an empty list and for one that has no pane yet.
int32_t listCountGetter(RuntimeObject* list, int32_t);
void listInvalidateCell(RuntimeObject* list, int32_t row, int32_t column);
void listBind(RuntimeObject* list, RuntimeObject* provider);
// Adding and removing both go through the pane, so a receiver added before the pane exists is not
// recorded.
void listAddLSNR(RuntimeObject* list, RuntimeObject* receiver);
void listRemoveLSNR(RuntimeObject* list, RuntimeObject* receiver);
int32_t listSelectionGetter(RuntimeObject* list, int32_t);
// The ignored index precedes the value, here and in the other property setters. Both are int32_t,
// so swapped arguments would compile without complaint.
void listSelectionSetter(RuntimeObject* list, int32_t, int32_t row);
stringStorage* listTextGetter(RuntimeObject* list, int32_t);
void listTextSetter(RuntimeObject* list, int32_t, stringStorage* text);
int32_t listColumnCountGetter(RuntimeObject* list, int32_t);
void listColumnCountSetter(RuntimeObject* list, int32_t, int32_t count);
stringStorage* listColumnWidthsGetter(RuntimeObject* list, int32_t);
void listColumnWidthsSetter(RuntimeObject* list, int32_t, stringStorage* text);
void listHierarchicalSetter(RuntimeObject* list, int32_t, int32_t value);
int32_t listLastIndexGetter(RuntimeObject* list, int32_t);
void listEnableDragSetter(RuntimeObject* list, int32_t, int32_t value);
void ListEnableDragReorderSetter(RuntimeObject* list, int32_t, int32_t value);
// Type 0 changes how listSetSelected works: selecting a row then goes through SelectOnlyRow rather
// than setting that row's flag.
void listSelectionTypeSetter(RuntimeObject* list, int32_t, int32_t type);
int32_t listSelCountGetter(RuntimeObject* list, int32_t);
void RuntimeListInitialValueSetter(RuntimeObject* list, int32_t, stringStorage* text);
void listHasHeadingSetter(RuntimeObject* list, int32_t, int32_t value);
int32_t listboxUseFocusRingGetter(RuntimeObject* list, int32_t);
void listboxUseFocusRingSetter(RuntimeObject* list, int32_t, int32_t value);
int32_t listSortedColumnGetter(RuntimeObject* list, int32_t);
void listHeadingIndexSetter(RuntimeObject* list, int32_t, int32_t column);
void listSortedColumnSetter(RuntimeObject* list, int32_t, int32_t column);
int32_t listScrollPositionGetter(RuntimeObject* list, int32_t);
void listScrollPositionSetter(RuntimeObject* list, int32_t, int32_t row);
int32_t listScrollPositionXGetter(RuntimeObject* list, int32_t);
void listScrollPositionXSetter(RuntimeObject* list, int32_t, int32_t x);
void listHScrollBarSetter(RuntimeObject* list, int32_t, int32_t value);
void listVScrollBarSetter(RuntimeObject* list, int32_t, int32_t value);
void listHGridLinesSetter(RuntimeObject* list, int32_t, int32_t kind);
void listVGridLinesSetter(RuntimeObject* list, int32_t, int32_t kind);
void listDefaultRowHeightSetter(RuntimeObject* list, int32_t, int32_t height);
RuntimeObject* listActiveCellGetter(RuntimeObject* list, int32_t);
void listRequiresSelectionSetter(RuntimeObject* list, int32_t, int32_t value);
// While automatic hiding is on, NuListbox updates both scroll bars after each state change of the
// pane, such as enabling or disabling.
void listAutoHideScrollbarSetter(RuntimeObject* list, int32_t, int32_t value);
void listScrollbarWidthSetter(RuntimeObject* list, int32_t, int32_t width);
void listScrollbarOffsetSetter(RuntimeObject* list, int32_t, int32_t offset);
stringStorage* RuntimeGetRow(RuntimeObject* list, int32_t row);
void RuntimeSetRow(RuntimeObject* list, int32_t row, stringStorage* text);
void RuntimeListResort(RuntimeObject* list);
RuntimeObject* listGetRowPicture(RuntimeObject* list, int32_t row);
int32_t listGetCellBold(RuntimeObject* list, int32_t row, int32_t column);
int32_t listGetCellItalic(RuntimeObject* list, int32_t row, int32_t column);
int32_t listGetCellUnderline(RuntimeObject* list, int32_t row, int32_t column);
void listSetCellBold(RuntimeObject* list, int32_t row, int32_t column, int32_t v);
void listSetCellItalic(RuntimeObject* list, int32_t row, int32_t column, int32_t v);
void listSetCellUnderline(RuntimeObject* list, int32_t row, int32_t column, int32_t v);
int32_t listCellTypeGetter(RuntimeObject* list, int32_t row, int32_t column);
int32_t listCellAlignmentGetter(RuntimeObject* list, int32_t row, int32_t column);
// ListAlignment runs from 0, the default, to 4, decimal.
void listCellAlignmentSetter(RuntimeObject* list, int32_t row, int32_t column, int32_t v);
int32_t listCellAlignmentOffsetGetter(RuntimeObject* list, int32_t row, int32_t column);
void listCellAlignmentOffsetSetter(RuntimeObject* list, int32_t row, int32_t column, int32_t v);
RuntimeObject* listGetCellTag(RuntimeObject* list, int32_t row, int32_t column);
void listSetCellTag(RuntimeObject* list, int32_t row, int32_t column, RuntimeObject* tag);
void listEditCell(RuntimeObject* list, int32_t row, int32_t column);
int32_t listRowFromXY(RuntimeObject* list, int32_t x, int32_t y);
int32_t listColFromXY(RuntimeObject* list, int32_t x, int32_t y);
// Takes one encoded integer where listGetCell takes a separate row and column, so a plain row
// number is no substitute.
stringStorage* DebuggerCellTextGetter(RuntimeObject* list, int32_t encoded);
RuntimeObject* DebuggerCellTagGetter(RuntimeObject* list, int32_t encoded);
stringStorage* listGetHeading(RuntimeObject* list, int32_t column);
void listSetHeading(RuntimeObject* list, int32_t column, stringStorage* text);
int32_t listColumnTypeGetter(RuntimeObject* list, int32_t column);
// The object's columnTypes array has 64 one-byte entries, so only columns 0 to 63 have a place in
// it.
void listColumnTypeSetter(RuntimeObject* list, int32_t column, int32_t type);
int32_t listColumnAlignmentGetter(RuntimeObject* list, int32_t column);
void listColumnAlignmentSetter(RuntimeObject* list, int32_t column, int32_t v);
int32_t listColumnAlignmentOffsetGetter(RuntimeObject* list, int32_t column);
// The object's own offsets are int16_t values for 64 columns: an offset of 40000 does not fit
// there, nor does column 64.
void listColumnAlignmentOffsetSetter(RuntimeObject* list, int32_t column, int32_t v);
int32_t listColumnSortDirectionGetter(RuntimeObject* list, int32_t column);
void listColumnSortDirectionSetter(RuntimeObject* list, int32_t column, int32_t direction);
int32_t listGetHeadingHeight(RuntimeObject* list, int32_t);
void listColumnPressHeader(RuntimeObject* list, int32_t column);
stringStorage* ListboxDataSourceGetter(RuntimeObject* list, int32_t);
void ListboxDataSourceSetter(RuntimeObject* list, int32_t, stringStorage* source);
void ListboxDataFieldSetter(RuntimeObject* list, int32_t, stringStorage* field);
void listListDataInsertedRow(RuntimeObject* list, int32_t row);
void listListDataRemovedRow(RuntimeObject* list, int32_t row);
void listListDataReload(RuntimeObject* list);
RuntimeObject* listColumnGetter(RuntimeObject*, int32_t);
// The value is an object pointer in third place, after the index, unlike the integer and text
// setters around it.
void listColumnSetter(RuntimeObject*, int32_t, RuntimeObject*);
RuntimeObject* listGetBoundPart(RuntimeObject*, stringStorage*);
// From here on the first argument is a ListColumn object, not a list. AsListColumn is an unchecked
// cast, so a list passed by mistake would be read with the wrong layout.
void RuntimeListColumnConstructor(RuntimeObject* column);
void RuntimeListColumnDestructor(RuntimeObject* column);
int32_t listColUserResizableGetter(RuntimeObject* column, int32_t);
void listColUserResizableSetter(RuntimeObject* column, int32_t, int32_t value);
// Where which indexes the ListColumnObject arrays it must be 0 to 2, for width, minimum and
// maximum in that order.
stringStorage* listColWidthExpressionGetter(RuntimeObject* column, int32_t which);
void listColWidthExpressionSetter(RuntimeObject* column, int32_t which, stringStorage* text);
int32_t listColWidthActualGetter(RuntimeObject* column, int32_t which);
// Works on whole pixels, whereas the expression accessors above exchange text.
void listColWidthActualSetter(RuntimeObject* column, int32_t which, int32_t pixels);
}  // extern "C"
