// The range model of scroll bars and sliders: pending bounds and the enable decision.
#include "windows/controls/ScrollRange.h"

bool ScrollRange::SetMaximum(int32_t maximum) {
  // Minimum() includes a pending request. With bounds 0 to 100 and a held minimum of 150, a
  // maximum of 200 installs 150 to 200 in one step, and the value 0 rises to 150.
  const int32_t low = Minimum();
  bool changed = false;
  if (maximum > low) {
    changed = mLower != low || mUpper != maximum;
    mLower = low;
    mUpper = maximum;
    mMaximumPending = mMinimumPending = false;
  } else {
    mMaximumPending = true;
    mPendingMaximum = maximum;
  }
  SetValue(mValue > maximum ? maximum : mValue);
  return changed;
}

bool ScrollRange::SetMinimum(int32_t minimum) {
  const int32_t high = Maximum();
  bool changed = false;
  if (high > minimum) {
    changed = mLower != minimum || mUpper != high;
    mLower = minimum;
    mUpper = high;
    mMaximumPending = mMinimumPending = false;
  } else {
    mMinimumPending = true;
    mPendingMinimum = minimum;
  }
  // Clamping again matters when the lower bound has risen; with a held minimum the bounds, and so
  // the value, stay unchanged.
  SetValue(mValue);
  return changed;
}

bool ScrollRange::SetValue(int32_t value) {
  value = Clamp(value);
  if (value == mValue) return false;
  mValue = value;
  return true;
}
