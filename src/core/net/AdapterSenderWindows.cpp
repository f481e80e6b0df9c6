#include "AdapterSender.h"
#include "SocketOptions.h"
#include "SystemInterfaces.h"

namespace vorlane {
namespace {

// The adapter's first IPv4 address as the system lists it now; null when it has none.
QHostAddress firstIpv4(int interfaceIndex)
{
    const QList<SystemInterface> interfaces = ListSystemInterfaces();
    for (const SystemInterface &interface : interfaces) {
        if (interface.index == interfaceIndex && !interface.ipv4.isEmpty())
            return interface.ipv4.constFirst().first;
    }
    return {};
}

} // namespace

AdapterSender::AdapterSender(QUdpSocket &bound)
    : m_bound(bound)
{}

AdapterSender::~AdapterSender() = default;

qint64 AdapterSender::send(const QByteArray &message, const QHostAddress &address, quint16 port,
                           int interfaceIndex)
{
    if (interfaceIndex <= 0)
        return m_bound.writeDatagram(message, address, port);
    // As on Linux: no broadcast while the socket that hears the replies is not bound.
    if (m_bound.state() != QAbstractSocket::BoundState)
        return -1;
    const QHostAddress source = firstIpv4(interfaceIndex);
    if (source.isNull())
        return -1;
    std::unique_ptr<QUdpSocket> &socket = m_adapterSockets[interfaceIndex];
    // An adapter's address may have changed since its last send (a new lease): bind anew.
    if (!socket || socket->localAddress() != source) {
        socket = std::make_unique<QUdpSocket>();
        if (!socket->bind(source, 0)) {
            socket.reset();
            return -1;
        }
        PermitBroadcast(*socket);
    }
    return socket->writeDatagram(message, address, port);
}

} // namespace vorlane
