// The debugger's connection classes, the counted reference that holds them
// and the development side's request builders.
#include "sockets/debugger/DebuggerConnection.h"

#include <sys/socket.h>
#include <unistd.h>

#include "runtime/app/RuntimeErrorAlert.h"
#include "sockets/core/SocketLayer.h"

namespace {

const char kConnectionSource[] = "../Common/DebuggerConnection";
const char kRefSource[] = "../Compiler/SmartRef";
constexpr int32_t kLostConnection = 102;

// The path stays empty until GetDebuggerEndpoint is first asked for it. The local connection uses
// the path, the TCP connection only the port.
DebuggerEndpoint gEndpoint = {string(), 13897};

// Connections whose last reference went, waiting for the outermost release.
DebuggerConnection* gDeleteQueue = nullptr;
// Deleting a connection can release further references and so come back into the drain. The inner
// call returns at once, and the outer loop picks up what was added to the queue.
bool gDraining = false;
// Above 0 while a connection serves one of its socket's events: the socket is
// then inside its own delivery and must outlive it, so deletions wait.
int32_t gSocketEventDepth = 0;

// Counts instead of setting a flag because events nest: ReceiveLines can call ReportError, and the
// end of the inner scope must not let deletions start while the outer one still runs.
struct SocketEventScope {
  SocketEventScope() { gSocketEventDepth += 1; }
  ~SocketEventScope() { gSocketEventDepth -= 1; }
};

// Deletes the queued connections unless a drain or a socket event is under way. Entries left by
// that early return stay queued for a later call.
void DrainDeleteQueue() {
  if (gDraining || gSocketEventDepth > 0) return;
  gDraining = true;
  while (gDeleteQueue) {
    DebuggerConnection* head = gDeleteQueue;
    // Unlinked before the delete, which frees the link and may put new entries at the head of the
    // queue.
    gDeleteQueue = head->mNextToDelete;
    head->mRefCount -= 1;  // the queue's own count
    // Someone still holds a reference taken while the connection was queued. It leaves the queue
    // undeleted, and the release of that last reference queues it again.
    if (head->mRefCount != 0) {
      ReportFailedAssertion(kRefSource, 95, "not mRefCount");
      continue;
    }
    delete head;
  }
  gDraining = false;
}

}  // namespace

// A null connection is allowed and counts nothing.
DebuggerConnectionRef::DebuggerConnectionRef(DebuggerConnection* connection) : mConnection(connection) {
  if (mConnection) mConnection->mRefCount += 1;
}

DebuggerConnectionRef::DebuggerConnectionRef(const DebuggerConnectionRef& other) : DebuggerConnectionRef(other.mConnection) {}

DebuggerConnectionRef& DebuggerConnectionRef::operator=(const DebuggerConnectionRef& other) {
  if (other.mConnection) other.mConnection->mRefCount += 1;
  Release();
  mConnection = other.mConnection;
  return *this;
}

// Gives up this reference and queues the connection when it was the last. The pointer is cleared
// first, so a second Release of the same reference does nothing.
void DebuggerConnectionRef::Release() {
  DebuggerConnection* connection = mConnection;
  mConnection = nullptr;
  if (!connection) return;
  connection->mRefCount -= 1;
  if (connection->mRefCount < 0) {
    ReportFailedAssertion(kRefSource, 76, "mRep->mRefCount >= 0");
    return;
  }
  if (connection->mRefCount > 0) return;
  // The queue holds a count of its own. A temporary reference taken while the connection waits,
  // such as the one in Notify, goes from 1 to 2 and back to 1, and so does not queue it twice.
  connection->mRefCount = 1;
  connection->mNextToDelete = gDeleteQueue;
  gDeleteQueue = connection;
  // Released from inside its socket's event: it hears nothing more and is
  // deleted at the next release or collection outside the event.
  if (gSocketEventDepth > 0) connection->Close();
  DrainDeleteQueue();
}

// Deletes what was released during a socket event, for a caller outside such an event; called
// inside one, it does nothing.
void CollectReleasedDebuggerConnections() { DrainDeleteQueue(); }

// Fills in the default path whenever the stored one is empty, so setting an empty path brings the
// default back. The reference is to the shared record and shows later changes.
const DebuggerEndpoint& GetDebuggerEndpoint() {
  if (gEndpoint.localPath.IsEmpty()) gEndpoint.localPath = string("/tmp/VQLocalDebug");
  return gEndpoint;
}

