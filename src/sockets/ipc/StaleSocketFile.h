// The socket file a local listener that is gone left behind (its process was
// killed before its close could remove it): told from a live listener's file
// by a connect that is refused, and removed so that the path binds again.
#pragma once

// Removes the socket file at path when no socket is bound to it any more, and
// answers whether it did. A live socket's file, a file of any other kind, a
// symbolic link, a missing path and a file put there meanwhile are left as
// they are (false). errno is left as it was.
bool RemoveStaleSocketFile(const char* path);
