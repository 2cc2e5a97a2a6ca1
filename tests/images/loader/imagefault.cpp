// Makes damaged images and executables for the loader's tests.
//
//   imagefault zero-offset <executable> <out>     the .vq section's sh_offset set to 0
//   imagefault <fault> <section.vq> <out.vq>      one fault put into a valid image
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

bool Read(const char* path, Bytes& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return true;
}

bool Write(const char* path, const Bytes& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(f);
}

uint32_t U32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t U16(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

bool ZeroSectionOffset(Bytes& exe) {
  uint32_t shoff = U32(exe, 32);
  uint16_t entsize = U16(exe, 46), count = U16(exe, 48), names = U16(exe, 50);
  uint32_t table = U32(exe, shoff + names * entsize + 16);
  for (uint16_t i = 0; i < count; ++i) {
    size_t header = shoff + size_t(i) * entsize;
    if (memcmp(exe.data() + table + U32(exe, header), ".vq", 4) == 0) {
      Put32(exe, header + 16, 0);
      return true;
    }
  }
  return false;
}

struct Parts {
  Bytes part[6];  // code, data, imports, symbols, resources, options
};

Parts Split(const Bytes& section) {
  Parts p;
  size_t at = 0;
  for (auto& part : p.part) {
    uint32_t n = U32(section, at);
    part.assign(section.begin() + at + 4, section.begin() + at + 4 + n);
    at += 4 + n;
  }
  return p;
}

Bytes Join(const Parts& p) {
  Bytes out;
  for (const auto& part : p.part) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(part.size() >> (8 * i)));
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

void Append32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// Each fault makes one thing in the image lie about its size or place.
bool MakeFault(const std::string& fault, Bytes& section) {
  Parts p = Split(section);
  Bytes& code = p.part[0];
  Bytes& imports = p.part[2];
  if (fault == "truncated") {
    section.resize(section.size() - 10);  // the options part ends early
    return true;
  }
  if (fault == "oversize-length") {
    Put32(section, 0, 0xFFFFFFF0u);  // the code part claims nearly 4 GB
    return true;
  }
  if (fault == "site-outside-code") {
    imports.push_back(1);
    imports.push_back(1);
    Append32(imports, uint32_t(code.size()) - 2);
    imports.push_back(11);
    for (char c : std::string("RuntimeInit")) imports.push_back(uint8_t(c));
    imports.push_back(0);
  } else if (fault == "chain-cycle") {
    // A chain whose only site names itself as the next; the last word of the
    // code is the function's tail, never a call site.
    uint32_t site = uint32_t(code.size()) - 4;
    Put32(code, site, site);
    imports.push_back(1);
    imports.push_back(0);
    Append32(imports, site);
    imports.push_back(11);
    for (char c : std::string("RuntimeInit")) imports.push_back(uint8_t(c));
    imports.push_back(0);
  } else if (fault == "operand-past-data") {
    // Not a fault: a site word is an operand, base plus displacement, and may
    // point past the data. The site is a word added after the code's last byte.
    uint32_t site = uint32_t(code.size());
    Append32(code, uint32_t(p.part[1].size()) + 4096);
    imports.push_back(2);
    Append32(imports, site);
  } else if (fault == "string-past-data") {
    // A string constant whose length runs past the end of the data.
    Bytes& data = p.part[1];
    uint32_t record = uint32_t(data.size());
    for (uint32_t word : {1u, 0u, 1002u, 1000u, 0x08000100u}) Append32(data, word);
    data.push_back(0xFF);
    uint32_t site = uint32_t(code.size());
    Append32(code, record);
    imports.push_back(5);
    Append32(imports, site);
  } else if (fault == "name-unterminated") {
    // The name's count is one too long: the byte after it is the next record's kind.
    imports.insert(imports.begin(), {1, 1, 0, 0, 0, 0, 3, 'a', 'b', 'c', 2});
  } else if (fault == "symbol-past-code") {
    Bytes& symbols = p.part[3];
    symbols.clear();
    Append32(symbols, 1);
    Append32(symbols, uint32_t(code.size()) + 16);
    Append32(symbols, 0);
    symbols.push_back('f');
    symbols.push_back(0);
  } else if (fault == "truncated-import") {
    imports.push_back(4);
    imports.push_back(1);
  } else if (fault == "symbol-outside") {
    Bytes& symbols = p.part[3];
    symbols.clear();
    Append32(symbols, 1);
    Append32(symbols, 0);
    Append32(symbols, 1000);
  } else if (fault == "icon-past-end") {
    Bytes& options = p.part[5];
    options = {1, 200, 200, 1, 2, 3, 4};
  } else if (fault == "resource-past-end") {
    Bytes& resources = p.part[4];
    resources = {'T', 'X', 'E', 'T', 1, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 'x'};
  } else {
    return false;
  }
  section = Join(p);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: imagefault <fault> <in> <out>\n");
    return 2;
  }
  Bytes bytes;
  if (!Read(argv[2], bytes)) {
    fprintf(stderr, "imagefault: cannot read %s\n", argv[2]);
    return 1;
  }
  bool ok = std::string(argv[1]) == "zero-offset" ? ZeroSectionOffset(bytes) : MakeFault(argv[1], bytes);
  if (!ok) {
    fprintf(stderr, "imagefault: cannot make %s\n", argv[1]);
    return 1;
  }
  return Write(argv[3], bytes) ? 0 : 1;
}
