#include "FirmwareUpload.h"

#include "FirmwareChecks.h"
#include "app/InfoBox.h"
#include "protocol/Messages.h"
#include "status/StatusWindow.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

namespace vorlane {
namespace {

EchoHook &echoHook()
{
    static EchoHook hook;
    return hook;
}

FirmwareFileHook &firmwareFileHook()
{
    static FirmwareFileHook hook;
    return hook;
}

std::int32_t echo(const QString &address, EchoReply &reply)
{
    if (echoHook())
        return echoHook()(address, reply);
    return SendEcho(address, reply);
}

// OpenLog: title "File Select", the .bin filter first and chosen, an empty file name; the
// dialog does not insist on an existing file, the command tests that itself.
std::optional<QString> chooseFirmwareFile(QWidget *owner)
{
    if (firmwareFileHook())
        return firmwareFileHook()(owner);
    QFileDialog OpenLog(owner, QStringLiteral("File Select"), QString(),
                        QStringLiteral("Bin File (*.bin);;All File (*.*)"));
    OpenLog.setAcceptMode(QFileDialog::AcceptOpen);
    OpenLog.setFileMode(QFileDialog::AnyFile);
    OpenLog.selectNameFilter(QStringLiteral("Bin File (*.bin)"));
    OpenLog.selectFile(QString());
    if (OpenLog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = OpenLog.selectedFiles();
    return files.isEmpty() ? QString() : files.constFirst();
}

// Lets events run until the direct link has sent its request, for at most timeoutMs.
bool waitForDirectRequest(SessionState &session, ConfigLink &link, int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!session.directRequestSent) {
        const qint64 remaining = timeoutMs - elapsed.elapsed();
        if (remaining <= 0)
            return false;
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(remaining), &loop, &QEventLoop::quit);
        QObject::connect(&link, &ConfigLink::directRequestWasSent, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

} // namespace

void UploadFirmware(const UploadControls &controls, SessionState &session, ConfigLink &link)
{
    const QString echoTarget =
        (controls.chkDirect ? controls.txtDirectIP : controls.txtIP).trimmed();
    if (echoTarget.isEmpty()) {
        ShowInfo(FirmwareText::invalidAddress());
        return;
    }
    EchoReply reply;
    const std::int32_t status = echo(echoTarget, reply);
    if (status != EchoStatusSuccess) {
        ShowInfo(FirmwareText::unreachable(echoTarget, EchoStatusText(status)));
        return;
    }

    if (!session.boardSelected)
        return;
    if (!isFourPartAddress(controls.txtIP)) {
        ShowInfo(FirmwareText::invalidAddress());
        if (controls.focusTxtIP)
            controls.focusTxtIP();
        return;
    }

    for (;;) {
        const std::optional<QString> chosen = chooseFirmwareFile(controls.owner);
        if (!chosen)
            return;
        session.firmwareFilePath = *chosen;
        if (firmwareFileExists(session.firmwareFilePath))
            break;
        ShowInfo(FirmwareText::missingFile(session.firmwareFilePath));
    }
    // The stream's prefix cannot describe a longer file: refuse it before anything goes out.
    if (QFileInfo(session.firmwareFilePath).size() > MaxFirmwareLength) {
        ShowInfo(FirmwareText::fileTooLarge(session.firmwareFilePath));
        return;
    }

    session.operationState = Uploading;
    session.directRequestSent = false;
    if (controls.chkDirect) {
        // The link's connect event sends FIRS, since the state is Uploading.
        link.startDirect(controls.txtDirectIP);
        if (!waitForDirectRequest(session, link, DirectRequestWaitMs)) {
            link.closeDirect();
            session.operationState = Idle;
            ShowInfo(FirmwareText::directRequestRefused(controls.txtDirectIP));
            return;
        }
    } else {
        // A request that cannot be sent is not reported: the board may take the stream all
        // the same.
        link.broadcast(firsRequest(session.currentRecord), session.selectedBoardAdapter);
    }
    session.firmwareTargetAddress = controls.chkDirect ? controls.txtDirectIP : controls.txtIP;
    QThread::msleep(controls.chkDirect ? DirectPauseMs : BroadcastPauseMs);
    ShowMsgWindow(controls.owner, session);
    link.closeDirect();
}

void setEchoHook(EchoHook hook)
{
    echoHook() = std::move(hook);
}

void setFirmwareFileHook(FirmwareFileHook hook)
{
    firmwareFileHook() = std::move(hook);
}

} // namespace vorlane
