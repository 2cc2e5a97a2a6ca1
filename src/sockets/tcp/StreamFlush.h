// Flush of a stream socket: the program waits until what it wrote has left,
// while the loop goes on serving the other sockets, the timers and the windows.
#pragma once

class TCPSocketPosix;

// Waits until every queued byte is sent, an error is set, or the connection
// is gone or replaced; then drops what is left unsent of that connection. The
// caller holds the socket's owner. A wait cut short (the application quits,
// the waiting thread is killed) leaves the bytes queued.
void FlushStream(TCPSocketPosix* socket);
