/*
 * Receives one firmware upload on a board's firmware port and records it. readStream treats each
 * read as one segment, applies the close-after limit, and passes the bytes to consume. consume
 * first fills the 4-byte length prefix, then feeds payload up to that length into the SHA-256 hash
 * and the optional file, counting anything beyond it as excess. When the payload is complete it
 * logs a summary, tells the board, and closes unless held. closeByBoard and onDisconnected share
 * m_closedBy and m_ended, so the end is logged once, whichever side closes.
 */
#include "FirmwareConnection.h"

#include "SimBoard.h"
#include "net/SocketOptions.h"
#include "protocol/Messages.h"

#include <QDir>
#include <QJsonObject>

namespace vorlane::sim {

FirmwareConnection::FirmwareConnection(QTcpSocket *socket, SimBoard *board, int uploadNumber)
    : QObject(board)
    , m_socket(socket)
    , m_board(board)
    , m_peer(QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort()))
{
    socket->setParent(this); // see DirectConnection
    connect(socket, &QTcpSocket::readyRead, this, &FirmwareConnection::readStream);
    connect(socket, &QTcpSocket::disconnected, this, &FirmwareConnection::onDisconnected);
    // An empty firmware directory means no file is written. The name carries the board address and
    // the board's upload number, so uploads in one run get separate files.
    const QString dir = m_board->context().firmwareDir;
    if (!dir.isEmpty()) {
        m_file.setFileName(QDir(dir).filePath(QStringLiteral("firmware-%1-%2.bin")
                                                  .arg(board->address().toString())
                                                  .arg(uploadNumber)));
        // A failed open is only logged. The upload goes on and the hash is still computed; the
        // file stays closed, so consume skips the writes.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            logLine({{QStringLiteral("event"), QStringLiteral("error")},
                     {QStringLiteral("reason"), m_file.errorString()}});
    }
    logLine({{QStringLiteral("event"), QStringLiteral("fw-accept")},
             {QStringLiteral("upload"), uploadNumber}});
    // A refused peer is reset through closeByBoard, so its fw-end line says board-reset.
    if (m_board->context().loopbackOnly && !socket->peerAddress().isLoopback())
        closeByBoard(true);
}

void FirmwareConnection::logLine(QJsonObject line) const
{
    line.insert(QStringLiteral("transport"), QStringLiteral("tcp"));
    line.insert(QStringLiteral("port"), FirmwarePort);
    line.insert(QStringLiteral("from"), m_peer);
    m_board->log(line);
}

QJsonObject FirmwareConnection::summary() const
{
    QJsonObject line{{QStringLiteral("prefix"), QString::fromLatin1(m_prefix.toHex())},
                     {QStringLiteral("received"), m_received},
                     {QStringLiteral("excess"), m_excess},
                     {QStringLiteral("total"), m_total},
                     {QStringLiteral("segments"), m_segments},
                     {QStringLiteral("complete"), complete()},
                     {QStringLiteral("sha256"), QString::fromLatin1(m_hash.result().toHex())}};
    // The length is reported only once all four prefix bytes are in; until then m_length is still
    // zero.
    if (m_prefix.size() == 4)
        line.insert(QStringLiteral("length"), static_cast<qint64>(m_length));
    // The file name stays set after close, so the fw-end line still names the file, as does one
    // whose open failed.
    if (m_file.isOpen() || !m_file.fileName().isEmpty())
        line.insert(QStringLiteral("file"), m_file.fileName());
    return line;
}

