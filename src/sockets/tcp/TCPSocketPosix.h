// The one concrete stream socket: a non-blocking BSD socket over TCP/IPv4 or,
// in local-path mode, over a Unix-domain path, that never waits. Each poll
// tests the descriptor with a zero timeout and then accepts, receives, sends
// or completes a connection as it is ready, then delivers the events.
#pragma once

#include <netinet/in.h>

#include "runtime/memory/MemoryManager.h"
#include "sockets/core/SendQueue.h"
#include "sockets/tcp/TCPSocket.h"

class TCPSocketPosix final : public TCPSocket {
 public:
  explicit TCPSocketPosix(RuntimeObject* owner);
  ~TCPSocketPosix() override;

  void Listen(int32_t port) override;
  // A start refused before it begins (nothing to connect to or listen on):
  // fails like a start that fails at once, with the error given, so that an
  // Error handler that starts again hears it after it returns.
  void RefuseStart(int32_t code);
  void Poll() override;
  // The poll before a fresh start; see the .cpp.
  void PollBeforeRestart();
  // The connection ended (its error is told, owed or being heard): nothing
  // more goes out on it.
  bool ConnectionEnded() const {
    return mOwedError.Hearing() || mOwedError.Owed() || (mEvents & kSocketEventError);
  }
  // Before a fresh start: a live connection with bytes still queued goes on
  // sending them on its own (ConnectionDrain), and this socket gets an empty
  // queue and no descriptor.
  void LeaveUnsentToDrain();
  bool HasDataToSend() override { return BytesLeftToSend() != 0; }
  bool HasDataWaiting() override;
  bool HasDeliverableEvents() override;
  bool QuietThisPass() override;
  void ClearReceiveBuffer() override;
  void ClearSendBuffer() override;
  int32_t LocalPort() override;
  int32_t Handle() override { return mDescriptor; }
  void Close(bool fromDestructor) override;
  void Reset(bool full) override;
  void Connect(const string& address, int32_t port) override;
  void Write(const string& data) override;
  string Read(int32_t count) override;
  string ReadAll() override;
  string RemoteAddress() override;
  // Maps an errno value to a socket code and delivers the error event.
  int32_t SetError(int32_t code) override;
  int32_t BytesAvailable() override { return mReceiveBytes ? int32_t(mReceiveBytes->Amount()) : 0; }
  int32_t BytesLeftToSend() override { return mSendBytes ? int32_t(mSendBytes->Amount()) : 0; }
  string Lookahead() override;
  int32_t WatchedDescriptor(bool* read, bool* write) override;

  // Stops or resumes reading (mReadPaused) and keeps the main loop's watch in step.
  void PauseReading(bool paused);
  // Local-path mode: the socket connects to or listens on this Unix-domain path.
  void SetLocalPath(const string& path);
  void SetBlocking(bool blocking);
  // Asks for send and receive buffers of this size, else of three quarters of
  // it, down to 8192; the receive chunk follows what was granted.
  void SetBufferSizes(int32_t size);

  int32_t mDescriptor = -1;
  int32_t mChunkSize = kInitialChunkSize;
  uint8_t mLocalMode = 0;
  string mPath;
  MemoryManager* mReceiveBytes = nullptr;
  SendQueue* mSendBytes = nullptr;
  uint8_t mPassive = 0;
  uint8_t mWantWrite = 0;
  // The last poll found the descriptor readable.
  uint8_t mLastPollReadable = 0;
  // Inside this socket's own Poll.
  uint8_t mPolling = 0;
  // The path this socket bound (the socket file it made; from the working
  // directory of the time when it was relative) and that file's
  // identity: its close removes that file, by that path, and nothing else (not
  // what a new path names, nor a file put at the bound path since). Empty when
  // the socket bound none.
  string mBoundPath;
  uint64_t mBoundDevice = 0;
  uint64_t mBoundInode = 0;
  // A TCP listener that takes connections from this machine only.
  uint8_t mLoopbackOnly = 0;
  // Set by a native user that cannot take more bytes for now: the socket
  // leaves them to the system, whose buffers then hold the peer back.
  uint8_t mReadPaused = 0;
  // The peer sent its end (a client that shuts down its sending side after
  // its request): nothing more is read, what is queued still goes out, and
  // the end is told as a lost connection once it has (TellPeerEndOnceSent).
  uint8_t mPeerEnded = 0;
  // Counts the full resets: every start (connecting, listening, a pooled
  // socket handed its next client) and every close by the program. A wait
  // for the queue of one connection (Flush) knows by it that the socket was
  // begun again meanwhile, whatever number the new descriptor has.
  uint32_t mFullResets = 0;
  uint32_t mReceiveLimit = kReceiveLimit;

