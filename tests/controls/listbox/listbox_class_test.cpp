// The Listbox and OldListbox classes as compiled code reads them through the
// class registry: one expected table of properties and one of methods, each
// row marked when only Listbox has it or when OldListbox binds it otherwise,
// the events (HeaderPressed last, DragReorderRows' parameters), the four
// interfaces in order and the registration order of the two classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "controls/listbox/ListboxEntryPoints.h"
#include "controls/listbox/ListboxObject.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/binding/BindingInterfaces.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "windows/Windows.h"
#include "windows/controls/ControlClasses.h"

namespace listbox_class_test {

// How a row of the expected tables applies to OldListbox.
enum Twin { kBoth, kListboxOnly, kOldStoredByte };

// One expected property, compared with an InstanceVariable by its name, the names of its accessors
// and its parameter. The ListColumn test further down uses the same struct for its own table.
struct PropertyRow {
  const char* name;
  const char* getter;
  // An absent setter name in the registry may be null, and Str turns it into the "" written here
  // before the two are compared.
  const char* setter;  // "" read-only
  // Compared with the variable's parameter in every row, also where only one accessor is generic:
  // Hierarchical is read by boolGetter at this offset while its setter is listHierarchicalSetter.
  // In the ListColumn table it holds the parameter word 0, 1 or 2 instead of an offset.
  int32_t field;       // offset for the generic accessors, else 0
  // kListboxOnly drops the row from the table expected of OldListbox. kOldStoredByte keeps the row
  // and its field but expects boolGetter and boolSetter there, whatever the row names.
  Twin twin;
};

// The offset comes from the struct the tests are compiled with, so the table follows a change of
// member order or pointer size without edited numbers.
#define AT(member) int32_t(offsetof(ListboxObject, member))

// The order counts: the rows are matched index by index with the class's linked list, so a new
// property belongs at the place where it is registered. HeadingIndex and SortedColumn share one
// getter but have setters of their own. The last three of the 36 rows are kListboxOnly, which
// leaves 33 for OldListbox.
const PropertyRow kProperties[] = {
    {"TextFont", "listTextFontGetter", "listTextFontSetter", 0, kBoth},
    {"TextSize", "listTextSizeGetter", "listTextSizeSetter", 0, kBoth},
    {"Bold", "listBoldGetter", "listBoldSetter", 0, kBoth},
    {"Italic", "listItalicGetter", "listItalicSetter", 0, kBoth},
    {"Underline", "listUnderlineGetter", "listUnderlineSetter", 0, kBoth},
    {"ListCount", "listCountGetter", "", 0, kBoth},
    {"ListIndex", "listSelectionGetter", "listSelectionSetter", 0, kBoth},
    {"Text", "listTextGetter", "listTextSetter", 0, kBoth},
    {"ColumnCount", "listColumnCountGetter", "listColumnCountSetter", 0, kBoth},
    {"ColumnWidths", "listColumnWidthsGetter", "listColumnWidthsSetter", 0, kBoth},
    {"Hierarchical", "boolGetter", "listHierarchicalSetter", AT(hierarchical), kBoth},
    {"LastIndex", "listLastIndexGetter", "", 0, kBoth},
    {"EnableDrag", "boolGetter", "listEnableDragSetter", AT(enableDrag), kBoth},
    {"EnableDragReorder", "boolGetter", "ListEnableDragReorderSetter", AT(enableDragReorder), kBoth},
    {"SelectionType", "intGetter", "listSelectionTypeSetter", AT(selectionType), kBoth},
    {"SelCount", "listSelCountGetter", "", 0, kBoth},
    {"InitialValue", "stringGetter", "RuntimeListInitialValueSetter", AT(initialValue), kBoth},
    {"HasHeading", "boolGetter", "listHasHeadingSetter", AT(hasHeading), kBoth},
    {"UseFocusRing", "listboxUseFocusRingGetter", "listboxUseFocusRingSetter", AT(useFocusRing), kOldStoredByte},
    {"HeadingIndex", "listSortedColumnGetter", "listHeadingIndexSetter", 0, kBoth},
    {"ScrollPosition", "listScrollPositionGetter", "listScrollPositionSetter", 0, kBoth},
    {"ScrollPositionX", "listScrollPositionXGetter", "listScrollPositionXSetter", 0, kBoth},
    {"ScrollBarHorizontal", "boolGetter", "listHScrollBarSetter", AT(horizontalScrollBar), kBoth},
    {"ScrollBarVertical", "boolGetter", "listVScrollBarSetter", AT(verticalScrollBar), kBoth},
    {"DataSource", "ListboxDataSourceGetter", "ListboxDataSourceSetter", 0, kBoth},
    {"DataField", "stringGetter", "ListboxDataFieldSetter", AT(dataField), kBoth},
    {"GridLinesHorizontal", "intGetter", "listHGridLinesSetter", AT(gridLinesHorizontal), kBoth},
    {"GridLinesVertical", "intGetter", "listVGridLinesSetter", AT(gridLinesVertical), kBoth},
    {"DefaultRowHeight", "intGetter", "listDefaultRowHeightSetter", AT(defaultRowHeight), kBoth},
    {"ActiveCell", "listActiveCellGetter", "", 0, kBoth},
    {"SortedColumn", "listSortedColumnGetter", "listSortedColumnSetter", 0, kBoth},
    {"ColumnsResizable", "boolGetter", "boolSetter", AT(columnsResizable), kBoth},
    {"RequiresSelection", "boolGetter", "listRequiresSelectionSetter", AT(requiresSelection), kBoth},
    {"AutoHideScrollbars", "boolGetter", "listAutoHideScrollbarSetter", AT(autoHideScrollbars), kListboxOnly},
    {"_ScrollWidth", "intGetter", "listScrollbarWidthSetter", AT(scrollWidth), kListboxOnly},
    {"_ScrollOffset", "intGetter", "listScrollbarOffsetSetter", AT(scrollOffset), kListboxOnly},
};

// One expected method. A method that can be assigned to has two entry points under one name, such
// as List with RuntimeGetRow to read and RuntimeSetRow to write.
struct MethodRow {
  const char* name;
  const char* function;
  const char* setter;  // "" when the method has no assignment form
  // Counts the arguments in the parentheses and leaves out the assigned value: ColumnAlignment has
  // 1, while its setter is called with a column and a value.
  int32_t parameters;
  // A plain flag is enough here, because a method that both classes have is expected with the same
  // entry points in both.
  bool listboxOnly;
};

// Matched by position like the properties, so the order must be that of registration. The last
// four of the 44 rows are for Listbox alone, which leaves 40 for OldListbox.
const MethodRow kMethods[] = {
    {"DeleteAllRows", "RuntimeListEmpty", "", 0, false},
    {"AddRow", "RuntimeListAddRow", "", 1, false},
    {"InsertRow", "RuntimeListInsertRow", "", 3, false},
    {"AddFolder", "RuntimeListAddParent", "", 1, false},
    {"InsertFolder", "RuntimeListInsertParent", "", 3, false},
    {"RemoveRow", "RuntimeRemoveRow", "", 1, false},
    {"List", "RuntimeGetRow", "RuntimeSetRow", 1, false},
    {"Cell", "listGetCell", "listSetCell", 2, false},
    {"CellBold", "listGetCellBold", "listSetCellBold", 2, false},
    {"CellItalic", "listGetCellItalic", "listSetCellItalic", 2, false},
    {"CellUnderline", "listGetCellUnderline", "listSetCellUnderline", 2, false},
    {"InvalidateCell", "listInvalidateCell", "", 2, false},
    {"RowPicture", "listGetRowPicture", "listSetRowPicture", 1, false},
    {"Selected", "listGetSelected", "listSetSelected", 1, false},
    {"Expanded", "listGetExpanded", "listSetExpanded", 1, false},
    {"Heading", "listGetHeading", "listSetHeading", 1, false},
    {"addListSelectionNotificationReceiver", "listAddLSNR", "", 1, false},
    {"removeListSelectionNotificationReceiver", "listRemoveLSNR", "", 1, false},
    {"BindList", "listBind", "", 1, false},
    {"listDataInsertedRow", "listListDataInsertedRow", "", 1, false},
    {"listDataRemovedRow", "listListDataRemovedRow", "", 1, false},
    {"listDataReload", "listListDataReload", "", 0, false},
    {"CellCheck", "listCellCheckGetter", "listCellCheckSetter", 2, false},
    {"CellType", "listCellTypeGetter", "listCellTypeSetter", 2, false},
    {"ColumnType", "listColumnTypeGetter", "listColumnTypeSetter", 1, false},
    {"CellAlignment", "listCellAlignmentGetter", "listCellAlignmentSetter", 2, false},
    {"ColumnAlignment", "listColumnAlignmentGetter", "listColumnAlignmentSetter", 1, false},
    {"CellAlignmentOffset", "listCellAlignmentOffsetGetter", "listCellAlignmentOffsetSetter", 2, false},
    {"ColumnAlignmentOffset", "listColumnAlignmentOffsetGetter", "listColumnAlignmentOffsetSetter", 1, false},
    {"getBoundPart", "listGetBoundPart", "", 1, false},
    {"CellBorderTop", "listGetCellBorderTop", "listSetCellBorderTop", 2, false},
    {"CellBorderLeft", "listGetCellBorderLeft", "listSetCellBorderLeft", 2, false},
    {"CellBorderBottom", "listGetCellBorderBottom", "listSetCellBorderBottom", 2, false},
    {"CellBorderRight", "listGetCellBorderRight", "listSetCellBorderRight", 2, false},
    {"EditCell", "listEditCell", "", 2, false},
    {"ColumnSortDirection", "listColumnSortDirectionGetter", "listColumnSortDirectionSetter", 1, false},
    {"Sort", "RuntimeListResort", "", 0, false},
    {"Column", "listColumnGetter", "listColumnSetter", 1, false},
    {"PressHeader", "listColumnPressHeader", "", 1, false},
    {"CellTag", "listGetCellTag", "listSetCellTag", 2, false},
    {"RowFromXY", "listRowFromXY", "", 2, true},
    {"ColumnFromXY", "listColFromXY", "", 2, true},
    {"_DebuggerListCellText", "DebuggerCellTextGetter", "", 1, true},
    {"_DebuggerListCellTag", "DebuggerCellTagGetter", "", 1, true},
};

// Makes a null entry name equal to the "" of the tables. Building a std::string straight from a
// null pointer would be undefined behaviour.
std::string Str(const char* s) { return s ? s : ""; }

// Runs each table test twice: the parameter is false for Listbox and true for OldListbox.
class ListboxClassTables : public ::testing::TestWithParam<bool> {
 protected:
  // Runs once before the first test of this suite, since both definitions must be set up before
  // their lists are walked. The plain TESTs below belong to other suites and make the same two
  // calls themselves, so they also work when run alone through a filter.
  static void SetUpTestSuite() {
    InitIntrinsicClasses();
    RegisterControlClasses();
  }
  bool Old() const { return GetParam(); }
  ObjectDefinition* Definition() const { return Old() ? GetOldListboxDefinition() : GetListboxDefinition(); }
};

TEST_P(ListboxClassTables, PropertiesInTableOrderWithTheirEntryPoints) {
  std::vector<const InstanceVariable*> variables;
  // The registry keeps the variables as a singly linked list. Copying the pointers into a vector
  // gives a count and an index to match with the table.
  for (const InstanceVariable* v = Definition()->instanceVariables; v; v = v->next) variables.push_back(v);
  // Holds pointers into kProperties, less the rows OldListbox lacks, so the index i means the same
  // property on both sides.
  std::vector<const PropertyRow*> expected;
  for (const PropertyRow& row : kProperties)
    if (!(Old() && row.twin == kListboxOnly)) expected.push_back(&row);
  // Must stop the test on a mismatch, because the loop below indexes expected by the size of
  // variables.
  ASSERT_EQ(variables.size(), expected.size());
  // The literal counts catch a property that was removed from the table and from the registration
  // together, which the comparison of sizes would let pass.
  EXPECT_EQ(variables.size(), Old() ? 33u : 36u);
  for (size_t i = 0; i < variables.size(); ++i) {
    const PropertyRow& row = *expected[i];
    const InstanceVariable* v = variables[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(std::string(v->name.CString()), row.name);
    // Applies to UseFocusRing alone. Its parameter is still the offset of useFocusRing, because
    // the generic accessors need it to find the byte.
    if (Old() && row.twin == kOldStoredByte) {
      // Not forwarded to the pane: the generic accessors on the stored byte.
      EXPECT_EQ(Str(v->getterName), "boolGetter");
      EXPECT_EQ(Str(v->setterName), "boolSetter");
      EXPECT_EQ(v->parameter, row.field);
    } else {
      EXPECT_EQ(Str(v->getterName), row.getter);
      EXPECT_EQ(Str(v->setterName), row.setter);
      EXPECT_EQ(v->parameter, row.field);
    }
  }
}

// Works like the property test: flatten the linked list, filter the table for the class, then
// compare by position.
TEST_P(ListboxClassTables, MethodsInTableOrderWithTheirEntryPoints) {
  std::vector<const ObjectMethod*> methods;
  for (const ObjectMethod* m = Definition()->methods; m; m = m->next) methods.push_back(m);
  std::vector<const MethodRow*> expected;
  for (const MethodRow& row : kMethods)
    if (!(Old() && row.listboxOnly)) expected.push_back(&row);
  // Guards the indexing of expected in the loop, as in the property test.
  ASSERT_EQ(methods.size(), expected.size());
  EXPECT_EQ(methods.size(), Old() ? 40u : 44u);
  for (size_t i = 0; i < methods.size(); ++i) {
    const MethodRow& row = *expected[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(std::string(methods[i]->name.CString()), row.name);
    // Entry points are compared by name, not by address, so this shows which function the record
    // asks for without calling it.
    EXPECT_EQ(Str(methods[i]->record.function.entryName), row.function);
    EXPECT_EQ(Str(methods[i]->record.setter.entryName), row.setter);
    EXPECT_EQ(methods[i]->record.parameterCount, row.parameters);
  }
}

TEST_P(ListboxClassTables, EventsInterfacesAndTheObject) {
  ObjectDefinition* definition = Definition();
  RuntimeClass* cls = ObjectDefinition::GetRuntimeClass(definition);
  RuntimeClass* rect = ObjectDefinition::GetRuntimeClass(GetRectControlDefinition());
  // The event checks below count from the superclass's events, so they would mean nothing with
  // another superclass.
  ASSERT_EQ(cls->super, rect);
  ASSERT_EQ(cls->eventCount, rect->eventCount + kListEventCount);
  // The inherited events fill the start of the table and the class's own follow, so own event 22
  // sits at the inherited count plus 22.
  EXPECT_EQ(std::string(stringStorage::CString(cls->eventTable[rect->eventCount + 22].name)), "HeaderPressed");
  // With no list to ask, the descriptor has the Listbox form with two parameters, in both runs of
  // the test.
  EXPECT_EQ(std::string(ListboxEventDescriptorOf(nullptr, kListDragReorderRows).parameterText),
            "newPosition as Integer, parentRow as Integer");
  RuntimeObject* list = ObjectDefinition::NewInstance(definition);
  // With a list at hand its class decides: an OldListbox gets the form without parentRow. The same
  // event number therefore has two parameter texts.
  EXPECT_EQ(std::string(ListboxEventDescriptorOf(list, kListDragReorderRows).parameterText),
            Old() ? "newPosition as Integer" : "newPosition as Integer, parentRow as Integer");
  EXPECT_EQ(IsOldListbox(list), Old());
  // The constructor's values.
  EXPECT_EQ(listColumnCountGetter(list, 0), 1);
  EXPECT_EQ(listLastIndexGetter(list, 0), -1);
  // Gives back the one reference that NewInstance returned.
  RuntimeUnlockObject(list);

  std::vector<ObjectDefinition*> interfaces;
  // The list holds the last one added first.
  for (ImplementedInterface* i = definition->interfaces; i; i = i->next)
    interfaces.insert(interfaces.begin(), i->interfaceDefinition);
  EXPECT_EQ(interfaces, (std::vector<ObjectDefinition*>{
                            GetListSelectionNotifierDefinition(), GetListDataNotificationReceiverDefinition(),
                            GetBindingPartInterfaceDefinition(), GetListInterfaceDefinition()}));
#if defined(__i386__)
  // Checked for 32-bit x86 alone, because the size of an instance changes with the size of the
  // pointers in it.
  EXPECT_EQ(cls->instanceSize, 488);
#endif
  // The lookup by name must give the very same definition object, not an equal one.
  EXPECT_EQ(FindIntrinsicClass(string(Old() ? "OldListbox" : "Listbox")), definition);
}

INSTANTIATE_TEST_SUITE_P(BothClasses, ListboxClassTables, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // Names the two runs in the test output and in filters, where they
                           // would otherwise show as 0 and 1. Google Test allows only letters,
                           // digits and underscores in such a name.
                           return std::string(info.param ? "OldListbox" : "Listbox");
                         });

// Other suites in the same process may have made the two set-up calls already. The exact
// comparison at the end thus also shows that repeating them does not list a class twice.
TEST(ListboxClassRegistry, ListColumnThenListboxThenOldListbox) {
  InitIntrinsicClasses();
  RegisterControlClasses();
  std::vector<std::string> names;
  ForEachIntrinsicClass(
      [](ObjectDefinition* d, void* data) {
        // The lambda captures nothing and reaches the vector through data, which is the address of
        // names passed as the last argument.
        const std::string name = d->className.CString();
        // The registry holds more classes than these three, so the others are left out and just
        // the relative order is tested.
        if (name == "ListColumn" || name == "Listbox" || name == "OldListbox")
          static_cast<std::vector<std::string>*>(data)->push_back(name);
      },
      &names);
  EXPECT_EQ(names, (std::vector<std::string>{"ListColumn", "Listbox", "OldListbox"}));
}

// Global because the alert hook is a plain function that receives nothing but the report. It
// outlives a test, so a test must clear it before it counts.
std::vector<RuntimeErrorReport> gReports;
bool KeepReport(const RuntimeErrorReport& report) {
  gReports.push_back(report);
  return true;  // OK: the program goes on
}

// Takes over the caller's reference. The text is copied before the reference is dropped, since the
// storage may go with it. Null becomes "", so where nil itself is expected the tests compare the
// getter's result with nullptr and do not use this.
std::string Take(stringStorage* s) {
  std::string out = s ? stringStorage::CString(s) : "";
  stringStorage::RemoveReference(s);
  return out;
}

// A list made in code and never placed in a window: the stored values answer,
// the hit tests report the missing pane and answer -1, and nothing raises.
TEST(ListboxWithoutPane, StoredValuesAndTheHitTestsReport) {
  InitIntrinsicClasses();
  RegisterControlClasses();
  RuntimeObject* list = ObjectDefinition::NewInstance(GetListboxDefinition());
  // The former hook is kept and put back right after the two hit tests, before the ASSERT below,
  // which could leave the function early and let KeepReport stay installed.
  RuntimeErrorAlertHook old = SetRuntimeErrorAlertHook(KeepReport);
  gReports.clear();
  EXPECT_EQ(listRowFromXY(list, 5, 5), -1);
  EXPECT_EQ(listColFromXY(list, 5, 5), -1);
  SetRuntimeErrorAlertHook(old);
  // The entries are read by index below, so the test has to stop here if there are fewer than two.
  ASSERT_EQ(gReports.size(), 2u);
  EXPECT_EQ(gReports[0].condition, "lb");
  // The line is part of the expected report and tells the two hit tests apart: the row test
  // reports first with 3158, then the column test with 3171.
  EXPECT_EQ(gReports[0].line, 3158);
  EXPECT_EQ(gReports[1].line, 3171);

  // ColumnWidths set before the pane reads back as it was given.
  string widths("50 , 30%, *");
  listColumnWidthsSetter(list, 0, widths.Storage());
  EXPECT_EQ(Take(listColumnWidthsGetter(list, 0)), "50 , 30%, *");
  // Stored column values, checked against the stored column count.
  struct {
    int32_t set, reads;
  } counts[] = {{0, 1}, {100, 64}, {-1, 64}, {3, 3}};
  // The sets run in order on one list, so each starts from the count left by the one before: 0
  // reads back as 1, 100 as 64, -1 is set while the count is 64 and reads 64, and 3 is taken as
  // given.
  for (auto c : counts) {
    listColumnCountSetter(list, 0, c.set);
    EXPECT_EQ(listColumnCountGetter(list, 0), c.reads) << c.set;
  }
  // Column 2 is the last valid one, because the loop above left the count at 3.
  listColumnAlignmentSetter(list, 2, 3);
  EXPECT_EQ(listColumnAlignmentGetter(list, 2), 3);
  // Looks at the stored array itself, so a getter and setter that agreed on some other place would
  // not pass.
  EXPECT_EQ(AsListbox(list)->columnAlignments[2], 3);
  // A negative position is not kept: it reads back as 0.
  listScrollPositionSetter(list, 0, -3);
  EXPECT_EQ(listScrollPositionGetter(list, 0), 0);
  listSortedColumnSetter(list, 0, 1);
  EXPECT_EQ(listSortedColumnGetter(list, 0), 1);
  // Pane operations answer their defaults.
  EXPECT_EQ(listSelectionGetter(list, 0), -1);
  // The default depends on what is returned: -1 for a selection or a border, nil for an object or
  // a string, 0 for a height.
  EXPECT_EQ(listGetCellBorderTop(list, 0, 0), -1);
  EXPECT_EQ(listGetHeading(list, 0), nullptr);
  EXPECT_EQ(listActiveCellGetter(list, 0), nullptr);
  EXPECT_EQ(listGetHeadingHeight(list, 0), 0);
  // The text style is stored as signed 16 bits.
  listTextSizeSetter(list, 0, 70000);
  // 70000 does not fit in 16 bits, and the low 16 remain: 70000 - 65536 = 4464.
  EXPECT_EQ(listTextSizeGetter(list, 0), 4464);
  RuntimeUnlockObject(list);
}


// The ListColumn class: no superclass, seven properties whose three
// expressions and three actual widths share one getter and setter each, told
// apart by the parameter word.
TEST(ListColumnClass, PropertiesShareAccessorsByParameterWord) {
  InitIntrinsicClasses();
  RegisterControlClasses();
  ObjectDefinition* definition = GetListColumnDefinition();
  EXPECT_EQ(FindIntrinsicClass(string("ListColumn")), definition);
  RuntimeClass* cls = ObjectDefinition::GetRuntimeClass(definition);
  EXPECT_EQ(cls->super, nullptr);
#if defined(__i386__)
  EXPECT_EQ(cls->instanceSize, 60);
#endif
  // The field column holds the parameter word here: 0 for the width itself, 1 for the minimum and
  // 2 for the maximum. Two rows with the same accessors differ in nothing but their name and this
  // word. The twin column is not read in this test.
  const PropertyRow expected[] = {
      {"UserResizable", "listColUserResizableGetter", "listColUserResizableSetter", 0, kBoth},
      {"WidthExpression", "listColWidthExpressionGetter", "listColWidthExpressionSetter", 0, kBoth},
      {"MinWidthExpression", "listColWidthExpressionGetter", "listColWidthExpressionSetter", 1, kBoth},
      {"MaxWidthExpression", "listColWidthExpressionGetter", "listColWidthExpressionSetter", 2, kBoth},
      {"WidthActual", "listColWidthActualGetter", "listColWidthActualSetter", 0, kBoth},
      {"MinWidthActual", "listColWidthActualGetter", "listColWidthActualSetter", 1, kBoth},
      {"MaxWidthActual", "listColWidthActualGetter", "listColWidthActualSetter", 2, kBoth},
  };
  std::vector<const InstanceVariable*> variables;
  for (const InstanceVariable* v = definition->instanceVariables; v; v = v->next) variables.push_back(v);
  // Guards the indexing of expected by the size of variables below.
  ASSERT_EQ(variables.size(), std::size(expected));
  for (size_t i = 0; i < variables.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(std::string(variables[i]->name.CString()), expected[i].name);
    EXPECT_EQ(Str(variables[i]->getterName), expected[i].getter);
    EXPECT_EQ(Str(variables[i]->setterName), expected[i].setter);
    EXPECT_EQ(variables[i]->parameter, expected[i].field);
  }
  EXPECT_EQ(definition->methods, nullptr);
  EXPECT_EQ(cls->eventCount, 0);
}

// One entry per raised exception. Only whether it is empty matters, so the value 1 has no meaning.
std::vector<int> gListColumnRaised;
void ListColumnRaised(RuntimeObject*) { gListColumnRaised.push_back(1); }

// A ListColumn that is not live (free-standing, or bound to a list that has no
// pane) works on its own copies; a parameter word other than 0..2 reads nil or
// 0 and writes nothing. Column(i) of a list without a pane answers nil and its
// setter does nothing, nil value included, and nothing raises.
TEST(ListColumnWithoutPane, OwnCopiesAndTheColumnAccessor) {
  InitIntrinsicClasses();
  RegisterControlClasses();
  // Stays installed for the whole test and is taken out in the last line, so that later tests do
  // not add to this vector.
  SetExceptionRaisedHook(ListColumnRaised);
  gListColumnRaised.clear();
  RuntimeObject* list = ObjectDefinition::NewInstance(GetListboxDefinition());
  RuntimeObject* free = ObjectDefinition::NewInstance(GetListColumnDefinition());
  RuntimeObject* bound = ObjectDefinition::NewInstance(GetListColumnDefinition());
  // Setting the listbox member directly takes no reference, so the test takes one on behalf of
  // bound. Without it, destroying bound would release the test's own reference to the list.
  RuntimeLockObject(list);
  AsListColumn(bound)->listbox = list;
  AsListColumn(bound)->column = 1;
  // One reference from NewInstance and one held for bound.
  EXPECT_EQ(list->refCount, 2);
  EXPECT_EQ(AsListColumn(free)->listbox, nullptr);

  // Both objects must pass the same checks, because a list without a pane makes no difference to
  // the column.
  for (RuntimeObject* column : {free, bound}) {
    SCOPED_TRACE(column == free ? "free-standing" : "bound, no pane");
    EXPECT_EQ(listColUserResizableGetter(column, 0), 0);
    listColUserResizableSetter(column, 0, 1);
    EXPECT_EQ(listColUserResizableGetter(column, 0), 1);
    const char* texts[] = {"30%", "20", "200"};
    // All three words are written before any is read, with different values (widths 10, 20 and
    // 30), so two words sharing one copy would show up in the loop below.
    for (int32_t which = 0; which < 3; which++) {
      listColWidthExpressionSetter(column, which, string(texts[which]).Storage());
      listColWidthActualSetter(column, which, 10 * (which + 1));
    }
    for (int32_t which = 0; which < 3; which++) {
      EXPECT_EQ(Take(listColWidthExpressionGetter(column, which)), texts[which]);
      EXPECT_EQ(listColWidthActualGetter(column, which), 10 * (which + 1));
    }
    // Words outside 0..2 neither read nor write the copies next to them.
    listColWidthExpressionSetter(column, 3, string("9").Storage());
    // -1 and 3 are the words just outside the range on either side, where a missing check would
    // reach a neighbour of the copies.
    listColWidthActualSetter(column, -1, 99);
    // Compared with nullptr directly, because Take would make nil look like an empty string.
    EXPECT_EQ(listColWidthExpressionGetter(column, 3), nullptr);
    EXPECT_EQ(listColWidthActualGetter(column, 3), 0);
    EXPECT_EQ(listColWidthActualGetter(column, -1), 0);
    // The copies at the two ends, next to the refused words, still hold what the loop wrote: 10
    // for word 0 and "200" for word 2.
    EXPECT_EQ(listColWidthActualGetter(column, 0), 10);
    EXPECT_EQ(Take(listColWidthExpressionGetter(column, 2)), "200");
  }

  EXPECT_EQ(listColumnGetter(list, 1), nullptr);
  EXPECT_EQ(listColumnGetter(list, -1), nullptr);
  // The test still owns free after this call and releases it below.
  listColumnSetter(list, 1, free);
  listColumnSetter(list, 1, nullptr);
  // Covers everything since the hook was installed, the refused parameter words included.
  EXPECT_TRUE(gListColumnRaised.empty());

  // The column object keeps its list alive and lets it go when destroyed.
  RuntimeUnlockObject(bound);
  // Destroying bound returned the reference taken for it, so the count falls from 2 to 1 and the
  // list is still there for the last unlock.
  EXPECT_EQ(list->refCount, 1);
  RuntimeUnlockObject(free);
  RuntimeUnlockObject(list);
  SetExceptionRaisedHook(nullptr);
}

}  // namespace listbox_class_test
