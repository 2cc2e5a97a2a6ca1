// Controls on the pages of tab and page panels.
#pragma once

class RuntimeViewWindow;

// Has each tab and page panel of the new native window apply its current page
// once, so that only the current pages' controls show.
void ApplyPanelPageVisibility(RuntimeViewWindow* window);
