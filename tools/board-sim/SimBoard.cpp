/*
 * Simulates one board. It owns a UDP socket and two TCP servers on the board's address, and turns
 * each request into a reply or a logged drop according to its record and faults. Datagrams arrive
 * either through its own socket via readUdp or from BoardSim's shared broadcast socket via
 * receiveDatagram, and TCP requests come through DirectConnection; all of them go through answer.
 * answer may adopt a SETT's record and later move the board to a new address. A FIRS can open the
 * firmware port, a completed upload can start a timed reboot that drops every request, and the
 * later list changes the faults while the board runs.
 */
#include "SimBoard.h"

#include "DirectConnection.h"
#include "FirmwareConnection.h"
#include "SimLog.h"
#include "protocol/Messages.h"

#include <QMap>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>

namespace vorlane::sim {
namespace {

constexpr char PadByte = '\xEE';

QString endpoint(const QHostAddress &address, quint16 port)
{
    return QStringLiteral("%1:%2").arg(address.toString()).arg(port);
}

} // namespace

SimBoard::SimBoard(BoardSetup setup, const SimContext &context, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
    , m_context(context)
{
    connect(&m_udp, &QUdpSocket::readyRead, this, &SimBoard::readUdp);
    // Each session parents itself to this board, so nothing here keeps track of them.
    connect(&m_direct, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_direct.nextPendingConnection())
            new DirectConnection(socket, this);
    });
    // Upload numbers count from 1 over the board's life. In the after-FIRS mode, the server closes
    // once the pending connections are taken, so each opening serves one upload.
    connect(&m_firmware, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_firmware.nextPendingConnection())
            new FirmwareConnection(socket, this, ++m_firmwareUploads);
        if (m_setup.faults.firmwareAfterFirsMs >= 0 && m_firmware.isListening()) {
            m_firmware.close();
            log({{QStringLiteral("event"), QStringLiteral("fw-unlisten")},
                 {QStringLiteral("transport"), QStringLiteral("tcp")},
                 {QStringLiteral("port"), FirmwarePort}});
        }
    });
}

bool SimBoard::bindAll(QString *error)
{
    if (!listenOn(m_setup.address, error))
        return false;
    // With laterFromFirstRequest, the schedule starts in answer, on the first request of any kind.
    if (m_setup.faults.laterFromFirstRequest)
        m_laterWaiting = true;
    else
        scheduleLater();
    return true;
}

void SimBoard::scheduleLater()
{
    // Options due at one time apply together, between two requests.
    QMap<int, QStringList> due;
    // The QMap groups by delay. Entries at 200, 500 and 500 ms give two timers, and the one at 500
    // ms applies both options in one callback.
    for (const auto &[ms, option] : std::as_const(m_setup.faults.later))
        due[ms] << option;
    for (auto it = due.cbegin(); it != due.cend(); ++it) {
        QTimer::singleShot(it.key(), Qt::PreciseTimer, this, [this, options = it.value()] {
            for (const QString &option : options) {
                // Checked when the options were read.
                applyBoardOption(m_setup, option);
                log({{QStringLiteral("event"), QStringLiteral("at")},
                     {QStringLiteral("option"), option}});
            }
        });
    }
}

