// What the message dialogs and MsgBox need of the host, for tests that run
// them: GTK with the host's defaults, the window layer's services and the
// runner of message dialog records.
#pragma once

#include <gtk/gtk.h>

#include "runtime/app/WindowHooks.h"
#include "runtime/messagedialog/MessageDialog.h"
#include "windows/GtkDefaults.h"
#include "windows/dialogs/MessageDialogImp.h"
#include "windows/window/WindowList.h"
#include "windows/window/WindowServices.h"

namespace dialogs {

// False when GTK cannot start.
inline bool InstallDialogServices() {
  if (!gtk_init_check(nullptr, nullptr)) return false;
  InitGtkDefaults();
  WindowHooks hooks = {};
  InstallWindowServices(&hooks);
  SetWindowHooks(hooks);
  SetMessageDialogRunner(RunMessageDialog);
  return true;
}

// Closes every window left and takes the services away again.
inline void RemoveDialogServices() {
  SetMessageDialogRunner(nullptr);
  while (GetWindowChainCount() > 0) GetWindowChainEntry(0)->Close();
  SetWindowHooks(WindowHooks{});
}

}  // namespace dialogs
