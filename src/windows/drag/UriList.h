// The text of a drop from another application: a "text/uri-list" of file URLs
// becomes the paths of the files, anything else stays text. The sender is
// another process, so the text is untrusted.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Every "%" followed by two hexadecimal digits becomes that byte; any other "%"
// is copied unchanged.
std::string DecodePercentEscapes(const std::string& text);

// False when the first line that is not empty or a comment ("#...") does not
// begin with "file:" (without case): the text is text. Otherwise each line (ended
// by CR LF, or by LF alone) that begins with "file:" gives a path: from the last
// slash of the run after the scheme (and after the host "localhost", in any
// case), its escapes decoded. Comments, lines of
// other schemes, empty paths and paths holding a zero byte are skipped.
bool ParseFileUriList(const std::string& text, std::vector<std::string>* paths);
// The same paths handed to the visit one by one as they are read, none kept:
// the bytes the visit sees last only until it returns.
bool ForEachFileUriPath(std::string_view text, const std::function<void(std::string_view path)>& visit);