bool SimBoard::listenOn(const QHostAddress &address, QString *error)
{
    // Fills the error with address, port and reason, and returns false, so each failed bind is a
    // one-line return.
    const auto fail = [&](const QString &what, const QString &why) {
        *error = QStringLiteral("%1: %2: %3").arg(address.toString(), what, why);
        return false;
    };
    // Shared with the broadcast socket on 0.0.0.0:1460 and with other simulator processes.
    if (!m_udp.bind(address, BoardUdpPort,
                    QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
        return fail(QStringLiteral("UDP port 1460"), m_udp.errorString());
    if (!m_direct.listen(address, DirectPort))
        return fail(QStringLiteral("TCP port 1461"), m_direct.errorString());
    // The firmware port opens at bind only when it is neither refused nor deferred to a FIRS; in
    // the deferred case firsReceived opens it.
    const bool firmwareNow =
        !m_setup.faults.refuseFirmware && m_setup.faults.firmwareAfterFirsMs < 0;
    if (firmwareNow && !m_firmware.listen(address, FirmwarePort))
        return fail(QStringLiteral("TCP port 1470"), m_firmware.errorString());
    return true;
}

void SimBoard::moveTo(const QHostAddress &address)
{
    const QHostAddress from = m_setup.address;
    // Moving to the current address does nothing and logs nothing.
    if (address == from)
        return;
    QJsonObject line{{QStringLiteral("event"), QStringLiteral("move")},
                     {QStringLiteral("from"), from.toString()},
                     {QStringLiteral("to"), address.toString()}};
    // Outside the lab a board may stand only on loopback addresses.
    if (m_context.loopbackOnly && !address.isLoopback()) {
        line.insert(QStringLiteral("error"), QStringLiteral("outside 127.0.0.0/8"));
        log(line);
        return;
    }
    // A port open for one stream after a FIRS (fw-strict) moves open.
    const bool firmwareOpen = m_firmware.isListening();
    m_udp.close();
    m_direct.close();
    m_firmware.close();
    QString error;
    // On failure the board rebinds at its old address; m_setup.address is unchanged, so BoardSim's
    // address map needs no update.
    if (!listenOn(address, &error)) {
        line.insert(QStringLiteral("error"), error);
        m_udp.close();
        m_direct.close();
        m_firmware.close();
        listenOn(from, &error);
    } else {
        m_setup.address = address;
        // BoardSim re-keys its address map from this signal, so datagrams for the new address
        // reach this board.
        Q_EMIT moved(from.toIPv4Address(), address.toIPv4Address());
    }
    // A firmware port opened after a FIRS is reopened at whichever address the board now holds,
    // the new one or the old one.
    if (firmwareOpen && !m_firmware.isListening())
        m_firmware.listen(m_setup.address, FirmwarePort);
    log(line);
}

void SimBoard::firmwareComplete()
{
    const BoardFaults &f = m_setup.faults;
    // A negative rebootMs means no reboot; a rebootAfterMs of zero or less reboots at once.
    if (f.rebootMs < 0)
        return;
    if (f.rebootAfterMs > 0)
        QTimer::singleShot(f.rebootAfterMs, Qt::PreciseTimer, this, &SimBoard::reboot);
    else
        reboot();
}

void SimBoard::reboot()
{
    const BoardFaults &f = m_setup.faults;
    // While this is set, answer drops every request, but the servers stay listening, so TCP
    // connections are still accepted.
    m_rebooting = true;
    log({{QStringLiteral("event"), QStringLiteral("reboot")}});
    QTimer::singleShot(f.rebootMs, Qt::PreciseTimer, this, [this] {
        m_rebooting = false;
        // The version is stored high byte first: 0x0302 writes 03 at Version and 02 at Version +
        // 1.
        if (const auto version = m_setup.faults.rebootVersion) {
            m_setup.record.setByte(BoardConfig::Field::Version,
                                   static_cast<std::uint8_t>(*version >> 8));
            m_setup.record.setByte(BoardConfig::Field::Version + 1,
                                   static_cast<std::uint8_t>(*version & 0xFF));
        }
        log({{QStringLiteral("event"), QStringLiteral("rebooted")},
             {QStringLiteral("version"), m_setup.record.versionText()}});
    });
}

void SimBoard::log(QJsonObject line, qint64 tUs) const
{
    line.insert(QStringLiteral("board"), m_setup.address.toString());
    // Callers can pass their own timestamp, as sendUdpReply does to stamp the moment of sending.
    m_context.log->write(line, tUs);
}

QString SimBoard::tagText(const QByteArray &message)
{
    QString tag;
    // Printable ASCII passes through and anything else becomes a dot; a message shorter than a tag
    // gives a shorter text.
    for (const char c : message.first(std::min<qsizetype>(message.size(), TagSize)))
        tag += (c >= 0x20 && c < 0x7F) ? QLatin1Char(c) : QLatin1Char('.');
    return tag;
}

void SimBoard::readUdp()
{
    while (m_udp.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_udp.receiveDatagram();
        // Windows hands a broadcast to a socket bound to one address too; the simulator's
        // broadcast socket serves broadcasts, so here it would be answered twice.
        const QHostAddress to = datagram.destinationAddress();
        // A datagram whose destination the system did not report is still taken.
        if (!to.isNull() && to != m_setup.address)
            continue;
        if (datagram.isValid())
            receiveDatagram(datagram.data(), datagram.senderAddress(),
                            static_cast<quint16>(datagram.senderPort()),
                            datagram.destinationAddress());
    }
}

void SimBoard::receiveDatagram(const QByteArray &data, const QHostAddress &sender,
                               quint16 senderPort, const QHostAddress &destination)
{
    log({{QStringLiteral("event"), QStringLiteral("recv")},
         {QStringLiteral("transport"), QStringLiteral("udp")},
         {QStringLiteral("from"), endpoint(sender, senderPort)},
         {QStringLiteral("to"), destination.isNull() ? QString() : destination.toString()},
         {QStringLiteral("tag"), tagText(data)},
         {QStringLiteral("len"), data.size()},
         {QStringLiteral("hex"), QString::fromLatin1(data.toHex())}});
    // The receive is logged before the sender check, so refused traffic still appears in the log.
    if (m_context.loopbackOnly && !sender.isLoopback()) {
        log({{QStringLiteral("event"), QStringLiteral("drop")},
             {QStringLiteral("transport"), QStringLiteral("udp")},
             {QStringLiteral("reason"), QStringLiteral("sender outside 127.0.0.0/8")}});
        return;
    }
    const std::optional<QByteArray> reply = answer(data, QStringLiteral("udp"));
    if (!reply)
        return;
    // bounded(100) yields 0 to 99, so with dropPercent 30 the values 0 to 29 lose the reply. The
    // drop comes before the delay and doubling, so both copies are lost together.
    if (m_setup.faults.dropPercent > 0 &&
        QRandomGenerator::global()->bounded(100) < m_setup.faults.dropPercent) {
        log({{QStringLiteral("event"), QStringLiteral("drop")},
             {QStringLiteral("transport"), QStringLiteral("udp")},
             {QStringLiteral("reason"), QStringLiteral("reply lost (drop)")}});
        return;
    }
    if (m_setup.faults.delayMs > 0) {
        QTimer::singleShot(m_setup.faults.delayMs, this,
                           [this, r = *reply, sender] { sendUdpReply(r, sender); });
    } else {
        sendUdpReply(*reply, sender);
    }
}

void SimBoard::sendUdpReply(const QByteArray &reply, const QHostAddress &sender)
{
    // The board's own setting overrides the command line's, and loopback-only mode never
    // broadcasts.
    const bool broadcast =
        m_setup.faults.replyBroadcast.value_or(m_context.replyBroadcast) && !m_context.loopbackOnly;
    const QHostAddress target = broadcast ? QHostAddress(QHostAddress::Broadcast) : sender;
    // With twice, two datagrams go out, each logged with its own timestamp.
    for (int copy = 0; copy < (m_setup.faults.twice ? 2 : 1); ++copy) {
        // Stamped just before the send: the process may lose the processor right after it.
        const qint64 t = SimLog::nowUs();
        const qint64 sent = m_udp.writeDatagram(reply, target, ToolUdpPort);
        QJsonObject line{{QStringLiteral("event"), QStringLiteral("send")},
                         {QStringLiteral("transport"), QStringLiteral("udp")},
                         {QStringLiteral("to"), endpoint(target, ToolUdpPort)},
                         {QStringLiteral("tag"), tagText(reply)},
                         {QStringLiteral("len"), reply.size()},
                         {QStringLiteral("hex"), QString::fromLatin1(reply.toHex())}};
        // A short or failed write is logged with the socket's error and not retried.
        if (sent != reply.size())
            line.insert(QStringLiteral("error"), m_udp.errorString());
        log(line, t);
    }
}

QByteArray SimBoard::replyFor(const char *tag) const
{
    // A copy, so the forced byte shows only in replies and never changes the record the board
    // holds.
    BoardConfig record = m_setup.record;
    if (m_setup.faults.byte103)
        record.setByte(BoardConfig::UdpGateByte, *m_setup.faults.byte103);
    QByteArray reply = taggedRecord(tag, record);
    if (m_setup.faults.replyTag)
        reply.replace(0, TagSize, *m_setup.faults.replyTag);
    // The length is fixed after the tag replacement, whatever the replacement tag's size. With
    // replyLength 100 a longer reply is cut to 100 bytes; with 200, a 163-byte reply gets 37 pad
    // bytes.
    const qsizetype length = m_setup.faults.replyLength;
    if (length < reply.size())
        reply.truncate(length);
    else
        reply.append(QByteArray(length - reply.size(), PadByte));
    return reply;
}

std::optional<QByteArray> SimBoard::answer(const QByteArray &request, const QString &transport)
{
    const auto drop = [&](const QString &reason) -> std::optional<QByteArray> {
        log({{QStringLiteral("event"), QStringLiteral("drop")},
             {QStringLiteral("transport"), transport},
             {QStringLiteral("tag"), tagText(request)},
             {QStringLiteral("reason"), reason}});
        return std::nullopt;
    };
    if (m_laterWaiting) {
        m_laterWaiting = false;
        scheduleLater();
    }
    const QByteArrayView tag =
        QByteArrayView(request).first(std::min<qsizetype>(request.size(), TagSize));
    // The reboot check comes before dispatch, so during a reboot a FIRS opens nothing and SETTs do
    // not advance the skip and stale counts.
    if (m_rebooting)
        return drop(QStringLiteral("rebooting"));
    const char *replyTag = nullptr;
    if (tag == QByteArrayView(Tag::FIND, TagSize)) {
        replyTag = Tag::IMIN;
    } else if (tag == QByteArrayView(Tag::SETT, TagSize)) {
        const auto record = BoardConfig::fromBytes(
            QByteArrayView(request).sliced(std::min<qsizetype>(request.size(), TagSize)));
        if (!record)
            return drop(QStringLiteral("SETT shorter than 163 bytes"));
        const bool mine = record->mac() == m_setup.record.mac();
        // Only SETTs for this board's MAC are counted. With settSkip 2 and settStale 1, the first
        // two are lost, the third gets a SETC with the old record, and the fourth is adopted.
        const int nth = mine ? ++m_settsForMe : 0;
        if (mine && nth <= m_setup.faults.settSkip)
            return drop(QStringLiteral("SETT lost (setc-skip)"));
        if (mine && nth <= m_setup.faults.settSkip + m_setup.faults.settStale) {
            log({{QStringLiteral("event"), QStringLiteral("stale")},
                 {QStringLiteral("transport"), transport}});
        } else if (mine) {
            // The board takes the record, except what only the board sets: its firmware
            // version and its connection status.
            BoardConfig adopted = *record;
            for (const int offset : {BoardConfig::Field::Version, BoardConfig::Field::Version + 1,
                                     BoardConfig::Field::Connect})
                adopted.setByte(offset, m_setup.record.byte(offset));
            const auto previousIp = m_setup.record.address(BoardConfig::Field::IP);
            m_setup.record = adopted;
            log({{QStringLiteral("event"), QStringLiteral("adopt")},
                 {QStringLiteral("transport"), transport},
                 {QStringLiteral("hex"), QString::fromLatin1(adopted.toBytes().toHex())}});
            // A record with another IP: the board answers there from now on. After this
            // request's reply, which still leaves from where the request came in.
            const QHostAddress next(adopted.addressText(BoardConfig::Field::IP));
            // The move waits one millisecond past the reply delay, so the reply timer, due
            // earlier, sends this reply from the old address.
            if (adopted.address(BoardConfig::Field::IP) != previousIp)
                QTimer::singleShot(std::max(m_setup.faults.delayMs, 0) + 1, this,
                                   [this, next] { moveTo(next); });
        } else if (!m_setup.faults.foreignSetc) {
            return drop(QStringLiteral("SETT for another MAC"));
        }
        replyTag = Tag::SETC;
    } else if (tag == QByteArrayView(Tag::FIRS, TagSize)) {
        // A FIRS never gets a reply; its only effect is that it may open the firmware port.
        firsReceived();
        return drop(QStringLiteral("FIRS is not answered"));
    } else {
        return drop(QStringLiteral("unknown request"));
    }
    // The silent check comes after dispatch, so a silent board still adopts SETTs and reacts to a
    // FIRS; it just never answers.
    if (m_setup.faults.silent)
        return drop(QStringLiteral("silent"));
    return replyFor(replyTag);
}

void SimBoard::firsReceived()
{
    const int delay = m_setup.faults.firmwareAfterFirsMs;
    // Nothing happens when firmware is not deferred, is refused, is already listening or is
    // already due, so repeated FIRSs during the delay start no extra timers.
    if (delay < 0 || m_setup.faults.refuseFirmware || m_firmware.isListening() || m_firmwareOpening)
        return;
    if (delay == 0) {
        listenForFirmware();
        return;
    }
    m_firmwareOpening = true;
    QTimer::singleShot(delay, Qt::PreciseTimer, this, [this] {
        m_firmwareOpening = false;
        listenForFirmware();
    });
}

void SimBoard::listenForFirmware()
{
    QJsonObject line{{QStringLiteral("event"), QStringLiteral("fw-listen")},
                     {QStringLiteral("transport"), QStringLiteral("tcp")},
                     {QStringLiteral("port"), FirmwarePort}};
    // A failed listen is only logged; the next FIRS tries again, since the port is not listening.
    if (!m_firmware.listen(m_setup.address, FirmwarePort))
        line.insert(QStringLiteral("error"), m_firmware.errorString());
    log(line);
}

} // namespace vorlane::sim
