// Delivery of a stream socket's events, the platform-neutral buffers and the
// ServerSocket's pool of prepared sockets.
#include "sockets/tcp/TCPSocket.h"

#include "runtime/app/RuntimeErrorAlert.h"

bool gSocketUserAborted = false;

namespace {

// A refill is under way; one flag for all sockets, so that an AddSocket
// handler that polls cannot start another.
bool gInPoolRefill = false;

constexpr int32_t kRefillStep = 10;

// The prepared sockets of pools let go of, each held by a reference of this
// list until it is closed, and the listener changes under way.
SimpleVector<RuntimeObject*> gPreparedToClose;
int32_t gListenerChanges = 0;

// Closes the prepared sockets let go of, newest first; a close may let go of
// more, which join the list.
void ClosePreparedSockets() {
  const SocketOwnerHooks& hooks = GetSocketOwnerHooks();
  while (gPreparedToClose.size() > 0) {
    RuntimeObject* object = gPreparedToClose.peek_back();
    gPreparedToClose.pop_back();
    TCPSocket* prepared = hooks.nativeSocket ? dynamic_cast<TCPSocket*>(hooks.nativeSocket(object)) : nullptr;
    // Closing gives back the pool's reference; the list's own goes last.
    if (prepared && prepared->mLetGoByPool) prepared->Close(false);
    RuntimeUnlockObject(object);
  }
}

}  // namespace

bool PoolRefillUnderWay() { return gInPoolRefill; }

ListenerChange::ListenerChange() { ++gListenerChanges; }

ListenerChange::~ListenerChange() {
  if (--gListenerChanges > 0) return;
  // Kept as under way while the Destructors run: a change they make closes
  // what it lets go of when it ends, inside this loop, not in a second one.
  ++gListenerChanges;
  ClosePreparedSockets();
  --gListenerChanges;
}

namespace {

// Every listening socket whose pool has fewer sockets prepared than its
// minimum fills it again at its next poll.
void AskShortPoolsAgain() {
  SimpleVector<SocketCore*>& list = SocketPollList();
  for (uint32_t i = 0; i < list.size(); ++i) {
    TCPSocket* listener = dynamic_cast<TCPSocket*>(list[i]);
    if (listener && listener->mPool && listener->mPool->mFilled &&
        int32_t(listener->mPool->mAvailable.size()) < listener->mPool->mMinimum)
      listener->mRefillPending = 1;
  }
}

}  // namespace

void ServerSocketPool::AddSocket() {
  const SocketOwnerHooks& hooks = GetSocketOwnerHooks();
  if (!hooks.fireAddSocket || !hooks.nativeSocket) return;
  RuntimeObject* object = hooks.fireAddSocket(mServerSocketControl);
  if (!object) return;
  SocketCore* native = hooks.nativeSocket(object);
  TCPSocket* prepared = dynamic_cast<TCPSocket*>(native);
  // A handler that let go of the pool: the socket it made is nobody's. A
  // socket in use is not listed again: a client handed it would take it from
  // the one it serves. Every use lists the socket for polling (connecting,
  // connected, listening, waiting in a pool, handed a client) until its
  // close, which also ends its place in a pool and its link to a listener.
  // A prepared socket whose pool was let go of is listed only until its
  // close, which waits for the change under way: it is free, and serves here
  // instead of being closed (a server restarted from a handler gets back the
  // sockets its last pool had prepared, as it would outside any handler).
  const bool letGo = prepared && prepared->mLetGoByPool;
  const bool inUse = native && native->mListed && !letGo;
  if (inUse && prepared && prepared->mOwedError.Hearing()) prepared->mRefusedWhileHearing = 1;
  if (!native || mDropped || inUse) {
    RuntimeUnlockObject(object);
    return;
  }
  if (letGo) prepared->mLetGoByPool = 0;
  // One reference stays held, the one the handler handed over or the one the
  // last pool held: the prepared socket's Close gives it back, and takes it
  // out of mAvailable.
  if (native->mOwnerLocked) RuntimeUnlockObject(object);
  native->mOwnerLocked = 1;
  mAvailable.Append(object);
  if (prepared) prepared->mPreparedFor = mListener;
  native->Register();
}

