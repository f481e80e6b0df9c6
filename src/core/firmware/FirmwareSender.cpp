#include "FirmwareSender.h"

#include "FirmwareChecks.h"
#include "net/SocketOptions.h"
#include "protocol/Messages.h"
#include "status/OperationStatus.h"
#include "status/Pacer.h"

#include <QFile>
#include <algorithm>

namespace vorlane {

FirmwareSender::FirmwareSender(OperationStatus &status, Pacer &pacer, const QString &filePath,
                               std::optional<QByteArray> image, QObject *parent)
    : QObject(parent)
    , m_status(&status)
    , m_pacer(pacer)
    , m_filePath(filePath)
    , m_image(std::move(image))
{}

void FirmwareSender::start()
{
    if (m_step != Step::Stopped || m_status.isNull())
        return;
    const unsigned long pauseMs = sendPrefix();
    if (pauseMs == 0)
        return;
    QPointer<FirmwareSender> self(this);
    if (m_pacer.pause(pauseMs, [self] {
            if (self)
                self->resume();
        }))
        resume();
}

void FirmwareSender::resume()
{
    while (m_step != Step::Stopped) {
        // Nothing may have run since the pause (a blocking pacer), or anything (a timer).
        if (!stillOurs()) {
            stop();
            return;
        }
        const unsigned long pauseMs = perform();
        if (pauseMs == 0)
            return;
        QPointer<FirmwareSender> self(this);
        if (!m_pacer.pause(pauseMs, [self] {
                if (self)
                    self->resume();
            }))
            return;
    }
}

unsigned long FirmwareSender::perform()
{
    switch (m_step) {
    case Step::AfterPrefix:
        // A connection that is gone already carries no byte of the file: the upload failed.
        if (m_length > 0 && m_status->upSocket().state() != QAbstractSocket::ConnectedState)
            return failurePath();
        m_step = Step::NextChunk;
        return sendChunk();
    case Step::NextChunk:
        return sendChunk();
    case Step::Stopped:
        break;
    }
    return 0;
}

unsigned long FirmwareSender::sendPrefix()
{
    if (!m_image) {
        QFile file(m_filePath);
        if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFirmwareLength)
            return failurePath();
        m_image = file.readAll();
    }
    m_length = m_image->size();
    if (m_length > MaxFirmwareLength)
        return failurePath();
    m_status->setProgressRange(m_length);
    if (!send(firmwareLengthPrefix(static_cast<std::uint32_t>(m_length))))
        return failurePath();
    // An empty file is whole with its prefix.
    if (m_length == 0)
        m_status->fileHandedOver();
    m_step = Step::AfterPrefix;
    if (!letEventsRun())
        return 0;
    return PrefixPauseMs;
}

unsigned long FirmwareSender::sendChunk()
{
    if (m_sent >= m_length) {
        m_step = Step::Stopped;
        m_status->senderFinished();
        return 0;
    }
    const qint64 chunkSize = std::min(ChunkSize, m_length - m_sent);
    if (!send(m_image->sliced(m_sent, chunkSize)))
        return failurePath();
    m_sent += chunkSize;
    if (m_sent == m_length)
        m_status->fileHandedOver();
    // The bar moves before events run, so that it is drawn during the pause, and so that
    // the last step is not lost when the board closes at once.
    m_status->setProgressValue(m_sent);
    if (!letEventsRun())
        return 0;
    return ChunkPauseMs;
}

bool FirmwareSender::send(const QByteArray &bytes)
{
    QTcpSocket &socket = m_status->upSocket();
    if (socket.state() != QAbstractSocket::ConnectedState || PeerHasClosed(socket))
        return false;
    if (socket.write(bytes) != bytes.size())
        return false;
    // Hand the bytes to the system now; the pause that follows must not hold them back.
    socket.flush();
    return true;
}

bool FirmwareSender::letEventsRun()
{
    m_pacer.processEvents();
    if (stillOurs())
        return true;
    stop();
    return false;
}

bool FirmwareSender::stillOurs() const
{
    // Gone or unloaded (the Close button), or the board closed the connection after the
    // last chunk and the status has gone on to the end of the upload: nothing left to do.
    return !m_status.isNull() && !m_status->isUnloaded() &&
           m_status->session().operationState == OperationState::Uploading;
}

void FirmwareSender::stop()
{
    m_step = Step::Stopped;
}

unsigned long FirmwareSender::failurePath()
{
    stop();
    if (!m_status.isNull()) {
        m_status->setProgressValue(0);
        m_status->CloseWindow();
    }
    return 0;
}

} // namespace vorlane