void FirmwareConnection::readStream()
{
    // Once the end has been logged or the board has begun closing, further data is neither counted
    // nor hashed.
    if (m_ended || !m_closedBy.isEmpty())
        return;
    QByteArray data = m_socket->readAll();
    if (data.isEmpty())
        return;
    // The segment size is recorded as read, before any cut by the close-after limit.
    m_segments.append(data.size());
    const qint64 limit = m_board->faults().firmwareCloseAfter;
    // The limit counts prefix bytes too. With limit 100, a total of 90 and a read of 30, the read
    // is cut to 10, the total becomes 100 and the board closes. A read that lands exactly on the
    // limit is also cut.
    const bool cut = limit >= 0 && m_total + data.size() >= limit;
    if (cut)
        data.truncate(limit - m_total);
    m_total += data.size();
    logLine({{QStringLiteral("event"), QStringLiteral("fw-data")},
             {QStringLiteral("bytes"), m_segments.last()},
             {QStringLiteral("total"), m_total}});
    consume(data);
    // A cut wins over completion: even when the payload is complete, no fw-complete is logged and
    // the board is not told.
    if (cut) {
        closeByBoard(m_board->faults().firmwareReset);
        return;
    }
    // This runs once per connection; with firmwareHold, later bytes only add to the excess.
    if (complete() && !m_completeLogged) {
        m_completeLogged = true;
        QJsonObject line = summary();
        line.insert(QStringLiteral("event"), QStringLiteral("fw-complete"));
        logLine(line);
        if (m_file.isOpen())
            m_file.flush();
        // The board is told before the close, so a reboot timer starts from the end of the stream.
        m_board->firmwareComplete();
        if (!m_board->faults().firmwareHold)
            closeByBoard(false);
    }
}

void FirmwareConnection::consume(QByteArrayView data)
{
    // Prefix bytes are taken one at a time, so a prefix split across reads still assembles. Bytes
    // 00 00 01 00 give length 256.
    while (!data.isEmpty() && m_prefix.size() < 4) {
        m_prefix.append(data.front());
        data = data.sliced(1);
        if (m_prefix.size() == 4) {
            m_length = 0;
            for (const char c : std::as_const(m_prefix))
                m_length = (m_length << 8) | static_cast<unsigned char>(c);
            logLine({{QStringLiteral("event"), QStringLiteral("fw-prefix")},
                     {QStringLiteral("prefix"), QString::fromLatin1(m_prefix.toHex())},
                     {QStringLiteral("length"), static_cast<qint64>(m_length)}});
        }
    }
    // Computed in 64 bits from the unsigned length. With length 256, nothing received yet and 300
    // bytes after the prefix, 256 go to the hash and file, and 44 count as excess.
    const qint64 wanted = std::min<qint64>(data.size(), qint64{m_length} - m_received);
    if (wanted > 0) {
        const QByteArrayView payload = data.first(static_cast<qsizetype>(wanted));
        m_hash.addData(payload);
        if (m_file.isOpen())
            m_file.write(payload.data(), payload.size());
        m_received += wanted;
    }
    m_excess += data.size() - std::max<qint64>(wanted, 0);
}

void FirmwareConnection::closeByBoard(bool reset)
{
    // Set before closing, so onDisconnected, reached by the signal or directly, does not label the
    // close as by the tool.
    m_closedBy = reset ? QStringLiteral("board-reset") : QStringLiteral("board");
    if (reset) {
        // A zero linger time makes the close a reset instead of an orderly shutdown.
        ResetOnClose(*m_socket);
        // If abort already emitted disconnected, the direct call below finds m_ended set and does
        // nothing; otherwise that call logs the end.
        m_socket->abort();
        onDisconnected();
        return;
    }
    // The end is logged when the disconnected signal arrives.
    m_socket->disconnectFromHost();
}

void FirmwareConnection::onDisconnected()
{
    if (m_ended)
        return;
    m_ended = true;
    if (m_closedBy.isEmpty())
        m_closedBy = QStringLiteral("tool");
    // The file is closed before the summary, so its contents are complete once fw-end is logged.
    m_file.close();
    QJsonObject line = summary();
    line.insert(QStringLiteral("event"), QStringLiteral("fw-end"));
    line.insert(QStringLiteral("closed_by"), m_closedBy);
    logLine(line);
    deleteLater();
}

} // namespace vorlane::sim
