// The name of the desktop's window-manager theme: the GConf key, else the
// output of gconftool-2, else the GTK setting "gtk-theme-name".
#pragma once

#include <string>

// The first non-empty of the three sources; empty when none gives a name.
std::string CurrentThemeName();

// The name in gconftool-2's listing: the first line whose text before its first
// "=", trimmed, is "theme" gives the text after it up to the next "=", trimmed.
std::string ThemeNameFromListing(const std::string& listing);
