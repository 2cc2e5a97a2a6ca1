// Plug-in start: the libraries the image carries are loaded, and the classes
// they registered completed, before the application's code runs.
#include "plugins/loading/Plugins.h"

#include "database/interface/EngineInterface.h"
#include "plugins/loading/PluginLoader.h"
#include "plugins/loading/PluginRegistration.h"
#include "plugins/callbacks/PluginServices.h"
#include "runtime/objects/DefinitionConverter.h"

// The plug-in setting of images built for another platform; nothing reads it.
int32_t gWin32PluginSetting = 0;

extern "C" void Win32InstallPlugins(int32_t value) { gWin32PluginSetting = value; }

void InitPlugins() {
  // Databases held as data whose engine is not the built-in one open through the plug-ins' data sources.
  SetDataSourceOpener(OpenPluginDataSource);
  LoadPlugins();
  CompletePendingPluginClasses();
  SetPluginDefinitionFinder(FindRegisteredPluginClass);
}
