// The self-test list and its failure report; TestCaseItself joins the list
// during static initialisation, before main.
#include "system/UnitTestSupport.h"

#include <cstdio>

namespace {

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
  // Through stdio: the C++ streams would have to be set up (their locale and
  // eight stream objects) at every start of the host for this one report.
  std::fprintf(stderr, "%s at %s:%ld\n", condition ? condition : "", file ? file : "", long(line));
  std::fflush(stderr);
}
