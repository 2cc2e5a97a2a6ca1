// Binding an image's imports: calls to host entry points and shared-library
// functions along the fixup chains threaded through the code, and relocations of
// the code against its data and itself.
#include <dlfcn.h>

#include <map>
#include <memory>
#include <unordered_set>

#include "runtime/support/ByteReader.h"
#include "runtime/image/ImageLoader.h"
#include "runtime/image/RelocTable.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/strings/UStr.h"
#include "runtime/support/UnixHelper.h"

namespace {

const char kLoaderSource[] = "../Common/Linux/ImageLoader";

// A shared library opened for the image; a library is opened at most once.
struct ImageLibrary {
  ImageLibrary* next;
  string libraryName;
  void* handle;
};
ImageLibrary* gLibraries = nullptr;
ImageLibraryLoader gLibraryLoader = &UnixHelper::LoadLibrary;

// Call sites bound to ImageFunctionNotFound, by the address of their fixup word:
// the function and where it was looked for.
struct UnboundFunction {
  std::string name;
  std::string library;
};
std::map<uintptr_t, UnboundFunction>& UnboundSites() {
  static auto* sites = new std::map<uintptr_t, UnboundFunction>;
  return *sites;
}

uint32_t Address32(const void* p) { return uint32_t(reinterpret_cast<uintptr_t>(p)); }

class ImportPass {
 public:
  ImportPass(ImageParts& parts, std::string& error) : m_parts(parts), m_error(error) {}

  bool Run() {
    ByteReader r(m_parts.imports, m_parts.importsSize);
    while (!r.AtEnd()) {
      size_t at = r.Position();
      uint8_t kind;
      r.ReadU8(kind);
      bool ok = true;
      switch (kind) {
        case 1: ok = EntryPoint(r); break;
        case 2: case 3: case 5: ok = Relocation(r, kind); break;
        case 4: ok = LibraryFunction(r); break;
        default: break;  // a lone byte: skipped
      }
      if (!ok) {
        if (m_error.empty()) m_error = "import record " + std::to_string(int(kind)) + " runs past the end of the part";
        m_error += " (import record at offset " + std::to_string(at) + ")";
        return false;
      }
    }
    return true;
  }

 private:
  bool Fail(const std::string& message) {
    m_error = message;
    return false;
  }

  bool ReadName(ByteReader& r, std::string& name) {
    uint8_t n;
    const uint8_t* bytes;
    uint8_t zero;
    if (!r.ReadU8(n) || !r.ReadSpan(n, bytes) || !r.ReadU8(zero)) return false;
    // A wrong length would shift every later record: the terminator must be there.
    if (zero != 0) return Fail("an import name is not followed by its zero byte");
    name.assign(reinterpret_cast<const char*>(bytes), n);
    return true;
  }

  bool CodeWordAt(uint32_t offset) const { return offset <= m_parts.codeSize && m_parts.codeSize - offset >= 4; }
  uint32_t GetCodeWord(uint32_t offset) const {
    ByteReader code(m_parts.code, m_parts.codeSize);
    uint32_t v = 0;
    code.U32At(offset, v);
    return v;
  }
  void SetCodeWord(uint32_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) m_parts.code[offset + i] = uint8_t(value >> (8 * i));
  }

  // Walks a fixup chain, patching each site with the target's address or its
  // displacement from the end of the site. The chain must stay inside the code
  // and end: a site met twice means a cycle.
  bool PatchChain(uint32_t first, const void* target, bool relative, const std::string& name,
                  const std::string* unboundLibrary) {
    m_visited.clear();
    for (uint32_t site = first; site != 0;) {
      if (!CodeWordAt(site)) return Fail("a call site of '" + name + "' lies outside the code");
      if (!m_visited.insert(site).second) return Fail("the call sites of '" + name + "' form a chain that does not end");
      uint32_t next = GetCodeWord(site);
      uint32_t value = Address32(target);
      if (relative) value -= Address32(m_parts.code + site) + 4;
      SetCodeWord(site, value);
      if (unboundLibrary) UnboundSites()[reinterpret_cast<uintptr_t>(m_parts.code + site)] = {name, *unboundLibrary};
      site = next;
    }
    return true;
  }

  bool EntryPoint(ByteReader& r) {
    uint8_t relativeFlag;
    uint32_t first;
    std::string name;
    if (!r.ReadU8(relativeFlag) || !r.ReadU32(first) || !ReadName(r, name)) return false;
    RelocEntry* entry = FindRelocEntry(string(name.c_str(), uint32_t(name.size()), kEncodingASCII));
    void* target = entry ? entry->code : nullptr;
    if (!target) {
      std::string message = "Function '" + name + "' was not exported";
      ReportFailedAssertion(kLoaderSource, 0, "foundFunction", message.c_str());
    }
    static const std::string host = "the host";
    return PatchChain(first, target ? target : reinterpret_cast<void*>(&ImageFunctionNotFound), relativeFlag == 1,
                      name, target ? nullptr : &host);
  }

