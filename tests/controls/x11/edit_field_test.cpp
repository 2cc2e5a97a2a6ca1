// EditField objects on real windows: the pane made from the stored values
// without events, the entry points with and without a pane, the router's
// guards, the display format across focus changes, masked typing (keys
// refused whole, ValidationError, the reserved tilde), a KeyDown handler that
// keeps a key, the edit menu, AppendText under a limit, StyledText, binding to
// the stand-in data control and to a data notifier, and fields opened from and
// saved to files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "controls/DataBoundControls.h"
#include "controls/fields/EditFieldObject.h"
#include "controls/fields/RuntimeEditRouter.h"
#include "files/posix/FolderItemImpUnix.h"
#include "runtime/binding/BindingInterfaces.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "runtime/styledtext/StyledTextObjects.h"
#include "support/RaiseCapture.h"
#include "windows/Windows.h"
#include "windows/clipboard/ClipboardText.h"
#include "windows/edit/EditControlGTK.h"
#include "windows/menus/Menu.h"
#include "windows/menus/MenuItemClass.h"
#include "controls/x11/control_view_fixture.h"
#include "windows/x11/views/view_fixture.h"

namespace edit_field_test {

using Log = std::vector<std::string>;

Log gFieldLog;
int32_t gKeyDownAnswer = 0;
// The text a TextChange handler assigns (empty: none).
std::string gAssignInTextChange;

std::string Adopted(stringStorage* s) {
  std::string out = stringStorage::CString(s);
  stringStorage::RemoveReference(s);
  return out;
}
std::string FieldText(RuntimeObject* o) { return Adopted(editTextGetter(o, 0)); }
void SetFieldText(RuntimeObject* o, const char* text) { editTextSetter(o, 0, string(text).Storage()); }

extern "C" {
void FieldOnTextChange(RuntimeObject* o) {
  gFieldLog.push_back("TextChange " + FieldText(o));
  if (!gAssignInTextChange.empty()) SetFieldText(o, gAssignInTextChange.c_str());
}
void FieldOnSelChange(RuntimeObject*) { gFieldLog.push_back("SelChange"); }
void FieldOnGotFocus(RuntimeObject*) { gFieldLog.push_back("GotFocus"); }
void FieldOnLostFocus(RuntimeObject*) { gFieldLog.push_back("LostFocus"); }
void FieldOnValidationError(RuntimeObject*, stringStorage* text, int32_t position) {
  gFieldLog.push_back("ValidationError " + std::string(stringStorage::CString(text)) + " " +
                      std::to_string(position));
}
int32_t FieldOnKeyDown(RuntimeObject*, stringStorage* key) {
  gFieldLog.push_back("KeyDown " + std::string(stringStorage::CString(key)));
  return gKeyDownAnswer;
}
}

struct Stored {
  bool styled = false, multiLine = false;
  const char* text = "";
  const char* mask = nullptr;
  const char* format = nullptr;
};

class EditFieldTest : public ControlViewFixture {
 protected:
  void SetUp() override {
    views::ViewFixture::SetUp();
    InstallTestDataControlHooks();
    gFieldLog.clear();
    gKeyDownAnswer = 0;
    gAssignInTextChange.clear();
  }
  void TearDown() override {
    SetFocusPane(nullptr);
    views::ViewFixture::TearDown();
  }
  // An EditField registered with the window, with logging handlers; its pane
  // comes when the window is shown.
  RuntimeObject* NewField(RuntimeObject* w, const char* name, int top, const Stored& stored = Stored()) {
    RuntimeObject* o = ObjectDefinition::NewInstance(GetEditFieldDefinition());
    stringSetter(o, int32_t(offsetof(ControlObject, name)), string(name).Storage());
    AsControl(o)->visible = AsControl(o)->enabled = 1;
    VQ::SetRect(&AsControl(o)->bounds, 10, int16_t(top), 210, int16_t(top + (stored.multiLine ? 80 : 24)));
    EditFieldObject* f = AsEditField(o);
    f->styled = stored.styled;
    f->multiLine = stored.multiLine;
    f->border = 1;
    f->backColor = 0xFFFFFF;
    SetFieldText(o, stored.text);
    if (stored.mask) EditMaskSetter(o, 0, string(stored.mask).Storage());
    if (stored.format) stringSetter(o, int32_t(offsetof(EditFieldObject, format)), string(stored.format).Storage());
    for (auto [event, handler] : std::initializer_list<std::pair<const char*, void*>>{
             {"TextChange", reinterpret_cast<void*>(&FieldOnTextChange)},
             {"SelChange", reinterpret_cast<void*>(&FieldOnSelChange)},
             {"GotFocus", reinterpret_cast<void*>(&FieldOnGotFocus)},
             {"LostFocus", reinterpret_cast<void*>(&FieldOnLostFocus)},
             {"ValidationError", reinterpret_cast<void*>(&FieldOnValidationError)},
             {"KeyDown", reinterpret_cast<void*>(&FieldOnKeyDown)}})
      views::Install(o, event, handler);
    TestWindowAddControl(w, o);
    mControls.push_back(o);
    return o;
  }
  // A shown window holding one field.
  RuntimeObject* ShownField(const Stored& stored = Stored()) {
    RuntimeObject* w = NewWindow(100, 100, 400, 300);
    RuntimeObject* o = NewField(w, "Field", 10, stored);
    mView = Show(w);
    gFieldLog.clear();  // the first field takes the focus as the window opens
    return o;
  }
  static EditControlGTK* PaneOf(RuntimeObject* o) { return dynamic_cast<EditControlGTK*>(AsControl(o)->pane); }
  static void Type(RuntimeObject* o, const char* keys) {
    for (const char* k = keys; *k; ++k) PaneOf(o)->KeyDown(static_cast<unsigned char>(*k), 0, 0);
  }

