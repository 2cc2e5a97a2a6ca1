// The callbacks a real i386 plug-in (libraries/callbacks_plugin.c) makes into
// the runtime, loaded as an image carries it: each case is the plug-in's own
// printed line, so what is compared is what the plug-in saw.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/items/FolderItemEntries.h"
#include "files/posix/FolderItemImpUnix.h"
#include "plugins/PluginLoader.h"
#include "plugins/PluginValueCallbacks.h"
#include "runtime/objects/PluginReferences.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "runtime/image/ExecutablePath.h"
#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

namespace plugin_callbacks_i386_test {

void* gCallbacks = nullptr;  // the library, kept mapped whatever other tests close

template <typename T>
T CallbacksSymbol(const char* name) {
  return reinterpret_cast<T>(dlsym(gCallbacks, name));
}

std::string CallbacksText(const char* function) {
  auto run = CallbacksSymbol<const char* (*)()>(function);
  return run ? run() : std::string("(no ") + function + ")";
}

// The resolver answers each callback name, in any letter case, with the
// runtime's own function. (Naming them here also links them into this test
// program, which holds only what it refers to.)
const struct {
  const char* name;
  void* function;
} kCallbackNames[] = {
    {"StringGetCString", reinterpret_cast<void*>(StringGetCString)},
    {"stringgetpstring", reinterpret_cast<void*>(StringGetPString)},
    {"VORNBuildString", reinterpret_cast<void*>(VORNBuildString)},
    {"VORNLockObject", reinterpret_cast<void*>(VORNLockObject)},
    {"VORNUnlockObject", reinterpret_cast<void*>(VORNUnlockObject)},
    {"VORNLockString", reinterpret_cast<void*>(VORNLockString)},
    {"VORNUnlockString", reinterpret_cast<void*>(VORNUnlockString)},
    {"VORNGetVQVersion", reinterpret_cast<void*>(VORNGetVQVersion)},
    {"VORNInDebugMode", reinterpret_cast<void*>(VORNInDebugMode)},
    {"VORNinRuntime", reinterpret_cast<void*>(VORNinRuntime)},
    {"VORNYieldToVQ", reinterpret_cast<void*>(VORNYieldToVQ)},
    {"VORNGetProjectFolder", reinterpret_cast<void*>(VORNGetProjectFolder)},
    {"VORNGetStackLimit", reinterpret_cast<void*>(VORNGetStackLimit)},
    {"VORNSetStackLimit", reinterpret_cast<void*>(VORNSetStackLimit)},
    {"VORNGetStringEncoding", reinterpret_cast<void*>(VORNGetStringEncoding)},
    {"VORNSetStringEncoding", reinterpret_cast<void*>(VORNSetStringEncoding)},
    {"VORNGetFontEncoding", reinterpret_cast<void*>(VORNGetFontEncoding)},
    {"VORNConvertString", reinterpret_cast<void*>(VORNConvertString)},
    {"VORNStripAmpersands", reinterpret_cast<void*>(VORNStripAmpersands)},
};

class PluginCallbacksTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (gCallbacks) return;
    InitIntrinsicClasses();
    std::string path = VQ_CALLBACKS_PLUGIN;
    std::string name = path.substr(path.rfind('/') + 1);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> record(1, uint8_t(name.size()));
    record.insert(record.end(), name.begin(), name.end());
    record.insert(record.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    PluginSource source{record.data(), record.size()};
    std::string error;
    ASSERT_TRUE(LoadPluginLibraries(&source, 1, path.substr(0, path.rfind('/')), error)) << error;
    gCallbacks = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  }
  void SetUp() override {
    ASSERT_NE(gCallbacks, nullptr);
    ASSERT_EQ(CallbacksText("callbacks_missing"), "");
  }
};

TEST_F(PluginCallbacksTest, ResolverAnswersTheRuntimeFunctions) {
  for (const auto& callback : kCallbackNames)
    EXPECT_EQ(ResolvePluginEntryName(callback.name), callback.function) << callback.name;
}

TEST_F(PluginCallbacksTest, StringCalls) {
  EXPECT_EQ(CallbacksText("callbacks_string_table"),
            "empty: cstring zero byte, pstring zero length\n"
            "build 0: nil, build -1: nil\n"
            "hello: hello, length byte 5, refs 1\n"
            "encodings: nil 600, built ffff, set 8000100\n"
            "lock answers it, refs 2 then 1\n"
            "300 bytes: length byte 255, bytes after it all, cstring length 300\n"
            "strip &Word: Word, variable refs 1, old refs 1\n"
            "strip a&&b: a&b, variable refs 1, old refs 1\n"
            "strip plain: same record, refs 2\n"
            "strip end&: end, variable refs 1, old refs 1\n"
            "strip nil: nil\n"
            "convert: length 1, byte E9, encoding 201, refs 1, argument refs 1\n"
            "font encoding 8000100\n");
}

TEST_F(PluginCallbacksTest, StateCalls) {
  EXPECT_EQ(CallbacksText("callbacks_state_table"),
            "version 2007.02 exact yes\n"
            "in runtime 1, in debug mode 0\n"
            "stack limit 262144, then 300000, restored 262144\n"
            "yield ran the task: yes\n");

  // The project folder is the folder of the running program.
  std::string program = std::string(VQ_CALLBACKS_PLUGIN) + "-program";
  SetInvokedProgramName(program.c_str());
  ForgetApplicationPath();
  auto folder = CallbacksSymbol<RuntimeObject* (*)()>("callbacks_project_folder");
  ASSERT_NE(folder, nullptr);
  RuntimeObject* item = folder();
  SetInvokedProgramName(nullptr);
  ForgetApplicationPath();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->refCount, 1);
  string path = string::Adopt(VORNpathFromFolderItem(item));
  EXPECT_EQ(std::string(path.CString()), program.substr(0, program.rfind('/') + 1));
  RuntimeUnlockObject(item);
}

// Whatever a plug-in builds, reads, locks and unlocks, given objects and strings
// of every kind it can be handed, the runtime's live objects and string records
// are back where they started.
TEST_F(PluginCallbacksTest, ReferenceLedgerBalances) {
  auto round = CallbacksSymbol<void (*)(RuntimeObject*, stringStorage*)>("callbacks_ledger_round");
  ASSERT_NE(round, nullptr);
  RuntimeObject* folder = RuntimeGetFolderItem(nullptr, 0);
  string text("handed in");
  round(folder, text.Storage());  // warms whatever is made once
  int32_t objects = GetLiveObjectCount(), strings = LiveStringRecordCount();
  for (int i = 0; i < 3; ++i) {
    round(folder, text.Storage());
    round(nullptr, nullptr);
  }
  EXPECT_EQ(GetLiveObjectCount(), objects);
  EXPECT_EQ(LiveStringRecordCount(), strings);
  EXPECT_EQ(folder->refCount, 1);
  EXPECT_EQ(text.Storage()->refCount, 1);
  RuntimeUnlockObject(folder);
}

}  // namespace plugin_callbacks_i386_test
