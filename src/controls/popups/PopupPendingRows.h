// The rows of a popup menu before its pane exists. They are kept twice: joined
// into the object's InitialValue text (which the program can read back), and
// whole in a side table, so that a row holding a line end stays one row and an
// empty last row is not lost when the pane takes them. The side table entry is
// trusted only while the InitialValue is still the text it produced.
#pragma once

#include <vector>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

// The rows of an InitialValue text: line ends of every kind become CR, and the
// text is cut at each CR; a CR at the very end makes no empty last row.
std::vector<string> SplitPopupInitialValue(stringStorage* text);

// Appends the row to the popup's InitialValue (joined by CR) and remembers it whole.
void RememberPopupRow(stringStorage** initialValue, RuntimeObject* popup, const string& row);
// Drops what the side table holds for the popup (the InitialValue was assigned,
// or the popup dies).
void ForgetPopupRows(RuntimeObject* popup);
// The rows for the new pane, taken once: the remembered whole rows when the
// InitialValue is still theirs, else the InitialValue's own rows.
std::vector<string> TakePopupRows(stringStorage* initialValue, RuntimeObject* popup);
// How many popups have rows in the side table.
size_t PopupRowsPendingCount();
