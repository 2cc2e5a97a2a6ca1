// The plain-text clipboard shortcuts.
#include "windows/clipboard/ClipboardText.h"

#include <string>

#include "windows/clipboard/ClipboardClass.h"

namespace {

// Lends use a fresh Clipboard object for one call and then releases it; if none can be created,
// use never runs.
template <typename Use>
void WithClipboardObject(Use use) {
  RuntimeObject* clipboard = ObjectDefinition::NewInstance(GetClipboardDefinition());
  if (!clipboard) return;
  use(clipboard);
  RuntimeUnlockObject(clipboard);
}

}  // namespace

string ClipboardLineEnds(const string& text) {
  const char* bytes = text.CString();
  int32_t length = text.Length();
  std::string out;
  out.reserve(size_t(length));
  for (int32_t i = 0; i < length; ++i) {
    if (bytes[i] != '\r') {
      out += bytes[i];
      continue;
    }
    out += '\n';
    // Skips the LF of a CR LF pair, so "a\r\nb\r" becomes "a\nb\n", not "a\n\nb\n".
    if (i + 1 < length && bytes[i + 1] == '\n') ++i;
  }
  return string(out.data(), uint32_t(out.size()), text.Encoding());
}

bool ClipboardHasText() {
  // Stays false when no object could be created.
  bool has = false;
  WithClipboardObject([&](RuntimeObject* clipboard) { has = clipboardTextAvailable(clipboard) != 0; });
  return has;
}

void SetClipboardText(string& text, bool convert) {
  if (convert) text = ClipboardLineEnds(text);
  // The object is new, so this write first clears the clipboards the runtime wrote, raw data
  // included.
  WithClipboardObject([&](RuntimeObject* clipboard) { clipboardSetText(clipboard, text.Storage()); });
}