bool ServerSocketPool::AddSockets(int32_t count) {
  mFilling += 1;
  for (int32_t i = 0; i < count && !mDropped; ++i) AddSocket();
  mFilling -= 1;
  if (!mDropped) return true;
  if (mFilling == 0) delete this;
  return false;
}

void ServerSocketPool::Drop(ServerSocketPool* pool) {
  if (pool->mFilling > 0) pool->mDropped = true;
  else delete pool;
}

bool ServerSocketPool::Fill() {
  if (!mServerSocketControl) {
    ReportFailedAssertion("TCPSocket", __LINE__, "ss->mServerSocketControl",
                          "Trying to fill the server socket up, but there was no control specified");
  }
  RuntimeObject* control = mServerSocketControl;
  RuntimeLockObject(control);
  const bool kept = AddSockets(mMinimum + kRefillStep);
  if (kept) mFilled = true;
  RuntimeUnlockObject(control);
  return kept;
}

bool ServerSocketPool::Refill() {
  if (!mFilled) return Fill();
  if (int32_t(mAvailable.size()) >= mMinimum) return true;
  if (!AddSockets(kRefillStep)) return false;
  return int32_t(mAvailable.size()) >= mMinimum;
}

TCPSocket::TCPSocket(RuntimeObject* owner) : SocketCore(owner) { TCPSocket::Reset(true); }

TCPSocket::~TCPSocket() { TCPSocket::Close(true); }

void TCPSocket::Listen(int32_t port) {
  SocketCore::Listen(port);
  if (mPool) {
    const SocketOwnerHooks& hooks = GetSocketOwnerHooks();
    if (hooks.minimumSocketsAvailable) mPool->mMinimum = hooks.minimumSocketsAvailable(mPool->mServerSocketControl);
    mRefillPending = 1;
  }
}

void TCPSocket::Connect(const string& address, int32_t port) {
  if (mOwner) {
    RuntimeLockObject(mOwner);
    mOwnerLocked = 1;
  }
  Register();
  mPort = port;
  mAddress = address;
}

void TCPSocket::Write(const string& data) { mSendBuffer += data; }

string TCPSocket::Read(int32_t count) {
  if (count <= 0) return string();
  string taken = left(mReceiveBuffer, count);
  mReceiveBuffer = count < mReceiveBuffer.Length() ? mid(mReceiveBuffer, count) : string();
  return taken;
}

string TCPSocket::ReadAll() {
  string all = mReceiveBuffer;
  mReceiveBuffer = string();
  return all;
}

void TCPSocket::ClearReceiveBuffer() { mReceiveBuffer = string(); }
void TCPSocket::ClearSendBuffer() {
  mSendBuffer = string();
  mUnsentOfLastConnection = 0;
}

int32_t TCPSocket::SetError(int32_t code) {
  if (code) mLastError = code;
  return code;
}

void TCPSocket::RemoveActiveSocket(TCPSocket* socket) {
  if (!mPool) return;
  mPool->mAllowance += 1;
  mRefillPending = 1;
  SimpleVector<RuntimeObject*>& active = mPool->mActive;
  for (uint32_t i = active.size(); i-- > 0;)
    if (active[i] == socket->mOwner) active.RemoveAt(i);
}

void TCPSocket::RemovePreparedSocket(TCPSocket* socket) {
  if (!mPool) return;
  SimpleVector<RuntimeObject*>& available = mPool->mAvailable;
  for (uint32_t i = available.size(); i-- > 0;)
    if (available[i] == socket->mOwner) available.RemoveAt(i);
  // The pool keeps its minimum prepared.
  mRefillPending = 1;
}

void TCPSocket::LeavePool() {
  if (!mPreparedFor) return;
  TCPSocket* listener = mPreparedFor;
  mPreparedFor = nullptr;
  listener->RemovePreparedSocket(this);
}

