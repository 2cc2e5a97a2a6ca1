// Masked EditFields under a user's keys (xdotool in a real desktop): a word
// deletion (Control with Delete or Backspace) is a deletion the mask is asked
// about, refused whole with ValidationError when what is left does not fit and
// applied through the mask when it does; a dead key before it still composes
// with the letter after it, and a key that composes nothing with a dead key
// reaches neither the mask nor the widget.
#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>

#include <string>
#include <vector>

#include "controls/fields/EditFieldObject.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "support/SpareKeys.h"
#include "windows/Windows.h"
#include "windows/edit/EditControlGTK.h"
#include "windows/keys/DeadKeys.h"
#include "windows/x11/input/input_fixture.h"
#include "windows/x11/views/view_fixture.h"

namespace masked_typing_test {

std::vector<std::string> gReports;

extern "C" void MaskedFieldValidationError(RuntimeObject*, stringStorage* text, int32_t position) {
  gReports.push_back(std::string(stringStorage::CString(text)) + " " + std::to_string(position));
}

std::string FieldText(RuntimeObject* o) {
  stringStorage* s = editTextGetter(o, 0);
  std::string text = stringStorage::CString(s);
  stringStorage::RemoveReference(s);
  return text;
}

class MaskedTypingTest : public input::InputTest, protected views::WindowObjects {
 protected:
  static void SetUpTestSuite() {
    InitIntrinsicClasses();
    RegisterControlClasses();
  }
  void SetUp() override {
    input::InputTest::SetUp();
    gReports.clear();
  }
  void TearDown() override {
    Release();
    input::InputTest::TearDown();
  }
  // A shown window with one masked field holding the text, focused.
  RuntimeObject* ShownField(const char* mask, const char* text) {
    RuntimeObject* w = NewWindow(100, 100, 400, 120);
    RuntimeObject* o = ObjectDefinition::NewInstance(GetEditFieldDefinition());
    AsControl(o)->visible = AsControl(o)->enabled = 1;
    VQ::SetRect(&AsControl(o)->bounds, 10, 10, 300, 34);
    AsEditField(o)->border = 1;
    AsEditField(o)->backColor = 0xFFFFFF;
    editTextSetter(o, 0, string(text).Storage());
    EditMaskSetter(o, 0, string(mask).Storage());
    views::Install(o, "ValidationError", reinterpret_cast<void*>(&MaskedFieldValidationError));
    TestWindowAddControl(w, o);
    mControls.push_back(o);
    CreateWindowImp(w);
    mView = AsWindowObject(w)->imp;
    EXPECT_TRUE(ShowAndFocus(mView));
    RequestPaneFocus(AsControl(o)->pane);
    EXPECT_TRUE(TurnUntil([&] { return GetFocusPane() == AsControl(o)->pane; }));
    Turns(5);
    return o;
  }

  RuntimeViewWindow* mView = nullptr;
};

TEST_F(MaskedTypingTest, WordDeletionsGoThroughTheMask) {
  ASSERT_TRUE(sparekeys::MapForGdk({GDK_dead_acute}, [](auto condition) { return TurnUntil(condition); }));
  struct Case {
    const char* what;
    const char* mask;
    const char* text;
    int32_t start, length;
    const char* keys;
    const char* result;
    int32_t caret;
    const char* report;  // "" when none
  };
  const Case cases[] = {
      {"the first word of a telephone number", "(###) ###-####", "(555) 123-4567", 0, 0, "ctrl+Delete",
       "(555) 123-4567", 0, ") 123-4567 1"},
      {"a word in the middle", "(###) ###-####", "(555) 123-4567", 6, 0, "ctrl+Delete", "(555) 123-4567", 6,
       "(555) -4567 7"},
      {"the word before the caret", "(###) ###-####", "(555) 123-4567", 5, 0, "ctrl+BackSpace", "(555) 123-4567",
       5, "( 123-4567 2"},
      {"the word and the space before the caret", "(###) ###-####", "(555) 123-4567", 6, 0, "ctrl+BackSpace",
       "(555) 123-4567", 6, "(123-4567 5"},
      {"the selection", "(###) ###-####", "(555) 123-4567", 1, 3, "ctrl+Delete", "(555) 123-4567", 1,
       "() 123-4567 2"},
      {"the last word, leaving text that fits", "(###) ###-####", "(555) 123-4567", 14, 0, "ctrl+BackSpace",
       "(555) 123-", 10, ""},
      {"text the mask converts", ">&&&&&&&&&", "ab cd", 5, 0, "ctrl+BackSpace", "AB ", 3, ""},
      {"between a dead key and its letter", ">&&&&&&&&&", "ab cd", 5, 0, "dead_acute ctrl+BackSpace e",
       "AB \xC3\x89", 4, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RuntimeObject* o = ShownField(c.mask, c.text);
    editSelStartSetter(o, 0, c.start);
    editSelLengthSetter(o, 0, c.length);
    gReports.clear();
    Xdo(mView, std::string("key --delay 30 ") + c.keys);
    Turns(15);
    EXPECT_EQ(FieldText(o), c.result);
    EXPECT_EQ(editSelStartGetter(o, 0), c.caret);
    EXPECT_EQ(gReports, *c.report ? std::vector<std::string>{c.report} : std::vector<std::string>{});
    Release();
    Turns(3);
  }
}

int gBells = 0;
void CountBell() { ++gBells; }

// A key that composes nothing with the dead key before it rings the bell and
// is used up, mask or not: no ValidationError, nothing typed or deleted, and
// the key after it is an ordinary key again.
TEST_F(MaskedTypingTest, AKeyThatComposesNothingWithADeadKeyIsUsedUp) {
  ASSERT_TRUE(sparekeys::MapForGdk({GDK_dead_acute}, [](auto condition) { return TurnUntil(condition); }));
  const ComposeBell bell = SetComposeBell(CountBell);
  struct Case {
    const char* what;
    const char* mask;
    const char* text;
    int32_t caret;
    const char* keys;
    const char* result;
    int32_t caretAfter;
  };
  const Case cases[] = {
      {"a letter in a digits mask", "#####", "1", 1, "dead_acute q 2", "12", 2},
      {"a letter in an upper-case mask", ">&&&&", "AB", 2, "dead_acute q c", "ABC", 3},
      {"Backspace in a telephone number", "(###) ###-####", "(555) 123-4567", 14, "dead_acute BackSpace",
       "(555) 123-4567", 14},
      {"a digit in a full field", "#####", "12345", 5, "dead_acute 6", "12345", 5},
      {"a letter in a field without a mask", "", "ab", 2, "dead_acute q c", "abc", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RuntimeObject* o = ShownField(c.mask, c.text);
    editSelStartSetter(o, 0, c.caret);
    gReports.clear();
    gBells = 0;
    Xdo(mView, std::string("key --delay 30 ") + c.keys);
    Turns(15);
    EXPECT_EQ(FieldText(o), c.result);
    EXPECT_EQ(editSelStartGetter(o, 0), c.caretAfter);
    EXPECT_EQ(gReports, std::vector<std::string>{});
    EXPECT_EQ(gBells, 1);
    Release();
    Turns(3);
  }
  SetComposeBell(bell);
}

}  // namespace masked_typing_test
