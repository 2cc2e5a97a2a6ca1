// Stream sockets over the C library's non-blocking BSD sockets.
#include "sockets/tcp/TCPSocketPosix.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sockets/core/NetworkUtilities.h"
#include "sockets/core/SocketLayer.h"
#include "sockets/ipc/StaleSocketFile.h"
#include "sockets/tcp/ConnectionDrain.h"

namespace {

constexpr int32_t kFirstBufferSize = 1048576;
constexpr int32_t kSmallestBufferSize = 8192;
constexpr int32_t kBacklogCap = 8192;

// One receive area for all sockets: it holds bytes only between a recv and
// the append that copies them out.
uint8_t* ReceiveScratch() {
  static uint8_t* scratch = static_cast<uint8_t*>(malloc(kFirstBufferSize));
  return scratch;
}

// The first count bytes as a string, taken when consume is set; false (the
// bytes left as they are) when no string of that size can be had.
bool BytesToString(MemoryManager* bytes, uint32_t count, bool consume, string* result) {
  *result = string();
  if (!bytes || count == 0) return true;
  *result = string::Adopt(stringStorage::TryAllocate(count));
  if (result->IsEmpty()) return false;
  bytes->Read(const_cast<char*>(result->CString()), count, consume);
  return true;
}

// Four decimal numbers of 0 to 255 without leading zeros ("10.0.0.1"), the way
// nearly every address is written, read here instead of by the C library's
// general reader, which a datagram socket would run for every datagram sent.
// Other forms (octal, hexadecimal, fewer parts, names) are left to it.
bool ReadPlainDottedQuad(const char* text, in_addr_t* address) {
  uint8_t bytes[4];
  for (int part = 0; part < 4; ++part) {
    if (part > 0 && *text++ != '.') return false;
    if (*text < '0' || *text > '9') return false;
    if (text[0] == '0' && text[1] >= '0' && text[1] <= '9') return false;
    uint32_t value = 0;
    for (int digits = 0; digits < 4 && *text >= '0' && *text <= '9'; ++digits)
      value = value * 10 + uint32_t(*text++ - '0');
    if (value > 255) return false;
    bytes[part] = uint8_t(value);
  }
  if (*text) return false;
  memcpy(address, bytes, sizeof bytes);  // network order: the first number first
  return true;
}

}  // namespace

bool IsWouldBlockErrno() {
  int error = GetErrno();
  return error == EAGAIN || error == EALREADY || error == EINPROGRESS;
}

int32_t MapSocketErrno(int32_t error) {
  switch (error) {
    case EPERM:
    case EACCES:
      return kSocketInvalidPortError;
    case ENOENT:
    case ENETUNREACH:
    case ENOTCONN:
    case ETIMEDOUT:
    case ECONNREFUSED:
      return kSocketNameResolutionError;
    case ENOMEM:
    case ENFILE:
    case ENOBUFS:
      return kSocketOutOfMemoryError;
    case EPIPE:
    case ENETRESET:
    case ECONNABORTED:
    case ECONNRESET:
      return kSocketLostConnection;
    case EADDRINUSE:
      return kSocketAddressInUseError;
    default:
      return error;
  }
}

bool ResolveIPv4Address(const char* text, in_addr_t* address) {
  // The all-ones address is also the C library's failure value: it takes the long way, as before.
  if (ReadPlainDottedQuad(text, address) && *address != INADDR_NONE) return true;
  const SocketFunctionTable& f = BoundSocketFunctions();
  in_addr_t value = f.inet_addr(text);
  if (value != INADDR_NONE) {
    *address = value;
    return true;
  }
  struct hostent* host = f.gethostbyname(text);
  if (!host || host->h_addrtype != AF_INET || !host->h_addr_list || !host->h_addr_list[0]) return false;
  memcpy(address, host->h_addr_list[0], sizeof(in_addr_t));
  return true;
}

