#include "AdapterSender.h"

#include <QNetworkDatagram>

namespace vorlane {

AdapterSender::AdapterSender(QUdpSocket &bound)
    : m_bound(bound)
{}

AdapterSender::~AdapterSender() = default;

qint64 AdapterSender::send(const QByteArray &message, const QHostAddress &address, quint16 port,
                           int interfaceIndex)
{
    QNetworkDatagram datagram(message, address, port);
    // A datagram to 255.255.255.255 leaves through the adapter of the default route unless
    // it names another one.
    if (interfaceIndex > 0)
        datagram.setInterfaceIndex(static_cast<uint>(interfaceIndex));
    return m_bound.writeDatagram(datagram);
}

} // namespace vorlane
