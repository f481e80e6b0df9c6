#include "SocketOptions.h"

#include <winsock2.h>

namespace vorlane {
namespace {

SOCKET handleOf(const QAbstractSocket &socket)
{
    const qintptr descriptor = socket.socketDescriptor();
    return descriptor < 0 ? INVALID_SOCKET : static_cast<SOCKET>(descriptor);
}

template <typename Value>
void setOption(const QAbstractSocket &socket, int name, const Value &value)
{
    const SOCKET handle = handleOf(socket);
    if (handle != INVALID_SOCKET)
        ::setsockopt(handle, SOL_SOCKET, name, reinterpret_cast<const char *>(&value),
                     static_cast<int>(sizeof value));
}

} // namespace

void EnlargeReceiveBuffer(QAbstractSocket &socket, int bytes)
{
    // Windows has no system-wide cap below this size: the plain option is enough.
    setOption(socket, SO_RCVBUF, bytes);
}

void PermitBroadcast(QAbstractSocket &socket)
{
    const BOOL on = TRUE;
    setOption(socket, SO_BROADCAST, on);
}

void ResetOnClose(QAbstractSocket &socket)
{
    const linger hard{1, 0};
    setOption(socket, SO_LINGER, hard);
}

bool PeerHasClosed(const QAbstractSocket &socket)
{
    const SOCKET handle = handleOf(socket);
    if (handle == INVALID_SOCKET)
        return true;
    // Windows has no "read side hung up" event: a readable socket whose peek finds nothing
    // (an orderly close) or fails (a reset) has been closed by its peer. Bytes still waiting
    // to be read hide a close behind them.
    WSAPOLLFD entry{};
    entry.fd = handle;
    entry.events = POLLRDNORM;
    if (::WSAPoll(&entry, 1, 0) <= 0)
        return false;
    if ((entry.revents & (POLLHUP | POLLERR)) != 0)
        return true;
    if ((entry.revents & POLLRDNORM) == 0)
        return false;
    char byte = 0;
    const int peeked = ::recv(handle, &byte, 1, MSG_PEEK);
    return peeked == 0 || (peeked < 0 && ::WSAGetLastError() != WSAEWOULDBLOCK);
}

} // namespace vorlane
