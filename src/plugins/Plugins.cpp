// Plug-in start. Plug-in loading is not built yet: images that carry plug-in
// libraries run without them.
#include "plugins/Plugins.h"

void InitPlugins() {}
