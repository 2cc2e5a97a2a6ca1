// The debugger's command dispatcher: one table of command kinds, each with
// its handler; kinds are matched without regard to case, first match wins.
// Addresses come from the development side and may be wrong or stale: reads
// and stores go through the memory probe and are dropped when it refuses.
#include <string.h>

#include <initializer_list>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/strings/UStr.h"
#include "sockets/debugger/DebuggerFields.h"
#include "sockets/debugger/DebuggerInspect.h"
#include "sockets/debugger/DebuggerMemory.h"
#include "sockets/debugger/DebuggerSupport.h"
#include "sockets/debugger/DebuggerWire.h"

namespace {

const char kSupportSource[] = "../Common/DebuggerSupport";
// The most a single string read or copy moves.
constexpr uint32_t kMaxTransfer = 1024 * 1024;

using Fields = DebuggerFields;


// Sets or clears one bit of the code breakpoint map for the offset in field 1; payload fields
// count from 1. The offset is checked as a signed number, so one that turns negative in the
// conversion is refused like one past codeLength, before the map is touched.
void SetBreakpointBit(const Fields& f, bool set) {
  DebuggerState& s = GetDebuggerState();
  const int32_t offset = int32_t(f.Number(1));
  if (offset < 0 || offset >= s.codeLength || !s.breakpointBits) {
    ReportFailedAssertion(kSupportSource, 598, "breakaddr >= 0 and breakaddr < sCodeSectionLength");
    return;
  }
  // One bit stands for four bytes of code and one map byte for 32. Offset 100 gives byte 100 >> 5
  // = 3 and bit (100 >> 2) & 7 = 1, so mask 0x02; offsets 100 to 103 share that bit.
  uint8_t bit = uint8_t(1u << ((offset >> 2) & 7));
  if (set) s.breakpointBits[offset >> 5] |= bit;
  else s.breakpointBits[offset >> 5] &= uint8_t(~bit);
}

// Marks one line in the byte-per-line table: BR passes 1, BRC passes 0. A line is valid only below
// the count ReplaceLineArray last set, so BRLA has to come before the BR commands for new code.
void SetLineBreakpoint(const Fields& f, uint8_t value) {
  DebuggerState& s = GetDebuggerState();
  const int32_t line = int32_t(f.Number(1));
  if (line < 0 || line >= s.lineBreakpointCount || !s.lineBreakpoints) {
    ReportFailedAssertion(kSupportSource, 640, "breakline >= 0 && breakline < sOldBreakpointsLen");
    return;
  }
  s.lineBreakpoints[line] = value;
}

// Starts a new line table of the given count with no line marked; the breakpoints wanted in it
// must be sent again with BR. A count of 0 leaves no valid line.
void ReplaceLineArray(const Fields& f) {
  DebuggerState& s = GetDebuggerState();
  const int32_t count = int32_t(f.Number(1));
  // One byte per line can never need more lines than there are code bytes.
  if (count < 0 || count > s.codeLength) return;
  // Growing comes before clearing: its failure shows only in lineTableSize, and the return then
  // leaves both the old marks and the old count as they were.
  GrowDebuggerLineTable(uint32_t(count));
  if (uint32_t(count) > s.lineTableSize) return;  // no memory for it: the old lines stay
  // The table outlives the count: only the old lines are cleared.
  if (s.lineBreakpoints) memset(s.lineBreakpoints, 0, size_t(s.lineBreakpointCount));
  // Changed only after the clearing, which needs the old count to know how many bytes may hold
  // marks.
  s.lineBreakpointCount = count;
}

// Modes are 1 for STEP, 2 for STEPOVER and 3 for STEPOUT. The last two are relative to a frame, so
// the current one is remembered; a plain step leaves stepFrame alone. The hook limits are
// refreshed last, once the new mode is in place.
void Step(int32_t mode) {
  DebuggerState& s = GetDebuggerState();
  s.stepMode = mode;
  if (mode >= 2) s.stepFrame = s.currentFrame;
  RefreshDebuggerHookLimits();
}

// Answers with the n bytes at the address in field 1, in hex, where n is 1, 2, 4 or 8 by command.
// When the probe refuses the address no reply goes out at all, so the requester must not count on
// one.
void ReadNumber(const char* reply, const string& payload, int32_t n) {
  uint64_t value = 0;
  if (!DebuggerReadMemory(uintptr_t(Fields(payload).Number(1)), &value, size_t(n))) return;
  SendToDebugger(reply, DebuggerReply(payload, HexFromBytes(&value, n)));
}

// Writes the low-addressed n bytes of the parsed value to the address in field 1 and sends no
// reply, whether or not the store was made. The bytes are not interpreted, which lets SF share the
// four-byte path of SW.
void StoreNumber(const string& payload, int32_t n) {
  Fields f(payload);
  uint64_t value = 0;
  f.NumberInto(2, &value, n);
  DebuggerWriteMemory(uintptr_t(f.Number(1)), &value, size_t(n));
}

// Bytes at an address as a string of unknown encoding; false when unreadable.
bool ReadBytes(uintptr_t address, uint32_t length, string* out) {
  // A longer request is shortened, not refused: one for 3 MiB is answered with the first 1 MiB,
  // and only that part has to be readable.
  if (length > kMaxTransfer) length = kMaxTransfer;
  // Length 0 succeeds before the address is looked at, so even address 0 yields an empty string.
  if (length == 0) {
    *out = string();
    return true;
  }
  // The string constructor reads the memory directly, so the whole range has to pass the probe
  // first.
  if (!DebuggerMemoryReadable(address, length)) return false;
  *out = string(reinterpret_cast<const char*>(address), length, kEncodingUnknown);
  return true;
}

// Answers DSS and GAD with the bytes at field 1, their length in field 2. DSS drops address 0
// without a reply; GAD lets it through, so a zero length there is still answered with an empty
// string.
void ReadByteString(const char* reply, const string& payload, bool anyAddress) {
  Fields f(payload);
  const uintptr_t address = f.Number(1);
  if (address == 0 && !anyAddress) return;
  string bytes;
  if (!ReadBytes(address, f.Number(2), &bytes)) return;
  SendToDebugger(reply, DebuggerReply(payload, EncodeDebugString(bytes)));
}

// Copies the text of field 2 over the memory at field 1. Only the text's own bytes are written,
// with neither a closing zero nor a length, and an empty text writes nothing.
void CopyText(const string& payload) {
  Fields f(payload);
  const uintptr_t address = f.Number(1);
  string text = f.Text(2);
  if (address == 0 || text.Length() == 0) return;
  DebuggerWriteMemory(address, text.CString(), size_t(text.Length()));
}

// Keeps each address at most once, so adding it twice needs only one removal. The address is just
// a number here and is not read.
void WatchAdd(SimpleVector<uintptr_t>& list, uintptr_t address) {
  if (address == 0) return;
  for (uint32_t i = 0; i < list.size(); i++)
    if (list[i] == address) return;
  list.Append(address);
}

// Walks from the end because RemoveAt moves the later entries down; a forward walk would step over
// the one that follows a removed entry.
void WatchRemove(SimpleVector<uintptr_t>& list, uintptr_t address) {
  for (uint32_t i = list.size(); i-- > 0;)
    if (list[i] == address) list.RemoveAt(i);
}

// One row of the table. The lambdas capture nothing and so convert to plain function pointers;
// most use a comma expression to run a void handler and then yield the row's number.
struct Command {
  const char* kind;
  // RUN, the three step commands and BREAK return 1; the other commands that return give 0.
  int32_t (*run)(const string& payload);
};

// The table, in the dispatcher's order.
const Command kCommands[] = {
    {"RUN",
     [](const string&) {
       DebuggerShowFrontWindow();
       DebuggerState& s = GetDebuggerState();
       // Both fields are cleared before the refresh, which would otherwise run with the mode of an
       // earlier step still set.
       s.stepMode = 0;
       s.breakRequested = 0;
       RefreshDebuggerHookLimits();
       return 1;
     }},
    {"QUIT", [](const string&) -> int32_t { DebuggerQuit(); }},
    {"BPS", [](const string& p) { return SetBreakpointBit(Fields(p), true), 0; }},
    {"BPC", [](const string& p) { return SetBreakpointBit(Fields(p), false), 0; }},
    {"BR", [](const string& p) { return SetLineBreakpoint(Fields(p), 1), 0; }},
    {"BRC", [](const string& p) { return SetLineBreakpoint(Fields(p), 0), 0; }},
    {"BRLA", [](const string& p) { return ReplaceLineArray(Fields(p)), 0; }},
    {"STEP", [](const string&) { return Step(1), 1; }},
    {"STEPOVER", [](const string&) { return Step(2), 1; }},
    {"STEPOUT", [](const string&) { return Step(3), 1; }},
    {"BREAK", [](const string&) { return DebuggerRequestBreak(), 1; }},
    {"DB", [](const string& p) { return ReadNumber("VAL8", p, 1), 0; }},
    {"DH", [](const string& p) { return ReadNumber("VAL16", p, 2), 0; }},
    {"DW", [](const string& p) { return ReadNumber("VAL32", p, 4), 0; }},
    {"DL", [](const string& p) { return ReadNumber("VAL64", p, 8), 0; }},
    {"DS", [](const string& p) { return DebuggerDumpString(p), 0; }},
    {"DCS", [](const string& p) { return DebuggerDumpPointerString("VALCS", p, kZeroTerminatedBytes), 0; }},
    {"DCFS", [](const string& p) { return SendToDebugger("VALCFS", DebuggerReply(p, EncodeDebugString(string()))), 0; }},
    {"DPS", [](const string& p) { return DebuggerDumpPointerString("VALPS", p, kLengthPrefixedBytes), 0; }},
    {"DWS", [](const string& p) { return DebuggerDumpPointerString("VALWS", p, kZeroTerminatedWide), 0; }},
    {"DO", [](const string& p) { return DebuggerDumpObject(p), 0; }},
    {"DV", [](const string& p) { return DebuggerDumpVariant(p), 0; }},
    {"DOC", [](const string& p) { return DebuggerDumpObjectClass(p), 0; }},
    {"DSS", [](const string& p) { return ReadByteString("VALSS", p, false), 0; }},
    {"SB", [](const string& p) { return StoreNumber(p, 1), 0; }},
    {"SH", [](const string& p) { return StoreNumber(p, 2), 0; }},
    {"SW", [](const string& p) { return StoreNumber(p, 4), 0; }},
    {"SL", [](const string& p) { return StoreNumber(p, 8), 0; }},
    {"SLW", [](const string& p) { return StoreNumber(p, 8), 0; }},
    {"SF", [](const string& p) { return StoreNumber(p, 4), 0; }},
    {"SS", [](const string& p) { return DebuggerStoreString(p), 0; }},
    {"SSS", [](const string& p) { return CopyText(p), 0; }},
    {"PID", [](const string&) { return SendToDebugger("PID", string()), 0; }},
    {"TOC",
     [](const string&) {
       // The base is narrowed to 32 bits because the reply carries four bytes. It is sent without
       // DebuggerReply, as the request's payload is not used.
       uint32_t base = uint32_t(GetDebuggerState().dataBase);
       return SendToDebugger("TOC", HexFromBytes(&base, 4)), 0;
     }},
    {"SC", [](const string& p) { return DebuggerStackCrawl(p), 0; }},
    {"GAD", [](const string& p) { return ReadByteString("VALAD", p, true), 0; }},
    {"LTI", [](const string&) { return DebuggerListThreads(), 0; }},
    {"OWLS", [](const string& p) { return WatchAdd(GetDebuggerState().objectWatch, Fields(p).Number(1)), 0; }},
    {"OWLR", [](const string& p) { return WatchRemove(GetDebuggerState().objectWatch, Fields(p).Number(1)), 0; }},
    {"DABB", [](const string& p) { return DebuggerDumpArrayBounds(p), 0; }},
    {"AWLS", [](const string& p) { return WatchAdd(GetDebuggerState().arrayWatch, Fields(p).Number(1)), 0; }},
    {"AWLR", [](const string& p) { return WatchRemove(GetDebuggerState().arrayWatch, Fields(p).Number(1)), 0; }},
    {"DPVB", [](const string& p) { return DebuggerReadProperty("VALPVB", p, kPropertyByte), 0; }},
    {"DPVH", [](const string& p) { return DebuggerReadProperty("VALPVH", p, kPropertyShort), 0; }},
    {"DPVI", [](const string& p) { return DebuggerReadProperty("VALPVI", p, kPropertyInt), 0; }},
    {"DPVL", [](const string& p) { return DebuggerReadProperty("VALPVL", p, kPropertyLong), 0; }},
    {"DPVF", [](const string& p) { return DebuggerReadProperty("VALPVF", p, kPropertySingle), 0; }},
    {"DPVD", [](const string& p) { return DebuggerReadProperty("VALPVD", p, kPropertyDouble), 0; }},
    {"DPVO", [](const string& p) { return DebuggerReadProperty("VALPVO", p, kPropertyObject), 0; }},
    {"DPVV", [](const string& p) { return DebuggerReadProperty("VALPVV", p, kPropertyVariant), 0; }},
    {"DPVS", [](const string& p) { return DebuggerReadProperty("VALPVS", p, kPropertyString), 0; }},
    {"SwitchToDebugger", [](const string&) { return 0; }},
    {"GetHWND", [](const string&) { return 0; }},
    {"TRAP",
     [](const string& p) {
       // Only one byte is taken from the field, whatever its width.
       uint8_t flag = 0;
       Fields(p).NumberInto(1, &flag, 1);
       GetDebuggerState().trapExceptions = flag;
       return 0;
     }},
};

}  // namespace

// Runs the handler of the first matching kind and passes its number on; an unknown or empty kind
// runs nothing and gives 0, the same answer as an ordinary command.
int32_t DispatchDebuggerCommand(const string& kind, const string& payload) {
  const size_t length = size_t(kind.Length());
  // The lengths must agree before the text is compared, since the comparison covers only that many
  // characters. Otherwise "brc" could match BR, which stands earlier in the table, and set the
  // breakpoint it should clear.
  for (const Command& command : kCommands)
    if (strlen(command.kind) == length && ustrncasecmpASCII(kind.CString(), command.kind, length) == 0)
      return command.run(payload);
  return 0;
}
