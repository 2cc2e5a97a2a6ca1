// A delegate of the edit pane that writes down every call it gets, for the
// edit pane's tests; its answers are set by the test.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "windows/edit/EditControlGTK.h"

namespace edit_recording {

// Turns each call from the pane into one line of text appended to log, so a test can compare both
// the calls and their order; the public answer fields are read at the time of the call and can be
// changed between steps.
class RecordingDelegate : public EditControlDelegate {
 public:
  bool FilterTextInput(EditControl*, int32_t start, int32_t length, int32_t insertion, string& text, bool,
                       int32_t character) override {
    // The text is only read, though it comes by non-const reference; start 3, length 0, insertion
    // 4 and text "ab" give "filter 3 0 4 [ab]".
    Note("filter " + std::to_string(start) + " " + std::to_string(length) + " " + std::to_string(insertion) + " [" +
         std::string(text.CString(), size_t(text.Length())) + "]");
    return filterAnswer;
  }
  void TextChanged(EditControl*) override { Note("TextChanged"); }
  void SelectionChanged(EditControl* pane) override {
    // The selection is asked of the pane during the call, so the line holds what it reports at
    // that moment.
    Note("SelectionChanged " + std::to_string(pane->GetSelStart()) + " " + std::to_string(pane->GetSelLength()));
  }
  void GotFocus(EditControl*) override { Note("GotFocus"); }
  void LostFocus(EditControl*) override { Note("LostFocus"); }
  bool KeyDownChar(EditControl*, uint8_t character, uint8_t, int16_t) override {
    // The character is written as a number: 'a' gives "key 97". With logKeys off, keyAnswer is
    // still returned.
    if (logKeys) Note("key " + std::to_string(character));
    return keyAnswer;
  }
  void EnableMenuItems(EditControl*) override { Note("EnableMenuItems"); }
  bool MouseDown(EditControl*, int32_t x, int32_t y) override {
    Note("MouseDown " + std::to_string(x) + "," + std::to_string(y));
    return mouseAnswer;
  }
  bool MouseUp(EditControl*, int32_t x, int32_t y) override {
    Note("MouseUp " + std::to_string(x) + "," + std::to_string(y));
    // mouseAnswer has no effect here.
    return false;
  }

  std::vector<std::string> log;
  bool filterAnswer = false;
  bool keyAnswer = false;
  bool mouseAnswer = false;
  bool logKeys = false;

 private:
  void Note(const std::string& what) { log.push_back(what); }
};

// The four kinds of pane.
struct PaneKind {
  const char* name;
  bool multiline;
  bool styled;
};

inline TextStyle PaneStyle(int16_t size = 12) {
  TextStyle s;
  s.fontName = string("System");
  s.size = size;
  return s;
}

inline std::string Utf8(const string& s) { return std::string(s.CString(), size_t(s.Length())); }
// The length counts bytes, not characters.
inline string Text(const std::string& utf8) { return string(utf8.data(), uint32_t(utf8.size()), kEncodingUTF8); }

}  // namespace edit_recording
