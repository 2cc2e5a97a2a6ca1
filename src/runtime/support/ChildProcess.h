// Programs run by argument vector, never through a shell: the program is found on
// PATH as the shell finds it, a file without "#!" runs through /bin/sh as execvp
// runs it, and the error of starting reaches the caller.
#pragma once

#include <string>
#include <vector>

namespace ChildProcess {

// The file a program name stands for: the name itself when it holds a slash,
// otherwise the first executable regular file of that name in the folders of PATH
// (an empty folder is the working directory; without PATH, "/bin:/usr/bin"), as
// `which` and the shell find it. Empty when there is none.
std::string FindProgram(const std::string& name);

// Where a child's standard output and error go.
enum class Output { kInherit, kDiscard };

// Runs the program of arguments[0] with the arguments and waits for its end. True
// when it was started; *status is then its wait status. False when it could not be
// started, with the reason (an errno value, never 0) in *error.
bool Run(const std::vector<std::string>& arguments, int* status, int* error);

// Runs the program and collects what it writes to its standard output and error,
// in order, waiting for its end. False when it could not be started.
bool RunCollectingOutput(const std::vector<std::string>& arguments, std::string* output, int* error);

// Starts the program in the background and returns once it runs. The program is
// never this process's child (an intermediate child, reaped at once, starts it),
// so nothing is left to reap. False, with the reason in *error, when it could not
// be started.
bool Start(const std::vector<std::string>& arguments, Output output, int* error);

}  // namespace ChildProcess
