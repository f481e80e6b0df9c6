/*
 * Runs one write command. It reads the source's values against the session's current record,
 * commits the new record, then sends SETT by broadcast or opens the direct link, and runs the
 * status window until it closes. Every exit goes through finish, which stores the result and emits
 * finished. The window callback holds a QPointer, so a command that has been destroyed ignores the
 * close.
 */
#include "WriteSettings.h"

#include "protocol/Messages.h"
#include "status/CommandServices.h"
#include "status/OperationStatus.h"

#include <QPointer>

namespace vorlane {

WriteSettings::WriteSettings(SessionState &session, SettingsSource &source, ConfigLink &link,
                             const CommandServices &services, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_source(source)
    , m_link(link)
    , m_services(services)
{}

WriteSettings::~WriteSettings() = default;

void WriteSettings::start()
{
    if (!m_session.boardSelected) {
        finish(Result::Stopped);
        return;
    }
    // The controls are read into a copy: a write that stops at a bad value leaves the
    // current record exactly as it was.
    const SettingsReading reading = readSettings(m_source.values(), m_session.currentRecord);
    if (!reading.record) {
        m_services.prompts.showInfo(writeFailureMessage(reading.failedBox));
        if (reading.failedBox)
            m_services.prompts.focusAddressBox(*reading.failedBox);
        finish(Result::Stopped);
        return;
    }
    m_session.currentRecord = *reading.record;
    // The state becomes Writing before the send and stays Writing when the send fails.
    m_session.operationState.set(OperationState::Writing);
    const RequestRoute route = m_source.route();
    // Over the direct link, the connect event sends SETT with the current record.
    if (route.direct ? !m_link.startDirect(route.directAddress)
                     : !m_link.broadcast(settRequest(m_session.currentRecord),
                                         m_session.selectedBoardAdapter)) {
        m_services.prompts.showInfo(QString::fromUtf16(WriteGeneralMessage));
        finish(Result::NotSent);
        return;
    }
    // The status exists only after a successful start, and statusClosed is reached only through
    // its window, so it can read m_status.
    m_status = std::make_unique<OperationStatus>(m_session);
    m_status->ShowMsg();
    QPointer<WriteSettings> self(this);
    m_services.display.runStatusWindow(*m_status, [self] {
        if (self)
            self->statusClosed();
    });
}

void WriteSettings::statusClosed()
{
    // Text and code are saved before finish, so handlers of finished() can read them.
    m_outcome = m_status->text();
    m_outcomeCode = m_status->outcome();
    m_link.closeDirect();
    finish(m_status->outcome() == Outcome::WriteComplete ? Result::Confirmed : Result::Unconfirmed);
}

void WriteSettings::finish(Result result)
{
    m_result = result;
    Q_EMIT finished();
}

} // namespace vorlane
