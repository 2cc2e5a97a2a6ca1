// Captures runtime error reports in unit tests instead of showing the dialog.
// While no AlertCapture is alive, any report fails the running test.
#pragma once

#include <string>
#include <vector>

#include "runtime/app/RuntimeErrorAlert.h"

class AlertCapture {
 public:
  AlertCapture();
  ~AlertCapture();
  AlertCapture(const AlertCapture&) = delete;
  AlertCapture& operator=(const AlertCapture&) = delete;

  const std::vector<RuntimeErrorReport>& reports() const { return mReports; }
  size_t count() const { return mReports.size(); }
  // The condition texts of the reports, in order.
  std::vector<std::string> conditions() const;
  void clear() { mReports.clear(); }

 private:
  static bool Hook(const RuntimeErrorReport& report);
  std::vector<RuntimeErrorReport> mReports;
  AlertCapture* mPrevious;
};

// Installed by the test mains: reports outside an AlertCapture fail the test.
void InstallUnexpectedAlertHook();