// The pool is taken apart from this socket before anything is called out:
// the prepared sockets it lists are closed only when the change under way
// ends (at once when none is), from a list of their own.
void TCPSocket::FreePool(bool fromDestructor) {
  ServerSocketPool* pool = mPool;
  mPool = nullptr;
  mPoolGeneration += 1;
  SimpleVector<SocketCore*>& list = SocketPollList();
  for (uint32_t i = 0; i < list.size(); ++i) {
    TCPSocket* other = dynamic_cast<TCPSocket*>(list[i]);
    if (other && other->mListener == this) other->mListener = nullptr;
  }
  // The prepared sockets no longer belong to a pool, closed here or not.
  const SocketOwnerHooks& hooks = GetSocketOwnerHooks();
  SimpleVector<RuntimeObject*>& available = pool->mAvailable;
  for (uint32_t i = 0; i < available.size(); ++i) {
    RuntimeObject* object = available[i];
    TCPSocket* prepared = hooks.nativeSocket ? dynamic_cast<TCPSocket*>(hooks.nativeSocket(object)) : nullptr;
    if (!prepared || prepared->mPreparedFor != this) continue;
    prepared->mPreparedFor = nullptr;
    if (fromDestructor) continue;
    prepared->mLetGoByPool = 1;
    RuntimeLockObject(object);
    gPreparedToClose.Append(object);
  }
  while (available.size() > 0) available.pop_back();
  ServerSocketPool::Drop(pool);
}

void TCPSocket::Close(bool fromDestructor) {
  ListenerChange change;
  mLetGoByPool = 0;
  if (mPool) {
    FreePool(fromDestructor);
  } else if (mListener) {
    TCPSocket* listener = mListener;
    mListener = nullptr;
    listener->RemoveActiveSocket(this);
  }
  LeavePool();
  SocketCore::Close(fromDestructor);
}

void TCPSocket::Reset(bool full) {
  mLetGoByPool = 0;
  mRefusedWhileHearing = 0;
  if (full) mServedConnection = 0;
  SocketCore::Reset(full);
  mAddress = string();
  mSendBuffer = string();
  if (full) mReceiveBuffer = string();
  mBytesSent = 0;
  LeavePool();
  if (mPool) FreePool(true);
  mListener = nullptr;
  mIsListening = 0;
  const SocketOwnerHooks& hooks = GetSocketOwnerHooks();
  if (mOwner && hooks.isServerSocket && hooks.isServerSocket(mOwner)) {
    mPool = new ServerSocketPool;
    mPool->mMinimum = hooks.minimumSocketsAvailable ? hooks.minimumSocketsAvailable(mOwner) : 0;
    mPool->mAllowance = hooks.maximumSocketsConnected ? hooks.maximumSocketsConnected(mOwner) : 0;
    mPool->mServerSocketControl = mOwner;
    mPool->mListener = this;
  }
}

// The owner stays locked for the whole delivery, so that a handler dropping
// the application's last reference cannot free the socket halfway; an event
// that cannot be delivered now (no delegate, and suspended or no owner) keeps
// its flag for a later call. After an error the socket is closed; when only
// this delivery's lock still held the owner, the final unlock destroys the
// owner and with it this socket, so nothing touches the socket after it.
void TCPSocket::HandleEvents() {
  ListenerChange change;
  RuntimeObject* owner = mOwner;
  if (owner) RuntimeLockObject(owner);
  DeliverEvents();
  if (!gInPoolRefill && (mEvents & kSocketEventError)) {
    bool ownerSurvives = owner && owner->refCount > 2;  // this delivery's lock and one more
    const bool refused = mRefusedWhileHearing != 0;
    Close(false);
    if (ownerSurvives) {
      Reset(false);
      mUnsentOfLastConnection = uint32_t(BytesLeftToSend());
    }
    // Free now: the pools it was refused to are asked again at their next
    // poll, as when their server listened again from outside any handler.
    if (refused) AskShortPoolsAgain();
  }
  if (owner) RuntimeUnlockObject(owner);
}

