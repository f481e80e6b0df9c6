/*
 * Runs the status display of one board operation from the session's operation state. ShowMsg picks
 * the working text and starts Timer1, the outcome delay, with Timer2 ticking the progress bar at a
 * tenth of that interval. CloseWindow stops both and shows the outcome with the Close button. For
 * an upload, winsockUP's connect hands control to the firmware sender through upConnected. Once
 * fileHandedOver or senderFinished clears sockerr_en, the board's close or Timer3 ends the stream,
 * sets UploadDone and runs ShowMsg again. Every handler does nothing once cmdOK_Click has unloaded
 * the object.
 */
#include "OperationStatus.h"

#include "protocol/Messages.h"

#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace vorlane {

OperationStatus::OperationStatus(SessionState &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_text(StatusText::design())
{
    connect(&Timer1, &IntervalTimer::timeout, this, &OperationStatus::Timer1_Timer);
    connect(&Timer2, &IntervalTimer::timeout, this, &OperationStatus::Timer2_Timer);
    connect(&Timer3, &IntervalTimer::timeout, this, &OperationStatus::Timer3_Timer);
    connect(&winsockUP, &QTcpSocket::connected, this, &OperationStatus::winsockUP_Connect);
    connect(&winsockUP, &QTcpSocket::disconnected, this, &OperationStatus::winsockUP_Close);
    connect(&winsockUP, &QTcpSocket::errorOccurred, this, &OperationStatus::onUpError);
    // Load runs after the connections are made; nothing outside can be bound to this object's
    // signals yet, so its setters reach no one.
    Load();
}

OperationStatus::~OperationStatus()
{
    // closeUp blocks winsockUP's signals, so tearing the connection down here calls no handler on
    // an object being destroyed.
    closeUp();
}

void OperationStatus::Load()
{
    setFinished(false);
    ten = 0;
    resetProgress();
    Timer1.setInterval(0);
    Timer2.setInterval(0);
    Timer1.setEnabled(false);
    Timer2.setEnabled(false);
    Timer3.setEnabled(false);
    // Timer3 keeps this 3000 ms interval for good; only senderFinished enables it.
    Timer3.setInterval(StreamEndWaitMs);
    sockerr_en = false;
}

void OperationStatus::ShowMsg()
{
    if (m_unloaded)
        return;
    int interval = 0;
    switch (m_session.operationState) {
    case OperationState::Searching:
        setText(StatusText::searching());
        interval = OutcomeDelayMs;
        break;
    case OperationState::Writing:
        setText(StatusText::working());
        interval = OutcomeDelayMs;
        break;
    case OperationState::Uploading:
        setText(StatusText::working());
        // Until fileHandedOver or senderFinished clears it, the board's close or a socket error
        // fails the upload.
        sockerr_en = true;
        // Any earlier connection is dropped without firing the handlers, so the queued connect
        // below finds the socket unconnected.
        closeUp();
        // From the event loop: a refused connection may be reported inside connectToHost
        // (Windows does so), and the failure must follow "Processando ...", not replace it
        // before the window shows.
        QTimer::singleShot(0, this, [this] {
            // Checked again when the queued call runs: a Close, a change of state or a socket
            // already under way cancels the connect.
            if (!m_unloaded && m_session.operationState == OperationState::Uploading &&
                winsockUP.state() == QAbstractSocket::UnconnectedState)
                winsockUP.connectToHost(m_session.firmwareTargetAddress, FirmwarePort);
        });
        break;
    case OperationState::UploadDone:
        setText(StatusText::waiting());
        // With 100 ms, Timer2 ticks every 10 ms (100 / ProgressSteps).
        interval = UploadDoneDelayMs;
        break;
    case OperationState::Idle:
    case OperationState::WriteDone:
    default:
        // These states have no working phase: WriteDone shows WriteComplete at once, and Idle
        // shows InvalidState.
        CloseWindow();
        return;
    }
    // The previous outcome and Close button are cleared, so a second run, as from endOfStream,
    // starts a fresh display. Example: Searching gives Timer1 1000 ms and Timer2 100 ms, ten steps
    // to the full bar of 10.
    m_outcome.reset();
    setFinished(false);
    ten = 0;
    resetProgress();
    Timer1.setInterval(interval);
    Timer2.setInterval(interval / ProgressSteps);
    Timer1.setEnabled(true);
    Timer2.setEnabled(true);
}

void OperationStatus::CloseWindow()
{
    if (m_unloaded)
        return;
    Timer1.setEnabled(false);
    Timer2.setEnabled(false);
    // The state is read as it is now: a write still in Writing when Timer1 fires reads
    // WriteFailed, one moved to WriteDone reads WriteComplete.
    m_outcome = statusOutcome(m_session.operationState, m_session.nextRowIndex);
    setText(StatusText::outcome(*m_outcome));
    setFinished(true);
}

void OperationStatus::cmdOK_Click()
{
    if (m_unloaded || !m_finished)
        return;
    // Idle is set before m_unloaded, so the state change happens while the object is still live.
    m_session.operationState.set(OperationState::Idle);
    m_unloaded = true;
    Timer1.setEnabled(false);
    Timer2.setEnabled(false);
    Timer3.setEnabled(false);
    closeUp();
    Q_EMIT unloaded();
}

void OperationStatus::Timer1_Timer()
{
    if (m_unloaded)
        return;
    Timer1.setEnabled(false);
    Timer2.setEnabled(false);
    CloseWindow();
}

void OperationStatus::Timer2_Timer()
{
    if (m_unloaded)
        return;
    // ten is 16-bit, so it stops at the bar's maximum or 32767, whichever is lower, and stays
    // there on later ticks.
    const qint64 top =
        std::min<qint64>(m_progressMaximum, std::numeric_limits<std::int16_t>::max());
    if (ten >= top)
        ten = static_cast<std::int16_t>(top);
    else
        ++ten;
    setProgressValue(ten);
}

void OperationStatus::Timer3_Timer()
{
    if (m_unloaded)
        return;
    endOfStream();
}

void OperationStatus::winsockUP_Connect()
{
    if (m_unloaded)
        return;
    Q_EMIT upConnected();
}

void OperationStatus::winsockUP_Close()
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
    // Once the file has been handed over, the board's close is the normal end of the stream.
    endOfStream();
}

