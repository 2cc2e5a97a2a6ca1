// Plug-in start: the libraries the image carries are loaded, and the classes
// they registered completed, before the application's code runs.
#include "plugins/Plugins.h"

#include "plugins/PluginLoader.h"
#include "plugins/PluginRegistration.h"
#include "runtime/objects/DefinitionConverter.h"

void InitPlugins() {
  LoadPlugins();
  CompletePendingPluginClasses();
  SetPluginDefinitionFinder(FindRegisteredPluginClass);
}