// Takes effect at the next Listen or Connect, which read the endpoint anew; a connection already
// open is not moved.
void SetDebuggerEndpoint(const string& localPath, int32_t port) {
  gEndpoint.localPath = localPath;
  gEndpoint.port = port;
}

// A null delegate is ignored, but duplicates are kept: one added twice is called twice, and a
// single RemoveDelegate takes out both entries.
void DebuggerConnection::AddDelegate(DebuggerConnectionDelegate* delegate) {
  if (delegate) mDelegates.Append(delegate);
}

void DebuggerConnection::RemoveDelegate(DebuggerConnectionDelegate* delegate) {
  for (uint32_t i = mDelegates.size(); i-- > 0;)
    if (mDelegates[i] == delegate) mDelegates.RemoveAt(i);
}

// Calls the delegates from the last added to the first, over a copy, so they may add or remove
// delegates meanwhile. With A, B and C listed, C is called first; if it removes A, only B follows.
// One added during the walk waits for the next notification.
template <typename Call>
void DebuggerConnection::Notify(Call call) {
  // A delegate may drop the last outside reference to this connection; without this one the object
  // could be deleted in the middle of the walk.
  DebuggerConnectionRef hold(this);
  const uint32_t count = mDelegates.size();
  if (count == 0) return;
  SimpleVector<DebuggerConnectionDelegate*> copy;
  for (uint32_t i = 0; i < count; i++) copy.Append(mDelegates[i]);
  for (uint32_t i = count; i-- > 0;) {
    DebuggerConnectionDelegate* delegate = copy[i];
    // One removed by an earlier call of this walk is not called.
    bool listed = false;
    for (uint32_t j = 0; j < mDelegates.size() && !listed; j++) listed = mDelegates[j] == delegate;
    if (listed) call(delegate);
  }
}

void DebuggerConnection::DispatchMessage(const string& kind, const string& payload) {
  Notify([&](DebuggerConnectionDelegate* d) { d->HandleMessage(kind, payload); });
}

// The session is marked open before the delegates hear of it, so an error raised from within their
// calls is already reported as a disconnection.
void DebuggerConnection::NotifyConnected() {
  mSessionOpen = true;
  Notify([](DebuggerConnectionDelegate* d) { d->Connected(); });
}

void DebuggerConnection::NotifyDisconnected() {
  Notify([](DebuggerConnectionDelegate* d) { d->Disconnected(); });
}

// Moves the received bytes into mLines and dispatches complete lines one at a time, until no full
// line is left, the connection closes or too much output is waiting to be sent.
void DebuggerConnection::ReceiveLines(TCPSocketPosix* socket) {
  // Declared before the reference so that it is destroyed after it: if that reference turns out to
  // be the last, its release still counts as inside the event, and the connection is closed and
  // queued, not deleted under its socket.
  SocketEventScope inEvent;
  DebuggerConnectionRef hold(this);
  string kind, payload;
  // Each line is taken before it is dispatched; a command that closes the
  // connection ends the walk.
  while (IsConnected()) {
    // Checked before each line, since a command's replies add to the send queue. At kSendQueueHold
    // unsent bytes both reading and dispatching stop, which keeps a peer that sends requests but
    // reads no replies from growing the queue further.
    mDispatchHeld = socket->BytesLeftToSend() >= kSendQueueHold;
    socket->PauseReading(mDispatchHeld);
    if (mDispatchHeld) return;
    if (socket->BytesAvailable() > 0) {
      const string received = socket->ReadAll();
      mLines.Append(received.CString(), size_t(received.Length()));
    }
    switch (mLines.TakeLine(kind, payload)) {
      case DebuggerLineBuffer::kWaiting:
        return;
      case DebuggerLineBuffer::kTooLong:
        // An overlong line is treated as a lost connection: the buffer is dropped and the session
        // ends.
        ReportError(kLostConnection);
        return;
      case DebuggerLineBuffer::kLine:
        DispatchMessage(kind, payload);
        break;
    }
  }
}

