// Label texts with mnemonics, underlined labels, and widget fonts from text styles.
#pragma once

#include <gtk/gtk.h>

#include "graphics/context/TextStyle.h"
#include "runtime/strings/StringStorage.h"

// The caption in GTK's mnemonic form, as UTF-8: "&&" gives "&", a single "&"
// gives "_" (the mnemonic marker), "_" gives "__"; "&File && Edit_1" gives
// "_File & Edit__1".
string ToMnemonicText(const string& text);

// Underlines a GtkLabel's whole text (a pattern of one "_" per byte of the text);
// other widgets are left alone.
void UnderlineLabel(GtkWidget* widget);

// Sets the label's text in mnemonic form; with a style that is underlined, the
// whole label is underlined too.
void SetLabelTextWithMnemonic(GtkLabel* label, const string& text, const TextStyle* style);

// Gives the widget the style's font; an underlined style underlines a label.
void SetWidgetFontFromStyle(GtkWidget* widget, const TextStyle& style);
