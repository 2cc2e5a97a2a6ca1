// The one road of text into the toolkit. GTK refuses, whole, text that is not
// well-formed UTF-8 or that holds a zero byte (a field would show nothing, and
// a program saving it would write nothing back), and a GtkEntry cuts at a zero
// byte. Every text the edit pane hands to GTK goes through here once, and what
// counts characters for a limit counts them on what comes out.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/strings/StringStorage.h"

// The text in UTF-8 (converted from its encoding), each ill-formed sequence
// and each zero byte as U+FFFD.
std::string ToolkitText(const string& text);
// The same as a string labelled UTF-8.
string ToolkitString(const string& text);
// The characters of what ToolkitString made.
int32_t ToolkitCharacters(const string& utf8);

