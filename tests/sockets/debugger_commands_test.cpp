// The debugger's value commands against a Python development side: a golden
// transcript over known strings, pointer strings, objects, variants, property
// getters, an array, the stack crawl through two functions of a generated
// image with symbols and the thread list; a hostile development side whose
// reads and stores name memory that is not what they say; exception traps,
// freed-array notices, the shutdown and the object dump.
#include <glib.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <cmath>
#include <cstddef>
#include <fstream>
#include <sstream>

#include "DebuggerTestSupport.h"
#include "SerialTestSupport.h"
#include "runtime/arrays/RuntimeArray.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/image/ImageLoader.h"
#include "runtime/loop/Pollables.h"
#include "runtime/loop/Timer.h"
#include "runtime/objects/definition_builder.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/threads/RuntimeThread.h"
#include "runtime/variants/Variant.h"
#include "sockets/debugger/DebuggerInspect.h"
#include "sockets/debugger/DebuggerSupport.h"
#include "sockets/ipc/IPCSocketClass.h"

namespace debugger_commands_test {

using namespace debugger_test_support;

struct ProbeObject {
  RuntimeObject header;
  int32_t pad[2];
  int32_t count;  // at 32 in the i386 build
  stringStorage* name;
  RuntimeObject* child;
  int64_t big;
  float single;
  double dbl;
};

RuntimeObject* gSpare = nullptr;
// A getter that hands out the only reference to its object.
RuntimeObject* SpareGetter(RuntimeObject*, int32_t) { return gSpare; }

RuntimeClass* NamedClass(const char* name, int32_t propertyCount) {
  RuntimeClass* cls = RuntimeNewClass(nullptr, 0, 0, 0, 0, propertyCount);
  cls->name = string(name).ExtractStringStorage();
  cls->instanceSize = int32_t(sizeof(ProbeObject));
  return cls;
}

RuntimeClass* ProbeClass() {
  static RuntimeClass* cls = [] {
    RuntimeClass* c = NamedClass("Probe", 5);
    const struct {
      const char* name;
      size_t offset;
      void* getter;
    } properties[] = {
        {"Count%i4%", offsetof(ProbeObject, count), reinterpret_cast<void*>(&intGetter)},
        {"Name%s%", offsetof(ProbeObject, name), reinterpret_cast<void*>(&stringGetter)},
        {"Child%o%", offsetof(ProbeObject, child), reinterpret_cast<void*>(&objGetter)},
        {"Spare%o%", 0, reinterpret_cast<void*>(&SpareGetter)},
        {"Plain%i4%", offsetof(ProbeObject, count), nullptr},  // a default accessor
    };
    for (size_t i = 0; i < sizeof properties / sizeof properties[0]; i++) {
      c->properties[i].name = string(properties[i].name).ExtractStringStorage();
      c->properties[i].parameter = int32_t(properties[i].offset);
      c->properties[i].getter = properties[i].getter;
    }
    return c;
  }();
  return cls;
}

bool Above32Bits(const void* p) { return uint64_t(uintptr_t(p)) > 0xFFFFFFFFull; }

std::string Offset(size_t offset) { return Hex32(offset); }

// Two functions of an image: "Outer" at 0 calls "Inner" at 0x100, whose call
// to DebuggerHook sits at 0x140; symbols name both.
struct CrawlImage {
  uint8_t* code = nullptr;
  std::vector<uint8_t> symbols;
};

void PutFunction(uint8_t* page, uint32_t start, uint32_t callAt, uint32_t target) {
#ifdef __x86_64__
  const uint8_t prologue[] = {0x55, 0x48, 0x89, 0xE5};
#else
  const uint8_t prologue[] = {0x55, 0x89, 0xE5, 0x90};
#endif
  memcpy(page + start, prologue, sizeof prologue);
  page[callAt] = 0xE8;
  int32_t rel = int32_t(target) - int32_t(callAt + 5);
  memcpy(page + callAt + 1, &rel, 4);
  page[callAt + 5] = 0x5D;
  page[callAt + 6] = 0xC3;
}

CrawlImage MakeCrawlImage() {
  CrawlImage image;
  uint8_t* page = LowPages(4096, PROT_READ | PROT_WRITE | PROT_EXEC);
  memset(page, 0x90, 4096);
  PutFunction(page, 0x000, 0x010, 0x100);
  PutFunction(page, 0x100, 0x140, 0x180);
  uintptr_t hook = reinterpret_cast<uintptr_t>(&DebuggerHook);
#ifdef __x86_64__
  page[0x180] = 0x48;
  page[0x181] = 0xB8;
  memcpy(page + 0x182, &hook, 8);
  page[0x18A] = 0xFF;
  page[0x18B] = 0xE0;
#else
  page[0x180] = 0xB8;
  memcpy(page + 0x181, &hook, 4);
  page[0x185] = 0xFF;
  page[0x186] = 0xE0;
#endif
  image.code = page;
  const uint32_t words[] = {2, 0x000, 0, 0x100, 6};
  image.symbols.resize(sizeof words);
  memcpy(image.symbols.data(), words, sizeof words);
  const char names[] = "Outer\0Inner";
  image.symbols.insert(image.symbols.end(), names, names + sizeof names);
  return image;
}

// Listens on argv[1] (or, for "tcp", on a free port of 127.0.0.1, printed
// instead of "ready"); each further argument is "prefix=>answer": the answer
// ("|" standing for a carriage return) goes out when a line starting with the
// prefix arrives, one argument after the other; an answer that begins with
// "~" goes out 600 ms later. Prints every line as "got:"
// and the line, then "eof" when the program goes away.
constexpr const char* kTriggeredSide = R"(
import socket, sys, time
path = sys.argv[1]; answers = [a.split("=>", 1) for a in sys.argv[2:]]
if path == "tcp":
    s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(1); print(s.getsockname()[1])
else:
    s = socket.socket(socket.AF_UNIX); s.bind(path); s.listen(1); print("ready")
c, _ = s.accept(); buf = b""; n = 0
while True:
    d = c.recv(65536)
    if not d: break
    buf += d
    while b"\r" in buf:
        line, buf = buf.split(b"\r", 1)
        text = line.decode("utf-8", "replace")
        print("got:" + text)
        if n < len(answers) and text.startswith(answers[n][0]):
            answer = answers[n][1]
            if answer.startswith("~"): time.sleep(0.6); answer = answer[1:]
            c.sendall(answer.replace("|", "\r").encode()); n += 1
print("eof")
)";

