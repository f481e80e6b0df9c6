#include "InterruptWatcher.h"

#include <atomic>
#include <mutex>
#include <windows.h>

namespace vorlane::cli {
namespace {

// The watcher that hears Ctrl-C, for the handler, which the system calls on a thread of its
// own: the signal goes to the watcher's thread through a queued call, under the lock that
// the watcher's end takes too.
std::mutex watchingLock;
InterruptWatcher *watching = nullptr;
std::atomic<bool> heard{false};

BOOL WINAPI onConsoleEvent(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    // The second one takes the default action: it ends the program at once.
    if (heard.exchange(true))
        return FALSE;
    const std::lock_guard lock(watchingLock);
    if (!watching)
        return FALSE;
    QMetaObject::invokeMethod(watching, &InterruptWatcher::interrupted, Qt::QueuedConnection);
    return TRUE;
}

} // namespace

struct InterruptWatcher::Private
{
    bool installed = false;
};

InterruptWatcher::InterruptWatcher(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    heard = false;
    {
        const std::lock_guard lock(watchingLock);
        watching = this;
    }
    d->installed = ::SetConsoleCtrlHandler(onConsoleEvent, TRUE) != 0;
}

InterruptWatcher::~InterruptWatcher()
{
    if (d->installed)
        ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    const std::lock_guard lock(watchingLock);
    watching = nullptr;
}

} // namespace vorlane::cli
