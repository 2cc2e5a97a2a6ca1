// Parses the manifest of an image.
#include "Manifest.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace imagekit {
namespace {

// Reads a manifest one line at a time: the line is split into tokens, the first token and the
// token count pick a branch, and that branch stores its result in the caller's Manifest. Numbers
// are range-checked before they are narrowed to the field's type. Parsing stops at the first bad
// line, and what earlier lines stored stays in the output, so callers should use it only on
// success. Repeated entry, library and version lines replace the earlier value, while resources
// and icons accumulate in file order.
bool Tokenize(const std::string& line, std::vector<std::string>& tokens) {
  size_t i = 0;
  while (i < line.size()) {
    if (isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
    } else if (line[i] == '#') {
      // A # counts only where a token would start, so a#b stays one token and a quoted # is plain
      // text.
      break;
    } else if (line[i] == '"') {
      std::string t;
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        // A backslash takes the next character literally, so a quoted a\"b yields a"b and does not
        // end the token.
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        t += line[i];
      }
      if (i >= line.size()) return false;
      ++i;
      // An empty pair of quotes still pushes an empty token, which keeps the token count right for
      // the branches that test it.
      tokens.push_back(t);
    } else {
      size_t j = i;
      while (j < line.size() && !isspace(static_cast<unsigned char>(line[j]))) ++j;
      tokens.push_back(line.substr(i, j - i));
      i = j;
    }
  }
  return true;
}

bool Number(const std::string& s, long long min, long long max, long long& v) {
  char* end = nullptr;
  // Base 0 accepts decimal, 0x hexadecimal and leading-zero octal, so 010 means 8. Values too
  // large for long long are clamped by strtoll and then fail the range test.
  v = strtoll(s.c_str(), &end, 0);
  return !s.empty() && *end == 0 && v >= min && v <= max;
}

bool FourCharCode(const std::string& s, uint32_t& code) {
  if (s.size() != 4) return false;
  // Each character passes through uint8_t so that bytes above 127 are not sign-extended into the
  // higher bits. VQPl becomes 0x5651506C.
  code = uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
         uint8_t(s[3]);
  return true;
}

}  // namespace

bool ParseManifest(const std::string& text, const std::string& baseDir, Manifest& out, std::string& error) {
  std::istringstream in(text);
  std::string line;
  for (int lineNo = 1; std::getline(in, line); ++lineNo) {
    std::vector<std::string> t;
    // Returns false so that a branch can set the message and leave in one statement.
    auto fail = [&](const std::string& what) {
      error = "manifest line " + std::to_string(lineNo) + ": " + what;
      return false;
    };
    if (!Tokenize(line, t)) return fail("unterminated quote");
    if (t.empty()) continue;
    const std::string& verb = t[0];
    long long v;
    if (verb == "entry" && t.size() == 2) {
      out.entry = t[1];
    } else if (verb == "symbols" && t.size() == 2 && t[1] == "none") {
      out.symbols = false;
    } else if (verb == "library" && t.size() == 3) {
      out.libraries[t[1]] = t[2];
    } else if ((verb == "resource" || verb == "resource-text") && t.size() == 4) {
      ResourceInput r;
      if (!FourCharCode(t[1], r.type)) return fail("a resource type has four characters");
      if (!Number(t[2], -32768, 32767, v)) return fail("bad resource id");
      r.id = int16_t(v);
      if (verb == "resource-text") {
        r.data.assign(t[3].begin(), t[3].end());
      } else {
        std::ifstream f(baseDir + "/" + t[3], std::ios::binary);
        if (!f) return fail("cannot read " + t[3]);
        r.data.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
      }
      out.resources.push_back(std::move(r));
    } else if (verb == "plugin" && t.size() == 4) {
      // A plug-in library as the host loads it: the file name's length in one
      // byte, the name, then the library's bytes.
      ResourceInput r;
      FourCharCode("VQPl", r.type);
      if (!Number(t[1], -32768, 32767, v)) return fail("bad resource id");
      r.id = int16_t(v);
      const std::string& name = t[2];
      // The size must fit the single length byte written below.
      if (name.empty() || name.size() > 127) return fail("a plug-in file name has 1 to 127 bytes");
      std::string path = t[3][0] == '/' ? t[3] : baseDir + "/" + t[3];
      std::ifstream f(path, std::ios::binary);
      if (!f) return fail("cannot read " + t[3]);
      r.data.push_back(uint8_t(name.size()));
      r.data.insert(r.data.end(), name.begin(), name.end());
      r.data.insert(r.data.end(), std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
      out.resources.push_back(std::move(r));
    } else if (verb == "icon" && t.size() == 4) {
      long long w, h;
      if (!Number(t[1], 1, 255, w) || !Number(t[2], 1, 255, h)) return fail("icon sizes are 1 to 255");
      if (t[3].size() != 8) return fail("icon colour is RRGGBBAA");
      uint32_t rgba = uint32_t(strtoul(t[3].c_str(), nullptr, 16));
      IconInput icon{uint8_t(w), uint8_t(h), {}};
      // Repeats the colour for each pixel, high byte first: FF000080 appends FF, 00, 00, 80, and a
      // 2 by 2 icon gets 16 bytes.
      for (long long i = 0; i < w * h; ++i)
        for (int shift : {24, 16, 8, 0}) icon.rgba.push_back(uint8_t(rgba >> shift));
      out.icons.push_back(std::move(icon));
    } else if (verb == "version" && t.size() == 10) {
      // Filled locally from tokens 1 to 6 and 7 to 9, so a bad field leaves any earlier version
      // record untouched.
      VersionInput version;
      for (int i = 0; i < 6; ++i) {
        if (!Number(t[1 + i], 0, 0xFFFFFFFFL, v)) return fail("bad version number");
        version.numbers[i] = uint32_t(v);
      }
      for (int i = 0; i < 3; ++i) {
        if (t[7 + i].size() > 255) return fail("version strings hold at most 255 bytes");
        version.strings[i] = t[7 + i];
      }
      out.version = version;
    } else {
      // A known verb with the wrong number of tokens also ends up here.
      return fail("cannot read \"" + line + "\"");
    }
  }
  return true;
}

}  // namespace imagekit