class DebuggerCommandsTest : public DebuggerSessionTest {};

TEST(DebuggerCommandResult, OnlyTheCommandsThatGoOnLetTheBreakLoopEnd) {
  const struct {
    const char* kind;
    int32_t result;
  } cases[] = {{"STEP", 1}, {"stepover", 1}, {"STEPOUT", 1}, {"BREAK", 1}, {"PID", 0}, {"DW", 0},
               {"XYZZY", 0}, {"", 0}, {"RUNS", 0}, {"run", 1}};
  for (const auto& c : cases) EXPECT_EQ(DispatchDebuggerCommand(string(c.kind), string()), c.result) << c.kind;
  EXPECT_EQ(GetDebuggerState().stepMode, 0) << "the last RUN leaves the program running";
  EXPECT_EQ(GetDebuggerState().breakRequested, 0);
}

TEST_F(DebuggerCommandsTest, GoldenTranscriptOfTheValueCommands) {
  auto* probe = reinterpret_cast<ProbeObject*>(RuntimeNewObject(ProbeClass()));
  gSpare = RuntimeNewObject(ProbeClass());
  RuntimeObject* seven = Int32ToVariant(7);
  RuntimeArray* array = CreateArray(2, kArrayInt32, 3, 4);
  uint8_t* data = LowPages(4096, PROT_READ | PROT_WRITE);
  if (Above32Bits(probe) || Above32Bits(gSpare) || Above32Bits(seven) || Above32Bits(array) ||
      Above32Bits(array->storage)) {
    RuntimeUnlockObject(&probe->header);
    RuntimeUnlockObject(gSpare);
    RuntimeUnlockObject(seven);
    RuntimeUnlockArray(array);
    GTEST_SKIP() << "the runtime's records lie above the 32-bit addresses of the wire";
  }
  probe->count = 0x0102032A;
  probe->name = string("pname").ExtractStringStorage();
  probe->big = 0x1122334455667788LL;
  probe->single = 1.5f;
  probe->dbl = 1.5;
  // The program's variables, each in a slot of its own.
  auto slot = [&](int n) { return reinterpret_cast<uintptr_t*>(data + 16 * n); };
  *slot(0) = uintptr_t(string("Hello").ExtractStringStorage());
  memcpy(data + 0x200, "abc", 4);
  *slot(1) = uintptr_t(data + 0x200);
  memcpy(data + 0x220, "\x03xyz", 4);
  *slot(2) = uintptr_t(data + 0x220);
  const uint32_t wide[] = {'h', 'i', 0};
  memcpy(data + 0x240, wide, sizeof wide);
  *slot(3) = uintptr_t(data + 0x240);
  *slot(4) = uintptr_t(probe);
  *slot(5) = uintptr_t(seven);
  *slot(6) = uintptr_t(probe);
  *slot(7) = 0;
  *slot(8) = uintptr_t(string("old").ExtractStringStorage());
  auto at = [&](int n) { return Hex32(uintptr_t(slot(n))); };
  const std::string p = Hex32(uintptr_t(probe)), spare = Hex32(uintptr_t(gSpare)), arr = Hex32(uintptr_t(array));
  const std::string main = Hex32(uintptr_t(GetMainThreadImp()));
  CrawlImage image = MakeCrawlImage();

  const std::vector<std::string> requests = {
      "DS " + at(0), "DS " + at(0) + " 00000002", "DCS " + at(1), "DCS " + at(7), "DPS " + at(2), "DWS " + at(3),
      "DO " + at(4), "DO " + at(7), "DV " + at(5), "DV " + at(6), "DV " + at(7), "DOC " + p,
      "SS " + at(8) + " 00000600:6E6577", "DS " + at(8),
      "DPVI " + p + " intGetter " + Offset(offsetof(ProbeObject, count)),
      "DPVB " + p + " intGetter " + Offset(offsetof(ProbeObject, count)),
      "DPVH " + p + " Probe.Count%i4% " + Offset(offsetof(ProbeObject, count)),
      "DPVL " + p + " int64Getter " + Offset(offsetof(ProbeObject, big)),
      "DPVF " + p + " singleGetter " + Offset(offsetof(ProbeObject, single)),
      "DPVD " + p + " doubleGetter " + Offset(offsetof(ProbeObject, dbl)),
      "DPVS " + p + " Name%s% " + Offset(offsetof(ProbeObject, name)),
      "DPVO " + p + " Child%o% " + Offset(offsetof(ProbeObject, child)),
      "DPVV " + p + " objGetter " + Offset(offsetof(ProbeObject, child)),
      "DPVO " + p + " Spare%o% 00000000",
      "DPVI " + p + " Plain%i4% 00000000",
  };
  std::string first;
  for (const std::string& r : requests) first += r + "|";
  PythonPeer peer(kTriggeredSide, {mPath, "BREAK 0000000C=>" + first + "BPS 00000140|RUN|",
                                   "BREAK =>SC 00000000|LTI|DABB " + arr + "|RUN|"});
  ASSERT_EQ(peer.FirstLine(), "ready");
  int status = RunChild([&] {
    ImageParts parts;
    parts.code = image.code;
    parts.codeSize = 4096;
    parts.data = data;
    parts.dataSize = 4096;
    parts.symbols = image.symbols.data();
    parts.symbolsSize = uint32_t(image.symbols.size());
    SetRunningImage(parts);
    RuntimeDebuggerEntry(12);
    // The kept object went with the end of the stop; the stored string is there.
    if (DebuggerObjectIsLive(uintptr_t(gSpare))) return 3;
    if (string(reinterpret_cast<stringStorage*>(*slot(8))).Compare(string("new")) != 0) return 4;
    reinterpret_cast<void (*)()>(image.code)();
    return 0;
  });
  EXPECT_EQ(status, 0);
  std::vector<std::string> lines = Transcript(peer);
  // The saved frame pointers of the crawl are the child's own: only their presence is compared.
  for (std::string& line : lines)
    if (line.compare(0, 8, "got:SFR ") == 0 && line.size() > 16) line.replace(8, 8, "FP");
  const std::string reply = "got:VAL";
  const std::vector<std::string> expected = {
      "got:BREAK 0000000C",
      "got:VALS " + at(0) + " 00000600:48656C6C6F",
      "got:VALS " + at(0) + " 00000002 00000600:4865",
      "got:VALCS " + at(1) + " 0000FFFF:61626300",
      "got:VALCS " + at(7) + " 00000600:",
      "got:VALPS " + at(2) + " 0000FFFF:0378797A",
      "got:VALWS " + at(3) + " 00000100:680069000000",
      "got:VALO " + at(4) + " " + p + " Probe",
      "got:VALO " + at(7) + " 00000000",
      "got:VALV " + at(5) + " 00000002 " + Text(EncodeDebugString(string::Adopt(VariantToString(seven)))),
      "got:VALV " + at(6) + " 00000009 " + p + " Probe",
      "got:VALV " + at(7) + " 00000000",
      "got:VALOC " + p + " Probe",
      "got:VALS " + at(8) + " 00000600:6E6577",
      "got:VALPVI " + p + " intGetter " + Offset(offsetof(ProbeObject, count)) + " 0102032A",
      "got:VALPVB " + p + " intGetter " + Offset(offsetof(ProbeObject, count)) + " 2A",
      "got:VALPVH " + p + " Probe.Count%i4% " + Offset(offsetof(ProbeObject, count)) + " 032A",
      "got:VALPVL " + p + " int64Getter " + Offset(offsetof(ProbeObject, big)) + " 1122334455667788",
      "got:VALPVF " + p + " singleGetter " + Offset(offsetof(ProbeObject, single)) + " 3FC00000",
      "got:VALPVD " + p + " doubleGetter " + Offset(offsetof(ProbeObject, dbl)) + " 3FF8000000000000",
      "got:VALPVS " + p + " Name%s% " + Offset(offsetof(ProbeObject, name)) + " 00000600:706E616D65",
      "got:VALPVO " + p + " Child%o% " + Offset(offsetof(ProbeObject, child)) + " 00000000",
      "got:VALPVV " + p + " objGetter " + Offset(offsetof(ProbeObject, child)) + " 00000000",
      "got:VALPVO " + p + " Spare%o% 00000000 " + spare + " Probe",
      "got:BREAK ",
      "got:SFR FP 00000600:496E6E6572 00000045",
      "got:SFR FP 00000600:4F75746572 00000015",
      "got:SC 00000000",
      "got:TIE " + main + " 00000000 00000000",
      "got:LTI " + main,
      "got:VALABB " + arr + " " + Hex32(uintptr_t(array->storage)) + " 00000003 00000004",
  };
  EXPECT_EQ(lines, expected);
  RuntimeUnlockObject(&probe->header);
  RuntimeUnlockObject(gSpare);
  RuntimeUnlockObject(seven);
  RuntimeUnlockArray(array);
}