// Resumes a held dispatch once the send queue has shrunk below the limit. Lines already in mLines
// would otherwise wait for new data to arrive, as nothing else takes them up.
void DebuggerConnection::SendProgressed(TCPSocketPosix* socket, int32_t bytesLeft) {
  if (mDispatchHeld && bytesLeft < kSendQueueHold) ReceiveLines(socket);
}

void DebuggerConnection::ReportError(int32_t code) {
  SocketEventScope inEvent;
  DebuggerConnectionRef hold(this);
  // Worked out before ForgetSession clears mSessionOpen. A failed attempt, such as a name that
  // does not resolve (103), never opened a session and closes without a Disconnected call; code
  // 102 brings one in either case.
  const bool gone = code == kLostConnection || mSessionOpen;
  ForgetSession();
  if (gone) NotifyDisconnected();
  CloseAfterError();
}

// Drops a half-received line too, which would otherwise be joined to the first line of the next
// session.
void DebuggerConnection::ForgetSession() {
  mLines.Clear();
  mSessionOpen = false;
  mDispatchHeld = false;
}

// The local connection.

IPCSocketConnection::IPCSocketConnection() : mSocket(new IPCSocket(this)) {}

// The delegate is cleared first so that the socket, while it is being deleted, does not call back
// into a half-destroyed connection.
IPCSocketConnection::~IPCSocketConnection() {
  if (mSocket) mSocket->mDelegate = nullptr;
  delete mSocket;
}

// Sends the text alone, ended by a carriage return; Send is for a kind with a payload.
void IPCSocketConnection::SendLine(const string& text) {
  if (!mSocket) return ReportFailedAssertion(kConnectionSource, 120, "mSocket");
  mSocket->Write(text.GetUTF8String() + '\r');
}

void IPCSocketConnection::Send(const string& kind, const string& payload) {
  if (!mSocket) return ReportFailedAssertion(kConnectionSource, 126, "mSocket");
  mSocket->Write(FormatDebuggerLine(kind, payload));
}

void IPCSocketConnection::Listen() {
  if (!mSocket) return ReportFailedAssertion(kConnectionSource, 132, "mSocket");
  ForgetSession();
  mSocket->SetPath(GetDebuggerEndpoint().localPath);
  mSocket->Listen();
}

void IPCSocketConnection::Connect() {
  if (!mSocket) return ReportFailedAssertion(kConnectionSource, 138, "mSocket");
  ForgetSession();
  mSocket->SetPath(GetDebuggerEndpoint().localPath);
  mSocket->Connect();
}

void IPCSocketConnection::Close() {
  if (!mSocket) return ReportFailedAssertion(kConnectionSource, 144, "mSocket");
  ForgetSession();
  mSocket->Close();
}

void IPCSocketConnection::CloseAfterError() { Close(); }

bool IPCSocketConnection::IsConnected() { return mSocket && mSocket->IsConnected(); }

