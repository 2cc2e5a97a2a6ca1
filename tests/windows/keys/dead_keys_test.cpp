// Dead-key and Compose-key sequences over the generated table.
#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <vector>

#include "windows/keys/DeadKeys.h"

namespace {

// The bell callback takes no argument, so its count lives outside the fixture and SetUp zeroes it
// for each test.
int gBells = 0;
void CountBell() { ++gBells; }

// One key press and what it must give. When gives is false, code is ignored and Type expects the
// output variable untouched. The state comes last so that rows without modifiers can omit it.
struct Step {
  uint32_t keyval;
  bool gives;
  uint32_t code;  // when gives
  guint state = 0;
};

// The composer remembers a pending sequence between calls, outside any object, so the fixture
// resets it on both sides of a test.
class DeadKeysTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetDeadKeyCompose();
    gBells = 0;
    mPrevious = SetComposeBell(CountBell);
  }
  void TearDown() override {
    SetComposeBell(mPrevious);
    ResetDeadKeyCompose();
  }
  // Feeds the keys one by one, checking what each gives.
  void Type(const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
      GdkEventKey event = {};
      event.type = GDK_KEY_PRESS;
      event.keyval = steps[i].keyval;
      event.state = steps[i].state;
      // A marker no row expects as a result: a key that gives nothing must leave the caller's
      // variable alone, which the else branch below checks.
      uint32_t code = 0xDEAD;
      bool gives = DeadKeyCompose(&event, &code);
      EXPECT_EQ(steps[i].gives, gives) << "key " << i;
      if (gives) {
        EXPECT_EQ(steps[i].code, code) << "key " << i;
      } else {
        EXPECT_EQ(0xDEADu, code) << "key " << i;
      }
    }
  }
  ComposeBell mPrevious = nullptr;
};

TEST_F(DeadKeysTest, SequencesComposeTheirCharacters) {
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"dead acute, e", {{GDK_dead_acute, false, 0}, {GDK_e, true, 0xE9}}},
      {"dead grave, space", {{GDK_dead_grave, false, 0}, {GDK_space, true, 0x60}}},
      {"Compose, 2, S", {{GDK_Multi_key, false, 0}, {GDK_2, false, 0}, {GDK_S, true, 0xB2}}},
      // Above 0xFF the whole code point comes through, not its low byte.
      {"Compose, upsilon, apostrophe",
       {{GDK_Multi_key, false, 0}, {GDK_Greek_upsilon, false, 0}, {GDK_apostrophe, true, 0x3CD}}},
      {"two dead keys, then a letter",
       {{GDK_dead_circumflex, false, 0}, {GDK_dead_acute, false, 0}, {GDK_e, true, 0x1EBF}}},
      {"ordinary keys before and after", {{GDK_Return, true, 13}, {GDK_dead_acute, false, 0}, {GDK_a, true, 0xE1},
                                          {GDK_Left, true, 28}}},
  };
  // Nothing is reset between cases, so each row must finish its sequence; keys left pending would
  // change what the next row gives.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Type(c.steps);
  }
  EXPECT_EQ(0, gBells);
}

// Ctrl+C in the middle of a sequence is a copy, not the letter c composed
// into an accented character: a key with Control, Alt or Meta goes on as
// itself, and the sequence goes on with the next key.
TEST_F(DeadKeysTest, KeysWithControlAltOrMetaAreShortcutsNotSequenceKeys) {
  for (guint modifier : {guint(GDK_CONTROL_MASK), guint(GDK_MOD1_MASK), guint(GDK_META_MASK)}) {
    SCOPED_TRACE(modifier);
    // The shortcut gives its own 'c' and leaves the acute pending, so the e after it still
    // composes to 0xE9.
    Type({{GDK_dead_acute, false, 0}, {GDK_c, true, 'c', modifier}, {GDK_e, true, 0xE9}});
    // A dead key pressed with a modifier starts no sequence, hence the plain 'e' afterwards.
    Type({{GDK_dead_acute, false, 0, modifier}, {GDK_e, true, 'e'}});
    // Compose with a modifier gives nothing either, and the grave pending before it still meets
    // the a.
    Type({{GDK_dead_grave, false, 0}, {GDK_Multi_key, false, 0, modifier}, {GDK_a, true, 0xE0}});
    // Shift held along with the modifier does not turn the shortcut back into a sequence key.
    Type({{GDK_Multi_key, false, 0}, {GDK_a, true, 'a', modifier | GDK_SHIFT_MASK}, {GDK_2, false, 0},
          {GDK_S, true, 0xB2}});
  }
  EXPECT_EQ(0, gBells);
}

TEST_F(DeadKeysTest, AKeyThatStartsNoSequenceRingsAndResets) {
  // Return cannot follow the acute: it is swallowed, the bell rings once and the acute is dropped,
  // so e comes out plain.
  Type({{GDK_dead_acute, false, 0}, {GDK_Return, false, 0}, {GDK_e, true, 'e'}});
  EXPECT_EQ(1, gBells);
  // A key value beyond 16 bits continues nothing either.
  Type({{GDK_Multi_key, false, 0}, {0x1000041, false, 0}, {GDK_a, true, 'a'}});
  // The count runs on from the first sequence. Cut to 16 bits, 0x1000041 would be 0x41, the key
  // value of A.
  EXPECT_EQ(2, gBells);
}

TEST(ComposeTable, IsSortedAndHoldsTheExpectedRows) {
  // Vectors compare element by element, so rows are ordered by first key, then second, and so on.
  // The strict comparison below also rules out two rows with the same keys.
  auto keysOf = [](const ComposeRow& r) { return std::vector<uint16_t>(r.keys, r.keys + 4); };
  // With an empty table the loops below would pass without checking anything.
  ASSERT_GT(kComposeRowCount, 0u);
  for (size_t i = 1; i < kComposeRowCount; ++i)
    ASSERT_LT(keysOf(kComposeTable[i - 1]), keysOf(kComposeTable[i])) << "row " << i;
  for (size_t i = 0; i < kComposeRowCount; ++i) {
    const ComposeRow& r = kComposeTable[i];
    EXPECT_EQ(0, r.high) << "row " << i;
    // A row starts with Compose or with a value in the dead-key range, which begins at dead grave,
    // 0xFE50.
    EXPECT_TRUE(r.keys[0] == GDK_Multi_key || (r.keys[0] >= 0xFE50 && r.keys[0] <= 0xFE60)) << "row " << i;
    EXPECT_NE(0, r.keys[1]) << "row " << i;
  }
  // Each row is the four keys, padded with zeros, then high and low. The low field holds more than
  // a byte, as 0x3CD shows.
  const std::vector<uint16_t> expected[] = {
      {GDK_dead_grave, GDK_space, 0, 0, 0, 0x60},        {GDK_dead_grave, GDK_A, 0, 0, 0, 0xC0},
      {GDK_dead_grave, GDK_a, 0, 0, 0, 0xE0},            {GDK_Multi_key, GDK_2, GDK_S, 0, 0, 0xB2},
      {GDK_Multi_key, 0x7F5, 0x27, 0, 0, 0x3CD},
  };
  for (const auto& row : expected) {
    bool found = std::any_of(kComposeTable, kComposeTable + kComposeRowCount, [&](const ComposeRow& r) {
      return std::vector<uint16_t>{r.keys[0], r.keys[1], r.keys[2], r.keys[3], r.high, r.low} == row;
    });
    EXPECT_TRUE(found) << std::hex << row[0] << " " << row[1] << " " << row[2];
  }
}

}  // namespace
