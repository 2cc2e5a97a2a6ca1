// The debugger's connection: one stream to the development side over the
// local socket or TCP, carrying lines of the wire format (DebuggerWire.h) to
// a list of delegates. The program only connects; the listening side and the
// request builders serve the tests, which play the development side.
#pragma once

#include <cstdint>

#include "runtime/support/SimpleVector.h"
#include "sockets/debugger/DebuggerWire.h"
#include "sockets/ipc/IPCSocket.h"
#include "sockets/tcp/TCPSocketPosix.h"

class DebuggerConnectionDelegate {
 public:
  virtual void HandleMessage(const string& kind, const string& payload) = 0;
  virtual void Connected() = 0;
  virtual void Disconnected() = 0;

 protected:
  ~DebuggerConnectionDelegate() = default;
};

class DebuggerConnection;

// A counted reference. Releasing the last one deletes the object through a
// queue that is drained only at the outermost release, so a deletion that
// releases further references never nests inside another.
class DebuggerConnectionRef {
 public:
  DebuggerConnectionRef() = default;
  explicit DebuggerConnectionRef(DebuggerConnection* connection);
  DebuggerConnectionRef(const DebuggerConnectionRef& other);
  DebuggerConnectionRef& operator=(const DebuggerConnectionRef& other);
  ~DebuggerConnectionRef() { Release(); }

  DebuggerConnection* Get() const { return mConnection; }
  DebuggerConnection* operator->() const { return mConnection; }
  explicit operator bool() const { return mConnection != nullptr; }
  void Release();

 private:
  DebuggerConnection* mConnection = nullptr;
};

// Deletes the connections whose last reference was released while they served
// an event of their own socket (a delegate ending the session): they were
// closed then, and are deleted here, or at the next release outside an event.
void CollectReleasedDebuggerConnections();

class DebuggerConnection {
 public:
  DebuggerConnection() = default;
  virtual ~DebuggerConnection() = default;
  DebuggerConnection(const DebuggerConnection&) = delete;
  DebuggerConnection& operator=(const DebuggerConnection&) = delete;

  // Writes the text in UTF-8 and one carriage return.
  virtual void SendLine(const string& text) = 0;
  // Writes kind, one space, payload and one carriage return as one write.
  virtual void Send(const string& kind, const string& payload) = 0;
  virtual void Listen() = 0;
  virtual void Close() = 0;
  virtual void Connect() = 0;
  virtual bool IsConnected() = 0;

  // Nil is ignored; the same delegate may be added twice.
  void AddDelegate(DebuggerConnectionDelegate* delegate);
  // Removes every occurrence.
  void RemoveDelegate(DebuggerConnectionDelegate* delegate);
  // Each calls every delegate, the last added first, over a copy of the list
  // while this connection is held: a delegate may remove itself or drop the
  // last reference without pulling the list from under the walk.
  void DispatchMessage(const string& kind, const string& payload);
  void NotifyConnected();
  void NotifyDisconnected();

  SimpleVector<DebuggerConnectionDelegate*> mDelegates;
  int16_t mRefCount = 0;
  DebuggerConnection* mNextToDelete = nullptr;

  // Replies the peer leaves unread stay queued; past this many queued bytes no
  // further command is served and nothing more is read until they drain, so
  // that the peer is held back by the stream instead of the queue growing.
  static constexpr int32_t kSendQueueHold = 4 * 1024 * 1024;

 protected:
  // Takes what the socket received into the line buffer and dispatches every
  // whole line, in order, while the replies are not held up; a partial line
  // waits for its carriage return. A line past the maximum ends the session.
  void ReceiveLines(TCPSocketPosix* socket);
  // Bytes left: dispatching held up by the queued replies goes on once they
  // are below the hold.
  void SendProgressed(TCPSocketPosix* socket, int32_t bytesLeft);
  // Once the session was open, any error of the stream means the other side is
  // gone (a lost connection also before): the delegates hear Disconnected,
  // then the socket is closed.
  void ReportError(int32_t code);
  // Closes the socket after an error (a TCP socket is no longer marked connected then).
  virtual void CloseAfterError() = 0;
  // A new attempt or a closed connection: no lines of an earlier session are served.
  void ForgetSession();

 private:
  template <typename Call>
  void Notify(Call call);

  DebuggerLineBuffer mLines;
  bool mSessionOpen = false;     // Connected was told and no end since
  bool mDispatchHeld = false;    // waiting for the queued replies to drain
};

// Where the connections meet: the local path and the TCP port. Tests move them
// so that they run beside each other and beside a real development side.
struct DebuggerEndpoint {
  string localPath;
  int32_t port;
};
const DebuggerEndpoint& GetDebuggerEndpoint();
void SetDebuggerEndpoint(const string& localPath, int32_t port);

class IPCSocketConnection : public DebuggerConnection, public IPCSocketDelegate {
 public:
  IPCSocketConnection();
  ~IPCSocketConnection() override;

  void SendLine(const string& text) override;
  void Send(const string& kind, const string& payload) override;
  void Listen() override;
  void Close() override;
  void Connect() override;
  bool IsConnected() override;

  void Connected(IPCSocket* socket) override;
  void DataAvailable(IPCSocket* socket) override;
  void Error(IPCSocket* socket, int32_t code) override;
  void SendProgress(IPCSocket* socket, int32_t bytesSent, int32_t bytesLeft) override;

  IPCSocket* mSocket;

 protected:
  void CloseAfterError() override;
};

class TCPSocketConnection : public DebuggerConnection, public TCPSocketDelegate {
 public:
  explicit TCPSocketConnection(const string& host);
  ~TCPSocketConnection() override;

  void SendLine(const string& text) override;
  void Send(const string& kind, const string& payload) override;
  void Listen() override;
  void Close() override;
  void Connect() override;
  bool IsConnected() override;

  void Connected(TCPSocket* socket) override;
  void DataAvailable(TCPSocket* socket) override;
  void Error(TCPSocket* socket, int32_t code) override;
  void SendProgress(TCPSocket* socket, int32_t bytesSent, int32_t bytesLeft) override;

  TCPSocketPosix* mWire;
  string mHost;

 protected:
  void CloseAfterError() override;
};

// The host text "127.0.0.1" (exactly) gives the local socket, any other text TCP.
DebuggerConnectionRef NewDebuggerConnection(const string& host);

// The development side's requests. A bare request is the kind alone; the
// others carry 4-byte number fields (a store's value has its own width, an
// SS its encoded text, a property read the key between object and parameter).
void SendDebuggerRequest(DebuggerConnection& connection, const char* kind);
void SendDebuggerRequest(DebuggerConnection& connection, const char* kind, uint32_t number);
void SendDebuggerStoreRequest(DebuggerConnection& connection, const char* kind, uint32_t address, uint64_t value,
                              int32_t valueBytes);
void SendDebuggerStringStore(DebuggerConnection& connection, uint32_t address, const string& text);
void SendDebuggerPropertyRequest(DebuggerConnection& connection, const char* kind, uint32_t object,
                                 const string& key, uint32_t parameter);
