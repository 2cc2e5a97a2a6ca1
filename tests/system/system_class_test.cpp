// The System object's own members: environment variables, the command line,
// the values only other platforms fill, the objects handed out per evaluation,
// and (in a private mount namespace, run_with_private_syslog.sh) the records
// Log sends to the system log.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/app/RuntimeGlobals.h"
#include "runtime/image/ExecutablePath.h"
#include "runtime/objects/RuntimeObject.h"
#include "system/NetworkClasses.h"
#include "system/SystemClass.h"

namespace system_class_test {

// Calls the System functions directly and compares their answers with what the process itself sees
// through getenv, a pipe or a socket. Str and Text carry strings across that border: Str makes a
// temporary whose storage a call can read, and Text copies a returned storage out and gives up its
// reference. Work that would disturb other tests is kept apart: the command line is read in forked
// children, and the log test runs only where an environment variable allows /dev/log to be
// replaced.
std::string Text(stringStorage* s) {
  std::string out(stringStorage::CString(s), size_t(stringStorage::Length(s)));
  stringStorage::RemoveReference(s);
  return out;
}

// The result is a temporary, so the pointer from Str(...).Storage() holds until the end of the
// calling expression and must not be kept in a variable.
string Str(const char* text) { return string(text); }

TEST(SystemClass, EnvironmentVariablesReadAndSetAsTheProcessSeesThem) {
  RuntimeObject* system = getSystemObject();
  setenv("VQ_SYSTEM_TEST_SET", "value one", 1);
  // Removed first, so that a value inherited from the shell cannot change the result.
  unsetenv("VQ_SYSTEM_TEST_UNSET");
  const struct {
    const char* name;
    const char* expected;
  } reads[] = {{"VQ_SYSTEM_TEST_SET", "value one"}, {"VQ_SYSTEM_TEST_UNSET", ""}, {"", ""}};
  for (const auto& r : reads) EXPECT_EQ(Text(SystemGetEnvVariable(system, Str(r.name).Storage())), r.expected) << r.name;

  // An empty name is ignored; an empty value leaves the variable set and empty.
  SystemSetEnvVariable(system, Str("").Storage(), Str("x").Storage());
  // A null storage is the empty string here.
  SystemSetEnvVariable(system, Str("VQ_SYSTEM_TEST_SET").Storage(), nullptr);
  // The getter answers "" for an unset variable too, so only getenv can show that the variable
  // still exists.
  ASSERT_NE(getenv("VQ_SYSTEM_TEST_SET"), nullptr);
  EXPECT_STREQ(getenv("VQ_SYSTEM_TEST_SET"), "");
  SystemSetEnvVariable(system, Str("VQ_SYSTEM_TEST_UNSET").Storage(), Str("new").Storage());
  EXPECT_EQ(Text(SystemGetEnvVariable(system, Str("VQ_SYSTEM_TEST_UNSET").Storage())), "new");
  unsetenv("VQ_SYSTEM_TEST_SET");
  unsetenv("VQ_SYSTEM_TEST_UNSET");
  RuntimeUnlockObject(system);
}

// The command line is built once per process, so each case runs in a child.
std::string CommandLineOf(const char* invoked, std::vector<const char*> arguments) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  // The child works on its own copy of the globals, so nothing it sets reaches the parent or the
  // next case.
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    SetInvokedProgramName(invoked);
    gRuntimeGlobals.argumentCount = int32_t(arguments.size());
    gRuntimeGlobals.argumentVector = const_cast<char**>(arguments.data());
    std::string first = Text(SystemGetCommandLine(nullptr));
    // Only a case with more than one argument can show a rebuild: with three, a second build would
    // give "app" alone and the answer would start with "changed: ".
    gRuntimeGlobals.argumentCount = 1;  // later changes are not seen
    std::string second = Text(SystemGetCommandLine(nullptr));
    std::string answer = first == second ? first : "changed: " + second;
    ssize_t written = write(fds[1], answer.data(), answer.size());
    // _exit skips the exit handlers and stdio buffers inherited from the test process, which would
    // otherwise run or be printed twice.
    _exit(written == ssize_t(answer.size()) ? 0 : 1);
  }
  // While the parent holds this end open, read never reports the end of the data and the loop
  // below would hang.
  close(fds[1]);
  std::string out;
  char buffer[256];
  // Reads to the end before waitpid, so a child blocked on a full pipe cannot leave both processes
  // waiting.
  for (ssize_t n; (n = read(fds[0], buffer, sizeof(buffer))) > 0;) out.append(buffer, size_t(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "child failed";
}

// The first argument, /opt/app/app, gives way to the invoked name; the later ones follow after
// single spaces, so "two words" can no longer be told from two arguments.
TEST(SystemClass, CommandLineJoinsTheProgramNameAsStartedAndTheArgumentsUnquoted) {
  EXPECT_EQ(CommandLineOf("./app", {"/opt/app/app"}), "./app");
  EXPECT_EQ(CommandLineOf("app", {"/opt/app/app", "two words", "-x"}), "app two words -x");
}

TEST(SystemClass, ValuesOfOtherPlatformsAreNeutral) {
  RuntimeObject* system = getSystemObject();
  for (int32_t index : {-1, 0, 5, 31, 32, 1000}) EXPECT_EQ(SystemGetPenButton(system, index), 0) << index;
  EXPECT_EQ(SystemGetPenPressure(system, 0), 0.0);
  EXPECT_EQ(SystemGetPenType(system, 0), 0);
  // Starts at 77 so that the 0 checked below must have been written by the call.
  int32_t result = 77;
  EXPECT_EQ(systemGestalt(system, Str("sysv").Storage(), &result), 0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(socketPPPStatus(system, 0), 0);
  EXPECT_EQ(systemGetKeyScript(system, 0), 0);
  // The value 3 is dropped: the getter still answers 0 afterwards.
  systemSetKeyScript(system, 0, 3);
  EXPECT_EQ(systemGetKeyScript(system, 0), 0);
  EXPECT_EQ(systemGetDefaultKeyChain(system, 0), nullptr);
  EXPECT_EQ(systemGetKeyChainCount(system, 0), 0);
  RuntimeUnlockObject(system);
}

TEST(SystemClass, SystemNetworkAndQuicktimeAreNewObjectsAtEachEvaluation) {
  RuntimeObject* a = getSystemObject();
  RuntimeObject* b = getSystemObject();
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);
  EXPECT_STREQ(stringStorage::CString(a->classPtr->name), "_SystemClass");
  // All four stay alive until they have been compared; if one were unlocked earlier, its address
  // could be used again for the next and the inequality would prove nothing.
  RuntimeObject* made[4] = {SystemGetNetwork(a, 0), SystemGetNetwork(a, 0), systemGetQTInstallStatus(a, 0),
                            systemGetQTInstallStatus(a, 0)};
  for (RuntimeObject* o : made) ASSERT_NE(o, nullptr);
  EXPECT_NE(made[0], made[1]);
  EXPECT_NE(made[2], made[3]);
  EXPECT_STREQ(stringStorage::CString(made[0]->classPtr->name), "Network");
  EXPECT_EQ(QTInstalledGetter(made[2], 0), 0);
  EXPECT_EQ(NetworkSafeToConnect(made[0]), 0);
  for (RuntimeObject* o : made) RuntimeUnlockObject(o);
  RuntimeUnlockObject(a);
  RuntimeUnlockObject(b);
}

// Records that reach a datagram socket bound at /dev/log; only inside the
// private mount namespace that run_with_private_syslog.sh makes.
TEST(PrivateSyslog, LogSendsOneRecordPerCallAtTheMappedPriority) {
  if (!getenv("VQ_PRIVATE_SYSLOG")) GTEST_SKIP() << "runs in a private mount namespace (run_with_private_syslog.sh)";
  int listener = socket(AF_UNIX, SOCK_DGRAM, 0);
  ASSERT_GE(listener, 0);
  struct sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  strcpy(address.sun_path, "/dev/log");
  // bind fails when the path already exists, even if no one listens there.
  unlink(address.sun_path);
  ASSERT_EQ(bind(listener, reinterpret_cast<struct sockaddr*>(&address), sizeof(address)), 0);
  SetInvokedProgramName("vq-log-test");
  const struct {
    int32_t level;
    const char* message;
    int priority;  // -1: no record
  } cases[] = {{1000, "emergency", 0}, {1001, "alert", 1},  {1002, "critical", 2}, {1003, "error", 3},
               {1004, "warning", 4},   {1005, "notice", 5}, {1006, "info", 6},     {1007, "debug", 7},
               {1008, "success", 6},   {42, "other", 6},    {1000, "", -1}};
  // Levels 1000 to 1007 map to priorities 0 to 7 in order; 1008 and the unknown level 42 both give
  // 6, and an empty message sends nothing.
  for (const auto& c : cases) {
    SystemLogger(nullptr, c.level, Str(c.message).Storage());
    struct pollfd p = {listener, POLLIN, 0};
    // A missing record can only be shown by waiting, so that case costs the full 200 ms; an
    // expected record may take up to 5 s but ends the wait as soon as it arrives.
    bool arrived = poll(&p, 1, c.priority < 0 ? 200 : 5000) == 1;
    ASSERT_EQ(arrived, c.priority >= 0) << c.level << " " << c.message;
    if (!arrived) continue;
    char record[512];
    // One recv takes one whole datagram, so a record is never split or joined; the byte held back
    // is for the closing zero.
    ssize_t n = recv(listener, record, sizeof(record) - 1, 0);
    ASSERT_GT(n, 0);
    record[n] = 0;
    std::string text(record);
    // The number is the syslog user facility, 8, plus the priority: level 1003 gives "<11>".
    // Without a '>' in the text, npos + 1 wraps to 0 and the empty string fails the comparison.
    EXPECT_EQ(text.substr(0, text.find('>') + 1), "<" + std::to_string(8 + c.priority) + ">") << text;
    EXPECT_NE(text.find("vq-log-test[" + std::to_string(getpid()) + "]: " + c.message), std::string::npos) << text;
  }
  close(listener);
  // Closing the socket leaves its file behind.
  unlink("/dev/log");
}

}  // namespace system_class_test
