/*
 * Runs the status display of one board operation from the session's operation state. ShowMsg sets
 * the working text and arms Timer1 for the outcome and Timer2 for the progress steps; CloseWindow
 * then shows the outcome and the Close button. For an upload the firmware connection is opened
 * here and upConnected lets the sender take over; after fileHandedOver or senderFinished the
 * board's close or Timer3 moves the state to UploadDone and restarts ShowMsg. cmdOK_Click unloads
 * the object, after which every handler returns at once.
 */
#include "StatusSession.h"

#include "protocol/Messages.h"

#include <QSignalBlocker>
#include <algorithm>
#include <limits>

namespace vorlane {

StatusSession::StatusSession(SessionState &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_text(StatusText::design())
{
    connect(&Timer1, &IntervalTimer::timeout, this, &StatusSession::Timer1_Timer);
    connect(&Timer2, &IntervalTimer::timeout, this, &StatusSession::Timer2_Timer);
    connect(&Timer3, &IntervalTimer::timeout, this, &StatusSession::Timer3_Timer);
    connect(&winsockUP, &QTcpSocket::connected, this, &StatusSession::winsockUP_Connect);
    connect(&winsockUP, &QTcpSocket::disconnected, this, &StatusSession::winsockUP_Close);
    connect(&winsockUP, &QTcpSocket::errorOccurred, this, &StatusSession::onUpError);
    Load();
}

StatusSession::~StatusSession()
{
    // closeUp blocks winsockUP's signals, so the teardown reaches no handler.
    closeUp();
}

void StatusSession::Load()
{
    setFinished(false);
    ten = 0;
    resetProgress();
    Timer1.setInterval(0);
    Timer2.setInterval(0);
    Timer1.setEnabled(false);
    Timer2.setEnabled(false);
    Timer3.setEnabled(false);
    // Only senderFinished ever enables Timer3; its 3000 ms interval is set once here.
    Timer3.setInterval(StreamEndWaitMs);
    sockerr_en = false;
}

void StatusSession::ShowMsg()
{
    if (m_unloaded)
        return;
    int interval = 0;
    switch (m_session.operationState) {
    case Searching:
        setText(StatusText::searching());
        interval = OutcomeDelayMs;
        break;
    case Writing:
        setText(StatusText::working());
        interval = OutcomeDelayMs;
        break;
    case Uploading:
        setText(StatusText::working());
        // While set, the board's close or a socket error ends the upload as failed.
        sockerr_en = true;
        closeUp();
        // The connect is started within this call; its result arrives through winsockUP_Connect or
        // onUpError.
        winsockUP.connectToHost(m_session.firmwareTargetAddress, FirmwarePort);
        break;
    case UploadDone:
        setText(StatusText::waiting());
        // Timer2 then steps every 10 ms, ten steps in the 100 ms wait.
        interval = UploadDoneDelayMs;
        break;
    case Idle:
    case WriteDone:
    default:
        // No working phase: WriteDone shows WriteComplete and Idle InvalidState at once.
        CloseWindow();
        return;
    }
    // A restart drops the earlier outcome and hides the Close button again. Example: Writing gives
    // Timer1 1000 ms and Timer2 100 ms.
    m_outcome.reset();
    setFinished(false);
    ten = 0;
    resetProgress();
    Timer1.setInterval(interval);
    Timer2.setInterval(interval / ProgressSteps);
    Timer1.setEnabled(true);
    Timer2.setEnabled(true);
}

void StatusSession::CloseWindow()
{
    if (m_unloaded)
        return;
    Timer1.setEnabled(false);
    Timer2.setEnabled(false);
    // The outcome follows the state at this moment, so a state still Uploading reads UploadFailed.
    m_outcome = statusOutcome(m_session.operationState, m_session.nextRowIndex);
    setText(StatusText::outcome(*m_outcome));
    setFinished(true);
}

void StatusSession::cmdOK_Click()
{
    if (m_unloaded || !m_finished)
        return;
    m_session.operationState.set(Idle);
    m_unloaded = true;
    Timer1.setEnabled(false);
    Timer2.setEnabled(false);
    Timer3.setEnabled(false);
    closeUp();
    Q_EMIT unloaded();
}

void StatusSession::Timer1_Timer()
{
    if (m_unloaded)
        return;
    Timer1.setEnabled(false);
    Timer2.setEnabled(false);
    CloseWindow();
}

void StatusSession::Timer2_Timer()
{
    if (m_unloaded)
        return;
    // The 16-bit counter stops at the lower of the bar's maximum and 32767, and stays there on
    // later ticks.
    const qint64 top =
        std::min<qint64>(m_progressMaximum, std::numeric_limits<std::int16_t>::max());
    if (ten >= top)
        ten = static_cast<std::int16_t>(top);
    else
        ++ten;
    setProgressValue(ten);
}

void StatusSession::Timer3_Timer()
{
    if (m_unloaded)
        return;
    endOfStream();
}

void StatusSession::winsockUP_Connect()
{
    if (m_unloaded)
        return;
    Q_EMIT upConnected();
}

void StatusSession::winsockUP_Close()
{
    if (m_unloaded)
        return;
    if (sockerr_en) {
        // The board closed before the whole file was handed over: the upload failed,
        // whatever the board made of the part it got.
        closeUp();
        CloseWindow();
        return;
    }
    // After the hand-over, the board's close completes the stream.
    endOfStream();
}

void StatusSession::winsockUP_Error()
{
    // Errors after the hand-over are ignored.
    if (m_unloaded || !sockerr_en)
        return;
    closeUp();
    CloseWindow();
}

void StatusSession::onUpError(QAbstractSocket::SocketError error)
{
    // The board's close shows up as this error too; disconnected() carries it.
    if (error == QAbstractSocket::RemoteHostClosedError)
        return;
    winsockUP_Error();
}

void StatusSession::endOfStream()
{
    // Stopping Timer3 first keeps a close and the timer from both ending one stream.
    Timer3.setEnabled(false);
    closeUp();
    m_session.operationState.set(UploadDone);
    ShowMsg();
}

void StatusSession::closeUp()
{
    // Our own close is no event of the board's: keep it from reaching the handlers.
    const QSignalBlocker blocker(&winsockUP);
    // A connected socket with nothing left to send closes gracefully; any other state that is not
    // unconnected is aborted.
    if (winsockUP.state() == QAbstractSocket::ConnectedState && winsockUP.bytesToWrite() == 0)
        winsockUP.disconnectFromHost();
    if (winsockUP.state() != QAbstractSocket::UnconnectedState)
        winsockUP.abort();
}

void StatusSession::setProgressRange(qint64 maximum)
{
    // A negative maximum becomes 0, and the value restarts at 0.
    m_progressMaximum = std::max<qint64>(maximum, 0);
    m_progressValue = 0;
    Q_EMIT progressChanged(m_progressValue, m_progressMaximum);
}

void StatusSession::setProgressValue(qint64 value)
{
    // Example: with maximum 10, the value 11 is dropped and no signal is sent.
    if (value < 0 || value > m_progressMaximum)
        return;
    m_progressValue = value;
    Q_EMIT progressChanged(m_progressValue, m_progressMaximum);
}

void StatusSession::fileHandedOver()
{
    sockerr_en = false;
}

void StatusSession::senderFinished()
{
    if (m_unloaded)
        return;
    sockerr_en = false;
    // From here the board's close or Timer3 after 3000 ms, whichever is first, calls endOfStream.
    Timer3.setEnabled(true);
}

void StatusSession::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged(m_text);
}

void StatusSession::setFinished(bool finished)
{
    if (finished == m_finished)
        return;
    m_finished = finished;
    Q_EMIT finishedChanged(m_finished);
}

void StatusSession::resetProgress()
{
    setProgressRange(ProgressSteps);
}

} // namespace vorlane
