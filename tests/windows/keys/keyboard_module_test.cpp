// The Keyboard module: key names, the modifier properties read through the
// class's property table over the modifier word and over held keys, and
// AsyncKeyDown's bounds.
#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>

#include <set>
#include <string>

#include "runtime/app/RuntimeGlobals.h"
#include "runtime/objects/ObjectDefinition.h"
#include "support/RaiseCapture.h"
#include "support/StringText.h"
#include "windows/keys/KeyCodes.h"
#include "windows/keys/KeyboardModule.h"

namespace {

using Names = std::set<std::string>;

// Kept apart from the Async names because the two groups answer from different state: the modifier
// word and the keys held down.
const char* const kModifierProperties[] = {
    "ShiftKey",           "CommandKey",       "OSKey",           "ControlKey",
    "OptionKey",          "AltKey",           "MenuShortcutKey", "AlternateMenuShortcutKey",
};
const char* const kAsyncProperties[] = {
    "AsyncShiftKey",        "AsyncCommandKey",      "AsyncOSKey",           "AsyncControlKey",
    "AsyncOptionKey",       "AsyncAltKey",          "AsyncMenuShortcutKey", "AsyncAlternateMenuShortcutKey",
};

// The properties read two pieces of state that outlive the object: the modifier word in
// gRuntimeGlobals and the list of pressed keys. TearDown clears both so that no test sees
// another's keys.
class KeyboardTest : public testing::Test {
 protected:
  void SetUp() override { mKeyboard = getKeyboardObject(); }
  void TearDown() override {
    RuntimeUnlockObject(mKeyboard);
    // The loop after this releases the first held key until none is left. It ends only because a
    // release takes its key value off the list.
    gRuntimeGlobals.modifiers = 0;
    while (PressedKeys().mQtyItems) Key(GDK_KEY_RELEASE, PressedKeys().mItems[0]);
  }

  // Reads the property the way compiled code does: its getter and parameter
  // word from the class's property table.
  bool Read(const std::string& name) {
    RuntimeClass* cls = mKeyboard->classPtr;
    for (int32_t i = 0; i < cls->propertyCount; ++i) {
      const RuntimeProperty& p = cls->properties[i];
      // A name in the table goes on after a "%". Matching at position 0 keeps "ShiftKey" from
      // being found inside "AsyncShiftKey", and the "%" keeps it from matching a longer name.
      if (std::string(stringStorage::CString(p.name)).rfind(name + "%", 0) != 0) continue;
      EXPECT_EQ(nullptr, p.setter) << name;
      // The entry's parameter word is passed on to the getter, so one function can serve several
      // properties. The cast must match the getter's real signature.
      return reinterpret_cast<int32_t (*)(RuntimeObject*, int32_t)>(p.getter)(mKeyboard, p.parameter) != 0;
    }
    // The failure is not fatal: the test goes on with false and reports the other names too.
    ADD_FAILURE() << "no property " << name;
    return false;
  }
  template <size_t N>
  Names TrueOf(const char* const (&names)[N]) {
    Names result;
    // Collecting into a set makes the order of the name arrays irrelevant and lets a mismatch
    // print the names.
    for (const char* name : names)
      if (Read(name)) result.insert(name);
    return result;
  }
  static void Key(GdkEventType type, uint32_t keyval) {
    GdkEventKey event = {};
    event.type = type;
    event.keyval = keyval;
    // The tracker is called directly, as if GTK had delivered the event, so no window or main loop
    // is needed.
    TrackPressedKeys(nullptr, &event, nullptr);
  }

