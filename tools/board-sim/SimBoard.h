#pragma once

#include "BoardSetup.h"
#include "SimContext.h"

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QObject>
#include <QTcpServer>
#include <QUdpSocket>
#include <optional>

namespace vorlane::sim {

// One simulated board on one address: its record, its faults, its own UDP socket on port
// 1460 (unicast requests come in on it and every UDP reply leaves from it), and its TCP
// listeners on 1461 (one request per connection) and 1470 (firmware).
class SimBoard : public QObject
{
    Q_OBJECT

public:
    SimBoard(BoardSetup setup, const SimContext &context, QObject *parent = nullptr);

    // Binds the UDP socket and starts the listeners. False, with the reason, on failure.
    bool bindAll(QString *error);

    const QHostAddress &address() const { return m_setup.address; }
    const BoardFaults &faults() const { return m_setup.faults; }
    MacBytes mac() const { return m_setup.record.mac(); }
    const SimContext &context() const { return m_context; }

    // A datagram addressed to this board, directly or by broadcast.
    void receiveDatagram(const QByteArray &data, const QHostAddress &sender, quint16 senderPort,
                         const QHostAddress &destination);

    // Decides the answer to one whole request, adopting a SETT record meant for this board.
    // The reply's bytes, with the board's faults applied; nullopt when it does not answer
    // (the reason is logged).
    std::optional<QByteArray> answer(const QByteArray &request, const QString &transport);

    // A whole firmware stream has come in: the board reboots when its faults say so.
    void firmwareComplete();

    // Writes a log line carrying this board's address.
    void log(QJsonObject line, qint64 tUs = -1) const;

    // The tag of a message as text: its first four bytes, non-printable ones as ".".
    static QString tagText(const QByteArray &message);

Q_SIGNALS:
    // The board now answers on another address.
    void moved(quint32 from, quint32 to);

private:
    // Starts the timers of the at= options.
    void scheduleLater();
    // The reboot itself: silent for rebootMs, then the version after it.
    void reboot();
    // Moves every socket to address, the IP of a record the board took; stays where it is
    // when the address cannot be had.
    void moveTo(const QHostAddress &address);
    bool listenOn(const QHostAddress &address, QString *error);
    void readUdp();
    void sendUdpReply(const QByteArray &reply, const QHostAddress &sender);
    QByteArray replyFor(const char *tag) const;
    // fw-strict: a FIRS opens TCP 1470 (after the board's delay); one connection closes it.
    void firsReceived();
    void listenForFirmware();

    BoardSetup m_setup;
    SimContext m_context;
    QUdpSocket m_udp;
    QTcpServer m_direct;
    QTcpServer m_firmware;
    int m_firmwareUploads = 0;
    bool m_firmwareOpening = false;
    int m_settsForMe = 0;
    bool m_rebooting = false;
    bool m_laterWaiting = false; // the at= timers start at the first request
};

} // namespace vorlane::sim