  // The word at a relocation site is an operand the compiler chose (a base plus a
  // displacement): the part's address is added to it as it is. Only kind 5 reads
  // what the word points at, so only there must it lie inside the data.
  bool Relocation(ByteReader& r, uint8_t kind) {
    uint32_t offset;
    if (!r.ReadU32(offset)) return false;
    if (!CodeWordAt(offset)) return Fail("a relocation lies outside the code");
    uint32_t word = GetCodeWord(offset);
    if (kind == 5 && !InlineStringRecord(word)) return false;
    const uint8_t* base = kind == 3 ? m_parts.code : m_parts.data;
    SetCodeWord(offset, word + Address32(base));
    return true;
  }

  // A string constant at DATA + at: its header, inline text and terminator must lie
  // inside the data, and its buffer pointer must be 0 (it then becomes the address
  // of the inline bytes) or already that address.
  bool InlineStringRecord(uint32_t at) {
    ByteReader data(m_parts.data, m_parts.dataSize);
    uint32_t buffer = 0, length = 0;
    if (!data.Contains(at, 20) || !data.U32At(size_t(at) + 4, buffer) || !data.U32At(size_t(at) + 12, length))
      return Fail("a string relocation points at a record that does not fit the data");
    // The length byte, the text and the terminating zero follow the header
    // (counted in 64 bits: a length near 2^32 must not wrap to a small size).
    if (uint64_t(length) + 2 > uint64_t(m_parts.dataSize) - at - 20)
      return Fail("the text of a string constant runs past the end of the data");
    uint8_t* record = m_parts.data + at;
    uint32_t inlineText = Address32(record + 20);
    if (buffer != 0 && buffer != inlineText)
      return Fail("a string constant's buffer points neither at its own text nor nowhere");
    if (buffer == 0)
      for (int i = 0; i < 4; ++i) record[4 + i] = uint8_t(inlineText >> (8 * i));
    return true;
  }

  bool LibraryFunction(ByteReader& r) {
    uint32_t first;
    std::string symbol, library;
    if (!r.ReadU32(first) || !ReadName(r, symbol) || !ReadName(r, library)) return false;
    ImageLibrary* lib = gLibraries;
    while (lib && ustrcmpi(lib->libraryName.CString(), library.c_str()) != 0) lib = lib->next;
    if (!lib) {
      string name(library.c_str(), uint32_t(library.size()), kEncodingASCII);
      void* handle = gLibraryLoader(name);
      if (!handle) {
        std::string message = "Missing shared library " + library;
        ReportFailedAssertion(kLoaderSource, 0, "lib->mLibraryHandle", message.c_str());
      }
      lib = new ImageLibrary{gLibraries, name, handle};
      gLibraries = lib;
    }
    void* function = lib->handle ? dlsym(lib->handle, symbol.c_str()) : nullptr;
    if (!function) {
      std::string message = "Could not resolve function '" + symbol + "' in " + library;
      ReportFailedAssertion(kLoaderSource, 0, "functionEntry", message.c_str());
    }
    return PatchChain(first, function ? function : reinterpret_cast<void*>(&ImageFunctionNotFound), true, symbol,
                      function ? nullptr : &library);
  }

  ImageParts& m_parts;
  std::string& m_error;
  std::unordered_set<uint32_t> m_visited;
};

}  // namespace

bool ApplyImageImports(ImageParts& parts, std::string& error) { return ImportPass(parts, error).Run(); }

ImageLibraryLoader SetImageLibraryLoader(ImageLibraryLoader loader) {
  ImageLibraryLoader previous = gLibraryLoader;
  gLibraryLoader = loader ? loader : &UnixHelper::LoadLibrary;
  return previous;
}

const char* UnboundFunctionAt(uintptr_t returnAddress) {
  auto it = UnboundSites().find(returnAddress - 4);
  return it == UnboundSites().end() ? nullptr : it->second.name.c_str();
}

// Raises FunctionNotFoundException on behalf of the method that made the call,
// naming the function when the call was a direct one.
extern "C" __attribute__((noinline)) int ImageFunctionNotFound() {
  auto it = UnboundSites().find(reinterpret_cast<uintptr_t>(__builtin_return_address(0)) - 4);
  bool known = it != UnboundSites().end();
  string function(known ? it->second.name.c_str() : "an unbound function");
  string library(known ? it->second.library.c_str() : "the image");
  RuntimeRaiseFunctionNotFoundException(function.Storage(), library.Storage());
  return 0;
}
