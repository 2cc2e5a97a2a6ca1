// Alert capture for unit tests.
#include "support/AlertCapture.h"

#include <gtest/gtest.h>

namespace {
// Innermost live capture; outer ones are chained through mPrevious, and null means none is alive.
AlertCapture* gActive = nullptr;

bool UnexpectedAlert(const RuntimeErrorReport& report) {
  ADD_FAILURE() << "unexpected runtime error alert:\n" << report.text;
  return true;
}
}  // namespace

AlertCapture::AlertCapture() : mPrevious(gActive) {
  gActive = this;
  SetRuntimeErrorAlertHook(&AlertCapture::Hook);
}

AlertCapture::~AlertCapture() {
  // Captures must die in reverse order of creation: were an outer one destroyed first, the inner
  // one would later restore a dangling pointer here.
  gActive = mPrevious;
  // With an outer capture remaining, Hook stays installed and reports go to that one again.
  if (!gActive) SetRuntimeErrorAlertHook(&UnexpectedAlert);
}

bool AlertCapture::Hook(const RuntimeErrorReport& report) {
  if (!gActive) return UnexpectedAlert(report);
  gActive->mReports.push_back(report);
  return true;
}

std::vector<std::string> AlertCapture::conditions() const {
  std::vector<std::string> r;
  for (const auto& report : mReports) r.push_back(report.condition);
  return r;
}

void InstallUnexpectedAlertHook() { SetRuntimeErrorAlertHook(&UnexpectedAlert); }
