/*
 * Keeps a map from each requested name to a folder that mkdtemp made for it, and deletes those
 * folders from an exit handler.
 */
#include "support/BenchScratch.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <map>

namespace vqbench {
namespace {

std::map<std::string, std::string>& Folders() {
  // Never freed, so the exit handler can still walk it.
  static auto* folders = new std::map<std::string, std::string>;
  return *folders;
}

void RemoveFolders() {
  for (const auto& [name, folder] : Folders())
    if (system(("rm -rf " + folder).c_str()) != 0) fprintf(stderr, "could not remove %s\n", folder.c_str());
}

}  // namespace

const std::string& ScratchFolder(const std::string& name) {
  auto& folders = Folders();
  auto found = folders.find(name);
  if (found != folders.end()) return found->second;
  std::string pattern = "/tmp/vq-bench-" + name + "-XXXXXX";
  if (!mkdtemp(pattern.data())) abort();
  // The map is empty only before the first folder, which registers the handler once.
  if (folders.empty()) atexit(RemoveFolders);
  return folders.emplace(name, pattern).first->second;
}

}  // namespace vqbench
