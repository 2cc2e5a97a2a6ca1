// Plug-in start: the libraries the image carries are loaded before the
// application's code runs.
#include "plugins/Plugins.h"

#include "plugins/PluginLoader.h"

void InitPlugins() { LoadPlugins(); }