  RuntimeViewWindow* mView = nullptr;
};

TEST_F(EditFieldTest, ThePaneTakesTheStoredValuesOfItsKindWithoutEvents) {
  struct Kind {
    const char* name;
    bool styled, multiLine;
  } kinds[] = {{"plain line", false, false}, {"plain lines", false, true}, {"styled line", true, false},
               {"styled lines", true, true}};
  RuntimeObject* w = NewWindow(100, 100, 400, 420);
  std::vector<RuntimeObject*> fields;
  int top = 10;
  for (const Kind& k : kinds) {
    Stored stored;
    stored.styled = k.styled, stored.multiLine = k.multiLine, stored.text = "abc";
    RuntimeObject* o = NewField(w, k.name, top, stored);
    top += 100;
    editReadOnlySetter(o, 0, 1);
    editLimitTextSetter(o, 0, 5);
    editPasswordSetter(o, 0, 0);
    EditAlignmentSetter(o, 0, 2);
    fields.push_back(o);
  }
  Show(w);
  panes::Pump();
  // The first field takes the focus as the window opens; the window may lose the
  // X server's focus and take it back meanwhile (a window a test before this one
  // closed), which gives that field a LostFocus and a GotFocus more.
  Log events;
  std::copy_if(gFieldLog.begin(), gFieldLog.end(), std::back_inserter(events),
               [](const std::string& e) { return e != "GotFocus" && e != "LostFocus"; });
  EXPECT_EQ(events, Log{}) << "making the panes fires no TextChange and no SelChange";
  ASSERT_FALSE(gFieldLog.empty());
  EXPECT_EQ(gFieldLog.back(), "GotFocus");
  for (size_t i = 0; i < fields.size(); ++i) {
    SCOPED_TRACE(kinds[i].name);
    EditControlGTK* pane = PaneOf(fields[i]);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(GTK_IS_ENTRY(pane->GetWidget()), !kinds[i].multiLine);
    EXPECT_EQ(pane->IsStyled(), kinds[i].styled && kinds[i].multiLine);
    EXPECT_EQ(pane->GetEditDelegate(), AsEditField(fields[i])->router);
    EXPECT_EQ(FieldText(fields[i]), "abc");
    EXPECT_TRUE(pane->IsReadOnly());
    EXPECT_EQ(pane->Control(), fields[i]);
    EXPECT_EQ(AsEditField(fields[i])->styledText != nullptr, kinds[i].styled);
    // A kind changed after the pane exists changes only the stored value.
    editMultiLineSetter(fields[i], 0, !kinds[i].multiLine);
    EXPECT_EQ(editMultiLineGetter(fields[i], 0), !kinds[i].multiLine);
    EXPECT_EQ(pane->IsMultiline(), kinds[i].multiLine);
  }
}

// An edit pane without a widget that records the colours it is given and
// answers a fixed selection colour.
class ColourPane : public EditControl {
 public:
  explicit ColourPane(SubPane* parent) : EditControl(parent, 0, VQ::Point{0, 0}, VQ::Point{10, 10}) {}
  void SetTextColor(const RGBColor& c) override { text = c; }
  void SetBackColor(const RGBColor& c) override { back = c; }
  void SetSelTextColor(const RGBColor& c) override { selection = c; }
  void GetSelTextColor(RGBColor* out) override { *out = RGBColor{0xFFFF, 0x8080, 0}; }
  RGBColor text, back, selection;
};

TEST_F(EditFieldTest, EntryPointsWithAndWithoutThePane) {
  RuntimeObject* o = ShownField(Stored{false, false, "hello"});
  EditControlGTK* pane = PaneOf(o);
  struct Case {
    const char* name;
    int32_t withPane, withoutPane;
    int32_t (*read)(RuntimeObject*);
  } cases[] = {
      {"SelStart", 2, 0, [](RuntimeObject* f) { return editSelStartGetter(f, 0); }},
      {"SelLength", 3, 0, [](RuntimeObject* f) { return editSelLengthGetter(f, 0); }},
      {"SelText is nil without pane", 1, 0,
       [](RuntimeObject* f) { return int32_t(Adopted(editSelTextGetter(f, 0)) == "llo"); }},
  };
  editSelStartSetter(o, 0, 2);
  editSelLengthSetter(o, 0, 3);
  for (const Case& c : cases) EXPECT_EQ(c.read(o), c.withPane) << c.name;
  // The stored text while the pane shows another: Text asks the pane.
  pane->SetText(string("from pane"));
  EXPECT_EQ(FieldText(o), "from pane");

  // Colours cross as three 16-bit channels, each byte times 257, and back
  // divided by 257.
  ColourPane* colours = new ColourPane(mView);
  AsControl(o)->pane = colours;
  editTextColorSetter(o, 0, 0x00123456);
  editBackColorSetter(o, 0, 0x00FF0001);
  editSelTextColorSetter(o, 0, 0x00ABCDEF);
  EXPECT_EQ(colours->text, (RGBColor{0x1212, 0x3434, 0x5656}));
  EXPECT_EQ(colours->back, (RGBColor{0xFFFF, 0, 0x0101}));
  EXPECT_EQ(colours->selection, (RGBColor{0xABAB, 0xCDCD, 0xEFEF}));
  EXPECT_EQ(editSelTextColorGetter(o, 0), 0x00FF8000);
  AsControl(o)->pane = pane;

  // Without a pane: 0, nil, and the stored text.
  AsControl(o)->pane = nullptr;
  for (const Case& c : cases) EXPECT_EQ(c.read(o), c.withoutPane) << c.name;
  EXPECT_EQ(FieldText(o), "hello");
  AsControl(o)->pane = pane;
}

TEST_F(EditFieldTest, ATextChangeHandlerThatAssignsTextFiresOnce) {
  RuntimeObject* o = ShownField();
  gAssignInTextChange = "from handler";
  SetFieldText(o, "assigned");
  EXPECT_EQ(gFieldLog, Log{"TextChange assigned"});
  EXPECT_EQ(FieldText(o), "from handler");
  gAssignInTextChange.clear();
  gFieldLog.clear();
  editSelStartSetter(o, 0, 0);
  editSelTextSetter(o, 0, string(">").Storage());
  EXPECT_EQ(gFieldLog, Log{"TextChange >from handler"});
}

TEST_F(EditFieldTest, AppendTextUnderALimitDropsTheFirstCharactersAndMovesTheSelection) {
  RuntimeObject* o = ShownField(Stored{false, false, "abcdefgh"});
  editLimitTextSetter(o, 0, 10);
  editSelStartSetter(o, 0, 5);
  editSelLengthSetter(o, 0, 2);
  editAppendText(o, string("12345").Storage());
  EXPECT_EQ(FieldText(o), "defgh12345");
  EXPECT_EQ(editSelStartGetter(o, 0), 2);
  EXPECT_EQ(editSelLengthGetter(o, 0), 2);

  // With the caret at the end the caret follows the appended text.
  editLimitTextSetter(o, 0, 0);
  editSelStartSetter(o, 0, 10);
  editAppendText(o, string("xy").Storage());
  EXPECT_EQ(FieldText(o), "defgh12345xy");
  EXPECT_EQ(editSelStartGetter(o, 0), 12);
  EXPECT_EQ(editSelLengthGetter(o, 0), 0);
}

TEST_F(EditFieldTest, TheFormatShowsOutsideTheFocusAndTheTypedTextInside) {
  RuntimeObject* w = NewWindow(100, 100, 400, 300);
  Stored stored;
  stored.format = "#,##0.00";
  RuntimeObject* o = NewField(w, "Amount", 10, stored);
  RuntimeObject* other = NewField(w, "Other", 50);
  Show(w);
  EditControlGTK* pane = PaneOf(o);
  SetFocusPane(pane);
  SetFieldText(o, "1234.5");
  editSelStartSetter(o, 0, 1);
  editSelLengthSetter(o, 0, 2);
  SetFocusPane(PaneOf(other));
  EXPECT_EQ(FieldText(o), "1,234.50");
  EXPECT_EQ(Adopted(stringGetter(o, int32_t(offsetof(EditFieldObject, formattedText)))), "1,234.50");
  EXPECT_EQ(stringStorage::CString(AsEditField(o)->text), std::string("1234.5"));

  gFieldLog.clear();
  SetFocusPane(pane);
  EXPECT_EQ(FieldText(o), "1234.5");
  EXPECT_EQ(editSelStartGetter(o, 0), 1);
  EXPECT_EQ(editSelLengthGetter(o, 0), 2);
  EXPECT_EQ(gFieldLog, (Log{"LostFocus", "GotFocus"})) << "the format's own changes fire no TextChange";

  // A text that is no number shows the format applied to 0.
  SetFieldText(o, "abc");
  SetFocusPane(PaneOf(other));
  EXPECT_EQ(FieldText(o), "0.00");
}

// The log without the pane's own selection reports, which follow its timing.
Log WithoutSelChange() {
  Log out;
  for (const std::string& line : gFieldLog)
    if (line != "SelChange") out.push_back(line);
  return out;
}

TEST_F(EditFieldTest, MaskedTypingRefusesAKeyWholeAndReportsIt) {
  struct Case {
    const char* description;
    const char* mask;
    const char* text;
    int32_t caret;
    const char* keys;
    const char* result;
    int32_t resultCaret;
    const char* report;
  } cases[] = {
      {"a first key before the literal", "(###)", "", 0, "5", "", 0, "ValidationError 5 1"},
      {"a third digit into two places", "##", "12", 2, "3", "12", 2, "ValidationError 123 3"},
      {"a wrong key in the middle", "##-##", "12-34", 1, "x", "12-34", 1, "ValidationError 1x2-34 2"},
      {"a non-ASCII letter into digits", "###", "1", 1, "\xe9", "1", 1, "ValidationError 1\xc3\xa9 2"},
      {"a deletion that leaves a misfit", "##-##", "12-34", 2, "\b", "12-34", 2, "ValidationError 1-34 2"},
      {"the case switch alone", ">", "", 0, "abcdef", "ABCDEF", 6, ""},
      {"a letter after the case switch", ">?", "", 0, "bc", "BC", 2, ""},
      // Keys that remove nothing leave text the program set, fitting or not.
      {"backspace at the start", "###", "12a", 0, "\b", "12a", 0, ""},
      {"delete at the end", "###", "12a", 3, "\x7f", "12a", 3, ""},
  };
  // Each field is made with its mask and text, as a window opens with them.
  RuntimeObject* w = NewWindow(100, 100, 400, 400);
  RuntimeObject* phone = NewField(w, "Phone", 10, Stored{false, false, "", "###-####"});
  std::vector<RuntimeObject*> fields;
  int top = 40;
  for (const Case& c : cases) {
    fields.push_back(NewField(w, c.description, top, Stored{false, false, c.text, c.mask}));
    top += 30;
  }
  Show(w);
  gFieldLog.clear();
  Type(phone, "555");
  EXPECT_EQ(FieldText(phone), "555-");
  EXPECT_EQ(editSelStartGetter(phone, 0), 4);
  Type(phone, "1");
  EXPECT_EQ(FieldText(phone), "555-1");
  EXPECT_EQ(WithoutSelChange(), (Log{"KeyDown 5", "TextChange 5", "KeyDown 5", "TextChange 55", "KeyDown 5",
                                     "TextChange 555-", "KeyDown 1", "TextChange 555-1"}));

  for (size_t i = 0; i < fields.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.description);
    RuntimeObject* o = fields[i];
    editSelStartSetter(o, 0, c.caret);
    gFieldLog.clear();
    for (const char* k = c.keys; *k; ++k) {
      uint32_t code = static_cast<unsigned char>(*k);
      if (code < 128) PaneOf(o)->KeyDown(int(code), 0, 0);
      else PaneOf(o)->KeyDownCodePoint(code, 0, 0);
    }
    EXPECT_EQ(FieldText(o), c.result);
    EXPECT_EQ(editSelStartGetter(o, 0), c.resultCaret);
    bool reported = false;
    for (const std::string& line : gFieldLog) reported |= line == c.report;
    EXPECT_EQ(reported, c.report[0] != '\0') << ::testing::PrintToString(gFieldLog);
  }

