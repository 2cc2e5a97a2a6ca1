// The range model of scroll bars and sliders without a widget: requests that
// cannot pair are held and disable the control until a valid pair comes, the
// value follows a lowered maximum, and a valid range never overrides the
// owner's own disabling.
#include <gtest/gtest.h>

#include <vector>

#include "windows/controls/ScrollRange.h"

namespace scroll_range_test {

// The requests a case can make. The loop below replays them in order on one ScrollRange, each
// through its own setter, so a case is a history and the order of its steps matters: a minimum of
// 50 pairs with the default maximum of 100, but is held once the maximum has become 10.
enum Op { kMin, kMax, kValue, kOwnerEnabled };

struct Step {
  Op op;
  // For kOwnerEnabled, 0 means disabled and other numbers enabled; the other requests pass it on
  // as it is.
  int32_t argument;
};

struct Expect {
  // The first two are the bounds as last requested, even while held; lower and upper are the last
  // pair that was valid. After kMax 10 and kMin 50 they read 50 and 10 against 0 and 10.
  int32_t minimum, maximum, lower, upper, value;
  // Enabled needs both a valid range and the owner's consent, so valid can be true while enabled
  // is false.
  bool valid, enabled;
};

struct Case {
  const char* what;
  std::vector<Step> steps;
  Expect expect;
};

TEST(ScrollRange, HeldBoundsAndTheEnableDecision) {
  // A held maximum still pulls the value down: with the value at 30, kMax 0 leaves the bounds at 0
  // to 100 but the value at 0. A held minimum does not pull it up until the pair becomes valid.
  const Case cases[] = {
      {"a new range", {}, {0, 100, 0, 100, 0, true, true}},
      {"minimum 50 while the maximum is 10 is held", {{kMax, 10}, {kMin, 50}}, {50, 10, 0, 10, 0, false, false}},
      {"a following maximum 100 pairs with the held minimum",
       {{kMax, 10}, {kMin, 50}, {kMax, 100}},
       {50, 100, 50, 100, 50, true, true}},
      {"a maximum below the value moves the value", {{kValue, 80}, {kMax, 60}}, {0, 60, 0, 60, 60, true, true}},
      {"a maximum equal to the minimum is held and read back",
       {{kValue, 30}, {kMax, 0}},
       {0, 0, 0, 100, 0, false, false}},
      {"a later valid maximum enables again", {{kMax, 0}, {kMax, 40}}, {0, 40, 0, 40, 0, true, true}},
      {"a valid range keeps the owner's disabling",
       {{kOwnerEnabled, 0}, {kMax, 0}, {kMax, 40}},
       {0, 40, 0, 40, 0, true, false}},
      {"the owner enabling an invalid range leaves it disabled",
       {{kMin, 100}, {kOwnerEnabled, 0}, {kOwnerEnabled, 1}},
       {100, 100, 0, 100, 0, false, false}},
      {"designer bounds above the default range", {{kMin, 200}, {kMax, 300}, {kValue, 250}},
       {200, 300, 200, 300, 250, true, true}},
      {"a minimum above the value pulls the value up", {{kValue, 10}, {kMin, 20}}, {20, 100, 20, 100, 20, true, true}},
      {"values are clamped into the bounds", {{kValue, 150}}, {0, 100, 0, 100, 100, true, true}},
      {"negative ranges", {{kMin, -50}, {kMax, -10}, {kValue, -70}}, {-50, -10, -50, -10, -50, true, true}},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so no held request or owner's choice carries over into the next.
    ScrollRange range;
    for (const Step& s : c.steps) {
      switch (s.op) {
        case kMin: range.SetMinimum(s.argument); break;
        case kMax: range.SetMaximum(s.argument); break;
        case kValue: range.SetValue(s.argument); break;
        case kOwnerEnabled: range.SetOwnerEnabled(s.argument != 0); break;
      }
    }
    const Expect& e = c.expect;
    EXPECT_EQ(range.Minimum(), e.minimum) << c.what;
    EXPECT_EQ(range.Maximum(), e.maximum) << c.what;
    EXPECT_EQ(range.Lower(), e.lower) << c.what;
    EXPECT_EQ(range.Upper(), e.upper) << c.what;
    EXPECT_EQ(range.Value(), e.value) << c.what;
    EXPECT_EQ(range.IsValid(), e.valid) << c.what;
    EXPECT_EQ(range.IsEnabled(), e.enabled) << c.what;
  }
}

// The setters return whether the bounds in force or the value changed, not whether the request was
// stored. The steps share one range: -5 is held below the minimum 0 and leaves 0 to 100 in force,
// so 50 then counts as a change.
TEST(ScrollRange, ReportsWhichRequestsChangeTheBoundsOrTheValue) {
  ScrollRange range;
  EXPECT_FALSE(range.SetMaximum(100)) << "the same bounds";
  EXPECT_FALSE(range.SetMaximum(-5)) << "held";
  EXPECT_TRUE(range.SetMaximum(50)) << "the held request is dropped for a valid pair";
  EXPECT_TRUE(range.SetValue(20));
  EXPECT_FALSE(range.SetValue(20)) << "the same value twice changes nothing";
}

}  // namespace scroll_range_test
