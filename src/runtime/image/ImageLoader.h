// The application image loader: finds the image in the executable's .vq section
// (or the six part files of the working folder), places and binds its code, registers
// its resources and options, and runs it.
//
// Every length and offset read from the image is checked before use: a malformed
// image stops the process with a message naming the fault, never a wild access.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "runtime/strings/StringStorage.h"

// The six parts of an image as the loader holds them.
struct ImageParts {
  uint8_t* code = nullptr;  // page-aligned, executable
  uint32_t codeSize = 0;
  uint8_t* data = nullptr;
  uint32_t dataSize = 0;
  uint8_t* imports = nullptr;
  uint32_t importsSize = 0;
  uint8_t* symbols = nullptr;
  uint32_t symbolsSize = 0;
  uint8_t* resources = nullptr;
  uint32_t resourcesSize = 0;
  uint32_t resourcesPosition = 0;  // file position of the resource part's first byte
  uint8_t* options = nullptr;
  uint32_t optionsSize = 0;
};

// Walks the ELF32 section headers for a section named exactly ".vq". Answers true
// with its offset and size when found (an offset of 0 counts as none); false
// otherwise. A damaged header table is a fault (error set).
bool FindImageSection(FILE* file, uint64_t fileSize, uint32_t& offset, uint32_t& size, std::string& error);

// Reads the six length-prefixed parts at offset; each must fit in the section and the file.
bool ReadImageFromSection(FILE* file, uint64_t fileSize, uint32_t offset, uint32_t sectionSize, ImageParts& parts,
                          std::string& error);

// Reads the six part files of the current working folder.
bool ReadImageFromPartFiles(ImageParts& parts, std::string& error);

// A whole file in a new heap block; nil and length 0 when it cannot be opened, nil when empty.
uint8_t* ReadImagePartFile(const char* name, uint32_t* length);

// The passes over the parts. Each answers false with the fault in error when a record
// does not fit its part; the alerts of unknown names and libraries are not faults.
bool ApplyImageImports(ImageParts& parts, std::string& error);
bool RegisterImageResources(const ImageParts& parts, std::string& error);
bool ApplyImageOptions(const ImageParts& parts, std::string& error);
// Every symbol's name must end inside the part and its offset lie inside the code.
bool CheckImageSymbols(const uint8_t* block, uint32_t length, uint32_t codeSize, std::string& error);

// How the import pass opens a shared library: UnixHelper::LoadLibrary unless
// replaced. Answers the previous loader. The image reader's fuzz target opens none.
using ImageLibraryLoader = void* (*)(const string& name);
ImageLibraryLoader SetImageLibraryLoader(ImageLibraryLoader loader);

// Makes the parts the running image (code, data and symbols as the runtime sees them).
void SetRunningImage(const ImageParts& parts);

// The whole load and run, called once by main with the executable's path.
void LoadApplicationImage(const char* path);

extern "C" {
uintptr_t ImageCodeBase();
uint32_t ImageCodeSize();
uintptr_t ImageDataBase();
}

// Which image function holds a code address: its name and the distance into it.
bool LookupCodeSymbol(uintptr_t address, string* name, int32_t* offset);
// The symbols LookupCodeSymbol has compared with an address, over the whole run.
uint64_t CodeSymbolComparisons();

// Call sites of a function that could not be bound go here; the name is found
// from the call site when the call is a direct one.
extern "C" int ImageFunctionNotFound();
// The name bound to the call site just before a return address, or nil.
const char* UnboundFunctionAt(uintptr_t returnAddress);
