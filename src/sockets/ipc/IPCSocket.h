// A stream connection between processes of this machine through a Unix-domain
// socket named by a path: one TCPSocketPosix in local-path mode, whose events
// this object receives as its delegate and passes on to an IPCSocketDelegate.
// The debugger's local connection uses it with a delegate of its own; the
// language class IPCSocket with its event manager.
#pragma once

#include "runtime/loop/Pollables.h"
#include "sockets/tcp/TCPSocketPosix.h"

class IPCSocket;

class IPCSocketDelegate {
 public:
  virtual ~IPCSocketDelegate() = default;
  virtual void Connected(IPCSocket*) {}
  virtual void DataAvailable(IPCSocket*) {}
  virtual void Error(IPCSocket*, int32_t) {}
  // Bytes left the socket; bytesLeft are still queued.
  virtual void SendProgress(IPCSocket*, int32_t /*bytesSent*/, int32_t /*bytesLeft*/) {}
};

class IPCSocket : public TCPSocketDelegate, public Pollable {
 public:
  // owner: the language object held while its socket is polled (its events
  // then wait while socket events are held back); nil for native users.
  explicit IPCSocket(IPCSocketDelegate* delegate, RuntimeObject* owner = nullptr);
  ~IPCSocket() override;
  IPCSocket(const IPCSocket&) = delete;
  IPCSocket& operator=(const IPCSocket&) = delete;

  void SetPath(const string& path);
  void Connect();
  void Listen();
  string Read(int32_t count);
  string ReadAll();
  string Lookahead();
  void Write(const string& data);
  void ClearSendBuffer();
  int32_t BytesAvailable();
  int32_t BytesLeftToSend();
  int32_t Handle();
  void Poll() override;
  bool IsConnected();
  int32_t LastErrorCode();
  void Close();
  // Sends everything queued, the loop turning meanwhile, until nothing is
  // left, an error is set or the connection is gone (FlushStream).
  void Flush();

  void Connected(TCPSocket*) override;
  void DataAvailable(TCPSocket*) override;
  void Error(TCPSocket*, int32_t code) override;
  void SendProgress(TCPSocket*, int32_t bytesSent, int32_t bytesLeft) override;

  TCPSocketPosix* mSocket;
  string mPath;
  IPCSocketDelegate* mDelegate;
};
