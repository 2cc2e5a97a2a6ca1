/*
 * Forwards calls to one owned TCPSocketPosix and hands its events to the delegate, with this
 * object in place of the TCP socket as sender. The path has to be set before Connect or Listen:
 * with an empty one both return without an error or an event. Without a socket the queries answer
 * an empty string, 0 or false.
 */
#include "sockets/ipc/IPCSocket.h"

#include "sockets/tcp/StreamFlush.h"

IPCSocket::IPCSocket(IPCSocketDelegate* delegate, RuntimeObject* owner)
    : mSocket(NewTCPSocketPosix(owner, this)), mDelegate(delegate) {}

IPCSocket::~IPCSocket() {
  // The delegate is not deleted here: it stays with whoever passed it in.
  delete mSocket;
  mSocket = nullptr;
}

void IPCSocket::SetPath(const string& path) {
  mPath = path;
  if (mSocket) mSocket->SetLocalPath(path);
}

void IPCSocket::Connect() {
  // The empty host and port 0 carry no address; the socket uses the path SetPath gave it.
  if (mSocket && !mPath.IsEmpty()) mSocket->Connect(string(), 0);
}

void IPCSocket::Listen() {
  if (mSocket && !mPath.IsEmpty()) mSocket->Listen(0);
}

string IPCSocket::Read(int32_t count) { return mSocket ? mSocket->Read(count) : string(); }
string IPCSocket::ReadAll() { return mSocket ? mSocket->ReadAll() : string(); }
string IPCSocket::Lookahead() { return mSocket ? mSocket->Lookahead() : string(); }

void IPCSocket::Write(const string& data) {
  if (mSocket) mSocket->Write(data);
}

void IPCSocket::ClearSendBuffer() {
  if (mSocket) mSocket->ClearSendBuffer();
}

int32_t IPCSocket::BytesAvailable() { return mSocket ? mSocket->BytesAvailable() : 0; }
int32_t IPCSocket::BytesLeftToSend() { return mSocket ? mSocket->BytesLeftToSend() : 0; }
int32_t IPCSocket::Handle() { return mSocket ? mSocket->Handle() : 0; }

void IPCSocket::Poll() {
  if (mSocket) mSocket->Poll();
}

bool IPCSocket::IsConnected() { return mSocket && mSocket->mConnected; }
int32_t IPCSocket::LastErrorCode() { return mSocket ? mSocket->mLastError : 0; }

void IPCSocket::Close() {
  if (!mSocket) return;
  // The TCPSocketPosix object and mPath outlive a close; only the destructor deletes the socket.
  mSocket->Close(false);
  mSocket->Reset(true);
}

void IPCSocket::Flush() {
  if (mSocket) FlushStream(mSocket);
}

void IPCSocket::Connected(TCPSocket*) {
  if (mDelegate) mDelegate->Connected(this);
}

void IPCSocket::DataAvailable(TCPSocket*) {
  if (mDelegate) mDelegate->DataAvailable(this);
}

void IPCSocket::Error(TCPSocket*, int32_t code) {
  if (mDelegate) mDelegate->Error(this, code);
}

void IPCSocket::SendProgress(TCPSocket*, int32_t bytesSent, int32_t bytesLeft) {
  if (mDelegate) mDelegate->SendProgress(this, bytesSent, bytesLeft);
}
