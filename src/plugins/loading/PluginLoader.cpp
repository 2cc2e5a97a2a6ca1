/*
 * Loads the plug-in libraries that the program carries as resources and runs their main functions.
 * LoadPlugins gathers the resources, and LoadOne turns one into a file, an open library and a
 * record at the head of gPlugins. While a plug-in's main function runs, gLoading points to its
 * record, so that the Register functions at the end store their values there. ClosePluginLibraries
 * undoes the loading, either from the shutdown task or directly before the exit after a failure.
 */
#include "plugins/loading/PluginLoader.h"

#include <dlfcn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plugins/loading/PluginCopies.h"
#include "plugins/loading/PluginResource.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/app/RuntimeGlobals.h"
#include "runtime/app/ShutdownTasks.h"
#include "runtime/image/RelocTable.h"
#include "runtime/image/ResourceManager.h"

namespace {

// Newest first, so libraries are closed in the reverse of their loading order.
LoadedPlugin* gPlugins = nullptr;
LoadedPlugin* gLoading = nullptr;

typedef void (*PluginMain)(void* (*resolver)(const char*));

// Restores VQPLUGINPATH to what it was before a plug-in's main function ran.
class PluginPathVariable {
 public:
  PluginPathVariable() {
    const char* before = getenv("VQPLUGINPATH");
    // A variable set to an empty text differs from one not set, so the two cases are kept apart.
    mHad = before != nullptr;
    if (before) mBefore = before;
  }
  ~PluginPathVariable() {
    if (mHad)
      setenv("VQPLUGINPATH", mBefore.c_str(), 1);
    else
      unsetenv("VQPLUGINPATH");
  }

 private:
  bool mHad = false;
  std::string mBefore;
};

// stat follows links, so a link to a regular file counts as a file.
bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Closes the libraries and removes this process's copies at shutdown.
class PluginShutDownTask : public runShutdownTask {
 public:
  PluginShutDownTask() : runShutdownTask("") {}
  ~PluginShutDownTask() override { ClosePluginLibraries(); }
};

bool LoadOne(const PluginSource& source, const std::string& programFolder, bool& copied, std::string& error) {
  PluginResourceRecord record;
  if (!ReadPluginResource(source.data, source.size, record, error)) return false;
  std::string path = programFolder + "/" + record.fileName;
  // Stays empty when the library lies beside the program; ClosePluginLibraries deletes only what
  // is named here, so an installed file is left alone.
  std::string copyPath;
  int lockFd = -1;
  // A file of the record's name in the program's folder is preferred to the library inside the
  // resource.
  if (!IsFile(path)) {
    copyPath = WritePluginCopy(PluginCopyFolder(), record.fileName, record.library, record.librarySize, error);
    if (copyPath.empty()) return false;
    copied = true;
    path = copyPath;
    // The lock marks the copy as this process's for as long as it runs.
    lockFd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (lockFd < 0 || flock(lockFd, LOCK_EX | LOCK_NB) != 0)
      DisplayRuntimeErrorAlert(131, kErrorFailedAssertion, "plugin", 6661, "0", nullptr);
  }
  // The record comes first so that a copy that fails to load is removed too.
  auto* plugin = new LoadedPlugin{gPlugins, nullptr, 0, 1, 0, copyPath, nullptr, lockFd};
  gPlugins = plugin;
  // Clears an older error, so that the text read below belongs to this load.
  dlerror();
  plugin->library = dlopen(path.c_str(), RTLD_LAZY);
  if (!plugin->library) {
    const char* text = dlerror();
    // dlerror may answer nil, from which a std::string must not be made.
    error = text ? text : "";
    return false;
  }
  auto main = reinterpret_cast<PluginMain>(dlsym(plugin->library, "VORNPluginMain"));
  if (!main) {
    const char* text = dlerror();
    error = text ? text : "";
    return false;
  }
  gLoading = plugin;
  {
    // The block ends right after main, so the variable is restored before the next plug-in loads.
    PluginPathVariable restore;
    setenv("VQPLUGINPATH", path.c_str(), 1);
    main(ResolvePluginEntryName);
  }
  gLoading = nullptr;
  return true;
}

}  // namespace

