// Controls on the pages of tab and page panels.
#pragma once

class RuntimeViewWindow;

// Has each tab and page panel of the new native window apply its page
// visibility again, so that only the current pages' controls show. The panels
// are not part of the program yet: there is none to ask.
void ApplyPanelPageVisibility(RuntimeViewWindow* window);
