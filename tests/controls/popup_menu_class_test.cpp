// PopupMenu and ComboBox without a display: their tables as compiled code reads
// them, the rows of an InitialValue, the rows added before the pane exists
// (whole, dropped by an InitialValue assignment, released with an object that
// never got a pane), the stored ListIndex, and the row-tag provider of a popup
// without pane.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/popups/PopupMenuObject.h"
#include "controls/popups/PopupPendingRows.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "windows/Windows.h"

namespace popup_menu_class_test {

// Copies by length instead of up to the first zero byte, so a row's whole text takes part in the
// comparison.
std::vector<std::string> Texts(const std::vector<string>& rows) {
  std::vector<std::string> texts;
  for (const string& row : rows) texts.emplace_back(row.CString(), size_t(row.Length()));
  return texts;
}

class PopupMenuClass : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitIntrinsicClasses();
    RegisterControlClasses();
  }
  // The caller owns the reference it gets and has to give it back with RuntimeUnlockObject; the
  // tests that count strings and pending rows depend on that.
  RuntimeObject* NewPopup(bool combo = false) {
    return ObjectDefinition::NewInstance(combo ? GetComboBoxDefinition() : GetPopupMenuDefinition());
  }
  // Not a plain read: taking the rows uses up those remembered for the popup, so a second call has
  // only the InitialValue text to split.
  std::vector<std::string> RowsForPane(RuntimeObject* popup) {
    return Texts(TakePopupRows(AsPopupMenu(popup)->initialValue, popup));
  }
};

TEST_F(PopupMenuClass, TablesAsCompiledCodeReadsThem) {
  RuntimeClass* popup = ObjectDefinition::GetRuntimeClass(GetPopupMenuDefinition());
  RuntimeClass* combo = ObjectDefinition::GetRuntimeClass(GetComboBoxDefinition());
  RuntimeClass* rowTag = ObjectDefinition::GetRuntimeClass(GetSysPopupRowTagDefinition());
#if defined(__i386__)
  // The sizes compiled subclasses place their fields after.
  EXPECT_EQ(popup->instanceSize, 172);
  EXPECT_EQ(combo->instanceSize, 172);
  EXPECT_EQ(rowTag->instanceSize, 32);
#endif
  // ComboBox adds no instance storage of its own, so AsPopupMenu can be used on either kind of
  // object.
  EXPECT_EQ(combo->instanceSize, popup->instanceSize);
  // The registered size must cover the C++ struct, or its last fields would lie past the end of
  // the instance.
  EXPECT_GE(rowTag->instanceSize, int32_t(sizeof(PopupRowTagObject)));
  EXPECT_EQ(combo->super, popup);
  // The ComboBox's two events follow the five of PopupMenu.
  EXPECT_EQ(combo->eventCount, popup->eventCount + 2);
}

