// What the edit pane's files share and nothing else uses: the guard of the
// program's own changes, the delegate call, and UTF-8 text to and from GTK.
#pragma once

#include <string>

#include "runtime/strings/TextEncodingUtil.h"
#include "windows/edit/EditControlGTK.h"

// While alive, the pane's "changed" handler is blocked: the change is the
// program's, and the delegate hears only what the user did. The text's
// change stamp is moved by a handler of its own, which stays connected.
class ProgrammaticChange {
 public:
  explicit ProgrammaticChange(EditControlGTK* pane) : mPane(pane) {
    g_signal_handler_block(mPane->mChangedSource, mPane->mChangedHandler);
  }
  ~ProgrammaticChange() { g_signal_handler_unblock(mPane->mChangedSource, mPane->mChangedHandler); }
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
