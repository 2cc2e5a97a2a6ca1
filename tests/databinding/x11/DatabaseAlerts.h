// The database alerts the DataControls show, caught instead of shown: each
// with its message, its explanation and whether it has one button only.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/messagedialog/MessageDialog.h"
#include "support/StringText.h"

namespace database_alerts {

struct Alert {
  std::string message, explanation;
  bool oneButton;
};
inline std::vector<Alert> gAlerts;

// The message dialog runner that catches them.
inline int32_t CaptureAlert(MessageDialog* d) {
  gAlerts.push_back({TakeText(d->mMessage.GetUTF8String().ExtractStringStorage()),
                     TakeText(d->mExplanation.GetUTF8String().ExtractStringStorage()),
                     !d->mHasCancelButton && !d->mHasAlternateActionButton});
  return kMessageButtonAction;
}

// The alerts since the last look: so many refusals, each with one button,
// naming the engine's code.
inline void ExpectRefusals(size_t count, int32_t code) {
  ASSERT_EQ(gAlerts.size(), count);
  for (const Alert& a : gAlerts) {
    EXPECT_TRUE(a.oneButton);
    EXPECT_NE(a.message.find("refused"), std::string::npos) << a.message;
    EXPECT_NE(a.explanation.find("Error " + std::to_string(code)), std::string::npos) << a.explanation;
  }
  gAlerts.clear();
}

}  // namespace database_alerts
