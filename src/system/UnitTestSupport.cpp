// The self-test list and its failure report; TestCaseItself joins the list
// during static initialisation, before main.
#include "system/UnitTestSupport.h"

#include <iostream>

namespace {

// The standard streams must exist before anything here may report.
std::ios_base::Init gStreams;

UnitTest* gTestCases = nullptr;
TestCaseItself gTestCaseItself;

struct RegisterTestCaseItself {
  RegisterTestCaseItself() {
    gTestCaseItself.next = nullptr;
    RegisterTestCase(&gTestCaseItself);
  }
} gRegisterTestCaseItself;

}  // namespace

void RegisterTestCase(UnitTest* test) {
  if (!test) return;
  test->next = gTestCases;
  gTestCases = test;
}

void RunAllTests() {
  for (UnitTest* test = gTestCases; test; test = test->next) {
    test->SetUp();
    test->RunTest();
    test->TearDown();
  }
}

void ClearTestCases() { gTestCases = nullptr; }

UnitTest* FirstTestCase() { return gTestCases; }

void ReportTestFailure(UnitTest*, const char* condition, const char* file, int32_t line) {
  std::cerr << (condition ? condition : "") << " at " << (file ? file : "") << ":" << line << std::endl;
}