  // A new mask re-matches the text at once: the literal run after what fits.
  for (auto [text, result] : {std::pair<const char*, const char*>{"555", "555-"}, {"55a", "55"}}) {
    EditMaskSetter(phone, 0, nullptr);
    SetFieldText(phone, text);
    EditMaskSetter(phone, 0, string("###-####").Storage());
    EXPECT_EQ(FieldText(phone), result);
  }
}

TEST_F(EditFieldTest, AKeyDownHandlerAnsweringTrueKeepsTheKeyFromTextAndMask) {
  RuntimeObject* o = ShownField(Stored{false, false, "1", "###"});
  editSelStartSetter(o, 0, 1);
  gKeyDownAnswer = 1;
  Type(o, "x2");
  EXPECT_EQ(FieldText(o), "1");
  EXPECT_EQ(gFieldLog, (Log{"KeyDown x", "KeyDown 2"})) << "no mask, no ValidationError";
  gKeyDownAnswer = 0;
  Type(o, "2");
  EXPECT_EQ(FieldText(o), "12");
}

// Control, Option (Alt) and Command keys are shortcuts: the pane leaves them
// to GTK (answers false) and the mask never takes them as text.
TEST_F(EditFieldTest, KeysWithControlOrAltNeverReachTheMask) {
  RuntimeObject* o = ShownField(Stored{false, false, "", ">&&&&&&&&"});
  SetFieldText(o, "AB");
  editSelStartSetter(o, 0, 2);
  gFieldLog.clear();
  for (int modifiers : {0x1000, 0x800, 0x100, 0x1000 | 0x200})
    for (char key : {'a', 'c', 'v'}) EXPECT_FALSE(PaneOf(o)->KeyDown(key, 0, modifiers)) << modifiers << key;
  EXPECT_EQ(FieldText(o), "AB");
  EXPECT_EQ(WithoutSelChange().size(), 12u) << "only the KeyDown events: " << ::testing::PrintToString(gFieldLog);
  Type(o, "c");
  EXPECT_EQ(FieldText(o), "ABC") << "the same key without a modifier is masked text";
}

// A zero-length Mask (not nil, as compiled code may hold one) is no mask:
// keys go to the pane unfiltered and setting it re-matches nothing.
TEST_F(EditFieldTest, AnEmptyMaskIsNoMask) {
  RuntimeObject* o = ShownField(Stored{false, false, "abc"});
  stringStorage* empty = stringStorage::FromBytes("x", 1, kEncodingUTF8);
  empty->length = 0;
  empty->buffer[0] = empty->buffer[1] = 0;
  EditMaskSetter(o, 0, empty);
  stringStorage::RemoveReference(empty);
  EXPECT_EQ(FieldText(o), "abc");
  gFieldLog.clear();
  EXPECT_FALSE(PaneOf(o)->KeyDown('x', 0, 0)) << "the pane applies the key itself";
  EXPECT_EQ(gFieldLog, (Log{"KeyDown x"}));
  EXPECT_EQ(FieldText(o), "abc");
}

TEST_F(EditFieldTest, ATildeInTheMaskRaisesAndTheNextKeysStillArrive) {
  RuntimeObject* o = ShownField(Stored{false, false, "", "#~#"});
  RaiseCapture capture;
  Type(o, "1");
  EXPECT_EQ(FieldText(o), "1");
  Type(o, "2");
  ASSERT_EQ(capture.count(), 1u);
  EXPECT_EQ(capture.raised()[0].className, "UnsupportedFormatException");
  EXPECT_EQ(capture.raised()[0].message, "Invalid Mask.  The tilde character (~) is reserved for future use.");
  EXPECT_EQ(capture.raised()[0].errorNumber, 0);
  EXPECT_EQ(FieldText(o), "1");
  EditMaskSetter(o, 0, string("##").Storage());
  Type(o, "3");
  EXPECT_EQ(FieldText(o), "13");
}

