// The runtime's own minimal self-test framework: test cases in one list, newest
// first, run in order, and failures reported on standard error. Nothing in the
// runtime runs it; maintenance code and the runtime's own tests may. The list
// holds TestCaseItself from start-up on.
#pragma once

#include <cstdint>

class UnitTest {
 public:
  virtual ~UnitTest() = default;
  // In slot order: the body, the preparation, the clean-up.
  virtual void RunTest() = 0;
  virtual void SetUp() = 0;
  virtual void TearDown() = 0;

  UnitTest* next = nullptr;
};

// The built-in test case: all three operations do nothing.
class TestCaseItself : public UnitTest {
 public:
  void RunTest() override {}
  void SetUp() override {}
  void TearDown() override {}
};

// Puts the case at the head of the list.
void RegisterTestCase(UnitTest* test);
// SetUp, RunTest, TearDown of every case from the head on.
void RunAllTests();
// Empties the list; the cases themselves are left as they are.
void ClearTestCases();
// The head of the list; nil when it is empty.
UnitTest* FirstTestCase();
// Writes "<condition> at <file>:<line>" and an end of line to standard error.
void ReportTestFailure(UnitTest* test, const char* condition, const char* file, int32_t line);
