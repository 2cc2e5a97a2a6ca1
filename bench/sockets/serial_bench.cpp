// A Serial served by the real main loop against a plain blocking read loop on
// the same pseudo-terminal in the same run: 10 MB from a Python writer on the
// master side. And the CPU time of an idle loop with an open port against the
// loop with the port closed, in spells taking turns.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "IdleLoopCPU.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/objects/definition_builder.h"
#include "sockets/serial/SerialClasses.h"
#include "sockets/serial/SerialObjects.h"
#include "sockets/serial/SerialPosix.h"
#include "support/BenchRatio.h"
#include "support/PassesInTurns.h"

namespace {

constexpr int64_t kTotal = 10 << 20;

// A pseudo-terminal pair; the slave's path.
struct PtyPair {
  PtyPair() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    path = ptsname(master);
  }
  ~PtyPair() { close(master); }
  int master = -1;
  std::string path;
};

// python3 writing kTotal bytes to the master (its standard input) in 64 KiB pieces.
pid_t StartWriter(int master) {
  pid_t pid = fork();
  if (pid == 0) {
    dup2(master, 0);
    std::string script = "import os\nb = b'\\x55' * 65536\nn = " + std::to_string(kTotal) +
                         "\nwhile n > 0:\n    n -= os.write(0, b[:min(n, 65536)])\n";
    execlp("python3", "python3", "-S", "-c", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

void StopWriter(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

void BM_BlockingPtyRead(benchmark::State& state) {
  for (auto _ : state) {
    PtyPair pair;
    int slave = open(pair.path.c_str(), O_RDWR | O_NOCTTY);
    struct termios raw;
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    pid_t writer = StartWriter(pair.master);
    int64_t got = 0;
    static char buffer[65536];
    while (got < kTotal) {
      ssize_t n = read(slave, buffer, sizeof buffer);
      if (n <= 0) break;
      got += n;
    }
    StopWriter(writer);
    close(slave);
    if (got != kTotal) state.SkipWithError("bytes lost");
  }
  state.SetBytesProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_BlockingPtyRead)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int64_t gSerialReceived = 0;

void CountBytes(RuntimeObject* serial) {
  stringStorage* all = serialReadAll(serial, nullptr);
  gSerialReceived += stringStorage::Length(all);
  stringStorage::RemoveReference(all);
}

ObjectDefinition* CountingSerialDefinition() {
  static ObjectDefinition* d = [] {
    ObjectDefinition* definition = test_definitions::NewDefinition("BenchCountingSerial", GetSerialDefinition());
    definition->objectSize = GetSerialDefinition()->objectSize;
    test_definitions::AddHandler(definition, "DataAvailable", reinterpret_cast<void*>(&CountBytes));
    return definition;
  }();
  return d;
}

RuntimeObject* OpenSerialOn(const std::string& path) {
  RuntimeObject* serial = ObjectDefinition::NewInstance(CountingSerialDefinition());
  string text(path.c_str());
  RuntimeObject* port = getSerialPortByPath(nullptr, text.Storage());
  AsSerial(serial)->serialPort = port;
  AsSerial(serial)->baud = 115200;
  serialOpen(serial);
  return serial;
}

void BM_SerialMainLoopRead(benchmark::State& state) {
  for (auto _ : state) {
    PtyPair pair;
    gSerialReceived = 0;
    RuntimeObject* serial = OpenSerialOn(pair.path);
    pid_t writer = StartWriter(pair.master);
    while (gSerialReceived < kTotal && AsSerial(serial)->lastErrorCode == 0) DoOneEvent(true);
    StopWriter(writer);
    RuntimeUnlockObject(serial);
    if (gSerialReceived != kTotal) state.SkipWithError("bytes lost");
  }
  state.SetBytesProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_SerialMainLoopRead)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// At least half the throughput of the blocking loop.
VQ_BENCH_RATIO("BM_SerialMainLoopRead/iterations:1/real_time", "BM_BlockingPtyRead/iterations:1/real_time", 2.0);

// The CPU time of the loop's thread in idle spells with the port open,
// against spells with the same port closed. A spell costs the wake that ends
// it, whose CPU time swings by a factor of five with the machine's load (a
// bare poll shows it too), and the swing drifts over seconds: measured one
// after the other the two sides differ by it, not by the port. So open and
// closed spells take turns (PassesInTurns.h), the port opened or closed and
// the loop settled before a spell, outside its time, and the ratio is of the
// medians of many short spells, each of ten wakes so that one slow wake
// counts for a tenth. The time is the loop thread's: under the emulator the
// process's also holds its own threads', which swing more than the loop
// spends. (That an idle open port leaves the device polling task stopped, a
// wake every 1666 ms, the device tests check.)
constexpr int kIdleRounds = 31;
constexpr unsigned kIdleSpellMilliseconds = 100;
constexpr int kWakesPerSpell = 10;

using idle_loop_cpu::IdleSpellCPUSeconds;

// The port every spell uses, made on the first spell (which counts for
// neither side): the loop's first spell sets up the toolkit.
RuntimeObject* IdlePort() {
  static PtyPair pair;
  static RuntimeObject* serial = [] {
    RuntimeObject* made = OpenSerialOn(pair.path);
    RuntimeDoEvents(nullptr, 1000);
    return made;
  }();
  return serial;
}

// A spell with the port open or closed: the CPU seconds of its wakes, or -1
// when the port did not open again.
double IdleSpell(bool open) {
  RuntimeObject* serial = IdlePort();
  if (open && !AsSerial(serial)->open && !serialOpen(serial)) return -1;
  if (!open && AsSerial(serial)->open) serialClose(serial);
  idle_loop_cpu::SettleLoop();
  double seconds = 0;
  for (int i = 0; i < kWakesPerSpell; ++i)
    seconds += IdleSpellCPUSeconds(kIdleSpellMilliseconds / kWakesPerSpell);
  return seconds;
}

double IdleSpellWithOpenPort() { return IdleSpell(true); }
double IdleSpellWithClosedPort() { return IdleSpell(false); }

vqbench::PassesInTurns gIdleSpells(IdleSpellWithOpenPort, IdleSpellWithClosedPort, 1, "the port did not open again");

void BM_IdleLoopWithOpenSerialPort(benchmark::State& state) { gIdleSpells.Report(state, vqbench::kSubjectSide); }
void BM_IdleLoopWithClosedSerialPort(benchmark::State& state) { gIdleSpells.Report(state, vqbench::kBaselineSide); }
BENCHMARK(BM_IdleLoopWithOpenSerialPort)->Apply(vqbench::InTurns<1, kIdleRounds, benchmark::kMillisecond>);
BENCHMARK(BM_IdleLoopWithClosedSerialPort)->Apply(vqbench::InTurns<1, kIdleRounds, benchmark::kMillisecond>);
// CPU seconds of the loop's thread in a spell.
VQ_BENCH_RATIO("BM_IdleLoopWithOpenSerialPort/iterations:1/repeats:31/manual_time",
               "BM_IdleLoopWithClosedSerialPort/iterations:1/repeats:31/manual_time", 1.2);

}  // namespace
