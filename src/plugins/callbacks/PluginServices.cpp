// Plug-in background tasks, data sources and the small services of the plug-in
// interface.
#include "plugins/callbacks/PluginServices.h"

#include <cstring>
#include <string>

#include "plugins/loading/PluginLoader.h"
#include "runtime/app/RuntimeGlobals.h"
#include "runtime/loop/BackgroundTask.h"
#include "runtime/strings/UStr.h"
#include "runtime/support/IntMap.h"

namespace {

class PluginTask : public BackgroundTask {
 public:
  PluginTask(int32_t period, PluginTaskCallback callback, void* data)
      : BackgroundTask(period), mCallback(callback), mData(data) {}
  // A task registered with a null callback still runs at its period but does nothing.
  void Run() override {
    if (mCallback) mCallback(mData);
  }

 private:
  PluginTaskCallback mCallback;
  // Handed back to the callback as it came; this class does not free it.
  void* mData;
};

IntMap<PluginTask*>& Tasks() {
  // Made on first use and never deleted, so it stays usable while other statics are destroyed at
  // exit.
  static auto* tasks = new IntMap<PluginTask*>;
  return *tasks;
}
// Raised before use, so the first task gets id 1.
int32_t gLastTaskId = 0;

struct PluginDataSource {
  PluginDataSource* next;
  LoadedPlugin* plugin;
  std::string engine;
  PluginDataSourceOpen open;
};
PluginDataSource* gDataSources = nullptr;

stringStorage* NewText(const char* text) {
  return string(text, uint32_t(strlen(text)), kEncodingASCII).ExtractStringStorage();
}

}  // namespace

RuntimeObject* OpenPluginDataSource(const char* engine, const void* data, int32_t length) {
  // New sources go in at the head, so the newest match is met first. It ends the search even when
  // its open function is null; a null engine skips the loop.
  for (PluginDataSource* source = gDataSources; source && engine; source = source->next)
    if (ustrcasecmpASCII(source->engine.c_str(), engine) == 0)
      return source->open ? source->open(data, length) : nullptr;
  return nullptr;
}

extern "C" {

int32_t PluginRegisterBackgroundTask(PluginTaskCallback callback, int32_t period, void* data) noexcept {
  int32_t id = ++gLastTaskId;
  Tasks().AddEntry(id, new PluginTask(period, callback, data));
  return id;
}

void PluginUnregisterBackgroundTask(int32_t id) noexcept {
  PluginTask* task = nullptr;
  if (!Tasks().GetEntry(id, task)) return;
  // The entry goes before the task is deleted, so the map holds no dangling pointer; a second call
  // with the same id finds nothing.
  Tasks().RemoveEntry(id);
  delete task;
}

void RegisterDataSource(const char* engine, PluginDataSourceOpen open) noexcept {
  // A null engine becomes "" because std::string cannot be built from a null pointer.
  gDataSources = new PluginDataSource{gDataSources, LoadingPlugin(), engine ? engine : "", open};
}

void RegisterDataSourceInterface(void*) noexcept {}
void DesignAddDataSource(void*) noexcept {}

stringStorage* PluginInterpretConstantValue(stringStorage* value) noexcept {
  // The same string is returned, so the result needs a reference of its own beside the argument's.
  stringStorage::AddReference(value);
  return value;
}

stringStorage* PluginDefaultControlFont() noexcept { return NewText("System"); }
stringStorage* PluginDefaultControlCaption() noexcept { return NewText("Untitled"); }
int32_t PluginDefaultControlFontSize() noexcept { return 12; }

// The runtime's own array, not a copy.
char** VORNGetCommandLineForUnix() noexcept { return gRuntimeGlobals.argumentVector; }
}
