// Popup menu and combo box panes in a real GTK window (the newer combo box
// widgets): the program's row and selection changes fire no Change through
// GTK, a user's choice fires one, InsertRow keeps the selected row and the
// typed text without a Change, an index past the last row selects nothing and still reports;
// mnemonic marks leave popup rows but stay in a combo box; a bound popup
// registers once however often DataField changes; and a popup drawn into a
// picture shows its selected row's text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/DataBoundControls.h"
#include "controls/popups/PopupMenuObject.h"
#include "controls/popups/PopupMenuPane.h"
#include "graphics/context/Graphics.h"
#include "graphics/gtk/GraphicsGTK.h"
#include "graphics/language/GraphicsObject.h"
#include "graphics/pictures/Picture.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "support/TestClasses.h"
#include "windows/Windows.h"
#include "controls/x11/control_view_fixture.h"
#include "windows/x11/views/view_fixture.h"

namespace popup_pane_test {

std::vector<std::string> gPopupLog;

std::string PopupText(RuntimeObject* o) {
  stringStorage* text = RuntimeComboBoxTextGetter(o, 0);
  std::string shown = text ? stringStorage::CString(text) : "";
  stringStorage::RemoveReference(text);
  return shown;
}

// Whether the handlers insert a row at the front.
bool gInsertFromHandler = false;

extern "C" {
void PopupTestChange(RuntimeObject* o) {
  gPopupLog.push_back("Change " + std::to_string(RuntimeComboBoxSelectionGetter(o, 0)) + " " + PopupText(o));
  if (gInsertFromHandler) RuntimeComboBoxInsertRow(o, 0, string("new").Storage());
}
void PopupTestTextChanged(RuntimeObject* o) {
  gPopupLog.push_back("TextChanged " + PopupText(o));
  if (gInsertFromHandler) RuntimeComboBoxInsertRow(o, 0, string("new").Storage());
}
}

class PopupPane : public ControlViewFixture {
 protected:
  void SetUp() override {
    views::ViewFixture::SetUp();
    InstallTestDataControlHooks();
    gPopupLog.clear();
    mWindow = NewWindow(100, 100, 400, 300);
  }
  RuntimeObject* New(bool combo, const char* name, std::initializer_list<const char*> rows, int top = 10) {
    RuntimeObject* o = ObjectDefinition::NewInstance(combo ? GetComboBoxDefinition() : GetPopupMenuDefinition());
    stringSetter(o, int32_t(offsetof(ControlObject, name)), string(name).Storage());
    AsControl(o)->visible = AsControl(o)->enabled = 1;
    VQ::SetRect(&AsControl(o)->bounds, 10, int16_t(top), 160, int16_t(top + 28));
    for (const char* row : rows) RuntimeComboBoxAddRow(o, string(row).Storage());
    views::Install(o, "Change", reinterpret_cast<void*>(&PopupTestChange));
    if (combo) views::Install(o, "TextChanged", reinterpret_cast<void*>(&PopupTestTextChanged));
    mControls.push_back(o);
    return o;
  }
  void ShowWith(std::initializer_list<RuntimeObject*> controls) {
    for (RuntimeObject* o : controls) TestWindowAddControl(mWindow, o);
    Show(mWindow);
  }
  static PopupMenu* PaneOf(RuntimeObject* o) { return static_cast<PopupMenu*>(AsPopupMenu(o)->comboPane); }

