#include "FirmwareSender.h"

#include "FirmwareChecks.h"
#include "protocol/Messages.h"
#include "status/StatusSession.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <poll.h>

namespace vorlane {
namespace {

// Whether the board has closed its side (or reset the connection) already, although the
// socket has not had the chance to report it: no event runs between two sends. A chunk
// handed over after that would not count as received.
bool peerHasClosed(const QTcpSocket &socket)
{
    pollfd entry{};
    entry.fd = static_cast<int>(socket.socketDescriptor());
    if (entry.fd < 0)
        return true;
    entry.events = POLLRDHUP;
    if (::poll(&entry, 1, 0) < 0)
        return false;
    return (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

} // namespace

FirmwareSender::FirmwareSender(StatusSession &status)
    : m_status(&status)
{}

void FirmwareSender::run()
{
    m_file.setFileName(m_status->session().firmwareFilePath);
    if (!m_file.open(QIODevice::ReadOnly)) {
        failurePath();
        return;
    }
    const qint64 length = m_file.size();
    if (length > MaxFirmwareLength) {
        failurePath();
        return;
    }
    m_status->setProgressRange(length);
    if (!send(firmwareLengthPrefix(static_cast<std::uint32_t>(length)))) {
        failurePath();
        return;
    }
    // An empty file is whole with its prefix.
    if (length == 0)
        m_status->fileHandedOver();
    if (!processEvents())
        return;
    QThread::msleep(PrefixPauseMs);

    // A connection that is gone already carries no byte of the file: the upload failed.
    if (length > 0 && m_status->upSocket().state() != QAbstractSocket::ConnectedState) {
        failurePath();
        return;
    }
    qint64 sent = 0;
    while (sent < length) {
        const qint64 chunkSize = std::min(ChunkSize, length - sent);
        const QByteArray chunk = m_file.read(chunkSize);
        if (chunk.size() != chunkSize || !send(chunk)) {
            failurePath();
            return;
        }
        sent += chunkSize;
        if (sent == length)
            m_status->fileHandedOver();
        // The bar moves before events run, so that it is drawn during the pause, and so
        // that the last step is not lost when the board closes at once.
        m_status->setProgressValue(sent);
        if (!processEvents())
            return;
        QThread::msleep(ChunkPauseMs);
    }
    m_file.close();
    m_status->senderFinished();
}

bool FirmwareSender::send(const QByteArray &bytes)
{
    QTcpSocket &socket = m_status->upSocket();
    if (socket.state() != QAbstractSocket::ConnectedState || peerHasClosed(socket))
        return false;
    if (socket.write(bytes) != bytes.size())
        return false;
    // Hand the bytes to the system now; the pause that follows must not hold them back.
    socket.flush();
    return true;
}

bool FirmwareSender::processEvents()
{
    QCoreApplication::processEvents();
    // Gone or unloaded (the Close button), or the board closed the connection after the
    // last chunk and the window has gone on to the end of the upload: nothing left to do.
    if (m_status.isNull() || m_status->isUnloaded() ||
        m_status->session().operationState != Uploading) {
        m_file.close();
        return false;
    }
    return true;
}

void FirmwareSender::failurePath()
{
    m_file.close();
    if (m_status.isNull())
        return;
    m_status->setProgressValue(0);
    m_status->CloseWindow();
}

} // namespace vorlane
