// vqimage: makes an application image from a linked i386 ELF file and a manifest.
//
//   vqimage --elf linked.elf [--manifest m.txt] [--section out.vq] [--parts dir]
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ElfInput.h"
#include "ImageBuilder.h"
#include "Manifest.h"

namespace {

// Drives the build from the command line: the options are collected first, then the optional
// manifest is parsed, the ELF file is read, the parts are built, and the section file, the part
// files or both are written. Each step needs the result of the one before and ends the run on
// failure. The exit status is 2 for bad usage, 1 for a failed step and 0 on success.
bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return true;
}

int Usage() {
  fprintf(stderr, "usage: vqimage --elf FILE [--manifest FILE] [--section OUT] [--parts DIR]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string elfPath, manifestPath, sectionPath, partsDir;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Every option takes a value, so a lone last argument is a usage error whatever it says.
    if (i + 1 >= argc) return Usage();
    std::string v = argv[++i];
    if (a == "--elf") elfPath = v;
    else if (a == "--manifest") manifestPath = v;
    else if (a == "--section") sectionPath = v;
    else if (a == "--parts") partsDir = v;
    else return Usage();
  }
  if (elfPath.empty() || (sectionPath.empty() && partsDir.empty())) return Usage();

  std::string error;
  imagekit::Manifest manifest;
  if (!manifestPath.empty()) {
    std::vector<uint8_t> text;
    if (!ReadFile(manifestPath, text)) {
      fprintf(stderr, "vqimage: cannot read %s\n", manifestPath.c_str());
      return 1;
    }
    size_t slash = manifestPath.find_last_of('/');
    // Relative files named in the manifest resolve against its own directory: a/b/m.txt gives a/b,
    // and a bare m.txt gives the current directory.
    std::string base = slash == std::string::npos ? "." : manifestPath.substr(0, slash);
    if (!imagekit::ParseManifest(std::string(text.begin(), text.end()), base, manifest, error)) {
      fprintf(stderr, "vqimage: %s: %s\n", manifestPath.c_str(), error.c_str());
      return 1;
    }
  }

  std::vector<uint8_t> elfBytes;
  imagekit::ElfInput elf;
  if (!ReadFile(elfPath, elfBytes) || !imagekit::ReadElfInput(elfBytes, elf, error)) {
    // ReadFile sets no message, so an empty error here means the file could not be opened.
    fprintf(stderr, "vqimage: %s: %s\n", elfPath.c_str(), error.empty() ? "cannot read" : error.c_str());
    return 1;
  }
  imagekit::ImageParts parts;
  if (!imagekit::BuildImage(elf, manifest, parts, error)) {
    fprintf(stderr, "vqimage: %s: %s\n", elfPath.c_str(), error.c_str());
    return 1;
  }
  if (!sectionPath.empty()) {
    std::vector<uint8_t> bytes = imagekit::SectionContents(parts);
    std::ofstream f(sectionPath, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // This also catches a failed open, since writing to an unopened stream leaves it in a failed
    // state.
    if (!f) {
      fprintf(stderr, "vqimage: cannot write %s\n", sectionPath.c_str());
      return 1;
    }
  }
  // Runs after the section is written, so a failure here leaves that output in place.
  if (!partsDir.empty() && !imagekit::WritePartFiles(parts, partsDir, error)) {
    fprintf(stderr, "vqimage: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
