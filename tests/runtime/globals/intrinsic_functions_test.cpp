// The table of built-in global functions: its records, their codes and their
// registration under the entry names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/globals/IntrinsicFunctions.h"
#include "runtime/image/RelocTable.h"
#include "runtime/strings/StringStorage.h"

namespace {

// Checks the table of built-in functions by index, by looking up a name together with its entry
// name, and by comparing each record's code with what the entry table holds. The later tests take
// single records and compare their flags, defaults and parameters, or the declaration text built
// from them. Counts and positions are written out as numbers, so adding, removing or moving a
// record means changing them here.
std::string IntrinsicText(const string& s) { return s.CString(); }

// Both names must match, including case, because neither is unique: InStr stands under StringInStr
// and StringExtendsInStr, and the entry name IsCMMClick serves two functions. The first match in
// table order is returned, so where a method-call form repeats a plain record with the same entry
// name, the earlier one is found. Without a match the result is null.
const FunctionRecord* FindRecord(const char* name, const char* entryName) {
  for (int32_t i = 0; i < CountIntrinsicFunctions(); ++i) {
    const FunctionRecord* r = GetIntrinsicFunction(i);
    if (strcmp(r->name, name) == 0 && strcmp(r->function.entryName, entryName) == 0) return r;
  }
  return nullptr;
}

TEST(IntrinsicFunctionsTest, TableHasAllRecordsInOrder) {
  ASSERT_EQ(CountIntrinsicFunctions(), 262);
  EXPECT_STREQ(GetIntrinsicFunction(0)->name, "OpenURLMovie");
  EXPECT_STREQ(GetIntrinsicFunction(0)->function.entryName, "openURLMovie");
  EXPECT_STREQ(GetIntrinsicFunction(261)->name, "InStrB");
  EXPECT_STREQ(GetIntrinsicFunction(261)->function.entryName, "StringExtendsInStrB");
  // With 262 records the valid indices run from 0 to 261; the first index past either end gives
  // null.
  EXPECT_EQ(GetIntrinsicFunction(262), nullptr);
  EXPECT_EQ(GetIntrinsicFunction(-1), nullptr);
  // The count is taken again after this call, since registering must not lengthen the table.
  InitIntrinsicFunctions();
  EXPECT_EQ(CountIntrinsicFunctions(), 262);
}

// Every record's code is what the entry table binds to its entry name, so
// registering re-enters each name with its own code and adds no entry.
TEST(IntrinsicFunctionsTest, CodesAreThoseOfTheStaticEntries) {
  int32_t withoutCode = 0;
  for (int32_t i = 0; i < CountIntrinsicFunctions(); ++i) {
    const FunctionRecord* r = GetIntrinsicFunction(i);
    SCOPED_TRACE(r->function.entryName);
    RelocEntry* entry = FindRelocEntry(string(r->function.entryName));
    // A record without code is counted and left before an entry is required of it;
    // _RuntimeRegisterAppObject is one of the three.
    if (!r->function.toc) {
      ++withoutCode;
      continue;
    }
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->code, r->function.toc);
    EXPECT_EQ(r->setter.toc, nullptr);
    EXPECT_EQ(r->mask, 0u);
  }
  EXPECT_EQ(withoutCode, 3);
  EXPECT_EQ(FindRelocEntry(string("_InitPluginEntrypoints")), nullptr);
  EXPECT_EQ(FindRecord("_RuntimeRegisterAppObject", "RuntimeRegisterAppObject")->function.toc, nullptr);
  // Two function names may lead to one piece of code: both records carry the entry name IsCMMClick
  // and must hold the same pointer.
  EXPECT_EQ(FindRecord("IsCMMClick", "IsCMMClick")->function.toc,
            FindRecord("IsContextualClick", "IsCMMClick")->function.toc);
}

TEST(IntrinsicFunctionsTest, FlagsOfDesktopConsoleAndOldFunctions) {
  struct Case {
    const char* name;
    const char* entryName;
    uint32_t flags;
  };
  // The whole flags word is compared, so a stray bit fails: 0x804 is 0x800 together with 0x4, the
  // bit that Rnd and VolumeCount carry alone. IsCMMClick and IsContextualClick share an entry name
  // yet differ in 0x8000, so flags belong to the record and not to the entry.
  const Case cases[] = {
      {"Beep", "RuntimeBeep", 0},
      {"Rnd", "rnd", 0x4},
      {"Print", "RuntimeConsolePrint", 0x804},
      {"AppleMenuFolder", "getAppleMenuFolder", 0x8004},
      {"IsCMMClick", "IsCMMClick", 0x8000},
      {"IsContextualClick", "IsCMMClick", 0},
      {"WindowCount", "getWindowCount", 0},  // desktop-only, unlike its neighbour
      {"VolumeCount", "getVolumeCount", 0x4},
      {"_RuntimeRegisterConsoleAppObject", "RuntimeRegisterConsoleAppObject", 0x804},
  };
  for (const Case& c : cases) {
    const FunctionRecord* r = FindRecord(c.name, c.entryName);
    ASSERT_NE(r, nullptr) << c.name;
    EXPECT_EQ(r->flags, c.flags) << c.name;
  }
}