  RuntimeObject* mWindow = nullptr;
};

TEST_F(PopupPane, OnlyTheUsersChoiceReportsChange) {
  ASSERT_TRUE(PopupMenu::UsesNewerWidgets());
  for (bool combo : {false, true}) {
    SCOPED_TRACE(combo ? "combo box" : "popup menu");
    gPopupLog.clear();
    gInsertFromHandler = false;
    RuntimeObject* o = New(combo, combo ? "C" : "P", {"a", "b", "c"}, combo ? 60 : 10);
    RuntimeComboBoxSelectionSetter(o, 0, 1);
    ShowWith({o});
    EXPECT_EQ(RuntimeComboBoxSelectionGetter(o, 0), 1) << "the stored index, applied without Change";
    RuntimeComboBoxAddRow(o, string("d").Storage());
    RuntimeComboBoxRemoveRow(o, 3);
    EXPECT_EQ(gPopupLog, std::vector<std::string>{});
    // Rows inserted before, at and after the selected one: it stays selected.
    for (int32_t at : {0, 2, 4}) RuntimeComboBoxInsertRow(o, at, string("z").Storage());
    EXPECT_EQ(gPopupLog, std::vector<std::string>{}) << "the selected row stays, at its new index";
    EXPECT_EQ(RuntimeComboBoxSelectionGetter(o, 0), 3);
    EXPECT_EQ(PopupText(o), "b");
    for (int32_t at : {4, 2}) RuntimeComboBoxRemoveRow(o, at);
    RuntimeComboBoxSelectionSetter(o, 0, 9);
    EXPECT_EQ(RuntimeComboBoxSelectionGetter(o, 0), 2) << "an index past the last row selects nothing";
    EXPECT_EQ(gPopupLog, std::vector<std::string>{"Change 2 b"});
    gPopupLog.clear();
    // The user's choice: GTK's own change of the active row.
    gtk_combo_box_set_active(GTK_COMBO_BOX(PaneOf(o)->GetWidget()), 3);
    if (combo) EXPECT_EQ(gPopupLog, (std::vector<std::string>{"TextChanged c", "Change 3 c"}));
    else EXPECT_EQ(gPopupLog, std::vector<std::string>{"Change 3 c"});
    gPopupLog.clear();
    RuntimeComboBoxEmpty(o);
    EXPECT_EQ(RuntimeComboBoxCountGetter(o, 0), 0);
    GtkComboBox* widget = GTK_COMBO_BOX(PaneOf(o)->GetWidget());
    EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_combo_box_get_model(widget), nullptr), 0) << "the widget emptied too";
    EXPECT_EQ(gtk_combo_box_get_active(widget), -1);
    if (!combo) EXPECT_EQ(gPopupLog, std::vector<std::string>{});
  }
}

TEST_F(PopupPane, TypingARowsTextInAnyCaseSelectsIt) {
  RuntimeObject* c = New(true, "C", {"Red", "Green"});
  RuntimeComboBoxSelectionSetter(c, 0, -1);
  ShowWith({c});
  gtk_entry_set_text(GTK_ENTRY(PaneOf(c)->Entry()), "gre");
  gtk_entry_set_text(GTK_ENTRY(PaneOf(c)->Entry()), "GREEN");
  EXPECT_EQ(gPopupLog, (std::vector<std::string>{"TextChanged gre", "TextChanged GREEN", "Change 1 GREEN"}));
  // Inserting a row while the text matches none keeps the text, without a Change.
  gtk_entry_set_text(GTK_ENTRY(PaneOf(c)->Entry()), "blue");
  gPopupLog.clear();
  RuntimeComboBoxInsertRow(c, 0, string("Black").Storage());
  EXPECT_EQ(PopupText(c), "blue");
  EXPECT_EQ(gPopupLog, std::vector<std::string>{});
}

// Rows inserted from the handlers, as the user types or chooses: the typed
// text stays, the chosen row stays selected, and no further event comes.
TEST_F(PopupPane, InsertRowFromTheHandlersKeepsTheTextAndTheChoice) {
  RuntimeObject* c = New(true, "C", {"Red", "Green"});
  RuntimeComboBoxSelectionSetter(c, 0, -1);
  ShowWith({c});
  gInsertFromHandler = true;
  gtk_entry_set_text(GTK_ENTRY(PaneOf(c)->Entry()), "bl");
  EXPECT_EQ(PopupText(c), "bl");
  EXPECT_EQ(gPopupLog, (std::vector<std::string>{"TextChanged bl"}));
  gPopupLog.clear();
  // The user chooses Green (now at 2): its Change inserts a row at the front.
  gtk_combo_box_set_active(GTK_COMBO_BOX(PaneOf(c)->GetWidget()), 2);
  gInsertFromHandler = false;
  EXPECT_EQ(gPopupLog, (std::vector<std::string>{"TextChanged Green", "Change 3 Green"}));
  EXPECT_EQ(RuntimeComboBoxSelectionGetter(c, 0), 4);
  EXPECT_EQ(PopupText(c), "Green");
  EXPECT_EQ(RuntimeComboBoxCountGetter(c, 0), 5);
}

