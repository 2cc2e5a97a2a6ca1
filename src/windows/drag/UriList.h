// The text of a drop from another application: a "text/uri-list" of file URLs
// becomes the paths of the files, anything else stays text. The sender is
// another process, so the text is untrusted.
#pragma once

#include <string>
#include <vector>

// Every "%" followed by two hexadecimal digits becomes that byte; any other "%"
// is copied unchanged.
std::string DecodePercentEscapes(const std::string& text);

// False when the text does not begin with "file:" (without case): it is text.
// Otherwise the lines (separated by CR LF) give the paths: each begins at the
// last slash of the run after "file:", its escapes decoded. Empty lines, empty
// paths and paths holding a zero byte are skipped.
bool ParseFileUriList(const std::string& text, std::vector<std::string>* paths);
