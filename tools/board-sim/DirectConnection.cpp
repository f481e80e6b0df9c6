/*
 * Serves one TCP request on a board's direct port. Bytes gather until a whole request is in. The
 * board's answer produces the reply, and the board's faults decide whether that reply is delayed,
 * doubled, split into two timed segments, or left open afterwards. readRequest feeds reply, which
 * either finishes at once or hands the tail to writeRest through a timer; both paths end in
 * finish. onDisconnected logs any leftover bytes and deletes the session, and every timer here
 * uses this object as its context, so pending callbacks die with it.
 */
#include "DirectConnection.h"

#include "SimBoard.h"
#include "protocol/Messages.h"

#include <QJsonObject>
#include <QTimer>

namespace vorlane::sim {

// The peer text is built once, here, so log lines written after the socket has closed still name
// the peer.
DirectConnection::DirectConnection(QTcpSocket *socket, SimBoard *board)
    : QObject(board)
    , m_socket(socket)
    , m_board(board)
    , m_peer(QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort()))
{
    // The session owns the socket: when the session goes, its connections to the socket go
    // first, so a socket closing in its destructor calls nothing here.
    socket->setParent(this);
    // Segments of a split reply must leave as they are written.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QTcpSocket::readyRead, this, &DirectConnection::readRequest);
    connect(socket, &QTcpSocket::disconnected, this, &DirectConnection::onDisconnected);
    logLine({{QStringLiteral("event"), QStringLiteral("accept")}});
    // The accept is logged before the loopback check, so a refused peer shows up as an accept
    // followed by a drop.
    if (m_board->context().loopbackOnly && !socket->peerAddress().isLoopback()) {
        logLine({{QStringLiteral("event"), QStringLiteral("drop")},
                 {QStringLiteral("reason"), QStringLiteral("peer outside 127.0.0.0/8")}});
        socket->abort(); // its disconnected signal ends the session
    }
}

void DirectConnection::logLine(QJsonObject line) const
{
    line.insert(QStringLiteral("transport"), QStringLiteral("tcp"));
    line.insert(QStringLiteral("port"), DirectPort);
    line.insert(QStringLiteral("from"), m_peer);
    m_board->log(line);
}

void DirectConnection::readRequest()
{
    const QByteArray data = m_socket->readAll();
    // Once a request has been taken, later bytes are only logged, never buffered, so a second
    // request on the same connection never gets a reply.
    if (m_answered) {
        logLine({{QStringLiteral("event"), QStringLiteral("drop")},
                 {QStringLiteral("reason"), QStringLiteral("bytes after the request")},
                 {QStringLiteral("len"), data.size()},
                 {QStringLiteral("hex"), QString::fromLatin1(data.toHex())}});
        return;
    }
    m_buffer += data;
    // FIND is four bytes; every other request is a tag and a record.
    const bool find = m_buffer.startsWith(QByteArrayView(Tag::FIND, TagSize));
    const qsizetype need = find ? TagSize : MessageSize;
    if (m_buffer.size() < need)
        return;
    const QByteArray request = m_buffer.first(need);
    // Set before answering, so bytes that arrive while a delayed reply is pending are dropped
    // rather than taken as a new request.
    m_answered = true;
    logLine({{QStringLiteral("event"), QStringLiteral("recv")},
             {QStringLiteral("tag"), SimBoard::tagText(request)},
             {QStringLiteral("len"), request.size()},
             {QStringLiteral("hex"), QString::fromLatin1(request.toHex())}});
    if (m_buffer.size() > need)
        logLine({{QStringLiteral("event"), QStringLiteral("drop")},
                 {QStringLiteral("reason"), QStringLiteral("bytes after the request")},
                 {QStringLiteral("len"), m_buffer.size() - need}});
    // Bytes beyond the request were logged just above and are discarded here, never answered.
    m_buffer.clear();
    const std::optional<QByteArray> bytes = m_board->answer(request, QStringLiteral("tcp"));
    if (!bytes)
        return; // no answer: the connection stays open until the tool closes it
    const int delay = m_board->faults().delayMs;
    // The reply bytes are captured by value; if the session is deleted first, the timer never
    // fires.
    if (delay > 0)
        QTimer::singleShot(delay, this, [this, b = *bytes] { reply(b); });
    else
        reply(*bytes);
}

void DirectConnection::reply(const QByteArray &bytes)
{
    // The delay or the pause may outlast the connection; once the tool has closed it, nothing is
    // written.
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    const BoardFaults &faults = m_board->faults();
    // Doubling comes before splitting, so the split cuts the combined stream: a 163-byte reply
    // sent twice is 326 bytes, and with splitAt 81 that goes out as 81 bytes, then 245.
    const QByteArray stream = faults.twice ? bytes + bytes : bytes;
    // A split is made only when splitAt falls strictly inside the stream; otherwise the whole
    // stream goes out at once.
    if (faults.split && faults.splitAt > 0 && faults.splitAt < stream.size()) {
        const QByteArray first = stream.first(faults.splitAt);
        m_socket->write(first);
        // Flushing pushes the first segment out now instead of on the next event-loop pass, so it
        // leaves before the pause starts.
        m_socket->flush();
        logLine({{QStringLiteral("event"), QStringLiteral("send")},
                 {QStringLiteral("tag"), SimBoard::tagText(first)},
                 {QStringLiteral("len"), first.size()},
                 {QStringLiteral("segment"), 1},
                 {QStringLiteral("hex"), QString::fromLatin1(first.toHex())}});
        QTimer::singleShot(faults.splitPauseMs, this,
                           [this, rest = stream.sliced(faults.splitAt)] { writeRest(rest); });
        return;
    }
    m_socket->write(stream);
    logLine({{QStringLiteral("event"), QStringLiteral("send")},
             {QStringLiteral("tag"), SimBoard::tagText(stream)},
             {QStringLiteral("len"), stream.size()},
             {QStringLiteral("hex"), QString::fromLatin1(stream.toHex())}});
    finish();
}

void DirectConnection::writeRest(const QByteArray &rest)
{
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_socket->write(rest);
    logLine({{QStringLiteral("event"), QStringLiteral("send")},
             {QStringLiteral("len"), rest.size()},
             {QStringLiteral("segment"), 2},
             {QStringLiteral("hex"), QString::fromLatin1(rest.toHex())}});
    finish();
}

void DirectConnection::finish()
{
    // With keepOpen the tool has to close; m_closing stays false, so the close is logged as by the
    // tool.
    if (m_board->faults().keepOpen)
        return;
    m_closing = true;
    m_socket->disconnectFromHost(); // after the pending bytes have gone out
}

void DirectConnection::onDisconnected()
{
    // The buffer is cleared once a request is taken, so it holds bytes here only when the
    // connection ended before a whole request arrived.
    if (!m_buffer.isEmpty())
        logLine({{QStringLiteral("event"), QStringLiteral("drop")},
                 {QStringLiteral("reason"), QStringLiteral("incomplete request")},
                 {QStringLiteral("tag"), SimBoard::tagText(m_buffer)},
                 {QStringLiteral("len"), m_buffer.size()},
                 {QStringLiteral("hex"), QString::fromLatin1(m_buffer.toHex())}});
    logLine({{QStringLiteral("event"), QStringLiteral("closed")},
             {QStringLiteral("by"), m_closing ? QStringLiteral("board") : QStringLiteral("tool")}});
    // deleteLater, because this runs inside the socket's own signal; the socket is a child of this
    // object and goes with it.
    deleteLater();
}

} // namespace vorlane::sim
