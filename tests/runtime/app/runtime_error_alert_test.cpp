// The runtime error alert without a display: the text of a report, the error
// names, the hook that captures reports, and the fallback to stderr.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "runtime/app/RuntimeErrorAlert.h"

namespace {

// Checks the wording of a report, the name of each error code and where a report goes: to the hook
// if one is set, or to stderr when there is neither hook nor display. The hook's answer decides
// whether the caller carries on or the process ends with status 1. The hook is process-wide, so
// the tests that change it put the earlier one back.
TEST(RuntimeErrorAlert, TextOfAFailedAssertion) {
  EXPECT_EQ(FormatRuntimeErrorText(4, "../Universal/StringMap", 586, "newSize > 0", nullptr),
            "Runtime Error 4: Failed Assertion\n"
            "Press OK to Continue\n"
            "Press Cancel to Quit.\n"
            "\n"
            "Please report what caused this error\n"
            "along with the information below.\n"
            "\n"
            "../Universal/StringMap: 586\n"
            "Failure Condition: newSize > 0\n");
}

TEST(RuntimeErrorAlert, MissingTextsAndNamesShowAsEmpty) {
  // The part that stays the same between the error name and the source line. It starts with the
  // line break that ends the title, so a missing name leaves "Runtime Error 9: " with its trailing
  // space.
  const std::string tail =
      "\nPress OK to Continue\nPress Cancel to Quit.\n\n"
      "Please report what caused this error\nalong with the information below.\n\n";
  // A message follows the condition on a line of its own, with no line break after it.
  EXPECT_EQ(FormatRuntimeErrorText(2, "Loader", 12, "0", "Window1.Action"),
            "Runtime Error 2: Invalid Class Definition" + tail + "Loader: 12\nFailure Condition: 0\nWindow1.Action");
  EXPECT_EQ(FormatRuntimeErrorText(9, nullptr, -1, nullptr, nullptr),
            "Runtime Error 9: " + tail + ": -1\nFailure Condition: \n");
  // The code is a signed 16-bit value.
  EXPECT_EQ(FormatRuntimeErrorText(short(0xffff), "f", 0, "c", ""),
            "Runtime Error -1: " + tail + "f: 0\nFailure Condition: c\n");
}

TEST(RuntimeErrorAlert, EveryCodeHasItsName) {
  struct Case {
    short code;
    const char* name;  // nil: the code has no name
  };
  // Codes 1 to 8 have names. The others are the neighbours at both ends, 0 and 9, then -1 and the
  // limits of a short, which would show a table read without a range check.
  const Case cases[] = {
      {1, "Plugin TOC Load Failure"},   {2, "Invalid Class Definition"},
      {3, "Unknown Class"},             {4, "Failed Assertion"},
      {5, "Unable to Write to Handle"}, {6, "CarbonLib 1.1 or Later Required"},
      {7, "Cannot Connect to Debugger"}, {8, "Unhandled Exception"},
      {0, nullptr},                     {9, nullptr},
      {-1, nullptr},                    {32767, nullptr},
      {-32768, nullptr},
  };
  for (const Case& c : cases) {
    if (c.name)
      EXPECT_STREQ(RuntimeErrorName(c.code), c.name) << c.code;
    else
      EXPECT_EQ(RuntimeErrorName(c.code), nullptr) << c.code;
  }
}

// A hook that records the last report and answers with gAnswer.
RuntimeErrorReport gLastReport;
int gReportCount = 0;
bool gAnswer = true;

bool RecordingHook(const RuntimeErrorReport& report) {
  // Copied, so that a test can look at the report after the alert call has returned.
  gLastReport = report;
  ++gReportCount;
  // True stands for OK and lets the caller go on; false stands for Cancel.
  return gAnswer;
}

class RuntimeErrorAlertHookTest : public testing::Test {
 protected:
  void SetUp() override {
    // The globals outlast a test, so the count and the answer start afresh each time, whatever the
    // test before left in them.
    gReportCount = 0;
    gAnswer = true;
    mPrevious = SetRuntimeErrorAlertHook(&RecordingHook);
  }
  void TearDown() override { SetRuntimeErrorAlertHook(mPrevious); }

