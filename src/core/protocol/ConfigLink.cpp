#include "ConfigLink.h"

#include "Messages.h"
#include "net/AdapterSender.h"
#include "net/DottedAddress.h"
#include "net/SocketOptions.h"

#include <QHostAddress>
#include <QNetworkDatagram>

namespace vorlane {
namespace {

// Room for a burst of a thousand small replies: the kernel charges each datagram far more
// than its 163 bytes.
constexpr int UdpReceiveBufferBytes = 4 * 1024 * 1024;

} // namespace

ConfigLink::ConfigLink(SessionState &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_sender(std::make_unique<AdapterSender>(WinsockUDP))
{
    connect(&WinsockUDP, &QUdpSocket::readyRead, this, &ConfigLink::readDatagrams);
    connect(&WinsockDirect, &QTcpSocket::connected, this, &ConfigLink::onDirectConnected);
    connect(&WinsockDirect, &QTcpSocket::readyRead, this, &ConfigLink::onDirectReadyRead);
    connect(&WinsockDirect, &QTcpSocket::disconnected, this, &ConfigLink::onDirectDisconnected);
    connect(&WinsockDirect, &QTcpSocket::errorOccurred, this, &ConfigLink::onDirectError);
}

ConfigLink::~ConfigLink() = default;

bool ConfigLink::bindUdp(quint16 localPort, QAbstractSocket::BindMode mode)
{
    if (!WinsockUDP.bind(QHostAddress::AnyIPv4, localPort, mode))
        return false;
    PermitBroadcast(WinsockUDP);
    EnlargeReceiveBuffer(WinsockUDP, UdpReceiveBufferBytes);
    return true;
}

bool ConfigLink::isUdpBound() const
{
    return WinsockUDP.state() == QAbstractSocket::BoundState;
}

bool ConfigLink::broadcast(const QByteArray &message, int interfaceIndex)
{
    return m_sender->send(message, QHostAddress(QString::fromLatin1(BroadcastAddress)),
                          BoardUdpPort, interfaceIndex) == message.size();
}

bool ConfigLink::startDirect(const QString &host, quint16 port)
{
    closeDirect();
    m_directBuffer.clear();
    // A host name would need a lookup first: only an address can start at once.
    if (!IsDottedAddress(host))
        return false;
    WinsockDirect.connectToHost(host, port);
    return true;
}

void ConfigLink::closeDirect()
{
    if (WinsockDirect.state() == QAbstractSocket::UnconnectedState)
        return;
    WinsockDirect.abort();
    m_directBuffer.clear();
}

bool ConfigLink::isDirectOpen() const
{
    return WinsockDirect.state() != QAbstractSocket::UnconnectedState;
}

void ConfigLink::readDatagrams()
{
    while (WinsockUDP.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = WinsockUDP.receiveDatagram();
        if (!datagram.isValid()) {
            Q_EMIT messageFailed(WinsockUDP.errorString());
            continue;
        }
        const ReplyOrigin origin{false, static_cast<int>(datagram.interfaceIndex()),
                                 datagram.senderAddress()};
        Q_EMIT datagramReceived(datagram.data(), origin);
        deliver(datagram.data(), Transport::Udp, origin);
    }
}

void ConfigLink::onDirectConnected()
{
    QByteArray request;
    switch (m_session.operationState) {
    case OperationState::Searching:
        request = findRequest();
        break;
    case OperationState::Writing:
        request = settRequest(m_session.currentRecord);
        break;
    case OperationState::Uploading:
        request = firsRequest(m_session.currentRecord);
        break;
    default:
        closeDirect();
        return;
    }
    WinsockDirect.write(request);
    // Out before this event returns: the firmware command blocks its thread right after it,
    // and a board may open its firmware port only once it has FIRS.
    WinsockDirect.flush();
    m_session.directRequestSent = true;
    Q_EMIT directRequestWasSent();
}

void ConfigLink::onDirectReadyRead()
{
    // A board's reply may arrive in several segments: collect up to one whole message.
    m_directBuffer.append(WinsockDirect.readAll());
    if (m_directBuffer.size() < MessageSize)
        return;
    const QByteArray message = m_directBuffer;
    const ReplyOrigin origin{true, 0, WinsockDirect.peerAddress()};
    closeDirect();
    deliver(message, Transport::Direct, origin);
}

void ConfigLink::onDirectDisconnected()
{
    // The board closed before a whole message arrived: what there is, is no reply.
    m_directBuffer.clear();
}

void ConfigLink::onDirectError(QAbstractSocket::SocketError error)
{
    if (error == QAbstractSocket::RemoteHostClosedError) {
        m_directBuffer.clear();
        return;
    }
    closeDirect();
}

void ConfigLink::deliver(QByteArrayView message, Transport transport, const ReplyOrigin &origin)
{
    const RecognizedReply reply = recognizeReply(message, transport, m_session.operationState);
    switch (reply.action) {
    case RecognizedReply::Action::BoardAdd:
        Q_EMIT searchReply(reply.record, origin);
        break;
    case RecognizedReply::Action::BoardUpdate:
        Q_EMIT writeConfirmation(reply.record);
        break;
    case RecognizedReply::Action::Discard:
        break;
    }
}

} // namespace vorlane