int32_t HashNameToPort(const string& name) {
  uint32_t h = 0;
  const char* bytes = name.CString();
  for (int32_t i = 0; i < name.Length(); ++i) {
    int32_t c = int8_t(bytes[i]);
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    h = h * 31 + uint32_t(c);
  }
  int32_t r = int32_t(h) % 64510;
  return (r + 1025) & 0xFFFF;
}

TCPSocketPosix* NewTCPSocketPosix(RuntimeObject* owner, TCPSocketDelegate* delegate) {
  TCPSocketPosix* socket = new TCPSocketPosix(owner);
  socket->mDelegate = delegate;
  return socket;
}

ByteBudget& TCPSocketPosix::ReceiveBudget() {
  static ByteBudget budget = {kReceiveBudget, 0, 0};
  return budget;
}

TCPSocketPosix::TCPSocketPosix(RuntimeObject* owner)
    : TCPSocket(owner), mReceiveBytes(new MemoryManager(&ReceiveBudget())), mSendBytes(new SendQueue) {
  TCPSocketPosix::Reset(true);
}

TCPSocketPosix::~TCPSocketPosix() {
  TCPSocketPosix::Close(true);
  mPath = string();
}

void TCPSocketPosix::PauseReading(bool paused) {
  if (mReadPaused == uint8_t(paused)) return;
  mReadPaused = paused;
  if (!mPolling) UpdateWatch();
}

void TCPSocketPosix::SetLocalPath(const string& path) {
  mLocalMode = 1;
  mPath = path;
}

void TCPSocketPosix::SetBlocking(bool blocking) {
  const SocketFunctionTable& f = gSocketFunctions;
  int flags = f.fcntl(mDescriptor, F_GETFL, 0);
  if (flags < 0) return;
  flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
  f.fcntl(mDescriptor, F_SETFL, flags);
}

