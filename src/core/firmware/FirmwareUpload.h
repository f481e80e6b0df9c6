#pragma once

#include "protocol/ConfigLink.h"
#include "protocol/SessionState.h"
#include "status/CommandServices.h"
#include "status/EventWait.h"
#include "status/Outcome.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace vorlane {

class FirmwareSender;
class OperationStatus;

// What the firmware command reads from the front end: chkDirect, txtDirectIP and txtIP.
struct UploadRequest
{
    // The request goes over the direct link to directAddress; otherwise by broadcast.
    bool direct = false;
    QString directAddress;
    // The IP box: the echo target and the stream's address without the direct link.
    QString ipText;
    // Reads the box that names the stream's address (txtDirectIP with the direct link, else
    // txtIP) as it stands when the address is taken, after the request has gone out: the
    // user may edit it during the wait. Without it, the texts above.
    std::function<QString()> targetBox;
};

// The firmware command: checks that the target answers an echo and that the IP box holds a
// four-part address, lets the user choose the file, sends FIRS (broadcast, or the direct
// link, whose wait gives up after DirectRequestWaitMs), pauses, and runs the status, whose
// connection streams the file through a FirmwareSender paced by the services.
//
// Every step that waits goes through the services: with the window's (a blocking echo, a local
// event loop for the direct request, blocking pauses, a modal status window) start() returns
// only once the status has closed, and every step after the wait runs in start()'s own frame,
// after any box that an event opened during the wait has closed. With timer pacing, an echo
// that answers later and a status run without windows, many uploads (each with its own session
// and link) run at once on one thread. Destroy it with deleteLater from finished().
class UploadFirmware : public QObject
{
    Q_OBJECT

public:
    enum class Result
    {
        Running,
        // A check failed, the choice was cancelled or no board is selected: nothing sent.
        Stopped,
        // The direct link did not take the request in time.
        NoDirectRequest,
        // The status ended in Outcome::UploadComplete.
        Uploaded,
        // Any other outcome (Outcome::UploadFailed).
        Failed,
    };

    UploadFirmware(SessionState &session, ConfigLink &link, const CommandServices &services,
                   QObject *parent = nullptr);
    ~UploadFirmware() override;

    void start(const UploadRequest &request);
    // The firmware's bytes, read by the front end already: one image for many boards. Without
    // them the file chosen is read when the stream begins.
    void setImage(const QByteArray &image) { m_image = image; }
    bool isFinished() const { return m_result != Result::Running; }
    Result result() const { return m_result; }
    QString outcomeText() const { return m_outcome; }
    // What the status's outcome was, once it has been shown.
    std::optional<Outcome> outcome() const { return m_outcomeCode; }
    // The status while the upload runs it (for a front end's progress), else null.
    OperationStatus *status() const { return m_status.get(); }

    static constexpr int DirectRequestWaitMs = 5000;
    static constexpr unsigned long DirectPauseMs = 3000;
    static constexpr unsigned long BroadcastPauseMs = 500;

Q_SIGNALS:
    void finished();

private:
    void echoAnswered(const QString &echoTarget, std::int32_t status);
    bool chooseFile();
    void sendRequest();
    void directWaitOver();
    void directRequestRefused();
    void pauseBeforeStatus();
    void openStatus();
    void statusClosed();
    void finish(Result result);

    SessionState &m_session;
    ConfigLink &m_link;
    CommandServices m_services;
    UploadRequest m_request;
    std::optional<QByteArray> m_image;
    // Ended by the direct request's going out, or by the give-up timer.
    EventWait m_directRequest;
    QTimer m_directWait;
    QMetaObject::Connection m_sentConnection;
    std::unique_ptr<OperationStatus> m_status;
    std::unique_ptr<FirmwareSender> m_sender;
    Result m_result = Result::Running;
    QString m_outcome;
    std::optional<Outcome> m_outcomeCode;
};

} // namespace vorlane