TEST_F(PopupPane, MnemonicMarksLeavePopupRowsOnly) {
  RuntimeObject* p = New(false, "P", {"Save &As"});
  RuntimeObject* c = New(true, "C", {"Save &As"}, 60);
  ShowWith({p, c});
  for (auto [o, expected] : {std::pair{p, "Save As"}, std::pair{c, "Save &As"}}) {
    stringStorage* row = RuntimeComboBoxGetRow(o, 0);
    EXPECT_STREQ(stringStorage::CString(row), expected);
    EXPECT_EQ(stringStorage::Encoding(row), uint32_t(kEncodingUTF8));
    stringStorage::RemoveReference(row);
  }
}

TEST_F(PopupPane, ABoundPopupSelectsTheFieldsRowAndRegistersOnce) {
  RuntimeObject* data = ObjectDefinition::NewInstance(GetTestDataControlDefinition());
  stringSetter(data, int32_t(offsetof(ControlObject, name)), string("Data").Storage());
  stringSetter(data, int32_t(offsetof(TestDataControlObject, value)), string("BETA").Storage());
  TestWindowAddControl(mWindow, data);
  mControls.push_back(data);
  RuntimeObject* p = New(false, "P", {"alpha", "beta"});
  PopupDataSourceSetter(p, 0, string("data").Storage());
  ShowWith({p});
  EXPECT_EQ(RuntimeComboBoxSelectionGetter(p, 0), 1);
  auto registrations = [&] {
    int n = 0;
    for (BoundControlEntry* e = reinterpret_cast<TestDataControlObject*>(data)->bound; e; e = e->next)
      n += e->control == p && e->kind == kBoundPopupMenu;
    return n;
  };
  EXPECT_EQ(registrations(), 1);
  for (const char* field : {"a", "b", "c"}) PopupDataFieldSetter(p, 0, string(field).Storage());
  EXPECT_EQ(registrations(), 1) << "each DataField change unbinds before it binds";
  PopupDataSourceSetter(p, 0, string("").Storage());
  EXPECT_EQ(registrations(), 0);
}

TEST_F(PopupPane, DrawnIntoAPictureShowsTheSelectedRowsText) {
  RuntimeObject* p = New(false, "P", {"", "WWWW"});
  RuntimeObject* c = New(true, "C", {"", "WWWW"}, 60);
  for (RuntimeObject* o : {p, c}) RuntimeComboBoxBoldSetter(o, 0, 1);
  ShowWith({p, c});
  for (RuntimeObject* o : {p, c}) {
    SCOPED_TRACE(AsControl(o)->name ? stringStorage::CString(AsControl(o)->name) : "");
    auto inkOf = [&](int32_t row) {
      RuntimeComboBoxSelectionSetter(o, 0, row);
      const int width = 150, height = 28;
      RuntimeObject* picture = newPicture(width, height, 32);
      RuntimeObject* g = pictureGraphicsGetter(picture, 0);
      Graphics* context = GraphicsContextOf(g);
      VQ::Rect all;
      VQ::SetRect(&all, 0, 0, int16_t(width), int16_t(height));
      context->SetForeColor(RGBFromColor(0xFFFFFF));
      context->PaintRect(all);
      PaneOf(o)->DrawInto(context, 0, 0);
      GdkPixbuf* pixels = gdk_pixbuf_get_from_drawable(nullptr, GraphicsGdkDrawable(context),
                                                       gdk_colormap_get_system(), 0, 0, 0, 0, width, height);
      int black = 0;
      // Inside the field, away from its shadow.
      for (int y = 5; y < height - 5; ++y)
        for (int x = 5; x < width - 26; ++x) {
          const guchar* px = gdk_pixbuf_get_pixels(pixels) + y * gdk_pixbuf_get_rowstride(pixels) +
                             x * gdk_pixbuf_get_n_channels(pixels);
          black += px[0] < 64 && px[1] < 64 && px[2] < 64;
        }
      g_object_unref(pixels);
      RuntimeUnlockObject(g);
      RuntimeUnlockObject(picture);
      return black;
    };
    EXPECT_EQ(inkOf(0), 0) << "an empty row draws no text";
    EXPECT_GT(inkOf(1), 40) << "the selected row's text";
  }
}

}  // namespace popup_pane_test
