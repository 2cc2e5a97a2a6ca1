// The choice of the program that opens a URL or document. BROWSER and the desktop
// library are looked at once per run; the programs of the list are looked for on
// PATH at every call.
#include "runtime/system/ShowURL.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/support/ChildProcess.h"
#include "runtime/support/UnixHelper.h"

const char* const kURLOpenerPrograms[7] = {"gnome-open", "kde-open", "firefox", "galeon",
                                           "konqueror", "mozilla", "opera"};

namespace {

// gnome_url_show(url, error): a UTF-8 URL and the address of an error pointer.
using URLShowFunction = int (*)(const char* url, void** error);

struct Settings {
  bool browserRead = false;
  std::string browser;  // the BROWSER value when it is an absolute path
  bool libraryTried = false;
  void* library = nullptr;
  URLShowFunction urlShow = nullptr;
};

Settings gSettings;

std::string WithoutLineFeeds(std::string text) {
  std::string out;
  for (char c : text)
    if (c != '\n') out += c;
  return out;
}

const std::string& Browser() {
  if (!gSettings.browserRead) {
    gSettings.browserRead = true;
    const char* value = getenv("BROWSER");
    if (value && value[0] == '/') gSettings.browser = WithoutLineFeeds(value);
  }
  return gSettings.browser;
}

URLShowFunction LibraryURLShow() {
  if (!gSettings.libraryTried) {
    gSettings.libraryTried = true;
    gSettings.library = UnixHelper::LoadLibrary(string("libgnome-2.so"));
    if (gSettings.library)
      gSettings.urlShow = reinterpret_cast<URLShowFunction>(dlsym(gSettings.library, "gnome_url_show"));
  }
  return gSettings.urlShow;
}

// The first program of the list that PATH holds, as an absolute path; empty when none.
std::string FirstOpenerOnPath() {
  for (const char* name : kURLOpenerPrograms) {
    std::string found = ChildProcess::FindProgram(name);
    if (!found.empty() && found[0] == '/') return WithoutLineFeeds(found);
  }
  return std::string();
}

}  // namespace

int32_t ShowURLCore(const string& target, const string& parameters) {
  std::string text = target.GetUTF8String().CString();
  std::string program = Browser();
  if (program.empty()) {
    if (URLShowFunction urlShow = LibraryURLShow()) {
      void* error = nullptr;
      if (urlShow(text.c_str(), &error)) return 0;
    }
    program = FirstOpenerOnPath();
  }
  if (program.empty()) return ENOENT;
  std::vector<std::string> arguments = {program, text};
  if (!parameters.IsEmpty()) arguments.push_back(parameters.GetUTF8String().CString());
  int error = 0;
  if (ChildProcess::Start(arguments, ChildProcess::Output::kDiscard, &error)) return 0;
  return error != 0 ? error : ENOENT;
}

void ForgetShowURLSettings() {
  if (gSettings.library) dlclose(gSettings.library);
  gSettings = Settings();
}

namespace {
// Kept out of the entry point, whose frame must not be realigned.
__attribute__((noinline)) void ShowURLOf(stringStorage* url) { ShowURLCore(string(url)); }
}  // namespace

extern "C" void GlobalShowURL(stringStorage* url) { ShowURLOf(url); }
