// The texts of the end-of-application alert for an exception nobody handled.
#include <gtest/gtest.h>

#include "runtime/exceptions/ExceptionTrampoline.h"

namespace {

TEST(UnhandledExceptionTexts, MessageNamesTheClassExplanationOnlyWhatIsSet) {
  const struct {
    const char* className;
    const char* message;
    int32_t number;
    const char* explanation;
  } cases[] = {
      {"NilObjectException", "", 0, ""},
      {"LoopError", "bad tick", 0, "Exception Message: bad tick\r"},
      {"LoopError", "", -7, "Exception Error Number: -7"},
      {"LoopError", "bad tick", 42, "Exception Message: bad tick\rException Error Number: 42"},
  };
  for (const auto& c : cases) {
    UnhandledExceptionTexts t = MakeUnhandledExceptionTexts(c.className, c.message, c.number);
    EXPECT_EQ(t.message, std::string("An exception of class ") + c.className +
                             " was not handled.  The application must shut down.");
    EXPECT_EQ(t.explanation, c.explanation);
  }
  // A class name that itself holds the placeholder is inserted once.
  EXPECT_EQ(MakeUnhandledExceptionTexts("%1", "", 0).message,
            "An exception of class %1 was not handled.  The application must shut down.");
}

}  // namespace
