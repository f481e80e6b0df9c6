#include "SimSystem.h"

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

} // namespace

void QuitOnInterrupt(QCoreApplication &)
{
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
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