void OperationStatus::winsockUP_Error()
{
    if (m_unloaded || !sockerr_en)
        return;
    closeUp();
    CloseWindow();
}

void OperationStatus::onUpError(QAbstractSocket::SocketError error)
{
    // The board's close shows up as this error too; disconnected() carries it.
    if (error == QAbstractSocket::RemoteHostClosedError)
        return;
    winsockUP_Error();
}

void OperationStatus::endOfStream()
{
    // Timer3 is stopped first, so the close and the timer cannot both end the same stream;
    // UploadDone then restarts the display with the 100 ms wait.
    Timer3.setEnabled(false);
    closeUp();
    m_session.operationState.set(OperationState::UploadDone);
    ShowMsg();
}

void OperationStatus::closeUp()
{
    // Our own close is no event of the board's: keep it from reaching the handlers.
    const QSignalBlocker blocker(&winsockUP);
    // A graceful disconnect only when nothing is left to write; a socket still connecting, closing
    // or holding data is aborted.
    if (winsockUP.state() == QAbstractSocket::ConnectedState && winsockUP.bytesToWrite() == 0)
        winsockUP.disconnectFromHost();
    if (winsockUP.state() != QAbstractSocket::UnconnectedState)
        winsockUP.abort();
}

void OperationStatus::setProgressRange(qint64 maximum)
{
    // A negative maximum becomes 0; the value restarts at 0 and the change is emitted every time.
    m_progressMaximum = std::max<qint64>(maximum, 0);
    m_progressValue = 0;
    Q_EMIT progressChanged(m_progressValue, m_progressMaximum);
}

void OperationStatus::setProgressValue(qint64 value)
{
    // Example: with maximum 10, values 0 to 10 are taken and 11 is dropped without a signal.
    if (value < 0 || value > m_progressMaximum)
        return;
    m_progressValue = value;
    Q_EMIT progressChanged(m_progressValue, m_progressMaximum);
}

void OperationStatus::fileHandedOver()
{
    sockerr_en = false;
}

void OperationStatus::senderFinished()
{
    if (m_unloaded)
        return;
    sockerr_en = false;
    // Whichever comes first, the board's close or Timer3 after 3000 ms, calls endOfStream.
    Timer3.setEnabled(true);
}

void OperationStatus::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged(m_text);
}

void OperationStatus::setFinished(bool finished)
{
    if (finished == m_finished)
        return;
    m_finished = finished;
    Q_EMIT finishedChanged(m_finished);
}

void OperationStatus::resetProgress()
{
    setProgressRange(ProgressSteps);
}

} // namespace vorlane
