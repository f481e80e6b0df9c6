/*
 * Applies socket options that Qt lacks, through the descriptor Qt exposes, using Linux setsockopt
 * and poll.
 */
#include "SocketOptions.h"

#include <poll.h>
#include <sys/socket.h>

namespace vorlane {

void EnlargeReceiveBuffer(QAbstractSocket &socket, int bytes)
{
    const auto fd = static_cast<int>(socket.socketDescriptor());
    // A socket without a descriptor is left as it is.
    if (fd < 0)
        return;
    // SO_RCVBUFFORCE goes past net.core.rmem_max where the process holds the capability.
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

void PermitBroadcast(QAbstractSocket &socket)
{
    int on = 1;
    ::setsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_BROADCAST, &on,
                 sizeof on);
}

void ResetOnClose(QAbstractSocket &socket)
{
    // Linger on with a zero timeout: close discards unsent data and sends a reset.
    const linger hard{1, 0};
    ::setsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard,
                 sizeof hard);
}

bool PeerHasClosed(const QAbstractSocket &socket)
{
    pollfd entry{};
    entry.fd = static_cast<int>(socket.socketDescriptor());
    // A socket with no descriptor counts as closed.
    if (entry.fd < 0)
        return true;
    entry.events = POLLRDHUP;
    // With a zero timeout the check never waits; a failing poll reports the peer as still there.
    if (::poll(&entry, 1, 0) < 0)
        return false;
    // POLLHUP and POLLERR are reported even though only POLLRDHUP was asked for.
    return (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

} // namespace vorlane
