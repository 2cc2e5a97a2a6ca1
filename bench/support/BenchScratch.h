// A folder under /tmp for a benchmark's files, made on first use and removed
// with everything in it when the program ends.
#pragma once

#include <string>

namespace vqbench {
// One folder per name for the whole run ("volume" gives /tmp/vq-bench-volume-XXXXXX).
const std::string& ScratchFolder(const std::string& name);
}
