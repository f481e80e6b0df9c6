#pragma once

#include <QAbstractSocket>

// Socket settings that Qt does not offer, each reached the system's own way: one
// implementation per system, chosen when building (SocketOptionsPosix.cpp,
// SocketOptionsWindows.cpp).
namespace vorlane {

// Asks for a receive buffer of bytes on a socket that is open: past the system's usual cap
// where the system and this process allow it (Linux caps SO_RCVBUF at net.core.rmem_max).
void EnlargeReceiveBuffer(QAbstractSocket &socket, int bytes);
// Permits datagrams to broadcast addresses on an open UDP socket.
void PermitBroadcast(QAbstractSocket &socket);
// Makes the next close of a connected socket a reset instead of an orderly shutdown.
void ResetOnClose(QAbstractSocket &socket);
// Whether the peer has closed its side or reset the connection already, although the socket
// has not had the chance to report it (no event has run). True when the socket is not open.
bool PeerHasClosed(const QAbstractSocket &socket);

} // namespace vorlane