LoadedPlugin* LoadedPlugins() { return gPlugins; }
LoadedPlugin* LoadingPlugin() { return gLoading; }
void SetLoadingPlugin(LoadedPlugin* plugin) { gLoading = plugin; }

// Stops at the first failure. Plug-ins loaded before it stay in gPlugins, and closing them is left
// to the caller.
bool LoadPluginLibraries(const PluginSource* sources, size_t count, const std::string& programFolder,
                         std::string& error) {
  for (size_t i = 0; i < count; ++i) {
    bool copied = false;
    if (!LoadOne(sources[i], programFolder, copied, error)) return false;
  }
  return true;
}

void ClosePluginLibraries() {
  for (LoadedPlugin* plugin = gPlugins; plugin; plugin = plugin->next) {
    if (plugin->library) dlclose(plugin->library);
    // Library and path are cleared once dealt with, so a second call neither closes nor deletes
    // them again.
    plugin->library = nullptr;
    if (!plugin->copyPath.empty()) remove(plugin->copyPath.c_str());
    plugin->copyPath.clear();
  }
  bool created = false;
  const std::string& folder = PluginCopyFolder(&created);
  // Only a folder this process made, and only once it is empty again.
  if (created && !folder.empty()) rmdir(folder.c_str());
}

void LoadPlugins() {
  std::vector<PluginSource> sources;
  ResourceManager& resources = TheResourceManager();
  for (int32_t i = 0; i < resources.GetCount(); ++i) {
    ResourceEntry entry = resources.GetEntry(i);
    // A negative size becomes 0, because the cast to size_t would make it huge.
    if (entry.type == FourCharCode("VQPl")) sources.push_back({entry.data, size_t(entry.size > 0 ? entry.size : 0)});
  }
  if (sources.empty()) return;
  std::string programFolder = ".";
  if (gRuntimeGlobals.argumentVector && gRuntimeGlobals.argumentVector[0]) {
    programFolder = gRuntimeGlobals.argumentVector[0];
    size_t slash = programFolder.rfind('/');
    // "/opt/app/run" gives "/opt/app", "/run" has its slash at 0 and gives "/", and a bare "run"
    // gives ".".
    programFolder = slash == std::string::npos ? "." : programFolder.substr(0, slash ? slash : 1);
  }
  std::string error;
  bool loaded = LoadPluginLibraries(sources.data(), sources.size(), programFolder, error);
  bool anyCopy = false;
  for (LoadedPlugin* plugin = gPlugins; plugin; plugin = plugin->next) anyCopy |= !plugin->copyPath.empty();
  if (loaded) {
    // The task's destructor does the work. Without copies there is no file to remove, and no task
    // is made.
    if (anyCopy) new PluginShutDownTask;
    return;
  }
  std::string message =
      "The application cannot continue because a needed file cannot be installed. " + error + "\n";
  DisplayRuntimeErrorAlert(131, kErrorFailedAssertion, "plugin", 6716, "0", message.c_str());
  // No shutdown task exists on this path, so the copies written so far are removed here, before
  // exit.
  ClosePluginLibraries();
  exit(1);
}

extern "C" {

// Handed to each plug-in's main function as its way to reach the runtime by name; an unknown name
// gives nil.
void* ResolvePluginEntryName(const char* name) {
  if (!name) return nullptr;
  RelocEntry* entry = FindRelocEntry(string(name, uint32_t(strlen(name)), kEncodingASCII));
  return entry ? entry->code : nullptr;
}

void RegisterPluginVersion(int32_t version) {
  // Without a current plug-in there is no record to fill, and the call does nothing.
  if (gLoading) gLoading->version = version;
}

void RegisterPluginExports(void* table) {
  if (gLoading) gLoading->exportsTable = table;
}

void PluginMarkSocketUsage() {
  if (gLoading) gLoading->usesSockets = 1;
}
}