TEST_F(DebuggerCommandsTest, AHostileDevelopmentSideLeavesTheProgramIntact) {
  // A data page, then a page that cannot be read: a string without its zero
  // runs into it; a read-only page holds a variable that cannot be stored.
  uint8_t* data = LowPages(3 * 4096, PROT_READ | PROT_WRITE);
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(mprotect(data + 4096, 4096, PROT_NONE), 0);
  ASSERT_EQ(mprotect(data + 8192, 4096, PROT_READ), 0);
  auto slot = [&](int n) { return reinterpret_cast<uintptr_t*>(data + 16 * n); };
  memset(data + 4096 - 8, 'x', 8);
  *slot(0) = uintptr_t(data + 4096 - 8);  // bytes running into the unreadable page
  *slot(1) = uintptr_t(data + 4096);      // pointing into it
  *slot(2) = uintptr_t(data + 0x300);     // pointing at bytes that are no record
  memset(data + 0x300, 0x41, 64);
  *slot(3) = 0x41414141;                  // a known value, read again at the end
  auto at = [&](int n) { return Hex32(uintptr_t(slot(n))); };
  const std::string unreadable = Hex32(uintptr_t(data + 4096)), readOnly = Hex32(uintptr_t(data + 8192));
  const std::string notObject = Hex32(uintptr_t(data + 0x300));
  const std::vector<std::string> requests = {
      "DS 00000000", "DS " + at(2), "DS " + unreadable, "DCS " + at(0), "DCS " + at(1), "DPS " + at(1),
      "DWS " + at(0), "DO " + at(2), "DO " + unreadable, "DV " + at(2), "DOC " + notObject, "DOC 00000001",
      "DABB " + notObject, "DABB " + unreadable, "SS " + at(2) + " 00000600:41", "SS " + readOnly + " 00000600:41",
      "SS " + unreadable + " 00000600:41", "DPVI " + notObject + " intGetter 00000000",
      "DPVI 00000000 intGetter " + at(3), "DPVI " + notObject + " RuntimeExit 00000000",
      "DPVS " + notObject + " Name%s% 00000000", "SC 00000001", "SB " + readOnly + " 000000FF",
      "DW " + at(3),
  };
  std::string line;
  for (const std::string& r : requests) line += r + "|";
  PythonPeer peer(kTriggeredSide, {mPath, "BREAK=>" + line + "RUN|"});
  ASSERT_EQ(peer.FirstLine(), "ready");
  int status = RunChild([&] {
    RuntimeDebuggerEntry(1);
    if (*slot(2) != uintptr_t(data + 0x300) || data[0x300] != 0x41 || data[8192] != 0) return 3;
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Transcript(peer),
            (std::vector<std::string>{"got:BREAK 00000001", "got:SC 00000001", "got:VAL32 " + at(3) + " 41414141"}));
}

// Getters of compiled code of their own: one answers a Double (on the x87
// stack of the i386 build), the other an Integer (in a register).
double RatioGetter(RuntimeObject*, int32_t) { return 0.25; }
int32_t LevelGetter(RuntimeObject*, int32_t) { return 7; }

RuntimeClass* GaugeClass() {
  static RuntimeClass* cls = [] {
    RuntimeClass* c = NamedClass("Gauge", 2);
    c->properties[0].name = string("Ratio%f8%").ExtractStringStorage();
    c->properties[0].getter = reinterpret_cast<void*>(&RatioGetter);
    c->properties[1].name = string("Level%i4%").ExtractStringStorage();
    c->properties[1].getter = reinterpret_cast<void*>(&LevelGetter);
    return c;
  }();
  return cls;
}

// A property read in a form its type does not have gets no reply and the
// getter is not called the wrong way: each such read of the Double in the
// i386 build would leave a value on the x87 stack, more than eight fill it,
// and every later floating-point result of the process would be NaN. Reads
// in a fitting form are answered.
TEST_F(DebuggerCommandsTest, PropertyReadsInAFormOfAnotherTypeGetNoReply) {
  RuntimeObject* gauge = RuntimeNewObject(GaugeClass());
  if (Above32Bits(gauge)) {
    RuntimeUnlockObject(gauge);
    GTEST_SKIP() << "the runtime's records lie above the 32-bit addresses of the wire";
  }
  const std::string g = Hex32(uintptr_t(gauge));
  std::string requests;
  for (const char* form : {"DPVF", "DPVD"}) requests += std::string(form) + " " + g + " Gauge.Level%i4% 00000000|";
  for (int round = 0; round < 2; round++)
    for (const char* form : {"DPVB", "DPVH", "DPVI", "DPVL", "DPVO", "DPVV", "DPVS"})
      requests += std::string(form) + " " + g + " Ratio%f8% 00000000|";
  requests += "DPVD " + g + " Ratio%f8% 00000000|DPVI " + g + " Level%i4% 00000000|";
  PythonPeer peer(kTriggeredSide, {mPath, "BREAK=>" + requests + "RUN|"});
  ASSERT_EQ(peer.FirstLine(), "ready");
  EXPECT_EQ(RunChild([&] {
              RuntimeDebuggerEntry(1);
              volatile double a = 1.5, b = 2.25;
              const double c = a * b + std::sqrt(b);
              return c == 4.875 ? 0 : 3;
            }),
            0);
  EXPECT_EQ(Transcript(peer), (std::vector<std::string>{"got:BREAK 00000001",
                                                        "got:VALPVD " + g + " Ratio%f8% 00000000 3FD0000000000000",
                                                        "got:VALPVI " + g + " Level%i4% 00000000 00000007"}));
  RuntimeUnlockObject(gauge);
}

TEST_F(DebuggerCommandsTest, TrapStopsAtARaisedExceptionButNotAtTheEndOfAThread) {
  RuntimeObject* raised = RuntimeNewObject(NamedClass("ProbeException", 0));
  RuntimeObject* ending = RuntimeNewObject(NamedClass("endexception", 0));
  PythonPeer peer(kTriggeredSide,
                  {mPath, "BREAK=>TRAP 00000001|RUN|", "TRAP=>RUN|", "BREAK=>TRAP 00000000|RUN|", "BREAK=>RUN|"});
  ASSERT_EQ(peer.FirstLine(), "ready");
  EXPECT_EQ(RunChild([&] {
              RuntimeDebuggerEntry(1);
              ExceptionHook trap = GetExceptionRaisedHook();
              trap(ending);
              trap(raised);
              DebugRuntimeInit();
              RuntimeDebuggerBreak();
              trap(raised);  // trap mode is off again
              RuntimeDebuggerBreak();
              return 0;
            }),
            0);
  EXPECT_EQ(Transcript(peer),
            (std::vector<std::string>{"got:BREAK 00000001", "got:TRAP ProbeException", "got:BREAK ", "got:BREAK "}));
  RuntimeUnlockObject(raised);
  RuntimeUnlockObject(ending);
}

// Lets an array go so that the next record can take its address. Freed blocks
// of each size first go to a small cache that only plain allocations use (an
// array record is zeroed on allocation), so the cache is filled beforehand.
void FreeArrayForReuse(RuntimeArray* array) {
  const size_t size = malloc_usable_size(array);
  void* fill[16];
  for (void*& block : fill) block = malloc(size);
  for (void* block : fill) free(block);
  RuntimeUnlockArray(array);
}

// A new array record at the given address, made by allocating until the
// allocator hands that address out again; nil when it does not.
RuntimeArray* ArrayRecordAt(uintptr_t address) {
  std::vector<RuntimeArray*> elsewhere;
  RuntimeArray* hit = nullptr;
  for (int i = 0; i < 64 && !hit; i++) {
    RuntimeArray* a = CreateArray(1, kArrayInt32, 2);
    if (uintptr_t(a) == address) hit = a;
    else elsewhere.push_back(a);
  }
  for (RuntimeArray* a : elsewhere) RuntimeUnlockArray(a);
  return hit;
}

TEST_F(DebuggerCommandsTest, AWatchedArrayIsReportedEachTimeItsAddressIsFreed) {
  RuntimeArray* watched = CreateArray(1, kArrayInt32, 2);
  if (Above32Bits(watched)) {
    RuntimeUnlockArray(watched);
    GTEST_SKIP() << "arrays lie above the 32-bit addresses of the wire";
  }
  const uintptr_t address = uintptr_t(watched);
  const std::string w = Hex32(address);
  char hex[16];
  snprintf(hex, sizeof hex, "%lX", static_cast<unsigned long>(address));
  PythonPeer peer(kTriggeredSide,
                  {mPath, "BREAK=>AWLS " + w + "|AWLS " + w + "|RUN|", "BREAK=>AWLR " + w + "|RUN|", "BREAK=>RUN|"});
  ASSERT_EQ(peer.FirstLine(), "ready");
  EXPECT_EQ(RunChild([&] {
              RuntimeDebuggerEntry(1);
              FreeArrayForReuse(watched);
              // A second record at the same address is reported when it goes too:
              // the watch is on the address, not on one record.
              RuntimeArray* second = ArrayRecordAt(address);
              if (!second) return 7;
              FreeArrayForReuse(second);
              RuntimeArray* third = ArrayRecordAt(address);
              if (!third) return 8;
              DebugRuntimeInit();
              RuntimeDebuggerBreak();
              RuntimeUnlockArray(third);  // no longer watched
              RuntimeDebuggerBreak();
              return 0;
            }),
            0);
  const std::string adn = std::string("got:ADN ") + hex;
  EXPECT_EQ(Transcript(peer),
            (std::vector<std::string>{"got:BREAK 00000001", adn, adn, "got:BREAK ", "got:BREAK "}));
  RuntimeUnlockArray(watched);
}

TEST_F(DebuggerCommandsTest, ShutdownClosesTheConnectionAndAnswersTheHostsExit) {
  PythonPeer peer(kTriggeredSide, {mPath, "BREAK=>RUN|"});
  ASSERT_EQ(peer.FirstLine(), "ready");
  EXPECT_EQ(RunChild([] {
              RuntimeDebuggerEntry(1);
              SetDebuggerRuntimeExitHook([]() -> int32_t { return 5; });
              int32_t status = RuntimeDebuggerShutdown();
              // Gone for good: a later shutdown has nothing to close.
              return status + RuntimeDebuggerShutdown() + (GetDebuggerState().connection ? 100 : 0);
            }),
            10);
  EXPECT_EQ(Transcript(peer), std::vector<std::string>{"got:BREAK 00000001"});
}

// Inside a stop, a pollable pumps GLib and polls every socket, as an event
// pump run by a pollable or a background task would: a timer's action, a
// Serial's bytes and a language socket's events must still wait for the
// program to go on.
struct StopPump : Pollable {
  void Poll() override {
    g_main_context_iteration(nullptr, FALSE);
    PollSockets(false);
    ++pumped;
  }
  int pumped = 0;
};

// One stop at a break statement with the pump registered; how long it lasted.
std::chrono::steady_clock::duration StopWithPump(StopPump& pump) {
  RegisterPollable(&pump);
  DebugRuntimeInit();
  const auto stopped = std::chrono::steady_clock::now();
  RuntimeDebuggerBreak();
  UnregisterPollable(&pump);
  return std::chrono::steady_clock::now() - stopped;
}

int gStopTicks = 0;
void CountStopTick(RuntimeObject*) { ++gStopTicks; }

TEST_F(DebuggerCommandsTest, WhileStoppedATimerASerialAndASocketsEventsWaitAndComeAfter) {
  // Greets 200 ms after the connection, then closes: both come during the stop.
  PythonPeer greeter(R"(
import socket, time
s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(1); print(s.getsockname()[1])
c, _ = s.accept(); time.sleep(0.2); c.sendall(b'hello'); c.close(); time.sleep(30)
)");
  PythonPeer peer(kTriggeredSide, {mPath, "BREAK 00000001=>RUN|", "BREAK =>~RUN|"});
  ASSERT_EQ(peer.FirstLine(), "ready");
  EXPECT_EQ(RunChild([&] {
              // Connected first: the wait for the connection turns the pollables too.
              RuntimeDebuggerEntry(1);
              ObjectDefinition* ticker = test_definitions::NewDefinition("StopTicker", GetTimerDefinition());
              ticker->objectSize = GetTimerDefinition()->objectSize;
              test_definitions::AddHandler(ticker, "Action", reinterpret_cast<void*>(&CountStopTick));
              RuntimeObject* timer = ObjectDefinition::NewInstance(ticker);
              timerPeriodSetter(timer, 0, 50);
              timerModeSetter(timer, 0, kTimerModeMultiple);
              // A language socket: its events go to its owner, which a stop holds back.
              OwnerObject* owner = NewOwner();
              TCPSocketPosix* socket = NewTCPSocketPosix(&owner->header, nullptr);
              owner->native = socket;
              socket->Connect("127.0.0.1", greeter.Port());
              if (!PollUntil([&] { return socket->mConnected != 0; })) return 2;
              // A Serial on the slave side of a pty pair, with bytes waiting on
              // it before the stop begins.
              int master = posix_openpt(O_RDWR | O_NOCTTY);
              if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return 7;
              RuntimeObject* serial = serial_test_support::NewSerialOn(ptsname(master));
              if (serialOpen(serial) != 1) return 8;
              serial_test_support::SerialEvents().clear();
              if (write(master, "ping", 4) != 4) return 9;
              StopPump pump;
              if (StopWithPump(pump) < std::chrono::milliseconds(500)) return 3;  // the stop lasted
              if (pump.pumped == 0) return 13;
              if (gStopTicks != 0) return 4;
              if (!socket->mDataPending) return 6;  // the greeting came and waits
              if (!serial_test_support::SerialEvents().empty()) return 10;
              if (SerialBytesAvailable(serial, 0) != 0) return 11;  // not even read
              const bool cameAfter = PollUntil([&] {
                g_main_context_iteration(nullptr, FALSE);
                return gStopTicks > 0 && !socket->mDataPending && !serial_test_support::SerialEvents().empty();
              });
              if (!cameAfter) return 5;
              return SerialBytesAvailable(serial, 0) == 4 ? 0 : 12;
            }),
            0);
}

std::vector<std::string> gIpcEvents;
void IpcNote(RuntimeObject*, const char* what) { gIpcEvents.push_back(what); }

ObjectDefinition* StopIpcDefinition() {
  static ObjectDefinition* d = [] {
    ObjectDefinition* definition = test_definitions::NewDefinition("StopIpc", GetIPCSocketDefinition());
    definition->objectSize = GetIPCSocketDefinition()->objectSize;
    test_definitions::AddHandler(definition, "Connected",
                                 reinterpret_cast<void*>(+[](RuntimeObject* o) { IpcNote(o, "Connected"); }));
    test_definitions::AddHandler(definition, "DataAvailable",
                                 reinterpret_cast<void*>(+[](RuntimeObject* o) { IpcNote(o, "DataAvailable"); }));
    test_definitions::AddHandler(definition, "Error",
                                 reinterpret_cast<void*>(+[](RuntimeObject* o) { IpcNote(o, "Error"); }));
    return definition;
  }();
  return d;
}

// An application's IPCSocket runs no code of the application while the
// program stands still: the data and the close that come meanwhile wait for
// the program to go on. The development side is served all the while, and
// the loop sleeps between its lines instead of turning every millisecond.
TEST_F(DebuggerCommandsTest, WhileStoppedAnIPCSocketWaitsAndTheLoopSleeps) {
  const std::string appPath = mFolder + "/app";
  PythonPeer app(R"(
import socket, sys, time
s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.listen(1); print("ready")
c, _ = s.accept(); time.sleep(0.3); c.sendall(b"hello"); c.close(); time.sleep(30)
)", {appPath});
  ASSERT_EQ(app.FirstLine(), "ready");
  PythonPeer peer(kTriggeredSide, {mPath, "BREAK 00000001=>RUN|", "BREAK =>~PID|", "PID =>~RUN|"});
  ASSERT_EQ(peer.FirstLine(), "ready");
  EXPECT_EQ(RunChild([&] {
              RuntimeDebuggerEntry(1);
              RuntimeObject* ipc = ObjectDefinition::NewInstance(StopIpcDefinition());
              stringSetter(ipc, int32_t(offsetof(IPCSocketObject, path)), string(appPath.c_str()).Storage());
              IPCSocketConnect(ipc);
              if (!PollUntil([] { return gIpcEvents.size() == 1; })) return 2;
              StopPump pump;
              if (StopWithPump(pump) < std::chrono::milliseconds(1000)) return 3;
              if (gIpcEvents != std::vector<std::string>{"Connected"}) return 4;
              // About ten turns a second: the lines and the sends wake it, the rest is sleep.
              if (pump.pumped > 60) return 5;
              if (!PollUntil([] { return gIpcEvents.size() == 3; })) return 6;
              if (gIpcEvents != std::vector<std::string>{"Connected", "DataAvailable", "Error"}) return 7;
              RuntimeUnlockObject(ipc);
              return 0;
            }),
            0);
  EXPECT_EQ(Transcript(peer), (std::vector<std::string>{"got:BREAK 00000001", "got:BREAK ", "got:PID "}));
}

// Any host other than "127.0.0.1" goes over TCP, here a name of the private
// hosts file that run_in_network_namespace.sh mounts; nothing listens on the
// local path, so only TCP can reach the development side.
class NetworkNamespaceDebugger : public DebuggerSessionTest {};

TEST_F(NetworkNamespaceDebugger, AHostOtherThanLoopbackConnectsOverTCP) {
  const char* phase = getenv("VQ_SOCKETS_NETNS");
  if (!phase || std::string(phase) != "loopback") GTEST_SKIP() << "runs in a private network namespace (loopback)";
  PythonPeer peer(kTriggeredSide, {"tcp", "BREAK=>RUN|"});
  const int port = peer.Port();
  ASSERT_GT(port, 0);
  EXPECT_EQ(RunChild([&] {
              SetDebuggerEndpoint(string(mPath.c_str()), port);
              RemoteDebuggerStartup(string("dual.test").Storage());
              RuntimeDebuggerEntry(7);
              return 0;
            }),
            0);
  EXPECT_EQ(Transcript(peer), std::vector<std::string>{"got:BREAK 00000007"});
}

TEST(DebuggerObjectDump, ListsTheLiveObjectsUnderTwoHeaderLines) {
  char path[] = "/tmp/vqdumpXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  RuntimeObject* probe = RuntimeNewObject(ProbeClass());
  debugDumpObjects(string(path).Storage());
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  unlink(path);
  const std::string text = all.str();
  std::vector<std::string> lines;
  std::stringstream split(text);
  for (std::string line; std::getline(split, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_NE(lines[0].find(" used in heap1"), std::string::npos);
  EXPECT_GT(atol(lines[0].c_str()), 0);
  const long count = atol(lines[1].c_str());
  EXPECT_EQ(lines[1], std::to_string(count) + " objects");
  EXPECT_EQ(lines.size(), size_t(count) + 2);
  EXPECT_EQ(lines[2], "Probe") << "the newest object comes first";
  RuntimeUnlockObject(probe);
}

TEST(DebuggerObjectDump, AFileThatCannotBeMadeIsReported) {
  static std::string condition;
  RuntimeErrorAlertHook old = SetRuntimeErrorAlertHook([](const RuntimeErrorReport& report) {
    condition = report.condition + "|" + report.message;
    return true;
  });
  debugDumpObjects(string("/nonexistent-folder/dump").Storage());
  SetRuntimeErrorAlertHook(old);
  EXPECT_EQ(condition, "DebugDumpObjects|/nonexistent-folder/dump");
}

}  // namespace debugger_commands_test
