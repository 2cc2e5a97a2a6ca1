// The platform-neutral half of a stream socket: its remote address, the
// delivery of its pending events to a native delegate or to the owning
// language object, and the pool of prepared sockets behind a ServerSocket.
#pragma once

#include "runtime/strings/StringStorage.h"
#include "sockets/core/SocketCore.h"

class TCPSocket;

// How native users (the debugger's connection, the local sockets) receive a
// stream socket's events. Every default does nothing.
class TCPSocketDelegate {
 public:
  virtual ~TCPSocketDelegate() = default;
  virtual void Connected(TCPSocket*) {}
  virtual void DataAvailable(TCPSocket*) {}
  virtual void SendComplete(TCPSocket*) {}
  virtual void Error(TCPSocket*, int32_t) {}
  virtual void SendProgress(TCPSocket*, int32_t, int32_t) {}
};

// The prepared sockets of a language ServerSocket and those handed a connection.
// A prepared socket that closes (or is destroyed) before a connection came
// leaves mAvailable: every socket listed there is alive and waits.
struct ServerSocketPool {
  SimpleVector<RuntimeObject*> mAvailable;
  SimpleVector<RuntimeObject*> mActive;
  int32_t mMinimum = 0;
  int32_t mAllowance = 0;
  RuntimeObject* mServerSocketControl = nullptr;
  bool mFilled = false;
  // The listening socket whose pool this is.
  TCPSocket* mListener = nullptr;
  // AddSocket handlers under way (one that polls may start another fill),
  // and whether the listening socket let go of the pool meanwhile (closed,
  // made to listen again): the pool then lives until the last of them
  // returns, takes no more sockets, and is deleted.
  int32_t mFilling = 0;
  bool mDropped = false;

  // The first fill: mMinimum + 10 sockets; false when a handler let go of
  // the pool (deleted now).
  bool Fill();
  // The first fill, or ten more while fewer than mMinimum are available;
  // answers whether enough are available now (false when a handler let go of
  // the pool, deleted now).
  bool Refill();
  // Deletes the pool, or leaves that to the fill under way.
  static void Drop(ServerSocketPool* pool);

 private:
  // Asks the ServerSocket for count more prepared sockets, one at a time;
  // false when a handler let go of the pool (deleted now).
  bool AddSockets(int32_t count);
  // Asks the ServerSocket for one more prepared socket and lists it for polling.
  void AddSocket();
};

class TCPSocket : public SocketCore {
 public:
  explicit TCPSocket(RuntimeObject* owner);
  ~TCPSocket() override;

  void Listen(int32_t port) override;
  void HandleEvents() override;
  bool HasDataToSend() override { return !mSendBuffer.IsEmpty(); }
  void ClearReceiveBuffer() override;
  void ClearSendBuffer() override;
  void Close(bool fromDestructor) override;
  void Reset(bool full) override;

  // Lists the socket, locks any owner, stores the address and port.
  virtual void Connect(const string& address, int32_t port);
  virtual void Write(const string& data);
  // Up to count bytes from the front; the empty string for count 0 or less.
  virtual string Read(int32_t count);
  virtual string ReadAll();
  virtual string RemoteAddress() { return string(); }
  virtual int32_t SetError(int32_t code);
  // On a listening socket: one handed-over connection closed.
  virtual void RemoveActiveSocket(TCPSocket* socket);
  // On a listening socket: a prepared socket closed before it was handed a
  // connection; it is no longer available.
  void RemovePreparedSocket(TCPSocket* socket);
  virtual int32_t BytesAvailable() { return mReceiveBuffer.Length(); }
  virtual int32_t BytesLeftToSend() { return mSendBuffer.Length(); }
  virtual string Lookahead() { return mReceiveBuffer; }

  string mAddress;
  string mSendBuffer;
  string mReceiveBuffer;
  TCPSocketDelegate* mDelegate = nullptr;
  uint8_t mIsListening = 0;
  ServerSocketPool* mPool = nullptr;
  // Counts the pools let go of, so that one given up under a handler is told
  // from the next without touching it.
  uint32_t mPoolGeneration = 0;
  TCPSocket* mListener = nullptr;
  // For a prepared socket of a pool, waiting for a connection: the listening
  // socket whose pool lists it as available.
  TCPSocket* mPreparedFor = nullptr;
  // A prepared socket whose pool was let go of, waiting to be closed; any
  // close or reset before that (the program using it again) clears it.
  uint8_t mLetGoByPool = 0;
  // AddSocket handed this socket back while its Error handler ran (a server
  // made to listen again from there): listed then, it is free once that
  // delivery closes it, and the pools short of sockets ask again.
  uint8_t mRefusedWhileHearing = 0;
  // A connection was made or handed to this socket since its last full
  // reset: handed to a pool again, it is reset first, so that the next
  // client gets nothing of the last one's.
  uint8_t mServedConnection = 0;
  // Of the bytes queued to send, how many were the served connection's when
  // it ended (all of them while it lasts): the bytes written after (a
  // greeting an AddSocket handler writes for the next client) are the next
  // client's.
  uint32_t mUnsentOfLastConnection = 0;
  // The DataAvailable handler of the owner runs: data that comes meanwhile
  // (through its own Flush or Poll, or a loop it turns) is told once it has
  // returned, not inside it, where it would take the lines it was reading.
  uint8_t mHearingData = 0;

  // A connection is made or handed over: connected, its Connected event pending.
  void BeginConnection() {
    mConnected = 1;
    mConnectedPending = 1;
    mServedConnection = 1;
    mUnsentOfLastConnection = UINT32_MAX;
  }

 private:
  void DeliverEvents();
  void FreePool(bool fromDestructor);
  // A prepared socket leaves its pool's available sockets (closing, reset).
  void LeavePool();
};

// An AddSocket handler is running; a refill asked for meanwhile waits for it.
bool PoolRefillUnderWay();

// A change to a listening socket (closing it, making it listen again,
// delivering its error). A pool let go of meanwhile is taken apart from its
// socket at once; its prepared sockets are closed when the outermost change
// ends, so that what their Destructors run (which may close, stop or restart
// that socket again) comes after the change, never in its middle.
class ListenerChange {
 public:
  ListenerChange();
  ~ListenerChange();
  ListenerChange(const ListenerChange&) = delete;
  ListenerChange& operator=(const ListenerChange&) = delete;
};

// The answer of the last SendProgress handler, consumed by the next SendComplete.
extern bool gSocketUserAborted;
