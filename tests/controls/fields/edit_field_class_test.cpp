// The EditField class as compiled code sees it, read back through the class
// registry (the eight events after RectControl's, the property table with its
// entry points and field offsets, the methods, StringInterface, the instance
// size), and its entry points on an object that has no pane: stored values
// read back, pane operations answer 0 or nil, ScrollBar and ScrollBarVertical
// share one flag, and the destructor lets go of every string.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/fields/EditFieldObject.h"
#include "runtime/binding/BindingInterfaces.h"
#include "runtime/binding/InterfaceMethods.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "windows/Windows.h"
#include "windows/controls/ControlClasses.h"

namespace edit_field_class_test {

// Takes over the caller's reference: the characters are copied out first, because the storage may
// be gone once the reference is dropped. Pass it only a string the caller owns, such as a getter's
// result, and don't use that pointer afterwards.
std::string Text(stringStorage* s) {
  std::string out = stringStorage::CString(s);
  stringStorage::RemoveReference(s);
  return out;
}

class EditFieldClass : public ::testing::Test {
 protected:
  // Runs once for the suite, so both tests share one registry. The intrinsic classes are set up
  // before the control classes are registered.
  static void SetUpTestSuite() {
    InitIntrinsicClasses();
    RegisterControlClasses();
  }
  // Goes through the registry by name on each call instead of using GetEditFieldDefinition, so the
  // tests see the class that a lookup finds.
  RuntimeClass* Class() { return ObjectDefinition::GetRuntimeClass(FindIntrinsicClass(string("EditField"))); }
};

TEST_F(EditFieldClass, TablesAsCompiledCodeReadsThem) {
  // Stops the test here on failure, since everything below dereferences the class that was found.
  ASSERT_EQ(FindIntrinsicClass(string("EditField")), GetEditFieldDefinition());
  RuntimeClass* cls = Class();
  RuntimeClass* rect = ObjectDefinition::GetRuntimeClass(GetRectControlDefinition());
  ASSERT_EQ(cls->super, rect);
#if defined(__i386__)
  // The size depends on the width of pointers and on alignment, so the number holds for 32-bit x86
  // only.
  EXPECT_EQ(cls->instanceSize, 212);
#endif
  const char* events[] = {"GotFocus", "LostFocus",       "MouseDown",       "MouseUp",
                          "SelChange", "TextChange", "EnableMenuItems", "ValidationError"};
  // An assertion rather than an expectation: the loop below indexes up to rect->eventCount + 7 and
  // would read past the table if the eight entries weren't there.
  ASSERT_EQ(cls->eventCount, rect->eventCount + 8);
  for (int i = 0; i < 8; ++i) {
    // Inherited events keep their places at the front, so own event i sits at rect->eventCount +
    // i. With 20 inherited events, for example, MouseDown (i = 2) would be entry 22.
    EXPECT_EQ(stringStorage::CString(cls->eventTable[rect->eventCount + i].name), std::string(events[i]));
    // The EditFieldEvent values must run in the same order as the names above, and a hook holds
    // the index into the whole table, not the index among the class's own events.
    EXPECT_EQ(EditFieldEventDescriptor(EditFieldEvent(i)).hook->eventIndex, rect->eventCount + i);
  }
  EXPECT_EQ(cls->eventTable[kControlCreatePane].vector, reinterpret_cast<void*>(&EditCreatePane));

  // The property order and the entries compiled code binds by, with the
  // generic accessors' field offsets.
  struct Property {
    const char* name;
    const char* getter;
    // Empty stands for a property without a setter, as with TextStyleData and FormattedText.
    const char* setter;
    // The one number a property's getter and setter share. A generic accessor finds its field by
    // this offset; rows whose accessors are all dedicated have 0 here.
    int32_t parameter;
  };
  // Rows are compared by position, so a property added to the class needs its row at the same
  // place here. TextColor shows a mixed row: a generic getter reads the field at the offset while
  // a dedicated setter writes it.
  const Property properties[] = {
      {"Text", "editTextGetter", "editTextSetter", 0},
      {"TextStyleData", "editTextStyleDataGetter", "", 0},
      {"Border", "editBorderGetter", "editBorderSetter", 0},
      {"MultiLine", "editMultiLineGetter", "editMultiLineSetter", 0},
      {"ReadOnly", "editReadOnlyGetter", "editReadOnlySetter", 0},
      {"Password", "editPasswordGetter", "editPasswordSetter", 0},
      {"Styled", "boolGetter", "boolSetter", int32_t(offsetof(EditFieldObject, styled))},
      {"AcceptTabs", "boolGetter", "boolSetter", int32_t(offsetof(EditFieldObject, acceptTabs))},
      {"TextColor", "intGetter", "editTextColorSetter", int32_t(offsetof(EditFieldObject, textColor))},
      {"BackColor", "intGetter", "editBackColorSetter", int32_t(offsetof(EditFieldObject, backColor))},
      {"ScrollBarHorizontal", "boolGetter", "boolSetter", int32_t(offsetof(EditFieldObject, horizontalScrollBar))},
      {"ScrollBarVertical", "editScrollBarGetter", "editScrollBarSetter", 0},
      {"ScrollBar", "editScrollBarGetter", "editScrollBarSetter", 0},
      {"TextFont", "editTextFontGetter", "editTextFontSetter", 0},
      {"TextSize", "editTextSizeGetter", "editTextSizeSetter", 0},
      {"Bold", "editBoldGetter", "editBoldSetter", 0},
      {"Italic", "editItalicGetter", "editItalicSetter", 0},
      {"Underline", "editUnderlineGetter", "editUnderlineSetter", 0},
      {"SelStart", "editSelStartGetter", "editSelStartSetter", 0},
      {"SelLength", "editSelLengthGetter", "editSelLengthSetter", 0},
      {"SelText", "editSelTextGetter", "editSelTextSetter", 0},
      {"LimitText", "editLimitTextGetter", "editLimitTextSetter", 0},
      {"SelBold", "editSelBoldGetter", "editSelBoldSetter", 0},
      {"SelUnderline", "editSelUnderlineGetter", "editSelUnderlineSetter", 0},
      {"SelItalic", "editSelItalicGetter", "editSelItalicSetter", 0},
      {"SelOutline", "editSelOutlineGetter", "editSelOutlineSetter", 0},
      {"SelShadow", "editSelShadowGetter", "editSelShadowSetter", 0},
      {"SelCondense", "editSelCondenseGetter", "editSelCondenseSetter", 0},
      {"SelExtend", "editSelExtendGetter", "editSelExtendSetter", 0},
      {"SelPlain", "editSelPlainGetter", "editSelPlainSetter", 0},
      {"SelTextFont", "editSelTextFontGetter", "editSelTextFontSetter", 0},
      {"SelTextSize", "editSelTextSizeGetter", "editSelTextSizeSetter", 0},
      {"SelTextColor", "editSelTextColorGetter", "editSelTextColorSetter", 0},
      {"LiveUpdate", "boolGetter", "boolSetter", int32_t(offsetof(EditFieldObject, liveUpdate))},
      {"UseFocusRing", "boolGetter", "boolSetter", int32_t(offsetof(EditFieldObject, useFocusRing))},
      {"DataSource", "EditDataSourceGetter", "EditDataSourceSetter", 0},
      {"DataField", "stringGetter", "EditDataFieldSetter", int32_t(offsetof(EditFieldObject, dataField))},
      {"Alignment", "intGetter", "EditAlignmentSetter", int32_t(offsetof(EditFieldObject, alignment))},
      {"SelAlignment", "EditSelAlignmentGetter", "EditSelAlignmentSetter", 0},
      {"Format", "stringGetter", "stringSetter", int32_t(offsetof(EditFieldObject, format))},
      {"FormattedText", "stringGetter", "", int32_t(offsetof(EditFieldObject, formattedText))},
      {"Mask", "stringGetter", "EditMaskSetter", int32_t(offsetof(EditFieldObject, mask))},
      {"StyledText", "StyledTextObjectGetter", "StyledTextObjectSetter", 0},
  };
  // The definition keeps its properties as a linked list; copying it into a vector gives a count
  // to check before anything is compared.
  std::vector<const InstanceVariable*> variables;
  for (const InstanceVariable* v = GetEditFieldDefinition()->instanceVariables; v; v = v->next) variables.push_back(v);
  // Must stop the test on a mismatch, because the loop runs over the class's list and a longer one
  // would index past the end of properties.
  ASSERT_EQ(variables.size(), std::size(properties));
  for (size_t i = 0; i < variables.size(); ++i) {
    const InstanceVariable* v = variables[i];
    EXPECT_EQ(std::string(v->name.CString()), properties[i].name);
    EXPECT_EQ(std::string(v->getterName), properties[i].getter) << properties[i].name;
    // A missing setter may be a null pointer, which std::string must not be built from, so it is
    // turned into the empty string the table uses.
    EXPECT_EQ(std::string(v->setterName ? v->setterName : ""), properties[i].setter) << properties[i].name;
    EXPECT_EQ(v->parameter, properties[i].parameter) << properties[i].name;
  }

  std::vector<std::string> methods;
  for (const ObjectMethod* m = GetEditFieldDefinition()->methods; m; m = m->next) methods.push_back(m->name.CString());
  EXPECT_EQ(methods, (std::vector<std::string>{
                         "ToggleSelectionBold", "ToggleSelectionUnderline", "ToggleSelectionItalic",
                         "ToggleSelectionShadow", "ToggleSelectionOutline", "ToggleSelectionCondense",
                         "ToggleSelectionExtend", "SetTextAndStyle", "setString", "styledTextPrinter",
                         "ScrollPosition", "ScrollPositionX", "LineNumAtCharPos", "CharPosAtLineNum", "CharPosAtXY",
                         "InsertionPosAtXY", "Copy", "Paste", "SelectAll", "AppendText"}));

  // setString is the StringInterface method.
  RuntimeObject* field = ObjectDefinition::NewInstance(GetEditFieldDefinition());
  // The name is given in capitals although the method is declared as setString, so this also
  // checks that the lookup ignores case.
  EXPECT_EQ(FindInterfaceMethod(field, GetStringInterfaceDefinition(), string("SETSTRING")),
            reinterpret_cast<void*>(&editSetString));
  RuntimeUnlockObject(field);
}

TEST_F(EditFieldClass, WithoutPaneTheStoredValuesAnswerAndPaneOperationsDoNothing) {
  // Taken before the object exists, so that the comparison at the end covers the object itself.
  const int32_t live = GetLiveObjectCount();
  RuntimeObject* field = ObjectDefinition::NewInstance(GetEditFieldDefinition());
  string hello("hello");
  editTextSetter(field, 0, hello.Storage());
  // The getter hands back a reference of its own, which Text releases.
  EXPECT_EQ(Text(editTextGetter(field, 0)), "hello");
  editSetString(field, string("set").Storage());
  EXPECT_EQ(Text(editTextGetter(field, 0)), "set");

  // The pane's operations answer nothing without a pane.
  editSelStartSetter(field, 0, 2);
  // The 2 just set is not remembered for later: without a pane the selection start reads as 0.
  EXPECT_EQ(editSelStartGetter(field, 0), 0);
  // Nil, not an empty string, so callers have to allow for a null pointer here.
  EXPECT_EQ(editSelTextGetter(field, 0), nullptr);
  EXPECT_EQ(editTextStyleDataGetter(field, 0), nullptr);
  EXPECT_EQ(editSelTextColorGetter(field, 0), 0);
  EXPECT_EQ(editScrollPositionGetter(field), 0);
  editAppendText(field, hello.Storage());
  // The append was dropped: the text is still "set", not "sethello".
  EXPECT_EQ(Text(editTextGetter(field, 0)), "set");

  // Stored fields: one flag for both scroll-bar properties, colours as given.
  editScrollBarSetter(field, 0, 7);
  // Reads the field directly to show that the 7 was already stored as 1, rather than being reduced
  // to 1 by the getter.
  EXPECT_EQ(AsEditField(field)->verticalScrollBar, 1);
  EXPECT_EQ(editScrollBarGetter(field, 0), 1);
  editTextColorSetter(field, 0, 0x00123456);
  // Reads the colour as the property table does, with the generic getter and the field's offset.
  EXPECT_EQ(intGetter(field, int32_t(offsetof(EditFieldObject, textColor))), 0x00123456);
  editPasswordSetter(field, 0, 2);
  // Another flag reduced on its way through: 2 goes in, 1 comes back.
  EXPECT_EQ(editPasswordGetter(field, 0), 1);
  editLimitTextSetter(field, 0, 10);
  EXPECT_EQ(editLimitTextGetter(field, 0), 10);

  // Every string goes with the object.
  for (void (*setter)(RuntimeObject*, int32_t, stringStorage*) : {EditDataSourceSetter, EditDataFieldSetter,
                                                                   EditMaskSetter, editTextFontSetter})
    setter(field, 0, string("x").Storage());
  // Format has no setter of its own, so it is set through the generic one, which needs the field's
  // offset and can't join the loop with its 0.
  stringSetter(field, int32_t(offsetof(EditFieldObject, format)), string("#").Storage());
  EXPECT_EQ(Text(EditDataSourceGetter(field, 0)), "x");
  // Gives up the reference from NewInstance while the string fields are still filled, so the
  // destructor has something to release.
  RuntimeUnlockObject(field);
  EXPECT_EQ(GetLiveObjectCount(), live);
}

}  // namespace edit_field_class_test