TEST(IntrinsicFunctionsTest, SplitAndJoinDefaultToOneSpace) {
  for (const char* name : {"Split", "SplitB", "Join"}) {
    // The loop goes through the whole table instead of calling FindRecord, so that each record of
    // that name is checked, whatever its entry name.
    for (int32_t i = 0; i < CountIntrinsicFunctions(); ++i) {
      const FunctionRecord* r = GetIntrinsicFunction(i);
      if (strcmp(r->name, name) != 0) continue;
      ASSERT_EQ(r->parameterCount, 2) << name;
      const ParameterRecord& delimiter = r->parameters[1];
      EXPECT_TRUE(delimiter.hasDefault) << name;
      // The cast holds because the delimiter is a String parameter, whose default is a pointer to
      // a string's storage.
      auto* value = reinterpret_cast<stringStorage*>(delimiter.defaultValue);
      EXPECT_EQ(stringStorage::Length(value), 1) << name;
      EXPECT_STREQ(stringStorage::CString(value), " ") << name;
    }
  }
}

TEST(IntrinsicFunctionsTest, MethodCallFormsTakeTheirSubjectFirst) {
  const FunctionRecord* plain = FindRecord("InStr", "StringInStr");
  const FunctionRecord* extends = FindRecord("InStr", "StringExtendsInStr");
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(extends, nullptr);
  EXPECT_EQ(plain->extendsMode, kExtendsNone);
  EXPECT_EQ(extends->extendsMode, kExtendsFirst);
  // In the method-call form the subject has to come first, so the optional start moves to second
  // place. The two forms of InStr therefore need different parameter lists, and this pair is
  // checked apart from the forms that repeat a plain record.
  EXPECT_STREQ(extends->parameters[0].name, "source");
  EXPECT_STREQ(extends->parameters[1].name, "start");
  EXPECT_TRUE(extends->parameters[1].hasDefault);
  EXPECT_STREQ(plain->parameters[0].name, "start");

  // The other 34 method-call forms repeat a plain record with its entry name.
  int32_t repeated = 0;
  for (int32_t i = 226; i < 260; ++i) {
    const FunctionRecord* r = GetIntrinsicFunction(i);
    EXPECT_EQ(r->extendsMode, kExtendsFirst) << r->name;
    // The plain record must stand earlier in the table: the search stops at the first match, and
    // if that were the method-call record itself, the check for kExtendsNone would fail.
    const FunctionRecord* original = FindRecord(r->name, r->function.entryName);
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(original->extendsMode, kExtendsNone) << r->name;
    EXPECT_EQ(original->parameters, r->parameters) << r->name;
    ++repeated;
  }
  EXPECT_EQ(repeated, 34);
}

TEST(IntrinsicFunctionsTest, DeclarationsOfTheListedParameters) {
  struct Case {
    const char* name;
    const char* entryName;
    const char* parameters;
    const char* result;
  };
  // The expected texts fix the notation: a default follows the type after a bare equals sign, text
  // defaults are quoted, an absent object is Nil, and an array carries its parentheses after the
  // name as a parameter but after the type as a result.
  const Case cases[] = {
      {"MsgBox", "VB_RuntimeMsgBox", "message As String, buttons As Integer=0, title As String=\"\"", "Integer"},
      {"SelectColor", "selectColor", "ByRef value As Color, prompt As String", "Boolean"},
      {"Max", "RuntimeMax", "value1 As Double, value2 As Double, ParamArray moreValues As Double", "Double"},
      {"Join", "StringJoin", "fields() As String, delimiter As String=\" \"", "String"},
      {"Split", "StringSplit", "source As String, delimiter As String=\" \"", "String()"},
      {"GetFolderItem", "RuntimeGetFolderItem", "path As String, pathMode As Integer=0", "FolderItem"},
      {"OpenPrinterDialog", "RuntimeOpenPrinterDialog", "printerSetup As PrinterSetup=Nil, window As Window=Nil",
       "Graphics"},
      {"Runtime", "RuntimeDebugInstance", "", "Runtime"},
      {"CLong", "runCLong", "str As String", "Int64"},
  };
  for (const Case& c : cases) {
    const FunctionRecord* r = FindRecord(c.name, c.entryName);
    ASSERT_NE(r, nullptr) << c.name;
    // The text functions take an ObjectMethod, so the record is copied into a local one and the
    // table stays unchanged.
    ObjectMethod method;
    method.name = string(r->name);
    method.record = *r;
    EXPECT_EQ(IntrinsicText(ObjectMethod::ParameterListText(&method)), c.parameters) << c.name;
    EXPECT_EQ(IntrinsicText(ObjectMethod::ReturnTypeText(&method)), c.result) << c.name;
  }
}

}  // namespace
