#pragma once

#include "Messages.h"
#include "ReplyOrigin.h"
#include "ReplyRecognizer.h"
#include "SessionState.h"

#include <QByteArray>
#include <QObject>
#include <QTcpSocket>
#include <QUdpSocket>
#include <memory>

namespace vorlane {

class AdapterSender;

// Where a board request goes: by broadcast, or over the direct link to the address typed in
// the direct-search box, exactly as typed.
struct RequestRoute
{
    bool direct = false;
    QString directAddress;
};

// The two sockets of the configuration protocol: WinsockUDP, bound to local port 5001 for
// broadcasts and their replies, and WinsockDirect, the TCP link to port 1461 of one typed
// address. Recognised replies leave as signals; the session decides what counts.
class ConfigLink : public QObject
{
    Q_OBJECT

public:
    explicit ConfigLink(SessionState &session, QObject *parent = nullptr);
    ~ConfigLink() override;

    // Binds WinsockUDP to local port 5001 with broadcasts permitted and a receive buffer
    // large enough for a burst of replies. False when the port cannot be had. With
    // DontShareAddress the port is had alone: a program already bound to it (the window
    // binds shareably) makes it fail, and a later one cannot share it.
    bool bindUdp(quint16 localPort = ToolUdpPortDefault,
                 QAbstractSocket::BindMode mode = QAbstractSocket::DefaultForPlatform);
    bool isUdpBound() const;
    QString udpErrorString() const { return WinsockUDP.errorString(); }

    // Sends one datagram to 255.255.255.255, port 1460: through the adapter with this
    // interface index, or where the system routes it when the index is 0. False when the
    // send fails at once.
    bool broadcast(const QByteArray &message, int interfaceIndex = 0);

    // Starts connecting WinsockDirect to port 1461 of host, taken exactly as typed. The
    // request that the operation state calls for goes out from the connect event. False,
    // with nothing started, when host is not a dotted address of four parts 0 to 255.
    bool startDirect(const QString &host, quint16 port = DirectPortDefault);
    // Closing a link that is closed already does nothing.
    void closeDirect();
    bool isDirectOpen() const;

    QUdpSocket &udpSocket() { return WinsockUDP; }
    QTcpSocket &directSocket() { return WinsockDirect; }

    static constexpr quint16 ToolUdpPortDefault = 5001;
    static constexpr quint16 DirectPortDefault = 1461;

Q_SIGNALS:
    // An accepted search reply, and where it came from: for BoardAdd.
    void searchReply(const vorlane::BoardConfig &record, const vorlane::ReplyOrigin &origin);
    // A write confirmation: for BoardUpdate.
    void writeConfirmation(const vorlane::BoardConfig &record);
    // Every datagram the UDP socket reads, before and whatever the operation state makes of
    // it: a listener that keeps its own state (many boards at once) hears SETC and IMIN while
    // the state is idle.
    void datagramReceived(const QByteArray &message, const vorlane::ReplyOrigin &origin);
    // A request has gone out on the direct link.
    void directRequestWasSent();
    // Reading or splitting a message failed; the description is for the user.
    void messageFailed(const QString &description);

private:
    void readDatagrams();
    void onDirectConnected();
    void onDirectReadyRead();
    void onDirectDisconnected();
    void onDirectError(QAbstractSocket::SocketError error);
    void deliver(QByteArrayView message, Transport transport, const ReplyOrigin &origin);

    SessionState &m_session;
    QUdpSocket WinsockUDP;
    QTcpSocket WinsockDirect;
    // Sends WinsockUDP's broadcasts through the adapter asked for, each system its own way.
    std::unique_ptr<AdapterSender> m_sender;
    // Bytes of the current direct reply; a reply may arrive in several segments.
    QByteArray m_directBuffer;
};

} // namespace vorlane
