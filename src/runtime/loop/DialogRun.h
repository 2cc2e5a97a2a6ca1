// Running a GTK dialog modally until it is answered, through the host's one
// wait: from a language thread the dialog waits for the main thread's loop by
// yielding, and a kill or a quit ends the run as if the dialog were closed.
#pragma once

#include <gtk/gtk.h>

#include "runtime/loop/WaitUntil.h"

// Shows the dialog modal and waits until it answers, is hidden, closed or
// destroyed. The response, or GTK_RESPONSE_NONE when it ended without one.
// The caller still owns the dialog and destroys it.
gint RunDialogUntilAnswered(GtkDialog* dialog, MainThreadTurn turn = MainThreadTurn::kLoopTurn);