void IPCSocketConnection::Connected(IPCSocket* socket) {
  if (socket != mSocket) return;
  SocketEventScope inEvent;
  // The local path lies in a folder every user can write: only a listener of
  // this program's own user is the development side.
  TCPSocketPosix* wire = mSocket->mSocket;
  // Made only when this side did the connecting. If the peer's user cannot be read or differs from
  // ours, the connection closes before NotifyConnected, so the delegates never hear of it.
  if (wire && !wire->mIsListening) {
    struct ucred peer = {};
    socklen_t length = sizeof peer;
    if (gSocketFunctions.getsockopt(wire->Handle(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
        peer.uid != getuid()) {
      Close();
      return;
    }
  }
  NotifyConnected();
}

void IPCSocketConnection::DataAvailable(IPCSocket* socket) {
  if (socket == mSocket && mSocket->mSocket) ReceiveLines(mSocket->mSocket);
}

void IPCSocketConnection::Error(IPCSocket* socket, int32_t code) {
  if (socket == mSocket) ReportError(code);
}

void IPCSocketConnection::SendProgress(IPCSocket* socket, int32_t, int32_t bytesLeft) {
  if (socket == mSocket && mSocket->mSocket) SendProgressed(mSocket->mSocket, bytesLeft);
}

// The TCP connection.

TCPSocketConnection::TCPSocketConnection(const string& host) : mWire(NewTCPSocketPosix(nullptr, this)), mHost(host) {
  if (!mWire) ReportFailedAssertion(kConnectionSource, 176, "mWire");
}

TCPSocketConnection::~TCPSocketConnection() {
  if (mWire) mWire->mDelegate = nullptr;
  delete mWire;
}

void TCPSocketConnection::SendLine(const string& text) {
  if (!mWire) return ReportFailedAssertion(kConnectionSource, 185, "mWire");
  mWire->Write(text.GetUTF8String() + '\r');
}

void TCPSocketConnection::Send(const string& kind, const string& payload) {
  if (!mWire) return ReportFailedAssertion(kConnectionSource, 190, "mWire");
  mWire->Write(FormatDebuggerLine(kind, payload));
}

void TCPSocketConnection::Listen() {
  if (!mWire) return ReportFailedAssertion(kConnectionSource, 195, "mWire");
  // The development side the tests play is reached from this machine only.
  mWire->mLoopbackOnly = 1;
  ForgetSession();
  mWire->Listen(GetDebuggerEndpoint().port);
}

void TCPSocketConnection::Connect() {
  if (!mWire) return ReportFailedAssertion(kConnectionSource, 202, "mWire");
  ForgetSession();
  mWire->Connect(mHost, GetDebuggerEndpoint().port);
}

// The session state is dropped in any case, but the socket is touched only when connected;
// CloseAfterError is what ends an attempt still under way.
void TCPSocketConnection::Close() {
  if (!mWire) return ReportFailedAssertion(kConnectionSource, 207, "mWire");
  ForgetSession();
  if (!mWire->mConnected) return;
  mWire->Close(false);
  mWire->Reset(false);
}

bool TCPSocketConnection::IsConnected() { return mWire && mWire->mConnected; }

void TCPSocketConnection::Connected(TCPSocket* socket) {
  SocketEventScope inEvent;
  if (socket == mWire) NotifyConnected();
}

void TCPSocketConnection::DataAvailable(TCPSocket* socket) {
  if (socket == mWire) ReceiveLines(mWire);
}

void TCPSocketConnection::Error(TCPSocket* socket, int32_t code) {
  if (socket == mWire) ReportError(code);
}

void TCPSocketConnection::SendProgress(TCPSocket* socket, int32_t, int32_t bytesLeft) {
  if (socket == mWire) SendProgressed(mWire, bytesLeft);
}

// Any error ends the attempt or the session, connected or not.
void TCPSocketConnection::CloseAfterError() {
  if (!mWire) return ReportFailedAssertion(kConnectionSource, 240, "mWire");
  // Without the mConnected test of Close, so an attempt that failed before connecting is reset as
  // well.
  mWire->Close(false);
  mWire->Reset(false);
}

DebuggerConnectionRef NewDebuggerConnection(const string& host) {
  DrainDeleteQueue();
  if (host.CompareWithCase("127.0.0.1") == 0) return DebuggerConnectionRef(new IPCSocketConnection());
  return DebuggerConnectionRef(new TCPSocketConnection(host));
}

// The development side's requests.

void SendDebuggerRequest(DebuggerConnection& connection, const char* kind) { connection.SendLine(string(kind)); }

void SendDebuggerRequest(DebuggerConnection& connection, const char* kind, uint32_t number) {
  connection.Send(string(kind), HexFromBytes(&number, 4));
}

// Address and value become fields 1 and 2, the order StoreNumber reads. valueBytes should fit the
// command: 1 for SB, 2 for SH, 4 for SW, 8 for SL.
void SendDebuggerStoreRequest(DebuggerConnection& connection, const char* kind, uint32_t address, uint64_t value,
                              int32_t valueBytes) {
  connection.Send(string(kind), HexFromBytes(&address, 4) + ' ' + HexFromBytes(&value, valueBytes));
}

void SendDebuggerStringStore(DebuggerConnection& connection, uint32_t address, const string& text) {
  connection.Send(string("SS"), HexFromBytes(&address, 4) + ' ' + EncodeDebugString(text));
}

// The key goes out as it is, between the two hex numbers, without the encoding that
// SendDebuggerStringStore gives its text.
void SendDebuggerPropertyRequest(DebuggerConnection& connection, const char* kind, uint32_t object,
                                 const string& key, uint32_t parameter) {
  connection.Send(string(kind), HexFromBytes(&object, 4) + ' ' + key + ' ' + HexFromBytes(&parameter, 4));
}