void TCPSocketPosix::SetBufferSizes(int32_t size) {
  // The sizes tried run 1048576, 786432, … 10508, each three quarters of the last.
  while (size > kSmallestBufferSize) {
    const SocketFunctionTable& f = gSocketFunctions;
    if (f.setsockopt(mDescriptor, SOL_SOCKET, SO_SNDBUF, &size, sizeof size) == 0) {
      f.setsockopt(mDescriptor, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
      mChunkSize = size;
      return;
    }
    size = size * 3 / 4;
  }
}

void TCPSocketPosix::CreateSocket() {
  // Close-on-exec: a program the application starts must not keep its connections open.
  mDescriptor = gSocketFunctions.socket(mLocalMode ? AF_UNIX : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (mDescriptor < 0) {
    mDescriptor = -1;
    SetError(GetErrno());
    return;
  }
  SetBufferSizes(kFirstBufferSize);
  SetBlocking(false);
}

bool TCPSocketPosix::LocalAddress(struct sockaddr_storage* address, socklen_t* length) {
  auto* local = reinterpret_cast<struct sockaddr_un*>(address);
  size_t pathLength = strlen(mPath.CString());
  // The path and its terminating zero must fit the address's path field.
  if (pathLength >= sizeof local->sun_path) {
    SetError(ENAMETOOLONG);
    return false;
  }
  memset(address, 0, sizeof *address);
  local->sun_family = AF_UNIX;
  memcpy(local->sun_path, mPath.CString(), pathLength + 1);
  *length = socklen_t(offsetof(struct sockaddr_un, sun_path) + pathLength);
  return true;
}

void TCPSocketPosix::RememberBoundFile() {
  struct stat file;
  if (lstat(mPath.CString(), &file) != 0) return;
  mBoundPath = mPath;
  // A relative path is kept from the working directory it was bound in,
  // which may have changed by the time the socket closes; byte for byte, as
  // the file system names it.
  if (mPath.CString()[0] != '/') {
    if (char* directory = getcwd(nullptr, 0)) {
      std::string whole = std::string(directory) + '/' + mPath.CString();
      mBoundPath = string(whole.data(), uint32_t(whole.size()), mPath.Encoding());
      free(directory);
    }
  }
  mBoundDevice = uint64_t(file.st_dev);
  mBoundInode = uint64_t(file.st_ino);
}

void TCPSocketPosix::RemoveBoundFile() {
  if (mBoundPath.IsEmpty()) return;
  const char* path = mBoundPath.CString();
  struct stat file;
  if (gSocketFunctions.unlink && lstat(path, &file) == 0 && S_ISSOCK(file.st_mode) &&
      uint64_t(file.st_dev) == mBoundDevice && uint64_t(file.st_ino) == mBoundInode)
    gSocketFunctions.unlink(path);
  mBoundPath = string();
}

void TCPSocketPosix::CloseBeforeReuse() {
  if (mDescriptor < 0 && !mListed) return;
  LeaveUnsentToDrain();
  string path = mPath;
  Close(false);
  mPath = path;
}

void TCPSocketPosix::Connect(const string& address, int32_t port) {
  const SocketFunctionTable& f = gSocketFunctions;
  CloseBeforeReuse();
  Reset(true);
  TCPSocket::Connect(address, port);
  if (!mLocalMode && !IsPortInRange(port)) {
    ReportError(kSocketInvalidPortError);
    return;
  }
  CreateSocket();
  if (mDescriptor < 0) return;
  struct sockaddr_storage target;
  socklen_t length = 0;
  if (mLocalMode) {
    if (!LocalAddress(&target, &length)) return;
  } else {
    in_addr_t resolved;
    if (!ResolveIPv4Address(address.CString(), &resolved)) {
      ReportError(kSocketNameResolutionError);
      return;
    }
    const SocketOwnerHooks& hooks = GetSocketOwnerHooks();
    int32_t index = 0;
    if (mOwner && hooks.networkInterface && hooks.networkInterface(mOwner, &index)) {
      struct sockaddr_in local = {};
      local.sin_family = AF_INET;
      local.sin_addr.s_addr = GetInterfaceAddress(index);
      if (f.bind(mDescriptor, reinterpret_cast<struct sockaddr*>(&local), sizeof local) < 0) {
        SetError(GetErrno());
        return;
      }
    }
    memset(&target, 0, sizeof target);
    auto* inet = reinterpret_cast<struct sockaddr_in*>(&target);
    inet->sin_family = AF_INET;
    inet->sin_port = (f.htons)(uint16_t(port));
    inet->sin_addr.s_addr = resolved;
    length = sizeof(struct sockaddr_in);
  }
  if (f.connect(mDescriptor, reinterpret_cast<struct sockaddr*>(&target), length) == 0) {
    BeginConnection();
    HandleEvents();
  } else if (!IsWouldBlockErrno()) {
    SetError(GetErrno());
    return;
  }
  UpdateWatch();
}

void TCPSocketPosix::RefuseStart(int32_t code) {
  CloseBeforeReuse();
  Reset(true);
  TCPSocket::Connect(string(), 0);
  ReportError(code);
}

void TCPSocketPosix::Listen(int32_t port) {
  const SocketFunctionTable& f = gSocketFunctions;
  ListenerChange change;
  CloseBeforeReuse();
  Reset(true);
  TCPSocket::Listen(port);
  if (!mLocalMode && !IsPortInRange(port)) {
    ReportError(kSocketInvalidPortError);
    return;
  }
  CreateSocket();
  if (mDescriptor < 0) return;
  int one = 1;
  if (f.setsockopt(mDescriptor, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) < 0) {
    SetError(GetErrno());
    return;
  }
  struct sockaddr_storage address;
  socklen_t length = 0;
  if (mLocalMode) {
    if (!LocalAddress(&address, &length)) return;
  } else {
    memset(&address, 0, sizeof address);
    auto* inet = reinterpret_cast<struct sockaddr_in*>(&address);
    inet->sin_family = AF_INET;
    inet->sin_port = (f.htons)(uint16_t(port));
    const SocketOwnerHooks& hooks = GetSocketOwnerHooks();
    int32_t index = 0;
    if (mOwner && hooks.networkInterface && hooks.networkInterface(mOwner, &index))
      inet->sin_addr.s_addr = GetInterfaceAddress(index);
    if (mLoopbackOnly) inet->sin_addr.s_addr = (f.htonl)(INADDR_LOOPBACK);
    length = sizeof(struct sockaddr_in);
  }
  int bound = f.bind(mDescriptor, reinterpret_cast<struct sockaddr*>(&address), length);
  // The socket file of a listener that is gone (a run that was killed) holds
  // the path: it goes and the path is bound again. A live one's stays.
  if (bound < 0 && mLocalMode && GetErrno() == EADDRINUSE && RemoveStaleSocketFile(mPath.CString()))
    bound = f.bind(mDescriptor, reinterpret_cast<struct sockaddr*>(&address), length);
  if (bound < 0) {
    SetError(GetErrno());
    return;
  }
  if (mLocalMode) RememberBoundFile();
  mPassive = 1;
  // A pool's queue must hold a burst of clients until the pool takes them, however
  // few sockets it keeps prepared (its maximum still decides how many are handed
  // over). A plain listener becomes its first connection and queues no more.
  int backlog = 1;
  if (mPool) {
    const int32_t minimum = mPool->mMinimum < kBacklogCap ? mPool->mMinimum : kBacklogCap;
    backlog = minimum > SOMAXCONN ? minimum : SOMAXCONN;
  }
  if (f.listen(mDescriptor, backlog) == 0) {
    if (mPool) mIsListening = 1;
  } else {
    SetError(GetErrno());
    return;
  }
  UpdateWatch();
}

// The owner is held for the whole poll and given back last: an event handler
// may drop the application's last reference, and the owner's destruction
// destroys this socket.
void TCPSocketPosix::Poll() {
  // A start that failed before it made a descriptor may still owe its error.
  if (mDescriptor < 0 && !mOwedError.Owed()) return;
  RuntimeObject* owner = mOwner;
  if (owner) RuntimeLockObject(owner);
  mPolling = 1;
  // An error that waited (met by a start from the Error handler) is told
  // first: the descriptor of a start that failed has nothing to answer, and
  // a failed connect would read as a completed one.
  if (mOwedError.Owed()) HandleEvents();
  else PollDescriptor();
  // A handler that answered at once has its reply sent now rather than a turn
  // later, and the send's events come now too: the progress, and the
  // completion when everything left (a server that closes in SendComplete
  // closes while its peer still reads the reply, not after the peer went back
  // to waiting). Each delivery may close the socket; the owner is held.
  if (mDescriptor >= 0 && mConnected && mWantWrite && !(mEvents & kSocketEventError)) {
    SendFromBuffer();
    if (mProgressPending) HandleEvents();
    if (mSendCompletePending && mDescriptor >= 0) HandleEvents();
  }
  TellPeerEndOnceSent();
  mPolling = 0;
  UpdateWatch();
  if (owner) RuntimeUnlockObject(owner);
}

// A data event that nobody can hear (no owner, no delegate) holds nothing back.
void TCPSocketPosix::TellPeerEndOnceSent() {
  if (!mPeerEnded || mDescriptor < 0 || !mConnected || ConnectionEnded() || HasDataToSend()) return;
  if (mDataPending && (mOwner || mDelegate)) return;
  ReportError(kSocketLostConnection);
}

// The pending events before the program connects or listens again, without
// reading: a read may meet the end of the connection (a client that sent its
// end with its request), which would close it with the reply unsent. What the
// program wrote goes out first; what the descriptor does not take at once is
// left to a drain by the start.
void TCPSocketPosix::PollBeforeRestart() {
  if (mDescriptor >= 0 && mConnected && !(mEvents & kSocketEventError) && HasDataToSend()) SendFromBuffer();
  const uint8_t paused = mReadPaused;
  mReadPaused = 1;
  Poll();
  mReadPaused = paused;
}

void TCPSocketPosix::LeaveUnsentToDrain() {
  if (mDescriptor < 0 || !mConnected || mPassive || ConnectionEnded() || !HasDataToSend()) return;
  SendQueue* fresh = new SendQueue;
  ConnectionDrain::Start(mDescriptor, mSendBytes);
  mSendBytes = fresh;
  mDescriptor = -1;
  mWantWrite = 0;
}

void TCPSocketPosix::PollDescriptor() {
  bool wantRead = ReadsDescriptor();
  bool wantWrite = (!mConnected && !mPassive) || mWantWrite || HasDataToSend();
  // A connection whose peer ended, with nothing left to send: events only.
  if (!wantRead && !wantWrite) {
    mLastPollReadable = 0;
    HandleEvents();
    return;
  }
  // poll on the one descriptor, with select's meaning: an error or a hang-up
  // counts as readable and writable. Urgent data is not asked for: it is no
  // sign of a lost connection.
  struct pollfd ready = {mDescriptor, 0, 0};
  if (wantRead && !mReadPaused) ready.events |= POLLIN;
  if (wantWrite) ready.events |= POLLOUT;
  short revents = 0;
  int result = 0;
  if (TakePassReadiness(mDescriptor, ready.events, &revents)) {
    ready.revents = revents;
    result = revents ? 1 : 0;
  } else {
    result = gSocketFunctions.poll(&ready, 1, 0);
  }
  mLastPollReadable = result > 0 && (ready.revents & POLLIN);
  if (result == 0) {
    HandleEvents();
    return;
  }
  if (result < 0) {
    SetError(GetErrno());
    return;
  }
  bool broken = ready.revents & (POLLERR | POLLHUP | POLLNVAL);
  // A broken connection is read even while reading is paused: the receive
  // tells the end or the error, which nothing else would.
  bool readable = ((ready.events & POLLIN) && (ready.revents & POLLIN)) || (broken && wantRead);
  bool writable = (ready.events & POLLOUT) && ((ready.revents & POLLOUT) || broken);

  if (readable && mDescriptor >= 0) {
    if (mPassive) {
      // Clients that came together are taken together, not one per turn of
      // the loop; a handler may end the listening meanwhile.
      for (int32_t taken = 0; taken < kAcceptsPerPoll && mPassive && mPool && mDescriptor >= 0; ++taken)
        if (!DoAccept()) break;
      if (mPassive && !mPool && mDescriptor >= 0) DoAccept();
    }
    else if (mConnected) {
      if (!RecvToBuffer()) return;
    } else if (!FinishConnect()) {
      return;
    }
  }
  if (writable && mDescriptor >= 0) {
    if (mConnected || (mEvents & kSocketEventError)) {
      mWantWrite = 0;
      SendFromBuffer();
    } else if (!FinishConnect()) {
      return;
    }
  }
  HandleEvents();
}

// A refused connection is both readable and writable; the pending socket
// error decides, so that a failed attempt never announces a connection.
bool TCPSocketPosix::FinishConnect() {
  int error = 0;
  socklen_t length = sizeof error;
  if (gSocketFunctions.getsockopt(mDescriptor, SOL_SOCKET, SO_ERROR, &error, &length) < 0) error = GetErrno();
  if (error) {
    SetError(error);
    return false;
  }
  BeginConnection();
  return true;
}

// Up to kMaxSend bytes per call, with one progress for them all: the queue
// holds large writes apart from the small ones around them, and a send per
// stretch stops only where the stretch ends, not where the bytes do.
void TCPSocketPosix::SendFromBuffer() {
  uint32_t total = 0;
  while (total < kMaxSend) {
    uint32_t amount = 0;
    const uint8_t* bytes = mSendBytes->PeekContiguous(&amount);
    if (amount == 0) break;
    uint32_t count = amount > kMaxSend - total ? kMaxSend - total : amount;
    // MSG_NOSIGNAL: a peer that went away is an error event, not a SIGPIPE that ends the process.
    ssize_t sent = gSocketFunctions.send(mDescriptor, bytes, count, MSG_NOSIGNAL);
    if (sent < 0) {
      // After bytes left in this call, the next call meets any failure again.
      if (total > 0) break;
      if (IsWouldBlockErrno()) mWantWrite = 1;
      else SetError(GetErrno());
      return;
    }
    mSendBytes->Consume(uint32_t(sent));
    total += uint32_t(sent);
    if (uint32_t(sent) != count) break;
  }
  if (total == 0 && mSendBytes->Amount() == 0) return;
  // Bytes left, taken or not: the poll sends again.
  mWantWrite = mSendBytes->Amount() != 0;
  mBytesSent += total;
  mProgressPending = 1;
}

bool TCPSocketPosix::RecvToBuffer() {
  // What the socket may still keep: up to its own limit, and within that what
  // the shared budget allows it (ByteBudgetAllowance): once the budget is
  // spent the sockets holding the most are refused, never one holding less
  // than the floor while all sockets together are below the ceiling, which
  // they never pass. A socket allowed nothing still takes one byte, so that a
  // peer that closes is told from one that sends past the limit.
  const uint32_t held = mReceiveBytes->Amount();
  uint64_t allowed = ByteBudgetAllowance(ReceiveBudget(), held, kReceiveFloor);
  const uint32_t own = held < mReceiveLimit ? mReceiveLimit - held : 0;
  if (allowed > own) allowed = own;
  const uint32_t most = uint32_t(mChunkSize) < kMaxReceive ? uint32_t(mChunkSize) : kMaxReceive;
  uint32_t room = allowed == 0 ? 1 : allowed < uint64_t(most) ? uint32_t(allowed) : most;
  ssize_t received = gSocketFunctions.recv(mDescriptor, ReceiveScratch(), room, 0);
  if (received > 0) {
    // The bytes kept before stay readable (and announced) whatever happens to these.
    if (!mReceiveBytes->Append(ReceiveScratch(), uint32_t(received))) {
      ReportError(kSocketOutOfMemoryError);
      return false;
    }
    mDataPending = 1;
    if (uint64_t(received) <= allowed) return true;
    ReportError(kSocketOutOfMemoryError);
    return false;
  }
  // The peer's end: the reply the program queued (or is about to write in
  // its DataAvailable handler) still goes out before the end is told.
  if (received == 0) {
    mPeerEnded = 1;
    mLastPollReadable = 0;
    return true;
  }
  if (IsWouldBlockErrno()) return true;
  SetError(GetErrno());
  return false;
}

bool TCPSocketPosix::DoAccept() {
  const SocketFunctionTable& f = gSocketFunctions;
  // A send on the new connection must not hold up the loop either, and a
  // program the application starts must not keep it open.
  int descriptor = f.accept4 ? f.accept4(mDescriptor, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)
                             : f.accept(mDescriptor, nullptr, nullptr);
  if (descriptor < 0) {
    // Another accept took the connection first; the listener stays.
    if (!IsWouldBlockErrno()) SetError(GetErrno());
    return false;
  }
  if (!f.accept4) {
    int flags = f.fcntl(descriptor, F_GETFL, 0);
    if (flags >= 0) f.fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
    f.fcntl(descriptor, F_SETFD, FD_CLOEXEC);
  }
  if (mPool) {
    const SocketOwnerHooks& hooks = GetSocketOwnerHooks();
    // A client that comes before the first fill (or while the pool is empty
    // but the limit allows more) is served from a fill made now, not refused.
    if (mPool->mAvailable.size() == 0 && mPool->mAllowance > 0) mPool->Refill();
    // The AddSocket handlers may have stopped the listening.
    if (!mPool || mPool->mAvailable.size() == 0 || mPool->mAllowance == 0 || !hooks.nativeSocket) {
      f.close(descriptor);
      return true;
    }
    RuntimeObject* object = mPool->mAvailable.peek_back();
    TCPSocketPosix* pooled = dynamic_cast<TCPSocketPosix*>(hooks.nativeSocket(object));
    if (!pooled) {
      f.close(descriptor);
      return true;
    }
    mPool->mAvailable.pop_back();
    mPool->mActive.Append(object);
    pooled->mPreparedFor = nullptr;
    // The program may hand back a socket that served a client before and
    // closed (after an error, with bytes unread or unsent): the new client
    // gets none of them, nor the error. The pool's reference stays held. What
    // the program prepared for the new client (a greeting its AddSocket
    // handler wrote) is kept.
    if (pooled->mServedConnection) pooled->ResetForNextClient();
    if (hooks.setLastErrorCode) hooks.setLastErrorCode(object, 0);
    pooled->mListener = this;
    pooled->mDescriptor = descriptor;
    pooled->BeginConnection();
    mPool->mAllowance -= 1;
    mRefillPending = 1;
    RuntimeLockObject(object);
    pooled->HandleEvents();
    pooled->UpdateWatch();
    RuntimeUnlockObject(object);
    return true;
  }
  // Without a pool the listening socket becomes the connection.
  f.close(mDescriptor);
  mDescriptor = descriptor;
  BeginConnection();
  mPassive = 0;
  return false;
}

int32_t TCPSocketPosix::ReportError(int32_t code) {
  TCPSocket::SetError(code);
  if (code == 0) return 0;
  mOwedError.Owe();
  const SocketOwnerHooks& hooks = GetSocketOwnerHooks();
  if (mOwner && hooks.setLastErrorCode) hooks.setLastErrorCode(mOwner, mLastError);
  HandleEvents();
  return 1;
}

int32_t TCPSocketPosix::SetError(int32_t code) { return ReportError(code ? MapSocketErrno(code) : 0); }

void TCPSocketPosix::Reset(bool full) {
  TCPSocket::Reset(full);
  mPassive = 0;
  mWantWrite = 0;
  mLastPollReadable = 0;
  mReadPaused = 0;
  mPeerEnded = 0;
  mDescriptor = -1;
  if (full) ++mFullResets;
  mBoundPath = string();
  // Emptied, not replaced: every new socket passes through here, and the
  // buffers it was just given are already empty.
  if (full && mReceiveBytes) mReceiveBytes->Clear();
  if (full && mSendBytes) mSendBytes->Clear();
}

// Empty as a fresh socket, the pool's reference kept, but for the bytes the
// program wrote after the last connection ended: they were written for the
// next client, those before for the one that went.
void TCPSocketPosix::ResetForNextClient() {
  const uint8_t ownerLocked = mOwnerLocked;
  SendQueue* written = mSendBytes;
  if (written) written->Consume(mUnsentOfLastConnection);
  mSendBytes = nullptr;
  Reset(true);
  mSendBytes = written;
  mOwnerLocked = ownerLocked;
}

void TCPSocketPosix::Close(bool fromDestructor) {
  const SocketFunctionTable& f = gSocketFunctions;
  RemoveBoundFile();
  if (mDescriptor >= 0) {
    f.close(mDescriptor);
    mDescriptor = -1;
    mPath = string();
  }
  if (fromDestructor) {
    delete mReceiveBytes;
    delete mSendBytes;
    mReceiveBytes = nullptr;
    mSendBytes = nullptr;
  }
  TCPSocket::Close(fromDestructor);
}

// Every flag below is cleared by a delivery that can happen now, so a socket
// never answers true poll after poll. A refill asked for while an AddSocket
// handler runs (and turns the loop) holds back this socket's delivery until
// the handler returns; so does an error owed while the Error handler runs (a
// handler that shows a dialog after a failed reconnect), and data that came
// while the DataAvailable handler runs.
bool TCPSocketPosix::HasDeliverableEvents() {
  const bool errorDeliverable = mOwedError.Deliverable();
  if ((mDescriptor < 0 && !errorDeliverable) || (mRefillPending && PoolRefillUnderWay())) return false;
  if (!(mConnectedPending || (mDataPending && !mHearingData) || mSendCompletePending || errorDeliverable ||
        mRefillPending || mProgressPending))
    return false;
  return mOwner ? !SocketEventsSuspended() : mDelegate != nullptr;
}

// Quiet: no descriptor and no error owed (Poll returns at once), or the pass polled the
// descriptor for everything it wants now and found nothing, no event waits
// (delivered or held back), no reply waits to be sent and no error to be
// closed after.
bool TCPSocketPosix::QuietThisPass() {
  if (mDescriptor < 0) return !mOwedError.Owed();
  if (mConnectedPending || mDataPending || mSendCompletePending || mOwedError.Owed() || mRefillPending ||
      mProgressPending || (mEvents & kSocketEventError) || (mConnected && mWantWrite))
    return false;
  bool read = false, write = false;
  WatchedDescriptor(&read, &write);
  short wanted = short((read ? POLLIN : 0) | (write ? POLLOUT : 0));
  if (!TakePassNothingReady(mDescriptor, wanted)) return false;
  mLastPollReadable = 0;
  return true;
}

// No system call: what the last poll of the descriptor found.
bool TCPSocketPosix::HasDataWaiting() { return mDescriptor >= 0 && mLastPollReadable; }

void TCPSocketPosix::ClearReceiveBuffer() {
  if (mReceiveBytes) mReceiveBytes->Clear();
  TCPSocket::ClearReceiveBuffer();
  UpdateWatch();
}

void TCPSocketPosix::ClearSendBuffer() {
  if (mSendBytes) mSendBytes->Clear();
  TCPSocket::ClearSendBuffer();
  UpdateWatch();
}

int32_t TCPSocketPosix::LocalPort() { return BoundLocalPort(mDescriptor); }

void TCPSocketPosix::Write(const string& data) {
  if (!mSendBytes) return;
  if (!mSendBytes->Append(data)) {
    ReportError(kSocketOutOfMemoryError);
    return;
  }
  mWantWrite = 1;
  // A handler answering from inside this socket's poll: the poll sends the
  // reply at once and then sets the watch; setting it now as well would wake
  // the main loop for nothing.
  if (!mPolling) UpdateWatch();
}

string TCPSocketPosix::Read(int32_t count) {
  if (count <= 0 || !mReceiveBytes) return string();
  uint32_t n = uint32_t(count) < mReceiveBytes->Amount() ? uint32_t(count) : mReceiveBytes->Amount();
  return TakeReceived(n, true);
}

string TCPSocketPosix::ReadAll() { return TakeReceived(uint32_t(BytesAvailable()), true); }

string TCPSocketPosix::Lookahead() { return TakeReceived(uint32_t(BytesAvailable()), false); }

// A string of that size that cannot be had leaves the bytes where they are
// and reports 108; the error's delivery may free this socket, which is not
// touched after it.
string TCPSocketPosix::TakeReceived(uint32_t count, bool consume) {
  string result;
  if (!BytesToString(mReceiveBytes, count, consume, &result)) {
    ReportError(kSocketOutOfMemoryError);
    return string();
  }
  sBytesCopiedOut += count;
  if (consume) UpdateWatch();
  return result;
}

string TCPSocketPosix::RemoteAddress() {
  if (mDescriptor < 0) return string();
  if (mLocalMode) return mPath;
  struct sockaddr_in address = {};
  socklen_t length = sizeof address;
  if (gSocketFunctions.getpeername(mDescriptor, reinterpret_cast<struct sockaddr*>(&address), &length) < 0) {
    if (!(mEvents & kSocketEventError) && GetErrno() != ENOTCONN) SetError(GetErrno());
    return string();
  }
  return string(gSocketFunctions.inet_ntoa(address.sin_addr));
}

// The descriptor of a start that failed has nothing to wait for while its
// error waits to be told (a fresh socket reads as writable and hung up, and
// would wake the loop without end while the Error handler runs).
int32_t TCPSocketPosix::WatchedDescriptor(bool* read, bool* write) {
  *read = *write = false;
  if (mDescriptor < 0 || mOwedError.Owed()) return -1;
  *read = ReadsDescriptor() && !mReadPaused;
  *write = (!mConnected && !mPassive) || mWantWrite || HasDataToSend();
  return mDescriptor;
}