// The process's own clipboard offers "pasted", or nothing.
void OfferClipboard(bool offered) {
  if (offered) {
    string text("pasted");
    SetClipboardText(text, false);
  } else {
    gtk_clipboard_clear(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  }
  panes::Pump();
}

// A paste is filtered by the mask as typed text is, on the menu's road and on
// the widget's own (its keys and its contextual menu): what does not fit is
// refused and reported; a field without a mask takes the text as it is.
TEST_F(EditFieldTest, PastesGoThroughTheMask) {
  const struct {
    const char* mask;  // nil: none
    const char* text, *clipboard, *result, *report;
  } cases[] = {
      {"###", "", "abc", "", "ValidationError abc 1"},
      {"###", "", "12", "12", nullptr},
      {"###", "1", "234", "1", "ValidationError 1234 4"},  // refused whole, as a key is
      {"###-####", "", "555-1234", "555-1234", nullptr},
      {">&&&", "", "xyz", "XYZ", nullptr},
      {nullptr, "", "abc", "abc", nullptr},
  };
  struct Road {
    const char* name;
    void (*paste)(RuntimeObject* field);
  } roads[] = {
      {"the menu's", [](RuntimeObject* f) { editPasteFromClipboard(f); }},
      {"the widget's", [](RuntimeObject* f) { g_signal_emit_by_name(PaneOf(f)->InputWidget(), "paste-clipboard"); }},
  };
  RuntimeObject* w = NewWindow(100, 100, 400, 400);
  std::vector<RuntimeObject*> fields;
  int top = 10;
  for (const auto& c : cases) {
    const std::string name = "Field" + std::to_string(fields.size());
    fields.push_back(NewField(w, name.c_str(), top, Stored{false, false, "", c.mask}));
    top += 30;
  }
  Show(w);
  for (const Road& road : roads)
    for (size_t i = 0; i < fields.size(); ++i) {
      const auto& c = cases[i];
      SCOPED_TRACE(std::string(road.name) + " " + (c.mask ? c.mask : "no mask") + " " + c.clipboard);
      RuntimeObject* o = fields[i];
      SetFieldText(o, c.text);
      editSelStartSetter(o, 0, int32_t(strlen(c.text)));
      string clip(c.clipboard);
      SetClipboardText(clip, false);
      gFieldLog.clear();
      road.paste(o);
      EXPECT_EQ(FieldText(o), c.result);
      bool reported = false;
      for (const std::string& line : gFieldLog) reported |= line.compare(0, 15, "ValidationError") == 0;
      EXPECT_EQ(reported, c.report != nullptr) << ::testing::PrintToString(gFieldLog);
      if (c.report) EXPECT_NE(std::find(gFieldLog.begin(), gFieldLog.end(), c.report), gFieldLog.end());
    }
}

// Styled text copied in a styled field and pasted back into it keeps its
// styles, as the toolkit's own paste keeps them.
TEST_F(EditFieldTest, StyledTextPastedInItsFieldKeepsItsStyles) {
  RuntimeObject* w = NewWindow(100, 100, 400, 400);
  RuntimeObject* o = NewField(w, "Styled", 10, Stored{true, true, "abcd"});
  Show(w);
  RuntimeObject* styled = StyledTextObjectGetter(o, 0);
  StyledTextSetBold(styled, 0, 2, 1);
  editSelStartSetter(o, 0, 0);
  editSelLengthSetter(o, 0, 3);
  editCopyToClipboard(o);
  editSelStartSetter(o, 0, 4);
  editPasteFromClipboard(o);
  panes::Pump();
  EXPECT_EQ(FieldText(o), "abcdabc");
  std::string bold;
  for (int32_t i = 0; i < 7; ++i) bold += std::to_string(StyledTextGetBold(styled, i, 1));
  EXPECT_EQ(bold, "1100110");
  RuntimeUnlockObject(styled);
}

TEST_F(EditFieldTest, TheEditMenuFollowsPasswordReadOnlySelectionAndClipboard) {
  RuntimeObject* bar = ObjectDefinition::NewInstance(GetMenuBarDefinition());
  RuntimeObject* edit = ObjectDefinition::NewInstance(GetMenuItemDefinition());
  MenuOf(bar)->AppendChild(edit);
  const char* names[] = {"EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAll"};
  std::vector<RuntimeObject*> items;
  for (const char* name : names) {
    RuntimeObject* item = ObjectDefinition::NewInstance(GetMenuItemDefinition());
    MenuOf(item)->SetName(string(name));
    MenuOf(item)->SetText(string(name));
    MenuOf(edit)->AppendChild(item);
    items.push_back(item);
  }
  RuntimeObject* w = NewWindow(100, 100, 400, 300);
  RuntimeLockObject(bar);
  AsWindowObject(w)->menuBar = bar;
  RuntimeObject* o = NewField(w, "Field", 10, Stored{false, false, "secret"});
  Show(w);
  EditControlGTK* pane = PaneOf(o);
  RuntimeEditRouter* router = AsEditField(o)->router;

  struct Case {
    bool password, readOnly, selection, clipboard;
    const char* enabled;  // in the order of names
  } cases[] = {
      {false, false, true, true, "EditCut,EditCopy,EditPaste,EditClear,EditSelectAll"},
      {false, false, false, false, "EditSelectAll"},
      {true, false, true, true, "EditPaste,EditClear,EditSelectAll"},
      {false, true, true, true, "EditCopy,EditSelectAll"},
      {true, true, true, false, "EditSelectAll"},
  };
  for (const Case& c : cases) {
    std::string label = std::string(c.password ? "password " : "") + (c.readOnly ? "read-only " : "") +
                        (c.selection ? "selection " : "") + (c.clipboard ? "clipboard" : "");
    SCOPED_TRACE(label);
    editPasswordSetter(o, 0, c.password);
    editReadOnlySetter(o, 0, c.readOnly);
    SetFieldText(o, "secret");
    pane->SetSelection(0, c.selection ? 3 : 0);
    OfferClipboard(c.clipboard);
    for (RuntimeObject* item : items) MenuOf(item)->Disable();
    router->EnableEditMenuItems(pane);
    std::string enabled;
    for (size_t i = 0; i < items.size(); ++i)
      if (MenuOf(items[i])->IsEnabled()) enabled += (enabled.empty() ? "" : ",") + std::string(names[i]);
    EXPECT_EQ(enabled, c.enabled);

    // The commands, by lower-case names, do what is enabled and answer false otherwise.
    for (size_t i = 0; i < items.size(); ++i) {
      std::string lower = names[i];
      for (char& ch : lower) ch = char(tolower(ch));
      MenuOf(items[i])->SetName(string(lower.c_str()));
      SetFieldText(o, "secret");
      pane->SetSelection(0, c.selection ? 3 : 0);
      OfferClipboard(c.clipboard);
      bool handled = router->MenuCommand(pane, items[i]);
      MenuOf(items[i])->SetName(string(names[i]));
      EXPECT_EQ(handled, enabled.find(names[i]) != std::string::npos) << names[i];
      if (std::string(names[i]) == "EditClear" && handled) EXPECT_EQ(FieldText(o), "ret");
      if (std::string(names[i]) == "EditPaste" && handled)
        EXPECT_TRUE(panes::PumpUntil([&] { return FieldText(o) == "pastedret"; })) << FieldText(o);
      if (std::string(names[i]) == "EditSelectAll") EXPECT_EQ(editSelLengthGetter(o, 0), 6);
    }
  }
  for (RuntimeObject* item : items) RuntimeUnlockObject(item);
  RuntimeUnlockObject(edit);
  RuntimeUnlockObject(bar);
}

TEST_F(EditFieldTest, StyledTextEditsTheOpenFieldAndIsCopiedOnAssignment) {
  RuntimeObject* w = NewWindow(100, 100, 400, 300);
  Stored stored;
  stored.styled = stored.multiLine = true;
  stored.text = "first";
  RuntimeObject* o = NewField(w, "Styled", 10, stored);
  Show(w);
  RuntimeObject* styled = StyledTextObjectGetter(o, 0);
  ASSERT_NE(styled, nullptr);
  StyledTextSetter(styled, string("through styled").Storage());
  EXPECT_EQ(FieldText(o), "through styled");

  // A styled text of its own, with two runs and a centred second paragraph.
  RuntimeObject* source = ObjectDefinition::NewInstance(GetStyledTextDefinition());
  StyledTextSetter(source, string("one\ntwo").Storage());
  StyledTextSetBold(source, 0, 3, 1);
  StyledTextSetAlignment(source, 1, 2);
  StyledTextObjectSetter(o, 0, source);
  EXPECT_EQ(FieldText(o), "one\ntwo");
  RuntimeObject* copy = StyledTextObjectGetter(o, 0);
  EXPECT_NE(copy, source);
  EXPECT_EQ(StyledTextGetBold(copy, 0, 3), 1);
  EXPECT_EQ(StyledTextGetBold(copy, 4, 3), 0);
  RuntimeObject* second = StyledTextParagraphGetter(copy, 1);
  EXPECT_EQ(reinterpret_cast<ParagraphObject*>(second)->alignment, 2);
  RuntimeUnlockObject(second);
  // The field's first StyledText no longer reaches the pane.
  EXPECT_EQ(Adopted(StyledTextGetter(styled)), "");

  StyledTextObjectSetter(o, 0, nullptr);
  EXPECT_EQ(FieldText(o), "");

  // Closed: the field's StyledText answers as empty.
  TryCloseWindow(w, false);
  panes::Pump();
  RuntimeObject* after = StyledTextObjectGetter(o, 0);
  EXPECT_EQ(Adopted(StyledTextGetter(after)), "");
  for (RuntimeObject* r : {styled, source, copy, after}) RuntimeUnlockObject(r);
}

// Assigning the Text of a field's StyledText replaces the text in one step,
// whatever the number of runs: counted as the deletions handed to the text
// buffer, the same at 100 runs and at 1,000 (run by run it was one each, and
// each had the whole text walked again to find its run).
TEST_F(EditFieldTest, AssigningStyledTextTakesOneStepWhateverTheRuns) {
  RuntimeObject* o = ShownField(Stored{true, true});
  RuntimeObject* styled = StyledTextObjectGetter(o, 0);
  int deletions = 0;
  g_signal_connect_swapped(PaneOf(o)->TextBuffer(), "delete-range", G_CALLBACK(+[](int* n) { ++*n; }), &deletions);
  std::vector<int> counts;
  for (int runs : {100, 1000}) {
    SetFieldText(o, "");
    for (int i = 0; i < runs; ++i) {
      RuntimeObject* run = NewStyleRun();
      StyleRunVQConstructor(run, string("ab").Storage());
      AsStyleRun(run)->bold = i % 2;
      AppendStyledTextRun(styled, run);
      RuntimeUnlockObject(run);
    }
    ASSERT_EQ(StyledTextRunCountGetter(styled), runs);
    deletions = 0;
    StyledTextSetter(styled, string("plain").Storage());
    counts.push_back(deletions);
    EXPECT_EQ(FieldText(o), "plain");
    EXPECT_EQ(StyledTextRunCountGetter(styled), 1);
    EXPECT_EQ(StyledTextGetBold(styled, 0, 5), 0);
  }
  EXPECT_EQ(counts, (std::vector<int>{1, 1}));
  RuntimeUnlockObject(styled);
}

// A StyleRun taken from a field is the caller's copy: changing it changes
// neither the text nor the positions of the runs after it.
TEST_F(EditFieldTest, AStyleRunTakenFromAFieldIsACopy) {
  Stored stored;
  stored.styled = stored.multiLine = true;
  stored.text = "abcdef";
  RuntimeObject* o = ShownField(stored);
  RuntimeObject* styled = StyledTextObjectGetter(o, 0);
  StyledTextSetBold(styled, 0, 3, 1);
  ASSERT_EQ(StyledTextRunCountGetter(styled), 2);
  RuntimeObject* run = StyledTextRunGetter(styled, 0);
  ASSERT_NE(run, nullptr);
  stringSetter(run, int32_t(offsetof(StyleRunObject, text)), string("X").Storage());
  AsStyleRun(run)->bold = 0;
  RuntimeObject* again = StyledTextRunGetter(styled, 0);
  EXPECT_NE(again, run);
  EXPECT_EQ(stringStorage::CString(AsStyleRun(again)->text), std::string("abc"));
  EXPECT_EQ(AsStyleRun(again)->bold, 1);
  RemoveStyledTextRun(styled, 1);
  EXPECT_EQ(FieldText(o), "abc");
  for (RuntimeObject* r : {run, again, styled}) RuntimeUnlockObject(r);
}

// A negative start or length names no character: a field's StyledText
// answers and changes as an application's own StyledText (the run store) does.
TEST_F(EditFieldTest, NegativeRangesOnAFieldDoWhatTheRunStoreDoes) {
  Stored stored;
  stored.styled = stored.multiLine = true;
  stored.text = "abcdef";
  RuntimeObject* o = ShownField(stored);
  RuntimeObject* field = StyledTextObjectGetter(o, 0);
  RuntimeObject* own = ObjectDefinition::NewInstance(GetStyledTextDefinition());
  StyledTextSetter(own, string("abcdef").Storage());
  // What a range does to a styled text, as a line: the bold of every character
  // and the run count after setting it, and what the range itself reads.
  auto effect = [](RuntimeObject* t, int32_t start, int32_t length) {
    StyledTextSetBold(t, start, length, 1);
    StyledTextSetItalic(t, start, length, 1);
    std::string out = std::to_string(StyledTextGetBold(t, start, length)) + " " +
                      std::to_string(StyledTextGetSize(t, start, length)) + " |";
    for (int32_t i = 0; i < 6; ++i) out += std::to_string(StyledTextGetBold(t, i, 1));
    return out + " runs " + std::to_string(StyledTextRunCountGetter(t));
  };
  const std::pair<int32_t, int32_t> ranges[] = {{5, -3}, {-1, 3}, {-3, -2}, {2, -1}};
  for (auto [start, length] : ranges) {
    SCOPED_TRACE(std::to_string(start) + "," + std::to_string(length));
    std::string expected = effect(own, start, length);
    EXPECT_EQ(expected, "0 0 |000000 runs 1");
    EXPECT_EQ(effect(field, start, length), expected);
  }
  RuntimeUnlockObject(field);
  RuntimeUnlockObject(own);
}

TEST_F(EditFieldTest, ADataSourceRegistersTheFieldOnceAndLoadsTheValue) {
  RuntimeObject* w = NewWindow(100, 100, 400, 300);
  RuntimeObject* data = ObjectDefinition::NewInstance(GetTestDataControlDefinition());
  stringSetter(data, int32_t(offsetof(ControlObject, name)), string("Data").Storage());
  stringSetter(data, int32_t(offsetof(TestDataControlObject, value)), string("loaded").Storage());
  TestWindowAddControl(w, data);
  mControls.push_back(data);
  RuntimeObject* o = NewField(w, "Field", 10);
  Show(w);
  auto registrations = [&] {
    int n = 0;
    for (BoundControlEntry* e = reinterpret_cast<TestDataControlObject*>(data)->bound; e; e = e->next)
      n += e->control == o && e->kind == 0;
    return n;
  };
  EditDataSourceSetter(o, 0, string("data").Storage());
  EXPECT_EQ(registrations(), 1);
  EXPECT_EQ(FieldText(o), "loaded");
  for (const char* field : {"a", "b", "c"}) EditDataFieldSetter(o, 0, string(field).Storage());
  EXPECT_EQ(registrations(), 1) << "each DataField change unbinds before it binds";
  EditDataSourceSetter(o, 0, string("").Storage());
  EXPECT_EQ(registrations(), 0);
  EditDataSourceSetter(o, 0, string("Nothing").Storage());
  EXPECT_EQ(registrations(), 0);
}

// A data notifier made as compiled code makes its classes: getString,
// setString and the receiver list of dataNotifier, logging what it is asked.
Log gNotifierLog;
std::string gNotifierValue = "from notifier";
extern "C" {
stringStorage* NotifierGetString(RuntimeObject*) { return string(gNotifierValue.c_str()).ExtractStringStorage(); }
void NotifierSetString(RuntimeObject*, stringStorage* text) {
  gNotifierLog.push_back("setString " + std::string(stringStorage::CString(text)));
}
void NotifierAdd(RuntimeObject*, RuntimeObject*) { gNotifierLog.push_back("add"); }
void NotifierRemove(RuntimeObject*, RuntimeObject*) { gNotifierLog.push_back("remove"); }
}

RuntimeClass* NotifierClass() {
  static RuntimeClass* cls = nullptr;
  if (cls) return cls;
  cls = RuntimeNewClass(nullptr, 0, 3, 0, 0, 0);
  cls->instanceSize = int32_t(sizeof(RuntimeObject));
  struct Interface {
    ObjectDefinition* (*definition)();
    std::vector<std::pair<const char*, void*>> methods;
  } interfaces[] = {
      {GetStringProviderDefinition, {{"StringProvider.getString%%", reinterpret_cast<void*>(&NotifierGetString)}}},
      {GetStringInterfaceDefinition, {{"StringInterface.setString%%", reinterpret_cast<void*>(&NotifierSetString)}}},
      {GetDataNotifierDefinition,
       {{"dataNotifier.addDataNotificationReceiver%%", reinterpret_cast<void*>(&NotifierAdd)},
        {"dataNotifier.removeDataNotificationReceiver%%", reinterpret_cast<void*>(&NotifierRemove)}}},
  };
  for (int i = 0; i < 3; ++i) {
    MethodEntry* methods = RuntimeNewVtable(int32_t(interfaces[i].methods.size()));
    for (size_t m = 0; m < interfaces[i].methods.size(); ++m) {
      methods[m].code = interfaces[i].methods[m].second;
      methods[m].signature = string(interfaces[i].methods[m].first).ExtractStringStorage();
    }
    cls->Interfaces()[i].interfaceClass = ObjectDefinition::GetRuntimeClass(interfaces[i].definition());
    cls->Interfaces()[i].methodCount = int32_t(interfaces[i].methods.size());
    cls->Interfaces()[i].methods = methods;
  }
  cls->interfaceCount = 3;
  return cls;
}

TEST_F(EditFieldTest, ANotifierIsHeldLoadedPushedAndLetGo) {
  const int32_t live = GetLiveObjectCount();
  RuntimeObject* w = NewWindow(100, 100, 400, 300);
  RuntimeObject* o = NewField(w, "Field", 10);
  RuntimeObject* other = NewField(w, "Other", 50);
  Show(w);
  gNotifierLog.clear();
  RuntimeObject* first = RuntimeNewObject(NotifierClass());
  RuntimeObject* second = RuntimeNewObject(NotifierClass());
  EditFieldSetDataNotifier(o, first);
  EXPECT_EQ(FieldText(o), "from notifier");
  // The application lets go of the first notifier; the field still holds it.
  RuntimeUnlockObject(first);
  SetFocusPane(PaneOf(o));
  SetFocusPane(PaneOf(other));
  EditFieldSetDataNotifier(o, second);
  RuntimeUnlockObject(second);
  EXPECT_EQ(gNotifierLog, (Log{"add", "setString from notifier", "remove", "add"}));

  // The window closes and the field goes: the notifier goes with it, and a
  // focus change afterwards reaches nothing freed.
  TryCloseWindow(w, false);
  Release();
  SetFocusPane(nullptr);
  panes::Pump();
  EXPECT_EQ(GetLiveObjectCount(), live);
}

// A file of the test's own, removed when it goes.
struct TemporaryPath {
  TemporaryPath() {
    char name[] = "/tmp/edit_field_test_XXXXXX";
    int fd = mkstemp(name);
    close(fd);
    path = name;
  }
  ~TemporaryPath() { unlink(path.c_str()); }
  std::string path;
};

TEST_F(EditFieldTest, FieldsOpenFromAndSaveToFilesAndSayWhenTheyCannot) {
  RuntimeObject* w = NewWindow(100, 100, 400, 300);
  Stored stored;
  stored.multiLine = true;
  stored.text = "saved text\nsecond line \xe2\x82\xac";
  RuntimeObject* source = NewField(w, "Source", 10, stored);
  RuntimeObject* target = NewField(w, "Target", 100, Stored{false, true, "before"});
  Show(w);
  TemporaryPath file;
  FolderItemImpUnix item{string(file.path.c_str())};
  EXPECT_TRUE(item.SaveStyledEditField(source));
  EXPECT_TRUE(item.OpenStyledEditField(target));
  EXPECT_EQ(FieldText(target), stored.text);

  // What cannot be done answers false and leaves the text as it was.
  SetFieldText(target, "unchanged");
  FolderItemImpUnix missing{string("/nonexistent/edit_field_test/file")};
  FolderItemImpUnix directory{string("/tmp")};
  FolderItemImpUnix full{string("/dev/full")};
  struct Case {
    const char* description;
    bool (*call)(FolderItemImpUnix*, RuntimeObject*);
    FolderItemImpUnix* item;
    RuntimeObject* field;
  } cases[] = {
      {"open a missing file", [](FolderItemImpUnix* i, RuntimeObject* f) { return i->OpenStyledEditField(f); },
       &missing, target},
      {"open a folder", [](FolderItemImpUnix* i, RuntimeObject* f) { return i->OpenStyledEditField(f); }, &directory,
       target},
      {"open into nil", [](FolderItemImpUnix* i, RuntimeObject* f) { return i->OpenStyledEditField(f); }, &item,
       nullptr},
      {"save where no file can be made", [](FolderItemImpUnix* i, RuntimeObject* f) { return i->SaveStyledEditField(f); },
       &missing, source},
      {"save to a full disk", [](FolderItemImpUnix* i, RuntimeObject* f) { return i->SaveStyledEditField(f); }, &full,
       source},
      {"save nil", [](FolderItemImpUnix* i, RuntimeObject* f) { return i->SaveStyledEditField(f); }, &item, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.call(c.item, c.field)) << c.description;
    EXPECT_EQ(FieldText(target), "unchanged") << c.description;
  }
  std::ifstream saved(file.path);
  std::string content((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, stored.text) << "the failed saves elsewhere left the file alone";

  // A field whose window closed has no pane: nothing is read or written.
  TryCloseWindow(w, false);
  panes::Pump();
  EXPECT_FALSE(item.OpenStyledEditField(target));
  EXPECT_FALSE(item.SaveStyledEditField(source));
  EXPECT_EQ(FieldText(target), "unchanged");
}

// A selection "to the end" (the largest length) from any start selects up to
// the end of the text, in one-line and several-line fields alike.
TEST_F(EditFieldTest, TheLargestSelLengthSelectsToTheEnd) {
  RuntimeObject* w = NewWindow(100, 100, 400, 300);
  RuntimeObject* fields[] = {NewField(w, "Line", 10, Stored{false, false, "abcdef"}),
                             NewField(w, "Lines", 50, Stored{false, true, "abcdef"})};
  Show(w);
  for (RuntimeObject* o : fields)
    for (int32_t start : {0, 2, 6}) {
      SCOPED_TRACE(start);
      editSelStartSetter(o, 0, start);
      editSelLengthSetter(o, 0, 0x7FFFFFFF);
      EXPECT_EQ(editSelStartGetter(o, 0), start);
      EXPECT_EQ(editSelLengthGetter(o, 0), 6 - start);
      EXPECT_EQ(Adopted(editSelTextGetter(o, 0)), std::string("abcdef").substr(size_t(start)));
    }
}

// Text that GTK would refuse whole (bytes that are not UTF-8, a zero byte)
// reaches the field on every road, each ill-formed sequence and each zero
// byte shown as U+FFFD, in one-line, several-line and styled fields alike.
TEST_F(EditFieldTest, IllFormedTextNeverEmptiesAField) {
  const std::string kFFFD = "\xEF\xBF\xBD";
  std::string kLines;  // 72,000 bytes in lines of 80
  for (int i = 0; i < 900; ++i) kLines += std::string(79, 'x') + "\n";
  struct Input {
    const char* name;
    std::string bytes;
    uint32_t encoding;
    std::string shown;
  } inputs[] = {
      {"Latin-1 labelled UTF-8", "caf\xE9 cr\xE8me", kEncodingUTF8, "caf" + kFFFD + " cr" + kFFFD + "me"},
      {"CP1252 of unknown encoding", "\x93quoted\x94", kEncodingUnknown, kFFFD + "quoted" + kFFFD},
      {"a zero byte", std::string("ab\0cd", 5), kEncodingUTF8, "ab" + kFFFD + "cd"},
      {"a sequence cut short", "ok\xE2\x82", kEncodingUTF8, "ok" + kFFFD},
      {"a surrogate", "a\xED\xA0\x80z", kEncodingUTF8, "a" + kFFFD + kFFFD + kFFFD + "z"},
      // A bad UTF-16 unit is one character: those after it keep their places.
      {"a lone UTF-16 surrogate", std::string("a\0\x00\xD8" "b\0\x00\xDC" "c\0", 10), kEncodingUTF16,
       "a" + kFFFD + "b" + kFFFD + "c"},
      {"a UTF-16 pair reversed", std::string("\x00\xDE\x3D\xD8" "d\0", 6), kEncodingUTF16, kFFFD + kFFFD + "d"},
      {"a UTF-16 zero and an odd byte", std::string("e\0\0\0" "f\0g", 7), kEncodingUTF16, "e" + kFFFD + "f" + kFFFD},
      {"a UTF-32 unit past U+10FFFF", std::string("a\0\0\0\0\0\x11\0" "b\0\0\0", 12), kEncodingUTF32,
       "a" + kFFFD + "b"},
      {"a UTF-32 surrogate and a unit cut short", std::string("\0\xD8\0\0" "c\0\0\0" "d\0", 10), kEncodingUTF32,
       kFFFD + "c" + kFFFD},
      {"well-formed", "h\xC3\xA9llo \xE2\x82\xAC", kEncodingUTF8, "h\xC3\xA9llo \xE2\x82\xAC"},
      {"past 64 KiB", kLines + "\xFF", kEncodingUTF8, kLines + kFFFD},
  };
  struct Road {
    const char* name;
    bool styledOnly;
    void (*put)(RuntimeObject* field, stringStorage* text);
  } roads[] = {
      {"Text", false, [](RuntimeObject* f, stringStorage* t) { editTextSetter(f, 0, t); }},
      {"SelText", false, [](RuntimeObject* f, stringStorage* t) { editSelTextSetter(f, 0, t); }},
      {"AppendText", false, [](RuntimeObject* f, stringStorage* t) { editAppendText(f, t); }},
      {"StyledText.Text", true,
       [](RuntimeObject* f, stringStorage* t) {
         RuntimeObject* styled = StyledTextObjectGetter(f, 0);
         StyledTextSetter(styled, t);
         RuntimeUnlockObject(styled);
       }},
      {"AppendStyleRun", true,
       [](RuntimeObject* f, stringStorage* t) {
         RuntimeObject* styled = StyledTextObjectGetter(f, 0);
         RuntimeObject* run = NewStyleRun();
         StyleRunVQConstructor(run, t);
         AsStyleRun(run)->bold = 1;
         AppendStyledTextRun(styled, run);
         RuntimeUnlockObject(run);
         RuntimeUnlockObject(styled);
       }},
      {"a file", false,
       [](RuntimeObject* f, stringStorage* t) {
         TemporaryPath file;
         std::ofstream(file.path, std::ios::binary).write(stringStorage::CString(t), stringStorage::Length(t));
         FolderItemImpUnix item{string(file.path.c_str())};
         EXPECT_TRUE(item.OpenStyledEditField(f));
       }},
  };
  RuntimeObject* w = NewWindow(100, 100, 400, 400);
  RuntimeObject* fields[] = {NewField(w, "One line", 10), NewField(w, "Lines", 50, Stored{false, true}),
                             NewField(w, "Styled", 150, Stored{true, true})};
  Show(w);
  for (RuntimeObject* o : fields)
    for (const Road& road : roads) {
      if (road.styledOnly && o != fields[2]) continue;
      for (const Input& in : inputs) {
        // A one-line field holds 65,534 bytes at most.
        if (o == fields[0] && in.bytes.size() > 65534) continue;
        // A file holds the bytes without their encoding.
        if (std::string(road.name) == "a file" && (in.encoding == kEncodingUTF16 || in.encoding == kEncodingUTF32))
          continue;
        SCOPED_TRACE(std::string(Adopted(stringGetter(o, int32_t(offsetof(ControlObject, name))))) + " " + road.name +
                     " " + in.name);
        SetFieldText(o, "");
        stringStorage* text = stringStorage::FromBytes(in.bytes.data(), uint32_t(in.bytes.size()), in.encoding);
        road.put(o, text);
        stringStorage::RemoveReference(text);
        EXPECT_EQ(FieldText(o), in.shown);
        if (road.styledOnly && road.name[0] == 'A') {
          RuntimeObject* styled = StyledTextObjectGetter(o, 0);
          EXPECT_EQ(StyledTextGetBold(styled, 0, PaneOf(o)->TextLength()), 1) << "the run styles every character it put";
          RuntimeUnlockObject(styled);
        }
      }
    }
}

// A limit counts characters as the field holds them, whatever the encoding of
// the text appended counts (bytes of a double-byte encoding, UTF-16 units),
// and a style run styles the characters its text became.
TEST_F(EditFieldTest, LimitsAndRunsCountTheCharactersTheFieldHolds) {
  struct Case {
    const char* name;
    std::string bytes;
    uint32_t encoding;
    std::string shown;  // in UTF-8
  } cases[] = {
      {"Shift-JIS", "\x82\xA0\x82\xA2", 0x0A01, "\xE3\x81\x82\xE3\x81\x84"},
      {"UTF-16 beyond the BMP", std::string("\x3D\xD8\x00\xDE\x41\x00", 6), kEncodingUTF16, "\xF0\x9F\x98\x80" "A"},
  };
  RuntimeObject* w = NewWindow(100, 100, 400, 300);
  RuntimeObject* line = NewField(w, "Line", 10);
  RuntimeObject* styledField = NewField(w, "Styled", 50, Stored{true, true});
  Show(w);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stringStorage* text = stringStorage::FromBytes(c.bytes.data(), uint32_t(c.bytes.size()), c.encoding);
    SetFieldText(line, "12345678");
    editLimitTextSetter(line, 0, 10);
    editAppendText(line, text);
    EXPECT_EQ(FieldText(line), "12345678" + c.shown) << "two characters fit under the limit of ten";
    editLimitTextSetter(line, 0, 0);

    // Between a plain run and an italic one.
    SetFieldText(styledField, "abcd");
    RuntimeObject* styled = StyledTextObjectGetter(styledField, 0);
    StyledTextSetItalic(styled, 2, 2, 1);
    RuntimeObject* run = NewStyleRun();
    StyleRunVQConstructor(run, text);
    AsStyleRun(run)->bold = 1;
    InsertStyledTextRun(styled, run, 1);
    EXPECT_EQ(FieldText(styledField), "ab" + c.shown + "cd");
    std::string bold;
    for (int32_t i = 0; i < 6; ++i) bold += std::to_string(StyledTextGetBold(styled, i, 1));
    EXPECT_EQ(bold, "001100");
    RuntimeUnlockObject(run);
    RuntimeUnlockObject(styled);
    stringStorage::RemoveReference(text);
  }
}

// Well-formed text of every encoding a field takes reads back, on every road
// that sets it, as the same characters in UTF-8: nothing is replaced or lost
// on the way into the toolkit.
TEST_F(EditFieldTest, WellFormedTextOfEveryEncodingReadsBackUnchanged) {
  const struct {
    const char* name;
    std::string bytes;
    uint32_t encoding;
    std::string utf8;
  } inputs[] = {
      {"UTF-16", std::string("h\0\xE9\0\x3D\xD8\x00\xDE\xAC\x20", 10), kEncodingUTF16,
       "h\xC3\xA9\xF0\x9F\x98\x80\xE2\x82\xAC"},
      {"Shift-JIS", "\x82\xA0" "a\xB1\x93\xFA", 0x0A01, "\xE3\x81\x82" "a\xEF\xBD\xB1\xE6\x97\xA5"},
      {"Latin-1", "caf\xE9 \xFF\xA0!", 0x0201, "caf\xC3\xA9 \xC3\xBF\xC2\xA0!"},
      {"UTF-32", std::string("a\0\0\0\x00\xF6\x01\x00\xFF\xFE\0\0", 12), kEncodingUTF32,
       "a\xF0\x9F\x98\x80\xEF\xBB\xBF"},
      {"UTF-32 marked big-endian", std::string("\0\0\xFE\xFF\0\0\0a\0\x01\xF6\0", 12), kEncodingUTF32,
       "a\xF0\x9F\x98\x80"},
      {"UTF-8", "\xD0\xBF\xD1\x80\xD0\xB8 \xE0\xB8\x81", kEncodingUTF8, "\xD0\xBF\xD1\x80\xD0\xB8 \xE0\xB8\x81"},
  };
  const struct {
    const char* name;
    void (*put)(RuntimeObject* field, stringStorage* text);
  } roads[] = {
      {"Text", [](RuntimeObject* f, stringStorage* t) { editTextSetter(f, 0, t); }},
      {"SelText", [](RuntimeObject* f, stringStorage* t) { editSelTextSetter(f, 0, t); }},
      {"AppendText", [](RuntimeObject* f, stringStorage* t) { editAppendText(f, t); }},
  };
  RuntimeObject* w = NewWindow(100, 100, 400, 400);
  RuntimeObject* fields[] = {NewField(w, "One line", 10), NewField(w, "Lines", 50, Stored{false, true}),
                             NewField(w, "Styled", 150, Stored{true, true})};
  Show(w);
  for (RuntimeObject* o : fields)
    for (const auto& road : roads)
      for (const auto& in : inputs) {
        SCOPED_TRACE(std::string(Adopted(stringGetter(o, int32_t(offsetof(ControlObject, name))))) + " " + road.name +
                     " " + in.name);
        SetFieldText(o, "");
        stringStorage* text = stringStorage::FromBytes(in.bytes.data(), uint32_t(in.bytes.size()), in.encoding);
        road.put(o, text);
        stringStorage::RemoveReference(text);
        EXPECT_EQ(FieldText(o), in.utf8);
      }
}

// A one-line field holds 65,534 bytes at most: a longer text is cut there on
// a character boundary, and Text answers what the field holds, a prefix of
// the text given, whatever the width of its characters; an AppendText to a
// full field keeps it well-formed too.
TEST_F(EditFieldTest, AOneLineFieldCutsALongTextBetweenCharacters) {
  RuntimeObject* w = NewWindow(100, 100, 400, 400);
  RuntimeObject* o = NewField(w, "One line", 10);
  Show(w);
  for (const char* unit : {"x", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
    SCOPED_TRACE(strlen(unit));
    std::string big;
    while (big.size() < 70000) big += unit;
    SetFieldText(o, big.c_str());
    const std::string held = FieldText(o);
    EXPECT_GT(held.size(), 65534 - strlen(unit));
    EXPECT_LE(held.size(), 65534u);
    EXPECT_EQ(held.size() % strlen(unit), 0u) << "cut inside a character";
    EXPECT_EQ(big.compare(0, held.size(), held), 0);
    EXPECT_EQ(PaneOf(o)->TextLength(), int32_t(held.size() / strlen(unit)));
    editAppendText(o, string("tail").Storage());
    const std::string appended = FieldText(o);
    EXPECT_TRUE(g_utf8_validate(appended.data(), gssize(appended.size()), nullptr));
    EXPECT_EQ(appended.compare(0, held.size(), held), 0);
  }
}

// A formatted field outside the focus, reloaded from its notifier or opened
// from a file, keeps its stored text in step with what it shows: the focus
// brings the new text, and losing the focus pushes the new text back.
TEST_F(EditFieldTest, AFormattedFieldReloadedOrOpenedKeepsItsStoredText) {
  RuntimeObject* w = NewWindow(100, 100, 400, 300);
  Stored stored;
  stored.format = "#,##0.00";
  stored.text = "5";
  RuntimeObject* o = NewField(w, "Amount", 10, stored);
  RuntimeObject* other = NewField(w, "Other", 50);
  Show(w);
  SetFocusPane(PaneOf(other));
  ASSERT_EQ(FieldText(o), "5.00");

  gNotifierValue = "1234";
  RuntimeObject* notifier = RuntimeNewObject(NotifierClass());
  EditFieldSetDataNotifier(o, notifier);
  EXPECT_EQ(FieldText(o), "1,234.00");
  gNotifierLog.clear();
  SetFocusPane(PaneOf(o));
  EXPECT_EQ(FieldText(o), "1234");
  SetFocusPane(PaneOf(other));
  EXPECT_EQ(gNotifierLog, (Log{"setString 1234"}));
  EXPECT_EQ(FieldText(o), "1,234.00");

  TemporaryPath file;
  std::ofstream(file.path) << "42";
  FolderItemImpUnix item{string(file.path.c_str())};
  ASSERT_TRUE(item.OpenStyledEditField(o));
  EXPECT_EQ(FieldText(o), "42.00");
  gNotifierLog.clear();
  SetFocusPane(PaneOf(o));
  EXPECT_EQ(FieldText(o), "42");
  SetFocusPane(PaneOf(other));
  EXPECT_EQ(gNotifierLog, (Log{"setString 42"}));

  EditFieldSetDataNotifier(o, nullptr);
  RuntimeUnlockObject(notifier);
  gNotifierValue = "from notifier";
}

}  // namespace edit_field_test
