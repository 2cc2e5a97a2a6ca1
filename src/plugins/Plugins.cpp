// Plug-in start: the libraries the image carries are loaded, and the classes
// they registered completed, before the application's code runs.
#include "plugins/Plugins.h"

#include "database/interface/EngineInterface.h"
#include "plugins/PluginLoader.h"
#include "plugins/PluginRegistration.h"
#include "plugins/PluginServices.h"
#include "runtime/objects/DefinitionConverter.h"

void InitPlugins() {
  // Databases held as data whose engine is not the built-in one open through the plug-ins' data sources.
  SetDataSourceOpener(OpenPluginDataSource);
  LoadPlugins();
  CompletePendingPluginClasses();
  SetPluginDefinitionFinder(FindRegisteredPluginClass);
}
