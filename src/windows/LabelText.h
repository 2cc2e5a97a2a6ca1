// Label texts with mnemonics, and underlined labels.
#pragma once

#include <gtk/gtk.h>

#include "runtime/strings/StringStorage.h"

// The caption in GTK's mnemonic form, as UTF-8: "&&" gives "&", a single "&"
// gives "_" (the mnemonic marker), "_" gives "__"; "&File && Edit_1" gives
// "_File & Edit__1".
string ToMnemonicText(const string& text);

// Underlines a GtkLabel's whole text (a pattern of one "_" per byte of the text);
// other widgets are left alone.
void UnderlineLabel(GtkWidget* widget);
