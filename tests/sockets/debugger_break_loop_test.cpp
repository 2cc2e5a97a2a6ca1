// The debugging hooks and the break loop against a Python development side on
// a private local path, each session in a child process of its own (the
// debugging state is the process's, and a session may end it): the first
// line hook connects and stops, commands are served in arrival order and only
// the last one decides whether the program goes on, line and code-offset
// breakpoints stop where set, reads and stores at bad addresses are dropped,
// and a missing or vanishing development side ends the program with status 1.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <vector>

#include "DebuggerTestSupport.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/image/ImageLoader.h"
#include "runtime/loop/Pollables.h"
#include "sockets/debugger/DebuggerSupport.h"
#include "sockets/debugger/DebuggerWire.h"
#include "sockets/core/SocketCore.h"

namespace debugger_break_loop_test {

using namespace debugger_test_support;

// A page of code: a function whose 5-byte call to DebuggerHook sits at offset
// 0x40 (through a jump at 0x80, so the call is relative and short).
uint8_t* HookPage() {
  uint8_t* page = LowPages(4096, PROT_READ | PROT_WRITE | PROT_EXEC);
  memset(page, 0x90, 4096);
#ifdef __x86_64__
  const uint8_t prologue[] = {0x55, 0x48, 0x89, 0xE5};  // push rbp; mov rbp, rsp
#else
  const uint8_t prologue[] = {0x55, 0x89, 0xE5, 0x90};  // push ebp; mov ebp, esp
#endif
  memcpy(page, prologue, sizeof prologue);
  page[0x40] = 0xE8;
  int32_t rel = 0x80 - 0x45;
  memcpy(page + 0x41, &rel, 4);
  page[0x45] = 0x5D;  // pop
  page[0x46] = 0xC3;  // ret
  uintptr_t hook = reinterpret_cast<uintptr_t>(&DebuggerHook);
#ifdef __x86_64__
  page[0x80] = 0x48;
  page[0x81] = 0xB8;  // movabs rax, hook
  memcpy(page + 0x82, &hook, 8);
  page[0x8A] = 0xFF;
  page[0x8B] = 0xE0;  // jmp rax
#else
  page[0x80] = 0xB8;  // mov eax, hook
  memcpy(page + 0x81, &hook, 4);
  page[0x85] = 0xFF;
  page[0x86] = 0xE0;  // jmp eax
#endif
  return page;
}

class DebuggerBreakLoopTest : public debugger_test_support::DebuggerSessionTest {};

TEST_F(DebuggerBreakLoopTest, StopsServesCommandsInOrderAndGoesOnWhenTold) {
  uint8_t* data = LowPages(4096, PROT_READ | PROT_WRITE);
  uint8_t* readOnly = LowPages(4096, PROT_READ);
  uint8_t* code = HookPage();
  ASSERT_TRUE(data && readOnly && code);
  const uint32_t known = 0x11223344;
  memcpy(data, &known, 4);
  const std::string a = Hex32(uintptr_t(data)), b = Hex32(uintptr_t(data + 8));
  const std::string ro = Hex32(uintptr_t(readOnly));
  PythonPeer peer(kDevelopmentSide,
                  {mPath,
                   // "RUN" then "DW" in one read: the last result (0) keeps it stopped.
                   "RUN|DW " + a + "|",
                   "BRLA 00000010|BR 00000003|BR 00000010|BRLA FFFFFFFF|BPS 00001000|SB " + b +
                       " 000000FF|SW " + ro + " 12345678|DW 00000000|GAD 00000001 00000010|DSS 00000001 FFFFFFFF|DCFS 0|dw " + a + "|",
                   "-", "RUN|", "BPS 00000040|RUN|", "TOC|PID|RUN|"});
  ASSERT_EQ(peer.FirstLine(), "ready");
  int status = RunChild([&] {
    ImageParts parts;
    parts.code = code;
    parts.codeSize = 4096;
    parts.data = data;
    parts.dataSize = 4096;
    SetRunningImage(parts);
    RuntimeDebuggerEntry(12);
    if (data[8] != 0xFF || readOnly[0] != 0) return 3;
    RuntimeDebuggerEntry(2);   // no breakpoint: passes
    RuntimeDebuggerEntry(3);   // stops
    RuntimeDebuggerEntry(15);  // no breakpoint ("BR" of line 16 was outside the array): passes
    reinterpret_cast<void (*)()>(code)();
    return 0;
  });
  EXPECT_EQ(status, 0);
  const std::vector<std::string> expected = {
      "got:BREAK 0000000C",
      "got:VAL32 " + a + " 11223344",
      "got:VALCFS 0 00000600:",
      "got:VAL32 " + a + " 11223344",
      "got:BREAK 00000003",
      "got:BREAK ",
      "got:TOC " + Hex32(uintptr_t(data)),
      "got:PID ",
  };
  EXPECT_EQ(Transcript(peer), expected);
}

// Three levels of compiled methods with line hooks; the counter keeps each
// hook call a real call, not a jump that would drop the method's frame.
volatile int gStepSink = 0;
__attribute__((noinline)) void StepInner() {
  RuntimeDebuggerEntry(30);
  gStepSink = gStepSink + 1;
}
__attribute__((noinline)) void StepMiddle() {
  RuntimeDebuggerEntry(20);
  StepInner();
  RuntimeDebuggerEntry(21);
  gStepSink = gStepSink + 1;
}
__attribute__((noinline)) void StepOuter() {
  StepMiddle();
  RuntimeDebuggerEntry(10);
  gStepSink = gStepSink + 1;
}

TEST_F(DebuggerBreakLoopTest, StepOverStaysOutOfCalleesAndStepOutStopsInTheCaller) {
  PythonPeer peer(kDevelopmentSide, {mPath, "BRLA 00000040|BR 00000014|RUN|", "STEPOVER|", "STEPOUT|", "RUN|"});
  ASSERT_EQ(peer.FirstLine(), "ready");
  ImageParts parts;
  parts.code = LowPages(4096, PROT_READ);
  parts.codeSize = 4096;
  EXPECT_EQ(RunChild([&] {
              SetRunningImage(parts);
              RuntimeDebuggerEntry(1);
              StepOuter();
              return 0;
            }),
            0);
  EXPECT_EQ(Transcript(peer), (std::vector<std::string>{"got:BREAK 00000001", "got:BREAK 00000014",
                                                        "got:BREAK 00000015", "got:BREAK 0000000A"}));
}

TEST_F(DebuggerBreakLoopTest, AWatchedObjectIsReportedOnceWhenFreed) {
  OwnerObject* watched = NewOwner();
  OwnerObject* unwatched = NewOwner();
  if (uint64_t(uintptr_t(watched)) > 0xFFFFFFFFull || uint64_t(uintptr_t(unwatched)) > 0xFFFFFFFFull) {
    RuntimeUnlockObject(&watched->header);
    RuntimeUnlockObject(&unwatched->header);
    GTEST_SKIP() << "objects lie above the 32-bit addresses of the wire";
  }
  const std::string w = Hex32(uintptr_t(watched)), u = Hex32(uintptr_t(unwatched));
  PythonPeer peer(kDevelopmentSide, {mPath, "OWLS " + w + "|OWLS " + w + "|OWLS " + u + "|OWLR " + u + "|RUN|", "-", "RUN|"});
  ASSERT_EQ(peer.FirstLine(), "ready");
  EXPECT_EQ(RunChild([&] {
              RuntimeDebuggerEntry(1);
              DebugRuntimeInit();
              RuntimeUnlockObject(&unwatched->header);
              RuntimeUnlockObject(&watched->header);
              RuntimeDebuggerBreak();
              return 0;
            }),
            0);
  char hex[16];
  snprintf(hex, sizeof hex, "%lX", static_cast<unsigned long>(uintptr_t(watched)));
  EXPECT_EQ(Transcript(peer), (std::vector<std::string>{"got:BREAK 00000001", std::string("got:ODN ") + hex, "got:BREAK "}));
  RuntimeUnlockObject(&watched->header);
  RuntimeUnlockObject(&unwatched->header);
}

TEST_F(DebuggerBreakLoopTest, ADevelopmentSideThatGoesAwayEndsTheProgram) {
  PythonPeer peer(kDevelopmentSide, {mPath, "CLOSE"});
  ASSERT_EQ(peer.FirstLine(), "ready");
  int status = RunChild([] {
    RuntimeDebuggerEntry(1);
    return 0;
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(Transcript(peer), std::vector<std::string>{"got:BREAK 00000001"});
}

// A development machine that drops off a real network leaves the program's
// receive timing out or finding no route, not only reset: after the
// connection was made, any error of it ends the program as "QUIT" does.
int gInjectedErrno = 0;
ssize_t FailingReceive(int, void*, size_t, int) {
  errno = gInjectedErrno;
  return -1;
}

TEST_F(DebuggerBreakLoopTest, AnyErrorOfTheConnectionEndsTheProgram) {
  for (int error : {ETIMEDOUT, EHOSTUNREACH, ECONNRESET}) {
    SCOPED_TRACE(error);
    unlink(mPath.c_str());
    PythonPeer peer(kDevelopmentSide, {mPath, "DW 00000000|"});
    ASSERT_EQ(peer.FirstLine(), "ready");
    EXPECT_EQ(RunChild([&] {
                gInjectedErrno = error;
                gSocketFunctions.recv = FailingReceive;
                RuntimeDebuggerEntry(1);
                return 0;
              }),
              1);
    EXPECT_EQ(Transcript(peer), std::vector<std::string>{"got:BREAK 00000001"});
  }
}

// A development side that sends big lines or never reads: argv[1] the path,
// argv[2] what it does after the first BREAK, then its arguments.
//   store ADDRESS SIZE  stores a string of SIZE bytes with "SS", reads it back
//                       with "DS", prints "stored" when the reply holds it, then "RUN"
//   long SIZE           sends SIZE bytes without a carriage return
//   flood ADDRESS       sends "GAD" requests of 64 KiB and reads nothing, until
//                       the program holds it back for a second; prints how much
//                       the program's resident memory grew (in KiB), then closes
// Prints every line it reads as "got:" and the line (shortened), and "eof".
constexpr const char* kBulkSide = R"(
import socket, struct, sys, time
path, mode = sys.argv[1], sys.argv[2]
s = socket.socket(socket.AF_UNIX); s.bind(path); s.listen(1); print("ready")
c, _ = s.accept(); buf = b""
def line():
    global buf
    while b"\r" not in buf:
        d = c.recv(1 << 20)
        if not d: return None
        buf += d
    l, buf = buf.split(b"\r", 1)
    return l.decode("latin-1")
print("got:" + line())
if mode == "store":
    address, size = sys.argv[3], int(sys.argv[4])
    text = bytes(32 + i % 95 for i in range(size)).hex().upper()
    c.sendall(("SS %s 00000600:%s\rDS %s\r" % (address, text, address)).encode())
    reply = line()
    print("stored" if reply == "VALS %s 00000600:%s" % (address, text) else "got:" + (reply or "")[:40])
    c.sendall(b"RUN\r")
elif mode == "long":
    try:
        c.sendall(b"X" * int(sys.argv[3]))
    except OSError:
        pass
elif mode == "flood":
    pid = struct.unpack("3i", c.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, 12))[0]
    def resident():
        for l in open("/proc/%d/status" % pid):
            if l.startswith("VmRSS:"): return int(l.split()[1])
    before = resident(); requests = ("GAD %s 00010000\r" % sys.argv[3]).encode() * 256
    c.setblocking(False); pending = b""; held = None; start = time.time()
    while time.time() - start < 20 and resident() - before < 300000:
        pending = pending or requests
        try:
            pending = pending[c.send(pending):]; held = None
        except BlockingIOError:
            held = held or time.time()
            if time.time() - held > 1: break
            time.sleep(0.01)
    print("grew %d" % (resident() - before)); c.close(); sys.exit(0)
while True:
    l = line()
    if l is None: break
    print("got:" + l[:40])
print("eof")
)";

// A string store far longer than the system's buffers and the socket's old
// bound is served, and so is the reply that reads it back; a line past the
// stated maximum ends the session and the program.
TEST_F(DebuggerBreakLoopTest, LongLinesAreServedUpToTheMaximumThatEndsTheSession) {
  uint8_t* data = LowPages(4096, PROT_READ | PROT_WRITE);
  ASSERT_NE(data, nullptr);
  auto* variable = reinterpret_cast<stringStorage**>(data);
  *variable = string("old").ExtractStringStorage();
  const size_t size = 3000000;
  {
    PythonPeer peer(kBulkSide, {mPath, "store", Hex32(uintptr_t(variable)), std::to_string(size)});
    ASSERT_EQ(peer.FirstLine(), "ready");
    EXPECT_EQ(RunChild([&] {
                RuntimeDebuggerEntry(1);
                const string stored(*variable);
                if (size_t(stored.Length()) != size) return 3;
                for (size_t i = 0; i < size; i++)
                  if (uint8_t(stored.CString()[i]) != 32 + i % 95) return 4;
                return 0;
              }),
              0);
    EXPECT_EQ(Transcript(peer), (std::vector<std::string>{"got:BREAK 00000001", "stored"}));
  }
  stringStorage::RemoveReference(*variable);  // only the child stored another
  munmap(data, 4096);
  unlink(mPath.c_str());
  PythonPeer peer(kBulkSide, {mPath, "long", std::to_string(DebuggerLineBuffer::kMaxLineLength + 1)});
  ASSERT_EQ(peer.FirstLine(), "ready");
  EXPECT_EQ(RunChild([] {
              RuntimeDebuggerEntry(1);
              return 0;
            }),
            1);
  EXPECT_EQ(Transcript(peer), std::vector<std::string>{"got:BREAK 00000001"});
}

// Replies the development side never reads hold its further requests back
// instead of piling up: the program's memory stays bounded while it floods.
TEST_F(DebuggerBreakLoopTest, UnreadRepliesHoldTheDevelopmentSideBack) {
  uint8_t* data = LowPages(65536, PROT_READ | PROT_WRITE);
  ASSERT_NE(data, nullptr);
  PythonPeer peer(kBulkSide, {mPath, "flood", Hex32(uintptr_t(data))});
  ASSERT_EQ(peer.FirstLine(), "ready");
  EXPECT_EQ(RunChild([] {
              RuntimeDebuggerEntry(1);
              return 0;
            }),
            1);
  EXPECT_EQ(peer.ReadLine(kPatienceMilliseconds), "got:BREAK 00000001");
  const std::string grew = peer.ReadLine(kPatienceMilliseconds);
  ASSERT_EQ(grew.compare(0, 5, "grew "), 0) << grew;
  EXPECT_LT(atoi(grew.c_str() + 5), 64 * 1024) << "KiB";
  munmap(data, 65536);
}

// While the program stands still and nothing arrives, the break loop sleeps:
// a stop of more than a second takes a few turns, not one a millisecond.
struct TurnCounter : Pollable {
  void Poll() override { ++turns; }
  volatile int turns = 0;
};
TurnCounter gTurns;

TEST_F(DebuggerBreakLoopTest, WhileNothingArrivesTheBreakLoopSleeps) {
  PythonPeer peer(kDevelopmentSide, {mPath, "-"});
  ASSERT_EQ(peer.FirstLine(), "ready");
  int status = RunChild([] {
    RegisterPollable(&gTurns);
    // Two seconds into the stop the count is read, and the program ends.
    signal(SIGALRM, [](int) { _exit(gTurns.turns < 40 ? 0 : 3); });
    alarm(2);
    RuntimeDebuggerEntry(1);
    return 4;
  });
  EXPECT_EQ(status, 0);
}

TEST_F(DebuggerBreakLoopTest, QuitEndsTheProgram) {
  PythonPeer peer(kDevelopmentSide, {mPath, "quit|"});
  ASSERT_EQ(peer.FirstLine(), "ready");
  EXPECT_EQ(RunChild([] {
              RuntimeDebuggerEntry(1);
              return 0;
            }),
            1);
}

TEST_F(DebuggerBreakLoopTest, WithoutADevelopmentSideTheProgramReportsAndEnds) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  int status = RunChild([&] {
    // The report reaches the parent through the pipe as the child exits.
    RuntimeDebuggerBreak();  // not in debug mode: nothing
    DebugRuntimeInit();
    on_exit(
        [](int, void* fd) {
          ssize_t w = write(int(intptr_t(fd)), gAlertCondition.data(), gAlertCondition.size());
          (void)w;
        },
        reinterpret_cast<void*>(intptr_t(pipeFds[1])));
    RuntimeDebuggerBreak();
    return 0;
  });
  close(pipeFds[1]);
  char text[128] = {};
  ssize_t got = read(pipeFds[0], text, sizeof text - 1);
  close(pipeFds[0]);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(std::string(text, got > 0 ? size_t(got) : 0), "Could not locate the target IDE for debugging.");
}