  static constexpr int32_t kInitialChunkSize = 8192;
  // One send from the queue moves at most this much in all, so that one poll
  // never holds the loop long.
  static constexpr uint32_t kMaxSend = 65536;
  // One poll takes in at most this much. A program reading lines with
  // Lookahead and Read copies all the socket holds for each line: what a poll
  // brings in bounds that cost, however much the peer sent meanwhile.
  static constexpr uint32_t kMaxReceive = 65536;
  // The bytes Read, ReadAll and Lookahead copied out of every socket's unread
  // bytes, for the tests that hold a line's cost flat whatever the machine's load.
  static inline uint64_t sBytesCopiedOut = 0;
  // The most unread bytes a socket keeps: far above any message an application
  // waits for whole, yet short of filling the address space. A peer that sends
  // past it while nothing is read gets error 108 (OutOfMemoryError) through the
  // Error event; the bytes kept stay readable.
  static constexpr uint32_t kReceiveLimit = 256u * 1024 * 1024;
  // The unread bytes all stream sockets should keep together, well inside
  // the i386 address space (which must still hold a string of what one socket
  // keeps when the application reads it all): several sockets near their own
  // limit would fill it. Once it is spent, a socket holding its fair share
  // (the budget divided among the sockets holding bytes) or more whose bytes
  // arrive gets error 108 as past its own limit; so does one whose buffer
  // cannot grow. Whatever the order in which sockets fill, all of them keep
  // at most twice the budget, and a byte each that was refused
  // (ByteBudgetAllowance).
  static constexpr uint64_t kReceiveBudget = 512u * 1024 * 1024;
  // The least fair share: every socket may keep this much while all sockets
  // together keep less than twice the budget (the last half budget below it
  // is kept for such sockets), so that peers flooding sockets nobody reads,
  // which take the budget and are refused, shut out none of the connections
  // whose bytes are read (a control or debugger connection, a new client). It
  // is above any command such a connection waits for whole, and small beside
  // the budget: a thousand connections each holding it keep 64 MiB.
  static constexpr uint32_t kReceiveFloor = 64 * 1024;
  // The unread bytes of every stream socket, counted against the budget's
  // limit (kReceiveBudget; tests lower it).
  static ByteBudget& ReceiveBudget();
  // A pool's listener takes at most this many waiting connections per poll.
  static constexpr int32_t kAcceptsPerPoll = 16;

 private:
  // A socket in use (a descriptor, or listed for polling) is closed before it
  // connects or listens again, as the language classes close it first: its
  // descriptor is not left open, it is never listed twice, and the owner it
  // holds is given back (the caller holds one too). The local path stays.
  void CloseBeforeReuse();
  // A socket that served a connection, handed to a pool again: see the .cpp.
  void ResetForNextClient();
  void PollDescriptor();
  // The descriptor is read: a listener, or a connection whose peer has not ended.
  bool ReadsDescriptor() const { return (mConnected && !mPeerEnded) || mPassive; }
  // After the peer's end: error 102 once nothing is left to send and the
  // bytes received before the end were announced (a DataAvailable handler may
  // still write its reply).
  void TellPeerEndOnceSent();
  void CreateSocket();
  bool RecvToBuffer();
  // The first count unread bytes, taken when consume is set.
  string TakeReceived(uint32_t count, bool consume);
  void SendFromBuffer();
  // Answers whether a connection was taken from the queue for the pool
  // (handed over or refused); false when none waited or the listener became it.
  bool DoAccept();
  // A connection attempt that became ready: connected, or its error delivered (false).
  bool FinishConnect();
  // Delivers an error event with a socket code stored as it is.
  int32_t ReportError(int32_t code);
  // The Unix-domain address of mPath; false (and an error event) when the path does not fit.
  bool LocalAddress(struct sockaddr_storage* address, socklen_t* length);
  // Remembers the socket file that binding mPath made.
  void RememberBoundFile();
  // Removes the socket file this socket made, if the bound path still names it, and forgets it.
  void RemoveBoundFile();
};

TCPSocketPosix* NewTCPSocketPosix(RuntimeObject* owner, TCPSocketDelegate* delegate);

// errno is 11 (EAGAIN), 114 (EALREADY) or 115 (EINPROGRESS).
bool IsWouldBlockErrno();
// The socket code of an errno value (codes the layer knows; others unchanged).
int32_t MapSocketErrno(int32_t error);
// The IPv4 address of a dotted text or a host name; false when neither gives one.
bool ResolveIPv4Address(const char* text, in_addr_t* address);
// A TCP port standing for a name (no socket of this platform uses it).
int32_t HashNameToPort(const string& name);
