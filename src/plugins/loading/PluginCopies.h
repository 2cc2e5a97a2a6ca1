// The copies of plug-in libraries written to disk so that they can be loaded:
// a private folder, and files this process created itself and nobody else.
#pragma once

#include <string>

// The folder for copies: ".tmpAppData" of the home folder when it is a real
// folder of this user that group and others cannot write (made with mode 0700
// when absent), else a private folder made under "/tmp". Chosen once; empty
// when no folder can be had. createdFolder tells whether this process made it.
const std::string& PluginCopyFolder(bool* createdFolder = nullptr);

// Writes the library to a new file "<unique>_<fileName>" of the folder, created
// exclusively and never through a link, and gives its path; empty on failure
// with the reason in error. Names already taken are skipped.
std::string WritePluginCopy(const std::string& folder, const std::string& fileName, const void* bytes, size_t size,
                            std::string& error);

// The unique part of copy names; tests replace it to plant files at the next name.
typedef std::string (*PluginCopyNameMaker)();
void SetPluginCopyNameMaker(PluginCopyNameMaker maker);  // nil: the default
// Forgets the chosen folder (tests that change HOME).
void ResetPluginCopyFolder();
