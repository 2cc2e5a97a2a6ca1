// Making and reading styled-text objects from C++ in the styled-text tests.
#pragma once

#include <string>
#include <vector>

#include "runtime/objects/ObjectDefinition.h"
#include "runtime/styledtext/StyledTextBaseImp.h"
#include "runtime/styledtext/StyledTextObjects.h"

namespace styled_text_support {

// One reference to a language object, given back at the end of the scope.
class Held {
 public:
  explicit Held(RuntimeObject* o = nullptr) : mObject(o) {}
  ~Held() { RuntimeUnlockObject(mObject); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  RuntimeObject* get() const { return mObject; }
  operator RuntimeObject*() const { return mObject; }

 private:
  RuntimeObject* mObject;
};

inline stringStorage* NewText(const std::string& text) {
  return stringStorage::FromBytes(text.data(), uint32_t(text.size()), kEncodingUTF8);
}

// The UTF-8 characters of a text, one string each.
inline std::vector<std::string> SplitCharacters(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    size_t n = 1;
    while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

inline std::string Text(stringStorage* s) { return std::string(stringStorage::CString(s), size_t(stringStorage::Length(s))); }

// A StyleRun holding the text, with the given bold and size.
inline RuntimeObject* MakeRun(const std::string& text, bool bold = false, int32_t size = 0,
                              const std::string& font = "") {
  RuntimeObject* run = NewStyleRun();
  stringStorage* s = NewText(text);
  StyleRunVQConstructor(run, s);
  stringStorage::RemoveReference(s);
  AsStyleRun(run)->bold = bold;
  AsStyleRun(run)->size = size;
  if (!font.empty()) AsStyleRun(run)->font = NewText(font);
  return run;
}

inline RuntimeObject* NewStyledText() { return ObjectDefinition::NewInstance(GetStyledTextDefinition()); }

inline void SetText(RuntimeObject* styled, const std::string& text) {
  stringStorage* s = NewText(text);
  StyledTextSetter(styled, s);
  stringStorage::RemoveReference(s);
}

inline std::string GetText(RuntimeObject* styled) {
  stringStorage* s = StyledTextGetter(styled);
  std::string text = Text(s);
  stringStorage::RemoveReference(s);
  return text;
}

inline StyledTextBaseImp* StoreOf(RuntimeObject* styled) {
  return static_cast<StyledTextBaseImp*>(AsStyledText(styled)->store);
}

}  // namespace styled_text_support