  RuntimeErrorAlertHook mPrevious = nullptr;
};

TEST_F(RuntimeErrorAlertHookTest, HookReceivesTheReportAndOKContinues) {
  DisplayRuntimeErrorAlert(132, kErrorCannotConnectToDebugger, "../Debugger/Remote", 77, "connected", "no reply");
  // A fatal check, because gLastReport is not reset: without a new call the checks below would
  // read an old report.
  ASSERT_EQ(gReportCount, 1);
  EXPECT_EQ(gLastReport.code, kErrorCannotConnectToDebugger);
  EXPECT_EQ(gLastReport.sourceFile, "../Debugger/Remote");
  EXPECT_EQ(gLastReport.line, 77);
  EXPECT_EQ(gLastReport.condition, "connected");
  EXPECT_EQ(gLastReport.message, "no reply");
  EXPECT_EQ(gLastReport.text, FormatRuntimeErrorText(7, "../Debugger/Remote", 77, "connected", "no reply"));

  // Nil texts reach the hook as empty strings.
  DisplayRuntimeErrorAlert(131, kErrorFailedAssertion, nullptr, 1, nullptr, nullptr);
  ASSERT_EQ(gReportCount, 2);
  EXPECT_EQ(gLastReport.sourceFile, "");
  EXPECT_EQ(gLastReport.condition, "");
  EXPECT_EQ(gLastReport.message, "");

  // The short form supplies the code itself and has no message, so its text equals the one
  // formatted with code 4 and a nil message.
  ReportFailedAssertion("../Universal/StringMap", 586, "newSize > 0");
  ASSERT_EQ(gReportCount, 3);
  EXPECT_EQ(gLastReport.code, kErrorFailedAssertion);
  EXPECT_EQ(gLastReport.text, FormatRuntimeErrorText(4, "../Universal/StringMap", 586, "newSize > 0", nullptr));
}

TEST_F(RuntimeErrorAlertHookTest, SettingAHookReturnsThePreviousOne) {
  EXPECT_EQ(SetRuntimeErrorAlertHook(nullptr), &RecordingHook);
  // Puts the recording hook back and shows that nil was really stored by the line before.
  EXPECT_EQ(SetRuntimeErrorAlertHook(&RecordingHook), nullptr);
}

TEST_F(RuntimeErrorAlertHookTest, CancelEndsTheProcessWithStatus1) {
  gAnswer = false;
  // The call runs in a child process, which inherits the hook and the false answer; the exit ends
  // the child, and this process goes on.
  EXPECT_EXIT(ReportFailedAssertion("f", 1, "0"), testing::ExitedWithCode(1), "");
}

TEST(RuntimeErrorAlert, WithoutHookOrDisplayTheTextGoesToStderr) {
  // Copied before the variable is removed, as the pointer from getenv need not stay valid after
  // that.
  std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
  unsetenv("DISPLAY");
  RuntimeErrorAlertHook previous = SetRuntimeErrorAlertHook(nullptr);
  testing::internal::CaptureStderr();
  ReportFailedAssertion("../Universal/StringMap", 586, "newSize > 0");
  std::string printed = testing::internal::GetCapturedStderr();
  // Hook and display are restored before the check, so a failure here does not change what later
  // tests run with.
  SetRuntimeErrorAlertHook(previous);
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  // Searches for the text instead of comparing the whole output, since other lines may reach
  // stderr too.
  EXPECT_NE(printed.find(FormatRuntimeErrorText(4, "../Universal/StringMap", 586, "newSize > 0", nullptr)),
            std::string::npos)
      << printed;
}

}  // namespace
