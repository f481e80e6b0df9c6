#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QUdpSocket>
#include <map>
#include <memory>

namespace vorlane {

// Sends datagrams for the tool's bound UDP socket, each through the adapter asked for: one
// implementation per system, chosen when building (AdapterSenderPosix.cpp,
// AdapterSenderWindows.cpp).
// - Linux: the bound socket itself, the datagram naming its adapter (IP_PKTINFO).
// - Windows: a socket of the adapter's own, bound to its IPv4 address on a port the system
//   picks, with broadcasts permitted: Windows sends a limited broadcast out of the adapter
//   that owns its source address. The boards answer to port 5001 of the sender, whatever
//   the source port, so the replies still reach the bound socket.
class AdapterSender
{
public:
    explicit AdapterSender(QUdpSocket &bound);
    ~AdapterSender();
    AdapterSender(const AdapterSender &) = delete;
    AdapterSender &operator=(const AdapterSender &) = delete;

    // Sends message to address and port through the adapter with this interface index, or
    // from the bound socket where the system routes it when the index is 0. Returns the
    // bytes sent, or -1 (also when the adapter has no IPv4 address).
    qint64 send(const QByteArray &message, const QHostAddress &address, quint16 port,
                int interfaceIndex);

private:
    QUdpSocket &m_bound;
    // Windows: the adapters' own sockets by interface index, opened at their first send.
    std::map<int, std::unique_ptr<QUdpSocket>> m_adapterSockets;
};

} // namespace vorlane
