// Loading the plug-in libraries an image carries and calling their main function.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct LoadedPlugin {
  LoadedPlugin* next;  // the plug-in loaded before: the list is newest first
  void* exportsTable;
  uint8_t usesSockets;
  int32_t version;
  uint8_t pluginId;
  std::string copyPath;  // empty when the library was loaded where it lay
  void* library;         // the dlopen handle
  int lockFd;            // the locked copy's descriptor, -1 when nothing was copied
};

// The plug-ins loaded so far, newest first.
LoadedPlugin* LoadedPlugins();
// The plug-in whose code is running (its main function, or one of its classes
// being completed); nil otherwise.
LoadedPlugin* LoadingPlugin();
void SetLoadingPlugin(LoadedPlugin* plugin);

// One library to load, as an image's plug-in resource carries it.
struct PluginSource {
  const void* data;
  size_t size;
};

// Loads the libraries in order: one that lies beside the program (programFolder)
// is loaded from there, the others from private copies. False, with the reason
// in error, at the first that cannot be loaded: the ones before it stay loaded.
bool LoadPluginLibraries(const PluginSource* sources, size_t count, const std::string& programFolder,
                         std::string& error);

// Closes the libraries and removes the copies made (what the shutdown task does).
void ClosePluginLibraries();

// Every plug-in resource of the image: a library that cannot be loaded ends the
// process with status 1, after the copies made so far are removed.
void LoadPlugins();

extern "C" {
// The resolver every plug-in's main function receives: an entry point's code by name.
void* ResolvePluginEntryName(const char* name);
void RegisterPluginVersion(int32_t version);
void RegisterPluginExports(void* table);
void PluginMarkSocketUsage();
}