  RuntimeObject* mKeyboard = nullptr;
};

TEST_F(KeyboardTest, KeyNamesAndTheirFallback) {
  // A code without a name gives "key" and its 32 bits as eight hex digits: 0x51 gives key00000051,
  // and -1 gives keyFFFFFFFF.
  const struct {
    int32_t code;
    const char* name;
  } cases[] = {
      {0x24, "Enter"},        {0x34, "Enter"},       {0x4C, "Enter"},       {0x51, "key00000051"},
      {0, "key00000000"},     {0x35, "Esc"},         {0x3E, "Control(R)"},  {0x71, "Pause/Break"},
      {0x69, "PrintScreen"},  {0x7C, "Right"},       {0xFF, "key000000FF"}, {-1, "keyFFFFFFFF"},
  };
  for (const auto& c : cases) {
    stringStorage* name = keyboardKeyName(mKeyboard, c.code);
    EXPECT_EQ(uint32_t(kEncodingASCII), stringStorage::Encoding(name)) << c.code;
    EXPECT_EQ(c.name, TakeText(name)) << c.code;
  }
}

TEST_F(KeyboardTest, ModifierPropertiesReadTheLastEventsWord) {
  // Names that share a bit turn true together: 0x200 sets both ShiftKey and
  // AlternateMenuShortcutKey. 0x1A00 is 0x200, 0x800 and 0x1000 combined, so it gives the union of
  // those rows. The bits of 0x80FF belong to no property.
  const struct {
    int16_t word;
    Names set;
  } cases[] = {
      {0, {}},
      {0x200, {"ShiftKey", "AlternateMenuShortcutKey"}},
      {0x800, {"OptionKey", "AltKey"}},
      {0x1000, {"ControlKey", "MenuShortcutKey"}},
      {0x1A00,
       {"ShiftKey", "OptionKey", "AltKey", "ControlKey", "MenuShortcutKey", "AlternateMenuShortcutKey"}},
      {0x100, {"CommandKey", "OSKey"}},
      {int16_t(0x80FF), {}},
  };
  for (const auto& c : cases) {
    gRuntimeGlobals.modifiers = c.word;
    EXPECT_EQ(c.set, TrueOf(kModifierProperties)) << std::hex << c.word;
    // The word alone must not make a key look held.
    EXPECT_EQ(Names{}, TrueOf(kAsyncProperties)) << "nothing is held";
  }
}

TEST_F(KeyboardTest, AsyncPropertiesFollowTheLeftAndRightKeys) {
  const struct {
    uint32_t keyval;
    Names set;
  } cases[] = {
      {GDK_Shift_L, {"AsyncShiftKey", "AsyncAlternateMenuShortcutKey"}},
      {GDK_Shift_R, {"AsyncShiftKey", "AsyncAlternateMenuShortcutKey"}},
      {GDK_Control_L, {"AsyncControlKey", "AsyncMenuShortcutKey"}},
      {GDK_Control_R, {"AsyncControlKey", "AsyncMenuShortcutKey"}},
      {GDK_Alt_L, {"AsyncOptionKey", "AsyncAltKey"}},
      {GDK_Alt_R, {"AsyncOptionKey", "AsyncAltKey"}},
      {GDK_Super_L, {"AsyncCommandKey", "AsyncOSKey"}},
      {GDK_Super_R, {"AsyncCommandKey", "AsyncOSKey"}},
      {GDK_Meta_L, {}},
      {GDK_a, {}},
  };
  // Each key is released before the next is pressed, so a row sees only its own key. Meta and the
  // letter a are held like the others but answer to no property.
  for (const auto& c : cases) {
    Key(GDK_KEY_PRESS, c.keyval);
    EXPECT_EQ(c.set, TrueOf(kAsyncProperties)) << std::hex << c.keyval;
    // The reverse of the check in the test above: tracking a key leaves the modifier word at 0.
    EXPECT_EQ(Names{}, TrueOf(kModifierProperties)) << "no event wrote the word";
    Key(GDK_KEY_RELEASE, c.keyval);
    EXPECT_EQ(Names{}, TrueOf(kAsyncProperties)) << std::hex << c.keyval;
  }
}

TEST_F(KeyboardTest, AsyncKeyDownFindsLettersWhateverTheirCaseAndRefusesNegativeCodes) {
  // The same physical key sends a different key value with Shift or Caps Lock, and code 0 must
  // find it under both.
  for (uint32_t keyval : {uint32_t(GDK_a), uint32_t(GDK_A)}) {
    Key(GDK_KEY_PRESS, keyval);
    EXPECT_EQ(1, keyboardAsyncKeyDown(mKeyboard, 0)) << "the A key, " << keyval;
    EXPECT_EQ(0, keyboardAsyncKeyDown(mKeyboard, 11)) << "the B key";
    Key(GDK_KEY_RELEASE, keyval);
    EXPECT_EQ(0, keyboardAsyncKeyDown(mKeyboard, 0));
  }
  // The capture must exist before the call that raises. The call still returns, with 0.
  RaiseCapture capture;
  EXPECT_EQ(0, keyboardAsyncKeyDown(mKeyboard, -1));
  EXPECT_EQ(std::vector<std::string>{"OutOfBoundsException"}, capture.classNames());
}

TEST_F(KeyboardTest, EveryCallGivesANewObjectThatAnswersAlike) {
  // A second object with a reference of its own, which this test must release itself; TearDown
  // covers only mKeyboard.
  RuntimeObject* other = getKeyboardObject();
  EXPECT_NE(mKeyboard, other);
  EXPECT_EQ(mKeyboard->classPtr, other->classPtr);
  gRuntimeGlobals.modifiers = 0x1000;
  EXPECT_EQ(modifierKeyGetter(mKeyboard, kMenuShortcutModifier), modifierKeyGetter(other, kMenuShortcutModifier));
  // Equal answers could both be 0, so this pins the value: bit 0x1000 counts as Control.
  EXPECT_EQ(1, modifierKeyGetter(other, kModifierControl));
  RuntimeUnlockObject(other);
}

}  // namespace
