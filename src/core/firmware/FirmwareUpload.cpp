/*
 * Runs the firmware command as a chain of steps: echo, address checks, file choice, FIRS request,
 * pause, then the status window that carries the stream. Each wait goes through the services; when
 * a wait call returns true the code runs the next step itself, otherwise a callback runs it later,
 * guarded by a QPointer so that a destroyed command is never touched. Every path ends in finish(),
 * which records a Result and emits finished. The session's operationState and directRequestSent
 * are shared with the link, which reads the first and sets the second.
 */
#include "FirmwareUpload.h"

#include "FirmwareChecks.h"
#include "FirmwareSender.h"
#include "net/DottedAddress.h"
#include "ping/IcmpEcho.h"
#include "protocol/Messages.h"
#include "status/CommandServices.h"
#include "status/OperationStatus.h"

#include <QFileInfo>
#include <QPointer>

namespace vorlane {

UploadFirmware::UploadFirmware(SessionState &session, ConfigLink &link,
                               const CommandServices &services, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_link(link)
    , m_services(services)
{
    m_directWait.setSingleShot(true);
    m_directWait.setTimerType(Qt::PreciseTimer);
    // Gives up the direct request after DirectRequestWaitMs (5000 ms) by ending the same wait that
    // the request's going out would end.
    m_directWait.setInterval(DirectRequestWaitMs);
    connect(&m_directWait, &QTimer::timeout, &m_directRequest, &EventWait::end);
}

UploadFirmware::~UploadFirmware()
{
    // The link is held by reference and outlives this command, so its signal is cut off here.
    QObject::disconnect(m_sentConnection);
}

void UploadFirmware::start(const UploadRequest &request)
{
    m_request = request;
    // With the direct link the echo goes to the direct address, otherwise to the IP box; either is
    // trimmed, and blank text stops before any echo.
    const QString echoTarget = (request.direct ? request.directAddress : request.ipText).trimmed();
    if (echoTarget.isEmpty()) {
        m_services.prompts.showInfo(FirmwareText::invalidAddress());
        finish(Result::Stopped);
        return;
    }
    QPointer<UploadFirmware> self(this);
    m_services.echo.sendEcho(echoTarget, [self, echoTarget](std::int32_t status) {
        if (self)
            self->echoAnswered(echoTarget, status);
    });
}

void UploadFirmware::echoAnswered(const QString &echoTarget, std::int32_t status)
{
    const UploadRequest &request = m_request;
    if (status != EchoStatusSuccess) {
        // The failed echo's status is shown as text beside the target that did not answer.
        m_services.prompts.showInfo(FirmwareText::unreachable(echoTarget, EchoStatusText(status)));
        finish(Result::Stopped);
        return;
    }
    // With no board selected the command stops without a message.
    if (!m_session.boardSelected) {
        finish(Result::Stopped);
        return;
    }
    // Blanks around the text are no part of an address; the stream still goes to the text
    // as typed.
    if (!IsDottedAddress(request.ipText.trimmed())) {
        m_services.prompts.showInfo(FirmwareText::invalidAddress());
        m_services.prompts.focusAddressBox(AddressBox::IP);
        finish(Result::Stopped);
        return;
    }
    if (!chooseFile()) {
        finish(Result::Stopped);
        return;
    }
    sendRequest();
}

bool UploadFirmware::chooseFile()
{
    // Shows the chooser again after each missing file until one exists or the user cancels; every
    // chosen path is stored in the session, even one later refused.
    for (;;) {
        const std::optional<QString> chosen = m_services.prompts.chooseFirmwareFile();
        if (!chosen)
            return false;
        m_session.firmwareFilePath = *chosen;
        if (firmwareFileExists(m_session.firmwareFilePath))
            break;
        m_services.prompts.showInfo(FirmwareText::missingFile(m_session.firmwareFilePath));
    }
    // The stream's prefix cannot describe a longer file: refuse it before anything goes out.
    if (QFileInfo(m_session.firmwareFilePath).size() > MaxFirmwareLength) {
        m_services.prompts.showInfo(FirmwareText::fileTooLarge(m_session.firmwareFilePath));
        return false;
    }
    return true;
}

void UploadFirmware::sendRequest()
{
    // Set before the request because the link's connect event sends FIRS only in Uploading;
    // directRequestSent is cleared so a previous request cannot count.
    m_session.operationState.set(OperationState::Uploading);
    m_session.directRequestSent = false;
    if (!m_request.direct) {
        // A request that cannot be sent is not reported: the board may take the stream all
        // the same.
        m_link.broadcast(firsRequest(m_session.currentRecord), m_session.selectedBoardAdapter);
        pauseBeforeStatus();
        return;
    }
    // A link that cannot start is reported at once, with no wait.
    if (!m_link.startDirect(m_request.directAddress)) {
        directRequestRefused();
        return;
    }
    // The link's connect event sends FIRS, since the state is Uploading, and ends the wait.
    m_sentConnection =
        connect(&m_link, &ConfigLink::directRequestWasSent, &m_directRequest, &EventWait::end);
    // The give-up timer starts only after the connection to the sent signal, so neither ending can
    // be missed.
    m_directWait.start();
    QPointer<UploadFirmware> self(this);
    if (m_services.pacer.waitFor(m_directRequest, [self] {
            if (self)
                self->directWaitOver();
        }))
        directWaitOver();
}

void UploadFirmware::directWaitOver()
{
    // Both ways of ending are taken down so that neither can reach a later wait.
    m_directWait.stop();
    QObject::disconnect(m_sentConnection);
    // A request that went out after the give-up, while a box kept the wait from returning,
    // has gone out all the same: the upload goes on.
    if (!m_session.directRequestSent) {
        directRequestRefused();
        return;
    }
    pauseBeforeStatus();
}

void UploadFirmware::directRequestRefused()
{
    // Closes the link and returns the state to Idle before the message, so the session is idle
    // while the box is shown.
    m_link.closeDirect();
    m_session.operationState.set(OperationState::Idle);
    m_services.prompts.showInfo(FirmwareText::directRequestRefused(m_request.directAddress));
    finish(Result::NoDirectRequest);
}

void UploadFirmware::pauseBeforeStatus()
{
    // Read now, after the request and its wait; without targetBox a direct upload streams to the
    // direct address and a broadcast to the IP box text as typed.
    m_session.firmwareTargetAddress =
        m_request.targetBox ? m_request.targetBox()
                            : (m_request.direct ? m_request.directAddress : m_request.ipText);
    QPointer<UploadFirmware> self(this);
    // The board gets 3000 ms after a direct request and 500 ms after a broadcast before the status
    // opens.
    if (m_services.pacer.pause(m_request.direct ? DirectPauseMs : BroadcastPauseMs, [self] {
            if (self)
                self->openStatus();
        }))
        openStatus();
}

void UploadFirmware::openStatus()
{
    m_status = std::make_unique<OperationStatus>(m_session);
    // The sender takes the file path from the session and the image from setImage(), which is
    // nullopt when it was never called.
    m_sender = std::make_unique<FirmwareSender>(*m_status, m_services.pacer,
                                                m_session.firmwareFilePath, m_image);
    // Nothing is streamed until the status reports its connection.
    connect(m_status.get(), &OperationStatus::upConnected, m_sender.get(), &FirmwareSender::start);
    m_status->ShowMsg();
    QPointer<UploadFirmware> self(this);
    m_services.display.runStatusWindow(*m_status, [self] {
        if (self)
            self->statusClosed();
    });
}

void UploadFirmware::statusClosed()
{
    // The status object stays alive after the window closes, so its text and outcome are still
    // read here; only UploadComplete counts as Uploaded.
    m_outcome = m_status->text();
    m_outcomeCode = m_status->outcome();
    m_link.closeDirect();
    finish(m_status->outcome() == Outcome::UploadComplete ? Result::Uploaded : Result::Failed);
}

void UploadFirmware::finish(Result result)
{
    // Set before the signal so that isFinished() and result() already hold in its slots.
    m_result = result;
    Q_EMIT finished();
}

} // namespace vorlane