// A break asked for while the program runs, after many hooks have passed by
// their fast path: the very next hook stops, a line hook with its line and an
// address hook at a call site without a breakpoint alike. The request is
// served by the socket layer alone, so no poller stops the program first.
TEST_F(DebuggerBreakLoopTest, ABreakAskedForWhileRunningStopsAtTheNextHook) {
  struct Case {
    const char* name;
    bool lineHook;
    const char* stop;
  };
  const Case cases[] = {{"line hook", true, "got:BREAK 00000032"}, {"address hook", false, "got:BREAK "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unlink(mPath.c_str());
    PythonPeer peer(kDevelopmentSide, {mPath, "BRLA 00000040|RUN|", "BREAK |", "RUN|"});
    ASSERT_EQ(peer.FirstLine(), "ready");
    uint8_t* code = HookPage();
    ASSERT_TRUE(code);
    EXPECT_EQ(RunChild([&] {
                ImageParts parts;
                parts.code = code;
                parts.codeSize = 4096;
                SetRunningImage(parts);
                RuntimeDebuggerEntry(1);
                for (int32_t i = 0; i < 1000; i++) {
                  RuntimeDebuggerEntry(2 + i % 60);
                  reinterpret_cast<void (*)()>(code)();
                }
                DebuggerState& state = GetDebuggerState();
                if (state.lineFastLimit == 0 || state.codeFastLimit == 0) return 4;  // the hooks went the slow way
                SendToDebugger("READY", string());
                for (int turns = 0; !state.breakRequested; turns++) {
                  if (turns > 10000) return 5;
                  PollSockets(true);
                  WaitForSocketReadiness(true, 1);
                }
                if (c.lineHook) RuntimeDebuggerEntry(50);
                else reinterpret_cast<void (*)()>(code)();
                return 0;
              }),
              0);
    EXPECT_EQ(Transcript(peer), (std::vector<std::string>{"got:BREAK 00000001", "got:READY ", c.stop}));
    munmap(code, 4096);
  }
}

}  // namespace debugger_break_loop_test
