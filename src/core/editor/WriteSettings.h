#pragma once

#include "SettingsSource.h"
#include "protocol/ConfigLink.h"
#include "protocol/SessionState.h"
#include "status/CommandServices.h"
#include "status/Outcome.h"

#include <QObject>
#include <memory>
#include <optional>

namespace vorlane {

class OperationStatus;

// The write command "Gravar". Nothing without a selected board; otherwise the settings
// are read and checked, the current record replaced only when every check has passed
// (a bad value: its message and, for an address box, a focus request), the state set to
// Writing, SETT sent by broadcast or over the direct link, the status run until Close, and
// the direct link closed. A request that cannot start (a failed broadcast, a direct address
// that is not one) gives the general message and keeps Writing, with no status.
//
// start() returns when the command is over if the services' status window blocks (the
// window); otherwise finished() comes later. Destroy it with deleteLater from finished().
class WriteSettings : public QObject
{
    Q_OBJECT

public:
    enum class Result
    {
        Running,
        // No selected board, or a value that failed its check: nothing was sent.
        Stopped,
        // The request could not start.
        NotSent,
        // The status ended in Outcome::WriteComplete.
        Confirmed,
        // Any other outcome (Outcome::WriteFailed).
        Unconfirmed,
    };

    WriteSettings(SessionState &session, SettingsSource &source, ConfigLink &link,
                  const CommandServices &services, QObject *parent = nullptr);
    ~WriteSettings() override;

    void start();
    bool isFinished() const { return m_result != Result::Running; }
    Result result() const { return m_result; }
    // The outcome text of the status, once it has been shown.
    QString outcomeText() const { return m_outcome; }
    // What the status's outcome was, once it has been shown.
    std::optional<Outcome> outcome() const { return m_outcomeCode; }

Q_SIGNALS:
    void finished();

private:
    void statusClosed();
    void finish(Result result);

    SessionState &m_session;
    SettingsSource &m_source;
    ConfigLink &m_link;
    CommandServices m_services;
    std::unique_ptr<OperationStatus> m_status;
    Result m_result = Result::Running;
    QString m_outcome;
    std::optional<Outcome> m_outcomeCode;
};

} // namespace vorlane
