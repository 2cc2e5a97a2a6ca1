#include "windows/controls/ControlPages.h"

void ApplyPanelPageVisibility(RuntimeViewWindow*) {}