TEST_F(PopupMenuClass, InitialValueRowsCutAtEveryKindOfLineEnd) {
  // A line end closes a row instead of opening another, so "a\r\nb\n" gives two rows and a lone
  // "\r\n" one empty row, while an empty text gives none. The pair "\r\n" counts as a single end,
  // but "\n\n" as two.
  struct Case {
    const char* text;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"a\r\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"\r\n", {""}},
      {"one", {"one"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    string text(c.text);
    EXPECT_EQ(Texts(SplitPopupInitialValue(text.Storage())), c.rows) << c.text;
  }
}

TEST_F(PopupMenuClass, RowsAddedBeforeThePaneArriveWhole) {
  RuntimeObject* popup = NewPopup();
  string base("x\ny");
  // Has no line end after y, so the first added row needs a separator in front of it in the joined
  // text.
  popupInitialValueSetter(popup, int32_t(offsetof(PopupMenuObject, initialValue)), base.Storage());
  for (const char* row : {"one", "two\r\nlines", ""}) RuntimeComboBoxAddRow(popup, string(row).Storage());
  // The InitialValue reads back as the joined text.
  EXPECT_STREQ(stringStorage::CString(AsPopupMenu(popup)->initialValue), "x\ny\rone\rtwo\r\nlines\r");
  // The remembered rows keep what the joined text cannot tell apart: "two\r\nlines" is still one
  // row and the empty last row is still there. Splitting the text, as the next take does, cuts the
  // first in two and loses the second.
  EXPECT_EQ(RowsForPane(popup), (std::vector<std::string>{"x", "y", "one", "two\r\nlines", ""}));
  // Taken once: a second pane would split the text.
  EXPECT_EQ(RowsForPane(popup), (std::vector<std::string>{"x", "y", "one", "two", "lines"}));
  RuntimeUnlockObject(popup);
}

TEST_F(PopupMenuClass, AssigningInitialValueDropsTheRememberedRows) {
  RuntimeObject* popup = NewPopup(true);
  // Would arrive as one row with a line break inside it if the assignment below left it
  // remembered.
  RuntimeComboBoxAddRow(popup, string("gone\rtoo").Storage());
  string value("a\r\nb\n");
  popupInitialValueSetter(popup, int32_t(offsetof(PopupMenuObject, initialValue)), value.Storage());
  EXPECT_EQ(RowsForPane(popup), (std::vector<std::string>{"a", "b"}));
  // A text written over the field behind the side table's back is split too.
  RuntimeComboBoxAddRow(popup, string("kept\rwhole").Storage());
  string other("p\nq");
  // The field owns a reference, so the new text gains one before the old text gives up its own;
  // local variable other keeps a separate one.
  stringStorage::AddReference(other.Storage());
  stringStorage::RemoveReference(AsPopupMenu(popup)->initialValue);
  AsPopupMenu(popup)->initialValue = other.Storage();
  EXPECT_EQ(RowsForPane(popup), (std::vector<std::string>{"p", "q"}));
  RuntimeUnlockObject(popup);
}

TEST_F(PopupMenuClass, AnObjectThatNeverGotAPaneReleasesItsRows) {
  // The tables are shared by the whole process, so the test compares with the counts at its start
  // instead of with zero.
  const int32_t strings = LiveStringRecordCount();
  const size_t pending = PopupRowsPendingCount();
  RuntimeObject* popup = NewPopup();
  for (int i = 0; i < 3; ++i) RuntimeComboBoxAddRow(popup, string("row\n").Storage());
  // One more entry for three rows: the count goes by popup, not by row.
  EXPECT_EQ(PopupRowsPendingCount(), pending + 1);
  RuntimeUnlockObject(popup);
  EXPECT_EQ(PopupRowsPendingCount(), pending);
  // The temporary strings passed in are gone by now, so a higher count would mean that a row's
  // text or the joined InitialValue was still held.
  EXPECT_EQ(LiveStringRecordCount(), strings);
}

TEST_F(PopupMenuClass, WithoutAPaneOnlyAddRowAndListIndexAreKept) {
  RuntimeObject* popup = NewPopup();
  RuntimeComboBoxAddRow(popup, string("one").Storage());
  // The index is stored although only one row was added; without a pane there is no list to check
  // it against. The getter still answers -1, so the stored value has to be read from the field.
  RuntimeComboBoxSelectionSetter(popup, 0, 2);
  // Emptying, removing and inserting must leave the remembered rows alone, which the take at the
  // end of the test shows.
  RuntimeComboBoxEmpty(popup);
  RuntimeComboBoxRemoveRow(popup, 5);
  RuntimeComboBoxInsertRow(popup, 7, string("x").Storage());
  EXPECT_EQ(RuntimeComboBoxSelectionGetter(popup, 0), -1);
  EXPECT_EQ(AsPopupMenu(popup)->storedListIndex, 2);
  // Remembered rows are not counted, and no row can be read back by its index until there is a
  // pane.
  EXPECT_EQ(RuntimeComboBoxCountGetter(popup, 0), 0);
  EXPECT_EQ(RuntimeComboBoxGetRow(popup, 0), nullptr);
  EXPECT_EQ(RuntimeComboBoxTextGetter(popup, 0), nullptr);
  EXPECT_EQ(getPopupRowTag(popup, 0), nullptr);
  EXPECT_EQ(popupDataAvailable(popup), 0);
  EXPECT_EQ(RowsForPane(popup), (std::vector<std::string>{"one"}));
  RuntimeUnlockObject(popup);
}

TEST_F(PopupMenuClass, RowTagProviderForgetsItsPopupWhenThePopupDies) {
  RuntimeObject* popup = NewPopup();
  EXPECT_EQ(popupGetBoundPart(popup, string("other").Storage()), nullptr);
  RuntimeObject* provider = popupGetBoundPart(popup, string("ROWTAGPROVIDER").Storage());
  ASSERT_NE(provider, nullptr);
  EXPECT_EQ(reinterpret_cast<PopupRowTagObject*>(provider)->popup, popup);
  EXPECT_EQ(popupRowTagGetString(provider), nullptr);
  // The provider is still held by the test, so it outlives its popup. Its link back must not keep
  // the popup alive, and it has to be cleared here, or the calls below would follow a pointer to a
  // freed object.
  RuntimeUnlockObject(popup);
  EXPECT_EQ(reinterpret_cast<PopupRowTagObject*>(provider)->popup, nullptr);
  EXPECT_EQ(popupRowTagGetString(provider), nullptr);
  EXPECT_EQ(popupRowTagDataAvailable(provider), 0);
  RuntimeUnlockObject(provider);
}

}  // namespace popup_menu_class_test
