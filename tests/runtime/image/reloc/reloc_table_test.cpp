// The table of named entry points: the generated static table, its binding
// through weak references, the name index and entries added at run time.
// Linked with the whole core library, as the host is, so that every function
// the core defines is there for the weak references to find.
#include "runtime/image/RelocTable.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "runtime/exceptions/NumericConversions.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/exceptions/RuntimeThreadStack.h"
#include "support/AlertCapture.h"

namespace {

constexpr int32_t kStaticEntries = 2497;

std::string Folded(const char* name) {
  std::string s(name);
  for (char& c : s) c = char(tolower(static_cast<unsigned char>(c)));
  return s;
}

// The static entries grouped by their name ignoring case, in table order.
std::map<std::string, std::vector<RelocEntry*>> StaticGroups() {
  std::map<std::string, std::vector<RelocEntry*>> groups;
  for (int32_t i = 0; i < kStaticEntries; ++i) groups[Folded(GetRelocEntry(i)->name)].push_back(GetRelocEntry(i));
  return groups;
}

int FirstFunction() { return 1; }
int SecondFunction() { return 2; }
void* Code(int (*f)()) { return reinterpret_cast<void*>(f); }

// Declared first: the count is checked before any test adds an entry.
TEST(RelocTable, StaticTableHoldsEveryEntryInOrder) {
  EXPECT_EQ(GetRelocEntryCount(), kStaticEntries);
  std::set<std::string> spellings, folded;
  for (int32_t i = 0; i < kStaticEntries; ++i) {
    const RelocEntry* e = GetRelocEntry(i);
    ASSERT_NE(e, nullptr) << i;
    ASSERT_NE(e->name, nullptr) << i;
    EXPECT_NE(e->code, nullptr) << e->name;
    EXPECT_EQ(e->reserved[0] | e->reserved[1], 0u) << e->name;
    spellings.insert(e->name);
    folded.insert(Folded(e->name));
  }
  EXPECT_EQ(spellings.size(), 2472u);
  EXPECT_EQ(folded.size(), 2468u);
  EXPECT_STREQ(GetRelocEntry(0)->name, "AppAutoCloseGetter");
  EXPECT_STREQ(GetRelocEntry(kStaticEntries - 1)->name, "stringInvalidateSetter");
  EXPECT_EQ(GetRelocEntry(-1), nullptr);
  EXPECT_EQ(GetRelocEntry(kStaticEntries), nullptr);
}

// Names that stand twice, as the same spelling or in another case, must give the
// loader's scan (first match) and the index (last match) the same function.
TEST(RelocTable, SpellingsOfOneNameShareOneFunction) {
  int repeatedSpellings = 0, caseVariantGroups = 0;
  for (const auto& [name, group] : StaticGroups()) {
    std::set<std::string> spellings;
    for (const RelocEntry* e : group) {
      EXPECT_EQ(e->code, group.front()->code) << e->name;
      spellings.insert(e->name);
    }
    repeatedSpellings += int(group.size() - spellings.size());
    if (spellings.size() > 1) ++caseVariantGroups;
    EXPECT_EQ(FindRelocEntry(string(group.front()->name)), group.back()) << name;
    std::string upper(name);
    for (char& c : upper) c = char(toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(FindRelocEntry(string(upper.c_str())), group.back()) << upper;  // '_' sorts between the cases
  }
  EXPECT_EQ(repeatedSpellings, 25);
  EXPECT_EQ(caseVariantGroups, 4);
  auto groups = StaticGroups();
  for (const char* pair : {"stringtovariant", "booleantovariant", "colortovariant", "doubletovariant"})
    EXPECT_EQ(groups[pair].size(), 2u) << pair;
}

TEST(RelocTable, FindIgnoresCase) {
  RelocEntry* entry = FindRelocEntry(string("RuntimeInit"));
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(entry->name, "RuntimeInit");
  for (const char* spelling : {"runtimeinit", "RUNTIMEINIT", "rUnTiMeInIt", "Runtimeinit"})
    EXPECT_EQ(FindRelocEntry(string(spelling)), entry) << spelling;
  EXPECT_EQ(FindRelocEntry(string("RuntimeInit").GetUTF16String()), entry);
  EXPECT_EQ(FindRelocEntry(string("RuntimeIni")), nullptr);
  EXPECT_EQ(FindRelocEntry(string("RuntimeInitX")), nullptr);
  EXPECT_EQ(FindRelocEntry(string()), nullptr);
}

// Folding ignores bit 0x20 of letters only: a key byte that differs from a
// name's digit, '_' or another byte in that bit alone, a NUL, a byte fewer or
// more, or a case change in the last bytes of a name whose length is not a
// multiple of four must be judged as a whole name.
TEST(RelocTable, FindComparesEveryByteOfTheName) {
  struct Case {
    std::string key;
    const char* found;  // the name of the entry found, nil for none
  } cases[] = {
      {"criticalsection_enter", "criticalsection_enter"},
      {"CRITICALSECTION_ENTER", "criticalsection_enter"},
      {"criticalsection\x7f" "enter", nullptr},
      {"int64Getter", "int64Getter"},
      {"INT64gETTER", "int64Getter"},
      {"int\x16" "4Getter", nullptr},
      {"RuntimeInIT", "RuntimeInit"},
      {"RuntimeIniT", "RuntimeInit"},
      {"RuntimeIni\x14", nullptr},
      {"rnd", "rnd"},
      {"RnD", "rnd"},
      {"rn", nullptr},
      {"rndx", nullptr},
      {std::string("rnd\0", 4), nullptr},
      {std::string("rn\0d", 4), nullptr},
      {std::string(300, 'a'), nullptr},
  };
  for (const Case& c : cases) {
    RelocEntry* entry = FindRelocEntry(string(c.key.data(), uint32_t(c.key.size()), kEncodingUTF8));
    if (!c.found) {
      EXPECT_EQ(entry, nullptr) << c.key;
      continue;
    }
    ASSERT_NE(entry, nullptr) << c.key;
    EXPECT_STREQ(entry->name, c.found) << c.key;
  }
}

TEST(RelocTable, DefinedFunctionsAreBoundThroughTheirWeakReference) {
  RelocEntry* entry = FindRelocEntry(string("RuntimeCvtSInt32ToReal64"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->code, reinterpret_cast<void*>(&RuntimeCvtSInt32ToReal64));
  EXPECT_FALSE(IsPlaceholderEntry(entry));

  // A bound function must be the program's own, never a shared library's
  // function that happens to have the same name.
  Dl_info self{};
  ASSERT_NE(dladdr(Code(&FirstFunction), &self), 0);
  for (int32_t i = 0; i < kStaticEntries; ++i) {
    const RelocEntry* e = GetRelocEntry(i);
    if (IsPlaceholderEntry(e)) continue;
    Dl_info info{};
    ASSERT_NE(dladdr(e->code, &info), 0) << e->name;
    EXPECT_EQ(info.dli_fbase, self.dli_fbase) << e->name;
  }
}

// A static entry of a function the program does not define, whose name has no
// other spelling (so it is its own function's name); nil when every one is built.
const RelocEntry* FirstMissingFunction() {
  for (const auto& [name, group] : StaticGroups())
    if (group.size() == 1 && IsPlaceholderEntry(group.front())) return group.front();
  return nullptr;
}

TEST(RelocTable, MissingFunctionReportsWhenCalled) {
  const RelocEntry* missing = FirstMissingFunction();
  if (!missing) GTEST_SKIP() << "every function of the table is built";

  AlertCapture capture;
  // Compiled code calls with arguments and pops them itself; a 64-bit result
  // must read as 0 in both halves.
  auto call = reinterpret_cast<int64_t (*)(int32_t, int32_t, int32_t)>(missing->code);
  EXPECT_EQ(call(1, 2, 3), 0);
  ASSERT_EQ(capture.count(), 1u);
  const RuntimeErrorReport& report = capture.reports()[0];
  EXPECT_EQ(report.code, kErrorFailedAssertion);
  EXPECT_EQ(report.condition, "0");
  EXPECT_EQ(report.message, std::string("Function '") + missing->name + "' is not available");
}

// The frames above a report, as the exception dispatcher walks them: the frame
// linked to the caller's must be the placeholder's own and return into the
// caller, or an exception raised while reporting would skip the caller's handler.
// The unwinder (a sanitizer's or debugger's stack trace), which follows the
// placeholder's unwind directives instead, must find the caller too.
struct PlaceholderCall {
  FrameLink* callerFrame = nullptr;
  void* linkedFrameReturn = nullptr;  // the return address of the frame linked to callerFrame
  void* unwound[32] = {};
  int unwoundCount = 0;
};
PlaceholderCall gPlaceholderCall;

bool RecordFrameLinkedToCaller(const RuntimeErrorReport&) {
  auto record = [](FrameLink* frame, void*) {
    if (frame->savedFrame == gPlaceholderCall.callerFrame)
      gPlaceholderCall.linkedFrameReturn = frame->returnAddress;
  };
  WalkStackFrames(static_cast<FrameLink*>(__builtin_frame_address(0)), CurrentStackBase(), record, nullptr);
  gPlaceholderCall.unwoundCount = backtrace(gPlaceholderCall.unwound, 32);
  return true;
}

__attribute__((noinline)) int64_t CallWithFrame(int64_t (*placeholder)()) {
  gPlaceholderCall.callerFrame = static_cast<FrameLink*>(__builtin_frame_address(0));
  int64_t result = placeholder();
  asm volatile("" ::: "memory");  // the call stays a call
  return result;
}

TEST(RelocTable, MissingFunctionKeepsAFrameReturningToItsCaller) {
  const RelocEntry* missing = FirstMissingFunction();
  if (!missing) GTEST_SKIP() << "every function of the table is built";

  gPlaceholderCall = {};
  RuntimeErrorAlertHook previous = SetRuntimeErrorAlertHook(&RecordFrameLinkedToCaller);
  int64_t result = CallWithFrame(reinterpret_cast<int64_t (*)()>(missing->code));
  SetRuntimeErrorAlertHook(previous);
  EXPECT_EQ(result, 0);
  auto caller = reinterpret_cast<uintptr_t>(&CallWithFrame);
  auto returnsTo = reinterpret_cast<uintptr_t>(gPlaceholderCall.linkedFrameReturn);
  ASSERT_NE(returnsTo, 0u) << "the walk from the report never reached the caller's frame";
  EXPECT_GT(returnsTo, caller);
  EXPECT_LT(returnsTo, caller + 512) << "the frame linked to the caller's returns elsewhere";
  const void* const* unwound = gPlaceholderCall.unwound;
  EXPECT_TRUE(std::any_of(unwound, unwound + gPlaceholderCall.unwoundCount, [&](const void* address) {
    return uintptr_t(address) > caller && uintptr_t(address) < caller + 512;
  })) << "the unwinder lost the caller";
}

TEST(RelocTable, PlaceholdersRemaining) {
  int32_t remaining = CountPlaceholderEntries();
  std::cout << "placeholders remaining: " << remaining << " of " << kStaticEntries << std::endl;
  RecordProperty("placeholders_remaining", remaining);
  EXPECT_LT(remaining, kStaticEntries);  // the core already defines some
  EXPECT_FALSE(IsPlaceholderEntry(nullptr));
}

TEST(RelocTable, AddingNilCodeAddsNothing) {
  int32_t before = GetRelocEntryCount();
  AddRelocEntry("RelocTableTestNilCode", nullptr);
  EXPECT_EQ(GetRelocEntryCount(), before);
  EXPECT_EQ(FindRelocEntry(string("RelocTableTestNilCode")), nullptr);
}

// Declared before the other additions: in a fresh process this is the first one.
TEST(RelocTable, AddedEntryIsNumberedAfterTheStaticTable) {
  static const char kName[] = "RelocTableTestAdded";
  ASSERT_EQ(GetRelocEntryCount(), kStaticEntries);
  AddRelocEntry(kName, Code(&FirstFunction));
  EXPECT_EQ(GetRelocEntryCount(), kStaticEntries + 1);
  RelocEntry* added = GetRelocEntry(kStaticEntries);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->name, kName);
  EXPECT_EQ(added->code, Code(&FirstFunction));
  EXPECT_EQ(added->reserved[0] | added->reserved[1], 0u);
  EXPECT_FALSE(IsPlaceholderEntry(added));
  EXPECT_EQ(FindRelocEntry(string("relocTableTestADDED")), added);
  EXPECT_EQ(GetRelocEntry(kStaticEntries + 1), nullptr);
}

TEST(RelocTable, FirstRegistrationOfANameStands) {
  AddRelocEntry("RelocTableTestKept", Code(&FirstFunction));
  int32_t count = GetRelocEntryCount();
  RelocEntry* runtimeInit = FindRelocEntry(string("RuntimeInit"));
  void* runtimeInitCode = runtimeInit->code;
  struct Case {
    const char* name;
    void* code;
    bool reported;
  } cases[] = {
      {"RelocTableTestKept", Code(&FirstFunction), false},
      {"RELOCTABLETESTKEPT", Code(&FirstFunction), false},
      {"RelocTableTestKept", Code(&SecondFunction), true},
      {"relocTableTestKept", Code(&SecondFunction), true},
      {"runtimeinit", Code(&SecondFunction), true},
      {"RuntimeInit", runtimeInitCode, false},
  };
  for (const Case& c : cases) {
    AlertCapture capture;
    AddRelocEntry(c.name, c.code);
    EXPECT_EQ(capture.conditions(),
              c.reported ? std::vector<std::string>{"functionPtr == oldEntry->code"} : std::vector<std::string>{})
        << c.name;
    for (const RuntimeErrorReport& report : capture.reports()) EXPECT_EQ(report.code, kErrorFailedAssertion);
  }
  EXPECT_EQ(GetRelocEntryCount(), count);
  EXPECT_EQ(FindRelocEntry(string("RelocTableTestKept"))->code, Code(&FirstFunction));
  EXPECT_EQ(FindRelocEntry(string("RuntimeInit")), runtimeInit);
  EXPECT_EQ(runtimeInit->code, runtimeInitCode);
}

// Names registered at start-up wait for the table's next reader; every kind of
// reader then finds them as AddRelocEntry would have left them, in the order
// of all additions, an immediate one included.
TEST(RelocTable, AdditionsMadeWhenReadKeepTheirOrder) {
  int32_t count = GetRelocEntryCount();
  void* runtimeInitCode = FindRelocEntry(string("RuntimeInit"))->code;
  AddRelocEntryWhenRead("RelocTableTestWaitingFirst", Code(&FirstFunction));
  AddRelocEntryWhenRead("RuntimeInit", runtimeInitCode);  // a static entry: only checked
  AddRelocEntryWhenRead("RelocTableTestWaitingNil", nullptr);
  AddRelocEntry("RelocTableTestAddedAtOnce", Code(&SecondFunction));
  AddRelocEntryWhenRead("RelocTableTestWaitingLast", Code(&SecondFunction));
  RelocEntry* last = FindRelocEntry(string("relocTableTestWAITINGLast"));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->code, Code(&SecondFunction));
  ASSERT_EQ(GetRelocEntryCount(), count + 3);
  EXPECT_STREQ(GetRelocEntry(count)->name, "RelocTableTestWaitingFirst");
  EXPECT_STREQ(GetRelocEntry(count + 1)->name, "RelocTableTestAddedAtOnce");
  EXPECT_EQ(GetRelocEntry(count + 2), last);
  EXPECT_EQ(FindRelocEntry(string("RelocTableTestWaitingNil")), nullptr);
  EXPECT_EQ(FindRelocEntry(string("RuntimeInit"))->code, runtimeInitCode);
}

// A waiting name already bound to another function is reported when the table
// is next read, and the first function stands.
TEST(RelocTable, AWaitingSecondFunctionIsReportedAtTheNextRead) {
  AddRelocEntry("RelocTableTestWaitingKept", Code(&FirstFunction));
  AlertCapture capture;
  AddRelocEntryWhenRead("RELOCTABLETESTWAITINGKEPT", Code(&SecondFunction));
  int32_t count = GetRelocEntryCount();
  EXPECT_EQ(capture.conditions(), std::vector<std::string>{"functionPtr == oldEntry->code"});
  EXPECT_EQ(GetRelocEntryCount(), count);
  EXPECT_EQ(FindRelocEntry(string("RelocTableTestWaitingKept"))->code, Code(&FirstFunction));
}

}  // namespace

