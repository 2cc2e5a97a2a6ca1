// A test host's stream sockets share the budget of unread bytes that
// VQ_TEST_RECEIVE_BUDGET gives (in bytes) when it is set, so that an image
// test floods past the budget with megabytes instead of the half gigabyte of
// the real one.
#include <cstdlib>

#include "sockets/tcp/TCPSocketPosix.h"

namespace {

struct ReceiveBudgetFromEnvironment {
  ReceiveBudgetFromEnvironment() {
    const char* text = getenv("VQ_TEST_RECEIVE_BUDGET");
    if (text && *text) TCPSocketPosix::ReceiveBudget().limit = strtoull(text, nullptr, 10);
  }
} gReceiveBudgetFromEnvironment;

}  // namespace
