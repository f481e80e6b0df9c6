#include "SimSystem.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <windows.h>

namespace vorlane::sim {
namespace {

// The system calls it on a thread of its own: the quit goes to the event loop's thread.
BOOL WINAPI onConsoleEvent(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                              Qt::QueuedConnection);
    return TRUE;
}

// A console program has no window: the stop that another program asks for (QProcess's
// terminate()) arrives as WM_CLOSE posted to the main thread, which no window handles.
class CloseMessageFilter final : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->hwnd != nullptr || msg->message != WM_CLOSE)
            return false;
        QCoreApplication::quit();
        return true;
    }
};

} // namespace

void QuitOnInterrupt(QCoreApplication &app)
{
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    static CloseMessageFilter closeFilter;
    app.installNativeEventFilter(&closeFilter);
}

void MakeRoomForBoards(qsizetype)
{
    // Windows sockets are handles without a per-process limit to raise.
}

bool InNetworkNamespaceOf(const QString &)
{
    // No network namespaces: boards are never placed in one of the lab's networks.
    return false;
}

} // namespace vorlane::sim
