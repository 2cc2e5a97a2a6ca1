// The whole-number range of a scroll bar or slider, apart from any widget: the
// bounds a widget may hold (lower < upper), the value inside them, and the
// requests the widget cannot take yet. A minimum not below the maximum (or a
// maximum not above the minimum) is held as pending, the range counts as
// invalid and the control shows disabled until a later request makes a valid
// pair with it. Whether the owner disabled the control is kept apart, so a
// range that becomes valid again does not override the owner.
#pragma once

#include <cstdint>

class ScrollRange {
 public:
  int32_t Lower() const { return mLower; }
  int32_t Upper() const { return mUpper; }
  int32_t Value() const { return mValue; }
  // The pending request when one is held, else the bound.
  int32_t Minimum() const { return mMinimumPending ? mPendingMinimum : mLower; }
  int32_t Maximum() const { return mMaximumPending ? mPendingMaximum : mUpper; }
  bool IsValid() const { return !mMinimumPending && !mMaximumPending; }
  // The control takes input only with a valid range that its owner left enabled.
  bool IsEnabled() const { return IsValid() && mOwnerEnabled; }
  bool OwnerEnabled() const { return mOwnerEnabled; }
  void SetOwnerEnabled(bool enabled) { mOwnerEnabled = enabled; }

  // True when the bounds changed (the widget must take them). A maximum not
  // above the minimum is held; either way a value above the requested maximum
  // comes down to it (clamped into the bounds the range holds).
  bool SetMaximum(int32_t maximum);
  // True when the bounds changed. A minimum not below the maximum is held; the
  // value is clamped into the bounds the range holds.
  bool SetMinimum(int32_t minimum);
  // Clamps into the bounds; true when the value changed.
  bool SetValue(int32_t value);
  int32_t Clamp(int32_t value) const { return value < mLower ? mLower : value > mUpper ? mUpper : value; }

 private:
  // A new range runs from 0 to 100 at 0.
  int32_t mLower = 0;
  int32_t mUpper = 100;
  int32_t mValue = 0;
  bool mMaximumPending = false;
  bool mMinimumPending = false;
  int32_t mPendingMaximum = 0;
  int32_t mPendingMinimum = 0;
  bool mOwnerEnabled = true;
};
