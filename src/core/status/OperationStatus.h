#pragma once

#include "IntervalTimer.h"
#include "StatusTexts.h"
#include "protocol/SessionState.h"

#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <cstdint>
#include <optional>

namespace vorlane {

// The logic of the status window frmState, without widgets: the operation's working text,
// its outcome, the progress bar's range and value, whether the Close button (cmdOK) or the
// progress panel is on show, the three timers and the firmware connection winsockUP.
// The window binds its controls to the signals; tests and the command line drive it
// headless. It holds no global state: every upload has an operation status of its own.
//
// Lifecycle: constructing it is the window's load; cmdOK_Click ends the operation and
// unloads it (timers stop, winsockUP closes, unloaded() is emitted). Nothing reacts to an
// event after the unload; the owner destroys the object once the modal display is over.
class OperationStatus : public QObject
{
    Q_OBJECT

public:
    explicit OperationStatus(SessionState &session, QObject *parent = nullptr);
    ~OperationStatus() override;

    // Starts showing the operation that the operation state names.
    void ShowMsg();
    // Stops the timed display and shows the outcome for the operation state at this moment.
    // Never changes the operation state; may run more than once.
    void CloseWindow();
    // The Close button: ends the operation (Idle) and unloads. Does nothing while the
    // button is not on show.
    void cmdOK_Click();

    // Event handlers, public so that tests can fire them at a chosen moment.
    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();
    void winsockUP_Connect();
    void winsockUP_Close();
    void winsockUP_Error();

    // What the window shows.
    const QString &text() const { return m_text; }
    // What the operation came to, once the outcome is on show (isFinished()); its text is
    // text() then.
    std::optional<Outcome> outcome() const { return m_outcome; }
    // True: the Close button is on show and the progress panel hidden; false: the reverse.
    bool isFinished() const { return m_finished; }
    qint64 progressMaximum() const { return m_progressMaximum; }
    qint64 progressValue() const { return m_progressValue; }
    bool isUnloaded() const { return m_unloaded; }

    std::int16_t progressStep() const { return ten; }
    bool socketErrorEnabled() const { return sockerr_en; }
    const IntervalTimer &timer1() const { return Timer1; }
    const IntervalTimer &timer2() const { return Timer2; }
    const IntervalTimer &timer3() const { return Timer3; }
    QTcpSocket &upSocket() { return winsockUP; }
    SessionState &session() { return m_session; }

    // For the firmware sender.
    // The bar's maximum (a file's length: up to 2^32 - 1), with minimum and value 0.
    void setProgressRange(qint64 maximum);
    // A value outside the bar's range is ignored, as a bar widget ignores it.
    void setProgressValue(qint64 value);
    // The whole file has been handed to the socket: from now on an error on the firmware
    // connection no longer fails the upload, and the board's close completes it.
    void fileHandedOver();
    // The sender has finished: wait up to 3000 ms for the board to close the connection.
    void senderFinished();

    static constexpr int OutcomeDelayMs = 1000;
    static constexpr int UploadDoneDelayMs = 100;
    static constexpr int StreamEndWaitMs = 3000;
    static constexpr int ProgressSteps = 10;

Q_SIGNALS:
    void textChanged(const QString &text);
    void finishedChanged(bool finished);
    void progressChanged(qint64 value, qint64 maximum);
    // The operation is over and the window must go (the Close button was pressed).
    void unloaded();
    // The firmware connection is made: the sender that the upload supplies takes over.
    void upConnected();

private:
    void Load();
    void setText(const QString &text);
    void setFinished(bool finished);
    void resetProgress();
    void endOfStream();
    void closeUp();
    void onUpError(QAbstractSocket::SocketError error);

    SessionState &m_session;
    // Progress step counter, 0 up to the bar's maximum.
    std::int16_t ten = 0;
    // While true, an error on winsockUP (or the board's close) fails the upload.
    bool sockerr_en = false;
    IntervalTimer Timer1;
    IntervalTimer Timer2;
    IntervalTimer Timer3;
    QTcpSocket winsockUP;

    QString m_text;
    std::optional<Outcome> m_outcome;
    bool m_finished = false;
    qint64 m_progressMaximum = ProgressSteps;
    qint64 m_progressValue = 0;
    bool m_unloaded = false;
};

} // namespace vorlane
