// Text on its way into the toolkit: converted and made well-formed once.
#include "windows/edit/ToolkitText.h"

#include "runtime/strings/TextEncodingUtil.h"
#include "windows/edit/Utf8Sanitiser.h"

std::string ToolkitText(const string& text) {
  if (text.Length() == 0) return std::string();
  string utf8 = text.GetUTF8String();
  return SanitiseUTF8(utf8.CString(), size_t(utf8.Length()));
}

string ToolkitString(const string& text) {
  std::string utf8 = ToolkitText(text);
  return string(utf8.data(), uint32_t(utf8.size()), kEncodingUTF8);
}

int32_t ToolkitCharacters(const string& utf8) {
  const char* bytes = utf8.CString();
  int32_t count = 0;
  for (int32_t i = 0; i < utf8.Length(); ++i) count += (static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80;
  return count;
}

