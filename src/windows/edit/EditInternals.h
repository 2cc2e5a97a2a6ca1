// What the edit pane's files share and nothing else uses: the guard of the
// program's own changes, the delegate call, and UTF-8 text to and from GTK.
#pragma once

#include <string>

#include "runtime/strings/TextEncodingUtil.h"
#include "windows/edit/EditControlGTK.h"
#include "windows/edit/ToolkitText.h"

// While alive, the changes are the program's: the pane's "changed" handler
// still moves the text's change stamp but does not tell the delegate, which
// hears only what the user did. A count rather than blocking the handler: the
// program may append piece after piece, and each block and unblock is a
// look-up in GLib's handler table.
class ProgrammaticChange {
 public:
  explicit ProgrammaticChange(EditControlGTK* pane) : mPane(pane) { ++mPane->mProgrammaticChanges; }
  ~ProgrammaticChange() { --mPane->mProgrammaticChanges; }
  ProgrammaticChange(const ProgrammaticChange&) = delete;
  ProgrammaticChange& operator=(const ProgrammaticChange&) = delete;

 private:
  EditControlGTK* mPane;
};

template <typename Call>
bool EditControlGTK::CallDelegate(Call call) {
  if (!LockForCallback()) return false;
  call();
  return !UnlockAfterCallback();
}

// GTK's UTF-8 labelled as such and converted to the encoding asked for.
inline string FromUTF8(const char* bytes, size_t n, uint32_t encoding) {
  string text(bytes, uint32_t(n), kEncodingUTF8);
  return encoding == kEncodingUTF8 ? text : ConvertEncoding(text, encoding);
}
inline string FromUTF8(const std::string& utf8, uint32_t encoding) { return FromUTF8(utf8.data(), utf8.size(), encoding); }