void TCPSocket::DeliverEvents() {
  const SocketOwnerHooks& hooks = GetSocketOwnerHooks();
  RuntimeObject* owner = mOwner;
  // Events of a socket that an application object owns wait while socket
  // events are held back (the program stands still in the debugger), also
  // those that reach the object through a delegate (an IPCSocket's); a native
  // user without an owner (the debugger's own connection) hears its at once.
  auto deliverable = [&] { return owner ? !SocketEventsSuspended() : mDelegate != nullptr; };
  // Whether what follows a delivery (a completed send, the close after an error) may happen now.
  auto settles = [&] { return owner ? !SocketEventsSuspended() : (mDelegate || !SocketEventsSuspended()); };

  if (mConnectedPending && deliverable()) {
    mEvents |= kSocketEventConnected;
    mConnectedPending = 0;
    mConnected = 1;
    if (mDelegate) mDelegate->Connected(this);
    else if (hooks.fireConnected) hooks.fireConnected(owner);
  }

  // A program's handler hears its data once at a time (the debugger's own
  // connection, with no owner, takes its lines before it acts on them).
  if (mDataPending && !mHearingData && deliverable()) {
    mEvents |= kSocketEventDataAvailable;
    mDataPending = 0;
    mHearingData = owner ? 1 : 0;
    if (mDelegate) mDelegate->DataAvailable(this);
    else if (hooks.fireDataAvailable) hooks.fireDataAvailable(owner);
    mHearingData = 0;
  }

  auto deliverSendComplete = [&] {
    if (!mSendCompletePending || !deliverable()) return;
    mEvents |= kSocketEventSendComplete;
    mSendCompletePending = 0;
    if (mDelegate) mDelegate->SendComplete(this);
    else if (hooks.fireSendComplete) hooks.fireSendComplete(owner, gSocketUserAborted);
    gSocketUserAborted = false;
  };
  deliverSendComplete();

  if (mRefillPending) {
    // A refill asked for from inside a refill (an AddSocket handler that polls) waits.
    if (gInPoolRefill) return;
    gInPoolRefill = true;
    mEvents |= kSocketEventPoolRefill;
    if (!SocketEventsSuspended()) {
      // Ten more sockets at a time until enough are available; a pool that is
      // gone, or a handler that adds nothing, ends the request.
      // A handler that made the socket listen again let go of the pool it
      // was filling: the new one is filled at the next poll (the listening
      // asked for it), so that a handler doing so every time cannot keep
      // this delivery going.
      while (true) {
        if (!mPool) {
          mRefillPending = 0;
          break;
        }
        const uint32_t generation = mPoolGeneration;
        uint32_t before = mPool->mAvailable.size();
        if (mPool->Refill()) {
          mRefillPending = 0;
          break;
        }
        if (mPoolGeneration != generation) {
          if (!mPool) mRefillPending = 0;
          break;
        }
        if (mPool->mAvailable.size() == before) {
          mRefillPending = 0;
          break;
        }
      }
    }
    gInPoolRefill = false;
  }

  if (mProgressPending) {
    int32_t leftToSend = BytesLeftToSend();
    if (deliverable()) {
      mEvents |= kSocketEventSendProgress;
      mProgressPending = 0;
      if (mDelegate)
        mDelegate->SendProgress(this, int32_t(mBytesSent), leftToSend);
      else
        gSocketUserAborted =
            hooks.fireSendProgress && hooks.fireSendProgress(owner, int32_t(mBytesSent), leftToSend) != 0;
    }
    if (settles()) {
      mBytesSent = 0;
      if (gSocketUserAborted) ClearSendBuffer();
      if (gSocketUserAborted || BytesLeftToSend() == 0) {
        mSendCompletePending = 1;
        mEvents |= kSocketEventSendComplete;
      }
    }
  }

  // A send completed by the progress above normally completes with the next
  // delivery; but an error delivered now closes the socket and none would come.
  // A peer that reads the reply and closes at once brings both in one poll: the
  // reply did leave, so its SendComplete comes first, then the error.
  if (mOwedError.Owed() && settles()) deliverSendComplete();

  // An Error handler that listens or connects again, where that fails at
  // once, hears that error after it returns, at a later poll: from inside
  // itself it would start again and fail again, deeper each time, for as
  // long as the failures last.
  if (mOwedError.Deliverable() && settles()) {
    mEvents |= kSocketEventError;
    mConnected = 0;
    mOwedError.BeginHearing();
    if (mDelegate) mDelegate->Error(this, mLastError);
    else if (mPool && hooks.fireServerSocketError) hooks.fireServerSocketError(mPool->mServerSocketControl, mLastError);
    else if (owner && hooks.fireError) hooks.fireError(owner);
    mOwedError.EndHearing();
  }
}
