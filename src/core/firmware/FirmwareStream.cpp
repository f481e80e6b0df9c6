/*
 * Drives one firmware stream over a TCP socket with two single-shot timers instead of blocking
 * waits. start() checks the size and connects; connected() sends the length prefix and arms
 * m_pause, whose timeout runs sendNext() once per chunk until m_sent reaches m_length, and then
 * arms m_endWait. m_result stays Running until finish() or abort() changes it, and every handler
 * checks it first, so signals that arrive after the end do nothing. m_handedOver decides whether a
 * close or an error counts as Done or Failed.
 */
#include "FirmwareStream.h"

#include "FirmwareChecks.h"
#include "FirmwareSender.h"
#include "status/StatusSession.h"

#include <QSignalBlocker>
#include <algorithm>

namespace vorlane {

FirmwareStream::FirmwareStream(QObject *parent)
    : QObject(parent)
{
    // Qt's default coarse timers may be off by a few percent, so the precise type keeps the prefix
    // and chunk pauses near their millisecond values.
    m_pause.setSingleShot(true);
    m_pause.setTimerType(Qt::PreciseTimer);
    m_endWait.setSingleShot(true);
    m_endWait.setInterval(StatusSession::StreamEndWaitMs);
    connect(&m_pause, &QTimer::timeout, this, &FirmwareStream::sendNext);
    // The end wait is started only after every byte has gone out, so its timeout counts as
    // success.
    connect(&m_endWait, &QTimer::timeout, this, [this] { finish(Result::Done); });
    connect(&m_socket, &QTcpSocket::connected, this, &FirmwareStream::connected);
    connect(&m_socket, &QTcpSocket::disconnected, this, &FirmwareStream::boardClosed);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &FirmwareStream::socketError);
}

FirmwareStream::~FirmwareStream()
{
    // Stops both timers and drops the socket with its signals blocked, so no handler runs and
    // finished is not emitted during destruction.
    abort();
}

void FirmwareStream::start(const QString &address, const QByteArray &image, quint16 port)
{
    // The single-shot is tied to this object, so it does not fire after destruction; m_result is
    // still Running, so finish() reports the failure.
    if (image.size() > MaxFirmwareLength) {
        // Always from the event loop, never from inside start.
        QTimer::singleShot(0, this, [this] { finish(Result::Failed); });
        return;
    }
    m_image = image;
    m_length = image.size();
    m_socket.connectToHost(address, port);
}

void FirmwareStream::abort()
{
    // A running stream becomes Failed so that later socket or timer signals are ignored; a result
    // already set is kept.
    m_result = m_result == Result::Running ? Result::Failed : m_result;
    m_pause.stop();
    m_endWait.stop();
    const QSignalBlocker blocker(&m_socket);
    m_socket.abort();
}

void FirmwareStream::connected()
{
    if (m_result != Result::Running)
        return;
    // Safe to narrow because start() rejected images longer than MaxFirmwareLength; a failed send
    // ends the stream before any chunk.
    if (!send(firmwareLengthPrefix(static_cast<std::uint32_t>(m_length))))
        return finish(Result::Failed);
    // An empty file is whole with its prefix.
    m_handedOver = m_length == 0;
    Q_EMIT progress(0, m_length);
    // When the pause is over, sendNext() sends the first chunk, or for an empty image starts the
    // end wait at once.
    m_pause.start(static_cast<int>(FirmwareSender::PrefixPauseMs));
}

void FirmwareStream::sendNext()
{
    if (m_result != Result::Running)
        return;
    // For a 2500-byte image the chunks are 1024, 1024 and 452 bytes; the timeout after the third
    // finds m_sent == 2500 and starts the end wait.
    if (m_sent >= m_length) {
        // The window's wait for the board to close after the whole image.
        m_endWait.start();
        return;
    }
    const qint64 size = std::min(FirmwareSender::ChunkSize, m_length - m_sent);
    if (!send(m_image.sliced(m_sent, size)))
        return finish(Result::Failed);
    m_sent += size;
    // True only after the last chunk, so a close during the final pause already counts as Done.
    m_handedOver = m_sent == m_length;
    Q_EMIT progress(m_sent, m_length);
    m_pause.start(static_cast<int>(FirmwareSender::ChunkPauseMs));
}

bool FirmwareStream::send(const QByteArray &bytes)
{
    if (m_socket.state() != QAbstractSocket::ConnectedState)
        return false;
    // A short write or -1 counts as a failed send.
    if (m_socket.write(bytes) != bytes.size())
        return false;
    // Out now: the pause that follows must not hold the bytes back.
    m_socket.flush();
    return true;
}

void FirmwareStream::boardClosed()
{
    // A close after the whole image is how the board ends a good upload; before that it is a
    // failure.
    if (m_result == Result::Running)
        finish(m_handedOver ? Result::Done : Result::Failed);
}

void FirmwareStream::socketError(QAbstractSocket::SocketError error)
{
    // The board's close comes as disconnected() too.
    if (error == QAbstractSocket::RemoteHostClosedError)
        return;
    if (m_result == Result::Running)
        finish(m_handedOver ? Result::Done : Result::Failed);
}

void FirmwareStream::finish(Result result)
{
    // Only the first result counts; later calls return without a second signal.
    if (m_result != Result::Running)
        return;
    m_result = result;
    m_pause.stop();
    m_endWait.stop();
    {
        const QSignalBlocker blocker(&m_socket);
        m_socket.abort();
    }
    // Emitted last, so a slot sees the timers stopped, the socket closed and result() final.
    Q_EMIT finished(result);
}

} // namespace vorlane
