// The theme-name chain over GConf (opened by name at run time), the gconftool-2
// program and the GTK settings.
#include "windows/screens/ThemeName.h"

#include <dlfcn.h>
#include <gtk/gtk.h>

#include "runtime/support/UnixHelper.h"

namespace {

// Tries up to three places for a theme name and stops at the first that gives text. Each source
// answers an empty string for a missing library, client, settings object or value, so failure and
// absence look alike to CurrentThemeName, which then moves on.
constexpr const char* kThemeKey = "/apps/metacity/general/theme";
constexpr const char* kListingCommand = "gconftool-2 -R /apps/metacity/general";

// Newlines are not in the set because the listing is already split at them; a blank text gives an
// empty string.
std::string Trimmed(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return std::string();
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// GConf's two functions, looked up once.
struct GConfFunctions {
  void* (*getDefault)() = nullptr;
  char* (*getString)(void* client, const char* key, GError** error) = nullptr;
};

const GConfFunctions& GConf() {
  static GConfFunctions functions;
  static bool tried = false;
  if (!tried) {
    // Set before the load, so a failed one is not repeated and the pointers stay null.
    tried = true;
    if (void* library = UnixHelper::LoadLibrary(string("libgconf-2.so"))) {
      functions.getDefault = reinterpret_cast<void* (*)()>(dlsym(library, "gconf_client_get_default"));
      functions.getString = reinterpret_cast<char* (*)(void*, const char*, GError**)>(
          dlsym(library, "gconf_client_get_string"));
    }
  }
  return functions;
}

std::string NameFromGConf() {
  const GConfFunctions& gconf = GConf();
  if (!gconf.getDefault || !gconf.getString) return std::string();
  void* client = gconf.getDefault();
  if (!client) return std::string();
  GError* error = nullptr;
  char* value = gconf.getString(client, kThemeKey, &error);
  if (error) g_error_free(error);
  g_object_unref(client);
  // The text is copied before g_free releases the library's string; a null value becomes an empty
  // name.
  std::string name = value ? value : "";
  g_free(value);
  return name;
}

std::string NameFromSettings() {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return std::string();
  gchar* value = nullptr;
  g_object_get(settings, "gtk-theme-name", &value, nullptr);
  std::string name = value ? value : "";
  g_free(value);
  return name;
}

}  // namespace

// For " theme = A\n", end is 10, start moves to 11, equals is 7 and the answer is "A". A last line
// without a newline puts start past the size, which ends the loop.
std::string ThemeNameFromListing(const std::string& listing) {
  size_t start = 0;
  while (start < listing.size()) {
    size_t end = listing.find('\n', start);
    if (end == std::string::npos) end = listing.size();
    std::string line = listing.substr(start, end - start);
    start = end + 1;
    size_t equals = line.find('=');
    if (equals == std::string::npos || Trimmed(line.substr(0, equals)) != "theme") continue;
    size_t next = line.find('=', equals + 1);
    return Trimmed(line.substr(equals + 1, next == std::string::npos ? std::string::npos : next - equals - 1));
  }
  return std::string();
}

std::string CurrentThemeName() {
  std::string name = NameFromGConf();
  if (name.empty()) {
    string listing = UnixHelper::ExecuteShell(string(kListingCommand), true);
    name = ThemeNameFromListing(std::string(listing.CString()));
  }
  if (name.empty()) name = NameFromSettings();
  return name;
}
